// A scroll area that keeps a document smaller than its viewport centred
// instead of pinned to the top-left corner, and scrolls within the document
// otherwise. It places its document itself: the bounds origin is the point
// of the document shown at the viewport's top-left, negative on an axis
// where the document is centred. It re-centres whenever the viewport or the
// document changes size, or the document is replaced.
#pragma once

#include <QAbstractScrollArea>
#include <QPointer>

class BRTCenteringClipView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit BRTCenteringClipView(QWidget *parent = nullptr);

    // The class version, which an archive of the library's views records
    // for each class beside its keys.
    static constexpr qint64 version() { return 1; }

    QWidget *documentView() const { return m_documentView; }
    // Takes ownership; the previous document is deleted.
    void setDocumentView(QWidget *document);

    QPointF boundsOrigin() const { return m_origin; }
    QPointF constrainScrollPoint(QPointF proposed) const;
    void scrollToPoint(QPointF point);
    void centerDocument();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void updateScrollBars();

    QPointer<QWidget> m_documentView;
    QPointF m_origin;
    bool m_placing = false;
};
