// In builds with AddressSanitizer, the memory the row arenas map holds no
// row until one is made there: reading past a row, or a row already freed,
// is caught as on the heap. Without the sanitizer there is nothing to show.
#include "tabwright/application/Document/CSVArenaPoisoning.h"
#include "tabwright/application/Document/CSVBulkMemory.h"
#include "tabwright/application/Document/CSVPieceRowList.h"
#include "tabwright/application/Document/CSVRow.h"

#include <gtest/gtest.h>

#include <cstring>

#if defined(TABWRIGHT_ADDRESS_SANITIZER)

namespace {

// A row made in an arena, as reading a file makes it.
CSVRowPointer arenaRow(CSVRowBuilder &builder)
{
    builder.clear();
    builder.appendField(u"abc");
    builder.appendField(u"defgh");
    return builder.makeRow();
}

char readByte(const void *memory, size_t at)
{
    return static_cast<const volatile char *>(memory)[at];
}

} // namespace

TEST(CSVArenaPoisoningDeathTest, ReadingPastARowInAnArenaIsCaught)
{
    EXPECT_DEATH(
        {
            CSVRowBuilder builder(true);
            const CSVRowPointer row = arenaRow(builder);
            readByte(row.data(), size_t(row->allocatedBytes()));
        },
        "use-after-poison");
}

TEST(CSVArenaPoisoningDeathTest, ReadingAFreedRowInAnArenaIsCaught)
{
    EXPECT_DEATH(
        {
            CSVRowBuilder builder(true);
            CSVRowPointer row = arenaRow(builder);
            const CSVRowPointer neighbour = arenaRow(builder);   // keeps the chunk mapped
            const void *freed = row.data();
            row.reset();
            readByte(freed, 4);
        },
        "use-after-poison");
}

TEST(CSVArenaPoisoningDeathTest, ReadingBulkMemoryNeverWrittenIsCaught)
{
    EXPECT_DEATH(
        {
            CSVBulkMemory memory;
            memory.reserve(size_t(4) << 20, 0);
            memory.setUsedBytes(64);
            readByte(memory.data(), 64);
        },
        "use-after-poison");
}

// Rows made, freed and made again, and memory grown and given back, leave
// no mark behind where they were: nothing is reported.
TEST(CSVArenaPoisoning, MemoryInUseIsNeverMarked)
{
    CSVRowBuilder builder(true);
    CSVRowArray rows;
    for (int i = 0; i < 20000; ++i)
        rows.append(arenaRow(builder));
    rows.remove(0, 10000);
    for (int i = 0; i < 20000; ++i)
        rows.append(arenaRow(builder));
    qsizetype characters = 0;
    for (const CSVRowPointer &row : rows)
        characters += row->at(0).size() + row->at(1).size();
    EXPECT_EQ(characters, 30000 * 8);

    CSVPieceRowList list;
    for (int i = 0; i < 100000; ++i)
        list.append(arenaRow(builder));
    CSVRowArray moved;
    list.moveFrontTo(moved, list.size());
    EXPECT_EQ(moved.size(), 100000);

    CSVBulkMemory memory;
    memory.reserve(size_t(3) << 20, 0);
    memory.setUsedBytes(size_t(3) << 20);
    std::memset(memory.data(), 1, size_t(3) << 20);
    memory.reserve(size_t(8) << 20, size_t(3) << 20);
    EXPECT_EQ(readByte(memory.data(), (size_t(3) << 20) - 1), 1);
}

#endif
