#include "BRTTableViewExtensionCat.h"

#include "BRTTextAdvanceMeasure.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QTableView>

#include <algorithm>
#include <cmath>

namespace {

// Opens the view's own option set-up to the measuring code below, so that a
// cell is measured with the option the table itself would draw it with.
struct ViewOptionAccess : QTableView
{
    using QTableView::initViewItemOption;
};

void initViewItemOption(const QTableView &view, QStyleOptionViewItem *option)
{
    (view.*&ViewOptionAccess::initViewItemOption)(option);
}

// The widest line of `text`.
qreal widestLineWidth(const QString &text, BRTTextAdvanceMeasure &measure)
{
    if (!text.contains(QChar::LineSeparator))
        return measure.horizontalAdvance(text);
    qreal widest = 0.0;
    qsizetype lineStart = 0;
    while (lineStart <= text.size()) {
        qsizetype lineEnd = text.indexOf(QChar::LineSeparator, lineStart);
        if (lineEnd < 0)
            lineEnd = text.size();
        if (lineEnd > lineStart)
            widest = std::max(widest, measure.horizontalAdvance(QStringView(text).mid(lineStart, lineEnd - lineStart)));
        lineStart = lineEnd + 1;
    }
    return widest;
}

// The locale a styled delegate formats numbers with: the view's, without
// group separators.
QLocale displayLocale(const QTableView &view)
{
    QLocale locale = view.locale();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

// Sizes the cells of one column. A styled delegate sizes a text cell as its
// display text, one line per line separator, plus the style's text margin on
// either side; measuring just that in the view's font, with no option or
// style call per cell, is what makes a million rows affordable. Cells with their own font, with an icon or a
// check box, and cells of any other delegate take the delegate's size hint.
class ColumnWidthMeasure
{
public:
    ColumnWidthMeasure(const QTableView &view, int column)
        : m_model(*view.model())
        , m_root(view.rootIndex())
        , m_column(column)
        , m_delegate(view.itemDelegateForColumn(column) ? view.itemDelegateForColumn(column)
                                                        : view.itemDelegate())
        , m_styledDelegate(qobject_cast<QStyledItemDelegate *>(m_delegate))
        , m_locale(displayLocale(view))
        , m_textMeasure(view.font())
        , m_textMargins(2 * (view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1))
    {
        initViewItemOption(view, &m_option);
    }

    int widthOfRow(int row)
    {
        const QModelIndex index = m_model.index(row, m_column, m_root);
        if (m_styledDelegate) {
            const QVariant value = m_model.data(index, Qt::DisplayRole);
            if (value.isValid() && isPlainTextCell(index)) {
                const QString text = m_styledDelegate->displayText(value, m_locale);
                return int(std::ceil(widestLineWidth(text, m_textMeasure))) + m_textMargins;
            }
        }
        return m_delegate ? m_delegate->sizeHint(m_option, index).width() : 0;
    }

private:
    bool isPlainTextCell(const QModelIndex &index) const
    {
        return !m_model.data(index, Qt::FontRole).isValid()
            && !m_model.data(index, Qt::DecorationRole).isValid()
            && !m_model.data(index, Qt::CheckStateRole).isValid();
    }

    const QAbstractItemModel &m_model;
    const QModelIndex m_root;
    const int m_column;
    QAbstractItemDelegate *const m_delegate;
    QStyledItemDelegate *const m_styledDelegate;
    const QLocale m_locale;
    BRTTextAdvanceMeasure m_textMeasure;
    const int m_textMargins;
    QStyleOptionViewItem m_option;
};

} // namespace

namespace BRTTableViewExtensionCat {

void adjustWidthForTableColumns(QTableView &self, const QList<int> &tableColumns)
{
    const QAbstractItemModel *model = self.model();
    if (!model)
        return;
    const QModelIndex root = self.rootIndex();
    const int rowCount = model->rowCount(root);
    const int columnCount = model->columnCount(root);
    QHeaderView &header = *self.horizontalHeader();
    // The grid line is drawn inside the cell's right edge.
    const int gridWidth = self.showGrid() ? 1 : 0;

    for (const int column : tableColumns) {
        if (column < 0 || column >= columnCount)
            continue;
        ColumnWidthMeasure measure(self, column);
        int width = 0;
        for (int row = 0; row < rowCount; ++row)
            width = std::max(width, measure.widthOfRow(row));
        if (rowCount > 0)
            width += gridWidth;
        header.resizeSection(column, std::clamp(width, header.minimumSectionSize(),
                                                std::max(header.minimumSectionSize(), header.maximumSectionSize())));
    }
}

} // namespace BRTTableViewExtensionCat
