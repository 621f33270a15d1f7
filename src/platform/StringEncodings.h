// The table of text encodings: each encoding number as documents and
// settings store it, with its ICU converter and the facts the encoding menus
// sort and name it by. Stands in for the platform's own encoding list.
#pragma once

#include "tabwright/platform/Foundation.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <vector>

namespace tabwright {

namespace StringEncodings {

// Encodings with a number of their own; every other one is numbered
// 0x80000000 | its Core Foundation value (see encodingForCoreFoundationValue).
inline constexpr StringEncoding ASCII = 1;
inline constexpr StringEncoding JapaneseEUC = 3;
inline constexpr StringEncoding UTF8 = 4;
inline constexpr StringEncoding ISOLatin1 = 5;
inline constexpr StringEncoding WindowsJapanese = 8;  // code page 932, the Windows form of Shift JIS
inline constexpr StringEncoding ISOLatin2 = 9;
inline constexpr StringEncoding UTF16 = 10;            // byte order from the mark, else big-endian
inline constexpr StringEncoding WindowsCP1251 = 11;
inline constexpr StringEncoding WindowsCP1252 = 12;
inline constexpr StringEncoding WindowsCP1253 = 13;
inline constexpr StringEncoding WindowsCP1254 = 14;
inline constexpr StringEncoding WindowsCP1250 = 15;
inline constexpr StringEncoding ISO2022JP = 21;
inline constexpr StringEncoding MacOSRoman = 30;
inline constexpr StringEncoding UTF32 = 0x8C000100;     // byte order from the mark, else big-endian
inline constexpr StringEncoding UTF16BigEndian = 0x90000100;
inline constexpr StringEncoding UTF16LittleEndian = 0x94000100;
inline constexpr StringEncoding UTF32BigEndian = 0x98000100;
inline constexpr StringEncoding UTF32LittleEndian = 0x9C000100;
inline constexpr StringEncoding ShiftJIS = 0x80000A01;
inline constexpr StringEncoding GB18030 = 0x80000632;

// Bit 31 marks a number made from a Core Foundation value.
inline constexpr StringEncoding CoreFoundationFlag = 0x80000000ULL;

// Tag of menu items that carry no encoding; never a converter.
inline constexpr StringEncoding NoEncoding = 4294967295ULL;

struct Info
{
    StringEncoding encoding;
    quint32 coreFoundationValue; // orders the encoding menus
    const char *icuConverter;    // canonical ICU converter name
    quint32 macGroup;            // most compatible Mac script group, 0x100 for Unicode forms
    const char *nameKey;         // key of the display name in the "StringEncodings" table
};

// Every encoding of the table whose converter opens on this machine.
const std::vector<Info> &all();

// The entry of an encoding number, or null when the table has none.
const Info *info(StringEncoding encoding);

// The canonical ICU converter name, or an empty array when there is none.
QByteArray icuConverterName(StringEncoding encoding);

// The display name of an encoding (from the "StringEncodings" strings
// table), or an empty string for a number the table does not have.
QString displayName(StringEncoding encoding);

// The encoding number of a Core Foundation value: the table's own number when
// the value has one (0x0100 gives UTF16), else 0x80000000 | value.
StringEncoding encodingForCoreFoundationValue(quint32 coreFoundationValue);

// The encoding whose converter ICU knows under `icuName` (any alias), or
// NoEncoding.
StringEncoding encodingForIcuName(const QByteArray &icuName);

// How a file read with `encoding` starts: the encoding with its byte order
// stated, and the byte-order mark in front of the text (empty when none).
// Only UTF16 and UTF32, which state no byte order, and UTF-8 look for a mark;
// a UTF16 or UTF32 file without one is big-endian. Any other encoding reads
// a mark as text, so it is its own stated form.
struct MarkedForm
{
    StringEncoding stated;
    QByteArray mark;
};
MarkedForm markedFormOfFileStart(QByteArrayView start, StringEncoding encoding);

} // namespace StringEncodings

} // namespace tabwright
