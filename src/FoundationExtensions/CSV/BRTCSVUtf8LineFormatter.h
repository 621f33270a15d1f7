// Formats lines of fields as UTF-8 bytes at the end of a byte array, quoting
// and converting each field in one pass, with no UTF-16 line in between.
// Between startLine() and endLine() a line is open; finish() hands the lines
// over. The array belongs to the caller. Cheap to copy: one formatter per
// thread formats rows in parallel.
#pragma once

#include "tabwright/FoundationExtensions/CSV/BRTCSVAdditions.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <array>

class BRTCSVUtf8LineFormatter
{
public:
    // `delimiter` is ASCII, `lineEnd` one or two ASCII characters. Where a
    // backslash escapes (`backslashEscapes`), fields are spelled as
    // BRTCSVEscapeSpelling says.
    BRTCSVUtf8LineFormatter(QStringView delimiter, QStringView lineEnd, bool forceQuotes, bool backslashEscapes);

    // Opens a line at the end of the lines already written to `bytes`, which
    // must outlive the formatter and change only through it meanwhile.
    void startLine(QByteArray &bytes);
    // Appends one field, quoted when it holds a double quote (doubled), a
    // separator of any kind, a space or a line break, when it is the first
    // field and begins with "#", or always when quotes are forced.
    void appendField(QStringView text);
    // Closes the line with the line end (a line of one field that is empty
    // or white space alone holds it in quotes, so that it is no blank line)
    // and answers true; or, when a field
    // held a lone surrogate, which has no UTF-8 form, or ends in an escape
    // that no spelling keeps, removes the whole line and answers false (see
    // unencodableCharacter() and unwritableField()).
    bool endLine();
    // Cuts the array, which runs ahead while lines are written, to the end
    // of the last line.
    void finish();
    // The first lone surrogate of the line that endLine() refused.
    const QString &unencodableCharacter() const { return m_unencodableCharacter; }
    // The index of the first field of the line that endLine() refused because
    // it ends in an escape; -1 when none did.
    qsizetype unwritableField() const { return m_unwritableField; }

    // Whether `unit` in a field forces quotes: the three separators whatever
    // the delimiter in use, the space, and the line breaks (a lone CR, VT or
    // FF would end the line early on reading). The writer's one quoting rule
    // for every encoding.
    static bool forcesQuotes(char16_t unit)
    {
        return unit < 128 ? kAsciiQuotingTriggers[unit] : BRTCSVAdditions::isLineBreak_csv(unit);
    }
    static constexpr std::array<bool, 128> kAsciiQuotingTriggers = [] {
        std::array<bool, 128> triggers{};
        for (char16_t c = 0; c < 128; ++c)
            triggers[c] = BRTCSVAdditions::isLineBreak_csv(c);
        for (char c : {',', ';', '\t', ' '})
            triggers[static_cast<unsigned char>(c)] = true;
        return triggers;
    }();

private:
    QByteArray *m_bytes = nullptr;
    qsizetype m_lineStart = 0;
    qsizetype m_end = 0;           // where the line's bytes end; the array runs ahead
    qsizetype m_fieldCount = 0;
    char m_delimiter = ',';
    char m_lineEnd[2] = {'\r', '\n'};
    qsizetype m_lineEndSize = 2;
    bool m_forceQuotes = false;
    bool m_backslashEscapes = true;
    bool m_firstFieldBlank = false;   // unquoted, white space alone or empty
    QString m_unencodableCharacter;
    qsizetype m_unwritableField = -1;
};
