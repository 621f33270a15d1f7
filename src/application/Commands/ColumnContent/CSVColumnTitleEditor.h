// The in-place editor of a column title: a field with Cancel and OK in a
// callout window that points at the column's header. Return sets the title
// (undoable), Escape or Cancel leaves it. One editor at a time per document:
// while it is open the document's attachedWindow() is its callout, which
// keeps every other document command disabled.
// States: closed, or open on one column (held, so removing the column while
// the editor is open leaves nothing dangling). One per document window, a
// child of the window; the document is not owned.
#pragma once

#include "tabwright/application/Document/CSVDocument.h"
#include "tabwright/platform/CalloutWindow.h"

#include <QHeaderView>
#include <QObject>
#include <QPointer>

#include <functional>

class QLineEdit;

class CSVColumnTitleEditor : public QObject
{
    Q_OBJECT
public:
    CSVColumnTitleEditor(CSVDocument *document, QWidget *window);
    ~CSVColumnTitleEditor() override;

    // The table's header, whose section the callout points at; may be null
    // (then it points at the window's top-left corner).
    void setHeaderView(QHeaderView *headerView) { m_headerView = headerView; }
    // Told the callout when the editor opens and null when it closes.
    void setAttachedWindowHandler(std::function<void(QWidget *attachedWindow)> handler)
    {
        m_attachedWindowHandler = std::move(handler);
    }

    // Opens the editor on `column` unless one is open already or the
    // document is read-only.
    void showTitleEditWindowForTableColumn(const CSVTableColumnPointer &column);
    // Closes the editor; tag 1 sets the title first.
    void abortActionForShowTitleEditWindow(qint64 tag);

    bool isOpen() const { return m_attachedWindow; }
    tabwright::CalloutWindow *attachedWindow() const { return m_attachedWindow; }
    QLineEdit *editHeaderTitleField() const { return m_field; }
    CSVTableColumnPointer editedTableColumn() const { return m_editedTableColumn; }

private:
    QWidget *makeEditorView();
    // The centre of the column's header section in window coordinates and
    // half the header's height: where the arrow points, and from how far.
    std::pair<QPoint, int> anchorForColumn(const CSVTableColumnPointer &column) const;

    QPointer<CSVDocument> m_document;
    QPointer<QWidget> m_window;
    QPointer<QHeaderView> m_headerView;
    QPointer<tabwright::CalloutWindow> m_attachedWindow;
    QLineEdit *m_field = nullptr; // lives in the callout
    CSVTableColumnPointer m_editedTableColumn;
    std::function<void(QWidget *)> m_attachedWindowHandler;
};
