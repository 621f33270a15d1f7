/*
 * Shows a dialog where the user checks columns in a list narrowed by typed text, and reports the
 * checked identifiers when it is confirmed. ColumnChooserModel holds each column once, with a
 * checked flag per position and a list of the positions shown; filtering rebuilds only that list,
 * so checks survive any filter. Each keystroke restarts a single-shot timer, and applyFilter()
 * runs once typing pauses. begin() shows the dialog as a sheet, calls the callback with the
 * checked identifiers only for code 1, and deletes the dialog later in either case.
 */
#include "tabwright/application/Commands/ColumnChooser.h"

#include "tabwright/AppKitExtensions/ViewExtensions/AnyLengthEditors.h"
#include "tabwright/platform/SheetPresenter.h"
#include "tabwright/platform/StringsTable.h"

#include <QAbstractListModel>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <vector>

using namespace tabwright;

namespace {

// Typing "name" with less than 150 ms between keys filters once, 150 ms after the last key.
constexpr int TypingPauseMs = 150;

} // namespace

// The columns shown (those matching the filter), each checkable. Holds the
// columns once; filtering only lists their positions.
class ColumnChooserModel : public QAbstractListModel
{
public:
    // Every column starts shown. Identifiers in `checked` that name no column are ignored.
    // m_checked can be sized from m_columns in the initialiser list only because m_columns is
    // declared, and so moved in, first.
    ColumnChooserModel(QList<ColumnChooser::Column> columns, const QSet<QString> &checked, QObject *parent)
        : QAbstractListModel(parent), m_columns(std::move(columns)), m_checked(size_t(m_columns.size()), false)
    {
        m_shown.reserve(size_t(m_columns.size()));
        for (qsizetype i = 0; i < m_columns.size(); ++i) {
            m_shown.push_back(i);
            m_checked[size_t(i)] = checked.contains(m_columns.at(i).identifier);
        }
    }

    int rowCount(const QModelIndex &parent) const override
    {
        // A flat list: a valid parent has no rows.
        return parent.isValid() ? 0 : int(m_shown.size());
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || size_t(index.row()) >= m_shown.size())
            return {};
        // The row is a position in m_shown; its value is the position in m_columns, where titles
        // and flags live.
        const qsizetype column = m_shown[size_t(index.row())];
        if (role == Qt::DisplayRole)
            return m_columns.at(column).title;
        if (role == Qt::CheckStateRole)
            return m_checked[size_t(column)] ? Qt::Checked : Qt::Unchecked;
        return {};
    }

    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (role != Qt::CheckStateRole || !index.isValid() || size_t(index.row()) >= m_shown.size())
            return false;
        // Only Qt::Checked counts as checked; a partial state clears the flag.
        m_checked[size_t(m_shown[size_t(index.row())])] = value.toInt() == Qt::Checked;
        emit dataChanged(index, index, {Qt::CheckStateRole});
        return true;
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        // The checkable flag makes the view draw a check box and send its toggles to setData().
        return QAbstractListModel::flags(index) | Qt::ItemIsUserCheckable;
    }

    void filter(const QString &text)
    {
        // The shown rows change wholesale, so a model reset is used instead of row insert and
        // remove signals.
        beginResetModel();
        m_shown.clear();
        for (qsizetype i = 0; i < m_columns.size(); ++i) {
            // An empty filter shows every column; otherwise it matches the title, not the
            // identifier, as a substring in any case.
            if (text.isEmpty() || m_columns.at(i).title.contains(text, Qt::CaseInsensitive))
                m_shown.push_back(i);
        }
        endResetModel();
    }

    QStringList checkedIdentifiers() const
    {
        QStringList identifiers;
        // Walks all columns, not only the shown ones, so a checked column hidden by the filter is
        // still reported, in column order.
        for (qsizetype i = 0; i < m_columns.size(); ++i) {
            if (m_checked[size_t(i)])
                identifiers.append(m_columns.at(i).identifier);
        }
        return identifiers;
    }

private:
    QList<ColumnChooser::Column> m_columns;
    std::vector<bool> m_checked; // by position in m_columns
    std::vector<qsizetype> m_shown;
};

ColumnChooser::ColumnChooser(QList<Column> columns, const QSet<QString> &checked, QWidget *parent)
    : QDialog(parent),
      m_filterField(AnyLengthEditors::takeAnyLength(new QLineEdit(this))),
      m_listView(new QListView(this)),
      m_model(new ColumnChooserModel(std::move(columns), checked, this)),
      m_typingPause(new QTimer(this))
{
    setWindowTitle(localizedString(QStringLiteral("LSColumnChooserTitle")));
    auto *layout = new QVBoxLayout(this);
    auto *prompt = new QLabel(localizedString(QStringLiteral("LSColumnChooserPrompt")), this);
    prompt->setWordWrap(true);
    layout->addWidget(prompt);
    m_filterField->setPlaceholderText(localizedString(QStringLiteral("LSColumnChooserFilter")));
    m_filterField->setClearButtonEnabled(true);
    layout->addWidget(m_filterField);
    // Rows of one height are laid out without measuring every one of them.
    m_listView->setUniformItemSizes(true);
    m_listView->setModel(m_model);
    layout->addWidget(m_listView, 1);
    auto *buttons = new QDialogButtonBox(this);
    SheetPresenter::addEndingButton(this, buttons, localizedString(QStringLiteral("LSColumnChooserOK")), 1)
        ->setDefault(true);
    SheetPresenter::addEndingButton(this, buttons, localizedString(QStringLiteral("LSColumnChooserCancel")), 0,
                                    QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    resize(360, 440);

    m_typingPause->setSingleShot(true);
    m_typingPause->setInterval(TypingPauseMs);
    connect(m_typingPause, &QTimer::timeout, this, &ColumnChooser::applyFilter);
    // qOverload<> picks QTimer::start() without an interval, so each change restarts the timer
    // with the interval set above.
    connect(m_filterField, &QLineEdit::textChanged, m_typingPause, qOverload<>(&QTimer::start));
}

ColumnChooser::~ColumnChooser() = default;

ColumnChooser *ColumnChooser::begin(QList<Column> columns, const QSet<QString> &checked, QWidget *window,
                                    std::function<void(const QStringList &)> chosen)
{
    auto *chooser = new ColumnChooser(std::move(columns), checked, window);
    // Code 1 comes from the OK button; Cancel ends the sheet with 0, so the callback is skipped.
    SheetPresenter::beginSheet(chooser, window, [chooser, chosen = std::move(chosen)](qint64 code) {
        if (code == 1 && chosen)
            chosen(chooser->checkedIdentifiers());
        // deleteLater() defers deletion until this callback, which the dialog's own sheet ends,
        // has returned.
        chooser->deleteLater();
    });
    chooser->m_filterField->setFocus();
    return chooser;
}

void ColumnChooser::applyFilter()
{
    // Stopping the timer means a call made while a pause is pending does not filter the same text
    // a second time.
    m_typingPause->stop();
    m_model->filter(m_filterField->text());
}

QStringList ColumnChooser::checkedIdentifiers() const
{
    return m_model->checkedIdentifiers();
}
