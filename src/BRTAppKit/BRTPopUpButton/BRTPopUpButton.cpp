/*
 * Keeps the cell's image flag in step with the selected item's icon by listening to selection
 * changes and to the current model's data, row and reset signals. It paints the style's combo-box
 * frame, then draws the icon and the elided title itself inside the rectangle the cell derives
 * from the style's edit field.
 */
#include "tabwright/BRTAppKit/BRTPopUpButton/BRTPopUpButton.h"

#include "tabwright/AppKitExtensions/ViewExtensions/BRTNSViewExtension.h"

#include <QAbstractItemModel>
#include <QStyleOptionComboBox>
#include <QStylePainter>

BRTPopUpButton::BRTPopUpButton(QWidget *parent) : QComboBox(parent)
{
    // model() is looked up again on every selection change, so the watch follows whichever model
    // is current at that moment.
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        watchModel();
        synchronizeImageWithSelectedItem();
    });
    watchModel();
}

void BRTPopUpButton::watchModel()
{
    // Breaking the four earlier connections first keeps repeated calls from stacking handlers.
    // Connections still default-constructed disconnect nothing.
    for (const QMetaObject::Connection &watch : m_modelWatch)
        disconnect(watch);
    QAbstractItemModel *items = model();
    const auto synchronize = [this] { synchronizeImageWithSelectedItem(); };
    m_modelWatch[0] = connect(items, &QAbstractItemModel::dataChanged, this, synchronize);
    m_modelWatch[1] = connect(items, &QAbstractItemModel::rowsInserted, this, synchronize);
    m_modelWatch[2] = connect(items, &QAbstractItemModel::rowsRemoved, this, synchronize);
    m_modelWatch[3] = connect(items, &QAbstractItemModel::modelReset, this, synchronize);
}

void BRTPopUpButton::synchronizeImageWithSelectedItem()
{
    // No selection, index -1, means no image.
    m_cell.setHasImage(currentIndex() >= 0 && !itemIcon(currentIndex()).isNull());
    update();
}

QRect BRTPopUpButton::titleRect() const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.rect = BRTNSViewExtension::drawingRect(*this).toRect();
    const QRect styleRect = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    return m_cell.titleRectForBounds(styleRect).toRect();
}

void BRTPopUpButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.rect = BRTNSViewExtension::applyScale(painter, *this).toRect();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect title = titleRect();
    if (!option.currentIcon.isNull()) {
        // The icon sits at the title's left edge and is centred vertically on the title.
        const QRect iconRect(title.left(), title.center().y() - option.iconSize.height() / 2,
                             option.iconSize.width(), option.iconSize.height());
        option.currentIcon.paint(&painter, iconRect);
    }
    // The text starts after the icon plus a 4-pixel gap. A 16-pixel icon gives an indent of 20,
    // and the text is elided to the title width minus 20.
    const int indent = option.currentIcon.isNull() ? 0 : option.iconSize.width() + 4;
    const Qt::Alignment horizontal =
        m_cell.alignment() == BRTPopUpButtonCell::RightAlignment ? Qt::AlignRight
        : m_cell.alignment() == BRTPopUpButtonCell::CenterAlignment ? Qt::AlignHCenter : Qt::AlignLeft;
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(title.adjusted(indent, 0, 0, 0), horizontal | Qt::AlignVCenter,
                     fontMetrics().elidedText(option.currentText, Qt::ElideRight, title.width() - indent));
}
