// Writes the seed inputs of the fuzz targets (fuzz/seeds/<target>/): small
// CSV samples, preferences maps and clipboard archives (some past the size
// the clipboard reader decodes in one piece). Not part of the
// build; run by hand when the input formats change:
//   g++ -std=c++20 -fPIC scripts/make_fuzz_seeds.cpp $(pkg-config --cflags --libs Qt6Core) -o /tmp/make_fuzz_seeds
//   /tmp/make_fuzz_seeds fuzz/seeds
#include <QByteArray>
#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStringEncoder>
#include <QVariant>

#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

QDir root;

void write(const QString &target, const QString &name, const QByteArray &bytes)
{
    root.mkpath(target);
    QFile file(root.filePath(target + u'/' + name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
}

// CSV samples: the dialect's corners, small.
const struct
{
    const char *name;
    QByteArray text;
} kSamples[] = {
    {"plain", "id,name,city\n1,Anna,Berlin\n2,Bob,Paris\n3,Chen,Shanghai\n"},
    {"windows", "id;name\r\n1;\"Smith; John\"\r\n2;\"line one\r\nline two\"\r\n"},
    {"quoted-breaks", "a,\"x\ny\",b\n\"one\n\ntwo\",c,d\ne,f,\"g\"\"h\"\"\"\n"},
    {"escapes", "a\\,b,c\\\"d\nx\\\ny,z\n\"q\\\"r\",s\n"},
    {"comments", "# exported\nname,value\n#\"not a quote\nk,v\n  # not a comment\n"},
    {"blank-lines", "a,b\n\n\nc,d\r\n\r\n\re,f\n"},
    {"unicode", "\xEF\xBB\xBFname,ort\nM\xC3\xBCller,Z\xC3\xBCrich\n\xE6\x9D\xB1\xE4\xBA\xAC,\xD8\x80\"x\nnaive\xCC\x81,\xE2\x80\xA8\n"},
    {"tabs", "a\tb\tc\n1\t\"2\t3\"\t4\n"},
    {"open-quote", "a,\"b\nc,d\ne,f\ng,h\n"},
    // A line of one empty field in quotes is a row, told apart from a blank line.
    {"quoted-empty-lines", "a,b\n\"\"\n\nc,\"\"\n\"\"\r\n\"\""},
    // JSON and paths as files written the common way hold them, backslashes
    // with marks after them.
    {"json", "\"{\"\"k\"\":\"\"v\\\"\"w\"\"}\"\n\"{\"\"k\"\":\"\"x\"\"}\"\nC:\\temp\\,1\r\n\"D:\\\",\\\n"},
    {"backslash-marks", "a\\\xCC\x81,b\n\"c\\\xCC\x81\"\",d\\\xE2\x80\xA8\ne\\\\\xCC\x81\"f\n"},
    // Every line break but LF (CR alone, VT, FF, U+0085, U+2028, U+2029)
    // ending a comment line and a line of fields, and inside a quoted stretch.
    {"line-breaks", "#c\ra,b\r\"q\rr\",s\r"
                    "#c\va,b\v\"q\vr\",s\v"
                    "#c\fa,b\f\"q\fr\",s\f"
                    "#c\xC2\x85" "a,b\xC2\x85" "\"q\xC2\x85" "r\",s\xC2\x85"
                    "#c\xE2\x80\xA8" "a,b\xE2\x80\xA8" "\"q\xE2\x80\xA8" "r\",s\xE2\x80\xA8"
                    "#c\xE2\x80\xA9" "a,b\xE2\x80\xA9" "\"q\xE2\x80\xA9" "r\",s\xE2\x80\xA9" "t\n"},
};

// The reader target's encodings by the index its second byte gives them,
// with the line breaks each can write: every encoding writes CR, VT and FF
// (and LF); U+0085, U+2028 and U+2029 only some.
struct SeedEncoding
{
    const char *name;
    quint8 index;
    QString breaks;
};

const SeedEncoding kSeedEncodings[] = {
    {"utf-8", 0, QStringLiteral("\r\v\f\u0085\u2028\u2029")},
    {"utf-16-with-mark", 4, QStringLiteral("\r\v\f\u0085\u2028\u2029")},
    {"utf-16le", 5, QStringLiteral("\r\v\f\u0085\u2028\u2029")},
    {"utf-32", 6, QStringLiteral("\r\v\f\u0085\u2028\u2029")},
    {"latin-1", 7, QStringLiteral("\r\v\f\u0085")},
    {"windows-1252", 8, QStringLiteral("\r\v\f")},
    {"shift-jis", 9, QStringLiteral("\r\v\f")},
    {"gb18030", 10, QStringLiteral("\r\v\f\u0085\u2028\u2029")},
    {"mac-roman", 11, QStringLiteral("\r\v\f")},
    {"ascii", 12, QStringLiteral("\r\v\f")},
    {"utf-16be", 13, QStringLiteral("\r\v\f\u0085\u2028\u2029")},
    {"utf-32le", 14, QStringLiteral("\r\v\f\u0085\u2028\u2029")},
};

// ASCII text and line breaks in one of the encodings above.
QByteArray encoded(const QString &text, quint8 index)
{
    switch (index) {
    case 0: return text.toUtf8();
    case 4: return QStringEncoder(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom).encode(text);
    case 5: return QStringEncoder(QStringEncoder::Utf16LE).encode(text);
    case 6: return QStringEncoder(QStringEncoder::Utf32BE).encode(text);
    case 13: return QStringEncoder(QStringEncoder::Utf16BE).encode(text);
    case 14: return QStringEncoder(QStringEncoder::Utf32LE).encode(text);
    case 10: {
        // GB 18030 writes these three in four bytes each, ASCII as itself.
        QByteArray bytes;
        for (const QChar c : text) {
            switch (c.unicode()) {
            case 0x0085: bytes += "\x81\x30\x81\x35"; break;
            case 0x2028: bytes += "\x81\x36\xA6\x35"; break;
            case 0x2029: bytes += "\x81\x36\xA6\x36"; break;
            default: bytes += char(c.unicode()); break;
            }
        }
        return bytes;
    }
    default: return text.toLatin1(); // Latin-1 and the ASCII text of the others
    }
}

// Each line break an encoding writes ends a comment line and a line of
// fields and stands in a quoted stretch, read one byte at a time and in
// larger pieces with trimming.
void writeLineBreakSeeds()
{
    for (const SeedEncoding &encoding : kSeedEncodings) {
        QString text;
        for (const QChar lineBreak : encoding.breaks)
            text += QStringLiteral("#c%1a,b%1\"q%1r\",s%1").arg(lineBreak);
        text += QStringLiteral("t\n");
        const QByteArray bytes = encoded(text, encoding.index);
        const QString name = QStringLiteral("line-breaks-") + QString::fromLatin1(encoding.name);
        write(QStringLiteral("csv_reader_fuzz"), name, QByteArray("\x00", 1) + char(encoding.index) + bytes);
        write(QStringLiteral("csv_reader_fuzz"), name + QStringLiteral("-trimmed"),
              QByteArray("\x24", 1) + char(encoding.index) + bytes);
    }
}

void writeCsvSeeds()
{
    for (const auto &sample : kSamples) {
        // Comma, no trimming, chunks of 1 byte; then semicolon with
        // trimming and larger chunks.
        write(QStringLiteral("csv_reader_fuzz"), QString::fromLatin1(sample.name), QByteArray("\x00\x00", 2) + sample.text);
        write(QStringLiteral("csv_reader_fuzz"), QString::fromLatin1(sample.name) + QStringLiteral("-semicolon"),
              QByteArray("\x2B\x01", 2) + sample.text);
        // Where a backslash escapes nothing: as UTF-8, and as Latin-1, which
        // is read from decoded text.
        write(QStringLiteral("csv_reader_fuzz"), QString::fromLatin1(sample.name) + QStringLiteral("-plain-backslashes"),
              QByteArray("\x00\x10", 2) + sample.text);
        write(QStringLiteral("csv_reader_fuzz"), QString::fromLatin1(sample.name) + QStringLiteral("-plain-latin1"),
              QByteArray("\x2B\x17", 2) + sample.text);
        // And as UTF-16, where a mark after a backslash joins it.
        const QString text = QString::fromUtf8(sample.text);
        write(QStringLiteral("csv_reader_fuzz"), QString::fromLatin1(sample.name) + QStringLiteral("-plain-utf16"),
              QByteArray("\x00\x15", 2)
                  + QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * qsizetype(sizeof(char16_t))));
        // Many pieces of a file repeated until it is a few KiB, so that
        // pieces are cut at once.
        QByteArray longer;
        while (longer.size() < 3000)
            longer += sample.text;
        write(QStringLiteral("csv_piece_reading_fuzz"), QString::fromLatin1(sample.name), QByteArray("\x00\x06", 2) + longer);
        write(QStringLiteral("csv_piece_reading_fuzz"), QString::fromLatin1(sample.name) + QStringLiteral("-trimmed"),
              QByteArray("\x05\x13", 2) + longer);
        write(QStringLiteral("csv_piece_reading_fuzz"), QString::fromLatin1(sample.name) + QStringLiteral("-plain-backslashes"),
              QByteArray("\x08\x06", 2) + longer);
    }
}

QByteArray settingsMap(const QSettings::SettingsMap &map)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << map;
    return bytes;
}

void writeDefaultsSeeds()
{
    write(QStringLiteral("defaults_file_fuzz"), QStringLiteral("empty"), settingsMap({}));
    write(QStringLiteral("defaults_file_fuzz"), QStringLiteral("flat"),
          settingsMap({{QStringLiteral("separator"), 1},
                       {QStringLiteral("trimSpaces"), true},
                       {QStringLiteral("encoding"), QStringLiteral("UTF-8")},
                       {QStringLiteral("width"), 212.5}}));
    write(QStringLiteral("defaults_file_fuzz"), QStringLiteral("nested"),
          settingsMap({{QStringLiteral("recent"), QStringList{QStringLiteral("/tmp/a.csv"), QStringLiteral("/tmp/b.tsv")}},
                       {QStringLiteral("columns"),
                        QVariantList{QVariantMap{{QStringLiteral("name"), QStringLiteral("id")},
                                                 {QStringLiteral("width"), 80.0}},
                                     QVariantMap{{QStringLiteral("name"), QStringLiteral("Stadt")}}}},
                       {QStringLiteral("window"), QByteArray("\x01\x02\x03", 3)}}));
}

QCborArray rows(std::initializer_list<std::initializer_list<const char *>> list)
{
    QCborArray result;
    for (const auto &row : list) {
        QCborArray fields;
        for (const char *field : row)
            fields.append(QString::fromUtf8(field));
        result.append(fields);
    }
    return result;
}

QCborMap column(const char *name, double width, int alignment)
{
    return QCborMap{{QStringLiteral("name"), QString::fromUtf8(name)},
                    {QStringLiteral("width"), width},
                    {QStringLiteral("contentAlignment"), alignment}};
}

// Clipboard data past the 64 KiB the reader decodes in one piece: a little
// more, so that it is cut into two pieces decoded on two threads, with rows
// of varied lengths, line breaks inside fields and several kinds of line
// ends. No larger: every input made from a seed is about its size, and a
// large input costs the fuzzer as much as hundreds of small ones.
constexpr qsizetype kLargeSeedBytes = 68 * 1024;

const char *const kLargeFields[] = {"4711", "Anna", "", "Z\xC3\xBCrich", "line one\nline two", "\xE6\x9D\xB1\xE4\xBA\xAC",
                                    "a much longer field that holds a sentence or two of text, as notes do", "\t"};

QCborArray largeRows(int columns, qsizetype bytes)
{
    QCborArray result;
    qsizetype size = 0;
    for (int row = 0; size < bytes; ++row) {
        QCborArray fields;
        const int count = columns > 0 ? columns : 1 + row % 5;
        for (int column = 0; column < count; ++column) {
            const char *field = kLargeFields[(row * 3 + column) % std::size(kLargeFields)];
            fields.append(QString::fromUtf8(field));
            size += qsizetype(std::strlen(field)) + 1;
        }
        result.append(fields);
    }
    return result;
}

void writeLargeClipboardSeeds(const QString &target)
{
    write(target, QStringLiteral("rows-large"),
          QCborValue(QCborMap{{QStringLiteral("rows"), largeRows(0, kLargeSeedBytes)}}).toCbor());
    write(target, QStringLiteral("columns-large"),
          QCborValue(QCborMap{{QStringLiteral("columns"),
                               QCborArray{column("id", 60, 1), column("Name", 200, 0), column("Stadt", 120.5, 2)}},
                              {QStringLiteral("rows"), largeRows(3, kLargeSeedBytes)}})
              .toCbor());
    // Text lines end in LF, CR LF, CR, U+0085, U+2028 and U+2029 in turn.
    const QByteArray lineEnds[] = {"\n", "\r\n", "\r", "\xC2\x85", "\xE2\x80\xA8", "\xE2\x80\xA9"};
    QByteArray text("\xEF\xBB\xBFid\tname\tcity\n");
    for (int line = 0; text.size() < kLargeSeedBytes; ++line) {
        text += QByteArray::number(line) + '\t' + kLargeFields[line % std::size(kLargeFields)] + '\t'
                + kLargeFields[(line + 3) % std::size(kLargeFields)];
        text += lineEnds[line % std::size(lineEnds)];
    }
    write(target, QStringLiteral("text-large"), text);
}

void writeClipboardSeeds()
{
    const QString target = QStringLiteral("clipboard_archive_fuzz");
    write(target, QStringLiteral("rows"),
          QCborValue(QCborMap{{QStringLiteral("rows"), rows({{"1", "Anna", "Berlin"}, {"2", "line one\nline two", ""}})}})
              .toCbor());
    write(target, QStringLiteral("rows-ragged"),
          QCborValue(QCborMap{{QStringLiteral("rows"), rows({{"a"}, {}, {"b", "c", "d", "e"}})}}).toCbor());
    write(target, QStringLiteral("columns"),
          QCborValue(QCborMap{{QStringLiteral("columns"),
                               QCborArray{column("id", 60, 1), column("Name", 200, 0), column("Stadt", 120.5, 2)}},
                              {QStringLiteral("rows"), rows({{"1", "Anna", "Z\xC3\xBCrich"}, {"2", "Bob", "\t"}})}})
              .toCbor());
    write(target, QStringLiteral("text"), QByteArray("id\tname\n1\tAnna\n2\t\"quoted\"\n"));
    // A field whose UTF-8 breaks off, which the reader takes as U+FFFD (Qt's
    // own writer makes none: written by hand).
    write(target, QStringLiteral("rows-broken-utf8"),
          QByteArray("\xA1\x64rows\x82\x82\x62ok\x64\x61\xC3\x28\x62\x81\x63\xE2\x82z"));
    writeLargeClipboardSeeds(target);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s CORPUS-FOLDER\n", argv[0]);
        return 2;
    }
    root = QDir(QString::fromLocal8Bit(argv[1]));
    root.mkpath(QStringLiteral("."));
    writeCsvSeeds();
    writeLineBreakSeeds();
    writeDefaultsSeeds();
    writeClipboardSeeds();
    return 0;
}
