/*
 * Builds, archives and matches one cell colour rule. The constructor that takes a QCborMap and
 * encodeWithCoder() read and write the same fixed keys: strings go in as they are, the colour goes
 * through ColorArchive and the three switches through the KeyedArchive helpers. archived() wraps
 * encodeWithCoder() in a new map. The setters of the match text and of the two matching switches
 * drop the cached RuleRegex, so matchesString() rebuilds it from the current fields on its next
 * regex search.
 */
#include "tabwright/application/ColourRules/CSVRuleData.h"

#include "tabwright/platform/ColorArchive.h"
#include "tabwright/platform/KeyedArchive.h"

using namespace tabwright;

namespace {
// These key strings are the stored format: renaming one makes the archives already in the user
// defaults decode that field as empty or off.
const QString NameKey = QStringLiteral("name");
const QString MatchStringKey = QStringLiteral("matchString");
const QString CellColorKey = QStringLiteral("cellColor");
const QString UseRegexKey = QStringLiteral("useRegex");
const QString IgnorCaseKey = QStringLiteral("ignorCase");
const QString ActiveKey = QStringLiteral("active");

// A value that is absent or is not a CBOR string gives a null QString rather than the text of,
// say, a number.
QString decodeStringForKey(const QCborMap &coder, const QString &key)
{
    const QCborValue value = coder.value(key);
    return value.isString() ? value.toString() : QString();
}
} // namespace

CSVRuleData::CSVRuleData() = default;
CSVRuleData::~CSVRuleData() = default;

// The initialisers follow the declaration order of the fields; m_regex stays null, so the first
// regex match compiles it.
CSVRuleData::CSVRuleData(const QString &name, const QString &matchString, bool useRegex, bool ignorCase,
                         const QColor &cellColor, bool active)
    : m_matchString(matchString)
    , m_name(name)
    , m_cellColor(cellColor)
    , m_useRegex(useRegex)
    , m_ignorCase(ignorCase)
    , m_active(active)
{
}

// The class cannot be copied, so rules are handed out as shared_ptr for the manager and the pane
// to hold the same object.
std::shared_ptr<CSVRuleData> CSVRuleData::ruleWithNameMatchStringUseRegexIgnorCaseCellColorActive(
    const QString &name, const QString &matchString, bool useRegex, bool ignorCase, const QColor &cellColor,
    bool active)
{
    return std::make_shared<CSVRuleData>(name, matchString, useRegex, ignorCase, cellColor, active);
}

CSVRuleData::CSVRuleData(const QCborMap &coder)
{
    using namespace KeyedArchive;
    m_name = decodeStringForKey(coder, NameKey);
    m_matchString = decodeStringForKey(coder, MatchStringKey);
    // A missing or unreadable colour gives an invalid QColor, as a default-built rule has.
    m_cellColor = ColorArchive::colorFromArchive(coder.value(CellColorKey)).value_or(QColor());
    m_useRegex = decodeBoolForKey(coder, UseRegexKey);
    m_ignorCase = decodeBoolForKey(coder, IgnorCaseKey);
    m_active = decodeBoolForKey(coder, ActiveKey);
}

// QCborMap::insert replaces a value already under the same key and leaves other keys in the
// caller's map untouched.
void CSVRuleData::encodeWithCoder(QCborMap &coder) const
{
    using namespace KeyedArchive;
    coder.insert(NameKey, m_name);
    coder.insert(MatchStringKey, m_matchString);
    coder.insert(CellColorKey, ColorArchive::archived(m_cellColor));
    encodeBoolForKey(coder, UseRegexKey, m_useRegex);
    encodeBoolForKey(coder, IgnorCaseKey, m_ignorCase);
    encodeBoolForKey(coder, ActiveKey, m_active);
}

QCborMap CSVRuleData::archived() const
{
    QCborMap coder;
    encodeWithCoder(coder);
    return coder;
}

// The three setters that change what the rule matches drop the compiled
// pattern, but only on a real change: the pane sets every field when an
// edit is confirmed, and recompiling then would be wasted.
void CSVRuleData::setMatchString(const QString &matchString)
{
    if (matchString == m_matchString)
        return;
    m_matchString = matchString;
    m_regex.reset();
}

void CSVRuleData::setUseRegex(bool useRegex)
{
    if (useRegex == m_useRegex)
        return;
    m_useRegex = useRegex;
    m_regex.reset();
}

void CSVRuleData::setIgnorCase(bool ignorCase)
{
    if (ignorCase == m_ignorCase)
        return;
    m_ignorCase = ignorCase;
    m_regex.reset();
}

bool CSVRuleData::matchesString(QStringView text) const
{
    // The plain-text path never builds or uses m_regex.
    if (!m_useRegex) {
        // An empty needle is "not found", as a substring search should say;
        // QString::contains() would answer true and colour every cell.
        return !m_matchString.isEmpty()
               && text.contains(m_matchString, m_ignorCase ? Qt::CaseInsensitive : Qt::CaseSensitive);
    }
    // m_regex is mutable so this const method can cache it. A pattern that fails to compile still
    // yields a RuleRegex, one that answers false, so it is not recompiled for every cell.
    if (!m_regex)
        m_regex = std::make_unique<RuleRegex>(m_matchString, m_ignorCase);
    return m_regex->findIn(text);
}
