// The table's row header (hidden: the ruler beside the table numbers the
// rows), which takes its rows in steps. Qt's header keeps an entry for every
// row and fills them all at once when it gets a model: for ten million rows
// that held the window up for a second or more before it showed. This one
// takes the first step's rows at once, which is far more than a window shows,
// and the rest a step per turn of the event loop. A change of the rows while
// it grows, or a scroll to a row it does not hold yet, takes the rest at once.
#pragma once

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QPointer>

class QTimer;

// The rows of a model as the header sees them: the first `shownRows()`.
class RowCountInSteps : public QAbstractItemModel
{
    Q_OBJECT
public:
    explicit RowCountInSteps(QObject *parent = nullptr);

    void setSourceModel(QAbstractItemModel *source);
    int shownRows() const { return m_shown; }
    bool holdsAllRows() const { return m_shown == sourceRows(); }
    // Shows up to `rows` more; whether any are left.
    bool showMoreRows(int rows);
    void showAllRows() { showMoreRows(sourceRows() - m_shown); }

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &) const override { return {}; }
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_shown; }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 1; }
    QVariant data(const QModelIndex &, int) const override { return {}; }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    // The source was set or reset and holds rows not shown yet.
    void rowsLeftToShow();

private:
    int sourceRows() const { return m_source ? m_source->rowCount() : 0; }
    void connectSource();

    QPointer<QAbstractItemModel> m_source;
    QList<QMetaObject::Connection> m_connections;
    int m_shown = 0;
};

class RowSectionsInSteps : public QHeaderView
{
    Q_OBJECT
public:
    // About 20-50 ms of a header's work on a busy machine.
    static constexpr int DefaultRowsPerStep = 1 << 19;
    explicit RowSectionsInSteps(QWidget *parent = nullptr);

    // The table's model: the header follows it through its own.
    void setModel(QAbstractItemModel *model) override;
    // Only a selection of the header's own rows (the table's is of its model).
    void setSelectionModel(QItemSelectionModel *selectionModel) override;

    bool holdsAllRows() const { return m_rows->holdsAllRows(); }
    void takeAllRows() { m_rows->showAllRows(); }

    // For tests: how many rows a step takes.
    static void setRowsPerStep(int rows);
    static int rowsPerStep();

private:
    RowCountInSteps *m_rows;
    // A timer, not a queued call: queued calls that queue the next would
    // all run before the loop draws or reads input again.
    QTimer *m_steps;
};
