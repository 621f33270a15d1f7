// Full disks for tests of saving. SmallDisk mounts a small tmpfs of its own
// on a temporary folder when the tests may mount (as root, as in CI); tests
// that need a real full disk skip without it. FileSizeLimit needs no rights:
// it makes every write past a size fail in this process, as a full disk
// does (with "File too large"), until it goes out of scope.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <csignal>

#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

class SmallDisk
{
public:
    // On a temporary folder of its own, or over `mountOn` (which must exist;
    // what it holds is hidden until the disk goes).
    explicit SmallDisk(qint64 bytes = 64 * 1024, const QString &mountOn = {})
        : m_path(mountOn.isEmpty() ? m_folder.path() : mountOn)
    {
        const QByteArray options = "size=" + QByteArray::number(bytes);
        m_mounted = (!mountOn.isEmpty() || m_folder.isValid())
                    && ::mount("tabwright-test", QFile::encodeName(m_path).constData(), "tmpfs", 0,
                               options.constData()) == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool isMounted() const { return m_mounted; }
    // Why a test skips without it.
    static const char *whatItNeeds()
    {
        return "a full disk needs a small file system of its own: run as root (or with the right to mount a tmpfs), "
               "as CI does";
    }
    QString filePath(const QString &name) const { return QDir(m_path).filePath(name); }

    // Fills the disk with a file of its own, then frees `room` bytes of it
    // (whole pages), so that a save finds that much space.
    bool fill(qint64 room)
    {
        QFile filler(filePath(QStringLiteral(".filler")));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        const QByteArray page(4096, 'f');
        while (filler.write(page) == page.size()) {
        }
        return filler.resize(std::max<qint64>(0, filler.size() / 4096 * 4096 - room));
    }

private:
    QTemporaryDir m_folder;
    QString m_path;
    bool m_mounted = false;
};

class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_previous);
        rlimit limit = m_previous;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousHandler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_previous{};
    void (*m_previousHandler)(int) = nullptr;
};
