// One stage of progress: texts, a range with the current value, and flags.
// Indeterminate or determinate for life (set by the constructor used). A
// worker thread may read any field and set the current value, the texts and
// the cancelled flag while the main thread shows them: every field is
// thread-safe. Always held by std::shared_ptr (controllers and notification
// posters share it).
#pragma once

#include <QImage>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QVariant>

#include <atomic>
#include <memory>

class BRTProgressDescriptor : public std::enable_shared_from_this<BRTProgressDescriptor>
{
public:
    // An indeterminate stage: range and value 0, no description.
    BRTProgressDescriptor(const QString &title, const QString &infoText, bool allowCancel);
    // A determinate stage starting at `minValue`.
    BRTProgressDescriptor(const QString &title, const QString &infoText, double minValue, double maxValue,
                          bool allowCancel);

    BRTProgressDescriptor(const BRTProgressDescriptor &) = delete;
    BRTProgressDescriptor &operator=(const BRTProgressDescriptor &) = delete;

    bool allowCancel() const { return m_allowCancel; }
    bool isIndeterminate() const { return m_isIndeterminate; }

    QImage image() const { return locked(m_image); }
    void setImage(const QImage &image) { store(m_image, image); }
    QString title() const { return locked(m_title); }
    void setTitle(const QString &title) { store(m_title, title); }
    QString infoText() const { return locked(m_infoText); }
    void setInfoText(const QString &infoText) { store(m_infoText, infoText); }
    QString progressDescription() const { return locked(m_progressDescription); } // null until set
    void setProgressDescription(const QString &text) { store(m_progressDescription, text); }

    double minValue() const { return m_minValue.load(std::memory_order_relaxed); }
    void setMinValue(double value) { m_minValue.store(value, std::memory_order_relaxed); }
    double maxValue() const { return m_maxValue.load(std::memory_order_relaxed); }
    void setMaxValue(double value) { m_maxValue.store(value, std::memory_order_relaxed); }
    double currentValue() const { return m_currentValue.load(std::memory_order_relaxed); }
    // A plain store: cheap enough for a worker to call once per row.
    void setCurrentValue(double value) { m_currentValue.store(value, std::memory_order_relaxed); }

    bool isCancelled() const { return m_isCancelled.load(std::memory_order_relaxed); }
    void setCancelled(bool cancelled) { m_isCancelled.store(cancelled, std::memory_order_relaxed); }

    // Sets the field named `key` ("title", "infoText", "progressDescription",
    // "image", "minValue", "maxValue", "currentValue") from a value of a
    // fitting kind. Returns false, changing nothing, for any other key.
    bool setValueForKey(const QString &key, const QVariant &value);

private:
    template <typename T>
    T locked(const T &field) const
    {
        QMutexLocker lock(&m_textMutex);
        return field;
    }
    template <typename T>
    void store(T &field, const T &value)
    {
        QMutexLocker lock(&m_textMutex);
        field = value;
    }

    const bool m_allowCancel;
    const bool m_isIndeterminate;
    mutable QMutex m_textMutex; // guards the texts and the image
    QImage m_image;
    QString m_title;
    QString m_infoText;
    QString m_progressDescription;
    std::atomic<double> m_minValue{0};
    std::atomic<double> m_maxValue{0};
    std::atomic<double> m_currentValue{0};
    std::atomic<bool> m_isCancelled{false};
};
