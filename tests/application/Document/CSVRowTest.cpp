/*
 * Tests for CSVRow, a compact row of text fields, and for CSVRowBuilder, CSVRowArena and
 * CSVRowArenaReserve, which make rows and hold their storage. Rows come from a field list through
 * CSVRow::rowWithFields, or from a builder that collects fields and then makes a row, taking
 * storage from an arena when built with true and from a reserve when several threads share one.
 * The tests check that edits such as setField, appendField, padToSize and truncate keep the same
 * row object and give the fields a plain list would. They also check that padded fields act like
 * stored empty ones. The arena tests check that CSVRowArena::liveChunkCount falls back to its
 * starting value once every row and arena is gone.
 */
#include "tabwright/application/Document/CSVRow.h"

#include "tabwright/FoundationExtensions/ObjectExtensions/BRTRowKey.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <random>
#include <thread>
#include <vector>

namespace {

// Reads the whole row as a list, so one assertion compares every field and a failure prints them
// all.
QStringList fieldsOf(const CSVRowPointer &row)
{
    return row->fields();
}

} // namespace

TEST(CSVRowTest, FieldsReadBackAndEmptyBeyondTheEnd)
{
    const CSVRowPointer row = CSVRow::rowWithFields(QStringList{"a", "", "Müller, 東京"});
    ASSERT_EQ(row->size(), 3);
    EXPECT_EQ(row->at(0), u"a");
    EXPECT_EQ(row->at(1), u"");
    EXPECT_EQ(row->at(2), u"Müller, 東京");
    EXPECT_EQ(row->field(2), "Müller, 東京");
    // field() gives an empty string for an index past the end or below zero, so callers need no
    // bounds check; at() is used only inside the range.
    EXPECT_EQ(row->field(3), "");
    EXPECT_EQ(row->field(-1), "");
    EXPECT_EQ(CSVRow::rowWithEmptyFields(4)->fields(), QStringList({"", "", "", ""}));
}

TEST(CSVRowTest, SetFieldKeepsTheRowObjectAndItsOtherFields)
{
    struct Case
    {
        const char *name;
        qsizetype index;
        QString value;
        QStringList expected;
    };
    // Each case starts from "aa", "bb", "cc". Indexes 3 and 5 lie past the three stored fields, so
    // the row grows; for 5, fields 3 and 4 are filled with empty strings.
    const Case cases[] = {
        {"same length", 1, "XY", {"aa", "XY", "cc"}},
        {"shorter", 0, "", {"", "bb", "cc"}},
        {"longer", 1, "a much longer field than before", {"aa", "a much longer field than before", "cc"}},
        {"last field", 2, "z", {"aa", "bb", "z"}},
        {"one past the end", 3, "d", {"aa", "bb", "cc", "d"}},
        {"beyond the end pads", 5, "f", {"aa", "bb", "cc", "", "", "f"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CSVRowPointer row = CSVRow::rowWithFields(QStringList{"aa", "bb", "cc"});
        // Keeping the address shows that setField changes the row in place rather than putting a
        // new object in its place, whether the value is shorter, longer or past the end.
        const CSVRow *identity = row.data();
        row->setField(c.index, c.value);
        EXPECT_EQ(row.data(), identity);
        EXPECT_EQ(fieldsOf(row), c.expected);
    }
}

TEST(CSVRowTest, ManyEditsInARowStayConsistent)
{
    CSVRowPointer row = CSVRow::rowWithFields(QStringList{"a", "b"});
    QStringList expected{"a", "b"};
    for (int i = 0; i < 200; ++i) {
        // Because 7 is 1 modulo 6, this is i % 6. The indexes go 0 to 5 in turn, so the row grows
        // from 2 to 6 fields in the first pass and is only rewritten after that.
        const qsizetype index = (i * 7) % 6;
        // Lengths run 0 to 4, so edits shrink, keep and grow fields. For example, i = 7 gives two
        // 'h' characters.
        const QString value = QString(i % 5, QChar(u'a' + i % 26));
        row->setField(index, value);
        // The expected list is padded the same way setField pads the row, with empty fields up to
        // the index written.
        while (expected.size() <= index)
            expected.append(QString());
        expected[index] = value;
        ASSERT_EQ(fieldsOf(row), expected) << "after edit " << i;
    }
}

TEST(CSVRowTest, ValueTakenFromTheSameRowIsCopiedFirst)
{
    CSVRowPointer row = CSVRow::rowWithFields(QStringList{"first", "x", "third"});
    // The value comes from the row being written. The result shows it still reads "first" after
    // the write, even if the row rearranges its storage.
    row->setField(1, row->at(0));
    row->setField(0, row->at(2));
    EXPECT_EQ(fieldsOf(row), QStringList({"third", "first", "third"}));
}

TEST(CSVRowTest, AppendingOneEmptyFieldNeedsNoNewBlock)
{
    CSVRowPointer row = CSVRow::rowWithFields(QStringList{"a", "b"});
    // The size is taken before the append: one empty field at the end must fit in what the row
    // already holds.
    const qsizetype bytes = row->allocatedBytes();
    row->appendField();
    EXPECT_EQ(row->allocatedBytes(), bytes);
    EXPECT_EQ(fieldsOf(row), QStringList({"a", "b", ""}));
    // Padding, truncating and then appending are mixed, so the field count must follow each step.
    row->padToSize(5);
    EXPECT_EQ(row->size(), 5);
    row->truncate(2);
    EXPECT_EQ(fieldsOf(row), QStringList({"a", "b"}));
    row->appendField(u"c");
    EXPECT_EQ(fieldsOf(row), QStringList({"a", "b", "c"}));
}

TEST(CSVRowTest, CopyIsANewObjectWithTheSameFields)
{
    const CSVRowPointer row = CSVRow::rowWithFields(QStringList{"a", "b"});
    const CSVRowPointer copy = row->mutableCopy();
    EXPECT_NE(copy.data(), row.data());
    EXPECT_TRUE(copy->hasSameFields(*row));
    // Editing the copy must leave the source's field unchanged, and the two then no longer compare
    // equal.
    copy->setField(0, u"changed");
    EXPECT_EQ(row->field(0), "a");
    EXPECT_FALSE(copy->hasSameFields(*row));
}

TEST(CSVRowTest, RowKeysReadTheCompactRow)
{
    using namespace BRTNSMutableArray_Extension;
    const CSVRowPointer row = CSVRow::rowWithFields(QStringList{"a", "b c", ""});
    // allValues joins the fields with single spaces: "a", "b c" and "" give "a b c " with a
    // trailing space for the empty last field.
    EXPECT_EQ(valueForKey(*row, QStringLiteral("allValues")), "a b c ");
    EXPECT_EQ(valueForKey(*row, QStringLiteral("objectAtIndex1")), "b c");
    // Index 7 is past the three fields and reads as empty, as field() does.
    EXPECT_EQ(valueForKey(*row, QStringLiteral("objectAtIndex7")), "");
}

TEST(CSVRowTest, BuilderTellsBlankLinesAndReusesItsBuffers)
{
    CSVRowBuilder builder;
    builder.appendField(u"");
    // A builder holding just one empty field reports a blank line.
    EXPECT_TRUE(builder.isBlankLine());
    builder.appendField(u"");
    EXPECT_FALSE(builder.isBlankLine()); // two empty fields are a row
    EXPECT_EQ(builder.makeRow()->size(), 2);
    // clear() drops the collected fields, so the next makeRow holds only what comes after it.
    builder.clear();
    builder.appendField(u"x");
    EXPECT_FALSE(builder.isBlankLine());
    EXPECT_EQ(builder.makeRow()->fields(), QStringList({"x"}));
}

TEST(CSVRowTest, RowsMadeStraightFromFieldsEqualCollectedOnes)
{
    // Random rows of empty and null fields, non-ASCII text, line breaks and
    // fields too large for an arena chunk, made both ways from arena and
    // heap builders: fields, sizes and room for edits must agree.
    std::mt19937 random(17);
    const QString pieces[] = {QStringLiteral("a"), QStringLiteral("Zürich"), QStringLiteral("\u65e5\u672c"), QStringLiteral("\U0001F600"), QStringLiteral("\n"), QStringLiteral("\r\n"), QStringLiteral("\t"), QStringLiteral("\"")};
    const auto randomField = [&]() -> QString {
        switch (random() % 6) {
        case 0:
            // A null QString and an empty one are both produced; the loop below expects stored
            // fields never to read back as null.
            return {};
        case 1:
            return QStringLiteral("");
        case 2:
            // Lengths of 1, 700001 or 1400001 characters; the two large ones go past what one
            // arena chunk takes.
            return QString(qsizetype(random() % 3) * 700000 + 1, QChar(u'h'));
        default: {
            QString text;
            for (unsigned n = random() % 12; n > 0; --n)
                text += pieces[random() % std::size(pieces)];
            return text;
        }
        }
    };
    for (bool usesArena : {true, false}) {
        CSVRowBuilder collecting(usesArena);
        CSVRowBuilder straight(usesArena);
        straight.appendField(u"kept"); // collected fields the other way are left alone
        for (int r = 0; r < 300; ++r) {
            QStringList fields;
            for (unsigned n = random() % 14; n > 0; --n)
                fields.append(random() % 40 == 0 ? randomField() : randomField().left(20));
            std::vector<QStringView> views(fields.begin(), fields.end());
            collecting.clear();
            for (QStringView field : views)
                collecting.appendField(field);
            // Spare room of 0, 1 or 2 is asked of both ways of making a row, and their allocated
            // sizes must agree.
            const qsizetype spare = r % 3;
            const CSVRowPointer expected = collecting.makeRow(spare);
            const CSVRowPointer made = straight.makeRowOfFields(views, spare);
            ASSERT_EQ(made->fields(), expected->fields());
            ASSERT_EQ(made->size(), fields.size());
            ASSERT_EQ(made->allocatedBytes(), expected->allocatedBytes());
            // Room for a write is compared at the first field, one past the last field and two
            // past it, so the space beyond the stored fields matches too.
            for (qsizetype index : {qsizetype(0), fields.size(), fields.size() + 1})
                ASSERT_EQ(made->arenaBytesForWrite(index, 5), expected->arenaBytesForWrite(index, 5));
            for (qsizetype i = 0; i < fields.size(); ++i)
                ASSERT_FALSE(made->at(i).isNull()); // stored fields read as empty, not null
            // Writing one past the end checks that a row made straight from views grows like a
            // collected one.
            made->setField(fields.size(), u"grown");
            ASSERT_EQ(made->field(fields.size()), u"grown");
        }
        // makeRowOfFields did not touch the builder's own collected field, so "kept" is still its
        // only field after 300 rows.
        EXPECT_EQ(straight.fieldCount(), 1);
        EXPECT_EQ(straight.makeRow()->fields(), QStringList({"kept"}));
        // Both builders let go of their arenas before the next pass, while the rows made from them
        // stay in use.
        collecting.releaseArena();
        straight.releaseArena();
    }
}

TEST(CSVRowTest, ArenaRowsLiveOnAfterTheirBuilderAndEditLikeOthers)
{
    CSVRowArray rows;
    {
        CSVRowBuilder builder(true);
        for (int i = 0; i < 30000; ++i) { // spans several chunks
            builder.clear();
            builder.appendField(QString::number(i));
            builder.appendField(QString(i % 50, u'x'));
            rows.append(builder.makeRow());
        }
        // One row too large for a chunk goes to the heap.
        builder.clear();
        builder.appendField(QString(100000, u'y'));
        rows.append(builder.makeRow());
    }
    // Even-numbered rows get a field at index 3, past their two fields, so they grow to four
    // fields with index 2 left empty.
    for (int i = 0; i < rows.size(); i += 2)
        rows[i]->setField(3, u"grown past its block");
    // Dropping the first half frees rows that may share chunks with the rows kept; the rows kept
    // must still read correctly.
    rows.remove(0, 15000);
    // The last row, the one held on the heap, is left out here and checked by its length alone.
    for (int i = 0; i < rows.size() - 1; ++i) {
        const int number = 15000 + i;
        ASSERT_EQ(rows.at(i)->field(0), QString::number(number));
        ASSERT_EQ(rows.at(i)->field(1), QString(number % 50, u'x'));
        // Row i of what is left was row 15000 + i. Since 15000 is even, it has four fields exactly
        // when i is even.
        ASSERT_EQ(rows.at(i)->size(), number % 2 == 0 ? 4 : 2);
    }
    EXPECT_EQ(rows.last()->at(0).size(), 100000);
}

TEST(CSVRowTest, PaddedFieldsBehaveLikeStoredEmptyFields)
{
    // Each case runs on a row of "a", "b" padded to 5 fields and on the same
    // fields stored one by one; both must end alike.
    struct Case
    {
        const char *name;
        std::function<void(CSVRow &)> change;
        QStringList expected;
    };
    const Case cases[] = {
        {"padding only", [](CSVRow &) {}, {"a", "b", "", "", ""}},
        {"write inside the padding", [](CSVRow &r) { r.setField(3, u"x"); }, {"a", "b", "", "x", ""}},
        {"write at the padded end", [](CSVRow &r) { r.setField(4, u"y"); }, {"a", "b", "", "", "y"}},
        {"write past the padded end", [](CSVRow &r) { r.setField(6, u"z"); }, {"a", "b", "", "", "", "", "z"}},
        {"empty write past the end", [](CSVRow &r) { r.setField(7, u""); }, {"a", "b", "", "", "", "", "", ""}},
        {"empty write inside the padding", [](CSVRow &r) { r.setField(2, u""); }, {"a", "b", "", "", ""}},
        {"append", [](CSVRow &r) { r.appendField(u"w"); }, {"a", "b", "", "", "", "w"}},
        {"truncate inside the padding", [](CSVRow &r) { r.truncate(3); }, {"a", "b", ""}},
        {"truncate into the stored fields", [](CSVRow &r) { r.truncate(1); }, {"a"}},
        {"truncate then write past the end", [](CSVRow &r) {
             r.truncate(3);
             r.setField(4, u"v");
         }, {"a", "b", "", "", "v"}},
        {"pad further", [](CSVRow &r) { r.padToSize(8); }, {"a", "b", "", "", "", "", "", ""}},
    };
    // The same change runs on a padded row and on a row that stores the empty fields. They must
    // match the expected list and each other, also after a copy.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CSVRowPointer padded = CSVRow::rowWithFields(QStringList{"a", "b"});
        padded->padToSize(5);
        CSVRowPointer stored = CSVRow::rowWithFields(QStringList{"a", "b", "", "", ""});
        c.change(*padded);
        c.change(*stored);
        EXPECT_EQ(padded->fields(), c.expected);
        EXPECT_EQ(padded->size(), c.expected.size());
        EXPECT_TRUE(padded->hasSameFields(*stored));
        EXPECT_TRUE(padded->mutableCopy()->hasSameFields(*stored));
        for (qsizetype i = 0; i < padded->size(); ++i)
            EXPECT_FALSE(padded->at(i).isNull()) << "field " << i;
        // Reading one past the end of an edited row still gives an empty string.
        EXPECT_TRUE(padded->field(padded->size()).isEmpty());
    }
    // Padding a row costs no storage at all.
    CSVRowPointer row = CSVRow::rowWithFields(QStringList{"a", "b"});
    const qsizetype bytes = row->allocatedBytes();
    row->padToSize(1000);
    EXPECT_EQ(row->allocatedBytes(), bytes);
    EXPECT_EQ(CSVRow::rowWithEmptyFields(3)->fields(), QStringList({"", "", ""}));
}

TEST(CSVRowTest, BlocksFromAnArenaGiveTheirChunksBackInAnyOrder)
{
    const qint64 chunksBefore = CSVRowArena::liveChunkCount();
    CSVRowArray rows;
    for (int i = 0; i < 3000; ++i)
        rows.append(CSVRow::rowWithFields(QStringList{QString::number(i), "x"}));
    {
        CSVRowArena arena;
        arena.prepare(size_t(40) << 20); // more than the writes take
        // About 2 KiB a block: several chunks. Every third row is rebuilt a
        // second time, so its first arena block is freed while the arena fills.
        for (int i = 0; i < rows.size(); ++i) {
            rows[i]->setField(1, QString(1000, QChar(u'a' + i % 26)), &arena);
            if (i % 3 == 0)
                rows[i]->setField(2, QString(1200, u'z'), &arena);
        }
        // More than two chunks above the start show the writes spread over several chunks, not
        // one.
        EXPECT_GT(CSVRowArena::liveChunkCount(), chunksBefore + 2);
    }
    // Unused prepared chunks went with the arena; the rows keep the rest.
    std::vector<int> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    // Rows are freed in shuffled order with a fixed seed. The count must still return to the
    // start, whichever row frees the last block of a chunk.
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    for (size_t n = 0; n < order.size(); ++n) {
        const int i = order[n];
        ASSERT_EQ(rows.at(i)->field(0), QString::number(i));
        ASSERT_EQ(rows.at(i)->field(1), QString(1000, QChar(u'a' + i % 26)));
        // Rows with i % 3 == 0 also had field 2 written, so they have three fields and the rest
        // have two.
        ASSERT_EQ(rows.at(i)->size(), i % 3 == 0 ? 3 : 2);
        rows[i].reset();
    }
    EXPECT_EQ(CSVRowArena::liveChunkCount(), chunksBefore);
}

// Builders on several threads take their chunks from one reserve mapped
// beforehand and map none of their own while it lasts; the chunks none took
// go with the reserve, and the rows keep theirs until the last is freed.
TEST(CSVRowTest, BuildersOnSeveralThreadsDrawChunksFromOneReserve)
{
    const qint64 chunksBefore = CSVRowArena::liveChunkCount();
    constexpr int kThreads = 3;
    constexpr int kRowsPerThread = 10000;   // under 1 MB each: one chunk
    std::vector<CSVRowArray> rows(kThreads);
    {
        CSVRowArenaReserve reserve(size_t(24) << 20);
        // The reserve's chunks count as live as soon as it exists, before any builder takes one.
        const qint64 reserved = qint64(reserve.chunkCount());
        ASSERT_GE(reserved, 12);
        EXPECT_EQ(CSVRowArena::liveChunkCount(), chunksBefore + reserved);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&rows, &reserve, t] {
                CSVRowBuilder builder(true);
                // The builder takes its chunks from the shared reserve. The count checked after
                // the join shows no thread mapped a chunk of its own.
                builder.drawArenaFrom(&reserve);
                for (int i = 0; i < kRowsPerThread; ++i) {
                    builder.clear();
                    builder.appendField(QString::number(t));
                    builder.appendField(QString(20 + i % 7, QChar(u'a' + i % 26)));
                    rows[size_t(t)].append(builder.makeRow());
                }
                // Only the builder's hold on the arena ends here; the rows already made keep the
                // chunk they live in.
                builder.releaseArena();
            });
        }
        for (std::thread &thread : threads)
            thread.join();
        // No thread mapped a chunk of its own.
        EXPECT_EQ(CSVRowArena::liveChunkCount(), chunksBefore + reserved);
    }
    // The reserve let go of the chunks no thread took: one each was taken.
    EXPECT_EQ(CSVRowArena::liveChunkCount(), chunksBefore + kThreads);
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kRowsPerThread; i += 997) {
            ASSERT_EQ(rows[size_t(t)].at(i)->field(0), QString::number(t));
            ASSERT_EQ(rows[size_t(t)].at(i)->field(1), QString(20 + i % 7, QChar(u'a' + i % 26)));
        }
    }
    // Freeing the last rows lets go of the three chunks the threads took.
    rows.clear();
    EXPECT_EQ(CSVRowArena::liveChunkCount(), chunksBefore);
}

TEST(CSVRowTest, EditsCarryRowsAcrossTheShortTextLimit)
{
    // Rows whose text fits in 16 bits store their field ends in 16 bits;
    // edits that grow a row past that, or rebuild a grown one smaller, keep
    // the row object and every field, on the heap and in bulk-write arenas.
    const QString justFits(0xFFFF - 2, u'f'); // with "a" and "b": 65535 units
    // 0x10000 units alone is one more than 16 bits can count.
    const QString tooLong(0x10000, u'w');
    struct Case
    {
        const char *name;
        QStringList fields;
        std::function<void(CSVRow &, CSVRowArena *)> change;
        QStringList expected;
    };
    const Case cases[] = {
        {"short row grows past the limit", {"a", "b", "c"},
         [&](CSVRow &r, CSVRowArena *a) { r.setField(1, tooLong, a); }, {"a", tooLong, "c"}},
        {"short row grows by a new field", {"a", "b"},
         [&](CSVRow &r, CSVRowArena *a) { r.setField(4, tooLong, a); }, {"a", "b", "", "", tooLong}},
        {"exactly at the limit stays short", {"a", "b"},
         [&](CSVRow &r, CSVRowArena *a) {
             r.setField(2, justFits, a);
             // The total becomes 1 + 1 + 65533 = 65535 units, the most that 16 bits hold.
             r.setField(0, u"x", a);
         }, {"x", "b", justFits}},
        {"one past the limit", {"a", "b"},
         [&](CSVRow &r, CSVRowArena *a) {
             r.setField(2, justFits, a);
             // "xy" adds one unit: 2 + 1 + 65533 = 65536, one past the limit.
             r.setField(0, u"xy", a);
         }, {"xy", "b", justFits}},
        {"long row shrinks in place", {"a", tooLong, "c"},
         [&](CSVRow &r, CSVRowArena *a) { r.setField(1, u"short", a); }, {"a", "short", "c"}},
        {"long row shrinks, then rebuilds short", {"a", tooLong, "c"},
         [&](CSVRow &r, CSVRowArena *a) {
             r.setField(1, u"short", a);
             // After shrinking below the limit, a write past the end makes the row grow again, so
             // it is rebuilt in the short form.
             r.setField(6, u"far", a);
             r.setField(2, u"cc", a);
         }, {"a", "short", "cc", "", "", "", "far"}},
        {"grows past and back", {"a", "b", "c"},
         [&](CSVRow &r, CSVRowArena *a) {
             r.setField(1, tooLong, a);
             r.setField(1, u"b2", a);
             r.setField(5, u"e", a);
             r.truncate(4);
             r.setField(3, u"d", a);
         }, {"a", "b2", "c", "d"}},
    };
    for (const bool bulk : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (bulk ? " (bulk)" : ""));
            // bulk makes the builder use an arena and gives the edits an arena too; otherwise rows
            // and edits use the heap.
            CSVRowBuilder builder(bulk);
            for (const QString &field : c.fields)
                builder.appendField(field);
            CSVRowPointer row = builder.makeRow();
            // The builder's arena goes before the edit, so the row must keep its storage without
            // the builder.
            builder.releaseArena();
            const CSVRow *identity = row.data();
            CSVRowArena arena;
            c.change(*row, bulk ? &arena : nullptr);
            // The edit arena is let go before the checks, so what the row wrote into it must
            // outlive the arena.
            arena.release();
            EXPECT_EQ(row.data(), identity);
            ASSERT_EQ(row->fields(), c.expected);
            EXPECT_TRUE(row->mutableCopy()->hasSameFields(*row));
            // A further edit after the move still lands where it should.
            row->setField(0, u"again");
            QStringList expected = c.expected;
            expected[0] = QStringLiteral("again");
            EXPECT_EQ(row->fields(), expected);
        }
    }
}

TEST(CSVRowTest, LongFieldsTakenOverMakeTheSameRowsAsCopiedOnes)
{
    // Each line: its fields, those given as a buffer to take marked.
    const QString longText = QString(70000, u'L');
    const QString otherLong = QString(90000, u'M');
    struct Field
    {
        QString text;
        bool asBuffer;
    };
    const QList<QList<Field>> lines = {
        {{longText, true}},
        {{"a", false}, {"b", false}, {longText, true}, {"c", false}},
        {{longText, true}, {otherLong, true}},
        {{otherLong, false}, {longText, true}},   // shorter than what the line holds: copied
        {{"short", true}, {"", false}},           // too short to take: copied
        {{QString(), false}, {longText, true}, {QString(), false}},
    };
    for (const bool usesArena : {false, true}) {
        CSVRowBuilder builder(usesArena);
        // A heap builder given only plain text makes the reference row for each line.
        CSVRowBuilder copying;
        for (const QList<Field> &line : lines) {
            builder.clear();
            copying.clear();
            for (const Field &field : line) {
                copying.appendField(field.text);
                if (!field.asBuffer) {
                    builder.appendField(field.text);
                    continue;
                }
                // The buffer's text is handed to appendField as a buffer. The notes in the list
                // show it may be copied when short, and the rows must match either way.
                BRTCSVTextBuffer buffer;
                buffer.append(QStringView(field.text));
                builder.appendField(buffer);
            }
            const CSVRowPointer row = builder.makeRow();
            EXPECT_EQ(row->fields(), copying.makeRow()->fields());
            // The row lives apart from the builder, which goes on to the next line.
            row->setField(0, u"edited");
            EXPECT_EQ(row->field(0), "edited");
        }
        // After lines whose buffers were handed over, the builder still makes a correct row from
        // new fields.
        builder.clear();
        builder.appendField(u"after");
        EXPECT_EQ(builder.makeRow()->fields(), QStringList({"after"}));
    }
}
