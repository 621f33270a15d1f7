// The commands that change the content or the presentation of columns:
// convert case, trim or empty fields; fill with a text or a number series;
// merge columns; edit a title in place; set the alignment; fit the widths;
// shift or rotate the fields of the selected rows. Content changes are one
// undoable step each, named with an undo action key; alignment and widths
// are presentation and not undoable. Fill, convert and merge walk every row
// of the document, also those the search filter hides.
// One per document window; a child of that window, it works on a document
// it does not own, through the document's display. Sheets are kept.
#pragma once

#include "tabwright/application/Document/CSVDocument.h"

#include <QObject>
#include <QPointer>
#include <QTableView>

#include <functional>

class CSVColumnTitleEditor;
class CSVFillColumnsSheet;
class CSVMergeColumnsSheet;

class CSVColumnContentCommands : public QObject
{
    Q_OBJECT
public:
    CSVColumnContentCommands(CSVDocument *document, QWidget *window);
    ~CSVColumnContentCommands() override;

    // The table that shows the document, its model's columns in the order of
    // the document's tableColumns(): its header is where the title editor
    // points, and its cells are what the widths are fitted to.
    void setTableView(QTableView *tableView);

    // Tag 0 upper case, 1 lower case, 2 capitalized, 3 trimmed, 99 emptied.
    void convertColumnContent(qint64 tag);
    void fillSelectedColumns();
    void abortActionFillSelectedColumns(qint64 tag);
    // The title editor on the last selected column, or on `column`.
    void editTitleOfSelectedColumn();
    void showTitleEditWindowForTableColumn(const CSVTableColumnPointer &column);
    void abortActionForShowTitleEditWindow(qint64 tag);
    void mergeSelectedColumns();
    void abortMergeSelectedColumns(qint64 tag);
    // Tag 0 left, 1 right, 2 centre.
    void setAlignmentForSelectedColumns(qint64 tag);
    void adjustWidthForSelectedTableColumns();
    void adjustWidthForAllTableColumns();
    // Tag 0 one column left, any other tag right.
    void shiftContent(qint64 tag);
    void rotateContent(qint64 tag);

    CSVFillColumnsSheet *fillColumnsWindow();
    CSVMergeColumnsSheet *mergeWindow();
    CSVColumnTitleEditor *titleEditor() const { return m_titleEditor; }

private:
    void nameUndoAction(const QString &key);
    // Writes every field of the selected columns in every row with what
    // `newField` answers for it, as one undo step named `undoKey`; `rowDone`
    // (may be empty) runs after each row.
    void rewriteSelectedColumns(const std::function<QString(const QString &old)> &newField,
                                const std::function<void()> &rowDone, const QString &undoKey);
    // Replaces the selected rows by copies whose visible fields went through
    // `move`, from the last selected row to the first.
    void moveContent(const std::function<QStringList(const QStringList &)> &move, const QString &undoKey);
    void fillColumns();
    void mergeColumns();
    // Each column takes the width its widest cell needs, also in the model.
    void adjustWidthForTableColumns(const CSVTableColumnArray &columns);

    QPointer<CSVDocument> m_document;
    QPointer<QWidget> m_window;
    QPointer<CSVFillColumnsSheet> m_fillColumnsWindow;
    QPointer<CSVMergeColumnsSheet> m_mergeWindow;
    CSVColumnTitleEditor *m_titleEditor;
    QPointer<QTableView> m_tableView;
};
