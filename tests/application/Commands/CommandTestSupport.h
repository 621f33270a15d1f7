// A document window stand-in for the command tests: a shown main window, a
// document of rows given as text, and a recording display that keeps the
// row and column selection. Also helpers to read the table back as text.
#pragma once

#include "../Document/RecordingDocumentDisplay.h"

#include "tabwright/application/Document/CSVDocument.h"
#include "tabwright/platform/StringsTable.h"
#include "tabwright/platform/Tag.h"
#include "tabwright/platform/UndoManager.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>

#include <memory>

// "a,b,c|d,e|f" makes three rows; "" fields are written as nothing.
inline CSVRowArray rowsFromText(const QString &text)
{
    CSVRowArray rows;
    if (text.isEmpty())
        return rows;
    for (const QString &line : text.split('|'))
        rows.append(CSVRow::rowWithFields(line.split(',')));
    return rows;
}

inline QString textOfRows(const CSVRowArray &rows)
{
    QStringList lines;
    for (const CSVRowPointer &row : rows)
        lines.append(row->fields().join(','));
    return lines.join('|');
}

struct CommandFixture
{
    explicit CommandFixture(const QString &rows)
        : document(CSVDocument::initWithRowsWithPresetError(rowsFromText(rows), CSVImportExportPreset(), nullptr))
        , display(document.get())
    {
        window.setWindowTitle(QStringLiteral("people.csv"));
        window.resize(640, 400);
        window.setCentralWidget(new QLabel(QStringLiteral("table")));
        window.show();
    }
    ~CommandFixture()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QString rows() const { return textOfRows(document->rowArrays()); }
    QString titles() const
    {
        QStringList titles;
        for (const CSVTableColumnPointer &column : document->tableColumns())
            titles.append(column->title());
        return titles.join(',');
    }
    QString identifiers() const
    {
        QStringList identifiers;
        for (const CSVTableColumnPointer &column : document->tableColumns())
            identifiers.append(column->identifier());
        return identifiers.join(',');
    }
    tabwright::UndoManager *undo() const { return document->undoManager(); }
    // Closes the step being collected, as the end of the event turn does.
    void endStep() { undo()->closeEventGroup(); }
    QString lastActionName() { endStep(); return undo()->undoActionName(); }
    void selectRows(std::initializer_list<qint64> rows)
    {
        tabwright::IndexSet set;
        for (qint64 row : rows)
            set.addIndex(row);
        display.rowSelection = set;
    }
    void selectColumns(std::initializer_list<qint64> columns)
    {
        tabwright::IndexSet set;
        for (qint64 column : columns)
            set.addIndex(column);
        display.columnSelection = set;
    }
    QMessageBox *shownAlert() { return window.findChild<QMessageBox *>(); }

    QMainWindow window;
    std::unique_ptr<CSVDocument> document;
    RecordingDocumentDisplay display;
};

inline QString key(const char *name)
{
    return tabwright::localizedString(QString::fromLatin1(name));
}

// The button of `dialog` titled by `titleKey`'s text.
inline QAbstractButton *buttonWithTitle(QWidget *dialog, const QString &title)
{
    for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>())
        if (button->text() == title)
            return button;
    return nullptr;
}

// The tags of the buttons of the sheet's button box, by title.
inline QMap<QString, qint64> endingButtonTags(QDialog *sheet)
{
    QMap<QString, qint64> tags;
    for (QAbstractButton *button : sheet->findChild<QDialogButtonBox *>()->buttons())
        tags.insert(button->text(), tabwright::Tag::tag(button, -1));
    return tags;
}
