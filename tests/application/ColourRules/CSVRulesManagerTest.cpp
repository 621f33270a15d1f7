/*
 * Tests the colour-rule manager through its public calls, starting each test from emptied user
 * defaults with the manager's registration redone. A test builds a manager, usually holding only
 * the rules it chose, and checks which colour comes back for a cell text, how edits made on a rule
 * object change later matching, and what a freshly built manager reads back from the store after
 * rulesDidChanged or synchronize. Rules are shared objects: the manager holds the same rule the
 * test keeps, so setters called on it act on the manager's list without further calls. The
 * standard UserDefaults instance is the only state shared between managers, which is why a new
 * CSVRulesManager shows what a restart would read.
 */
#include "tabwright/application/ColourRules/CSVRulesManager.h"

#include "tabwright/application/Defaults/ApplicationDefaults.h"
#include "tabwright/platform/ColorArchive.h"
#include "tabwright/platform/KeyedArchive.h"
#include "tabwright/platform/NotificationCenter.h"
#include "tabwright/platform/ProgrammerError.h"
#include "tabwright/platform/UserDefaults.h"

#include "tabwright/application/ColourRules/RuleRegex.h"

#include <gtest/gtest.h>

using namespace tabwright;

namespace {
using Rule = CSVRulesManager::Rule;

// Every manager in these tests reads and writes this one store, so SetUp and TearDown reset it to
// keep each test's rules and colours from reaching another.
UserDefaults *defaults()
{
    return UserDefaults::standardUserDefaults();
}

// Pure, distinct colours, so a check can tell which of several rules produced a cell's colour.
const QColor Red = QColor::fromRgbF(1.0f, 0.0f, 0.0f);
const QColor Green = QColor::fromRgbF(0.0f, 1.0f, 0.0f);
const QColor Blue = QColor::fromRgbF(0.0f, 0.0f, 1.0f);
// The expected colours of the four default rules, in list order; they are compared exactly, so
// each must equal the registered default in every component.
const QColor NumberColor = QColor::fromRgbF(0.4f, 0.8f, 1.0f);
const QColor RomanColor = QColor::fromRgbF(1.0f, 191 / 255.0f, 1.0f);
const QColor MailColor = QColor::fromRgbF(137 / 255.0f, 1.0f, 109 / 255.0f);
const QColor WebColor = QColor::fromRgbF(232 / 255.0f, 221 / 255.0f, 109 / 255.0f);

// Names the rule after its pattern, and defaults to Red and active, so most tests state only the
// pattern and the two switches.
Rule rule(const QString &matchString, bool useRegex, bool ignorCase, const QColor &color = Red, bool active = true)
{
    return CSVRuleData::ruleWithNameMatchStringUseRegexIgnorCaseCellColorActive(
        QStringLiteral("rule ") + matchString, matchString, useRegex, ignorCase, color, active);
}

std::string text(const QColor &color)
{
    // HexArgb includes alpha, so a transparent colour and its opaque twin give different text and
    // the failure message shows which one came back.
    return color.name(QColor::HexArgb).toStdString();
}

// Every test starts as a first start of the application: nothing stored, the
// manager's registration done.
class CSVRulesManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The reset comes before initialize so that whatever initialize sets up is not wiped
        // before the test's managers read the store.
        defaults()->resetAll();
        CSVRulesManager::initialize();
    }
    // Reset again so values a test stored do not leak into later tests run in the same process.
    void TearDown() override { defaults()->resetAll(); }

    // A manager holding only `rules`, with the registered colours.
    static std::unique_ptr<CSVRulesManager> managerWith(const QList<Rule> &rules)
    {
        // A new manager starts with whatever the store holds, which after SetUp is the four
        // default rules, so they are removed first.
        auto manager = std::make_unique<CSVRulesManager>();
        // Removing while looping is possible because rules() hands back a copy of the list, as
        // RulesAreKeptByIdentity checks.
        for (const Rule &existing : manager->rules())
            manager->removeRule(existing);
        // Adding one by one fixes the list order, and that order decides which rule wins a cell.
        for (const Rule &added : rules)
            manager->addRule(added);
        return manager;
    }
};
} // namespace

TEST_F(CSVRulesManagerTest, StartsWithTheFourDefaultRulesInOrder)
{
    const CSVRulesManager manager;
    // ASSERT stops the test here, so the loop below never indexes past a shorter list.
    ASSERT_EQ(manager.numberOfRules(), 4);
    const QStringList names = {QStringLiteral("Number"), QStringLiteral("Roman numerals"),
                               QStringLiteral("E-mail address"), QStringLiteral("Internet address")};
    const QColor colors[] = {NumberColor, RomanColor, MailColor, WebColor};
    for (int i = 0; i < 4; ++i) {
        const Rule rule = manager.ruleAtIndex(i);
        EXPECT_EQ(rule->name(), names[i]);
        EXPECT_EQ(rule->cellColor(), colors[i]) << i;
        EXPECT_TRUE(rule->isUseRegex()) << i;
        EXPECT_FALSE(rule->isIgnorCase()) << i;
        EXPECT_TRUE(rule->isActive()) << i;
    }
    // The empty-cell colour is opaque; the other-cell colour has zero alpha, so cells no rule
    // matches get no visible background.
    EXPECT_EQ(manager.emptyCellColor(), QColor::fromRgbF(1.0f, 0.4f, 0.4f, 1.0f));
    EXPECT_EQ(manager.otherCellColor(), QColor::fromRgbF(1.0f, 1.0f, 1.0f, 0.0f));
}

TEST_F(CSVRulesManagerTest, DefaultRulesColourCellsByContent)
{
    const CSVRulesManager manager;
    const QColor empty = manager.emptyCellColor();
    const QColor other = manager.otherCellColor();
    const std::pair<QString, QColor> cases[] = {
        {QStringLiteral("42"), NumberColor},
        {QStringLiteral("3,5"), NumberColor},
        {QStringLiteral("0.5"), NumberColor},
        {QStringLiteral(".5"), NumberColor},
        {QStringLiteral("5."), NumberColor},
        {QStringLiteral("-5"), other},
        {QStringLiteral("12a"), other},
        {QStringLiteral("XIV"), RomanColor},
        {QStringLiteral("MMXXVI"), RomanColor},
        {QStringLiteral("IC"), other},
        {QStringLiteral("xiv"), other}, // the default rules heed case
        {QStringLiteral("jane.doe@example.org"), MailColor},
        {QStringLiteral("root@[10.0.0.1]"), MailColor},
        {QStringLiteral("not@mail"), other},
        {QStringLiteral("https://example.org/a?b=c"), WebColor},
        {QStringLiteral("ftp://files.example.org"), WebColor},
        {QStringLiteral("http://localhost"), other},
        {QStringLiteral("hello"), other},
        {QStringLiteral(" 42"), other},
        {QString(), empty}, // no field at all, as past the end of a short row
        {QStringLiteral(""), empty},
    };
    // Failure output puts the cell in quotes so empty and space-led texts can be told apart.
    for (const auto &[cell, expected] : cases)
        EXPECT_EQ(text(manager.colorMatchingString(cell)), text(expected)) << '"' << cell.toStdString() << '"';
    EXPECT_EQ(manager.colorMatchingString(QStringLiteral("hello")).alpha(), 0); // no background drawn
}

TEST_F(CSVRulesManagerTest, FirstActiveMatchingRuleWins)
{
    // All three rules match "abc", so only list order can decide between them.
    const Rule first = rule(QStringLiteral("ab"), false, false, Red);
    const Rule second = rule(QStringLiteral("^a"), true, false, Green);
    const Rule third = rule(QStringLiteral("b"), false, false, Blue);
    const auto manager = managerWith({first, second, third});
    const QColor other = manager->otherCellColor();

    // "abc" matches all three and the first wins; "ax" matches only the anchored second, and "xb"
    // only the third, since the second needs a leading a.
    EXPECT_EQ(manager->colorMatchingString(QStringLiteral("abc")), Red);
    EXPECT_EQ(manager->colorMatchingString(QStringLiteral("ax")), Green);
    EXPECT_EQ(manager->colorMatchingString(QStringLiteral("xb")), Blue);
    // The switch is flipped on the rule object itself; the manager sees it on the next call
    // because it holds the same object.
    first->setActive(false);
    EXPECT_EQ(manager->colorMatchingString(QStringLiteral("abc")), Green);
    second->setActive(false);
    third->setActive(false);
    // With every rule switched off the result falls through to the other-cell colour.
    EXPECT_EQ(manager->colorMatchingString(QStringLiteral("abc")), other);
}

TEST_F(CSVRulesManagerTest, PlainAndRegexRulesHeedIgnoreCase)
{
    struct Case
    {
        const char *pattern;
        bool useRegex;
        bool ignorCase;
        const char *cell;
        bool matches;
    };
    // Plain rules match as a substring, with or without case; regex rules search anywhere in the
    // text unless anchored, and a regex dot matches any character while a plain dot matches only
    // itself.
    const Case cases[] = {
        {"abc", false, true, "xxABCxx", true},
        {"abc", false, false, "xxABCxx", false},
        {"abc", false, false, "xxabcxx", true},
        {"^abc$", true, true, "ABC", true},
        {"^abc$", true, false, "ABC", false},
        {"^abc$", true, false, "xabc", false},
        {"b+", true, false, "abbbc", true}, // found anywhere, not the whole text
        {"a.c", false, false, "abc", false}, // plain text has no metacharacters
        {"a.c", false, false, "xa.cx", true},
        {"a.c", true, false, "xabcx", true},
        {"ÄRGER", false, true, "kein ärger", true},
        {"", false, false, "anything", false}, // an empty plain text matches nothing
        {"", false, true, "anything", false},
    };
    for (const Case &c : cases) {
        // A fresh manager per case, so each case is judged by its one rule alone.
        const auto manager = managerWith({rule(QString::fromUtf8(c.pattern), c.useRegex, c.ignorCase, Red)});
        const QColor expected = c.matches ? Red : manager->otherCellColor();
        EXPECT_EQ(manager->colorMatchingString(QString::fromUtf8(c.cell)), expected)
            << c.pattern << (c.useRegex ? " regex" : " plain") << (c.ignorCase ? " ignoring case" : "") << " on "
            << c.cell;
    }
}

TEST_F(CSVRulesManagerTest, BrokenRegexNeverMatchesAndLaterRulesStillApply)
{
    // None of these patterns compiles; the rule stays in the list but must never match, and must
    // not stop the rules after it.
    for (const char *broken : {"(", "[a-", "*x", "\\", "a{2,1}", "(?<name"}) {
        const auto manager = managerWith({rule(QString::fromLatin1(broken), true, false, Red),
                                          rule(QStringLiteral("x"), false, false, Green)});
        // Three rounds check that a broken pattern keeps failing quietly on repeated calls, not
        // only on the first.
        for (int paint = 0; paint < 3; ++paint) {
            // "x(" contains the plain "x" so the second rule colours it Green; "(" matches neither
            // rule and gets the other-cell colour.
            EXPECT_EQ(manager->colorMatchingString(QStringLiteral("x(")), Green) << broken;
            EXPECT_EQ(manager->colorMatchingString(QStringLiteral("(")), manager->otherCellColor()) << broken;
        }
    }
}

TEST_F(CSVRulesManagerTest, PathologicalRegexCannotStallPainting)
{
    // A nested quantifier anchored at both ends: on forty a's followed by b the match can fail
    // only after trying a very large number of ways to split the a's.
    const Rule slow = rule(QStringLiteral("^(a+)+$"), true, false, Red);
    const auto manager = managerWith({slow, rule(QStringLiteral("b"), false, false, Green)});
    const QString cell = QString(40, QLatin1Char('a')) + QLatin1Char('b');

    // Every call must still end at the second rule, so the slow pattern has to give up rather than
    // block painting.
    for (int i = 0; i < 1000; ++i) // a screenful of such cells
        EXPECT_EQ(manager->colorMatchingString(cell), Green);
    // What bounds the screenful: the pattern runs into its time limit (steps
    // of the regex engine, not the clock) on a few cells only, and is then
    // set aside. The time is measured in bench/cell_color_bench.
    RuleRegex pattern(slow->matchString(), false);
    for (int i = 0; i < RuleRegex::TimeOutsBeforeSetAside; ++i) {
        EXPECT_FALSE(pattern.isSetAside()) << i;
        EXPECT_FALSE(pattern.findIn(cell)) << i;
    }
    EXPECT_TRUE(pattern.isSetAside());

    // Once edited, the rule takes part again.
    slow->setMatchString(QStringLiteral("^a+b$"));
    // The new match string gives the rule a fresh pattern, so the set-aside state does not carry
    // over, and "^a+b$" matches forty a's then b.
    EXPECT_EQ(manager->colorMatchingString(cell), Red);
}

TEST_F(CSVRulesManagerTest, EditingARuleRecompilesItsPattern)
{
    const Rule edited = rule(QStringLiteral("^abc$"), true, false, Red);
    const auto manager = managerWith({edited});
    const QColor other = manager->otherCellColor();
    EXPECT_EQ(manager->colorMatchingString(QStringLiteral("abc")), Red);

    // A new match string is used on the next call with no extra step by the manager.
    edited->setMatchString(QStringLiteral("^xyz$"));
    EXPECT_EQ(manager->colorMatchingString(QStringLiteral("abc")), other);
    EXPECT_EQ(manager->colorMatchingString(QStringLiteral("xyz")), Red);
    EXPECT_EQ(manager->colorMatchingString(QStringLiteral("XYZ")), other);

    // Ignoring case lets "XYZ" satisfy the anchored pattern.
    edited->setIgnorCase(true);
    EXPECT_EQ(manager->colorMatchingString(QStringLiteral("XYZ")), Red);

    // As plain text the anchors are literal characters, so only a cell containing "^XYZ$" matches,
    // still ignoring case.
    edited->setUseRegex(false);
    EXPECT_EQ(manager->colorMatchingString(QStringLiteral("XYZ")), other);
    EXPECT_EQ(manager->colorMatchingString(QStringLiteral("a^XYZ$b")), Red);

    // Back to regex with an unbalanced parenthesis, which cannot compile and matches nothing;
    // escaped, it matches a literal "(".
    edited->setUseRegex(true);
    edited->setMatchString(QStringLiteral("("));
    EXPECT_EQ(manager->colorMatchingString(QStringLiteral("(")), other);
    edited->setMatchString(QStringLiteral("\\("));
    EXPECT_EQ(manager->colorMatchingString(QStringLiteral("(")), Red);
}

TEST_F(CSVRulesManagerTest, RulesAndColoursSurviveARestart)
{
    // Zero alpha checks that transparency survives storing, not only the red, green and blue
    // parts.
    const QColor transparentBlue = QColor::fromRgbF(0.0f, 0.0f, 1.0f, 0.0f);
    {
        const auto manager = managerWith({
            CSVRuleData::ruleWithNameMatchStringUseRegexIgnorCaseCellColorActive(
                QStringLiteral("Grüße ✓"), QStringLiteral("^\\d+$"), true, true, Green, false),
            CSVRuleData::ruleWithNameMatchStringUseRegexIgnorCaseCellColorActive(
                QStringLiteral("plain"), QStringLiteral("abc"), false, false, transparentBlue, true),
        });
        // rulesDidChanged stores the list and both colours; the block then ends this manager
        // before a new one reads them back.
        manager->setEmptyCellColor(Red);
        manager->setOtherCellColor(Blue);
        manager->rulesDidChanged();
    }
    const CSVRulesManager restarted;
    ASSERT_EQ(restarted.numberOfRules(), 2);
    const Rule first = restarted.ruleAtIndex(0);
    // A non-ASCII name must come back unchanged from the store.
    EXPECT_EQ(first->name(), QStringLiteral("Grüße ✓"));
    EXPECT_EQ(first->matchString(), QStringLiteral("^\\d+$"));
    EXPECT_TRUE(first->isUseRegex());
    EXPECT_TRUE(first->isIgnorCase());
    EXPECT_FALSE(first->isActive());
    EXPECT_EQ(first->cellColor(), Green);
    const Rule second = restarted.ruleAtIndex(1);
    EXPECT_EQ(second->name(), QStringLiteral("plain"));
    EXPECT_FALSE(second->isUseRegex());
    EXPECT_FALSE(second->isIgnorCase());
    EXPECT_TRUE(second->isActive());
    EXPECT_EQ(second->cellColor(), transparentBlue);
    EXPECT_EQ(restarted.emptyCellColor(), Red);
    EXPECT_EQ(restarted.otherCellColor(), Blue);

    // The stored values are keyed archives.
    for (const QString &key : {TBWDefaultCellColorRules, TBWDefaultEmptyColorKey, TBWDefaultOtherColorKey})
        EXPECT_TRUE(KeyedArchive::unarchivedRootObject(defaults()->dataForKey(key))) << key.toStdString();
}

TEST_F(CSVRulesManagerTest, AnEmptiedListStaysEmptyAfterARestart)
{
    // An emptied list written by synchronize must read back as empty, not be replaced by the four
    // defaults.
    managerWith({})->synchronize();
    EXPECT_EQ(CSVRulesManager().numberOfRules(), 0);
}

TEST_F(CSVRulesManagerTest, UnreadableStoredValuesFallBackToTheRegisteredOnes)
{
    // Bytes KeyedArchive cannot read, under the rules key and the empty-colour key.
    defaults()->setObjectForKey(QByteArray("garbage"), TBWDefaultCellColorRules);
    defaults()->setObjectForKey(QByteArray("garbage"), TBWDefaultEmptyColorKey);
    const CSVRulesManager manager;
    // An unreadable rule list yields the four registered rules, and an unreadable colour the
    // default empty-cell colour.
    EXPECT_EQ(manager.numberOfRules(), 4);
    EXPECT_EQ(manager.emptyCellColor(), CSVRulesManager::defaultEmptyCellColor());
    EXPECT_EQ(defaults()->dataForKey(TBWDefaultCellColorRules), QByteArray("garbage")); // left until a change
}

TEST_F(CSVRulesManagerTest, RuleArchiveDecodesMissingValuesAsAPlainRule)
{
    // A map with only a name, plus "active" stored as a string where a boolean belongs.
    QCborMap partial;
    partial.insert(QStringLiteral("name"), QStringLiteral("only a name"));
    partial.insert(QStringLiteral("active"), QStringLiteral("yes")); // mistyped
    const CSVRuleData decoded(partial);
    EXPECT_EQ(decoded.name(), QStringLiteral("only a name"));
    EXPECT_EQ(decoded.matchString(), QString());
    // A missing colour decodes as an invalid QColor, not as black.
    EXPECT_FALSE(decoded.cellColor().isValid());
    EXPECT_FALSE(decoded.isUseRegex());
    EXPECT_FALSE(decoded.isIgnorCase());
    // The mistyped "active" value reads as false, like a missing one.
    EXPECT_FALSE(decoded.isActive());

    // ok starts true so the check below shows that the call itself sets it to false.
    bool ok = true;
    EXPECT_TRUE(CSVRulesManager::rulesWithArchivedData(QByteArray("\xa0", 1), &ok).isEmpty()); // a map, no list
    EXPECT_FALSE(ok);
}

TEST_F(CSVRulesManagerTest, RulesDidChangedNotifiesThenStores)
{
    // An empty manager, so after each added rule the rule count equals the number of posts so far.
    const auto manager = managerWith({});
    int posted = 0;
    const NotificationCenter::ObserverToken token = NotificationCenter::defaultCenter()->addObserver(
        nullptr, CSVRulesManagerRulesDidChanged, nullptr, [&](const Notification &note) {
            ++posted;
            EXPECT_EQ(note.object, nullptr);
            EXPECT_EQ(manager->numberOfRules(), posted); // observers see the change already made
        });

    // Each change the colour pane makes, followed by the call it then makes.
    const Rule added = rule(QStringLiteral("a"), false, false);
    // Each entry pairs a label for failure messages with one change to the manager.
    const std::pair<const char *, std::function<void()>> changes[] = {
        {"add a rule", [&] { manager->addRule(added); }},
        {"add another", [&] { manager->addRule(rule(QStringLiteral("b"), true, false)); }},
    };
    for (const auto &[what, change] : changes) {
        const int before = posted;
        change();
        EXPECT_EQ(posted, before) << what << ": changes announce nothing themselves";
        // Only rulesDidChanged posts; after it the stored archive must hold as many rules as the
        // manager.
        manager->rulesDidChanged();
        EXPECT_EQ(posted, before + 1) << what;
        EXPECT_EQ(CSVRulesManager::rulesWithArchivedData(defaults()->dataForKey(TBWDefaultCellColorRules)).size(),
                  manager->numberOfRules())
            << what << ": stored";
    }
    // Removed here so this counter sees nothing from the second part of the test.
    NotificationCenter::defaultCenter()->removeObserver(token);

    // Colour, switch and removal changes post once per call as well.
    int later = 0;
    const auto counter = NotificationCenter::defaultCenter()->addObserver(
        nullptr, CSVRulesManagerRulesDidChanged, nullptr, [&](const Notification &) { ++later; });
    manager->setEmptyCellColor(Green);
    manager->rulesDidChanged();
    // The switch is changed on the rule object, which the manager learns of only through the
    // rulesDidChanged call after it.
    added->setActive(false);
    manager->rulesDidChanged();
    manager->removeRule(added);
    manager->rulesDidChanged();
    NotificationCenter::defaultCenter()->removeObserver(counter);
    // Three rulesDidChanged calls, three posts, whatever kind of change came before each.
    EXPECT_EQ(later, 3);
    // New managers read what the last call stored: the green empty colour and the one rule left
    // after the removal.
    EXPECT_EQ(CSVRulesManager().emptyCellColor(), Green);
    EXPECT_EQ(CSVRulesManager().numberOfRules(), 1);
}

TEST_F(CSVRulesManagerTest, MovingRulesReordersAndStores)
{
    QList<Rule> five;
    for (int i = 0; i < 5; ++i)
        five.append(rule(QString::number(i), false, false));
    const auto manager = managerWith(five);
    IndexSet moved;
    // The range starts at 0 and is 2 long, so rules 0 and 1 move; the target 4 counts positions in
    // the list before the move, so they land before the old rule 4, giving 2 3 0 1 4.
    moved.addIndexesInRange({0, 2});
    manager->moveRulesToIndex(moved, 4);

    const QList<Rule> expected = {five[2], five[3], five[0], five[1], five[4]};
    EXPECT_EQ(manager->rules(), expected);
    QStringList stored;
    // Read through a new manager, to show the move was also stored.
    for (const Rule &r : CSVRulesManager().rules())
        stored.append(r->matchString());
    EXPECT_EQ(stored, QStringList({"2", "3", "0", "1", "4"}));
}

TEST_F(CSVRulesManagerTest, SynchronizeStoresTheRulesEvenWithoutAnEmptyCellColour)
{
    const auto manager = managerWith({rule(QStringLiteral("kept"), false, false)});
    // An invalid colour for empty cells must not stop synchronize from storing the rules.
    manager->setEmptyCellColor(QColor());
    manager->synchronize();
    const CSVRulesManager restarted;
    ASSERT_EQ(restarted.numberOfRules(), 1);
    EXPECT_EQ(restarted.ruleAtIndex(0)->matchString(), QStringLiteral("kept"));
    // The invalid colour reads back as the default empty-cell colour.
    EXPECT_EQ(restarted.emptyCellColor(), CSVRulesManager::defaultEmptyCellColor());
}

TEST_F(CSVRulesManagerTest, RulesAreKeptByIdentity)
{
    const Rule one = rule(QStringLiteral("same"), false, false);
    // Equal in every value, so only identity can tell the two apart.
    const Rule twin = rule(QStringLiteral("same"), false, false);
    const auto manager = managerWith({one, twin});
    // Removal goes by object: removing one leaves its twin, though they hold the same values.
    manager->removeRule(one);
    ASSERT_EQ(manager->numberOfRules(), 1);
    EXPECT_EQ(manager->ruleAtIndex(0), twin);

    // Out-of-range indexes on either side and a null rule throw ProgrammerError, and the list
    // keeps its one rule.
    EXPECT_THROW(manager->ruleAtIndex(1), ProgrammerError);
    EXPECT_THROW(manager->ruleAtIndex(-1), ProgrammerError);
    EXPECT_THROW(manager->addRule(nullptr), ProgrammerError);
    EXPECT_EQ(manager->numberOfRules(), 1);

    // rules() is a copy of the list, not of the rules.
    QList<Rule> copy = manager->rules();
    // Clearing the returned copy leaves the manager's own list as it was.
    copy.clear();
    EXPECT_EQ(manager->numberOfRules(), 1);
}

TEST_F(CSVRulesManagerTest, SharedManagerIsOneInstance)
{
    // sharedManager returns the same non-null pointer on every call.
    CSVRulesManager *shared = CSVRulesManager::sharedManager();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(CSVRulesManager::sharedManager(), shared);
}
