#include "tabwright/AppKitExtensions/TableViewExtensions/BRTColumnWidthFitter.h"

#include "tabwright/AppKitExtensions/TableViewExtensions/BRTColumnTextSource.h"

#include <QAbstractItemModel>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <map>
#include <memory>
#include <typeinfo>
#include <unordered_set>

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

// The locale a styled delegate formats numbers with: the view's, without
// group separators.
QLocale displayLocale(const QTableView &view)
{
    QLocale locale = view.locale();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

QAbstractItemDelegate *columnDelegate(const QTableView &view, int column)
{
    QAbstractItemDelegate *delegate = view.itemDelegateForColumn(column);
    return delegate ? delegate : view.itemDelegate();
}

// A row's own delegate comes before its column's, so a table with any reads
// every cell's delegate through the model.
bool hasRowDelegates(const QTableView &view, int rowCount)
{
    for (int row = 0; row < rowCount; ++row) {
        if (view.itemDelegateForRow(row))
            return true;
    }
    return false;
}

// A styled delegate draws a display text's line feeds as line separators;
// a model's own texts may still hold line feeds.
bool isLineBreak(QChar c)
{
    return c == u'\n' || c == QChar::LineSeparator;
}

// Texts lie apart in memory; asking for one a few texts ahead lets its
// characters arrive while the ones before it are summed.
template<typename Texts>
void prefetchText(const Texts &texts, size_t index)
{
    constexpr size_t Ahead = 16;
    if (index + Ahead < texts.size())
        __builtin_prefetch(texts[index + Ahead].data());
}

// Finding the pair bound costs one measure per distinct pair; past this
// many, measuring every line costs less.
constexpr qsizetype MaximumBoundedPairs = 16384;
// Rows read at a time from a text source: few enough that their storage
// stays in the cache while every column reads them.
constexpr int RowsPerBatch = 1024;
// How many texts show whether a column repeats its values.
constexpr qsizetype RecentComparisonTrial = 4096;
// Lines up to this long are grouped in a table by length, longer ones in a map.
constexpr qsizetype TabledLength = 256;

} // namespace

// Finds the widest line of a column's texts, each line as wide as the
// ceiling of its layout width, as a styled delegate sizes a cell.
//
// Summed lines are grouped by length: a group keeps the largest sum of
// advances, ligature corrections and overhang among its lines, which bounds
// all of them. After every text was added, the pair bound is found, the
// group with the largest bound has its widest-summing line measured, and so
// on down while a group's bound beats the widest width found. Groups still
// above it need a second look at their lines, each against its own bound.
//
// Why the pruning is exact: a summed line of n characters is A + K + L + O
// wide, where A sums the characters' advances, K its n - 1 pair adjustments,
// L its ligature words' corrections and O its last glyph's overhang. Every
// one of its pairs is in the set of pairs seen, so K <= (n - 1) * P for P the
// largest adjustment in that set, and A + (n - 1) * P + L + O bounds the
// width. Both are summed in double in at most 2n + 3 steps over terms whose
// magnitudes add up to no more than M = n * (largest character advance +
// largest absolute pair adjustment) + sum of |corrections| + O; each result
// differs from the exact sum by at most (2n + 3) * 2^-53 * M, so adding
// (n + 2) * (M + 1) * 2^-45, far more than both errors together, keeps the
// bound above the width layoutWidth() computes. A line whose bound's ceiling
// is not above the widest width found cannot change the result.
class BRTColumnWidthFitter::WidestLineSearch
{
public:
    WidestLineSearch(BRTTextAdvanceMeasure &measure, qsizetype &measuredCount)
        : m_measure(measure), m_measuredCount(measuredCount), m_groups(size_t(TabledLength))
    {
    }

    // First look: adds one cell's display text, whose views stay valid
    // until the search is done.
    void addText(QStringView text)
    {
        if (isRepeat(text))
            return;
        m_widest = std::max(m_widest, 0);
        if (isRecentlySummed(text))
            return;
        forEachSummedLine(text, true, [this](QStringView line, const BRTTextAdvanceMeasure::Summary &summary) {
            Group &group = groupOfLength(line.size());
            group.recentlySummed[size_t(group.lines) % group.recentlySummed.size()] = line;
            const qreal base = summary.characterAdvances + summary.ligatureCorrection + summary.overhang;
            if (group.lines == 0) {
                group.largestBase = base;
                group.widestSumming = line;
            } else if (base != group.largestBase || line != group.widestSumming) {
                group.varied = true;
                if (base > group.largestBase) {
                    group.largestBase = base;
                    group.widestSumming = line;
                }
            }
            group.largestExtra = std::max(group.largestExtra, summary.ligatureMagnitude + summary.overhang);
            ++group.lines;
        });
    }

    // Measures the lines that set each group's bound, widest bound first;
    // false when some group may still hold a line wider than the widest
    // found, and every text needs a second look.
    bool resolve()
    {
        m_previous = {}; // the second look starts afresh
        m_pairBoundKnown = findPairBound();
        std::vector<Group *> groups;
        for (Group &group : m_groups) {
            if (group.lines)
                groups.push_back(&group);
        }
        for (auto &[length, group] : m_longGroups)
            groups.push_back(&group);
        for (Group *group : groups) {
            const qsizetype length = group->widestSumming.size();
            group->boundWidth = m_pairBoundKnown ? boundWidth(length, group->largestBase, group->largestExtra) : INT_MAX;
        }
        std::sort(groups.begin(), groups.end(), [](const Group *a, const Group *b) { return a->boundWidth > b->boundWidth; });
        for (Group *group : groups) {
            if (group->boundWidth <= m_widest)
                break;
            measure(group->widestSumming);
        }
        return std::none_of(groups.begin(), groups.end(),
                            [this](const Group *group) { return group->varied && group->boundWidth > m_widest; });
    }

    // Second look, after resolve() answered false: measures each line whose
    // own bound beats the widest width found.
    void recheckText(QStringView text)
    {
        if (isRepeat(text))
            return;
        forEachSummedLine(text, false, [this](QStringView line, const BRTTextAdvanceMeasure::Summary &summary) {
            const Group &group = groupOfLength(line.size());
            if (group.boundWidth <= m_widest || line == group.widestSumming)
                return;
            const qreal base = summary.characterAdvances + summary.ligatureCorrection + summary.overhang;
            if (!m_pairBoundKnown
                || boundWidth(line.size(), base, summary.ligatureMagnitude + summary.overhang) > m_widest)
                measure(line);
        });
    }

    // The widest ceiling of a line's layout width; 0 for an empty line or
    // text, INT_MIN when no text was added.
    int widestWidth() const { return m_widest; }

private:
    struct Group
    {
        qreal largestBase = 0.0;  // advances + ligature corrections + overhang
        qreal largestExtra = 0.0; // |ligature corrections| + overhang
        QStringView widestSumming;
        std::array<QStringView, 4> recentlySummed; // null views compare equal only to empty text
        qsizetype lines = 0;
        bool varied = false; // some line differs from widestSumming
        int boundWidth = INT_MAX;
    };

    struct ViewHash
    {
        size_t operator()(QStringView text) const { return qHash(text); }
    };

    // The same text twice in a row (the same view, as the placeholder of
    // missing fields) changes nothing.
    bool isRepeat(QStringView text)
    {
        const bool repeat = text.data() == m_previous.data() && text.size() == m_previous.size() && !text.isNull();
        m_previous = text;
        return repeat;
    }

    // Columns often repeat their values: a text equal to one of the last few
    // summed at its length would leave its group as it is. Where values
    // rarely repeat, comparing costs more than it saves and stops.
    bool isRecentlySummed(QStringView text)
    {
        if (text.size() >= TabledLength || !m_comparesRecent)
            return false;
        const std::array<QStringView, 4> &recent = m_groups[size_t(text.size())].recentlySummed;
        const bool found = std::find(recent.begin(), recent.end(), text) != recent.end();
        m_recentFound += found ? 1 : 0;
        if (++m_recentCompared == RecentComparisonTrial && m_recentFound * 4 < m_recentCompared)
            m_comparesRecent = false;
        return found;
    }

    Group &groupOfLength(qsizetype length)
    {
        return length < TabledLength ? m_groups[size_t(length)] : m_longGroups[length];
    }

    // Calls summed(line, summary) for each line of `text` whose width is
    // summed; lines laid out whole are measured when `measureOthers`.
    template<typename Summed>
    void forEachSummedLine(QStringView text, bool measureOthers, Summed summed)
    {
        BRTTextAdvanceMeasure::Summary summary;
        if (m_measure.summarize(text, &summary, &m_pairs)) {
            summed(text, summary);
            return;
        }
        qsizetype lineStart = 0;
        for (qsizetype i = 0; i <= text.size(); ++i) {
            if (i < text.size() && !isLineBreak(text[i]))
                continue;
            const QStringView line = text.mid(lineStart, i - lineStart);
            lineStart = i + 1;
            if (line.size() == text.size()) { // one line, laid out whole
                if (measureOthers)
                    measure(line);
            } else if (line.isEmpty()) {
                continue;
            } else if (m_measure.summarize(line, &summary, &m_pairs)) {
                summed(line, summary);
            } else if (measureOthers) {
                measure(line);
            }
        }
    }

    // Finds P and the largest absolute pair adjustment; false when there are
    // too many pairs to bound them affordably.
    bool findPairBound()
    {
        qsizetype pairCount = 0;
        m_pairs.forEach([&](char16_t, char16_t) { ++pairCount; });
        if (pairCount > MaximumBoundedPairs)
            return false;
        bool first = true;
        m_pairs.forEach([&](char16_t a, char16_t b) {
            const qreal adjustment = m_measure.pairAdjustment(a, b);
            if (std::isnan(adjustment))
                return; // a pair of text laid out whole
            m_largestPair = first ? adjustment : std::max(m_largestPair, adjustment);
            m_largestAbsolutePair = std::max(m_largestAbsolutePair, std::abs(adjustment));
            first = false;
        });
        return true;
    }

    int boundWidth(qsizetype length, qreal base, qreal extra) const
    {
        const qreal n = qreal(length);
        const qreal magnitude = n * (m_measure.largestCharacterAdvance() + m_largestAbsolutePair) + extra + 1.0;
        const qreal slack = (n + 2.0) * magnitude * 0x1p-45;
        return int(std::ceil(base + std::max(n - 1.0, 0.0) * m_largestPair + slack));
    }

    // A text equal to one measured before cannot change the widest width.
    void measure(QStringView line)
    {
        if (!m_measuredLines.insert(line).second)
            return;
        ++m_measuredCount;
        m_widest = std::max(m_widest, int(std::ceil(m_measure.layoutWidth(line))));
    }

    BRTTextAdvanceMeasure &m_measure;
    qsizetype &m_measuredCount;
    BRTCharacterPairSet m_pairs;
    std::vector<Group> m_groups;
    std::map<qsizetype, Group> m_longGroups;
    std::unordered_set<QStringView, ViewHash> m_measuredLines;
    QStringView m_previous;
    bool m_comparesRecent = true;
    qsizetype m_recentCompared = 0;
    qsizetype m_recentFound = 0;
    bool m_pairBoundKnown = false;
    qreal m_largestPair = 0.0;
    qreal m_largestAbsolutePair = 0.0;
    int m_widest = INT_MIN;
};

BRTColumnWidthFitter::BRTColumnWidthFitter(const QTableView &view)
    : m_view(view)
    , m_locale(displayLocale(view))
    , m_textMeasure(view.font())
    , m_textMargins(2 * (view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1))
{
    initViewItemOption(view, &m_option);
}

// A styled delegate sizes a text cell as its display text, one line per line
// separator, plus the style's text margin on either side; measuring just that
// in the view's font, with no option or style call per cell, is what makes a
// million rows affordable. Cells with their own font, with an icon or a check
// box, and cells of any other delegate take the delegate's size hint.
QList<int> BRTColumnWidthFitter::widestCellWidths(const QList<int> &columns)
{
    const QAbstractItemModel &model = *m_view.model();
    const QModelIndex root = m_view.rootIndex();
    const int rowCount = model.rowCount(root);
    const auto *source = root.isValid() || hasRowDelegates(m_view, rowCount)
        ? nullptr
        : dynamic_cast<const BRTColumnTextSource *>(&model);

    QList<int> widths(columns.size(), 0);
    std::vector<std::unique_ptr<WidestLineSearch>> searches;
    std::vector<qsizetype> sourced; // positions in `columns` read from the source
    std::vector<QString> texts;     // what the views of a column read through data() point into
    for (qsizetype i = 0; i < columns.size(); ++i) {
        searches.push_back(std::make_unique<WidestLineSearch>(m_textMeasure, m_measuredCount));
        const auto *delegate = qobject_cast<QStyledItemDelegate *>(columnDelegate(m_view, columns[i]));
        // Only the stock delegate is known to draw a string as it stands.
        if (source && delegate && typeid(*delegate) == typeid(QStyledItemDelegate)
            && source->columnShowsPlainText(columns[i])) {
            sourced.push_back(i);
            continue;
        }
        // The search is done with the column before its texts go.
        texts.clear();
        widths[i] = readThroughModel(columns[i], *searches[i], texts);
        if (!searches[i]->resolve()) {
            for (const QString &text : texts)
                searches[i]->recheckText(text);
        }
    }

    // Every sourced column reads a batch of rows while it is in the cache.
    std::vector<QStringView> batch;
    const auto readSourced = [&](const std::vector<qsizetype> &positions, auto visit) {
        for (int firstRow = 0; firstRow < rowCount; firstRow += RowsPerBatch) {
            batch.resize(size_t(std::min(RowsPerBatch, rowCount - firstRow)));
            for (const qsizetype i : positions) {
                source->copyDisplayTexts(columns[i], firstRow, batch);
                for (size_t row = 0; row < batch.size(); ++row) {
                    prefetchText(batch, row);
                    visit(*searches[size_t(i)], batch[row]);
                }
            }
        }
    };
    readSourced(sourced, [](WidestLineSearch &search, QStringView text) { search.addText(text); });
    std::vector<qsizetype> unresolved;
    for (const qsizetype i : sourced) {
        if (!searches[size_t(i)]->resolve())
            unresolved.push_back(i);
    }
    readSourced(unresolved, [](WidestLineSearch &search, QStringView text) { search.recheckText(text); });

    for (qsizetype i = 0; i < columns.size(); ++i) {
        const int widestLine = searches[size_t(i)]->widestWidth();
        if (widestLine != INT_MIN)
            widths[i] = std::max(widths[i], widestLine + m_textMargins);
    }
    return widths;
}

int BRTColumnWidthFitter::readThroughModel(int column, WidestLineSearch &search, std::vector<QString> &texts)
{
    const QAbstractItemModel &model = *m_view.model();
    const QModelIndex root = m_view.rootIndex();
    const int rowCount = model.rowCount(root);
    QAbstractItemDelegate *delegate = nullptr;
    QStyledItemDelegate *styledDelegate = nullptr;
    int widest = 0;
    texts.reserve(size_t(std::max(rowCount, 0)));
    for (int row = 0; row < rowCount; ++row) {
        const QModelIndex index = model.index(row, column, root);
        // The view's own choice, a row's delegate first; mostly the same one.
        if (QAbstractItemDelegate *cellDelegate = m_view.itemDelegateForIndex(index); cellDelegate != delegate) {
            delegate = cellDelegate;
            styledDelegate = qobject_cast<QStyledItemDelegate *>(delegate);
        }
        if (styledDelegate) {
            const QVariant value = model.data(index, Qt::DisplayRole);
            if (value.isValid() && !model.data(index, Qt::FontRole).isValid()
                && !model.data(index, Qt::DecorationRole).isValid()
                && !model.data(index, Qt::CheckStateRole).isValid()) {
                texts.push_back(styledDelegate->displayText(value, m_locale));
                continue;
            }
        }
        ++m_measuredCount;
        if (delegate)
            widest = std::max(widest, delegate->sizeHint(m_option, index).width());
    }
    for (size_t i = 0; i < texts.size(); ++i) {
        prefetchText(texts, i);
        search.addText(texts[i]);
    }
    return widest;
}
