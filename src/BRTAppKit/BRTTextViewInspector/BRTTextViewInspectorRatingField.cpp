/*
 * A view field whose view is a star indicator. viewForField builds the indicator and connects its
 * ratingChosen signal to ratingChanged, which passes the indicator's rating to userChoseValue.
 * setValue and setEditable first update the indicator, which they find by casting view(). They
 * then always call the base class, so the field stores the value and the editable state even
 * before any view exists.
 */
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorRatingField.h"

#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTRatingIndicator.h"
#include "tabwright/platform/KeyValueValues.h"

#include <algorithm>

using namespace tabwright;

namespace {

// Converts to a whole number and clamps it to 0..MaximumRating. For example, 7 becomes the
// maximum, -2 becomes 0, and a value that does not convert (toLongLong gives 0) shows no stars.
int clampedRating(const QVariant &number)
{
    return int(std::clamp<qlonglong>(number.toLongLong(), 0, BRTRatingIndicator::MaximumRating));
}

} // namespace

BRTTextViewInspectorRatingField::BRTTextViewInspectorRatingField(QObject *parent)
    : BRTTextViewInspectorViewField(parent)
{
}

void BRTTextViewInspectorRatingField::initWithIdentifierPlaceholderAndLabel(const QString &identifier,
                                                                           const QString &placeholder,
                                                                           const LabelRef &label)
{
    BRTTextViewInspectorViewField::initWithIdentifierPlaceholderAndLabel(identifier, placeholder, label);
    // The indicator keeps the fixed size viewForField gives it instead of taking the form's width,
    // and stays shown whatever the editable state.
    setViewWidthShouldBeAdjusted(false);
    setViewShouldAlwaysBeVisible(true);
}

QWidget *BRTTextViewInspectorRatingField::viewForField()
{
    auto *indicator = new BRTRatingIndicator;
    indicator->resize(96, 14);
    // The 96 x 14 size stays because width adjustment is off; a star the user picks reaches
    // ratingChanged.
    connect(indicator, &BRTRatingIndicator::ratingChosen, this, &BRTTextViewInspectorRatingField::ratingChanged);
    return indicator;
}

BRTRatingIndicator *BRTTextViewInspectorRatingField::ratingIndicator() const
{
    // Null until a view exists or when the view is of another class, which is why every caller
    // checks the result.
    return qobject_cast<BRTRatingIndicator *>(view());
}

void BRTTextViewInspectorRatingField::setValue(const QVariant &value)
{
    if (BRTRatingIndicator *indicator = ratingIndicator()) {
        // A number is shown clamped. An array shows its one distinct value if that value is a
        // number, and 0 otherwise (ratings 2 and 4 show 0). Any other value leaves the stars as
        // they are, though the base still stores it.
        if (isNumber(value)) {
            indicator->setRating(clampedRating(value));
        } else if (KeyValue::isArray(value)) {
            const QVariantList distinct = distinctObjects(value);
            indicator->setRating(distinct.size() == 1 && isNumber(distinct.first()) ? clampedRating(distinct.first()) : 0);
        }
    }
    BRTTextViewInspectorViewField::setValue(value);
}

void BRTTextViewInspectorRatingField::setEditable(bool editable)
{
    if (BRTRatingIndicator *indicator = ratingIndicator())
        indicator->setEditable(editable);
    BRTTextViewInspectorViewField::setEditable(editable);
}

void BRTTextViewInspectorRatingField::ratingChanged()
{
    if (BRTRatingIndicator *indicator = ratingIndicator())
        userChoseValue(indicator->rating());
}
