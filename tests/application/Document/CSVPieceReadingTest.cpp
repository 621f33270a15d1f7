// Reading a file in pieces on several threads against reading it on one, on
// random files cut at random places: the same rows and the same failure, or
// the pieces decline and the file is read on one thread.
#include "CSVOneThreadRead.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

namespace {

QByteArray randomFile(std::mt19937 &random)
{
    static const QByteArray pieces[] = {
        "a", "bc", "12", ",", ",", ";", "\t", "#", " ", "\n", "\n", "\n", "\r\n", "\r",
        "\n\n", "\n#c\n", "\xC3\xA9", "\xCC\x81", "\xE2\x80\xA8", "\xD8\x80", "\xF0\x9F\x98\x80",
    };
    // Quotes and backslashes are rarer, so that many cuts fall where a line
    // has ended and the pieces are taken; the rest test them declining.
    static const QByteArray quoted[] = {"\"", "\"\"", "\"x,\ny\"", "\"a\"\"b\"\n", "\\", "\\\n"};
    std::uniform_int_distribution<int> pick(0, std::size(pieces) - 1);
    std::uniform_int_distribution<int> pickQuoted(0, std::size(quoted) - 1);
    std::uniform_int_distribution<int> percent(0, 99);
    QByteArray bytes;
    const int count = std::uniform_int_distribution<int>(0, 600)(random);
    for (int i = 0; i < count; ++i)
        bytes += percent(random) == 0 ? quoted[pickQuoted(random)] : pieces[pick(random)];
    const int damage = percent(random);
    if (damage < 5 && !bytes.isEmpty())
        bytes.insert(std::uniform_int_distribution<int>(0, bytes.size())(random), '\xFF');
    else if (damage < 8)
        bytes += "\xE2\x80";
    else if (damage < 11)
        bytes.prepend("\xEF\xBB\xBF");
    return bytes;
}

} // namespace

TEST(CSVPieceReading, SameRowsAndFailureAsOneThreadOnRandomFiles)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("pieces.csv");
    std::mt19937 random(1217);
    const QString delimiters[] = {",", ";", "\t", QStringLiteral("\u0301")};
    const qint64 chunksBefore = CSVRowArena::liveChunkCount();
    int taken = 0;
    for (int round = 0; round < 400; ++round) {
        const QByteArray bytes = randomFile(random);
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(bytes);
        }
        const QString delimiter = delimiters[round % std::size(delimiters)];
        const bool trimSpaces = (round / 4) % 2;
        const CSVOneThreadRead::Read expected = CSVOneThreadRead::read(path, delimiter, trimSpaces);
        // The separator type only knows three delimiters; the fourth goes
        // through the parser in the reference alone, so compare it with ",".
        const BRTCSVSeparatorType separator = delimiter == ";" ? BRTCSVSeparatorSemicolon
                                              : delimiter == "\t" ? BRTCSVSeparatorTab
                                                                  : BRTCSVSeparatorComma;
        if (separator == BRTCSVSeparatorComma && delimiter != ",")
            continue;
        CSVPieceReading::Cutting cutting;
        cutting.pieces = 2 + round % 7;
        cutting.minimumPieceBytes = 1;
        const std::optional<CSVPieceReading::Result> read =
            CSVPieceReading::readRows(path, separator, trimSpaces, cutting);
        if (!read)
            continue;
        ++taken;
        ASSERT_EQ(CSVOneThreadRead::differenceOf(*read, expected).toStdString(), "")
            << "round " << round << ": " << bytes.toHex(' ').constData();
    }
    // Most random files can be cut: the pieces are really compared.
    EXPECT_GT(taken, 130);
    // Every row read, taken or declined, was let go with its result.
    EXPECT_EQ(CSVRowArena::liveChunkCount(), chunksBefore);
}

// Files with Linux or Windows line ends are cut, not left to one thread, and
// read as on one thread.
TEST(CSVPieceReading, FilesWithLinuxOrWindowsLineEndsAreReadInPieces)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("line-ends.csv");
    for (const QByteArray lineEnd : {QByteArray("\n"), QByteArray("\r\n")}) {
        QByteArray bytes;
        for (int row = 0; row < 2000; ++row)
            bytes += "name " + QByteArray::number(row) + ",\"quoted, " + QByteArray::number(row * 7) + "\",\xC3\xA9t\xC3\xA9"
                     + lineEnd;
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(bytes);
        }
        CSVPieceReading::Cutting cutting;
        cutting.pieces = 4;
        cutting.minimumPieceBytes = 1;
        const std::optional<CSVPieceReading::Result> read =
            CSVPieceReading::readRows(path, BRTCSVSeparatorComma, false, cutting);
        ASSERT_TRUE(read.has_value()) << lineEnd.toHex().constData();
        EXPECT_EQ(read->rows.size(), 2000);
        EXPECT_EQ(CSVOneThreadRead::differenceOf(*read, CSVOneThreadRead::read(path, ",", false)).toStdString(), "")
            << lineEnd.toHex().constData();
    }
}
