// Drives one document window as its user does: mouse clicks and key presses
// sent through QTest to the widget under them or with the keyboard, the
// window's own menu and toolbar items, its sheets and alerts. Reads back what
// the window shows (the columns in the order the header shows them, their
// titles, the shown rows, the current cell and an open cell editor) and what
// saving writes, read again as the application reads a file.
// Borrows the window; the window must stay open while the driver is used.
#pragma once

#include "PlainCsv.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <optional>

class CSVDocumentWindow;
class QAbstractButton;
class QCheckBox;
class QComboBox;
class QDialog;
class QFileDialog;
class QLineEdit;
class QMessageBox;
class QWidget;

class WindowDriver
{
public:
    // Files it writes go into `folder`.
    WindowDriver(CSVDocumentWindow *window, const QString &folder);

    CSVDocumentWindow *window() const;

    // ---- Mouse and keyboard

    void clickCell(int row, int column, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Clicks a cell of the row: its first, or the next when the first holds
    // the open cell editor, which a click would only go into.
    void clickRow(int row);
    void clickHeader(int column, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void doubleClickHeader(int column);
    // Drags column `from`'s header until the column stands at `to`.
    void dragHeader(int from, int to);
    // To the widget that has the keyboard.
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void type(const QString &text);
    // Types into that widget, whatever has the keyboard.
    static void typeInto(QWidget *widget, const QString &text);
    // Clicks a text field, selects its text and types `text` over it.
    static void retype(QLineEdit *field, const QString &text);
    // A click on the first, Ctrl+clicks on the others.
    void selectRows(const QList<int> &rows);
    void selectColumns(const QList<int> &columns);
    // Clicks the first cell, which puts the keyboard in the table, and
    // chooses Deselect All; false when the item was disabled.
    [[nodiscard]] bool deselectAll();
    void clickToolbarItem(const QString &identifier);
    // Types into the toolbar's search field and presses Return.
    void search(const QString &text);
    // Chooses the menu item of that action and tag, as a click on it does;
    // false when the item is missing or disabled.
    [[nodiscard]] bool chooseMenuItem(const QString &actionName, qint64 tag = 0);
    // Why the last item chosen was not run.
    QString refusal() const { return m_refusal; }
    void clearRefusal() { m_refusal = QStringLiteral("a sheet, alert or editor did not come"); }
    // Says why the command failed; answers false.
    bool refuse(const QString &why)
    {
        m_refusal = why;
        return false;
    }
    void click(QAbstractButton *button);
    // The shown sheet of that class, waited for; null when none comes.
    template<typename Sheet>
    Sheet *shownSheet() const
    {
        return qobject_cast<Sheet *>(waitForSheet(&Sheet::staticMetaObject));
    }
    // The button that ends `sheet` with OK.
    static QAbstractButton *okButton(QDialog *sheet);
    // How a sheet is ended: its default button, its Cancel button, Escape.
    enum class Ending { Ok = 0, Cancel = 1, Escape = 2 };
    static bool isEnding(int number) { return number >= 0 && number <= 2; }
    static Ending endingOf(int number) { return Ending(std::clamp(number, 0, 2)); }
    // Ends the sheet as said; its Cancel button is the one tagged 0.
    void endSheet(QDialog *sheet, Ending ending);
    // Presses the first button of the alert that comes within `milliseconds`;
    // false when none came.
    bool answerAlert(int milliseconds);
    // Presses the alert's default button, or its Escape button; false when
    // no alert came.
    bool answerAlert(bool accept, int milliseconds = 2000);
    // Chooses the item at `index` of a pop-up as the keyboard does.
    static void choose(QComboBox *popUp, int index);
    void setChecked(QCheckBox *box, bool on);
    // The save panel shown over the window, waited for; null when none came.
    QFileDialog *shownSavePanel() const;
    // Lets queued work and repaints run.
    static void settle();
    // Once a sheet or the title editor has closed, the window manager makes
    // the document window active again; the offscreen platform has none.
    void activateWhenNoWindowIs();

    // ---- What the window shows

    QStringList titles() const;
    QList<QStringList> shownRows() const;
    struct Cell
    {
        int row = 0;
        int column = 0; // as shown
    };
    std::optional<Cell> currentCell() const;
    // What the window's commands take as highlighted: rows, or columns as
    // shown.
    struct Highlight
    {
        QList<int> rows;
        QList<int> columns;
    };
    Highlight highlight() const;
    // Why the current cell is not where the keyboard's cell must be: in
    // what is highlighted, when anything is, and in view. Empty when it is.
    QString currentCellOutsideHighlightOrView() const;
    // The text of the open cell editor, if one is open.
    std::optional<QString> editorText() const;
    // The edited mark of the title bar.
    bool edited() const;
    bool isReadOnly() const;

    // ---- Files

    // Writes the lines as a file that reads back as they are (every field
    // quoted): into the driver's folder, or at `path`. Answers the path,
    // empty when it could not be written.
    QString writeFile(const QString &name, const QList<QStringList> &lines) const;
    static QString writeFileAt(const QString &path, const QList<QStringList> &lines);

    // ---- Saving

    // Saves the document (File > Save); false when the item was disabled.
    [[nodiscard]] bool save();
    QString filePath() const;
    // Writes what File > Save would write into the file at `path`, through
    // the document's own save, leaving the document as it is. The failure's
    // text when it failed.
    std::optional<QString> writeWhatSaveWrites(const QString &path) const;
    QString folder() const { return m_folder; }
    // The file opened as a new document with `settings`: its titles and
    // rows, or nothing when it did not open.
    static std::optional<std::pair<QStringList, QList<QStringList>>> reopened(const QString &path,
                                                                            const FileSettings &settings);

private:
    // The widget that has the keyboard, else the window.
    QWidget *keyboardWidget() const;
    QWidget *waitForSheet(const QMetaObject *type) const;
    // The shown column to click in `row` to reach it without going into an
    // open cell editor: 0, else 1 when the editor is there; with a single
    // column the edit is ended with Return first.
    int columnBesideEditor(int row);
    QPoint cellCenter(int row, int column) const;
    QPoint headerPoint(int column) const;
    int logicalColumn(int shownColumn) const;

    QPointer<CSVDocumentWindow> m_window;
    QString m_folder;
    QString m_refusal;
};
