#include "tabwright/application/Defaults/ApplicationDefaults.h"

#include "tabwright/AppKitExtensions/ViewExtensions/BRTNSFontExtension.h"
#include "tabwright/FoundationExtensions/CSV/BRTCSVTypes.h"
#include "tabwright/platform/StringEncodings.h"
#include "tabwright/platform/UserDefaults.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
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

} // namespace

QFont defaultTableFont()
{
    const UserDefaults *defaults = UserDefaults::standardUserDefaults();
    const QString name = defaults->stringForKey(TBWDefaultFontNameKey);
    const double size = defaults->doubleForKey(TBWDefaultFontSizeAsFloatKey);
    if (!name.isEmpty() && size > 0) {
        if (const std::optional<QFont> font = fontNamed(name, size))
            return *font;
    }
    return QApplication::font();
}

void setDefaultTableFont(const QFont &font)
{
    UserDefaults *defaults = UserDefaults::standardUserDefaults();
    defaults->setObjectForKey(BRTNSFont_Extension::fullDisplayName(font), TBWDefaultFontNameKey);
    // The size asked for: the resolved one is rounded to whole pixels.
    defaults->setDoubleForKey(font.pointSizeF() > 0 ? font.pointSizeF() : QFontInfo(font).pointSizeF(),
                              TBWDefaultFontSizeAsFloatKey);
}
