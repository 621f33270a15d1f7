/*
 * Builds the insert-rows dialog from CommandSheets helpers: a count field, a radio group whose
 * buttons are looked up by the Position values, and the ending buttons. Before each showing,
 * prepare resets the count and offers "before the selected row" only when a row is selected. done
 * keeps the dialog open on an OK whose count fails the field's check, so count() and positionTag()
 * are read only after an accepted value.
 */
#include "tabwright/application/Commands/RowColumn/CSVInsertRowsSheet.h"

#include "tabwright/application/Commands/CommandSheets.h"
#include "tabwright/application/Commands/CountField.h"
#include "tabwright/platform/StringsTable.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QVBoxLayout>

using namespace tabwright;

CSVInsertRowsSheet::CSVInsertRowsSheet(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(localizedString(QStringLiteral("LSInsertRowsSheetTitle")));
    auto *layout = new QVBoxLayout(this);
    m_count = CommandSheets::addCountField(this, layout, QStringLiteral("LSInsertRowsCount"));
    layout->addWidget(CommandSheets::makeRadioBox(this, QStringLiteral("LSInsertPosition"),
                                                  {QStringLiteral("LSInsertRowsAtTop"), QStringLiteral("LSInsertRowsAtEnd"),
                                                   QStringLiteral("LSInsertRowsBeforeSelected")},
                                                  &m_position));
    layout->addWidget(CommandSheets::makeEndingButtons(this, QStringLiteral("LSInsertButton")));
}

void CSVInsertRowsSheet::prepare(bool hasSelectedRow)
{
    m_count->setValue(1);
    m_count->selectAll();
    m_count->setFocus();
    QAbstractButton *beforeSelected = m_position->button(BeforeSelectedRow);
    beforeSelected->setEnabled(hasSelectedRow);
    // A disabled button that stays checked would still be the group's choice, so it is moved to
    // AtTop.
    if (!hasSelectedRow && beforeSelected->isChecked())
        m_position->button(AtTop)->setChecked(true);
}

qint64 CSVInsertRowsSheet::count() const
{
    return m_count->value();
}

void CSVInsertRowsSheet::done(int result)
{
    // Only OK is checked; Cancel and other results close the dialog whatever the field holds.
    if (result == QDialog::Accepted && !m_count->check())
        return;
    QDialog::done(result);
}

qint64 CSVInsertRowsSheet::positionTag() const
{
    // The group answers -1 when no button is checked, which the insert command's switch treats
    // like AtTop.
    return m_position->checkedId();
}
