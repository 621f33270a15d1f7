// A placeholder panel: a container box with its gradient on that shows, in
// its middle, an optional icon and a large, centred, grey, embossed text
// such as "No Content" while it holds no subviews. The text wraps at
// textBoxWidth(). Positions are stated y-up from the view's size, as the
// panel is laid out; the icon and the text stay upright.
#pragma once

#include "tabwright/platform/AttributedString.h"
#include "tabwright/BRTAppKit/BRTContainerBox/BRTContainerBox.h"

#include <QImage>
#include <QRectF>

class BRTBaseView : public BRTContainerBox
{
    Q_OBJECT

public:
    // Where a child view would slide in from.
    enum BRTBaseViewAnimationEffect : qint32 { Top = 2, Right = 3, Bottom = 4, Left = 5 };

    explicit BRTBaseView(QWidget *parent = nullptr);
    explicit BRTBaseView(const QRect &frame, QWidget *parent = nullptr);
    BRTBaseView(const QImage &icon, const QString &text, QWidget *parent = nullptr);
    BRTBaseView(const QImage &icon, const tabwright::AttributedString &text, QWidget *parent = nullptr);
    // Only the box's archive (BRTContainerBox::encodeWithCoder()): no text,
    // no text attributes, no icon and every size 0, so the view draws the
    // box alone until it is set up.
    explicit BRTBaseView(const QCborMap &coder, QWidget *parent = nullptr);

    QImage icon() const { return m_icon; }
    void setIcon(const QImage &icon) { m_icon = icon; }
    bool hasIcon() const { return !m_icon.isNull() && m_icon.width() > 0 && m_icon.height() > 0; }

    QString text() const { return m_text; }
    // A null string is kept as the empty string.
    void setText(const QString &text);
    // The plain text with the attributes of its first character for all of
    // it; a text equal to the current one changes nothing, attributes
    // included, and an empty one gives its text but keeps the attributes.
    void setAttributedText(const tabwright::AttributedString &text);
    bool hasText() const { return !m_text.isEmpty(); }
    // Font, foreground colour, shadow ("NSShadow", a Shadow), kern and
    // paragraph style with which the text is measured and drawn.
    tabwright::TextAttributes textBoxAttributes() const { return m_textBoxAttributes; }

    double textBoxWidth() const { return m_textBoxWidth; }
    void setTextBoxWidth(double width);
    double iconVerticalOffset() const { return m_iconVerticalOffset; }
    void setIconVerticalOffset(double offset) { m_iconVerticalOffset = offset; }
    double iconTextMargin() const { return m_iconTextMargin; }
    void setIconTextMargin(double margin) { m_iconTextMargin = margin; }
    bool preventDrawingWithSubviews() const { return m_preventDrawingWithSubviews; }
    void setPreventDrawingWithSubviews(bool prevent) { m_preventDrawingWithSubviews = prevent; }

    // The text box of the last measurement (y-up), measured anew when there
    // is text; its origin comes from the last drawing.
    QRectF calculatedTextBoxRect();
    void setCalculatedTextBoxRect(const QRectF &rect) { m_calculatedTextBoxRect = rect; }

    // Where `view` would start a slide in from the edge `effect` names:
    // its bounds with one coordinate replaced (y-up, in this view's parent).
    QRectF frameForViewWithAnimationEffect(const QWidget *view, qint32 effect) const;
    // Accepted and ignored: nothing is pushed, popped or animated, and the
    // completion is never called.
    void pushChildViewWithAnimationEffectUsingCompletionHandler(QWidget *view, qint32 effect,
                                                                const std::function<void()> &completion);
    void popChildViewWithAnimationEffectUsingCompletionHandler(qint32 effect, const std::function<void()> &completion);

    // The y-up lower-left corner of the icon and the y-up text box for a
    // view of `size`, as drawn.
    QPointF iconOrigin(const QSizeF &size) const;
    QRectF textBoxRectForSize(const QSizeF &size);

    static QFont textFont();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void commonConfiguration();
    QSizeF measuredTextSize() const;
    QFont attributedFont() const;

    QImage m_icon;
    QString m_text;
    tabwright::TextAttributes m_textBoxAttributes;
    QRectF m_calculatedTextBoxRect;
    double m_textBoxWidth = 180.0;
    double m_iconVerticalOffset = 10.0;
    double m_iconTextMargin = 10.0;
    bool m_preventDrawingWithSubviews = true;
};
