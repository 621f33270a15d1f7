/*
 * Keeps the ordered list of shared colour rules and the two fallback colours, reads them from
 * UserDefaults when a manager is built and writes them back in synchronize(). The first
 * construction runs initialize() once through call_once, so a user with nothing stored gets the
 * registered defaults. The list is stored as a keyed archive of a CBOR map whose "rules" array
 * holds each rule's own archive, and rulesWithArchivedData() reads it back. colorMatchingString()
 * walks the list in order, so when several rules match a cell, the list order decides which one
 * wins.
 */
#include "tabwright/application/ColourRules/CSVRulesManager.h"

#include "tabwright/application/Defaults/ApplicationDefaults.h"
#include "tabwright/platform/ColorArchive.h"
#include "tabwright/platform/KeyedArchive.h"
#include "tabwright/FoundationExtensions/Collections/MoveObjectsAtIndexes.h"
#include "tabwright/platform/NotificationCenter.h"
#include "tabwright/platform/ProgrammerError.h"
#include "tabwright/platform/StringsTable.h"
#include "tabwright/platform/UserDefaults.h"

#include <QCborArray>
#include <QDebug>

#include <mutex>

using namespace tabwright;

namespace {
const QString RulesKey = QStringLiteral("rules");

// Components run from 0 to 1; alpha defaults to opaque.
QColor deviceRGB(double red, double green, double blue, double alpha = 1.0)
{
    return QColor::fromRgbF(float(red), float(green), float(blue), float(alpha));
}
} // namespace

QColor CSVRulesManager::defaultEmptyCellColor()
{
    return deviceRGB(1.0, 0.4, 0.4);
}

QColor CSVRulesManager::defaultOtherCellColor()
{
    return deviceRGB(1.0, 1.0, 1.0, 0.0);
}

QList<CSVRulesManager::Rule> CSVRulesManager::defaultRules()
{
    // Every default rule is an active, case-sensitive regular expression; its name is stored
    // already localised, in the language used at registration.
    const auto rule = [](const char *nameKey, const QString &pattern, const QColor &color) {
        return CSVRuleData::ruleWithNameMatchStringUseRegexIgnorCaseCellColorActive(
            localizedString(QLatin1String(nameKey)), pattern, true, false, color, true);
    };
    return {
        rule("LSRMIntegralNumber", QStringLiteral(R"(^(?:|0|[0-9]\d*)(?:(\.|\,)\d*)?$)"),
             deviceRGB(0.4, 0.8, 1.0)),
        rule("LSRMRomanNumerals", QStringLiteral(R"(^(?=[MDCLXVI])M*(C[MD]|D?C*)(X[CL]|L?X*)(I[XV]|V?I*)$)"),
             deviceRGB(1.0, 191 / 255.0, 1.0)),
        rule("LSRMEMailAddress",
             QStringLiteral(R"(^([a-zA-Z0-9_\-\.]+)@((\[[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\.)|(([a-zA-Z0-9\-]+\.)+))([a-zA-Z]{2,4}|[0-9]{1,3})(\]?)$)"),
             deviceRGB(137 / 255.0, 1.0, 109 / 255.0)),
        rule("LSRMInternetAddress", QStringLiteral(R"(^(https?|ftp)://[a-z0-9-]+(\.[a-z0-9-]+)+([/?].+)?$)"),
             deviceRGB(232 / 255.0, 221 / 255.0, 109 / 255.0)),
    };
}

void CSVRulesManager::initialize()
{
    UserDefaults::standardUserDefaults()->registerDefaults({
        {TBWDefaultCellColorRules, archivedRules(defaultRules())},
        {TBWDefaultEmptyColorKey, ColorArchive::archivedData(defaultEmptyCellColor())},
        {TBWDefaultOtherColorKey, ColorArchive::archivedData(defaultOtherCellColor())},
    });
    registerCellColorPreferenceDefaults();
}

CSVRulesManager *CSVRulesManager::sharedManager()
{
    // A function-local static is created thread-safely on the first call and is never deleted, so
    // it outlives anything that still refers to it at exit.
    static CSVRulesManager *const instance = new CSVRulesManager;
    return instance;
}

CSVRulesManager::CSVRulesManager()
{
    // The flag is shared by all instances, so a second manager (as tests make) does not register
    // the defaults again.
    static std::once_flag registered;
    std::call_once(registered, &CSVRulesManager::initialize);

    UserDefaults *defaults = UserDefaults::standardUserDefaults();
    // When the key yields no value, the rule list stays empty.
    if (defaults->objectForKey(TBWDefaultCellColorRules).isValid()) {
        bool ok = false;
        // ok is false when the bytes are not an archive whose root holds a "rules" array.
        m_rulesArray = rulesWithArchivedData(defaults->dataForKey(TBWDefaultCellColorRules), &ok);
        if (!ok) {
            // Keep the damaged value in place until the next change replaces it.
            qWarning("The stored cell colour rules cannot be read; the registered rules are used");
            m_rulesArray = rulesWithArchivedData(defaults->registeredDefaults().value(TBWDefaultCellColorRules).toByteArray());
        }
    }
    // A missing or unreadable stored colour falls back to the built-in one.
    m_emptyCellColor = ColorArchive::colorWithArchivedData(defaults->dataForKey(TBWDefaultEmptyColorKey))
                           .value_or(defaultEmptyCellColor());
    m_otherCellColor = ColorArchive::colorWithArchivedData(defaults->dataForKey(TBWDefaultOtherColorKey))
                           .value_or(defaultOtherCellColor());
}

CSVRulesManager::Rule CSVRulesManager::ruleAtIndex(qint64 index) const
{
    // The message shows the last valid index, for example "index 0 beyond bounds [0 .. -1]" for an
    // empty list.
    if (index < 0 || index >= m_rulesArray.size())
        ProgrammerError::raise(QStringLiteral("NSRangeException"),
                               QStringLiteral("index %1 beyond bounds [0 .. %2]").arg(index).arg(m_rulesArray.size() - 1));
    return m_rulesArray.at(index);
}

void CSVRulesManager::addRule(const Rule &rule)
{
    if (!rule)
        ProgrammerError::raise(InvalidArgumentException, QStringLiteral("addRule: rule cannot be null"));
    // The same rule object may be appended twice; removeRule() then removes both entries.
    m_rulesArray.append(rule);
}

void CSVRulesManager::removeRule(const Rule &rule)
{
    m_rulesArray.removeAll(rule); // shared_ptr equality is identity
}

void CSVRulesManager::moveRulesToIndex(const IndexSet &indexes, qint64 index)
{
    // Unlike rulesDidChanged(), this stores the list but posts no notification.
    moveObjectsAtIndexesToIndex(m_rulesArray, indexes, index);
    synchronize();
}

QColor CSVRulesManager::colorMatchingString(QStringView string) const
{
    // The empty check comes first, so no rule ever colours an empty cell, even one whose pattern
    // matches empty text.
    if (string.isEmpty())
        return m_emptyCellColor;
    for (const Rule &rule : m_rulesArray) {
        // Inactive rules are skipped before matchesString(), so their patterns are never compiled
        // or timed.
        if (rule->isActive() && rule->matchesString(string))
            return rule->cellColor();
    }
    return m_otherCellColor;
}

void CSVRulesManager::rulesDidChanged()
{
    // Observers reload from this manager's memory, which is already current, so posting before
    // storing is enough for them.
    NotificationCenter::defaultCenter()->postNotificationName(CSVRulesManagerRulesDidChanged);
    synchronize();
}

// A colour that is not set is left as stored; the rules are written whatever
// the colours, so that no change of the list is ever dropped.
void CSVRulesManager::synchronize()
{
    UserDefaults *defaults = UserDefaults::standardUserDefaults();
    if (m_emptyCellColor.isValid())
        defaults->setObjectForKey(ColorArchive::archivedData(m_emptyCellColor), TBWDefaultEmptyColorKey);
    if (m_otherCellColor.isValid())
        defaults->setObjectForKey(ColorArchive::archivedData(m_otherCellColor), TBWDefaultOtherColorKey);
    defaults->setObjectForKey(archivedRules(m_rulesArray), TBWDefaultCellColorRules);
}

QByteArray CSVRulesManager::archivedRules(const QList<Rule> &rules)
{
    QCborArray list;
    // The array keeps the list order, which decides which rule wins on a later read.
    for (const Rule &rule : rules)
        list.append(rule->archived());
    QCborMap root;
    root.insert(RulesKey, list);
    return KeyedArchive::archivedDataWithRootObject(root);
}

QList<CSVRulesManager::Rule> CSVRulesManager::rulesWithArchivedData(const QByteArray &data, bool *ok)
{
    const std::optional<QCborMap> root = KeyedArchive::unarchivedRootObject(data);
    // With no root or no "rules" key, the value is undefined; its toArray() is empty, so no rules
    // are read.
    const QCborValue list = root ? root->value(RulesKey) : QCborValue();
    if (ok)
        *ok = list.isArray();
    QList<Rule> rules;
    for (const QCborValue &entry : list.toArray()) {
        // Entries that are not maps are skipped without touching ok: an array of a map, the number
        // 5 and a map gives two rules and ok true.
        if (entry.isMap())
            rules.append(std::make_shared<CSVRuleData>(entry.toMap()));
    }
    return rules;
}
