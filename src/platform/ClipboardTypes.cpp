#include "tabwright/platform/ClipboardTypes.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QHash>
#include <QObject>

#include <optional>

namespace tabwright {

namespace {

struct Snapshot
{
    QStringList formats;
    bool hasText = false;
    // The answers of QMimeData::hasFormat(), which may know aliases of a
    // type that formats() does not list; asked once per type.
    QHash<QString, bool> hasFormat;
};

std::optional<Snapshot> current;
qint64 reads = 0;

const Snapshot &snapshot()
{
    static const bool watching = [] {
        // Forgotten on every change; read again when next asked.
        QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, [] { current.reset(); });
        return true;
    }();
    Q_UNUSED(watching);
    if (!current) {
        ++reads;
        current.emplace();
        if (const QMimeData *data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard)) {
            current->formats = data->formats();
            current->hasText = data->hasText();
        }
    }
    return *current;
}

} // namespace

QStringList ClipboardTypes::formats()
{
    return snapshot().formats;
}

bool ClipboardTypes::hasFormat(const QString &type)
{
    snapshot();
    if (const auto known = current->hasFormat.constFind(type); known != current->hasFormat.cend())
        return *known;
    ++reads;
    const QMimeData *data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    return current->hasFormat[type] = data && data->hasFormat(type);
}

bool ClipboardTypes::hasText()
{
    return snapshot().hasText;
}

qint64 ClipboardTypes::readCount()
{
    return reads;
}

} // namespace tabwright
