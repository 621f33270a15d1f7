// The head of a file that the open assistant previews: its first bytes, read
// once when the assistant opens, so that however large the file and however
// its fields run, every preview parses a bounded amount of text. Immutable
// after construction; owned by the assistant window.
#pragma once

#include "tabwright/platform/Foundation.h"

#include <QByteArray>
#include <QString>

class CSVPreviewSource
{
public:
    // Enough for 51 rows of any ordinary table many times over, and parsed
    // in a few milliseconds.
    static constexpr qint64 DefaultByteLimit = 1 << 20;

    // Reads at most `byteLimit` bytes of the file at `path`.
    explicit CSVPreviewSource(const QString &path, qint64 byteLimit = DefaultByteLimit);

    QString path() const { return m_path; }
    bool isReadable() const { return m_readable; }
    // The file goes on beyond the bytes read.
    bool isTruncated() const { return m_truncated; }

    // The bytes read, as they are.
    QByteArray head() const { return m_head; }
    // The bytes read, cut after the last whole character of `encoding` when
    // the file goes on: a character cut in two by the limit must not show as
    // bytes that cannot be decoded.
    QByteArray headForEncoding(tabwright::StringEncoding encoding) const;

private:
    QString m_path;
    QByteArray m_head;
    bool m_readable = false;
    bool m_truncated = false;
};
