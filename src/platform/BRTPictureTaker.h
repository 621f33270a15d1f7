// The picture taker image views open: one for the process, holding the
// picture to start with, the options asked for and, after OK, the picture
// chosen. Each sheet it begins is a new BRTPictureTakerDialog, window-modal
// on the given window. There is no camera here: a picture comes from a file,
// chosen or dropped; the capture, effects and editing options are kept but
// change nothing.
#pragma once

#include "tabwright/platform/BRTPictureTakerDialog.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QVariant>

#include <functional>


class QWidget;

class BRTPictureTaker : public QObject
{
    Q_OBJECT
public:
    // The return code of a sheet ended with OK; Cancel ends with 0.
    static constexpr int ReturnOK = 1;

    static BRTPictureTaker *pictureTaker();

    static QString allowsVideoCaptureKey() { return QStringLiteral("IKPictureTakerAllowsVideoCaptureKey"); }
    static QString showEffectsKey() { return QStringLiteral("IKPictureTakerShowEffectsKey"); }
    static QString allowsEditingKey() { return QStringLiteral("IKPictureTakerAllowsEditingKey"); }

    QImage inputImage() const { return m_inputImage; }
    void setInputImage(const QImage &image) { m_inputImage = image; }
    QVariant valueForKey(const QString &key) const { return m_values.value(key); }
    void setValueForKey(const QVariant &value, const QString &key) { m_values.insert(key, value); }

    using DidEnd = std::function<void(BRTPictureTaker *taker, int returnCode)>;
    // Shows a picker over `window` starting from the input image and returns
    // at once; `didEnd` runs when it ends. On OK the output image is the
    // picture it held.
    void beginPictureTakerSheetForWindow(QWidget *window, DidEnd didEnd);
    QImage outputImage() const { return m_outputImage; }
    // The picker on screen, null when none.
    BRTPictureTakerDialog *sheet() const { return m_sheet; }

private:
    BRTPictureTaker() = default;

    QImage m_inputImage;
    QImage m_outputImage;
    QHash<QString, QVariant> m_values;
    QPointer<BRTPictureTakerDialog> m_sheet;
};
