/*
 * Holds the fixed table of standard page formats, with name keys, sizes in millimetres or points
 * and group separators, converts the sizes once to points, and builds and searches menus from it.
 * Menu items carry the row index as their tag and the size in points as their data, so lookups
 * read tags and data back instead of item positions. Names come from the BRTPageFormat strings
 * table by each row's key.
 */
#include "tabwright/FoundationExtensions/PageFormats/BRTPageFormat.h"

#include "tabwright/FoundationExtensions/Measurement/BRTMeasurementUnits.h"
#include "tabwright/platform/ProgrammerError.h"
#include "tabwright/platform/StringsTable.h"
#include "tabwright/platform/Tag.h"

#include <QMenu>

#include <array>

using namespace tabwright;

namespace {

// Width and height are millimetres when inMillimetres is set, else points; separatorAfter closes a
// menu group.
struct Row
{
    const char *nameKey;
    double width;
    double height;
    bool inMillimetres;
    bool separatorAfter;
};

// Row order sets each format's index and menu tag.
constexpr std::array<Row, BRTPageFormat::FormatCount> Rows{{
    {"BRTPageFormatA0Name", 841, 1189, true, false},
    {"BRTPageFormatA1Name", 594, 841, true, false},
    {"BRTPageFormatA2Name", 420, 594, true, false},
    {"BRTPageFormatA3Name", 297, 420, true, false},
    {"BRTPageFormatA4Name", 210, 297, true, false},
    {"BRTPageFormatA5Name", 148, 210, true, false},
    {"BRTPageFormatA6Name", 105, 148, true, false},
    {"BRTPageFormatA7Name", 74, 105, true, false},
    {"BRTPageFormatDINLongName", 99, 210, true, false},
    {"BRTPageFormatDINLongEnvelopeName", 110, 220, true, true},
    {"BRTPageFormatB0Name", 1000, 1414, true, false},
    {"BRTPageFormatB1Name", 707, 1000, true, false},
    {"BRTPageFormatB2Name", 500, 707, true, false},
    {"BRTPageFormatB3Name", 353, 500, true, false},
    {"BRTPageFormatB4Name", 250, 353, true, false},
    {"BRTPageFormatB5Name", 176, 250, true, false},
    {"BRTPageFormatB6Name", 125, 176, true, false},
    {"BRTPageFormatB7Name", 88, 125, true, true},
    {"BRTPageFormatInvoiceName", 396, 612, false, false},
    {"BRTPageFormatExecutiveName", 522, 756, false, false},
    {"BRTPageFormatLetterName", 612, 792, false, false},
    {"BRTPageFormatLegalName", 612, 1008, false, false},
    {"BRTPageFormatLedgerName", 792, 1224, false, false},
    {"BRTPageFormatBroadsheetCName", 1224, 1584, false, false},
    {"BRTPageFormatBroadsheetDName", 1584, 2448, false, false},
    {"BRTPageFormatBroadsheetEName", 2448, 3168, false, true},
    {"BRTPageFormatBusinessCardEuropeName", 240.94488188976376, 153.0708661417323, false, false},
    {"BRTPageFormatBusinessCardAmericaName", 252, 144, false, false},
}};

// Converted once, on first use.
const std::array<QSizeF, BRTPageFormat::FormatCount> &sizesInPoints()
{
    // A function-local static, so the conversion runs once even when first reached from several
    // threads.
    static const std::array<QSizeF, BRTPageFormat::FormatCount> sizes = [] {
        std::array<QSizeF, BRTPageFormat::FormatCount> result;
        for (size_t i = 0; i < Rows.size(); ++i) {
            const QSizeF size(Rows[i].width, Rows[i].height);
            result[i] = Rows[i].inMillimetres ? BRTConvertUnitSize(BRTMillimeterUnit, BRTPointUnit, size) : size;
        }
        return result;
    }();
    return sizes;
}

bool sameSize(const QSizeF &a, const QSizeF &b)
{
    // Width against width and height against height, so a turned size needs its own test.
    return a.width() == b.width() && a.height() == b.height();
}

QString localizedName(const char *key)
{
    return StringsTable::localizedString(BRTPageFormat::TableName, QString::fromLatin1(key));
}

} // namespace

QMenu *BRTPageFormat::standardPageFormatMenuWithUserDefineEntry(bool userDefineEntry)
{
    // No parent: the caller owns the menu.
    auto *menu = new QMenu;
    for (size_t i = 0; i < Rows.size(); ++i) {
        QAction *item = menu->addAction(localizedName(Rows[i].nameKey));
        Tag::setTag(item, qint64(i));
        // Only format items get QSizeF data; this is how the finder tells them from the
        // user-defined item.
        item->setData(sizesInPoints()[i]);
        if (Rows[i].separatorAfter)
            menu->addSeparator();
    }
    if (userDefineEntry) {
        menu->addSeparator();
        QAction *item = menu->addAction(StringsTable::localizedString(TableName, UserDefinedKey));
        // No data here, so its data is an invalid QVariant, which the finder uses to spot this
        // item.
        Tag::setTag(item, UserDefinedTag);
    }
    return menu;
}

qint64 BRTPageFormat::indexOfStandardPageFormatWithSizeInMenuDirection(const QSizeF &size, const QMenu *menu,
                                                                       qint64 *direction)
{
    // Set first so that every return leaves a defined direction.
    if (direction)
        *direction = NotFound;
    if (!menu)
        return -1;
    // The size turned: a size given as 297 by 210 units matches a 210 by 297 format as Landscape.
    const QSizeF turned = size.transposed();
    qint64 userDefined = -1;
    for (const QAction *item : menu->actions()) {
        if (item->isSeparator())
            continue;
        const QVariant data = item->data();
        // The last item without data wins; the search goes on.
        if (!data.isValid()) {
            userDefined = Tag::tag(item);
            continue;
        }
        // Items with some other kind of data are skipped.
        if (data.typeId() != QMetaType::QSizeF)
            continue;
        const QSizeF itemSize = data.toSizeF();
        if (sameSize(itemSize, size) || sameSize(itemSize, turned)) {
            if (direction)
                *direction = sameSize(itemSize, size) ? Portrait : Landscape;
            return Tag::tag(item);
        }
    }
    // No format matched: the user-defined tag, or -1, with the direction still NotFound.
    return userDefined;
}

QSizeF BRTPageFormat::sizeOfPageStandardFormat(qint64 index)
{
    // Index 28 raises "Page format index 28 beyond bounds [0 .. 27]".
    if (index < 0 || index >= FormatCount)
        ProgrammerError::raise(QStringLiteral("NSRangeException"),
                               QStringLiteral("Page format index %1 beyond bounds [0 .. %2]")
                                   .arg(index)
                                   .arg(FormatCount - 1));
    return sizesInPoints()[size_t(index)];
}

QString BRTPageFormat::nameForFormatWithSize(const QSizeF &size)
{
    for (size_t i = 0; i < Rows.size(); ++i) {
        // Only the given orientation is tried, so a turned size gets "".
        if (sameSize(sizesInPoints()[i], size))
            return localizedName(Rows[i].nameKey);
    }
    return QString(QLatin1String(""));
}

QString BRTPageFormat::nameKeyOfPageStandardFormat(qint64 index)
{
    // Called only for its range check; the size is discarded.
    sizeOfPageStandardFormat(index);  // checks the index
    return QString::fromLatin1(Rows[size_t(index)].nameKey);
}
