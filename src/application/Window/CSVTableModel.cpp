/*
 * Serves a document's shown rows and table columns to Qt views as a flat table, reading every
 * field from the document when asked and keeping only the row and column counts the views were
 * last told of. The refresh methods move those counts inside begin/end insert, remove and move
 * pairs, so the counts change only between such calls. copyDisplayTexts hands out views into the
 * rows' own text, with one-line copies of multi-line fields cached by text pointer; the row
 * refreshes and reloadColumns drop that cache. The colour switch and the missing-field text are
 * read at construction and again through reloadSettings.
 */
#include "tabwright/application/Window/CSVTableModel.h"

#include "tabwright/application/Defaults/ApplicationDefaults.h"
#include "tabwright/application/Document/CSVDocument.h"
#include "tabwright/application/Document/CSVFieldDisplay.h"
#include "tabwright/application/ColourRules/CSVRulesManager.h"
#include "tabwright/application/Window/CellDisplayText.h"
#include "tabwright/platform/StringsTable.h"
#include "tabwright/platform/UndoManager.h"
#include "tabwright/platform/UserDefaults.h"

#include <QBrush>

using namespace tabwright;

namespace {

// Any value other than right or centre falls to left; every result is vertically centred.
Qt::Alignment alignmentForContent(qint64 contentAlignment)
{
    switch (contentAlignment) {
    case CSVTableColumn::RightAlignment:
        return Qt::AlignRight | Qt::AlignVCenter;
    case CSVTableColumn::CenterAlignment:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

} // namespace

CSVTableModel::CSVTableModel(CSVDocument *document, QObject *parent)
    : QAbstractTableModel(parent), m_document(document)
{
    // The counts start at what the document holds now; later changes reach the views only through
    // the refresh methods.
    reloadSettings();
    if (m_document) {
        m_rowCount = int(m_document->displayRowArrays().size());
        m_columnCount = int(m_document->tableColumns().size());
    }
}

QString CSVTableModel::undefinedContentText()
{
    return localizedString(QStringLiteral("LSUndefinedContent"));
}

void CSVTableModel::reloadSettings()
{
    m_drawsBackground = UserDefaults::standardUserDefaults()->boolForKey(TBWDefaultDrawCellBackgroundColorKey);
    m_undefinedContent = undefinedContentText();
}

CSVTableColumnPointer CSVTableModel::tableColumn(int column) const
{
    // Checked against the document's columns, not m_columnCount, so a column the views still count
    // but the document has dropped gives null.
    if (!m_document || column < 0 || column >= m_document->tableColumns().size())
        return {};
    return m_document->tableColumns().at(column);
}

int CSVTableModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: only the invisible root has rows and columns.
    return parent.isValid() ? 0 : m_rowCount;
}

int CSVTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columnCount;
}

QVariant CSVTableModel::data(const QModelIndex &index, int role) const
{
    if (!m_document || !index.isValid())
        return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::BackgroundRole
        && role != Qt::TextAlignmentRole)
        return {};
    const CSVTableColumnPointer column = tableColumn(index.column());
    if (!column)
        return {};
    // Alignment depends on the column alone, so it is answered before any row is looked up.
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(alignmentForContent(column->contentAlignment()));

    const CSVRowArray &rows = m_document->displayRowArrays();
    // The views' count can run ahead of the document's rows until a refresh arrives, so a row past
    // the end gives nothing.
    if (index.row() >= rows.size())
        return {};
    const CSVRow &row = *rows.at(index.row());
    const qint64 storageIndex = column->storageIndex();
    // A row shorter than the storage index has no field there: storage index 5 on a row of 3
    // fields is absent.
    const bool present = storageIndex >= 0 && storageIndex < row.size();

    if (role == Qt::BackgroundRole) {
        if (!m_drawsBackground)
            return {};
        const QColor color = CSVRulesManager::sharedManager()->colorMatchingString(
            present ? row.at(storageIndex) : QStringView());
        // A zero-alpha colour leaves the view's own background.
        if (color.alpha() == 0)
            return {};
        return QBrush(color);
    }
    if (!present)
        return role == Qt::EditRole ? QString() : m_undefinedContent;
    if (role == Qt::DisplayRole)
        return CellDisplayText::shownText(row.at(storageIndex));
    // The edit role gets the raw field, line breaks kept.
    return row.at(storageIndex).toString();
}

bool CSVTableModel::columnShowsPlainText(int column) const
{
    // data() has a text for every row the views know that the document shows.
    return m_document && tableColumn(column) && m_rowCount <= m_document->displayRowArrays().size();
}

void CSVTableModel::copyDisplayTexts(int column, int firstRow, std::span<QStringView> texts) const
{
    // Expects columnShowsPlainText(column) and firstRow + texts.size() within the document's rows;
    // neither is checked here.
    const CSVRowArray &rows = m_document->displayRowArrays();
    const qint64 storageIndex = tableColumn(column)->storageIndex();
    for (size_t i = 0; i < texts.size(); ++i) {
        const CSVRow &row = *rows.at(firstRow + qsizetype(i));
        const bool present = storageIndex >= 0 && storageIndex < row.size();
        texts[i] = present ? CellDisplayText::shownPart(row.at(storageIndex)) : QStringView(m_undefinedContent);
    }
    // Texts lie apart in memory: asking for one a few ahead lets it arrive
    // while the ones before it are looked through.
    constexpr size_t Ahead = 16;
    for (size_t i = 0; i < texts.size(); ++i) {
        if (i + Ahead < texts.size())
            __builtin_prefetch(texts[i + Ahead].data());
        // A missing field is known by pointing at m_undefinedContent itself, which skips the
        // line-break scan.
        if (texts[i].data() == m_undefinedContent.constData() || !CSVFieldDisplay::containsLineBreak(texts[i]))
            continue;
        // Shown in one line: the view points into a copy kept until the rows
        // change.
        auto shown = m_singleLineTexts.constFind(texts[i].data());
        if (shown == m_singleLineTexts.cend())
            shown = m_singleLineTexts.insert(texts[i].data(), CSVFieldDisplay::singleLineText(texts[i]));
        texts[i] = *shown;
    }
}

QVariant CSVTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        // Row numbers are one-based: section 0 shows 1.
        if (role == Qt::DisplayRole)
            return section + 1;
        return {};
    }
    const CSVTableColumnPointer column = tableColumn(section);
    if (!column)
        return {};
    if (role == Qt::DisplayRole)
        return CSVFieldDisplay::containsLineBreak(column->title()) ? CSVFieldDisplay::singleLineText(column->title())
                                                                    : column->title();
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(alignmentForContent(column->headerAlignment()));
    return {};
}

Qt::ItemFlags CSVTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren | Qt::ItemIsDragEnabled;
    // Asked once per row of a column when the header checks a selection, so
    // the column is looked at in place rather than copied.
    if (!m_document || !m_document->isEditable())
        return flags;
    const CSVTableColumnArray &columns = m_document->tableColumns();
    // An editable document still leaves a cell read-only when its column is not editable.
    if (index.column() < columns.size() && columns.at(index.column())->isEditable())
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool CSVTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!m_document || !index.isValid() || role != Qt::EditRole || !m_document->isEditable())
        return false;
    const CSVTableColumnPointer column = tableColumn(index.column());
    const CSVRowArray &rows = m_document->displayRowArrays();
    // A column with a negative storage index has no field to write.
    if (!column || column->storageIndex() < 0 || index.row() >= rows.size())
        return false;
    const CSVRowPointer row = rows.at(index.row());
    const QString text = value.toString();
    // Ending an edit without a change is no edit (and no undo step).
    if (row->field(column->storageIndex()) == text && column->storageIndex() < row->size())
        return true;
    m_document->setStringValueToRowArrayWithColumn(text, row, column->storageIndex());
    // Named after the write, the action name goes to the step that write made.
    m_document->undoManager()->setActionName(localizedString(QStringLiteral("LSUDDataEdited")));
    return true;
}

// ---------------------------------------------------------------------------
// Refreshes

void CSVTableModel::reloadRows()
{
    // Rows may have changed, so a cached pointer may now belong to another field's text.
    m_singleLineTexts.clear();
    const int count = m_document ? int(m_document->displayRowArrays().size()) : 0;
    // Views know 10 rows and the document has 12: rows 10–11 are announced, then all 12 rows are
    // repainted.
    if (count > m_rowCount) {
        beginInsertRows({}, m_rowCount, count - 1);
        m_rowCount = count;
        endInsertRows();
    } else if (count < m_rowCount) {
        beginRemoveRows({}, count, m_rowCount - 1);
        m_rowCount = count;
        endRemoveRows();
    }
    // An empty table sends no dataChanged, since there is no valid corner index.
    if (m_rowCount > 0 && m_columnCount > 0)
        emit dataChanged(index(0, 0), index(m_rowCount - 1, m_columnCount - 1));
}

void CSVTableModel::rowsInsertedAt(const IndexSet &rows)
{
    m_singleLineTexts.clear();
    // Ascending: each range's positions count the rows inserted before it.
    for (const IndexRange &range : rows.ranges()) {
        const int first = int(range.location);
        const int last = int(range.location + range.length - 1);
        // A range starting past the known end cannot be inserted there, so the count is brought in
        // line at once and the remaining ranges are skipped.
        if (first > m_rowCount) {
            reloadRows();
            return;
        }
        beginInsertRows({}, first, last);
        m_rowCount += int(range.length);
        endInsertRows();
    }
}

void CSVTableModel::rowsRemovedAt(const IndexSet &rows)
{
    m_singleLineTexts.clear();
    // Descending: positions are those before any removal.
    const std::vector<IndexRange> &ranges = rows.ranges();
    for (auto it = ranges.crbegin(); it != ranges.crend(); ++it) {
        const int first = int(it->location);
        // Clamped to the known count: a range at 8 of length 5 with 10 rows removes rows 8 to 9.
        const int last = int(std::min<qint64>(it->location + it->length, m_rowCount) - 1);
        if (first >= m_rowCount || last < first)
            continue;
        beginRemoveRows({}, first, last);
        m_rowCount -= last - first + 1;
        endRemoveRows();
    }
    // When the announced removals leave a count unlike the document's, a full reload catches up.
    if (m_document && m_rowCount != m_document->displayRowArrays().size())
        reloadRows();
}

void CSVTableModel::rowsChanged(const IndexSet &rows)
{
    m_singleLineTexts.clear();
    if (m_columnCount == 0 || rows.isEmpty())
        return;
    const qint64 first = rows.firstIndex();
    // One signal spans first to last, unchanged rows in between included; rows past the known
    // count are left out.
    const qint64 last = std::min<qint64>(rows.lastIndex(), m_rowCount - 1);
    // Every changed row lies beyond what the views know, so nothing is sent.
    if (first > last)
        return;
    emit dataChanged(index(int(first), 0), index(int(last), m_columnCount - 1));
}

void CSVTableModel::reloadColumns()
{
    m_singleLineTexts.clear();
    const int count = m_document ? int(m_document->tableColumns().size()) : 0;
    if (count > m_columnCount) {
        beginInsertColumns({}, m_columnCount, count - 1);
        m_columnCount = count;
        endInsertColumns();
    } else if (count < m_columnCount) {
        beginRemoveColumns({}, count, m_columnCount - 1);
        m_columnCount = count;
        endRemoveColumns();
    }
    if (m_columnCount > 0) {
        // Titles are refreshed even when the count stays the same.
        emit headerDataChanged(Qt::Horizontal, 0, m_columnCount - 1);
        if (m_rowCount > 0)
            emit dataChanged(index(0, 0), index(m_rowCount - 1, m_columnCount - 1));
    }
}

void CSVTableModel::columnInserted(int column)
{
    // A single column goes through the plural form with a count of one.
    columnsInserted(column, 1);
}

void CSVTableModel::columnRemoved(int column)
{
    columnsRemoved(column, 1);
}

void CSVTableModel::columnsInserted(int first, int count)
{
    if (count <= 0)
        return;
    beginInsertColumns({}, first, first + count - 1);
    m_columnCount += count;
    endInsertColumns();
}

void CSVTableModel::columnsRemoved(int first, int count)
{
    // A run outside the known columns is dropped without a signal.
    if (first < 0 || count <= 0 || first + count > m_columnCount)
        return;
    beginRemoveColumns({}, first, first + count - 1);
    m_columnCount -= count;
    endRemoveColumns();
}

void CSVTableModel::columnMoved(int from, int to)
{
    // Only moves between two different known columns are announced.
    if (from == to || from < 0 || to < 0 || from >= m_columnCount || to >= m_columnCount)
        return;
    // Qt counts the destination before the move takes the column out.
    beginMoveColumns({}, from, from, {}, to > from ? to + 1 : to);
    // The count is unchanged by a move, so nothing is done between begin and end.
    endMoveColumns();
}

void CSVTableModel::columnTitleChanged(int column)
{
    // A column the views don't know of sends no header change.
    if (column >= 0 && column < m_columnCount)
        emit headerDataChanged(Qt::Horizontal, column, column);
}
