// The toolbar search filter of one document window. Typing in the search
// field filters the table (after a short pause, so typing stays smooth; Return
// applies at once): the document shows only the matching rows (display
// mode 2) or, with an empty field, all rows again. The field's menu chooses
// where to look: all columns (item 0, the default) or the checked columns;
// a new choice takes effect with the next change of the text. Past
// ColumnChooser::MenuEntryLimit columns, the menu has one item that offers
// them through a filterable list instead of an item per column. Selected
// rows that stay visible stay selected. Owned by the window (a child QObject);
// the document must outlive it.
#pragma once

#include <QLineEdit>
#include <QObject>
#include <QPointer>

class CSVDocument;
class QAction;
class QMenu;
class QTimer;

class SearchFilterController : public QObject
{
    Q_OBJECT
public:
    // How long typing must pause before the filter runs.
    static constexpr int kTypingPauseMs = 200;

    SearchFilterController(CSVDocument *document, QLineEdit *searchField, QObject *parent = nullptr);
    ~SearchFilterController() override;

    QLineEdit *csvSearchField() const { return m_searchField; }
    // The menu of the document's editable columns, built when it is first
    // needed after a column change: a table of 200,000 columns would
    // otherwise build it again for every column added.
    QMenu *searchMenu();

    // Drops the menu for a new one, all-columns checked, at its next use.
    void buildAndSetSearchMenu();
    // Changes the choice; does not filter again.
    void searchMenuItemSelected(QAction *item);
    // Applies the field's text now.
    void searchStringDidChanged();

    // The storage indexes of the checked column items; empty for all columns.
    QList<qint64> chosenStorageIndexes() const;
    // The menu offers the columns through the list (too many for items).
    bool offersColumnList() const { return m_offersColumnList; }
    // The list item of such a menu: opens the list over the window.
    void chooseColumnsFromList();

private:
    void applySearchText(const QString &text);
    void showSearchMenu();
    void addColumnItems(qsizetype editableColumns);
    void showListChoiceInMenu();

    CSVDocument *m_document;
    QPointer<QLineEdit> m_searchField;
    QMenu *m_searchMenu = nullptr;
    QAction *m_menuButton = nullptr;
    QTimer *m_typingPause;
    bool m_offersColumnList = false;
    // The columns chosen in the list, by identifier; empty for all columns.
    QStringList m_listChoice;
};
