// The application's preference keys, each stored under its own name in the
// user defaults, and the registrations of their fallback values. Until a
// registration has run its keys read as absent (0, false, empty). Some names
// are misspelt on purpose: they are the stored keys and must not change.
#pragma once

#include <QString>

// Reading and the open assistant (registered by registerApplicationDefaults()).
inline const QString TBWDefaultEcodingKey = QStringLiteral("TBWDefaultEcodingKey");
inline const QString TBWDefaultSeparatorKey = QStringLiteral("TBWDefaultSeparatorKey");
inline const QString TBWDefaultLineEndingKey = QStringLiteral("TBWDefaultLineEndingKey");
inline const QString TBWDefaultFirstRowIsHeaderKey = QStringLiteral("TBWDefaultFirstRowIsHeaderKey");
inline const QString TBWDefaultTrimSpacesKey = QStringLiteral("TBWDefaultTrimSpacesKey");
inline const QString TBWDefaultForceQuotesKey = QStringLiteral("TBWDefaultForceQuotesKey");

// Find and replace (registered by registerApplicationDefaults()).
inline const QString TBWDefaultSearchStringKey = QStringLiteral("TBWDefaultSearchStringKey");
inline const QString TBWDefaultReplaceStringKey = QStringLiteral("TBWDefaultReplaceStringKey");
inline const QString TBWDefaultIgnorCaseKey = QStringLiteral("TBWDefaultIgnorCaseKey");
inline const QString TBWDefaultUseRegexKey = QStringLiteral("TBWDefaultUseRegexKey");

// Silenced confirmations: a switch and, by the same name, the suppression
// identifier of the confirmation. The rule one is never registered.
inline const QString TBWDefaultRowDeleteAlertSuppress = QStringLiteral("TBWDefaultRowDeleteAlertSuppress");
inline const QString TBWDefaultColumnDeleteAlertSuppress = QStringLiteral("TBWDefaultColumnDeleteAlertSuppress");
inline const QString TBWDefaultRuleDeleteAlertSuppress = QStringLiteral("TBWDefaultRuleDeleteAlertSuppress");

// General preferences (registered by registerGeneralPreferenceDefaults()).
inline const QString TBWDefaultOpenEmptyDocumentKey = QStringLiteral("TBWDefaultOpenEmptyDocumentKey");
inline const QString TBWDefaultOpenLastEditedDocumentKey = QStringLiteral("TBWDefaultOpenLastEditedDocumentKey");
inline const QString TBWDefaultAutoSaveTimeKey = QStringLiteral("TBWDefaultAutoSaveTimeKey"); // minutes, 0 = off
inline const QString TBWDefaultHighlightSheetsKey = QStringLiteral("TBWDefaultHighlightSheetsKey");
inline const QString TBWDefaultFontNameKey = QStringLiteral("TBWDefaultFontNameKey");
inline const QString TBWDefaultFontSizeAsFloatKey = QStringLiteral("TBWDefaultFontSizeAsFloatKey");

// Cell colours (registered by CSVRulesManager::initialize(); the switch also
// by registerCellColorPreferenceDefaults()). The colours and the rule list
// are keyed archives stored as data.
inline const QString TBWDefaultDrawCellBackgroundColorKey = QStringLiteral("TBWDefaultDrawCellBackgroundColorKey");
inline const QString TBWDefaultEmptyColorKey = QStringLiteral("TBWDefaultEmptyColorKey");
inline const QString TBWDefaultOtherColorKey = QStringLiteral("TBWDefaultOtherColorKey");
inline const QString TBWDefaultCellColorRules = QStringLiteral("TBWDefaultCellColorRules");
inline const QString TBWDefaultNumericalColorKey = QStringLiteral("TBWDefaultNumericalColorKey"); // kept, unused

// The application controller's twelve keys of reading, find and replace and
// the row and column remove confirmations; called once at start.
void registerApplicationDefaults();

// The general preference pane's six keys; the font is the system font.
void registerGeneralPreferenceDefaults();

// The cell colour preference pane's switch (cell backgrounds drawn).
void registerCellColorPreferenceDefaults();

class QFont;

// The default table font: the font the two font keys name (the name is the
// family with its face, "DejaVu Sans Bold", or the family alone), at the
// system font's size when the size key holds none, else the application's
// font when that font is gone.
QFont defaultTableFont();
// Stores `font`'s name with its face and its point size in the two font keys.
void setDefaultTableFont(const QFont &font);
