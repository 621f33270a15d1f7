/*
 * Most steps here send real input through QTest and then call settle(), so posted events, repaints
 * and deferred work have run before the next step or read. Column numbers from callers count
 * columns as the header shows them, and logicalColumn maps each one to the model's column before
 * any index, rect or scroll is computed. Points for clicks are found by scrolling the target into
 * view first and then taking its visual rect in viewport coordinates. Menu commands go through
 * chooseMenuItem, which leaves in m_refusal why an item was not run. The read-back methods query
 * the header, model and document directly and send no events.
 */
#include "WindowDriver.h"

#include "tabwright/application/Document/CSVDocument.h"
#include "tabwright/application/Window/CSVDocumentWindow.h"
#include "tabwright/application/Window/CSVMainToolbar.h"
#include "tabwright/application/Window/CSVTableColumnHeaderView.h"
#include "tabwright/application/Window/CSVTableModel.h"
#include "tabwright/application/Window/CSVTableView.h"
#include "tabwright/platform/Tag.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>


CSVDocumentWindow *WindowDriver::window() const
{
    return m_window;
}

// m_window is a QPointer and goes null when the window is destroyed; activateWhenNoWindowIs is the
// one method that checks for that.
WindowDriver::WindowDriver(CSVDocumentWindow *window, const QString &folder) : m_window(window), m_folder(folder) {}

void WindowDriver::settle()
{
    // Posted events are delivered first, then processEvents handles whatever platform events and
    // further work they caused.
    QApplication::sendPostedEvents();
    QApplication::processEvents();
}

void WindowDriver::activateWhenNoWindowIs()
{
    settle();
    // A sheet just closed may still count as the active window, hidden.
    const QWidget *active = QApplication::activeWindow();
    // Nothing to do when a visible window is already active or when the window is gone.
    if ((active && active->isVisible()) || !m_window)
        return;
    m_window->activateWindow();
    // The platform tells the activation through the event queue.
    const auto activated = [this] { return QApplication::activeWindow() == m_window->window(); };
    // Up to 100 event-loop turns are tried, then TestSupport::waitFor gets one more second; the
    // check compares with window() because activeWindow reports top-level widgets.
    for (int turn = 0; turn < 100 && !activated(); ++turn)
        QApplication::processEvents();
    if (!activated())
        TestSupport::waitFor(activated, 1000);
}

// ---------------------------------------------------------------------------
// Mouse and keyboard

int WindowDriver::logicalColumn(int shownColumn) const
{
    // Header visual position to model column; after column 2 is dragged to the front,
    // logicalColumn(0) is 2.
    return m_window->headerView()->logicalIndex(shownColumn);
}

QPoint WindowDriver::cellCenter(int row, int column) const
{
    CSVTableView *table = m_window->tableView();
    const QModelIndex index = m_window->tableModel()->index(row, logicalColumn(column));
    // Scrolling first keeps the rect inside the viewport, so a click at its center lands on the
    // cell and not outside the visible area.
    table->scrollTo(index);
    return table->visualRect(index).center();
}

QPoint WindowDriver::headerPoint(int column) const
{
    QHeaderView *header = m_window->headerView();
    const int logical = logicalColumn(column);
    // The header scrolls with the table, so showing row 0 of the column brings its section into
    // view; a section at x=100 and 90 wide gives x=130.
    m_window->tableView()->scrollTo(m_window->tableModel()->index(0, logical));
    // A third into the section: the menu arrow takes its right end.
    return {header->sectionViewportPosition(logical) + header->sectionSize(logical) / 3, header->height() / 2};
}

void WindowDriver::clickCell(int row, int column, Qt::KeyboardModifiers modifiers)
{
    // Unlike clickHeader, no key press precedes the click; the modifiers travel only with the
    // mouse event.
    QTest::mouseClick(m_window->tableView()->viewport(), Qt::LeftButton, modifiers, cellCenter(row, column));
    settle();
}

void WindowDriver::clickHeader(int column, Qt::KeyboardModifiers modifiers)
{
    QHeaderView *header = m_window->headerView();
    // The modifier goes down first, to the widget that has the keyboard.
    if (modifiers != Qt::NoModifier)
        QTest::keyPress(keyboardWidget(), Qt::Key_Control, modifiers);
    // The Ctrl key event carries all of `modifiers`, but the key itself is always Key_Control,
    // whatever modifiers are passed.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, modifiers, headerPoint(column));
    // The release goes to whatever has the keyboard now, which the click may have changed.
    if (modifiers != Qt::NoModifier)
        QTest::keyRelease(keyboardWidget(), Qt::Key_Control);
    settle();
}

void WindowDriver::doubleClickHeader(int column)
{
    // A hand's double click begins with a click; QTest's sends the second
    // one alone.
    const QPoint point = headerPoint(column);
    QTest::mouseClick(m_window->headerView()->viewport(), Qt::LeftButton, Qt::NoModifier, point);
    QTest::mouseDClick(m_window->headerView()->viewport(), Qt::LeftButton, Qt::NoModifier, point);
    settle();
}

void WindowDriver::dragHeader(int from, int to)
{
    QHeaderView *header = m_window->headerView();
    QWidget *viewport = header->viewport();
    const QPoint start = headerPoint(from);
    const int target = logicalColumn(to);
    // sectionViewportPosition and sectionSize take the logical index, hence the mapping of `to`
    // first.
    const int middle = header->sectionViewportPosition(target) + header->sectionSize(target) / 2;
    // Each step in a turn of the event loop of its own, as a hand makes them.
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, start);
    settle();
    // Past the drag distance first, then over the middle of the target.
    const int direction = to >= from ? 1 : -1;
    // With a drag distance of 10 and a drag to the right, the first move is 12 px right of the
    // press, so the header takes it as a drag and not as a click.
    const QPoint begun = start + QPoint(direction * (QApplication::startDragDistance() + 2), 0);
    // Two pixels past the target's middle in the direction of travel: a target section at 200, 100
    // wide, gives x=252 going right and x=248 going left.
    const QPoint end(middle + direction * 2, start.y());
    // Start, midpoint and end each get a move of their own and a settle, so the header sees a
    // continuous motion.
    for (const QPoint &point : {begun, (begun + end) / 2, end}) {
        QTest::mouseMove(viewport, point);
        settle();
    }
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, end);
    settle();
}

QWidget *WindowDriver::keyboardWidget() const
{
    QWidget *focus = QApplication::focusWidget();
    // With no focus widget anywhere, as when the application is not active, the keys go to the
    // window itself.
    return focus ? focus : m_window.data();
}

void WindowDriver::key(int key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(keyboardWidget(), Qt::Key(key), modifiers);
    settle();
}

void WindowDriver::type(const QString &text)
{
    // Key by key to the widget that has the keyboard: the first one may
    // open a cell editor, which takes the others.
    for (const QChar ch : text)
        typeInto(keyboardWidget(), QString(ch));
    settle();
}

void WindowDriver::typeInto(QWidget *widget, const QString &text)
{
    for (const QChar ch : text) {
        // ASCII goes through QTest's char overload, which derives the key and its text from the
        // character.
        if (ch.unicode() < 0x80) {
            QTest::keyClick(widget, char(ch.unicode()));
        } else {
            // A key of its own, as a keyboard with that letter sends it.
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key(ch.toUpper().unicode()), QString(ch), Qt::NoModifier);
        }
    }
}

void WindowDriver::retype(QLineEdit *field, const QString &text)
{
    // The click gives the field the keyboard and Ctrl+A selects its text, so what follows replaces
    // it; for empty text, Backspace deletes the selection. No settle follows; callers such as
    // search do that.
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Backspace);
    else
        typeInto(field, text);
}

void WindowDriver::selectRows(const QList<int> &rows)
{
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // The first row replaces the selection and each later one is added to it with Ctrl.
        const Qt::KeyboardModifiers modifiers = i == 0 ? Qt::NoModifier : Qt::ControlModifier;
        // This may press Return and close an editor, so it runs before the cell's point is
        // computed.
        const int column = columnBesideEditor(rows.at(i));
        QTest::mouseClick(m_window->tableView()->viewport(), Qt::LeftButton, modifiers, cellCenter(rows.at(i), column));
    }
    settle();
}

void WindowDriver::clickRow(int row)
{
    clickCell(row, columnBesideEditor(row));
}

int WindowDriver::columnBesideEditor(int row)
{
    CSVTableView *table = m_window->tableView();
    // Only an open editor counts; otherwise the index stays invalid and column 0 is used.
    const QModelIndex edited = table->isEditingCell() ? table->currentIndex() : QModelIndex();
    // Column 0 is safe unless the editor sits in this row in the column shown first: editing row 3
    // in the first shown column gives 1; editing it in the second gives 0.
    if (!edited.isValid() || edited.row() != row || logicalColumn(0) != edited.column())
        return 0;
    if (m_window->tableModel()->columnCount() > 1)
        return 1;
    // With one column there is nothing beside the editor; Return (through key, which settles) ends
    // the edit, and column 0 can then be clicked.
    key(Qt::Key_Return);
    return 0;
}

void WindowDriver::selectColumns(const QList<int> &columns)
{
    // Each clickHeader settles, so every click sees the selection the one before left.
    for (qsizetype i = 0; i < columns.size(); ++i)
        clickHeader(columns.at(i), i == 0 ? Qt::NoModifier : Qt::ControlModifier);
}

bool WindowDriver::deselectAll()
{
    const CSVTableModel *model = m_window->tableModel();
    // With no rows or no columns there is no cell to click; a click near the viewport's corner
    // lands in the empty table, and the answer is true without any menu item being chosen.
    if (model->rowCount() == 0 || model->columnCount() == 0) {
        // Into the empty table.
        QTest::mouseClick(m_window->tableView()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        settle();
        return true;
    }
    clickRow(0);
    return chooseMenuItem(QStringLiteral("deselectAll"));
}

void WindowDriver::clickToolbarItem(const QString &identifier)
{
    // A missing item or button sends nothing and reports nothing; the settle still runs.
    QAction *item = m_window->mainToolbar()->item(identifier);
    QWidget *button = item ? m_window->mainToolbar()->widgetForAction(item) : nullptr;
    if (button)
        QTest::mouseClick(button, Qt::LeftButton);
    settle();
}

void WindowDriver::search(const QString &text)
{
    QLineEdit *field = m_window->searchField();
    retype(field, text);
    // Return is sent to the field after retype has put the text in it.
    QTest::keyClick(field, Qt::Key_Return);
    settle();
}

bool WindowDriver::chooseMenuItem(const QString &actionName, qint64 tag)
{
    // Set before the search, so every false answer has a reason; it is rewritten only when the
    // item is found disabled.
    m_refusal = QStringLiteral("no item %1 (tag %2)").arg(actionName).arg(tag);
    // Refreshed first so isEnabled reflects the current selection and focus.
    m_window->updateActionStates();
    // Menus are searched in this order and the first item matching both name and tag is used;
    // menus the window lacks are skipped.
    for (const char *menu : {"File", "Edit", "Rows", "Columns", "Find", "View"}) {
        QMenu *items = m_window->documentMenu(QString::fromLatin1(menu));
        if (!items)
            continue;
        for (QAction *item : items->actions()) {
            if (item->objectName() != actionName || Tag::tag(item) != tag)
                continue;
            if (!item->isEnabled()) {
                m_refusal = QStringLiteral("%1 (tag %2) is disabled with %3 rows and %4 columns selected")
                                .arg(actionName)
                                .arg(tag)
                                .arg(m_window->selectedRowIndexes().count())
                                .arg(m_window->selectedColumnIndexes().count());
                return false;
            }
            // trigger runs the item without opening its menu.
            item->trigger();
            settle();
            return true;
        }
    }
    return false;
}

void WindowDriver::click(QAbstractButton *button)
{
    // A radio button or check box takes clicks on its mark and its title,
    // not on the rest of the row the layout gives it.
    QPoint point = button->rect().center();
    // The style's indicator rect gives the mark's center; other buttons are clicked at the center
    // of their rect.
    if (qobject_cast<QRadioButton *>(button) || qobject_cast<QCheckBox *>(button)) {
        QStyleOptionButton option;
        option.initFrom(button);
        const QStyle::SubElement mark =
            qobject_cast<QRadioButton *>(button) ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator;
        point = button->style()->subElementRect(mark, &option, button).center();
    }
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, point);
    settle();
}

QAbstractButton *WindowDriver::okButton(QDialog *sheet)
{
    // The sheet's QDialogButtonBox is searched for the button tagged 1; null when none carries
    // that tag.
    for (QAbstractButton *button : sheet->findChild<QDialogButtonBox *>()->buttons()) {
        if (Tag::tag(button, -1) == 1)
            return button;
    }
    return nullptr;
}

QWidget *WindowDriver::waitForSheet(const QMetaObject *type) const
{
    QWidget *shown = nullptr;
    // Polled for up to two seconds; type->cast accepts subclasses, and when several match, the
    // last one in findChildren order is kept.
    TestSupport::waitFor([&] {
        for (QDialog *sheet : m_window->findChildren<QDialog *>()) {
            if (sheet->isVisible() && type->cast(sheet))
                shown = sheet;
        }
        return shown != nullptr;
    }, 2000);
    return shown;
}

void WindowDriver::endSheet(QDialog *sheet, Ending ending)
{
    switch (ending) {
    case Ending::Ok:
        click(okButton(sheet));
        return;
    case Ending::Cancel:
        // The button tagged 0 is Cancel; when none has that tag, nothing is clicked.
        for (QAbstractButton *button : sheet->findChild<QDialogButtonBox *>()->buttons()) {
            if (Tag::tag(button, -1) == 0) {
                click(button);
                return;
            }
        }
        return;
    case Ending::Escape:
        // Escape goes to the focused widget, else to the sheet.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : sheet, Qt::Key_Escape);
        settle();
        return;
    }
}

bool WindowDriver::answerAlert(bool accept, int milliseconds)
{
    QMessageBox *alert = TestSupport::waitForAlert(milliseconds);
    if (!alert)
        return false;
    // defaultButton returns a QPushButton, hence the cast to the common base.
    QAbstractButton *button = accept ? static_cast<QAbstractButton *>(alert->defaultButton()) : alert->escapeButton();
    // An alert with a single button takes it for both.
    if (!button && alert->buttons().size() == 1)
        button = alert->buttons().first();
    // No alert button to press: false, with nothing clicked.
    if (!button)
        return false;
    click(button);
    return true;
}

void WindowDriver::choose(QComboBox *popUp, int index)
{
    // From the first item down, one key at a time, as the keyboard walks a
    // closed pop-up; each step is a choice of the user's.
    popUp->setFocus();
    // Home sets index 0, then each Down moves one item, so index 3 takes three presses; the cap of
    // 200 ends the loop when Down stops moving the index.
    QTest::keyClick(popUp, Qt::Key_Home);
    for (int step = 0; step < 200 && popUp->currentIndex() < index; ++step)
        QTest::keyClick(popUp, Qt::Key_Down);
    settle();
}

void WindowDriver::setChecked(QCheckBox *box, bool on)
{
    // The box is clicked only when its state differs, so asking for the current state sends
    // nothing.
    if (box->isChecked() != on)
        click(box);
}

QFileDialog *WindowDriver::shownSavePanel() const
{
    QFileDialog *shown = nullptr;
    // Any visible file dialog under the window counts, waited for up to three seconds; the last
    // one found wins.
    TestSupport::waitFor([&] {
        for (QFileDialog *panel : m_window->findChildren<QFileDialog *>()) {
            if (panel->isVisible())
                shown = panel;
        }
        return shown != nullptr;
    }, 3000);
    return shown;
}

bool WindowDriver::answerAlert(int milliseconds)
{
    QMessageBox *alert = TestSupport::waitForAlert(milliseconds);
    if (!alert)
        return false;
    // The first entry of buttons(), whatever its role; there is no default or escape choice here.
    click(alert->buttons().first());
    return true;
}

// ---------------------------------------------------------------------------
// What the window shows

QStringList WindowDriver::titles() const
{
    QStringList titles;
    QHeaderView *header = m_window->headerView();
    // Walks visual positions and skips hidden sections; a title is looked up by logical index, so
    // the header's section i stands for tableColumns().at(i).
    for (int shown = 0; shown < header->count(); ++shown) {
        const int logical = header->logicalIndex(shown);
        // The title itself: the header shows a line break as a return sign.
        if (!header->isSectionHidden(logical))
            titles.append(m_window->document()->tableColumns().at(logical)->title());
    }
    return titles;
}

QList<QStringList> WindowDriver::shownRows() const
{
    QList<QStringList> rows;
    QHeaderView *header = m_window->headerView();
    const CSVTableModel *model = m_window->tableModel();
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList fields;
        for (int shown = 0; shown < header->count(); ++shown) {
            const int logical = header->logicalIndex(shown);
            if (!header->isSectionHidden(logical))
                fields.append(model->data(model->index(row, logical), Qt::EditRole).toString());
        }
        rows.append(fields);
    }
    return rows;
}

std::optional<WindowDriver::Cell> WindowDriver::currentCell() const
{
    const QModelIndex current = m_window->tableView()->currentIndex();
    if (!current.isValid())
        return std::nullopt;
    // The model column is turned back into its header position, to match callers' numbering.
    return Cell{current.row(), m_window->headerView()->visualIndex(current.column())};
}

WindowDriver::Highlight WindowDriver::highlight() const
{
    Highlight highlight;
    for (qint64 row : m_window->selectedRowIndexes())
        highlight.rows.append(int(row));
    for (qint64 column : m_window->selectedColumnIndexes())
        highlight.columns.append(int(column));
    return highlight;
}

QString WindowDriver::currentCellOutsideHighlightOrView() const
{
    CSVTableView *table = m_window->tableView();
    const QModelIndex current = table->currentIndex();
    if (!current.isValid())
        return QString();
    const QString cell = QStringLiteral("%1,%2").arg(current.row()).arg(m_window->headerView()->visualIndex(current.column()));
    const QItemSelectionModel *selection = table->selectionModel();
    // Checked only when something is selected; with an empty selection any current cell passes.
    if (selection->hasSelection() && !selection->isSelected(current))
        return QStringLiteral("the current cell %1 lies outside what is highlighted").arg(cell);
    // A cell that is only partly visible still intersects the viewport and passes.
    if (!table->viewport()->rect().intersects(table->visualRect(current)))
        return QStringLiteral("the current cell %1 is out of view").arg(cell);
    return QString();
}

bool WindowDriver::edited() const
{
    return m_window->isWindowModified();
}

bool WindowDriver::isReadOnly() const
{
    return !m_window->document()->isEditable();
}

std::optional<QString> WindowDriver::editorText() const
{
    if (!m_window->tableView()->isEditingCell())
        return std::nullopt;
    // The editor is found as the focused QLineEdit inside the table; otherwise a marker text
    // stands in, so an editor without the keyboard shows up in comparisons.
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    if (!editor || !m_window->tableView()->isAncestorOf(editor))
        return QStringLiteral("<editor without the keyboard>");
    return editor->text();
}

// ---------------------------------------------------------------------------
// Files

// Every field in quotes, as RFC 4180 has it: a backslash is plain text.
QString WindowDriver::writeFileAt(const QString &path, const QList<QStringList> &lines)
{
    QByteArray bytes;
    for (const QStringList &line : lines) {
        QStringList quoted;
        for (QString field : line)
            quoted.append(QLatin1Char('"') + field.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"'));
        // Lines end with LF and are encoded as UTF-8, with no byte order mark.
        bytes += quoted.join(QLatin1Char(',')).toUtf8() + '\n';
    }
    QFile file(path);
    // Truncate overwrites an existing file; a failed open or a short write gives the empty string.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

QString WindowDriver::writeFile(const QString &name, const QList<QStringList> &lines) const
{
    return writeFileAt(QDir(m_folder).filePath(name), lines);
}

// ---------------------------------------------------------------------------
// Saving

bool WindowDriver::save()
{
    return chooseMenuItem(QStringLiteral("saveDocument"));
}

QString WindowDriver::filePath() const
{
    return m_window->document()->filePath();
}

std::optional<QString> WindowDriver::writeWhatSaveWrites(const QString &path) const
{
    CSVDocument *document = m_window->document();
    Error error;
    // Uses the document's own export preset, which is what Save writes with; success gives
    // nullopt, failure the error's text.
    if (document->writeToURLOfTypeErrorWithExportPreset(path, CSVDocument::DocumentType, &error,
                                                        *document->exportPreset()))
        return std::nullopt;
    return error.localizedDescription();
}

std::optional<std::pair<QStringList, QList<QStringList>>> WindowDriver::reopened(const QString &path,
                                                                               const FileSettings &settings)
{
    // Only separator, encoding, title line and backslash escapes come from `settings`; the rest of
    // the preset keeps its defaults.
    CSVImportExportPreset preset;
    preset.setSeparatorType(settings.separator);
    preset.setStringEncoding(settings.encoding);
    preset.setFirstRowIsHeader(settings.titleLine);
    preset.setBackslashEscapes(settings.backslashEscapes);
    std::unique_ptr<CSVDocument> document =
        CSVDocument::initWithContentsOfURLOfTypeWithPresetError(path, CSVDocument::DocumentType, preset, nullptr);
    if (!document)
        return std::nullopt;
    QStringList titles;
    // Titles follow the order of tableColumns, and each field is read by the column's
    // storageIndex, so rows come out in that same column order.
    for (const CSVTableColumnPointer &column : document->tableColumns())
        titles.append(column->title());
    QList<QStringList> rows;
    for (const CSVRowPointer &row : document->rowArrays()) {
        QStringList fields;
        for (const CSVTableColumnPointer &column : document->tableColumns())
            fields.append(row->field(column->storageIndex()));
        rows.append(fields);
    }
    return std::pair{titles, rows};
}
