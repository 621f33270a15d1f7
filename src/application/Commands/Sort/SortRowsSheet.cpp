/*
 * Builds the sort dialog: a column combo box, two exclusive radio groups (direction and
 * comparison), and Cancel and Sort buttons that end the sheet through SheetPresenter with tags 0
 * and 1. Each radio button's id in its group is the tag the command reads back, so checkedId()
 * gives the choice directly. Because the dialog is reused, the radio choices persist between
 * openings.
 */
#include "tabwright/application/Commands/Sort/SortRowsSheet.h"

#include "tabwright/application/Commands/ColumnPopUp.h"
#include "tabwright/platform/SheetPresenter.h"
#include "tabwright/platform/StringsTable.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace tabwright;

namespace {

// Each pair is a strings-table key and that button's id. `choices` must not be empty, since
// first() is read to check the initial button.
QButtonGroup *addRadioGroup(QWidget *parent, QFormLayout *form, const QString &labelKey,
                            const QList<std::pair<QString, int>> &choices)
{
    auto *group = new QButtonGroup(parent);
    auto *box = new QVBoxLayout;
    for (const auto &[key, id] : choices) {
        auto *button = new QRadioButton(localizedString(key), parent);
        group->addButton(button, id);
        box->addWidget(button);
    }
    // With one button checked from the start, checkedId() does not return -1 unless something
    // unchecks it later.
    group->button(choices.first().second)->setChecked(true);
    form->addRow(localizedString(labelKey), box);
    return group;
}

} // namespace

SortRowsSheet::SortRowsSheet(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(localizedString(QStringLiteral("LSSortRowsTitle")));
    auto *form = new QFormLayout;
    m_columnPopUp = new QComboBox(this);
    form->addRow(localizedString(QStringLiteral("LSSortByColumn")), m_columnPopUp);
    // Ascending has id 0 and descending id 1, which matches the command's test ascendingTag() ==
    // 0.
    m_ascendingMatrix = addRadioGroup(this, form, QStringLiteral("LSSortDirection"),
                                      {{QStringLiteral("LSSortAscending"), 0}, {QStringLiteral("LSSortDescending"), 1}});
    m_sortTypeMatrix = addRadioGroup(this, form, QStringLiteral("LSSortCompare"),
                                     {{QStringLiteral("LSSortAsText"), 0}, {QStringLiteral("LSSortNatural"), 1}});

    auto *buttons = new QDialogButtonBox(this);
    SheetPresenter::addEndingButton(this, buttons, localizedString(QStringLiteral("LSCancel")), 0,
                                    QDialogButtonBox::RejectRole);
    // Sort ends the sheet with tag 1, the only tag that makes the command sort. As the default
    // button, it is also what Return triggers.
    QPushButton *sort = SheetPresenter::addEndingButton(this, buttons, localizedString(QStringLiteral("LSSortButton")), 1);
    sort->setDefault(true);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

void SortRowsSheet::fillColumns(const CSVTableColumnArray &columns)
{
    // Clearing first drops the entries from the last opening. ColumnPopUp decides which columns
    // are offered.
    m_columnPopUp->clear();
    ColumnPopUp::addEditableColumns(m_columnPopUp, columns);
}

QString SortRowsSheet::selectedColumnIdentifier() const
{
    // Each item's data holds its column identifier. With no current item, currentData() is an
    // invalid QVariant, whose string is empty.
    return m_columnPopUp->currentData().toString();
}

qint64 SortRowsSheet::ascendingTag() const { return m_ascendingMatrix->checkedId(); }
// Any tag other than 0 selects the button with id 1, so an unexpected value never looks up a
// missing button.
void SortRowsSheet::setAscendingTag(qint64 tag) { m_ascendingMatrix->button(tag == 0 ? 0 : 1)->setChecked(true); }
qint64 SortRowsSheet::sortTypeTag() const { return m_sortTypeMatrix->checkedId(); }
void SortRowsSheet::setSortTypeTag(qint64 tag) { m_sortTypeMatrix->button(tag == 0 ? 0 : 1)->setChecked(true); }
