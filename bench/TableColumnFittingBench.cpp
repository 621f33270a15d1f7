// Times fitting table columns to their content over a million rows of ten
// text fields, read through data() and then handed over directly as a text
// source. Half the columns hold words that may form a ligature ("field").
// Run by hand:
//   QT_QPA_PLATFORM=offscreen TableColumnFittingBench [rows]
#include "tabwright/AppKitExtensions/TableViewExtensions/BRTColumnTextSource.h"
#include "tabwright/AppKitExtensions/TableViewExtensions/BRTTableViewExtensionCat.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QTableView>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Reads the rows by reference, so the vector must outlive the model; only the display and edit
// roles answer.
class RowsModel : public QAbstractTableModel
{
public:
    explicit RowsModel(const std::vector<QStringList> &rows) : m_rows(rows) {}
    // A valid parent gets no children: the model is a flat table of ten columns.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 10; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return {};
        // Row and column are used unchecked and must lie within the table.
        return m_rows[size_t(index.row())].at(index.column());
    }

protected:
    const std::vector<QStringList> &m_rows;
};

// Also a column text source, so the fitting can take texts straight from the rows instead of going
// through data() cell by cell.
class TextSourceRowsModel : public RowsModel, public BRTColumnTextSource
{
public:
    using RowsModel::RowsModel;
    bool columnShowsPlainText(int) const override { return true; }
    void copyDisplayTexts(int column, int firstRow, std::span<QStringView> texts) const override
    {
        // The views point into the stored strings and stay valid only while rows lives; firstRow
        // plus texts.size() must not pass the last row.
        for (size_t i = 0; i < texts.size(); ++i)
            texts[i] = m_rows[size_t(firstRow) + i].at(column);
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int rowCount = argc > 1 ? std::atoi(argv[1]) : 1000000;
    std::vector<QStringList> rows;
    rows.reserve(size_t(rowCount));
    for (int i = 0; i < rowCount; ++i) {
        QStringList row;
        for (int f = 0; f < 10; ++f)
            row.append((f % 2 ? QStringLiteral("value %1 of field %2") : QStringLiteral("value %1 in column %2"))
                           .arg(qint64(i) * 7919 % rowCount)
                           .arg(f));
        rows.push_back(std::move(row));
    }
    RowsModel model(rows);
    QTableView table;
    table.setModel(&model);

    QElapsedTimer clock;
    clock.start();
    BRTTableViewExtensionCat::adjustWidthForTableColumns(table, {2});
    // restart answers the time since the last start and starts again, so each figure covers just
    // the call before it.
    std::printf("one column of %d rows (\"value 123 in column 2\"): %lld ms\n", rowCount, qint64(clock.restart()));
    BRTTableViewExtensionCat::adjustWidthForTableColumns(table, {3});
    std::printf("one column of %d rows (\"value 123 of field 3\", a word with a ligature): %lld ms\n", rowCount,
                qint64(clock.restart()));
    BRTTableViewExtensionCat::adjustWidthForTableColumns(table, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    std::printf("ten columns of %d rows: %lld ms\n", rowCount, qint64(clock.restart()));

    // A second model over the same rows: the same ten-column fitting, now with texts handed over,
    // gives a figure to set beside the one before.
    TextSourceRowsModel sourceModel(rows);
    table.setModel(&sourceModel);
    clock.restart();
    BRTTableViewExtensionCat::adjustWidthForTableColumns(table, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    std::printf("ten columns of %d rows, texts handed over: %lld ms\n", rowCount, qint64(clock.restart()));
    return 0;
}
