#include "tabwright/application/Commands/RowColumn/CSVInsertRowsSheet.h"

#include "tabwright/application/Commands/CommandSheets.h"
#include "tabwright/platform/StringsTable.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QSpinBox>
#include <QVBoxLayout>

CSVInsertRowsSheet::CSVInsertRowsSheet(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(localizedString(QStringLiteral("LSInsertRowsSheetTitle")));
    auto *layout = new QVBoxLayout(this);
    m_count = CommandSheets::addCountField(this, layout, QStringLiteral("LSInsertRowsCount"), MaximumCount);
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
    if (!hasSelectedRow && beforeSelected->isChecked())
        m_position->button(AtTop)->setChecked(true);
}

qint64 CSVInsertRowsSheet::count() const
{
    m_count->interpretText();
    return m_count->value();
}

qint64 CSVInsertRowsSheet::positionTag() const
{
    return m_position->checkedId();
}
