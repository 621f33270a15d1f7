#include "tabwright/application/Defaults/ApplicationDefaults.h"

#include "tabwright/AppKitExtensions/ViewExtensions/BRTNSFontExtension.h"
#include "tabwright/FoundationExtensions/CSV/BRTCSVTypes.h"
#include "tabwright/platform/StringEncodings.h"
#include "tabwright/platform/UserDefaults.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QRawFont>
#include <QVariantMap>

#include <optional>

void registerApplicationDefaults()
{
    UserDefaults::standardUserDefaults()->registerDefaults({
        {TBWDefaultEcodingKey, QVariant::fromValue<quint64>(StringEncodings::UTF8)},
        {TBWDefaultSeparatorKey, QVariant::fromValue<qint64>(BRTCSVSeparatorComma)},
        {TBWDefaultLineEndingKey, QVariant::fromValue<qint64>(BRTCSVLineEndCRLF)},
        {TBWDefaultFirstRowIsHeaderKey, false},
        {TBWDefaultTrimSpacesKey, false},
        {TBWDefaultForceQuotesKey, false},
        {TBWDefaultSearchStringKey, QString()},
        {TBWDefaultReplaceStringKey, QString()},
        {TBWDefaultIgnorCaseKey, false},
        {TBWDefaultUseRegexKey, false},
        {TBWDefaultRowDeleteAlertSuppress, false},
        {TBWDefaultColumnDeleteAlertSuppress, false},
    });
}

void registerGeneralPreferenceDefaults()
{
    // QFontInfo resolves the size even when the platform gives it in pixels.
    const QFontInfo systemFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    UserDefaults::standardUserDefaults()->registerDefaults({
        {TBWDefaultOpenEmptyDocumentKey, true},
        {TBWDefaultOpenLastEditedDocumentKey, false},
        {TBWDefaultAutoSaveTimeKey, QVariant::fromValue<qint64>(0)},
        {TBWDefaultHighlightSheetsKey, true},
        {TBWDefaultFontNameKey, systemFont.family()},
        {TBWDefaultFontSizeAsFloatKey, systemFont.pointSizeF()},
    });
}

void registerCellColorPreferenceDefaults()
{
    UserDefaults::standardUserDefaults()->registerDefaults({{TBWDefaultDrawCellBackgroundColorKey, true}});
}

namespace {

// "Family Face" back into a font of the database, or "Family" alone.
std::optional<QFont> fontNamed(const QString &name, double pointSize)
{
    const QStringList families = QFontDatabase::families();
    if (families.contains(name)) {
        QFont font(name);
        font.setPointSizeF(pointSize);
        return font;
    }
    for (const QString &family : families) {
        if (!name.startsWith(family + QLatin1Char(' ')))
            continue;
        const QString style = name.mid(family.size() + 1);
        if (QFontDatabase::styles(family).contains(style)) {
            QFont font = QFontDatabase::font(family, style, qRound(pointSize));
            font.setPointSizeF(pointSize);
            return font;
        }
    }
    return std::nullopt;
}

// Whether two fonts draw with one face: the same font file, weight and slant.
bool drawWithOneFace(const QFont &a, const QFont &b)
{
    const QFontInfo infoA(a);
    const QFontInfo infoB(b);
    return infoA.weight() == infoB.weight() && infoA.italic() == infoB.italic()
           && QRawFont::fromFont(a).fontTable("name") == QRawFont::fromFont(b).fontTable("name");
}

// A name that fontNamed() reads back as the face `font` draws with. "Family
// Face" can be read more than one way ("DejaVu Sans Condensed Bold" is the
// face "Condensed Bold" of "DejaVu Sans" and "Bold" of "DejaVu Sans
// Condensed"), and the face the font resolves to need not be one its family
// lists; so the names the font can go by are tried until one comes back as
// the same face.
QString storableName(const QFont &font)
{
    const QFontInfo info(font);
    QStringList names{(font.family() + QLatin1Char(' ') + font.styleName()).trimmed(),
                      BRTNSFont_Extension::fullDisplayName(font),
                      (info.family() + QLatin1Char(' ') + info.styleName()).trimmed()};
    for (const QString &family : {font.family(), info.family()}) {
        for (const QString &style : QFontDatabase::styles(family))
            names.append(family + QLatin1Char(' ') + style);
    }
    for (const QString &name : std::as_const(names)) {
        const std::optional<QFont> named = fontNamed(name, font.pointSizeF() > 0 ? font.pointSizeF() : 12.0);
        if (named && drawWithOneFace(*named, font))
            return name;
    }
    return BRTNSFont_Extension::fullDisplayName(font);
}

} // namespace

QFont defaultTableFont()
{
    const UserDefaults *defaults = UserDefaults::standardUserDefaults();
    const QString name = defaults->stringForKey(TBWDefaultFontNameKey);
    double size = defaults->doubleForKey(TBWDefaultFontSizeAsFloatKey);
    // A size that is none keeps the named font, at the system font's size.
    if (!(size > 0))
        size = QFontInfo(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).pointSizeF();
    if (!name.isEmpty() && size > 0) {
        if (const std::optional<QFont> font = fontNamed(name, size))
            return *font;
    }
    return QApplication::font();
}

void setDefaultTableFont(const QFont &font)
{
    UserDefaults *defaults = UserDefaults::standardUserDefaults();
    defaults->setObjectForKey(storableName(font), TBWDefaultFontNameKey);
    // The size asked for: the resolved one is rounded to whole pixels.
    defaults->setDoubleForKey(font.pointSizeF() > 0 ? font.pointSizeF() : QFontInfo(font).pointSizeF(),
                              TBWDefaultFontSizeAsFloatKey);
}
