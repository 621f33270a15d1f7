/*
 * Reads and writes the session as one keyed archive whose root map holds "Documents", an array of
 * maps with "path", "state" and, when present, "windowGeometry". load decodes the whole file and
 * keeps only well-formed entries; save builds the same shape, compares its bytes with the file's
 * current contents, and writes through SafeFileWrite only when they differ. The two methods share
 * nothing but the file path, so the keys used by save are exactly those load looks for.
 */
#include "tabwright/application/Controller/RestorableSession.h"

#include "tabwright/application/RestorableStore/CSVRestorableDBManager.h"
#include "tabwright/platform/DamagedFile.h"
#include "tabwright/platform/KeyedArchive.h"
#include "tabwright/platform/SafeFileWrite.h"

#include <QCborArray>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace tabwright;

namespace {

const QString DocumentsKey = QStringLiteral("Documents");
const QString PathKey = QStringLiteral("path");
const QString StateKey = QStringLiteral("state");
const QString WindowGeometryKey = QStringLiteral("windowGeometry");

} // namespace

RestorableSession::RestorableSession()
    : RestorableSession(QDir(CSVRestorableDBManager::restorableFolderPath()).filePath(QStringLiteral("WindowState.cbor")))
{
}

RestorableSession::RestorableSession(QString filePath) : m_filePath(std::move(filePath)) {}

QList<RestorableSession::Entry> RestorableSession::load() const
{
    QFile file(m_filePath);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "Could not read the window state" << m_filePath << "-" << file.errorString();
        return {};
    }
    Error error;
    const QByteArray data = file.readAll();
    const std::optional<QCborMap> root = KeyedArchive::unarchivedRootObject(data, &error);
    if (!root && !data.isEmpty()) {
        // Kept aside: the next save would overwrite what may still be recovered.
        DamagedFile::keep(m_filePath, "The window state");
        return {};
    }
    // An empty file decodes to nothing but is not treated as damaged: it gives no documents and
    // stays where it is.
    if (!root) {
        return {};
    }
    QList<Entry> entries;
    for (const QCborValue &value : root->value(DocumentsKey).toArray()) {
        const QCborMap document = value.toMap();
        const QString path = document.value(PathKey).toString();
        // Skipping one malformed entry keeps the others; a missing geometry reads back as an empty
        // byte array.
        if (path.isEmpty() || !document.value(StateKey).isMap())
            continue;
        entries.append({path, document.value(StateKey).toMap(), document.value(WindowGeometryKey).toByteArray()});
    }
    return entries;
}

bool RestorableSession::save(const QList<Entry> &entries) const
{
    QCborArray documents;
    for (const Entry &entry : entries) {
        QCborMap document{{PathKey, entry.path}, {StateKey, entry.state}};
        // An empty geometry is left out rather than stored, and load turns the missing key back
        // into an empty array.
        if (!entry.windowGeometry.isEmpty())
            document.insert(WindowGeometryKey, entry.windowGeometry);
        documents.append(document);
    }
    QCborMap root;
    root.insert(DocumentsKey, documents);
    const QByteArray data = KeyedArchive::archivedDataWithRootObject(root);

    // Saved after every pause in editing or selecting, mostly unchanged:
    // reading the small file back is cheaper than replacing it.
    QFile existing(m_filePath);
    // A file that cannot be opened, such as one not written yet, skips the comparison and goes on
    // to the write.
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == data)
        return true;

    // On a first save the data folder may not exist; mkpath creates it with any missing parents.
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    // A full disk leaves the previous state in place, never an empty file.
    SafeFileWrite write(m_filePath);
    QString reason;
    const SafeFileWrite::Outcome outcome = write.write(
        [&data, &reason](QIODevice &device, Error *) {
            if (device.write(data) == data.size())
                return true;
            reason = device.errorString();
            return false;
        },
        nullptr);
    if (outcome != SafeFileWrite::Outcome::Written) {
        // When only the contents callback failed, `reason` already holds the device's error; for
        // any other failed outcome the writer's own reason replaces it.
        if (outcome != SafeFileWrite::Outcome::ContentsFailed)
            reason = write.failureReason();
        qWarning().noquote() << "Could not write the window state" << m_filePath << "-" << reason;
        return false;
    }
    return true;
}
