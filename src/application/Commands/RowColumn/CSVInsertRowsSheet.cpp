#include "CSVInsertRowsSheet.h"

#include "CommandSheets.h"
#include "StringsTable.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QSpinBox>
#include <QVBoxLayout>

CSVInsertRowsSheet::CSVInsertRowsSheet(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(localizedString(QStringLiteral("LSInsertRowsSheetTitle")));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_count = new QSpinBox(this);
    m_count->setRange(0, MaximumCount);
    m_count->setGroupSeparatorShown(true);
    form->addRow(localizedString(QStringLiteral("LSInsertRowsCount")), m_count);
    layout->addLayout(form);

    auto *box = new QGroupBox(localizedString(QStringLiteral("LSInsertPosition")), this);
    auto *boxLayout = new QVBoxLayout(box);
    m_position = CommandSheets::makeRadioGroup(box, boxLayout,
                                               {QStringLiteral("LSInsertRowsAtTop"), QStringLiteral("LSInsertRowsAtEnd"),
                                                QStringLiteral("LSInsertRowsBeforeSelected")});
    layout->addWidget(box);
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
