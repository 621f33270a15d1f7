// Columns as a read makes them: numbered, holding their storage index only
// until a setting is changed, and made together for many fields.
#include "tabwright/application/Document/CSVTableColumn.h"

#include <gtest/gtest.h>

using namespace tabwright;

TEST(CSVTableColumnTest, NumberedColumnsReadAsColumnsWithTheirSettingsGiven)
{
    const CSVTableColumnPointer numbered = CSVTableColumn::numberedColumnForStorageIndex(7);
    const CSVTableColumnPointer given = CSVTableColumn::tableColumnWithNameIdentifierWidthContentAlignment(
        "8", "7", 200, CSVTableColumn::LeftAlignment);
    for (const CSVTableColumnPointer &column : {numbered, given}) {
        EXPECT_EQ(column->identifier(), "7");
        EXPECT_EQ(column->storageIndex(), 7);
        EXPECT_EQ(column->title(), "8");
        EXPECT_EQ(column->width(), 200);
        EXPECT_EQ(column->minWidth(), 20);
        EXPECT_EQ(column->contentAlignment(), CSVTableColumn::LeftAlignment);
        EXPECT_EQ(column->headerAlignment(), CSVTableColumn::CenterAlignment);
        EXPECT_TRUE(column->isEditable());
    }
    // A plain column names nothing.
    CSVTableColumn plain;
    EXPECT_TRUE(plain.identifier().isNull());
    EXPECT_TRUE(plain.title().isNull());
    EXPECT_EQ(plain.storageIndex(), NotFound);
}

TEST(CSVTableColumnTest, ANewIdentifierKeepsTheTitleShown)
{
    struct Case
    {
        QString identifier;
        qint64 storageIndex;
        QString title;
    };
    const Case cases[] = {
        {"3", 3, "4"},                                  // the same index: still numbered
        {"12", 12, "4"},                                // another index: the number shown stays
        {"012", 12, "4"},                               // not the index in decimal: kept as given
        {CSVTableColumn::RowTitleIdentifier, NotFound, "4"},
    };
    for (const Case &c : cases) {
        const CSVTableColumnPointer column = CSVTableColumn::numberedColumnForStorageIndex(3);
        column->setIdentifier(c.identifier);
        EXPECT_EQ(column->identifier(), c.identifier);
        EXPECT_EQ(column->storageIndex(), c.storageIndex) << c.identifier.toStdString();
        EXPECT_EQ(column->title(), c.title) << c.identifier.toStdString();
    }
}

TEST(CSVTableColumnTest, ColumnsMadeTogetherAreColumnsOfTheirOwn)
{
    CSVTableColumnArray columns = CSVTableColumn::numberedColumnsForStorageIndexes(1000);
    ASSERT_EQ(columns.size(), 1000);
    EXPECT_TRUE(CSVTableColumn::numberedColumnsForStorageIndexes(0).isEmpty());
    columns.at(500)->setWidth(80);
    columns.at(500)->setTitle("Price");
    for (const qsizetype index : {0, 499, 500, 501, 999}) {
        EXPECT_EQ(columns.at(index)->storageIndex(), index);
        EXPECT_EQ(columns.at(index)->title(), index == 500 ? QString("Price") : QString::number(index + 1));
        EXPECT_EQ(columns.at(index)->width(), index == 500 ? 80 : 200);
    }
    EXPECT_NE(columns.at(1).get(), columns.at(2).get());
    // One column kept keeps what it shows when the others are gone.
    const CSVTableColumnPointer kept = columns.at(500);
    columns.clear();
    EXPECT_EQ(kept->title(), "Price");
    EXPECT_EQ(kept->identifier(), "500");
}
