// Random CSV bytes for the tests of reading in pieces: plain text, every
// line break the reader knows, comment lines, blank lines and lines of a
// pair of quotes alone (a row of one empty field), quoted stretches holding line
// breaks (LF and CR LF), backslashes before quotes and line breaks, and the
// non-ASCII neighbours that change what a quote, backslash or "#" is (a
// prepend character before it, a mark after it); now and then damaged.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <iterator>
#include <random>

namespace CSVRandomFile {

// `quotedPercent` of the pieces come from the quoted kind.
inline QByteArray make(std::mt19937 &random, int quotedPercent, int longest = 600)
{
    static const QByteArray pieces[] = {
        "a", "bc", "12", ",", ",", ";", "\t", "#", " ", "\n", "\n", "\n", "\r\n", "\r",
        "\n\n", "\n#c\n", "\xC3\xA9", "\xCC\x81", "\xE2\x80\xA8", "\xD8\x80", "\xF0\x9F\x98\x80",
        "\x0C", "\xC2\x85", "\n#\"x\n", "\n\"\"\n", "\r\n\"\"\r\n",
    };
    static const QByteArray quoted[] = {
        "\"", "\"\"", "\"x,\ny\"", "\"a\"\"b\"\n", "\\", "\\\n", "\"p\r\nq\"", "\\\"", "\\\r\n",
        "\\\\", "\xD8\x80\"", "\\\xCC\x81", "#\xCC\x81", "\n#\xCC\x81\"", "\"\n\n\"",
    };
    std::uniform_int_distribution<int> pick(0, int(std::size(pieces)) - 1);
    std::uniform_int_distribution<int> pickQuoted(0, int(std::size(quoted)) - 1);
    std::uniform_int_distribution<int> percent(0, 99);
    QByteArray bytes;
    const int count = std::uniform_int_distribution<int>(0, longest)(random);
    for (int i = 0; i < count; ++i)
        bytes += percent(random) < quotedPercent ? quoted[pickQuoted(random)] : pieces[pick(random)];
    const int damage = percent(random);
    if (damage < 5 && !bytes.isEmpty())
        bytes.insert(std::uniform_int_distribution<int>(0, int(bytes.size()))(random), '\xFF');
    else if (damage < 8)
        bytes += "\xE2\x80";
    else if (damage < 11)
        bytes.prepend("\xEF\xBB\xBF");
    return bytes;
}

// Writes `bytes` as the whole file at `path`; false when it cannot.
inline bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace CSVRandomFile
