#include "tabwright/BRTAppKit/BRTCoverFlowView/BRTCoverFlowImageLoader.h"

#include "tabwright/BRTAppKit/BRTCoverFlowView/BRTCoverFlowPictures.h"
#include "tabwright/AppKitExtensions/ViewExtensions/BRTNSImageExtension.h"
#include "tabwright/platform/DrawingThreads.h"

#include <QBuffer>
#include <QImageReader>
#include <QPointer>

BRTCoverFlowImageLoader::BRTCoverFlowImageLoader(QObject *parent)
    : QObject(parent)
    , m_decoder(&BRTCoverFlowImageLoader::decode)
{
    m_pool.setMaxThreadCount(1);
    // Keep the one thread: loads often come in bursts.
    m_pool.setExpiryTimeout(-1);
    // Smooth scaling spreads over Qt's global pool, as drawing does: its
    // threads are made here, so that no load needs a new one.
    DrawingThreads::makeReady();
}

BRTCoverFlowImageLoader::~BRTCoverFlowImageLoader()
{
    m_pool.clear();
    waitForDone();
}

QImage BRTCoverFlowImageLoader::decode(const QByteArray &bytes, QSize maximum)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > maximum.width() || size.height() > maximum.height()))
        reader.setScaledSize(size.scaled(maximum, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    return reader.read();
}

void BRTCoverFlowImageLoader::queue(Request request, Priority priority)
{
    QPointer<BRTCoverFlowImageLoader> self(this);
    Decoder decoder = m_decoder;
    const auto loadAndReport = [self, request = std::move(request), decoder = std::move(decoder)] {
        Result result = load(request, decoder);
        // The loader waits for this thread before it goes, so `self` is
        // either alive here or already null.
        if (!self)
            return;
        ThreadHandOff::send(
            [self, result = std::move(result)] {
                if (self)
                    emit self->loaded(result);
            },
            [&self](auto &&job) { QMetaObject::invokeMethod(self.data(), std::move(job), Qt::QueuedConnection); });
    };
    ThreadHandOff::send(loadAndReport, [this, priority](auto &&job) { m_pool.start(std::move(job), priority); },
                        &m_loadsFinished);
}

BRTCoverFlowImageLoader::Result BRTCoverFlowImageLoader::load(const Request &request, const Decoder &decoder)
{
    Result result{request.itemId, request.generation, {}, {}};
    const int itemHeight = request.itemSize.height();
    const QSize maximum = BRTCoverFlowPictures::pictureLimit(itemHeight);
    QImage image;
    if (request.kind == Request::Bytes) {
        image = decoder(request.bytes, maximum);
        // The decoder shrinks while it reads: a picture that reaches the
        // limit may have been larger.
        result.capped = !image.isNull() && (image.width() >= maximum.width() || image.height() >= maximum.height());
    } else if (request.kind == Request::Image && !request.image.isNull()) {
        image = request.image;
        const QSize capped = BRTCoverFlowPictures::cappedPictureSize(image.size(), itemHeight);
        if (capped != image.size()) {
            image = image.scaled(capped, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            result.capped = true;
        }
    }
    if (!image.isNull()) {
        result.picture = BRTNSImage_Extension::imageRefCopy(image);
        result.composite =
            BRTCoverFlowPictures::compositeWithReflection(result.picture, request.itemSize, request.pixelsPerPoint);
    }
    // The caller's picture, shared with it, is read no more here: the main
    // thread may free it as soon as it lets go of its own share.
    if (request.kind == Request::Image && !request.image.isNull())
        ThreadHandOff::doneWithSharedBlock(request.image.constBits());
    return result;
}
