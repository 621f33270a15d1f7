/*
 * Lays out pane icons in rows and groups, paints them, answers hit tests, and turns clicks and
 * drags into actions. Setters only mark the layout stale. rebuild() then groups the icons, either
 * by category or as one list sorted by title, and calculateGeometry() derives the spacing,
 * padding, row height and view size from the caption widths. Painting, hit testing and the drag
 * picture all place icons from those same fields through drawingPosition, imageRect and labelRect.
 * A press records the icon under the pointer; a release over the same icon sends its action, and
 * moving past the drag distance starts a drag.
 */
#include "tabwright/BRTAppKit/BRTPreferenceWindowController/BRTPrefPaneIconView.h"

#include "tabwright/AppKitExtensions/ViewExtensions/BRTNSImageExtension.h"
#include "tabwright/AppKitExtensions/ViewExtensions/BRTNSViewExtension.h"
#include "tabwright/BRTAppKit/BRTPreferenceWindowController/BRTPreferenceWindowController.h"

#include <QApplication>
#include <QDrag>
#include <QFontMetricsF>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Minimum left margin; the first column's captions may widen it.
constexpr float LeftPadding = 12.0f;
// Smallest distance between column centres before captions widen it.
constexpr float MinimumSpacing = 32.0f;
constexpr float Side = BRTPrefPaneIcon::ImageSide;
// White 0.7 takes 77 off every channel of the icon under the mouse.
const QColor HighlightDarkening = QColor::fromRgbF(0.7f, 0.7f, 0.7f, 1.0f);

// The caption size of the small controls against that of ordinary text.
constexpr double SmallControlScale = 11.0 / 13.0;

} // namespace

BRTPrefPaneIconView::BRTPrefPaneIconView(BRTPreferenceWindowController *controller,
                                         const QList<BRTPrefPaneIcon *> &icons, qint64 columns, QWidget *parent)
    : QWidget(parent)
    , m_prefsController(controller)
    , m_columns(columns)
{
    // The view starts empty; calculateGeometry() gives it its size on the first rebuild.
    setAutoFillBackground(true);
    setGeometry(QRect());
    m_iconLabelFont = QApplication::font();
    // With a 13-point application font the captions come out at 11 points.
    m_iconLabelFont.setPointSizeF(m_iconLabelFont.pointSizeF() * SmallControlScale);
    m_captionFont = QApplication::font();
    m_captionFont.setBold(true);
    // setIcons() only marks the layout stale; the grid is built on first use.
    setIcons(icons);
}

// Without a controller, group names fall back to each icon's raw category.
BRTPrefPaneIconView::BRTPrefPaneIconView(QWidget *parent)
    : BRTPrefPaneIconView(nullptr, {}, 7, parent)
{
}

void BRTPrefPaneIconView::setIcons(const QList<BRTPrefPaneIcon *> &icons)
{
    // Old icons that also appear in the new list survive; the rest are deleted at once instead of
    // waiting for the view's destruction.
    for (BRTPrefPaneIcon *icon : std::as_const(m_icons))
        if (!icons.contains(icon))
            delete icon;
    m_icons = icons;
    for (BRTPrefPaneIcon *icon : icons)
        icon->setParent(this);
    markStale();
}

void BRTPrefPaneIconView::addIcon(BRTPrefPaneIcon *icon)
{
    icon->setParent(this);
    m_icons.append(icon);
    markStale();
}

void BRTPrefPaneIconView::removeAllIcons()
{
    setIcons({});
}

void BRTPrefPaneIconView::setColumns(qint64 columns)
{
    // Re-lays out only when the count really changes.
    if (columns != m_columns) {
        m_columns = columns;
        markStale();
    }
}

void BRTPrefPaneIconView::setSortByCategory(bool sortByCategory)
{
    if (sortByCategory != m_sortByCategory) {
        m_sortByCategory = sortByCategory;
        markStale();
    }
}

void BRTPrefPaneIconView::setCategorySortOrder(const std::optional<QStringList> &order)
{
    // Always marks stale, even when the order is unchanged.
    m_categorySortOrder = order;
    markStale();
}

QList<QList<BRTPrefPaneIcon *>> BRTPrefPaneIconView::iconListList()
{
    rebuildIfStale();
    return m_iconListList;
}

float BRTPrefPaneIconView::iconSpacing()
{
    rebuildIfStale();
    return m_iconSpacing;
}

float BRTPrefPaneIconView::iconHeight()
{
    rebuildIfStale();
    return m_iconHeight;
}

float BRTPrefPaneIconView::horizontalPadding()
{
    rebuildIfStale();
    return m_horizontalPadding;
}

float BRTPrefPaneIconView::captionHeight()
{
    rebuildIfStale();
    return m_captionHeight;
}

QRect BRTPrefPaneIconView::frame()
{
    rebuildIfStale();
    return geometry();
}

QSize BRTPrefPaneIconView::sizeHint() const
{
    // Rebuilding calls setGeometry(), so size() already holds the laid-out size.
    const_cast<BRTPrefPaneIconView *>(this)->rebuildIfStale();
    return size();
}

void BRTPrefPaneIconView::markStale()
{
    m_dataChanged = true;
    // updateGeometry() tells layouts the size hint may have changed; update() schedules a repaint.
    updateGeometry();
    update();
}

void BRTPrefPaneIconView::rebuildIfStale()
{
    if (m_dataChanged)
        rebuild();
}

qint64 BRTPrefPaneIconView::layoutColumns() const
{
    // A count of 0 or less lays out as 1, so the divisions and modulos below never divide by zero.
    return std::max<qint64>(m_columns, 1);
}

void BRTPrefPaneIconView::rebuild()
{
    m_dataChanged = false;
    m_iconListList.clear();
    // Case-insensitive title order; the stable sort keeps icons with equal titles in insertion
    // order.
    const auto byTitle = [](const BRTPrefPaneIcon *a, const BRTPrefPaneIcon *b) {
        return a->caseInsensitiveCompare(*b) < 0;
    };

    if (m_sortByCategory) {
        QStringList categories;
        for (BRTPrefPaneIcon *icon : std::as_const(m_icons)) {
            // Groups are made in order of first appearance, with categories[i] always naming
            // m_iconListList[i], and each group starts with one icon, so first() below always has
            // an element.
            const qsizetype group = categories.indexOf(icon->category());
            if (group < 0) {
                categories.append(icon->category());
                m_iconListList.append({icon});
            } else {
                m_iconListList[group].append(icon);
            }
        }
        for (auto &group : m_iconListList)
            std::stable_sort(group.begin(), group.end(), byTitle);

        if (!m_categorySortOrder) {
            // Groups are sorted by display name without regard to case: groups "b" and "A" come
            // out as "A", "b".
            std::stable_sort(m_iconListList.begin(), m_iconListList.end(), [this](const auto &a, const auto &b) {
                return categoryDisplayName(*a.first()).compare(categoryDisplayName(*b.first()), Qt::CaseInsensitive)
                    < 0;
            });
        } else {
            QList<QList<BRTPrefPaneIcon *>> ordered;
            // Named categories come first, in list order, and names with no group are skipped;
            // unnamed groups follow in first-appearance order. With order ["Net"] and groups
            // General, Net, the result is Net, General.
            for (const QString &name : std::as_const(*m_categorySortOrder)) {
                const auto match = std::find_if(m_iconListList.begin(), m_iconListList.end(),
                                                [&](const auto &group) { return group.first()->category() == name; });
                if (match != m_iconListList.end()) {
                    ordered.append(*match);
                    m_iconListList.erase(match);
                }
            }
            ordered.append(m_iconListList);
            m_iconListList = ordered;
        }
    } else {
        // Even with no icons this makes one empty group, which the layout counts as one row.
        QList<BRTPrefPaneIcon *> all = m_icons;
        std::stable_sort(all.begin(), all.end(), byTitle);
        m_iconListList.append(all);
    }
    calculateGeometry();
}

QSizeF BRTPrefPaneIconView::titleSize(const BRTPrefPaneIcon &icon) const
{
    const QFontMetricsF metrics(m_iconLabelFont);
    // Width is the caption's advance in the label font, and height is one line of it.
    return {metrics.horizontalAdvance(icon.title()), metrics.height()};
}

void BRTPrefPaneIconView::calculateGeometry()
{
    const qint64 columns = layoutColumns();
    m_horizontalPadding = LeftPadding;
    m_iconSpacing = MinimumSpacing;
    qint64 rows = 0;
    float previousWidth = 0.0f;
    for (const auto &group : std::as_const(m_iconListList)) {
        // column counts 1..columns inside a row and wraps to a new row when it exceeds the count;
        // rows counts finished rows.
        qint64 column = 0;
        for (const BRTPrefPaneIcon *icon : group) {
            if (column < columns) {
                ++column;
            } else {
                column = 1;
                ++rows;
            }
            const QSizeF title = titleSize(*icon);
            const float labelWidth = float(title.width());
            const float width = std::ceil(std::max(labelWidth, Side));
            // Row height is the tallest caption plus the 32-point picture plus 14, kept as a
            // running maximum that carries over from earlier layouts.
            m_iconHeight = std::max(float(title.height()) + Side + 14.0f, m_iconHeight);
            if (column >= 2)
                m_iconSpacing = std::max((previousWidth + width) * 0.5f, m_iconSpacing);
            previousWidth = width;
            if (column == 1)
                m_horizontalPadding = std::max((labelWidth - m_iconSpacing) * 0.5f + LeftPadding, m_horizontalPadding);
        }
        // Counts each group's last, possibly partial, row.
        ++rows;
    }
    m_iconSpacing += 4.0f;
    // For example, 7 columns at spacing 54 with padding 27 give ceil(7 * 54 + 27) = 405.
    const float width = std::ceil(float(columns) * m_iconSpacing + m_horizontalPadding);
    // The group caption line is 1.2 times the bold font's point size (13 points gives ceil(15.6) =
    // 16), and zero without categories.
    m_captionHeight = m_sortByCategory ? std::ceil(float(QFontInfo(m_captionFont).pointSizeF()) * 1.2f) : 0.0f;
    // Rows times row height, 11 points of fixed margin, and a caption plus 6 for each group.
    const float height = float(rows) * m_iconHeight + 2.0f + 3.0f + 6.0f
        + (m_captionHeight + 6.0f) * float(m_iconListList.size());
    setGeometry(QRect(QPoint(0, 0), QSizeF(width, height).toSize()));
}

qsizetype BRTPrefPaneIconView::rowsOfCategory(qsizetype category) const
{
    // Rounds up by integer division: 8 icons in 7 columns give (8 - 1) / 7 + 1 = 2 rows.
    return (m_iconListList.at(category).size() - 1) / layoutColumns() + 1;
}

QRectF BRTPrefPaneIconView::frameForCategoryWithIndex(qsizetype category)
{
    rebuildIfStale();
    float y = 0.0f;
    // Each group's top sits below the rows of all earlier groups plus a caption and 9 for each of
    // them.
    for (qsizetype j = 0; j < category; ++j)
        y += float(rowsOfCategory(j)) * m_iconHeight;
    y += float(category) * (m_captionHeight + 6.0f + 3.0f);
    float height = float(rowsOfCategory(category)) * m_iconHeight + 6.0f + m_captionHeight + 3.0f;
    // The first group is 2 taller and later groups sit 2 lower; the last group is 6 taller.
    if (category > 0)
        y += 2.0f;
    else
        height += 2.0f;
    if (category == m_iconListList.size() - 1)
        height += 6.0f;
    return QRectF(0.0, y, BRTNSViewExtension::drawingRect(*this).width(), height);
}

QPointF BRTPrefPaneIconView::drawingPosition(qsizetype category, qsizetype index) const
{
    // Icons of the first group start 5 below the top; each earlier group adds its rows, 9 and a
    // caption line.
    float y = 5.0f;
    for (qsizetype j = 0; j < category; ++j)
        y += float(rowsOfCategory(j)) * m_iconHeight + 6.0f + 3.0f + m_captionHeight;
    const qint64 columns = layoutColumns();
    // x is the centre of the icon's column: with padding 12 and spacing 36 the columns sit at 24,
    // 60, 96 and so on.
    const float x = (m_horizontalPadding + m_iconSpacing) * 0.5f + float(index % columns) * m_iconSpacing;
    return QPointF(x, y + float(index / columns) * m_iconHeight);
}

QPointF BRTPrefPaneIconView::positionForIconInCategoryWithIndexAtIndex(qsizetype category, qsizetype index)
{
    const QRectF group = frameForCategoryWithIndex(category);
    const qint64 columns = layoutColumns();
    return QPointF(group.x() + (m_horizontalPadding + m_iconSpacing) * 0.5f + float(index % columns) * m_iconSpacing,
                   group.y() + m_captionHeight + 16.0f + float(index / columns) * m_iconHeight);
}

QRectF BRTPrefPaneIconView::imageRect(const BRTPrefPaneIcon &, const QPointF &position) const
{
    // The picture is centred on x (16 is half of 32) and sits 11 plus the caption height below the
    // position.
    return QRectF(position.x() - 16.0, position.y() + 11.0 + m_captionHeight, Side, Side);
}

QRectF BRTPrefPaneIconView::labelRect(const BRTPrefPaneIcon &icon, const QPointF &position) const
{
    const QSizeF title = titleSize(icon);
    // The caption is centred on x, 1 below the picture's bottom.
    return QRectF(position.x() - title.width() * 0.5, position.y() + 32.0 + 11.0 + 1.0 + m_captionHeight,
                  title.width(), title.height());
}

QRectF BRTPrefPaneIconView::imageFrameForIconInCategoryWithIndexAtIndex(qsizetype category, qsizetype index)
{
    rebuildIfStale();
    return imageRect(*m_iconListList.at(category).at(index), drawingPosition(category, index));
}

QRectF BRTPrefPaneIconView::labelFrameForIconInCategoryWithIndexAtIndex(qsizetype category, qsizetype index)
{
    rebuildIfStale();
    return labelRect(*m_iconListList.at(category).at(index), drawingPosition(category, index));
}

BRTPrefPaneIcon *BRTPrefPaneIconView::iconAtCategoryIndexIconIndex(const QPointF &point, qsizetype *categoryIndex,
                                                                   qsizetype *iconIndex)
{
    rebuildIfStale();
    for (qsizetype category = 0; category < m_iconListList.size(); ++category) {
        // Only the group whose frame holds the point is searched; a point in that group's frame
        // that misses every icon returns null without checking other groups.
        if (!frameForCategoryWithIndex(category).contains(point))
            continue;
        const auto &group = m_iconListList.at(category);
        for (qsizetype index = 0; index < group.size(); ++index) {
            const QPointF position = drawingPosition(category, index);
            if (imageRect(*group.at(index), position).contains(point)
                || labelRect(*group.at(index), position).contains(point)) {
                if (categoryIndex)
                    *categoryIndex = category;
                if (iconIndex)
                    *iconIndex = index;
                return group.at(index);
            }
        }
        return nullptr;
    }
    return nullptr;
}

QString BRTPrefPaneIconView::categoryDisplayName(const BRTPrefPaneIcon &icon) const
{
    // The controller's name is used while it exists (the QPointer goes null when it is destroyed);
    // otherwise the raw category.
    return m_prefsController ? m_prefsController->categoryDisplayNameForIdentifier(icon.itemIdentifier())
                             : icon.category();
}

void BRTPrefPaneIconView::paintEvent(QPaintEvent *)
{
    rebuildIfStale();
    QPainter painter(this);
    BRTNSViewExtension::applyScale(painter, *this);
    for (qsizetype category = 0; category < m_iconListList.size(); ++category) {
        drawBackgroundForCategoryWithIndex(painter, category);
        const auto &group = m_iconListList.at(category);
        for (qsizetype index = 0; index < group.size(); ++index)
            drawIconAtPositionHighlighted(painter, *group.at(index), drawingPosition(category, index),
                                          group.at(index) == m_selectedIcon);
    }
}

void BRTPrefPaneIconView::drawBackgroundForCategoryWithIndex(QPainter &painter, qsizetype category)
{
    const QRectF group = frameForCategoryWithIndex(category);
    painter.save();
    // Every second group, the odd-indexed ones, gets the light shading.
    if (category % 2 == 1) {
        painter.setCompositionMode(compositionMode(BRTCompositingOperation::PlusDarker));
        painter.fillRect(group, QColor::fromRgbF(0.97f, 0.97f, 0.97f, 0.99f));
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    // Captions appear only when sorting by category, with a 1-point separator above every group
    // but the first.
    if (m_sortByCategory && !m_iconListList.at(category).isEmpty()) {
        if (category > 0)
            painter.fillRect(QRectF(group.x(), group.y(), group.width(), 1.0), QColor::fromRgbF(0.84f, 0.84f, 0.84f));
        painter.setFont(m_captionFont);
        painter.setPen(palette().color(QPalette::WindowText));
        const QFontMetricsF metrics(m_captionFont);
        // The caption's baseline is 5 points (first group) or 3 points into the group plus the
        // font ascent.
        const double top = group.y() + (category == 0 ? 5.0 : 3.0);
        painter.drawText(QPointF(12.0, top + metrics.ascent()), categoryDisplayName(*m_iconListList.at(category).first()));
    }
    painter.restore();
}

void BRTPrefPaneIconView::drawIconAtPositionHighlighted(QPainter &painter, const BRTPrefPaneIcon &icon,
                                                        const QPointF &position, bool highlighted) const
{
    // The icon pressed but not yet released is drawn darkened.
    const QImage image = highlighted
        ? BRTNSImage_Extension::darkenedImageWithColor(icon.image(), HighlightDarkening)
        : icon.image();
    painter.save();
    painter.setCompositionMode(compositionMode(BRTCompositingOperation::SourceAtop));
    painter.drawImage(imageRect(icon, position), image);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setFont(m_iconLabelFont);
    painter.setPen(palette().color(QPalette::WindowText));
    // TextDontClip lets a caption wider than its measured rect still draw in full.
    painter.drawText(labelRect(icon, position), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, icon.title());
    painter.restore();
}

void BRTPrefPaneIconView::mousePressEvent(QMouseEvent *event)
{
    // Other buttons are ignored, so the event passes to the parent.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_mouseDownPoint = BRTNSViewExtension::pointFromFrame(*this, event->position());
    // A press on empty space leaves m_selectedIcon null; the stored indexes change only on a hit.
    m_selectedIcon = iconAtCategoryIndexIconIndex(m_mouseDownPoint, &m_selectedIconCategory, &m_selectedIconIndex);
    update();
}

void BRTPrefPaneIconView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Any left release clears the selection; the action is sent only if the release lands on the
    // icon that was pressed, so pressing and moving off cancels the click.
    BRTPrefPaneIcon *clicked = m_selectedIcon;
    m_selectedIcon = nullptr;
    update();
    if (clicked && iconAtCategoryIndexIconIndex(BRTNSViewExtension::pointFromFrame(*this, event->position())) == clicked)
        clicked->sendAction();
}

void BRTPrefPaneIconView::mouseMoveEvent(QMouseEvent *event)
{
    // A drag starts only from a pressed icon while the left button is still held.
    if (!m_selectedIcon || !(event->buttons() & Qt::LeftButton))
        return;
    const QPointF point = BRTNSViewExtension::pointFromFrame(*this, event->position());
    // Movement shorter than the platform's drag distance still counts as a click.
    if ((point - m_mouseDownPoint).manhattanLength() < QApplication::startDragDistance())
        return;
    startDrag();
}

void BRTPrefPaneIconView::startDrag()
{
    BRTPrefPaneIcon *icon = m_selectedIcon;
    const QRectF image = imageFrameForIconInCategoryWithIndexAtIndex(m_selectedIconCategory, m_selectedIconIndex);
    const QRectF label = labelFrameForIconInCategoryWithIndexAtIndex(m_selectedIconCategory, m_selectedIconIndex);
    // The picture is as wide as the wider of caption and image, and as tall as both plus a 1-point
    // gap.
    const double width = std::max(label.width(), image.width());
    const double height = image.height() + label.height() + 1.0;

    // The picture over its caption, as on the page.
    QPixmap picture(QSizeF(width, height).toSize());
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.setOpacity(0.7);
        painter.drawImage(QRectF((width - Side) * 0.5, 0.0, Side, Side), icon->image());
        painter.setFont(m_iconLabelFont);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(QRectF(0.0, Side + 1.0, label.width(), label.height()), Qt::AlignLeft | Qt::AlignTop,
                         icon->title());
    }

    auto *data = new QMimeData;
    // The first type has an empty payload and marks only the kind of drag; the second carries the
    // identifier.
    data->setData(ToolbarIndividualItemDragType, QByteArray());
    data->setData(ToolbarItemIdentifierPboardType, icon->itemIdentifier().toUtf8());

    const QRectF group = frameForCategoryWithIndex(m_selectedIconCategory);
    const double row = double(m_selectedIconIndex / layoutColumns());
    // The bottom is found from the group frame so the drag picture's top-left lines up with the
    // icon on the page.
    const double bottom = group.y() + row * m_iconHeight + height + 11.0 + 3.0 + m_captionHeight
        + (m_selectedIconCategory == 0 ? 2.0 : 0.0);
    const QPointF topLeft(label.x(), bottom - height);

    // The highlight is cleared and painted now, because exec() below runs its own loop until the
    // drop.
    m_selectedIcon = nullptr;
    repaint();

    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setPixmap(picture);
    // The hot spot is the press point relative to the picture, so the picture stays under the
    // pointer where it was grabbed.
    drag->setHotSpot((m_mouseDownPoint - topLeft).toPoint());
    drag->exec(Qt::CopyAction | Qt::MoveAction);
}
