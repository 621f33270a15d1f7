// How a failing comparison shows Qt's text and bytes: as the text, not as
// the bytes of each character ("2-byte object <57-00>"). Found by gtest
// through argument-dependent lookup.
#pragma once

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <ostream>

inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

// Printable ASCII as it is, the rest escaped; a long array shows its start
// and its length.
inline void PrintTo(const QByteArray &bytes, std::ostream *out)
{
    constexpr qsizetype kShown = 400;
    static const char digits[] = "0123456789abcdef";
    *out << '"';
    for (qsizetype i = 0; i < std::min(bytes.size(), kShown); ++i) {
        const auto byte = static_cast<unsigned char>(bytes.at(i));
        if (byte == '\n')
            *out << "\\n";
        else if (byte == '\r')
            *out << "\\r";
        else if (byte == '"' || byte == '\\')
            *out << '\\' << char(byte);
        else if (byte >= 0x20 && byte < 0x7f)
            *out << char(byte);
        else
            *out << "\\x" << digits[byte >> 4] << digits[byte & 15];
    }
    *out << '"';
    if (bytes.size() > kShown)
        *out << "... (" << bytes.size() << " bytes)";
}
