/*
 * Checks CSVImportExportPreset: its defaults, the onlyInitilized flag that marks a preset nobody
 * has set, and the round trip through archived() and archivedData() and back through the QCborMap
 * constructor or presetWithArchivedData. In these tests the flag starts true and is cleared by
 * each setter but setExportSelectedRowsOnly, by the four-value constructor and by decoding a map,
 * while bytes that do not decode leave it true. A fresh preset can thus be told apart from one
 * that merely holds the default values.
 */
#include "tabwright/application/Presets/CSVImportExportPreset.h"

#include "tabwright/platform/KeyedArchive.h"

#include <gtest/gtest.h>

#include <functional>

TEST(CSVImportExportPreset, StartsFreshWithTheDefaults)
{
    const CSVImportExportPreset preset;
    EXPECT_TRUE(preset.onlyInitilized());
    EXPECT_EQ(preset.separatorType(), BRTCSVSeparatorComma);
    EXPECT_EQ(preset.stringEncoding(), StringEncodings::UTF8);
    EXPECT_EQ(preset.lineEndingType(), BRTCSVLineEndCRLF);
    EXPECT_FALSE(preset.firstRowIsHeader());
    EXPECT_FALSE(preset.trimSpaces());
    EXPECT_FALSE(preset.forceQuotes());
    EXPECT_FALSE(preset.exportSelectedRowsOnly());
}

TEST(CSVImportExportPreset, EverySettingButSelectedRowsOnlyTouchesIt)
{
    // Each setter stores the value the preset already holds: touching does
    // not depend on a change.
    const std::pair<const char *, std::function<void(CSVImportExportPreset &)>> touching[] = {
        {"separatorType", [](auto &p) { p.setSeparatorType(BRTCSVSeparatorComma); }},
        {"stringEncoding", [](auto &p) { p.setStringEncoding(StringEncodings::UTF8); }},
        {"lineEndingType", [](auto &p) { p.setLineEndingType(BRTCSVLineEndCRLF); }},
        {"firstRowIsHeader", [](auto &p) { p.setFirstRowIsHeader(false); }},
        {"trimSpaces", [](auto &p) { p.setTrimSpaces(false); }},
        {"forceQuotes", [](auto &p) { p.setForceQuotes(false); }},
    };
    for (const auto &[name, set] : touching) {
        CSVImportExportPreset preset;
        // Setting exportSelectedRowsOnly first shows that this setter leaves the preset untouched,
        // so the later change of the flag comes from the named setter alone.
        preset.setExportSelectedRowsOnly(true);
        EXPECT_TRUE(preset.onlyInitilized()) << name;
        set(preset);
        EXPECT_FALSE(preset.onlyInitilized()) << name;
    }
}

TEST(CSVImportExportPreset, FourValueInitialiserGivesATouchedPreset)
{
    // Only four settings are given; trimSpaces and forceQuotes keep their defaults, yet the preset
    // counts as touched.
    const CSVImportExportPreset preset(BRTCSVSeparatorTab, StringEncodings::UTF16, BRTCSVLineEndLF, true);
    EXPECT_FALSE(preset.onlyInitilized());
    EXPECT_EQ(preset.separatorType(), BRTCSVSeparatorTab);
    EXPECT_EQ(preset.stringEncoding(), StringEncodings::UTF16);
    EXPECT_EQ(preset.lineEndingType(), BRTCSVLineEndLF);
    EXPECT_TRUE(preset.firstRowIsHeader());
    EXPECT_FALSE(preset.trimSpaces());
    EXPECT_FALSE(preset.forceQuotes());
}

TEST(CSVImportExportPreset, ArchiveKeepsEveryArchivedSettingButNotForceQuotes)
{
    CSVImportExportPreset preset;
    // Every archived setting is moved away from its default, so each value that comes back can
    // only have come from the archive.
    preset.setSeparatorType(NotFound);
    preset.setStringEncoding(StringEncodings::ShiftJIS);
    preset.setLineEndingType(NotFound);
    preset.setFirstRowIsHeader(true);
    preset.setTrimSpaces(true);
    preset.setForceQuotes(true);
    preset.setExportSelectedRowsOnly(true);

    const CSVImportExportPreset back = CSVImportExportPreset::presetWithArchivedData(preset.archivedData());
    EXPECT_EQ(back.separatorType(), 9223372036854775807LL);
    EXPECT_EQ(back.stringEncoding(), 0x80000A01ULL);
    EXPECT_EQ(back.lineEndingType(), NotFound);
    EXPECT_TRUE(back.firstRowIsHeader());
    EXPECT_TRUE(back.trimSpaces());
    EXPECT_TRUE(back.exportSelectedRowsOnly());
    // forceQuotes has no key in the archive, so it decodes to its default false although the
    // original held true.
    EXPECT_FALSE(back.forceQuotes());
    EXPECT_FALSE(back.onlyInitilized());
}

TEST(CSVImportExportPreset, ArchiveUsesTheDocumentedKeysAndKinds)
{
    CSVImportExportPreset preset;
    preset.setSeparatorType(BRTCSVSeparatorSemicolon);
    preset.setForceQuotes(true);
    const QCborMap coder = preset.archived();
    // Seven keys: the three integer settings and four booleans, each checked for its kind below.
    // With the size check this is the whole map, which is why forceQuotes is lost on the round
    // trip.
    EXPECT_EQ(coder.size(), 7);
    for (const char *key : {"aSeparatorType", "aStringEncoding", "aLineEndingType"})
        EXPECT_TRUE(coder.value(QLatin1String(key)).isInteger()) << key;
    for (const char *key : {"firstRowIsHeader", "trimSpaces", "exportSelectedRowsOnly", "backslashEscapes"})
        EXPECT_TRUE(coder.value(QLatin1String(key)).isBool()) << key;
    // The separator is stored as a plain integer; a semicolon separator is expected as 1.
    EXPECT_EQ(coder.value(QLatin1String("aSeparatorType")).toInteger(), 1);
}

TEST(CSVImportExportPreset, ArchiveWithoutSelectedRowsOnlyDecodesToNoAndTouched)
{
    QCborMap coder = CSVImportExportPreset().archived();
    // Removing the key gives a map without it; decoding still clears onlyInitilized because a map
    // was read.
    coder.remove(QStringLiteral("exportSelectedRowsOnly"));
    const CSVImportExportPreset back(coder);
    EXPECT_FALSE(back.exportSelectedRowsOnly());
    EXPECT_FALSE(back.onlyInitilized());
}

// Archives written before the dialect was kept are of files read with
// backslash escapes; the common dialect, once chosen, comes back.
TEST(CSVImportExportPreset, BackslashEscapesUnlessTheArchiveSaysOtherwise)
{
    QCborMap older = CSVImportExportPreset().archived();
    older.remove(QStringLiteral("backslashEscapes"));
    // A missing backslashEscapes key decodes to true, the same value a fresh preset holds.
    EXPECT_TRUE(CSVImportExportPreset(older).backslashEscapes());

    CSVImportExportPreset plain;
    EXPECT_TRUE(plain.backslashEscapes());
    plain.setBackslashEscapes(false);
    EXPECT_FALSE(plain.onlyInitilized());
    // An explicit false survives archiving, so only a missing key yields true.
    EXPECT_FALSE(CSVImportExportPreset::presetWithArchivedData(plain.archivedData()).backslashEscapes());

    CSVImportExportPreset written;
    // setFileSettingsFromPreset carries the dialect over from the other preset along with the file
    // settings.
    written.setFileSettingsFromPreset(plain);
    EXPECT_FALSE(written.backslashEscapes());
}

TEST(CSVImportExportPreset, MistypedValuesKeepTheirDefaults)
{
    QCborMap coder;
    // A string where an integer is expected and an integer where a bool is expected: each is
    // ignored and its default kept, but the preset still counts as touched.
    coder.insert(QStringLiteral("aStringEncoding"), QStringLiteral("UTF-16"));
    coder.insert(QStringLiteral("firstRowIsHeader"), 1);
    const CSVImportExportPreset back(coder);
    EXPECT_EQ(back.stringEncoding(), StringEncodings::UTF8);
    EXPECT_FALSE(back.firstRowIsHeader());
    EXPECT_FALSE(back.onlyInitilized());
}

TEST(CSVImportExportPreset, UnreadableArchiveGivesAFreshPreset)
{
    // An empty array and two byte sequences that do not decode as an archive; each must give a
    // fresh preset, not one with partial values.
    for (const QByteArray &bytes : {QByteArray(), QByteArray("bplist00garbage"), QByteArray("\xa1\x61", 2)}) {
        const CSVImportExportPreset preset = CSVImportExportPreset::presetWithArchivedData(bytes);
        EXPECT_TRUE(preset.onlyInitilized());
        EXPECT_EQ(preset.stringEncoding(), StringEncodings::UTF8);
    }
}
