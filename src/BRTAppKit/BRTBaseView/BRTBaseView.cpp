/*
 * Draws a placeholder panel over its container box: the icon, centred and raised by
 * iconVerticalOffset when there is text, and below it the text. The text is measured with the
 * font, kern and alignment of the first character's attributes, and wraps at textBoxWidth. Layout
 * works y-up from the view's size: iconOrigin gives the icon's lower-left corner, and
 * textBoxRectForSize puts the text box iconTextMargin under the icon, or centres it when there is
 * no icon. paintEvent flips both into y-down widget coordinates before drawing. paintEvent also
 * stores the placed box in m_calculatedTextBoxRect, which calculatedTextBoxRect later resizes but
 * never moves.
 */
#include "tabwright/BRTAppKit/BRTBaseView/BRTBaseView.h"

#include "tabwright/AppKitExtensions/ViewExtensions/BRTNSViewExtension.h"
#include "tabwright/platform/ParagraphStyle.h"
#include "tabwright/platform/Shadow.h"
#include "tabwright/platform/StringsTable.h"
#include "tabwright/platform/SystemColors.h"
#include "tabwright/AppKitExtensions/ViewExtensions/YUpCoordinates.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>

#include <functional>

using namespace tabwright;

namespace {

// Attribute key under which a Shadow is kept; paintEvent draws the text once in the shadow's
// colour at its offset before drawing the text itself.
const QString ShadowAttribute = QStringLiteral("NSShadow");
constexpr int TextFlags = Qt::TextWordWrap;

// Left alignment unless the attributes hold a ParagraphStyle; measuring and drawing use the same
// flags, so the measured box matches the drawn text.
Qt::Alignment alignmentOf(const TextAttributes &attributes)
{
    const QVariant style = attributes.value(TextAttribute::ParagraphStyle);
    return style.canConvert<ParagraphStyle>() ? style.value<ParagraphStyle>().alignment : Qt::AlignLeft;
}

} // namespace

QFont BRTBaseView::textFont()
{
    // Built once per process: the preferred family in its Medium style when the font database has
    // both, else the application font; either way the size is forced to 24 pixels.
    static const QFont font = [] {
        QFont f;
        if (QFontDatabase::families().contains(QStringLiteral("Helvetica Neue"))
            && QFontDatabase::styles(QStringLiteral("Helvetica Neue")).contains(QStringLiteral("Medium")))
            f = QFontDatabase::font(QStringLiteral("Helvetica Neue"), QStringLiteral("Medium"), 24);
        else
            f = QApplication::font();
        f.setPixelSize(24);
        return f;
    }();
    return font;
}

BRTBaseView::BRTBaseView(QWidget *parent) : BRTContainerBox(parent)
{
    commonConfiguration();
}

BRTBaseView::BRTBaseView(const QRect &frame, QWidget *parent) : BRTContainerBox(frame, parent)
{
    commonConfiguration();
}

BRTBaseView::BRTBaseView(const QImage &icon, const QString &text, QWidget *parent) : BRTBaseView(parent)
{
    setIcon(icon);
    setText(text);
}

BRTBaseView::BRTBaseView(const QImage &icon, const AttributedString &text, QWidget *parent) : BRTBaseView(parent)
{
    setIcon(icon);
    setAttributedText(text);
}

BRTBaseView::BRTBaseView(const QCborMap &coder, QWidget *parent)
    : BRTContainerBox(coder, parent)
    , m_textBoxWidth(0)
    , m_iconVerticalOffset(0)
    , m_iconTextMargin(0)
    , m_preventDrawingWithSubviews(false)
{
}

void BRTBaseView::commonConfiguration()
{
    // Every constructor except the archive one starts with the localized placeholder text and
    // these default attributes; setAttributedText can later replace the attributes.
    m_text = StringsTable::localizedString(QStringLiteral("BRTBaseView"), QStringLiteral("NoContent"));
    setHasGradient(true);
    ParagraphStyle centred;
    centred.alignment = Qt::AlignHCenter;
    m_textBoxAttributes = {
        {TextAttribute::Font, textFont()},
        {TextAttribute::ForegroundColor, systemColor(SystemColor::Gray)},
        {ShadowAttribute, QVariant::fromValue(Shadow(Qt::white, QPointF(0, -1), 0))},
        {TextAttribute::ParagraphStyle, QVariant::fromValue(centred)},
        {TextAttribute::Kern, double(0.95f)},
    };
}

void BRTBaseView::setText(const QString &text)
{
    // A null string becomes empty, so hasText() is false for both.
    m_text = text.isNull() ? QStringLiteral("") : text;
    update();
}

void BRTBaseView::setAttributedText(const AttributedString &text)
{
    // The text is compared before the attributes are taken, so the same text with new attributes
    // is ignored.
    if (text.string() == m_text)
        return;
    m_text = text.string();
    if (text.length() > 0)
        m_textBoxAttributes = text.attributesAtIndex(0);
    update();
}

void BRTBaseView::setTextBoxWidth(double width)
{
    // An exact match skips the repaint.
    if (width == m_textBoxWidth)
        return;
    m_textBoxWidth = width;
    update();
}

QFont BRTBaseView::attributedFont() const
{
    const QVariant value = m_textBoxAttributes.value(TextAttribute::Font);
    QFont font = value.canConvert<QFont>() ? value.value<QFont>() : QApplication::font();
    // Kern is applied as absolute letter spacing, in pixels between characters.
    if (const QVariant kern = m_textBoxAttributes.value(TextAttribute::Kern); kern.isValid())
        font.setLetterSpacing(QFont::AbsoluteSpacing, kern.toDouble());
    return font;
}

QSizeF BRTBaseView::measuredTextSize() const
{
    const QFontMetricsF metrics(attributedFont());
    // The very tall box leaves only the width to limit the text, so the returned size is the
    // wrapped height of the whole text.
    const QRectF box(0, 0, m_textBoxWidth, 1e6);
    return metrics.boundingRect(box, TextFlags | alignmentOf(m_textBoxAttributes), m_text).size();
}

QRectF BRTBaseView::calculatedTextBoxRect()
{
    // Without text the previous rectangle comes back unchanged; with text only its size is
    // refreshed, and the origin stays that of the last paint.
    if (hasText())
        m_calculatedTextBoxRect.setSize(measuredTextSize());
    return m_calculatedTextBoxRect;
}

QPointF BRTBaseView::iconOrigin(const QSizeF &size) const
{
    const QSizeF icon = QSizeF(m_icon.size()) / m_icon.devicePixelRatio();
    const double offset = hasText() ? m_iconVerticalOffset : 0;
    // Example: a 200×100 view with a 40×40 icon at ratio 1, text present and offset 10 gives the
    // origin (80, 40).
    return QPointF((size.width() - icon.width()) * 0.5, (size.height() - icon.height()) * 0.5 + offset);
}

QRectF BRTBaseView::textBoxRectForSize(const QSizeF &size)
{
    QRectF box = calculatedTextBoxRect();
    const double x = (size.width() - box.width()) * 0.5;
    // The text's top edge sits iconTextMargin below the icon's lower edge. Example: the view above
    // with a 180×30 text box and margin 10 gives the box origin (10, 0).
    const double y = hasIcon() ? iconOrigin(size).y() - box.height() - m_iconTextMargin
                               : (size.height() - box.height()) * 0.5;
    box.moveTo(x, y);
    return box;
}

QRectF BRTBaseView::frameForViewWithAnimationEffect(const QWidget *view, qint32 effect) const
{
    // The window has no content border on this desktop. The slide-in edges
    // are defined on the view's lower edge with y growing upwards; here y
    // grows downwards, so that lower edge is the frame's bottom. Top: the
    // view's bottom on the receiver's top. Bottom: the view's bottom a whole
    // receiver height below the receiver's bottom.
    QRectF frame = view ? QRectF(view->rect()) : QRectF();
    // The view's rect() starts at (0, 0), so the coordinate an effect does not replace stays 0; an
    // unknown effect returns that rect unmoved.
    const QRectF f = geometry();
    switch (effect) {
    case Top:
        frame.moveBottom(f.top());
        break;
    case Right:
        // Puts the view's left edge on the receiver's right edge.
        frame.moveLeft(f.x() + f.width());
        break;
    case Bottom:
        frame.moveBottom(f.bottom() + f.height());
        break;
    case Left:
        // Puts the view's left edge a whole receiver width left of the receiver's left edge.
        frame.moveLeft(f.x() - f.width());
        break;
    default:
        break;
    }
    return frame;
}

void BRTBaseView::pushChildViewWithAnimationEffectUsingCompletionHandler(QWidget *, qint32,
                                                                         const std::function<void()> &)
{
}

void BRTBaseView::popChildViewWithAnimationEffectUsingCompletionHandler(qint32, const std::function<void()> &)
{
}

void BRTBaseView::paintEvent(QPaintEvent *event)
{
    BRTContainerBox::paintEvent(event);
    // Only direct children count; when any are present and prevention is on, only the box is
    // painted.
    const bool hasSubviews = !findChildren<QWidget *>(Qt::FindDirectChildrenOnly).isEmpty();
    if (hasSubviews && m_preventDrawingWithSubviews)
        return;

    QPainter painter(this);
    const QRectF bounds = BRTNSViewExtension::applyScale(painter, *this);
    const QSizeF size = bounds.size();
    if (hasIcon()) {
        // Unscaled, and no more of it than the view's size: the part of the
        // icon from its lower-left corner, as large as the view at most.
        const qreal ratio = m_icon.devicePixelRatio();
        const QSizeF icon = QSizeF(m_icon.size()) / ratio;
        const QSizeF part(qMin(size.width(), icon.width()), qMin(size.height(), icon.height()));
        // Image rows run top-down, so skipping from the top the height that does not fit keeps the
        // lower-left part. Example: a 40-point icon in a 30-point view at ratio 2 starts the
        // source at row 20.
        const QRectF source(0, (icon.height() - part.height()) * ratio, part.width() * ratio, part.height() * ratio);
        const QRectF target(YUp::topLeftFromYUp(iconOrigin(size), part.height(), size.height()), part);
        painter.save();
        // SourceAtop paints the icon only where the box has already painted pixels, and keeps the
        // destination's alpha.
        painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        painter.drawImage(target, m_icon, source);
        painter.restore();
    }
    if (!hasText())
        return;
    const QRectF box = textBoxRectForSize(size);
    // Kept y-up, so calculatedTextBoxRect reports where the text was last drawn.
    m_calculatedTextBoxRect = box;
    const QRectF drawn = YUp::rectFromYUp(box, size.height());
    const int flags = TextFlags | alignmentOf(m_textBoxAttributes);
    painter.setFont(attributedFont());
    const QVariant shadow = m_textBoxAttributes.value(ShadowAttribute);
    if (shadow.canConvert<Shadow>()) {
        const Shadow s = shadow.value<Shadow>();
        painter.setPen(s.shadowColor());
        painter.drawText(drawn.translated(s.screenOffset()), flags, m_text);
    }
    const QVariant colour = m_textBoxAttributes.value(TextAttribute::ForegroundColor);
    // Black when the attributes hold no usable colour.
    painter.setPen(colour.canConvert<QColor>() ? colour.value<QColor>() : QColor(Qt::black));
    painter.drawText(drawn, flags, m_text);
}
