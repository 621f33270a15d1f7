#include "CSVPasteboardCommands.h"

#include "../ColumnMenu/CSVColumnContextMenu.h"
#include "CSVDocument.h"
#include "CSVDocumentPasteboard.h"
#include "CSVDocumentWindow.h"
#include "CSVTableView.h"
#include "StringsTable.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QObject>

namespace {

// The column menu of one window, living as long as the window.
class WindowColumnMenu : public QObject, public CSVColumnMenuTarget
{
public:
    explicit WindowColumnMenu(CSVDocumentWindow &window) : QObject(&window), m_window(window), m_menu(*this) {}

    void show(qint64 visibleIndex, const QPoint &globalPosition)
    {
        m_menu.showContextMenuForTableHeaderView(m_window.headerView(), visibleIndex,
                                                 m_window.mapFromGlobal(globalPosition));
    }

    bool isTitleEditorOpen() const override { return m_window.attachedWindow() != nullptr; }
    void selectColumnAlone(qint64 visibleIndex) override
    {
        m_window.tableView()->selectColumnIndexes(IndexSet(visibleIndex), false);
        m_window.updateActionStates();
    }
    bool validateAction(const QString &actionName, qint64 tag) const override
    {
        return m_window.validateAction(actionName, tag);
    }
    void performAction(const QString &actionName, qint64 tag) override { m_window.performAction(actionName, tag); }

private:
    CSVDocumentWindow &m_window;
    CSVColumnContextMenu m_menu;
};

void showDocumentFromPasteboard()
{
    CSVDocument *document = CSVDocumentPasteboard::initWithDataFromGeneralPasteboard().release();
    QObject::connect(document, &Document::closed, document, &QObject::deleteLater);
    CSVDocumentWindow::makeWindowForDocument(document)->show();
}

} // namespace

void installPasteboardCommands(CSVDocumentWindow &window)
{
    CSVDocument *document = window.document();
    window.setActionHandler(QStringLiteral("copy"), [document](qint64) { CSVDocumentPasteboard::copy(*document); });
    window.setActionHandler(QStringLiteral("cut"), [document](qint64) { CSVDocumentPasteboard::cut(*document); });
    window.setActionHandler(QStringLiteral("paste"), [document](qint64) { CSVDocumentPasteboard::paste(*document); });
    for (const QString &actionName : {QStringLiteral("copy"), QStringLiteral("cut")}) {
        window.setActionValidator(actionName,
                                  [document](qint64) { return CSVDocumentPasteboard::validateCopyOrCut(*document); });
    }
    window.setActionValidator(QStringLiteral("paste"),
                              [document](qint64) { return CSVDocumentPasteboard::validatePaste(*document); });
    // Paste follows what other programs put on the clipboard.
    QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, &window,
                     [&window] { window.updateActionStates(); });
    window.addCommand(QStringLiteral("File"), QStringLiteral("newDocumentFromPasteboard"),
                      localizedString(QStringLiteral("LSMenuNewDocumentFromPasteboard")),
                      [](qint64) { showDocumentFromPasteboard(); });

    auto *columnMenu = new WindowColumnMenu(window);
    window.setHeaderContextMenuHandler(
        [columnMenu](const CSVTableColumnPointer &, qint64 visibleIndex, const QPoint &globalPosition) {
            columnMenu->show(visibleIndex, globalPosition);
        });
}
