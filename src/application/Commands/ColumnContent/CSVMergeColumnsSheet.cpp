/*
 * Builds the merge dialog and exposes its choices as plain values: the destination storage index,
 * the separator string and whether the source columns are removed. prepare() fills the destination
 * pop-up and the ordering model from the same column list in the same order, so pop-up index i and
 * ordering row i start out as the same column. The list view only displays CSVMergeOrderingModel
 * and leaves all drag handling to it. clearOrdering() empties the model when the sheet ends.
 */
#include "tabwright/application/Commands/ColumnContent/CSVMergeColumnsSheet.h"

#include "tabwright/AppKitExtensions/ViewExtensions/AnyLengthEditors.h"
#include "tabwright/application/Commands/CommandSheets.h"
#include "tabwright/platform/StringsTable.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QVBoxLayout>

using namespace tabwright;

CSVMergeColumnsSheet::CSVMergeColumnsSheet(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(localizedString(QStringLiteral("LSMergeSheetTitle")));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_destination = new QComboBox(this);
    m_destination->setMinimumContentsLength(16);
    form->addRow(localizedString(QStringLiteral("LSMergeDestination")), m_destination);
    layout->addLayout(form);

    layout->addWidget(new QLabel(localizedString(QStringLiteral("LSMergeOrdering")), this));
    m_ordering = new CSVMergeOrderingModel(this);
    m_orderingView = new QListView(this);
    m_orderingView->setModel(m_ordering);
    // Entries are only reordered, never renamed, so editing is off; extended selection lets
    // several rows be dragged at once.
    m_orderingView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_orderingView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_orderingView->setDragEnabled(true);
    m_orderingView->setAcceptDrops(true);
    m_orderingView->setDropIndicatorShown(true);
    m_orderingView->setDragDropMode(QAbstractItemView::DragDrop);
    // Copy is the only action the model supports; if the view treated the drop as a move, it would
    // also remove the dragged rows after the model had already moved them.
    m_orderingView->setDefaultDropAction(Qt::CopyAction);
    m_orderingView->setMinimumHeight(90);
    m_orderingView->setMaximumHeight(130);
    layout->addWidget(m_orderingView);

    QGroupBox *box = CommandSheets::makeRadioBox(this, QStringLiteral("LSMergeSeparator"),
                                                 {QStringLiteral("LSMergeNoSeparator"), QStringLiteral("LSMergeSpace"),
                                                  QStringLiteral("LSMergeCustomSeparator")},
                                                 &m_separator);
    // The custom separator text field sits inside the radio box, under its three buttons.
    m_separatorText = AnyLengthEditors::takeAnyLength(new QLineEdit(box));
    box->layout()->addWidget(m_separatorText);
    layout->addWidget(box);
    // idToggled also fires for the button that turns off; mergeSeparatorTypeDidChanged reads only
    // the checked id, so repeated calls agree.
    connect(m_separator, &QButtonGroup::idToggled, this, [this] { mergeSeparatorTypeDidChanged(); });

    m_removeSources = new QCheckBox(localizedString(QStringLiteral("LSMergeRemoveSources")), this);
    layout->addWidget(m_removeSources);
    layout->addWidget(CommandSheets::makeEndingButtons(this, QStringLiteral("LSMergeButton")));
}

void CSVMergeColumnsSheet::prepare(const CSVTableColumnArray &columns)
{
    // The pop-up is rebuilt from scratch, while the separator choice and the remove check box are
    // not reset and carry over from the last use.
    m_destination->clear();
    // Synced here because the separator buttons keep their previous selection, and the text
    // field's enabled state must match it.
    mergeSeparatorTypeDidChanged();
    std::vector<CSVMergeOrderingEntry> entries;
    entries.reserve(columns.size());
    for (qsizetype tag = 0; tag < columns.size(); ++tag) {
        const CSVTableColumnPointer &column = columns.at(tag);
        // The item data is the column's identifier, which destinationStorageIndex() parses back
        // into a number.
        m_destination->addItem(column->title(), column->identifier());
        entries.push_back({column->title(), column->identifier()});
    }
    // Setting the entries resets the model, which also forgets any drag left over from a previous
    // use.
    m_ordering->setEntries(std::move(entries));
}

void CSVMergeColumnsSheet::clearOrdering()
{
    m_ordering->setEntries({});
}

void CSVMergeColumnsSheet::mergeSeparatorTypeDidChanged()
{
    m_separatorText->setEnabled(m_separator->checkedId() == CustomSeparator);
}

qint64 CSVMergeColumnsSheet::destinationStorageIndex() const
{
    bool ok = false;
    // The identifier is the storage index in decimal, so "3" gives 3; an empty pop-up, a
    // non-numeric value or a negative value gives NotFound.
    const qint64 index = m_destination->currentData().toString().toLongLong(&ok);
    return ok && index >= 0 ? index : NotFound;
}

QString CSVMergeColumnsSheet::separator() const
{
    // No checked button (-1) and NoSeparator both fall through to the empty string.
    switch (m_separator->checkedId()) {
    case SpaceSeparator:
        return QStringLiteral(" ");
    case CustomSeparator:
        return m_separatorText->text();
    default:
        return QString();
    }
}

bool CSVMergeColumnsSheet::removesSourceColumns() const
{
    return m_removeSources->isChecked();
}
