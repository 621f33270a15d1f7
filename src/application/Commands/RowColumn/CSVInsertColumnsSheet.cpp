/*
 * Builds the insert-columns dialog and reads its choices. The constructor sets out the count
 * field, a radio box of the four positions holding the column pop-up, and the ending buttons.
 * prepare refills the dialog before each showing, done checks the count on OK, and the getters
 * read the widgets. m_listedColumns keeps the columns in pop-up order, so a pop-up index leads
 * back to its column.
 */
#include "tabwright/application/Commands/RowColumn/CSVInsertColumnsSheet.h"

#include "tabwright/application/Commands/CommandSheets.h"
#include "tabwright/application/Commands/CountField.h"
#include "tabwright/platform/StringsTable.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QVBoxLayout>

using namespace tabwright;

CSVInsertColumnsSheet::CSVInsertColumnsSheet(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(localizedString(QStringLiteral("LSInsertColumnsSheetTitle")));
    auto *layout = new QVBoxLayout(this);
    m_count = CommandSheets::addCountField(this, layout, QStringLiteral("LSInsertColumnsCount"));
    QGroupBox *box = CommandSheets::makeRadioBox(this, QStringLiteral("LSInsertPosition"),
                                                 {QStringLiteral("LSInsertColumnsFirst"), QStringLiteral("LSInsertColumnsLast"),
                                                  QStringLiteral("LSInsertColumnsBefore"), QStringLiteral("LSInsertColumnsAfter")},
                                                 &m_position);
    auto *reference = new QFormLayout;
    m_columns = new QComboBox(box);
    m_columns->setMinimumContentsLength(16);
    reference->addRow(localizedString(QStringLiteral("LSInsertColumnsReference")), m_columns);
    // The pop-up's row goes into the radio box's own layout, after what makeRadioBox put there.
    static_cast<QVBoxLayout *>(box->layout())->addLayout(reference);
    layout->addWidget(box);
    layout->addWidget(CommandSheets::makeEndingButtons(this, QStringLiteral("LSInsertButton")));
}

void CSVInsertColumnsSheet::prepare(const CSVTableColumnArray &columns)
{
    // The position buttons are not reset here, which keeps the last chosen position.
    m_count->setValue(1);
    m_count->selectAll();
    m_count->setFocus();
    m_columns->clear();
    // Item index and tag are equal, so referenceColumn can index this copy with the pop-up's
    // current index.
    m_listedColumns = columns;
    for (qsizetype tag = 0; tag < columns.size(); ++tag)
        m_columns->addItem(columns.at(tag)->title(), QVariant::fromValue(qint64(tag)));
}

qint64 CSVInsertColumnsSheet::count() const
{
    return m_count->value();
}

void CSVInsertColumnsSheet::done(int result)
{
    // Returning without calling QDialog::done keeps the sheet open on a failed count.
    if (result == QDialog::Accepted && !m_count->check())
        return;
    QDialog::done(result);
}

qint64 CSVInsertColumnsSheet::positionTag() const
{
    return m_position->checkedId();
}

CSVTableColumnPointer CSVInsertColumnsSheet::referenceColumn() const
{
    const int item = m_columns->currentIndex();
    // An empty pop-up gives index -1, which yields null.
    return item >= 0 && item < m_listedColumns.size() ? m_listedColumns.at(item) : nullptr;
}
