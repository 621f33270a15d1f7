#include "CSVInsertColumnsSheet.h"

#include "CommandSheets.h"
#include "StringsTable.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QSpinBox>
#include <QVBoxLayout>

CSVInsertColumnsSheet::CSVInsertColumnsSheet(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(localizedString(QStringLiteral("LSInsertColumnsSheetTitle")));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_count = new QSpinBox(this);
    m_count->setRange(0, MaximumCount);
    form->addRow(localizedString(QStringLiteral("LSInsertColumnsCount")), m_count);
    layout->addLayout(form);

    auto *box = new QGroupBox(localizedString(QStringLiteral("LSInsertPosition")), this);
    auto *boxLayout = new QVBoxLayout(box);
    m_position = CommandSheets::makeRadioGroup(box, boxLayout,
                                               {QStringLiteral("LSInsertColumnsFirst"), QStringLiteral("LSInsertColumnsLast"),
                                                QStringLiteral("LSInsertColumnsBefore"), QStringLiteral("LSInsertColumnsAfter")});
    auto *reference = new QFormLayout;
    m_columns = new QComboBox(box);
    m_columns->setMinimumContentsLength(16);
    reference->addRow(localizedString(QStringLiteral("LSInsertColumnsReference")), m_columns);
    boxLayout->addLayout(reference);
    layout->addWidget(box);
    layout->addWidget(CommandSheets::makeEndingButtons(this, QStringLiteral("LSInsertButton")));
}

void CSVInsertColumnsSheet::prepare(const CSVTableColumnArray &columns)
{
    m_count->setValue(1);
    m_count->selectAll();
    m_count->setFocus();
    m_columns->clear();
    m_listedColumns = columns;
    for (qsizetype tag = 0; tag < columns.size(); ++tag)
        m_columns->addItem(columns.at(tag)->title(), QVariant::fromValue(qint64(tag)));
}

qint64 CSVInsertColumnsSheet::count() const
{
    m_count->interpretText();
    return m_count->value();
}

qint64 CSVInsertColumnsSheet::positionTag() const
{
    return m_position->checkedId();
}

CSVTableColumnPointer CSVInsertColumnsSheet::referenceColumn() const
{
    const int item = m_columns->currentIndex();
    return item >= 0 && item < m_listedColumns.size() ? m_listedColumns.at(item) : nullptr;
}
