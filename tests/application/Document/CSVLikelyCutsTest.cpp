// Where a file can most likely be cut, found from a few kilobytes after a
// place: right after a line feed between two lines holding no quote and no
// backslash and as many delimiters, one at least.
#include "tabwright/application/Document/CSVLikelyCuts.h"

#include <QByteArray>

#include <gtest/gtest.h>

TEST(CSVLikelyCuts, ACutIsGuessedBetweenTwoPlainLinesAlikeInTheirDelimiters)
{
    // "|" marks the cut expected from the start; the text is the rest.
    const struct
    {
        const char *what;
        QByteArray marked;
        char delimiter;
    } cases[] = {
        {"two plain lines alike", "x\na,b\n|c,d\n", ','},
        {"the line at the start is taken as begun earlier", "a,b\nc,d\n|e,f\n", ','},
        {"other delimiters", "x\na;b\n|c;d\n", ';'},
        {"... which a comma is not", "x\na;b\nc;d\n", ','},
        {"lines unlike in their delimiters", "x\na,b\nc,d,e\nf\n", ','},
        {"lines without a delimiter, as in a quoted note", "x\nfirst\nsecond\nthird\n", ','},
        {"a quote in a line", "x\na,\"b\"\nc,d\n|e,f\n", ','},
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
        EXPECT_EQ(CSVLikelyCuts::likelyCutFrom(bytes, 0, example.delimiter), expected) << example.what;
    }
}

TEST(CSVLikelyCuts, NoneIsGuessedBeyondTheLookAhead)
{
    const QByteArray lines = "a,b\nc,d\n";
    const QByteArray near = "x\n" + QByteArray(CSVLikelyCuts::kLookAhead - 16, 'y') + "\n" + lines;
    const QByteArray far = "x\n" + QByteArray(CSVLikelyCuts::kLookAhead, 'y') + "\n" + lines;
    EXPECT_EQ(CSVLikelyCuts::likelyCutFrom(near, 0, ','), near.size() - 4);
    EXPECT_EQ(CSVLikelyCuts::likelyCutFrom(far, 0, ','), -1);
    // The look-ahead counts from the place given.
    EXPECT_EQ(CSVLikelyCuts::likelyCutFrom(far, far.size() - 64, ','), far.size() - 4);
}
