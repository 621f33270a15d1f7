/*
 * Feeds a QHeaderView a model's rows a chunk at a time. RowCountInSteps is a one-column model that
 * reports only the first m_shown rows of its source and forwards header data. RowSectionsInSteps
 * installs it as its own model and, on rowsLeftToShow, runs a zero-interval timer that grows
 * m_shown one step per event-loop turn until all rows are held. Any structural change of the
 * source first shows every row, so the source's row numbers hold unchanged here.
 */
#include "tabwright/application/Window/RowSectionsInSteps.h"

#include <QItemSelectionModel>
#include <QTimer>

#include <algorithm>

namespace {
// Shared by every header in the process; setRowsPerStep changes it for all of them.
int g_rowsPerStep = RowSectionsInSteps::DefaultRowsPerStep;
} // namespace

RowCountInSteps::RowCountInSteps(QObject *parent) : QAbstractItemModel(parent) {}

void RowCountInSteps::setSourceModel(QAbstractItemModel *source)
{
    // The reset brackets the swap of source, connections and count, so the header never sees a
    // half-set state.
    beginResetModel();
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_source = source;
    // E.g. a source of 10,000,000 rows at the default step of 524,288 starts with 524,288 rows
    // shown.
    m_shown = std::min(sourceRows(), RowSectionsInSteps::rowsPerStep());
    connectSource();
    endResetModel();
    // This signal starts the header's step timer.
    if (!holdsAllRows())
        emit rowsLeftToShow();
}

bool RowCountInSteps::showMoreRows(int rows)
{
    // E.g. 1,000,000 source rows with 524,288 shown: a step of 524,288 adds 475,712 and returns
    // false, which stops the timer.
    const int more = std::min(rows, sourceRows() - m_shown);
    if (more > 0) {
        beginInsertRows({}, m_shown, m_shown + more - 1);
        m_shown += more;
        endInsertRows();
    }
    return !holdsAllRows();
}

QModelIndex RowCountInSteps::index(int row, int column, const QModelIndex &parent) const
{
    // Only column 0 of rows below m_shown has an index; the header needs nothing more.
    return !parent.isValid() && row >= 0 && row < m_shown && column == 0 ? createIndex(row, column) : QModelIndex();
}

QVariant RowCountInSteps::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Section numbers pass through unchanged, since the shown rows are the source's first rows.
    return m_source ? m_source->headerData(section, orientation, role) : QVariant();
}

// Every change of the source's rows is passed on as it comes, once all its
// rows are shown: a change seldom comes before, and its indexes are the
// source's.
void RowCountInSteps::connectSource()
{
    if (!m_source)
        return;
    QAbstractItemModel *source = m_source;
    const auto atTop = [](const QModelIndex &parent) { return !parent.isValid(); };
    m_connections << connect(source, &QAbstractItemModel::modelAboutToBeReset, this,
                             [this] { beginResetModel(); });
    m_connections << connect(source, &QAbstractItemModel::modelReset, this, [this] {
        m_shown = std::min(sourceRows(), RowSectionsInSteps::rowsPerStep());
        endResetModel();
        if (!holdsAllRows())
            emit rowsLeftToShow();
    });
    m_connections << connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this,
                             [this, atTop](const QModelIndex &parent, int first, int last) {
                                 if (!atTop(parent))
                                     return;
                                 // The insert's positions are the source's and may lie past
                                 // m_shown, so all rows are shown first; the source's count is
                                 // still the old one here.
                                 showAllRows();
                                 beginInsertRows({}, first, last);
                             });
    m_connections << connect(source, &QAbstractItemModel::rowsInserted, this,
                             [this, atTop](const QModelIndex &parent, int first, int last) {
                                 if (!atTop(parent))
                                     return;
                                 // Adds the inserted count so m_shown again equals the source's
                                 // row count.
                                 m_shown += last - first + 1;
                                 endInsertRows();
                             });
    m_connections << connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                             [this, atTop](const QModelIndex &parent, int first, int last) {
                                 if (!atTop(parent))
                                     return;
                                 showAllRows();
                                 beginRemoveRows({}, first, last);
                             });
    m_connections << connect(source, &QAbstractItemModel::rowsRemoved, this,
                             [this, atTop](const QModelIndex &parent, int first, int last) {
                                 if (!atTop(parent))
                                     return;
                                 // Keeps m_shown equal to the source's count after the removal,
                                 // all rows having been shown beforehand.
                                 m_shown -= last - first + 1;
                                 endRemoveRows();
                             });
    m_connections << connect(source, &QAbstractItemModel::rowsAboutToBeMoved, this,
                             [this, atTop](const QModelIndex &from, int first, int last, const QModelIndex &to,
                                           int destination) {
                                 if (!atTop(from) || !atTop(to))
                                     return;
                                 showAllRows();
                                 beginMoveRows({}, first, last, {}, destination);
                             });
    m_connections << connect(source, &QAbstractItemModel::rowsMoved, this,
                             [this, atTop](const QModelIndex &from, int, int, const QModelIndex &to, int) {
                                 // Ends a move only when the matching about-to-move handler began
                                 // one, by the same top-level test.
                                 if (atTop(from) && atTop(to))
                                     endMoveRows();
                             });
    m_connections << connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] {
        showAllRows();
        emit layoutAboutToBeChanged();
    });
    m_connections << connect(source, &QAbstractItemModel::layoutChanged, this, [this] {
        // Keeps the header's count equal to the source's after the layout change.
        m_shown = sourceRows();
        emit layoutChanged();
    });
    m_connections << connect(source, &QAbstractItemModel::headerDataChanged, this, &QAbstractItemModel::headerDataChanged);
}

RowSectionsInSteps::RowSectionsInSteps(QWidget *parent)
    : QHeaderView(Qt::Vertical, parent), m_rows(new RowCountInSteps(this)), m_steps(new QTimer(this))
{
    // As the table's own row header is.
    setSectionsClickable(true);
    setHighlightSections(true);
    m_steps->setInterval(0);
    // A zero interval makes each timeout one step per turn of the event loop.
    connect(m_rows, &RowCountInSteps::rowsLeftToShow, m_steps, qOverload<>(&QTimer::start));
    connect(m_steps, &QTimer::timeout, this, [this] {
        if (!m_rows->showMoreRows(rowsPerStep()))
            m_steps->stop();
    });
}

void RowSectionsInSteps::setModel(QAbstractItemModel *model)
{
    m_rows->setSourceModel(model);
    // The header sees the stepping model, never the source itself; a null model clears it.
    QHeaderView::setModel(model ? m_rows : nullptr);
}

void RowSectionsInSteps::setSelectionModel(QItemSelectionModel *selectionModel)
{
    // A selection model of any other model is ignored, leaving the header's current one in place.
    if (!selectionModel || selectionModel->model() == m_rows)
        QHeaderView::setSelectionModel(selectionModel);
}

void RowSectionsInSteps::setRowsPerStep(int rows)
{
    // At least 1: with 0, showMoreRows would add nothing yet keep reporting rows left, and the
    // timer would never stop.
    g_rowsPerStep = std::max(1, rows);
}

int RowSectionsInSteps::rowsPerStep()
{
    return g_rowsPerStep;
}
