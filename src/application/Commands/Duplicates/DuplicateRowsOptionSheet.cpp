/*
 * Builds the option sheet for either duplicate-rows command: a bold title repeating the window
 * title, a wrapped explanation, a labelled column pop-up and a button box whose Cancel and OK
 * buttons end the sheet with tag 0 or 1. The purpose picks the texts and the object names of the
 * sheet and its pop-up, so the two commands' sheets stay distinct. At construction the pop-up
 * holds only "All columns" until the caller rebuilds it with real columns, and each showing moves
 * the focus back to it.
 */
#include "tabwright/application/Commands/Duplicates/DuplicateRowsOptionSheet.h"

#include "tabwright/application/Commands/ColumnPopUp.h"
#include "tabwright/platform/SheetPresenter.h"
#include "tabwright/platform/StringsTable.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace tabwright;

DuplicateRowsOptionSheet::DuplicateRowsOptionSheet(Purpose purpose, QWidget *parent)
    : QDialog(parent)
    , m_purpose(purpose)
    , m_columnPopUp(new QComboBox)
{
    const bool removing = purpose == Purpose::RemoveDuplicates;
    setObjectName(removing ? QStringLiteral("duplicateRowsWindow") : QStringLiteral("showDuplicateRowsWindow"));
    m_columnPopUp->setObjectName(removing ? QStringLiteral("duplicateRowsColumnPopupButton")
                                          : QStringLiteral("showDuplicateRowsColumnPopupButton"));
    setWindowTitle(localizedString(removing ? QStringLiteral("LSUDRemoveDuplicateRows")
                                            : QStringLiteral("LSShowDuplicateRows")));

    auto *title = new QLabel(windowTitle());
    QFont titleFont = title->font();
    titleFont.setBold(true);
    title->setFont(titleFont);
    auto *explanation = new QLabel(localizedString(removing ? QStringLiteral("LSDuplicateRowsRemoveExplanation")
                                                            : QStringLiteral("LSDuplicateRowsShowExplanation")));
    explanation->setWordWrap(true);

    // Sized to its longest title but never narrower than 16 characters, so a table with short
    // column titles still gets a usable pop-up.
    m_columnPopUp->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_columnPopUp->setMinimumContentsLength(16);
    auto *form = new QFormLayout;
    auto *columnLabel = new QLabel(localizedString(QStringLiteral("LSDuplicateRowsCompare")));
    columnLabel->setBuddy(m_columnPopUp);
    form->addRow(columnLabel, m_columnPopUp);

    // Made inside the sheet, so that the sheet takes the default button as
    // its own; a box without a parent leaves it to the first button.
    auto *buttons = new QDialogButtonBox(this);
    m_cancelButton = SheetPresenter::addEndingButton(this, buttons, localizedString(QStringLiteral("LSDuplicateRowsCancel")),
                                                     0, QDialogButtonBox::RejectRole);
    m_okButton = SheetPresenter::addEndingButton(
        this, buttons,
        localizedString(removing ? QStringLiteral("LSDuplicateRowsRemoveButton") : QStringLiteral("LSDuplicateRowsShowButton")),
        1, QDialogButtonBox::AcceptRole);
    // Because showEvent puts the focus on the pop-up, Return reaches this default button and runs
    // the command.
    m_okButton->setDefault(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 14);
    layout->setSpacing(10);
    layout->addWidget(title);
    layout->addWidget(explanation);
    layout->addLayout(form);
    layout->addSpacing(6);
    layout->addWidget(buttons);
    setMinimumWidth(420);
    // An empty column list leaves just "All columns" and the separator until the owner rebuilds
    // with the document's columns.
    rebuildColumnPopUp({});
}

void DuplicateRowsOptionSheet::rebuildColumnPopUp(const CSVTableColumnArray &columns)
{
    m_columnPopUp->clear();
    // The first item carries an empty string as its data; selectedColumnIdentifier hands that
    // back, and the separator at index 1 means the first column lands at index 2.
    m_columnPopUp->addItem(localizedString(QStringLiteral("LSAllColumns")), QString(""));
    m_columnPopUp->insertSeparator(1);
    ColumnPopUp::addEditableColumns(m_columnPopUp, columns);
    m_columnPopUp->setCurrentIndex(0);
}

void DuplicateRowsOptionSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_columnPopUp->setFocus(Qt::OtherFocusReason);
}

QString DuplicateRowsOptionSheet::selectedColumnIdentifier() const
{
    // With no item selected, the invalid data converts to an empty string, which reads the same as
    // all columns.
    return m_columnPopUp->currentData().toString();
}
