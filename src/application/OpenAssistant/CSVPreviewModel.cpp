/*
 * Serves a CSVPreview to Qt views as a flat table. Row and column counts come straight from the
 * preview. Display text and header titles pass through CellDisplayText, while the edit role hands
 * out the raw field.
 */
#include "tabwright/application/OpenAssistant/CSVPreviewModel.h"

#include "tabwright/application/Window/CellDisplayText.h"
#include "tabwright/platform/StringsTable.h"

using namespace tabwright;

CSVPreviewModel::CSVPreviewModel(QObject *parent)
    : QAbstractTableModel(parent)
    , m_undefinedContent(localizedString(QStringLiteral("LSUndefinedContent")))
{
}

void CSVPreviewModel::setPreview(CSVPreview preview)
{
    // The model is reset, not updated row by row, because the rows and the column count are
    // replaced together.
    beginResetModel();
    m_preview = std::move(preview);
    endResetModel();
}

QString CSVPreviewModel::columnTitle(qsizetype column) const
{
    if (m_preview.firstRow && column < m_preview.firstRow->size()) {
        const QString &title = m_preview.firstRow->at(column);
        // A title of 257 or more code units shows its first 100, or 99 when the 100th is a high
        // surrogate.
        return title.size() >= LongTitleLength ? textPrefix(title, TitlePrefixLength) : title;
    }
    // Also the columns beyond the end of a short header row.
    return QString::number(column + 1);
}

QString CSVPreviewModel::field(qsizetype row, qsizetype column) const
{
    const QStringList &fields = m_preview.rows.at(row);
    return column < fields.size() ? fields.at(column) : m_undefinedContent;
}

int CSVPreviewModel::rowCount(const QModelIndex &parent) const
{
    // Only the root has children, as the table is flat.
    return parent.isValid() ? 0 : int(m_preview.rows.size());
}

int CSVPreviewModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_preview.numberOfColumns);
}

QVariant CSVPreviewModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::EditRole) {
        const QStringList &fields = m_preview.rows.at(index.row());
        // Past a row's end the edit role gives an empty string, unlike the display role, which
        // shows the undefined text.
        return index.column() < fields.size() ? fields.at(index.column()) : QString();
    }
    if (role != Qt::DisplayRole)
        return {};
    return CellDisplayText::shownText(field(index.row(), index.column()));
}

Qt::ItemFlags CSVPreviewModel::flags(const QModelIndex &index) const
{
    // setData() is not overridden: an edit ends without a change.
    return QAbstractTableModel::flags(index) | (index.isValid() ? Qt::ItemIsEditable : Qt::NoItemFlags);
}

QVariant CSVPreviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return CellDisplayText::shownText(columnTitle(section));
}
