/*
 * Makes the two kinds of stage and sets their fields by name for callers that only have a key and
 * a value.
 */
#include "tabwright/BRTAppKit/BRTProgressWindowController/BRTProgressDescriptor.h"

// Range and current value keep their 0 defaults.
BRTProgressDescriptor::BRTProgressDescriptor(const QString &title, const QString &infoText, bool allowCancel)
    : m_allowCancel(allowCancel)
    , m_isIndeterminate(true)
    , m_title(title)
    , m_infoText(infoText)
{
}

// The stage (10, 100) starts at 10; no check keeps minValue below maxValue.
BRTProgressDescriptor::BRTProgressDescriptor(const QString &title, const QString &infoText, double minValue,
                                             double maxValue, bool allowCancel)
    : m_allowCancel(allowCancel)
    , m_isIndeterminate(false)
    , m_title(title)
    , m_infoText(infoText)
    , m_minValue(minValue)
    , m_maxValue(maxValue)
    , m_currentValue(minValue)
{
}

bool BRTProgressDescriptor::setValueForKey(const QString &key, const QVariant &value)
{
    // Strings are refused though they convert: ("currentValue", "12") returns false.
    const auto isNumber = [&value] {
        return value.canConvert<double>() && value.metaType().id() != QMetaType::QString;
    };
    // A known key with a value of the wrong kind falls through to false, like an unknown key.
    if (key == QLatin1String("title") && value.canConvert<QString>())
        setTitle(value.toString());
    else if (key == QLatin1String("infoText") && value.canConvert<QString>())
        setInfoText(value.toString());
    else if (key == QLatin1String("progressDescription") && value.canConvert<QString>())
        setProgressDescription(value.toString());
    else if (key == QLatin1String("image") && value.canConvert<QImage>())
        setImage(value.value<QImage>());
    else if (key == QLatin1String("minValue") && isNumber())
        setMinValue(value.toDouble());
    else if (key == QLatin1String("maxValue") && isNumber())
        setMaxValue(value.toDouble());
    else if (key == QLatin1String("currentValue") && isNumber())
        setCurrentValue(value.toDouble());
    else
        return false;
    return true;
}
