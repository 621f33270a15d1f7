/*
 * Checks StringsTable against a table named TabwrightTest, whose contents the expected values
 * describe. It covers key lookup, the key or default returned when a key or table is missing,
 * parsing raw text into a key-value map, and lookups from many threads at once.
 */
#include "tabwright/platform/StringsTable.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace tabwright;

namespace {

const QString TestTable = QStringLiteral("TabwrightTest");

struct Lookup
{
    const char *key;
    QString expected;
};

TEST(StringsTable, LooksUpKeysOfACompiledInTable)
{
    // Cases cover a \U escape in a key, escape sequences in a value with an unknown one left as
    // written, an empty value, a UTF-8 key, a key defined twice where the later value is expected,
    // and CRLF line ends.
    const Lookup cases[] = {
        {"Plain", QStringLiteral("Plain text")},
        {"Customize Encodings List\\U2026", QStringLiteral("Customize Encodings List\u2026")},
        {"Escapes", QStringLiteral("line\nnext\ttab \\ back \"quoted\" \\x kept")},
        {"Indented key", QStringLiteral("value with = inside")},
        {"Empty", QString()},
        {"\xC3\x9Cmlaut key", QStringLiteral("Gr\u00FC\u00DFe")},
        {"Twice", QStringLiteral("second")},
        {"CRLF", QStringLiteral("crlf text")},
    };
    for (const Lookup &c : cases)
        EXPECT_EQ(StringsTable::localizedString(TestTable, QString::fromUtf8(c.key)), c.expected) << c.key;
}

TEST(StringsTable, MissingKeysAndTablesAnswerTheKeyOrTheDefault)
{
    EXPECT_EQ(StringsTable::localizedString(TestTable, "NoSuchKey"), "NoSuchKey");
    EXPECT_EQ(StringsTable::localizedString(TestTable, "NoSuchKey", "Fallback"), "Fallback");
    EXPECT_EQ(StringsTable::localizedString("NoSuchTable", "Key"), "Key");
    // Key lookups are exact: no trimming or case folding at lookup time.
    EXPECT_EQ(StringsTable::localizedString(TestTable, "plain"), "plain");
    // The free function takes the key first and the table second, the reverse of
    // StringsTable::localizedString.
    EXPECT_EQ(localizedString("Plain", TestTable), "Plain text");
}

TEST(StringsTable, ParsesCommentsBlankAndMalformedLines)
{
    const auto table = StringsTable::parse(QStringLiteral("# a = comment\n"
                                                          "\n"
                                                          "   \n"
                                                          "no separator here\n"
                                                          " = no key\n"
                                                          "a=b\n"
                                                          "k = v\n"
                                                          "trailing = text  \n"),
                                           "Inline");
    // Only k and trailing are expected. Every other line, including a=b, adds nothing, and the two
    // spaces after "text" stay in the value.
    EXPECT_EQ(table.size(), 2);
    EXPECT_EQ(table.value("k"), "v");
    EXPECT_EQ(table.value("trailing"), "text  ");
    EXPECT_FALSE(table.contains("# a"));
}

TEST(StringsTable, LookupsFromManyThreadsAgree)
{
    std::vector<std::thread> threads;
    std::vector<QString> answers(8);
    // Eight threads each look up the same key 1000 times. Whatever loading the first lookups
    // trigger must still give every thread the table's value.
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&answers, i] {
            for (int n = 0; n < 1000; ++n)
                answers[i] = StringsTable::localizedString(QStringLiteral("TabwrightTest"), "Plain");
        });
    for (auto &thread : threads)
        thread.join();
    for (const QString &answer : answers)
        EXPECT_EQ(answer, "Plain text");
}

} // namespace
