// Sizes the attachment characters of the inspector's document: each takes
// the size its cell answers. It draws nothing; the attached control covers
// the character.
#pragma once

#include <QObject>
#include <QTextObjectInterface>

class BRTTextViewInspectorAttachmentHandler : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    using QObject::QObject;

    QSizeF intrinsicSize(QTextDocument *document, int position, const QTextFormat &format) override;
    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *document, int position,
                    const QTextFormat &format) override;
};
