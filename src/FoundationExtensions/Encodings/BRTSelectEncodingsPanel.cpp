/*
 * Shows a non-modal check list of encodings with Select All, Clear All and Revert buttons.
 * setEncodings() builds one unchecked row per encoding, and setCheckedEncodings() then ticks rows,
 * so that is the order in which they must be called. The m_updating flag mutes itemChanged while
 * the code itself edits rows, so checkedEncodingsChanged is emitted only when the user ticks a
 * box. The buttons only emit request signals; the receiver changes the list and ticks the rows
 * again.
 */
#include "tabwright/FoundationExtensions/Encodings/BRTSelectEncodingsPanel.h"

#include "tabwright/FoundationExtensions/Encodings/BRTEncodingManager.h"
#include "tabwright/platform/StringEncodings.h"
#include "tabwright/platform/StringsTable.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

namespace {

QString text(const char *key)
{
    return StringsTable::localizedString(QLatin1String(BRTEncodingManager::StringsTableName),
                                         QString::fromUtf8(key));
}

StringEncoding encodingOf(const QListWidgetItem *item)
{
    // Reads back the quint64 that setEncodings() stored in Qt::UserRole.
    return item->data(Qt::UserRole).value<quint64>();
}

} // namespace

BRTSelectEncodingsPanel::BRTSelectEncodingsPanel(QWidget *parent)
    : QDialog(parent)
    , m_list(new QListWidget(this))
    , m_selectAll(new QPushButton(text("Select All"), this))
    , m_clearAll(new QPushButton(text("Clear All"), this))
    , m_revert(new QPushButton(text("Revert to Default"), this))
{
    setObjectName(QStringLiteral("BRTSelectEncodingsPanel"));
    setWindowTitle(text("Customize Encodings List"));

    auto *caption = new QLabel(text("Select the encodings to show in encoding menus:"), this);
    caption->setWordWrap(true);
    caption->setBuddy(m_list);

    m_list->setObjectName(QStringLiteral("encodingList"));
    m_list->setUniformItemSizes(true); // sixty-odd rows: skip measuring each one
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setMinimumSize(320, 280);

    // The Close button emits rejected, and reject() hides the dialog without destroying it.
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->addButton(m_selectAll, QDialogButtonBox::ActionRole);
    buttons->addButton(m_clearAll, QDialogButtonBox::ActionRole);
    buttons->addButton(m_revert, QDialogButtonBox::ResetRole);
    // These buttons must not become the default when they get focus; otherwise Enter could clear
    // or fill the whole list.
    m_selectAll->setAutoDefault(false);
    m_clearAll->setAutoDefault(false);
    m_revert->setAutoDefault(false);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(caption);
    layout->addWidget(m_list, 1);
    layout->addWidget(buttons);
    resize(420, 480);

    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_selectAll, &QPushButton::clicked, this, &BRTSelectEncodingsPanel::selectAllRequested);
    connect(m_clearAll, &QPushButton::clicked, this, &BRTSelectEncodingsPanel::clearAllRequested);
    connect(m_revert, &QPushButton::clicked, this, &BRTSelectEncodingsPanel::revertToDefaultRequested);
    // itemChanged fires for every change to a row's data, including ticks set by code, so the flag
    // filters out those ticks.
    connect(m_list, &QListWidget::itemChanged, this, [this] {
        if (!m_updating)
            emit checkedEncodingsChanged();
    });
}

void BRTSelectEncodingsPanel::setEncodings(const QList<StringEncoding> &encodings)
{
    // Rows are inserted into the list when they are constructed, so the setData and setCheckState
    // calls that follow fire itemChanged; the flag mutes them.
    m_updating = true;
    m_list->clear();
    for (StringEncoding encoding : encodings) {
        auto *item = new QListWidgetItem(StringEncodings::displayName(encoding), m_list);
        item->setData(Qt::UserRole, QVariant::fromValue<quint64>(encoding));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    m_updating = false;
}

QList<StringEncoding> BRTSelectEncodingsPanel::encodings() const
{
    QList<StringEncoding> result;
    result.reserve(m_list->count());
    for (int row = 0; row < m_list->count(); ++row)
        result.append(encodingOf(m_list->item(row)));
    return result;
}

void BRTSelectEncodingsPanel::setCheckedEncodings(const QList<StringEncoding> &checked)
{
    // Encodings that have no row are ignored, and every row that is not in the set is unticked.
    const QSet<StringEncoding> ticked(checked.cbegin(), checked.cend());
    m_updating = true;
    for (int row = 0; row < m_list->count(); ++row) {
        QListWidgetItem *item = m_list->item(row);
        item->setCheckState(ticked.contains(encodingOf(item)) ? Qt::Checked : Qt::Unchecked);
    }
    m_updating = false;
}

QList<StringEncoding> BRTSelectEncodingsPanel::checkedEncodings() const
{
    // The result follows the panel's row order, not the order in which the encodings were ticked.
    QList<StringEncoding> result;
    for (int row = 0; row < m_list->count(); ++row) {
        const QListWidgetItem *item = m_list->item(row);
        if (item->checkState() == Qt::Checked)
            result.append(encodingOf(item));
    }
    return result;
}
