// One icon of the preferences overview: a pane's identifier, a 32 x 32
// picture, its caption and category, and the action sent (with the icon)
// when it is clicked. Owned by the icon view that shows it.
#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>

class BRTPrefPaneIcon : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString itemIdentifier READ itemIdentifier WRITE setItemIdentifier)
    Q_PROPERTY(QString title READ title WRITE setTitle)

public:
    static constexpr int ImageSide = 32;

    explicit BRTPrefPaneIcon(QObject *parent = nullptr);
    BRTPrefPaneIcon(const QString &identifier, const QImage &image, const QString &title, QObject *parent = nullptr);

    QString itemIdentifier() const { return m_itemIdentifier; }
    void setItemIdentifier(const QString &identifier) { m_itemIdentifier = identifier; }
    // Always a 32 x 32 picture (one pixel per point) made from the image given.
    QImage image() const { return m_image; }
    void setImage(const QImage &image);
    QString title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }
    QString category() const { return m_category; }
    void setCategory(const QString &category) { m_category = category; }

    // The receiver of the click and the name of its slot, which takes the
    // icon (a QObject *) as its argument.
    QObject *target() const { return m_target; }
    void setTarget(QObject *target) { m_target = target; }
    QByteArray selector() const { return m_selector; }
    void setSelector(const QByteArray &selector) { m_selector = selector; }
    void sendAction();

    // Orders by title.
    int compare(const BRTPrefPaneIcon &other) const;
    int caseInsensitiveCompare(const BRTPrefPaneIcon &other) const;

private:
    QString m_itemIdentifier;
    QImage m_image;
    QString m_title;
    QString m_category;
    QPointer<QObject> m_target;
    QByteArray m_selector;
};
