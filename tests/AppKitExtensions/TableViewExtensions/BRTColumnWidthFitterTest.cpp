#include "tabwright/AppKitExtensions/TableViewExtensions/BRTColumnTextSource.h"
#include "tabwright/AppKitExtensions/TableViewExtensions/BRTColumnWidthFitter.h"
#include "TestSupport.h"

#include <QAbstractItemDelegate>
#include <QAbstractTableModel>
#include <QFont>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// One column per list of texts; offers them as a text source or only
// through data(), so that both ways of reading a column are fitted.
class ColumnsModel : public QAbstractTableModel, public BRTColumnTextSource
{
public:
    ColumnsModel(const QList<QStringList> &columns, bool offersTexts) : m_columns(columns), m_offersTexts(offersTexts)
    {
        for (const QStringList &column : columns)
            m_rowCount = std::max(m_rowCount, int(column.size()));
    }
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_rowCount; }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_columns.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        return text(index.row(), index.column()).toString();
    }
    bool columnShowsPlainText(int) const override { return m_offersTexts; }
    void copyDisplayTexts(int column, int firstRow, std::span<QStringView> texts) const override
    {
        for (size_t i = 0; i < texts.size(); ++i)
            texts[i] = text(firstRow + int(i), column);
    }

private:
    // Shorter columns end in empty cells.
    QStringView text(int row, int column) const
    {
        const QStringList &texts = m_columns.at(column);
        return row < texts.size() ? QStringView(texts.at(row)) : QStringView();
    }

    const QList<QStringList> m_columns;
    const bool m_offersTexts;
    int m_rowCount = 0;
};

using Table = TestSupport::MeasuredTableView;

QStringList repeated(const QStringList &texts, int times)
{
    QStringList all;
    for (int i = 0; i < times; ++i)
        all += texts;
    return all;
}

QStringList numbered(const QString &pattern, int count)
{
    QStringList texts;
    for (int i = 0; i < count; ++i)
        texts.append(pattern.arg(qint64(i) * 7919 % 100000));
    return texts;
}

} // namespace

// Whatever a column holds, fitting finds what asking the delegate for every
// cell's size finds, in fonts that sum, shape or space their text.
TEST(ColumnWidthFitter, WidthsAreThoseOfMeasuringEveryCell)
{
    const QList<QStringList> columns = {
        {"AV", "To", "Ta.", "AVAVAVAV", "VA", "LT yT Ty", "WAWA To"},             // kerned pairs
        {"iiiiiiii", "WWW", "llllllllllll", "MM", "1111111"},                   // longest is not widest
        {"AVAVAVAVAV", "AAAAAAAAAb", "AVAVAVAVAV"}, // the largest sum of advances is not the widest
        {"IIIIIItttt", "-J-J-J-J-J"},               // kerning that widens ("-J")
        {"fi", "ffl", "office", "baffle affluent", "fjord flow", "fi fl ff"},    // ligatures
        {"東京都", "Ελλάδα", "Müller", "naïve café", "emoji \U0001F600", "e\u0301"}, // other scripts
        {"short\nthe much longer second line", "one", "a\u2028bb\u2028ccc", "\n\n", "crlf\r\nends"}, // line breaks
        {"", "", ""},                                                             // empty cells
        {"x"},                                                                    // then empty cells
        repeated({"Delivered to the back door", "Anna", "東京都", "AB-12345-X"}, 50), // repeated values
        numbered(QStringLiteral("value %1 in column 2"), 500),                   // equal widths, tied bounds
        numbered(QStringLiteral("value %1 of field 3"), 500),                    // and with a ligature
    };
    QFont letterSpaced("DejaVu Sans", 10);
    letterSpaced.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    QFont italic("DejaVu Serif", 13);
    italic.setItalic(true);
    for (const QFont &font : {QFont(), italic, letterSpaced}) {
        for (const bool offersTexts : {true, false}) {
            ColumnsModel model(columns, offersTexts);
            Table table;
            table.setFont(font);
            table.setModel(&model);
            QList<int> all;
            for (int column = 0; column < columns.size(); ++column)
                all.append(column);
            const QList<int> widths = BRTColumnWidthFitter(table).widestCellWidths(all);
            for (int column = 0; column < columns.size(); ++column) {
                EXPECT_EQ(widths[column], table.widestDelegateWidth(column))
                    << "column " << column << " in " << font.toString().toStdString() << ", texts offered "
                    << offersTexts;
            }
        }
    }
}

// A delegate that wants the same room for every cell it draws.
class FixedWidthDelegate : public QAbstractItemDelegate
{
public:
    explicit FixedWidthDelegate(int width) : m_width(width) {}
    void paint(QPainter *, const QStyleOptionViewItem &, const QModelIndex &) const override {}
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return {m_width, 10}; }

private:
    int m_width;
};

// The view gives a row's own delegate the cells of that row, before the
// column's; fitting asks the same delegate the view draws with.
TEST(ColumnWidthFitter, ARowDelegateComesBeforeTheColumnDelegate)
{
    for (const bool offersTexts : {true, false}) {
        ColumnsModel model({{"short", "text", "cells"}, {"a", "b", "c"}}, offersTexts);
        Table table;
        table.setModel(&model);
        FixedWidthDelegate wide(321);
        FixedWidthDelegate narrow(7);
        table.setItemDelegateForRow(1, &wide);
        table.setItemDelegateForColumn(1, &narrow);
        const QList<int> widths = BRTColumnWidthFitter(table).widestCellWidths({0, 1});
        EXPECT_EQ(widths, (QList<int>{321, 321})) << "texts offered " << offersTexts;
        EXPECT_EQ(widths, (QList<int>{table.widestDelegateWidth(0), table.widestDelegateWidth(1)}));
    }
}

TEST(ColumnWidthFitter, CellsThatCannotBeatTheWidestAreNotMeasured)
{
    QStringList texts = numbered(QStringLiteral("%1"), 1000);
    texts.insert(500, QStringLiteral("a much longer cell than all the others"));
    for (const bool offersTexts : {true, false}) {
        ColumnsModel model({texts}, offersTexts);
        Table table;
        table.setModel(&model);
        BRTColumnWidthFitter fitter(table);
        EXPECT_EQ(fitter.widestCellWidths({0}), QList<int>{table.widestDelegateWidth(0)});
        EXPECT_LT(fitter.measuredCount(), 10) << "texts offered " << offersTexts;
    }

    ColumnsModel empty({}, true);
    Table table;
    table.setModel(&empty);
    BRTColumnWidthFitter fitter(table);
    EXPECT_EQ(fitter.widestCellWidths({0}), QList<int>{0});
    EXPECT_EQ(fitter.measuredCount(), 0);
}
