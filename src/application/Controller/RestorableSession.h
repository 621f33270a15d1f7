// The documents that were open when the application last quit, so that the
// next start opens them again without asking: for each, its file and its
// window's restorable state (DocumentRestorableState) and its window's
// frame (QWidget::saveGeometry(), may be empty). Kept as one keyed
// archive, "WindowState.cbor", in the application's data folder beside the
// per-file store, and always replaced as a whole. A plain value-like helper.
#pragma once

#include <QCborMap>
#include <QList>
#include <QString>

class RestorableSession
{
public:
    struct Entry
    {
        QString path;
        QCborMap state;
        QByteArray windowGeometry;
    };

    // The session file in the application's data folder, or `filePath`.
    RestorableSession();
    explicit RestorableSession(QString filePath);

    QString filePath() const { return m_filePath; }

    // The stored documents in window order; none when the file is missing or
    // cannot be read (logged), and entries that are malformed are skipped.
    QList<Entry> load() const;

    // Replaces the stored documents; the old file stays when writing fails,
    // and is not rewritten when it already holds the same documents.
    bool save(const QList<Entry> &entries) const;

private:
    QString m_filePath;
};
