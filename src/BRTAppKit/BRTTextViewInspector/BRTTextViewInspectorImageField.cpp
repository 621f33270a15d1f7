/*
 * Makes an inspector field whose view is an image view. viewForField builds that view, and
 * setValue, setTarget and setAction reach it through imageView, which casts the field's view back
 * to that type. A QImage value is shown as it is and a QPixmap is converted to an image. Any other
 * value clears the image, and the base class then stores the value.
 */
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorImageField.h"

#include "tabwright/BRTAppKit/BRTImageView/BRTImageView.h"

#include <QImage>
#include <QPixmap>

using namespace tabwright;

BRTTextViewInspectorImageField::BRTTextViewInspectorImageField(QObject *parent)
    : BRTTextViewInspectorViewField(parent)
{
}

void BRTTextViewInspectorImageField::initWithIdentifierAndLabel(const QString &identifier, const LabelRef &label)
{
    BRTTextViewInspectorViewField::initWithIdentifierAndLabel(identifier, label);
    setMinimumHeight(120);
}

QWidget *BRTTextViewInspectorImageField::viewForField()
{
    auto *imageView = new BRTImageView;
    imageView->resize(120, 120);
    return imageView;
}

BRTImageView *BRTTextViewInspectorImageField::imageView() const
{
    // This is null when the field has no view yet or the view is another type, so the setters
    // below then do nothing.
    return qobject_cast<BRTImageView *>(view());
}

void BRTTextViewInspectorImageField::setValue(const QVariant &value)
{
    if (BRTImageView *imageView = this->imageView()) {
        if (value.typeId() == QMetaType::QImage)
            imageView->setImage(value.value<QImage>());
        else if (value.typeId() == QMetaType::QPixmap)
            imageView->setImage(value.value<QPixmap>().toImage());
        else
            imageView->setImage(QImage());
    }
    BRTTextViewInspectorViewField::setValue(value);
}

void BRTTextViewInspectorImageField::setTarget(QObject *target)
{
    if (BRTImageView *imageView = this->imageView())
        imageView->setTarget(target);
}

void BRTTextViewInspectorImageField::setAction(const QByteArray &action)
{
    if (BRTImageView *imageView = this->imageView())
        imageView->setAction(action);
}
