// Every archive pair of the components brings back what it holds: each case
// sets random values through the component's setters (in a random order where
// one setting can change another), archives, decodes and compares what the
// archive is meant to keep. The passing states hold the case's seed and
// round, so a failure can be played again.
#include "tabwright/BRTAppKit/BRTAnchoredButtonBar/BRTAnchoredButtonBar.h"
#include "tabwright/BRTAppKit/BRTColorBackgroundView/BRTColorBackgroundView.h"
#include "tabwright/BRTAppKit/BRTColorLabelWidget/BRTColorLabelWidgetCell.h"
#include "tabwright/BRTAppKit/BRTContainerBox/BRTContainerBox.h"
#include "tabwright/BRTAppKit/BRTLineNumberRuler/BRTLineNumberRulerMarker.h"
#include "tabwright/BRTAppKit/BRTMeasurementTextField/BRTAppMeasurementTextField.h"
#include "tabwright/BRTAppKit/BRTOutlineSourceListItem/BRTOutlineSourceListItem.h"
#include "tabwright/BRTAppKit/BRTRulerMarker/BRTRulerMarker.h"
#include "tabwright/BRTAppKit/BRTTBorderedView/BRTTBorderedView.h"
#include "tabwright/BRTAppKit/BRTTButton/BRTTButtonCell.h"
#include "tabwright/BRTAppKit/BRTTImageView/BRTTImageCell.h"
#include "tabwright/BRTAppKit/BRTTPopUpButton/BRTTPopUpButtonCell.h"
#include "tabwright/BRTAppKit/BRTTSegmentedControl/BRTTSegmentedCell.h"
#include "tabwright/BRTAppKit/BRTTableGrid/BRTTableGrid.h"
#include "tabwright/BRTAppKit/BRTURLClickField/BRTURLClickField.h"

#include <QFontDatabase>
#include <gtest/gtest.h>

#include <functional>
#include <random>

using namespace tabwright;

namespace {

// Random values of the kinds archives hold.
class Random
{
public:
    // The engine is seeded once, so a round's seed gives the same values again as long as the
    // draws are made in the same order.
    explicit Random(unsigned seed) : m_engine(seed) {}

    // A fair coin: number(0, 1) yields 0 or 1 with equal chance.
    bool flag() { return number(0, 1) == 1; }
    // Both ends are included, so number(0, 3) yields 0, 1, 2 or 3. Each call builds a new
    // distribution but draws from the one shared engine.
    qint64 number(qint64 least, qint64 most) { return std::uniform_int_distribution<qint64>(least, most)(m_engine); }
    // The upper end is excluded: real(-1, 2) can give -1 but never 2.
    double real(double least, double most) { return std::uniform_real_distribution<double>(least, most)(m_engine); }
    template<class T>
    T pick(std::initializer_list<T> values)
    {
        // The list must hold at least one value. An empty one would ask for a number between 0 and
        // -1.
        return *(values.begin() + number(0, qint64(values.size()) - 1));
    }
    // Null, empty or up to 12 characters of any plane, separators included.
    QString text()
    {
        // Two cases out of six give null or empty text. The other four fall through to build one
        // to twelve code points.
        switch (number(0, 5)) {
        case 0:
            return QString();
        case 1:
            return QStringLiteral("");
        default:
            break;
        }
        QString result;
        // The count is in code points. The emoji takes two UTF-16 units, so the string's length
        // can reach 24. A lone combining accent may come first, with nothing to attach to.
        for (qint64 i = number(1, 12); i > 0; --i) {
            const char32_t c = pick<char32_t>({U'a', U'Z', U' ', U',', U'"', U'\\', U'\n', U'\u00e9', U'\u4e2d',
                                               U'\U0001F600', U'\u0301', U'\t'});
            // Building from one UCS-4 code point gives one or two UTF-16 units, as the character
            // needs.
            result += QString::fromUcs4(&c, 1);
        }
        return result;
    }
    // Invalid, plain RGB, extended range, or another colour model.
    QColor colour()
    {
        // Each call draws a fresh component in [0, 1). It is narrowed to float for QColor's float
        // factory functions.
        const auto unit = [this] { return float(real(0, 1)); };
        // The four cases are equally likely: invalid, RGB in range, RGB out of range, and HSV.
        switch (number(0, 3)) {
        case 0:
            return QColor();
        case 1:
            return QColor::fromRgbF(unit(), unit(), unit(), unit());
        case 2:
            // Channels drawn from -1 to 2 can leave 0..1, and QColor then holds the colour as
            // extended RGB. Alpha stays in range.
            return QColor::fromRgbF(float(real(-1, 2)), float(real(-1, 2)), float(real(-1, 2)), unit());
        default:
            // An HSV colour checks that the archive turns other models into RGB; comparable
            // expects exactly that.
            return QColor::fromHsvF(unit(), unit(), unit(), unit());
        }
    }
    // A null image or a small one of random pixels, kept in a form PNG holds
    // exactly.
    QImage image()
    {
        // One draw in four gives a null image.
        if (number(0, 3) == 0)
            return QImage();
        // Each side is 1 to 9 pixels, so a non-null image is never empty. ARGB32 stores alpha
        // unpremultiplied, so any 32-bit value is a valid pixel and survives unchanged.
        QImage picture(int(number(1, 9)), int(number(1, 9)), QImage::Format_ARGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, quint32(number(0, 0xFFFFFFFF)));
        return picture;
    }
    QFont font()
    {
        // If no font families are installed, the font gets an empty family and the other settings
        // still vary.
        const QStringList families = QFontDatabase::families();
        QFont result(families.isEmpty() ? QString() : families.at(number(0, families.size() - 1)));
        // Sizes run from 3 to 20 points in half steps. A draw of 13 gives 6.5.
        result.setPointSizeF(double(number(6, 40)) / 2);
        result.setBold(flag());
        result.setItalic(flag());
        return result;
    }

private:
    // One engine behind every draw, which is why the order of calls decides the values.
    std::mt19937 m_engine;
};

// What a decoded image is equal to: the same pixels in the same form.
QImage comparable(const QImage &image)
{
    // Converting to one form makes the comparison depend on the pixels only. A decoder can then
    // answer any format holding the same pixels.
    return image.isNull() ? QImage() : image.convertToFormat(QImage::Format_ARGB32);
}

// What a decoded colour is equal to: plain and extended RGB as they are,
// other models as their RGB colour.
QColor comparable(const QColor &colour)
{
    // For example, an HSV colour is compared as its RGB conversion, while an extended-RGB colour
    // is compared as it stands. Callers usually pass only the original through this, so the
    // decoded colour must come back already in RGB form.
    return !colour.isValid() || colour.spec() == QColor::ExtendedRgb ? colour : colour.toRgb();
}

// One entry per archive kind. The name heads the failure message.
struct Pair
{
    // Printed before the list of lost fields when a pair fails.
    const char *name;
    // Makes a random object, archives it, decodes it and compares; answers
    // the mismatches.
    std::function<QStringList(Random &)> roundTrip;
};

// Records only the field's name, never the values. Both arguments must be the same type, and it
// needs only operator==.
template<class T>
void compare(QStringList &mismatches, const char *what, const T &original, const T &decoded)
{
    // Written as !(a == b) so types offering only == still work.
    if (!(original == decoded))
        mismatches.append(QString::fromLatin1(what));
}

// The fields every flat button cell archives. The button and pop-up button pairs share it, with
// the same field names in their reports.
void compareFlatCell(QStringList &m, const BRTTFlatButtonCell &a, const BRTTFlatButtonCell &b)
{
    compare(m, "theme key", a.themeKey(), b.themeKey());
    compare(m, "highlight background mode", a.highlightBackgroundMode(), b.highlightBackgroundMode());
    // An empty title is compared as a null one on both sides.
    compare(m, "title", a.title().isEmpty() ? QString() : a.title(), b.title().isEmpty() ? QString() : b.title());
    compare(m, "image", comparable(a.image()), comparable(b.image()));
    compare(m, "image position", a.imagePosition(), b.imagePosition());
    compare(m, "bordered", a.isBordered(), b.isBordered());
    compare(m, "highlights by", a.highlightsBy(), b.highlightsBy());
    compare(m, "shows state by", a.showsStateBy(), b.showsStateBy());
    compare(m, "background style", a.backgroundStyle(), b.backgroundStyle());
    compare(m, "enabled", a.isEnabled(), b.isEnabled());
    compare(m, "font", a.font(), b.font());
}

// Draws every field compareFlatCell checks, in a fixed order so that a seed replays the same cell.
void randomizeFlatCell(Random &r, BRTTFlatButtonCell &cell)
{
    // Only three keys are drawn, the null one among them.
    cell.setThemeKey(r.pick<QString>({QString(), QStringLiteral("BRTGrayTheme"), QStringLiteral("BRTFlatDarkTheme")}));
    cell.setHighlightBackgroundMode(ThemeHighlightBackgroundMode(r.number(0, 2)));
    cell.setTitle(r.text());
    cell.setImage(r.image());
    cell.setImagePosition(ImagePosition(r.number(0, 6)));
    cell.setBordered(r.flag());
    // Any combination of the low four bits, from 0 to 15, for both masks.
    cell.setHighlightsBy(CellMask(r.number(0, 15)));
    cell.setShowsStateBy(CellMask(r.number(0, 15)));
    cell.setBackgroundStyle(BackgroundStyle(r.number(0, 3)));
    cell.setEnabled(r.flag());
    cell.setFont(r.font());
}

// Each entry builds a random object, writes it to a map or stream, and reads it back through the
// constructor that takes that coder.
const Pair pairs[] = {
    {"BRTContainerBox",
     [](Random &r) {
         BRTContainerBox box;
         box.setBackgroundColor(r.colour());
         box.setBorderColor(r.colour());
         box.setSecondBackgroundColor(r.colour());
         box.setHasGradient(r.flag());
         box.setHasTopLine(r.flag());
         box.setHasBottomLine(r.flag());
         box.setHasLeftLine(r.flag());
         box.setHasRightLine(r.flag());
         QCborMap coder;
         box.encodeWithCoder(coder);
         const BRTContainerBox back(coder);
         QStringList m;
         // The original passes through comparable but the decoded colour does not, so the decoder
         // must answer RGB for any non-extended model.
         compare(m, "background colour", comparable(box.backgroundColor()), back.backgroundColor());
         compare(m, "border colour", comparable(box.borderColor()), back.borderColor());
         compare(m, "second background colour", comparable(box.secondBackgroundColor()), back.secondBackgroundColor());
         compare(m, "gradient", box.hasGradient(), back.hasGradient());
         compare(m, "top line", box.hasTopLine(), back.hasTopLine());
         compare(m, "bottom line", box.hasBottomLine(), back.hasBottomLine());
         compare(m, "left line", box.hasLeftLine(), back.hasLeftLine());
         compare(m, "right line", box.hasRightLine(), back.hasRightLine());
         return m;
     }},
    {"BRTTBorderedView",
     [](Random &r) {
         BRTTBorderedView view;
         view.setThemeKey(r.text());
         QCborMap coder;
         view.encodeWithCoder(coder);
         const BRTTBorderedView back(coder);
         QStringList m;
         compare(m, "theme key", view.themeKey(), back.themeKey());
         return m;
     }},
    {"BRTRulerMarker",
     [](Random &r) {
         BRTRulerMarker marker(nullptr, r.real(-1e6, 1e6), r.image(), QPointF(r.real(-50, 50), r.real(-50, 50)));
         marker.setMovable(r.flag());
         QCborMap coder;
         marker.encodeWithCoder(coder);
         const BRTRulerMarker back(coder);
         QStringList m;
         compare(m, "location", marker.markerLocation(), back.markerLocation());
         compare(m, "image", comparable(marker.image()), comparable(back.image()));
         compare(m, "image origin", marker.imageOrigin(), back.imageOrigin());
         compare(m, "movable", marker.isMovable(), back.isMovable());
         return m;
     }},
    {"BRTLineNumberRulerMarker",
     [](Random &r) {
         // The cast comes before doubling, so the arithmetic is unsigned and cannot overflow. Line
         // numbers are odd from 1 up to 2^64 - 1 (a draw of 0 gives 1), which reaches past the
         // signed 64-bit range.
         BRTLineNumberRulerMarker marker(nullptr, quint64(r.number(0, std::numeric_limits<qint64>::max())) * 2 + 1,
                                         r.image(), QPointF(r.real(-50, 50), r.real(-50, 50)));
         QCborMap coder;
         marker.encodeWithCoder(coder);
         const BRTLineNumberRulerMarker back(coder);
         QStringList m;
         compare(m, "line number", marker.lineNumber(), back.lineNumber());
         compare(m, "image", comparable(marker.image()), comparable(back.image()));
         compare(m, "image origin", marker.imageOrigin(), back.imageOrigin());
         return m;
     }},
    {"BRTTImageCell",
     [](Random &r) {
         BRTTImageCell cell(r.image());
         cell.setThemeKey(r.text());
         cell.setEnabled(r.flag());
         cell.setBackgroundStyle(BackgroundStyle(r.number(0, 3)));
         QCborMap coder;
         cell.encodeWithCoder(coder);
         const BRTTImageCell back(coder);
         QStringList m;
         compare(m, "theme key", cell.themeKey(), back.themeKey());
         compare(m, "image", comparable(cell.image()), comparable(back.image()));
         compare(m, "enabled", cell.isEnabled(), back.isEnabled());
         compare(m, "background style", cell.backgroundStyle(), back.backgroundStyle());
         return m;
     }},
    {"BRTTButtonCell",
     [](Random &r) {
         BRTTButtonCell cell;
         // The type sets the two masks: set it first, or last, as a user of
         // the class may.
         const bool typeFirst = r.flag();
         // The extra draw for the order comes before any other, so both orders still replay from
         // the seed.
         if (typeFirst)
             cell.setButtonType(ButtonType(r.number(0, 7)));
         randomizeFlatCell(r, cell);
         if (!typeFirst)
             cell.setButtonType(ButtonType(r.number(0, 7)));
         cell.setStateBackgroundMode(ThemeHighlightBackgroundMode(r.number(0, 2)));
         cell.setAlternateTitle(r.text());
         cell.setAlternateImage(r.image());
         // Three states, -1 to 1.
         cell.setState(CellState(r.number(-1, 1)));
         // Only these six styles are drawn. The element type is deduced from the list.
         cell.setBezelStyle(r.pick({BezelStyle::Rounded, BezelStyle::RegularSquare, BezelStyle::SmallSquare,
                                    BezelStyle::TexturedRounded, BezelStyle::RoundRect, BezelStyle::Recessed}));
         QCborMap coder;
         cell.encodeWithCoder(coder);
         const BRTTButtonCell back(coder);
         QStringList m;
         compareFlatCell(m, cell, back);
         compare(m, "button type", cell.buttonType(), back.buttonType());
         compare(m, "state background mode", cell.stateBackgroundMode(), back.stateBackgroundMode());
         // Empty and null alternate titles count as the same.
         compare(m, "alternate title", cell.alternateTitle().isEmpty() ? QString() : cell.alternateTitle(),
                 back.alternateTitle().isEmpty() ? QString() : back.alternateTitle());
         compare(m, "alternate image", comparable(cell.alternateImage()), comparable(back.alternateImage()));
         compare(m, "state", cell.state(), back.state());
         compare(m, "bezel style", cell.bezelStyle(), back.bezelStyle());
         return m;
     }},
    {"BRTTPopUpButtonCell",
     [](Random &r) {
         BRTTPopUpButtonCell cell;
         randomizeFlatCell(r, cell);
         QCborMap coder;
         cell.encodeWithCoder(coder);
         const BRTTPopUpButtonCell back(coder);
         QStringList m;
         compareFlatCell(m, cell, back);
         return m;
     }},
    {"BRTTSegmentedCell",
     [](Random &r) {
         BRTTSegmentedCell cell;
         // Zero to five segments. With zero, the loop is skipped and the selection is drawn from
         // -1 to 0.
         cell.setSegmentCount(r.number(0, 5));
         for (qsizetype i = 0; i < cell.segmentCount(); ++i) {
             cell.setLabelForSegment(r.text(), i);
             cell.setImageForSegment(r.image(), i);
             // Half the segments get width 0 and the rest get 1 to 200.
             cell.setWidthForSegment(r.flag() ? 0 : r.real(1, 200), i);
             cell.setImageScalingForSegment(ImageScaling(r.number(0, 3)), i);
         }
         // The range runs from -1 to one past the last segment. The cell's own answer, not the
         // drawn value, is what the decoded cell must match.
         cell.setSelectedSegment(r.number(-1, cell.segmentCount()));
         cell.setSegmentStyle(r.pick({SegmentStyle::Rounded, SegmentStyle::SmallSquare}));
         cell.setEnabled(r.flag());
         cell.setBackgroundStyle(BackgroundStyle(r.number(0, 3)));
         cell.setFont(r.font());
         cell.setThemeKey(r.text());
         QCborMap coder;
         cell.encodeWithCoder(coder);
         const BRTTSegmentedCell back(coder);
         QStringList m;
         compare(m, "segment count", cell.segmentCount(), back.segmentCount());
         // Walking only the shared segments keeps a count mismatch from reading past the shorter
         // list. That mismatch is already recorded.
         for (qsizetype i = 0; i < std::min(cell.segmentCount(), back.segmentCount()); ++i) {
             compare(m, "segment label", cell.segment(i).label, back.segment(i).label);
             compare(m, "segment image", comparable(cell.segment(i).image), comparable(back.segment(i).image));
             compare(m, "segment width", cell.segment(i).width, back.segment(i).width);
             compare(m, "segment image scaling", cell.segment(i).imageScaling, back.segment(i).imageScaling);
         }
         compare(m, "selected segment", cell.selectedSegment(), back.selectedSegment());
         compare(m, "segment style", cell.segmentStyle(), back.segmentStyle());
         compare(m, "enabled", cell.isEnabled(), back.isEnabled());
         compare(m, "background style", cell.backgroundStyle(), back.backgroundStyle());
         compare(m, "font", cell.font(), back.font());
         compare(m, "theme key", cell.themeKey(), back.themeKey());
         return m;
     }},
    {"BRTURLClickField",
     [](Random &r) {
         BRTURLClickField field;
         field.setURLString(r.text());
         QCborMap coder;
         field.encodeWithCoder(coder);
         const BRTURLClickField back(coder);
         QStringList m;
         compare(m, "address", field.URLString(), back.URLString());
         return m;
     }},
    {"BRTAppMeasurementTextField",
     [](Random &r) {
         QCborMap written;
         // Any 32-bit value is written straight into the map under the key, with no setter. The
         // field is first built from that map.
         const qint32 context = qint32(r.number(std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
         written.insert(BRTAppMeasurementTextField::CalUnitTypeKey, context);
         const BRTAppMeasurementTextField field(written);
         QCborMap coder;
         field.encodeWithCoder(coder);
         const BRTAppMeasurementTextField back(coder);
         QStringList m;
         // The first comparison checks that re-encoding keeps what decoding produced. The second
         // checks the value as first written, widened to qint64. That compiles only because the
         // getter answers a qint64.
         compare(m, "context", field.calUnitType(), back.calUnitType());
         compare(m, "context as written", qint64(context), back.calUnitType());
         return m;
     }},
    {"BRTColorLabelWidgetCell",
     [](Random &r) {
         BRTColorLabelWidgetCell cell;
         // Label types are drawn from -1 to 7.
         cell.setColorLabelType(int(r.number(-1, 7)));
         QCborMap coder;
         cell.encodeWithCoder(coder);
         const BRTColorLabelWidgetCell back(coder);
         QStringList m;
         compare(m, "label type", cell.colorLabelType(), back.colorLabelType());
         return m;
     }},
    {"BRTAnchoredButtonBar",
     [](Random &r) {
         BRTAnchoredButtonBar bar;
         // The style index sets both flags: set it before or after them.
         const bool indexFirst = r.flag();
         // Half the indexes are small, from -1 to 3. The rest are any 32-bit value, including both
         // extremes.
         const qint32 index = r.flag() ? qint32(r.number(-1, 3))
                                       : qint32(r.number(std::numeric_limits<qint32>::min(),
                                                         std::numeric_limits<qint32>::max()));
         if (indexFirst)
             bar.setSelectedIndex(index);
         bar.setResizable(r.flag());
         bar.setAtBottom(r.flag());
         bar.setHandleIsRightAligned(r.flag());
         if (!indexFirst)
             bar.setSelectedIndex(index);
         QCborMap coder;
         bar.encodeWithCoder(coder);
         const BRTAnchoredButtonBar back(coder);
         QStringList m;
         compare(m, "style index", bar.selectedIndex(), back.selectedIndex());
         compare(m, "resizable", bar.isResizable(), back.isResizable());
         compare(m, "at bottom", bar.isAtBottom(), back.isAtBottom());
         compare(m, "handle right aligned", bar.handleIsRightAligned(), back.handleIsRightAligned());
         return m;
     }},
    {"BRTColorBackgroundView (keyed)",
     [](Random &r) {
         BRTColorBackgroundView view;
         view.setBackgroundColor(r.colour());
         view.setBlended(r.flag());
         QCborMap coder;
         view.encodeWithCoder(coder);
         const BRTColorBackgroundView back(coder);
         QStringList m;
         // The keyed archive must give back RGB for any non-extended model, as comparable expects.
         compare(m, "colour", comparable(view.backgroundColor()), back.backgroundColor());
         compare(m, "blended", view.blended(), back.blended());
         return m;
     }},
    {"BRTColorBackgroundView (sequential)",
     [](Random &r) {
         BRTColorBackgroundView view;
         view.setBackgroundColor(r.colour());
         view.setBlended(r.flag());
         QByteArray bytes;
         {
             QDataStream out(&bytes, QIODevice::WriteOnly);
             view.encodeWithCoder(out);
         }
         QDataStream in(bytes);
         const BRTColorBackgroundView back(in);
         QStringList m;
         // No comparable here: the stream must keep the colour's own model, since QColor equality
         // looks at it.
         compare(m, "colour", view.backgroundColor(), back.backgroundColor());
         compare(m, "blended", view.blended(), back.blended());
         // True only if decoding consumed exactly the bytes the encoder wrote, no fewer.
         compare(m, "whole stream read", true, in.atEnd());
         return m;
     }},
    {"BRTOutlineSourceListItem",
     [](Random &r) {
         // The lambda calls itself through the std::function it is stored in, captured by
         // reference. Children are added only below depth 3, with up to three each, so a tree
         // holds at most 1 + 3 + 9 + 27 = 40 items.
         const std::function<BRTOutlineSourceListItemPtr(int)> make = [&](int depth) {
             BRTOutlineSourceListItemPtr item = BRTOutlineSourceListItem::create(r.text());
             item->setIdentifier(r.text());
             item->setIcon(r.image());
             // The badge takes any signed 64-bit value, both extremes included.
             item->setBadgeValue(r.number(std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()));
             for (qint64 i = depth < 3 ? r.number(0, 3) : 0; i > 0; --i)
                 item->silentAddChild(make(depth + 1));
             return item;
         };
         const BRTOutlineSourceListItemPtr root = make(0);
         // A null result stops the walk. The whole tree is reported as a single mismatch.
         const BRTOutlineSourceListItemPtr back = BRTOutlineSourceListItem::unarchived(root->archivedData());
         QStringList m;
         if (!back)
             return QStringList{QStringLiteral("the tree")};
         const std::function<void(const BRTOutlineSourceListItem &, const BRTOutlineSourceListItem &)> walk =
             [&](const BRTOutlineSourceListItem &a, const BRTOutlineSourceListItem &b) {
                 compare(m, "title", a.title(), b.title());
                 compare(m, "identifier", a.identifier(), b.identifier());
                 compare(m, "icon", comparable(a.icon()), comparable(b.icon()));
                 compare(m, "badge", a.badgeValue(), b.badgeValue());
                 compare(m, "child count", a.countOfChildren(), b.countOfChildren());
                 // Only the children both items have are walked. A differing count is already
                 // recorded above.
                 for (qsizetype i = 0; i < std::min(a.countOfChildren(), b.countOfChildren()); ++i)
                     walk(*a.childAtIndex(i), *b.childAtIndex(i));
             };
         walk(*root, *back);
         return m;
     }},
    {"BRTTableGrid indexes",
     [](Random &r) {
         IndexSet set;
         // The count is at least 1, so count - 1 below is never negative.
         const qint64 count = r.number(1, 1000);
         // A drag carries at least one index; an empty set is not a drag.
         for (qint64 i = r.number(1, 20); i > 0; --i) {
             // A start from 0 to count - 1 with a clipped length keeps every range inside the
             // count. For example, count 10, start 8 and a draw of 30 give length 2, the indexes 8
             // and 9. Overlapping ranges simply merge in the set.
             const qint64 start = r.number(0, count - 1);
             set.addIndexesInRange(IndexRange{start, std::min(count - start, r.number(1, 30))});
         }
         // Decoding is given the same count the indexes were drawn under, and may answer nothing.
         const std::optional<IndexSet> back = BRTTableGrid::unarchivedIndexes(BRTTableGrid::archivedIndexes(set), count);
         QStringList m;
         // Wrapping the set in an optional makes an empty answer a mismatch rather than a crash.
         compare(m, "indexes", std::optional<IndexSet>(set), back);
         return m;
     }},
};

TEST(ArchiveRoundTrip, EveryPairBringsBackWhatItHolds)
{
    // Each pair runs this many rounds, each with its own seed.
    constexpr int Rounds = 60;
    for (const Pair &pair : pairs) {
        // Counts, per field name, the rounds that lost it. The map keeps the names sorted in the
        // report.
        QMap<QString, int> lost;
        for (int round = 0; round < Rounds; ++round) {
            // The seed depends only on the round: round 0 uses 17 and round 1 uses 7936. Every
            // pair sees the same seeds, and a fresh generator each round means earlier rounds do
            // not shift later ones.
            Random random(unsigned(round) * 7919u + 17u);
            for (const QString &what : pair.roundTrip(random))
                ++lost[what];
        }
        QStringList summary;
        for (auto it = lost.cbegin(); it != lost.cend(); ++it)
            summary.append(QStringLiteral("%1 in %2 of %3 rounds").arg(it.key()).arg(it.value()).arg(Rounds));
        // One expectation per pair, so a failing pair does not hide the others.
        EXPECT_TRUE(lost.isEmpty()) << pair.name << " lost: " << summary.join(QStringLiteral(", ")).toStdString();
    }
}

} // namespace
