/*
 * Shows a field value in a colour well: a colour, the single distinct colour of an array, or black
 * for any other non-array value; arrays with several, no or non-colour entries clear the well.
 * Each colour change in the well is written back through userChoseValue.
 */
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorColorField.h"

#include "tabwright/AppKitExtensions/ViewExtensions/ColorWell.h"
#include "tabwright/platform/KeyValueValues.h"

#include <QColor>

using namespace tabwright;

BRTTextViewInspectorColorField::BRTTextViewInspectorColorField(QObject *parent)
    : BRTTextViewInspectorViewField(parent)
{
}

QWidget *BRTTextViewInspectorColorField::viewForField()
{
    auto *well = new ColorWell;
    well->resize(100, 24);
    connect(well, &ColorWell::colorChanged, this, &BRTTextViewInspectorColorField::colorWellChanged);
    return well;
}

ColorWell *BRTTextViewInspectorColorField::colorWell() const
{
    return qobject_cast<ColorWell *>(view());
}

void BRTTextViewInspectorColorField::setValue(const QVariant &value)
{
    if (ColorWell *well = colorWell()) {
        if (value.typeId() == QMetaType::QColor) {
            well->setColor(value.value<QColor>());
        } else if (KeyValue::isArray(value)) {
            const QVariantList distinct = distinctObjects(value);
            if (distinct.size() == 1 && distinct.first().typeId() == QMetaType::QColor)
                well->setColor(distinct.first().value<QColor>());
            else
                well->clear();
        } else {
            // Also reached by an invalid variant, which therefore shows black rather than an empty
            // well.
            well->setColor(Qt::black);
        }
    }
    BRTTextViewInspectorViewField::setValue(value);
}

void BRTTextViewInspectorColorField::colorWellChanged()
{
    if (ColorWell *well = colorWell())
        userChoseValue(well->color());
}
