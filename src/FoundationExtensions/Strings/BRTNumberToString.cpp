/*
 * Every style first goes through BRTNumberToString, which answers zero itself before choosing a
 * style. The letters helper depends on that, since it subtracts one before each digit. The Roman
 * helper writes the thousands as repeated M. It then passes the hundreds, tens and units digits to
 * BRTAppendRomanDigit, each time with the one, five and ten symbols of that place.
 */
#include "tabwright/FoundationExtensions/Strings/BRTNumberToString.h"

namespace {

QString letters(quint64 number, char16_t first)
{
    QString text;
    // Taking one off before each digit makes the base bijective, with no zero digit. For example,
    // 27 becomes 26, which gives 'A' and leaves 1; that becomes 0 and gives another 'A', so the
    // result is "AA". A number of 0 would wrap around here.
    do {
        --number;
        text.prepend(QChar(char16_t(first + number % 26)));
        number /= 26;
    } while (number != 0);
    return text;
}

QString roman(quint64 number, bool upperCase)
{
    if (number > 4999)
        return QStringLiteral("NUL");
    // The lower-case style lowers each symbol, so 1999 gives "mcmxcix".
    const auto symbol = [upperCase](char c) { return QChar(upperCase ? c : QChar::toLower(char32_t(c))); };
    QString text;
    // The thousands have no five symbol: 4000 to 4999 start with four M.
    text.fill(symbol('M'), qsizetype(number / 1000));
    BRTAppendRomanDigit(symbol('C'), symbol('D'), symbol('M'), int(number / 100 % 10), text);
    BRTAppendRomanDigit(symbol('X'), symbol('L'), symbol('C'), int(number / 10 % 10), text);
    BRTAppendRomanDigit(symbol('I'), symbol('V'), symbol('X'), int(number % 10), text);
    return text;
}

} // namespace

QString BRTNumberToString(quint64 number, BRTNumberToStringType type)
{
    // This check comes before the switch, so an unknown type with zero still gives "NUL".
    if (number == 0)
        return QStringLiteral("NUL");
    switch (type) {
    case BRTNumberDecimal: return QString::number(number);
    case BRTNumberUpperCaseLetters: return letters(number, u'A');
    case BRTNumberLowerCaseLetters: return letters(number, u'a');
    case BRTNumberUpperCaseRoman: return roman(number, true);
    case BRTNumberLowerCaseRoman: return roman(number, false);
    default: return {};
    }
}

void BRTAppendRomanDigit(QChar one, QChar five, QChar ten, int digit, QString &string)
{
    // A digit of 0, or one outside 0 to 9, appends nothing. For example, 7 gives the five symbol
    // and then two ones: "VII".
    if (digit >= 1 && digit <= 3)
        string += QString(digit, one);
    else if (digit == 4)
        string += QString(one) + five;
    else if (digit >= 5 && digit <= 8)
        string += QString(five) + QString(digit - 5, one);
    else if (digit == 9)
        string += QString(one) + ten;
}

QString BRTNSNumberExtensions::numberToStringWithType(qint64 self, BRTNumberToStringType type)
{
    return BRTNumberToString(quint64(self), type);
}
