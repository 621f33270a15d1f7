/*
 * Archives the themed button cell and sets its press and on rules per button type. Decoding reads
 * the platform settings first, then this cell's own keys, and calls finishDecoding last.
 * setButtonType turns a type into highlight and state masks through masksOfType. displayedTitle
 * uses the same masks to decide when the alternate title shows, and drawTitleWithFrame paints it
 * in the theme's text colour.
 */
#include "tabwright/BRTAppKit/BRTTButton/BRTTButtonCell.h"

#include "tabwright/platform/KeyedArchive.h"

using namespace tabwright;

namespace {

const QString ThemeKeyKey = QStringLiteral("themeKey");
const QString ButtonTypeKey = QStringLiteral("ZQButtonType");
const QString HighlightModeKey = QStringLiteral("highlightBgMode");
const QString StateModeKey = QStringLiteral("stateBgMode");
const QString AlternateTitleKey = QStringLiteral("alternateTitle");
const QString BezelStyleKey = QStringLiteral("bezelStyle");
const QString AlternateImageKey = QStringLiteral("alternateImage");
const QString StateKey = QStringLiteral("state");

struct TypeMasks
{
    CellMask highlightsBy;
    CellMask showsStateBy;
};

// What each button type shows while pressed and while on.
TypeMasks masksOfType(ButtonType type)
{
    using namespace CellMaskBit;
    // Each type has its own case. A value outside the enum, such as an arbitrary integer from an
    // archive, falls through to the momentary-light masks below.
    switch (type) {
    case ButtonType::MomentaryLight:
        return {ChangeGray | ChangeBackground, 0};
    case ButtonType::PushOnPushOff:
    case ButtonType::OnOff:
        return {ChangeGray | ChangeBackground, ChangeGray | ChangeBackground};
    case ButtonType::Toggle:
        return {Contents | PushIn, Contents};
    case ButtonType::Switch:
    case ButtonType::Radio:
        return {Contents, Contents};
    case ButtonType::MomentaryChange:
        return {Contents, 0};
    case ButtonType::MomentaryPushIn:
        return {PushIn | ChangeGray, 0};
    }
    return {ChangeGray | ChangeBackground, 0};
}

} // namespace

BRTTButtonCell::BRTTButtonCell()
{
    // These are the momentary-light masks, matching the default m_buttonType.
    setHighlightsBy(CellMaskBit::ChangeGray | CellMaskBit::ChangeBackground);
}

BRTTButtonCell::BRTTButtonCell(const QCborMap &coder)
{
    decodePlatformSettings(coder);
    m_alternateTitle = coder.value(AlternateTitleKey).toString();
    m_alternateImage = KeyedArchive::decodeImageForKey(coder, AlternateImageKey);
    const qint64 state = KeyedArchive::decodeInt64ForKey(coder, StateKey);
    // Any decoded value outside the range from Mixed to On becomes Off.
    m_state = state >= qint64(CellState::Mixed) && state <= qint64(CellState::On) ? CellState(state) : CellState::Off;
    // A missing bezel key gives Rounded.
    m_bezelStyle = BezelStyle(KeyedArchive::decodeUInt64ForKey(coder, BezelStyleKey, quint64(BezelStyle::Rounded)));
    setThemeKey(coder.value(ThemeKeyKey).toString());
    // The type is assigned directly, so masksOfType is not applied here and the masks stay as
    // decoding left them.
    m_buttonType = ButtonType(KeyedArchive::decodeUInt64ForKey(coder, ButtonTypeKey));
    setHighlightBackgroundMode(KeyedArchive::decodeUInt64ForKey(coder, HighlightModeKey));
    m_stateBackgroundMode = KeyedArchive::decodeUInt64ForKey(coder, StateModeKey);
    finishDecoding(coder);
}

void BRTTButtonCell::encodeWithCoder(QCborMap &coder) const
{
    encodePlatformSettings(coder);
    // An empty alternate title is not written; decoding an absent key gives an empty string again.
    if (!m_alternateTitle.isEmpty())
        coder.insert(AlternateTitleKey, m_alternateTitle);
    KeyedArchive::encodeImageForKey(coder, AlternateImageKey, m_alternateImage);
    KeyedArchive::encodeInt64ForKey(coder, StateKey, qint64(m_state));
    KeyedArchive::encodeUInt64ForKey(coder, BezelStyleKey, quint64(m_bezelStyle));
    if (!themeKey().isNull())
        coder.insert(ThemeKeyKey, themeKey());
    KeyedArchive::encodeUInt64ForKey(coder, ButtonTypeKey, quint64(m_buttonType));
    KeyedArchive::encodeUInt64ForKey(coder, HighlightModeKey, highlightBackgroundMode());
    KeyedArchive::encodeUInt64ForKey(coder, StateModeKey, m_stateBackgroundMode);
}

BRTTButtonCell BRTTButtonCell::copy() const
{
    // The copy runs through the setters, so setButtonType applies the type's masks again. Any
    // masks set by hand become the type's defaults.
    BRTTButtonCell copy(*this);
    copy.setBorderSideMask(0);
    copy.setThemeKey(themeKey());
    copy.setButtonType(m_buttonType);
    copy.setHighlightBackgroundMode(highlightBackgroundMode());
    copy.setStateBackgroundMode(m_stateBackgroundMode);
    return copy;
}

void BRTTButtonCell::setButtonType(ButtonType type)
{
    m_buttonType = type;
    const TypeMasks masks = masksOfType(type);
    setHighlightsBy(masks.highlightsBy);
    setShowsStateBy(masks.showsStateBy);
    addBackgroundHighlightWhenUnbordered();
}

void BRTTButtonCell::mouseEntered()
{
    // Only a recessed bezel tracks the mouse; for every other bezel isMouseIn stays false.
    if (m_bezelStyle != BezelStyle::Recessed)
        return;
    m_isMouseIn = true;
    setHighlighted(true);
}

void BRTTButtonCell::mouseExited()
{
    if (m_bezelStyle != BezelStyle::Recessed)
        return;
    m_isMouseIn = false;
    setHighlighted(false);
}

QImage BRTTButtonCell::imageForStateMask(ThemeStateMask) const
{
    // The state mask is not used; only the on state and a non-null alternate image choose the
    // alternate image.
    if (m_state == CellState::On && !m_alternateImage.isNull())
        return m_alternateImage;
    return image();
}

QRectF BRTTButtonCell::titleRectForFrame(const QRectF &frame) const
{
    if (m_buttonType == ButtonType::Switch || m_buttonType == ButtonType::Radio)
        return frame;
    // Example: a frame at (0, 0) sized 100 x 20 gives a title rectangle at (5, 0) sized 90 x 18.
    return frame.adjusted(5, 0, -5, -2);
}

QString BRTTButtonCell::displayedTitle() const
{
    const bool hasAlternate = !m_alternateTitle.isEmpty();
    // With masksOfType, MomentaryChange, whose rules are Contents and 0, shows the alternate title
    // while pressed. Toggle shows it while on. Every other type shows the plain title.
    const bool highlightShowsAlternate = showsStateBy() == 0 && highlightsBy() == CellMaskBit::Contents
                                         && isHighlighted() && hasAlternate;
    const bool stateShowsAlternate = showsStateBy() == CellMaskBit::Contents
                                     && highlightsBy() == (CellMaskBit::Contents | CellMaskBit::PushIn)
                                     && m_state == CellState::On && hasAlternate;
    return highlightShowsAlternate || stateShowsAlternate ? m_alternateTitle : title();
}

QRectF BRTTButtonCell::drawTitleWithFrame(QPainter &painter, const QRectF &frame, const QWidget *view) const
{
    const BRTTheme *current = theme();
    // Without a theme, the shown title is drawn over the whole frame with an invalid colour, and
    // the frame is returned unchanged.
    if (!current) {
        drawPlainTitle(painter, displayedTitle(), frame, QColor(), view);
        return frame;
    }
    const QRectF rect = titleRectForFrame(frame);
    const QString text = displayedTitle();
    // An empty title draws nothing, but the inset rectangle is still returned.
    if (!text.isEmpty())
        drawPlainTitle(painter, text, rect,
                       current->textColorForBackgroundStyleStateMask(backgroundStyle(), stateMask()), view);
    return rect;
}
