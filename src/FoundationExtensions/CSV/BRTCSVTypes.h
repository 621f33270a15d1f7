// Value types shared by the CSV reader, the CSV writer, the presets and the
// preference keys. Both are stored in files and settings as 64-bit integers.
#pragma once

#include "tabwright/platform/Foundation.h"

#include <optional>

// 0 comma ",", 1 semicolon ";", 2 TAB; NotFound when none was detected.
using BRTCSVSeparatorType = qint64;
inline constexpr BRTCSVSeparatorType BRTCSVSeparatorComma = 0;
inline constexpr BRTCSVSeparatorType BRTCSVSeparatorSemicolon = 1;
inline constexpr BRTCSVSeparatorType BRTCSVSeparatorTab = 2;

// The delimiter a separator type stands for; none for any other value.
constexpr std::optional<char16_t> BRTCSVDelimiterOfSeparatorType(BRTCSVSeparatorType type)
{
    if (type == BRTCSVSeparatorComma)
        return u',';
    if (type == BRTCSVSeparatorSemicolon)
        return u';';
    if (type == BRTCSVSeparatorTab)
        return u'\t';
    return std::nullopt;
}

// 0 CR LF, 1 CR, 2 LF; NotFound when none was detected yet.
using BRTCSVLineEndType = qint64;
inline constexpr BRTCSVLineEndType BRTCSVLineEndCRLF = 0;
inline constexpr BRTCSVLineEndType BRTCSVLineEndCR = 1;
inline constexpr BRTCSVLineEndType BRTCSVLineEndLF = 2;
