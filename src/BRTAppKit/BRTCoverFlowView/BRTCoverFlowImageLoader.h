// Turns the values of cover-flow items into pictures on one background
// thread, one load at a time in the order they were queued. The caller reads
// each value on the main thread and hands over a plain copy (an image, the
// encoded bytes, or nothing); the worker only decodes, caps the size and
// builds the composite, touching no widget and no item. Each result comes
// back on the main thread through loaded(), tagged with the item and the
// generation it was queued for, so the caller can drop stale ones.
// Destruction drops queued loads and waits for the running one.
#pragma once

#include "tabwright/platform/ThreadHandOff.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QThreadPool>

#include <functional>

class BRTCoverFlowImageLoader : public QObject
{
    Q_OBJECT

public:
    struct Request
    {
        enum Kind { Nothing, Image, Bytes };
        quint64 itemId = 0;
        quint64 generation = 0;
        Kind kind = Nothing;
        QImage image;
        QByteArray bytes;
        // The item size (in pixels) the composite is made for, and how many
        // pixels make a point.
        QSize itemSize;
        qreal pixelsPerPoint = 1;
    };
    struct Result
    {
        quint64 itemId = 0;
        quint64 generation = 0;
        // Null for "show the placeholder".
        QImage picture;
        QImage composite;
        // The picture was shrunk to the limit for the item size: a larger
        // item needs it decoded again.
        bool capped = false;
    };

    // Decodes `bytes` to an image no larger than `maximum` (aspect kept);
    // a null image when they hold none or one over the reader's limit.
    using Decoder = std::function<QImage(const QByteArray &bytes, QSize maximumHeightAndWidth)>;

    explicit BRTCoverFlowImageLoader(QObject *parent = nullptr);
    ~BRTCoverFlowImageLoader() override;

    // Urgent work (a composite an animation needs) runs before the loads
    // already waiting; loads of one priority run in the order queued.
    enum Priority { Normal = 0, Urgent = 1 };
    void queue(Request request, Priority priority = Normal);
    // Replaces the decoder (tests block or watch it); set before queuing.
    void setDecoder(Decoder decoder) { m_decoder = std::move(decoder); }
    static QImage decode(const QByteArray &bytes, QSize maximum);
    // Runs every queued load and waits for it (results still arrive queued);
    // false when loads still run after `milliseconds` (-1: no limit).
    bool waitForDone(int milliseconds = -1)
    {
        if (!m_pool.waitForDone(milliseconds))
            return false;
        m_loadsFinished.collect();
        return true;
    }

signals:
    void loaded(const BRTCoverFlowImageLoader::Result &result);

private:
    static Result load(const Request &request, const Decoder &decoder);

    Decoder m_decoder;
    QThreadPool m_pool;
    tabwright::ThreadHandOff::Order m_loadsFinished;
};
