#include "ApplicationDefaults.h"

#include "CSV/BRTCSVTypes.h"
#include "StringEncodings.h"
#include "UserDefaults.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QVariantMap>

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
