// The open assistant's preview table: the rows of a CSVPreview, one column per
// field index up to the longest row, titled by the header row or numbered from
// 1. Its columns are editable, as the document's are, but it takes no value:
// text typed into a cell is dropped and the file's rows stay as read. Cells
// beyond a short row's end show the "undefined" text. Owned by the assistant
// window.
#pragma once

#include "tabwright/application/OpenAssistant/CSVPreview.h"

#include <QAbstractTableModel>

class CSVPreviewModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // Header fields this long or longer are cut to TitlePrefixLength characters.
    static constexpr qsizetype LongTitleLength = 257;
    static constexpr qsizetype TitlePrefixLength = 100;

    explicit CSVPreviewModel(QObject *parent = nullptr);

    const CSVPreview &preview() const { return m_preview; }
    void setPreview(CSVPreview preview);

    // The title of column `column`: the header field, else (no header row, or
    // one shorter than the column) the number column + 1.
    QString columnTitle(qsizetype column) const;
    // The field, or the text of "LSUndefinedContent" beyond the row's end.
    QString field(qsizetype row, qsizetype column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    CSVPreview m_preview;
    QString m_undefinedContent;
};
