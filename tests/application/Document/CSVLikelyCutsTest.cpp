// Where a file can most likely be cut, found from a few kilobytes after a
// place: right after a line feed between two tidy lines (no backslash, each
// quote around a whole field) with as many delimiters between their fields,
// one at least.
#include "tabwright/application/Document/CSVLikelyCuts.h"

#include <QByteArray>

#include <gtest/gtest.h>

TEST(CSVLikelyCuts, ACutIsGuessedBetweenTwoTidyLinesAlikeInTheirDelimiters)
{
    // "|" marks the cut expected from the start; the text is the rest.
    const struct
    {
        const char *what;
        QByteArray marked;
        char delimiter;
    } cases[] = {
        {"two lines alike", "x\na,b\n|c,d\n", ','},
        {"the line at the start is taken as begun earlier", "a,b\nc,d\n|e,f\n", ','},
        {"other delimiters", "x\na;b\n|c;d\n", ';'},
        {"... which a comma is not", "x\na;b\nc;d\n", ','},
        {"lines unlike in their delimiters", "x\na,b\nc,d,e\nf\n", ','},
        {"lines without a delimiter, as in a quoted note", "x\nfirst\nsecond\nthird\n", ','},
        {"quoted fields", "x\n\"a\",\"b\"\n|\"c\",d\n", ','},
        {"... holding doubled quotes, delimiters or nothing", "x\n\"say \"\"hi\"\"\",\"\"\n|\"a,b\",c\n", ','},
        {"a quote inside a field", "x\na\"b,c\nd,e\n|f,g\n", ','},
        {"text after a closing quote", "x\n\"a\"b,c\nd,e\n|f,g\n", ','},
        {"a quoted field left open", "x\n\"a,b\nc,d\n|e,f\n", ','},
        {"a backslash in a quoted field", "x\n\"a\\\",b\nc,d\n|e,f\n", ','},
        {"a backslash in a line", "x\na\\,b\nc,d\n|e,f\n", ','},
        {"Windows line ends", "x\r\na,b\r\n|c,d\r\n", ','},
        {"a line ending in a line break", "x\na,b\v\nc,d\n|e,f\n", ','},
        {"a line ending beyond ASCII", "x\na,\xC3\xA9\nc,d\n", ','},
        {"a blank line between", "x\na,b\n\nc,d\n", ','},
        {"the last line without its line feed", "x\na,b\nc,d", ','},
    };
    for (const auto &example : cases) {
        QByteArray bytes = example.marked;
        const qint64 expected = bytes.indexOf('|');
        bytes.replace("|", "");
        EXPECT_EQ(CSVLikelyCuts::likelyCutFrom(bytes, 0, example.delimiter, true), expected) << example.what;
    }
}

TEST(CSVLikelyCuts, NoneIsGuessedBeyondTheLookAhead)
{
    const QByteArray lines = "a,b\nc,d\n";
    const QByteArray near = "x\n" + QByteArray(CSVLikelyCuts::kLookAhead - 16, 'y') + "\n" + lines;
    const QByteArray far = "x\n" + QByteArray(CSVLikelyCuts::kLookAhead, 'y') + "\n" + lines;
    EXPECT_EQ(CSVLikelyCuts::likelyCutFrom(near, 0, ',', true), near.size() - 4);
    EXPECT_EQ(CSVLikelyCuts::likelyCutFrom(far, 0, ',', true), -1);
    // The look-ahead counts from the place given.
    EXPECT_EQ(CSVLikelyCuts::likelyCutFrom(far, far.size() - 64, ',', true), far.size() - 4);
}
