// A read-only text view whose links the user opens by clicking: pressing on
// a link colours it orange and follows the mouse (orange while over the
// link, the visited blue once off it); releasing over the link opens its
// address when it is one the link detection makes (a web, ftp or gopher
// server, or one plain mail recipient) and beeps otherwise, since the text
// may come from anywhere and another scheme may run a program; afterwards
// the link keeps the visited blue. The theme's
// pointing-hand cursor shows over the visible parts of links only, the arrow
// elsewhere (the text has no cursor of its own). Presses
// elsewhere select text as in any text view. Links are the text's Link
// attribute (TextStorage over the view's document).
#pragma once

#include "tabwright/platform/AttributedString.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QTextBrowser>
#include <QUrl>

#include <functional>
#include <optional>

class URLTextView : public QTextBrowser
{
    Q_OBJECT
public:
    static QColor pressedLinkColor();
    static QColor visitedLinkColor();

    explicit URLTextView(QWidget *parent = nullptr);

    // What opens an address that passed the check (the desktop's handler
    // unless set otherwise).
    using LinkOpener = std::function<void(const QUrl &)>;
    void setLinkOpener(LinkOpener opener) { m_opener = std::move(opener); }

    // The link under a viewport point: its address and its whole range.
    struct Link
    {
        QUrl url;
        TextRange range;
    };
    std::optional<Link> linkAt(const QPoint &viewportPoint) const;
    // The viewport rectangles of a range of text, line by line.
    QList<QRectF> rectsForRange(TextRange range) const;
    // Where the hand cursor shows: the rectangles of the links in view,
    // clipped to it.
    QList<QRectF> linkCursorRects() const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void colorLink(const QColor &color);
    bool isInsideTrackedLink(const QPoint &point) const;
    void updateCursor(const QPoint &point);

    LinkOpener m_opener;
    std::optional<Link> m_tracked;
    bool m_trackedInside = false;
};
