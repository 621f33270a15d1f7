// A filterable list of a table's columns, each with a check box: what a menu
// of one entry per column becomes once a table has more columns than a menu
// can show in reasonable time (hundreds of thousands of them). Typing in the
// field narrows the list to the columns whose title contains the text,
// ignoring case; checks stay while hidden. OK keeps the checks, Cancel
// drops them. A sheet of the window it is begun on; deletes itself.
#pragma once

#include <QDialog>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class QLineEdit;
class QListView;
class QTimer;
class ColumnChooserModel;

class ColumnChooser : public QDialog
{
    Q_OBJECT
public:
    // More entries than this, and the columns are offered through the list.
    static constexpr qsizetype MenuEntryLimit = 300;

    struct Column
    {
        QString title;
        QString identifier;
    };

    ColumnChooser(QList<Column> columns, const QSet<QString> &checked, QWidget *parent = nullptr);
    ~ColumnChooser() override;

    // Shows the list over `window`; `chosen` gets the checked identifiers in
    // list order when the user presses OK.
    static ColumnChooser *begin(QList<Column> columns, const QSet<QString> &checked, QWidget *window,
                                std::function<void(const QStringList &chosen)> chosen);

    QLineEdit *filterField() const { return m_filterField; }
    QListView *listView() const { return m_listView; }
    // Applies the field's text now instead of after the typing pause.
    void applyFilter();
    QStringList checkedIdentifiers() const;

private:
    QLineEdit *m_filterField;
    QListView *m_listView;
    ColumnChooserModel *m_model;
    QTimer *m_typingPause;
};
