/*
 * Opens and closes the title editor's callout and writes the edited title.
 * showTitleEditWindowForTableColumn builds the view, anchors the callout on the column's header
 * section and reports it to the handler. Every way out, whether a button, Return or Escape, ends
 * in abortActionForShowTitleEditWindow with a tag. That method clears the open state, tells the
 * handler null, and only then sets the title as one undoable step when the tag is OK.
 * m_attachedWindow being non-null is what marks the editor as open.
 */
#include "tabwright/application/Commands/ColumnContent/CSVColumnTitleEditor.h"

#include "tabwright/AppKitExtensions/ViewExtensions/AnyLengthEditors.h"
#include "tabwright/BRTAppKit/BRTSheetPresentation/BRTSheetPresentation.h"
#include "tabwright/platform/CalloutWindow.h"
#include "tabwright/platform/StringsTable.h"
#include "tabwright/platform/Tag.h"
#include "tabwright/platform/UndoManager.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace tabwright;

namespace {

constexpr qint64 kOK = 1;

} // namespace

CSVColumnTitleEditor::CSVColumnTitleEditor(CSVDocument *document, QWidget *window)
    : QObject(window)
    , m_document(document)
    , m_window(window)
{
}

CSVColumnTitleEditor::~CSVColumnTitleEditor()
{
    // Closes a callout that is still open when the editor goes. The QPointer is null if the
    // callout was already destroyed.
    delete m_attachedWindow;
}

QWidget *CSVColumnTitleEditor::makeEditorView()
{
    auto *view = new QWidget;
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(localizedString(QStringLiteral("LSEditColumnTitleLabel")), view));
    // The line edit is passed through takeAnyLength, and the field is what that call answers.
    m_field = AnyLengthEditors::takeAnyLength(new QLineEdit(view));
    m_field->setMinimumWidth(200);
    layout->addWidget(m_field);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    const auto addButton = [&](const QString &key, qint64 tag) {
        auto *button = new QPushButton(localizedString(key), view);
        // The tag stored on the button is read back on click, so both buttons share one route: 0
        // for Cancel, kOK for the title button.
        Tag::setTag(button, tag);
        connect(button, &QPushButton::clicked, this, [this, button] { abortActionForShowTitleEditWindow(Tag::tag(button)); });
        buttons->addWidget(button);
        return button;
    };
    addButton(QStringLiteral("LSSheetCancel"), 0);
    // As the default button, the title button is what Return triggers.
    addButton(QStringLiteral("LSEditColumnTitleButton"), kOK)->setDefault(true);
    layout->addLayout(buttons);
    connect(m_field, &QLineEdit::returnPressed, this, [this] { abortActionForShowTitleEditWindow(kOK); });
    return view;
}

std::pair<QPoint, int> CSVColumnTitleEditor::anchorForColumn(const CSVTableColumnPointer &column) const
{
    if (!m_headerView || !m_document || !m_window)
        return {QPoint(), 0};
    // The position in tableColumns() is taken as a visual index of the header and mapped to its
    // logical section.
    const qsizetype position = m_document->tableColumns().indexOf(column);
    QRect section;
    // A column that cannot be found, or that lies beyond the header's sections, leaves `section`
    // null.
    if (position >= 0 && position < m_headerView->count()) {
        const int logical = m_headerView->logicalIndex(int(position));
        section = QRect(m_headerView->sectionViewportPosition(logical), 0, m_headerView->sectionSize(logical),
                        m_headerView->height());
    }
    const QPoint centre = m_headerView->viewport()->mapTo(m_window->window(), section.center());
    // With a null section the point is QPoint(), which is the window's top-left corner.
    return {section.isNull() ? QPoint() : centre, m_headerView->height() / 2};
}

void CSVColumnTitleEditor::showTitleEditWindowForTableColumn(const CSVTableColumnPointer &column)
{
    // A read-only document takes no change, a title included.
    if (!m_document || !m_document->isEditable() || !m_window || !column || m_attachedWindow)
        return;
    m_editedTableColumn = column;
    const auto [point, distance] = anchorForColumn(column);
    // The sheet presentation is prepared before the callout exists; the matching clean-up comes
    // first in abortActionForShowTitleEditWindow.
    BRTSheetPresentation::sharedSheetPresentation()->prepareSheetPresentationForWindow(m_window);
    m_attachedWindow = new CalloutWindow(makeEditorView(), m_window->window());
    connect(m_attachedWindow, &CalloutWindow::escapePressed, this, [this] { abortActionForShowTitleEditWindow(0); });
    m_field->setText(column->title());
    // The handler is told only after the field holds the current title.
    if (m_attachedWindowHandler)
        m_attachedWindowHandler(m_attachedWindow);
    m_attachedWindow->pointAt(point, distance);
    // Selecting the whole title lets typing replace it at once.
    m_field->selectAll();
    m_field->setFocus();
}

void CSVColumnTitleEditor::abortActionForShowTitleEditWindow(qint64 tag)
{
    if (!m_attachedWindow)
        return;
    BRTSheetPresentation::sharedSheetPresentation()->cleanUpSheetPresentationForWindow(m_window);
    CalloutWindow *callout = m_attachedWindow;
    // The title and the column are read before the state is cleared, because m_field and
    // m_editedTableColumn are reset below.
    const QString title = m_field->text();
    const CSVTableColumnPointer column = std::exchange(m_editedTableColumn, nullptr);
    callout->hide();
    m_attachedWindow = nullptr;
    m_field = nullptr;
    // The handler hears null and isOpen() answers false before the document changes.
    if (m_attachedWindowHandler)
        m_attachedWindowHandler(nullptr);
    // The document is checked again, because it may have become read-only while the editor was
    // open.
    if (m_document && m_document->isEditable() && tag == kOK) {
        m_document->tableColumnSetSavedTitle(column, title);
        m_document->undoManager()->setActionName(localizedString(QStringLiteral("LSUDEditColumnTitle")));
    }
    // Closed from one of its own buttons or keys: it goes once they are done.
    callout->deleteLater();
}
