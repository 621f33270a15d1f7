// The table of standard paper sizes (A, DIN long, B, US, broadsheet and
// business-card formats), in points, and pop-up menus built from it. A
// menu item's tag is its row in the table; its data is the size (QSizeF).
// Sizes compare exactly, so a whole-point approximation of a millimetre
// format is no match.
#pragma once

#include <QSizeF>
#include <QString>

class QMenu;

class BRTPageFormat
{
public:
    static constexpr int classVersion() { return 1; }
    static constexpr int FormatCount = 28;
    // The tag of the user-defined entry.
    static constexpr int UserDefinedTag = 28;

    enum Direction : qint64 { Portrait = 0, Landscape = 1, NotFound = 2 };

    static inline const QString TableName = QStringLiteral("BRTPageFormat");
    static inline const QString UserDefinedKey = QStringLiteral("BRTPageFormatUserDefined");

    // A new menu owned by the caller: one item per format, separators after
    // the European, B and broadsheet groups, then optionally a separator
    // and the user-defined entry (no size).
    static QMenu *standardPageFormatMenuWithUserDefineEntry(bool userDefineEntry);
    // The tag of the item whose size is `size` (direction Portrait) or
    // `size` turned (Landscape); else the tag of the last item without a
    // size (direction NotFound), else -1.
    static qint64 indexOfStandardPageFormatWithSizeInMenuDirection(const QSizeF &size, const QMenu *menu,
                                                                   qint64 *direction);
    // Valid indexes are 0 to 27; any other is a programmer error.
    static QSizeF sizeOfPageStandardFormat(qint64 index);
    // The localized name of the first format of exactly this size, else "".
    static QString nameForFormatWithSize(const QSizeF &size);
    static QString nameKeyOfPageStandardFormat(qint64 index);
};
