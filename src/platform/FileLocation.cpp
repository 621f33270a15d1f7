#include "tabwright/platform/FileLocation.h"

#include "tabwright/platform/InfoDictionary.h"
#include "tabwright/platform/PosixFile.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tabwright {

using PosixFile::folderOf;
using PosixFile::joined;
using PosixFile::nameOf;

namespace {

// As many links as the system itself follows before it gives up.
constexpr int MaxLinkHops = 40;

// What the link at `path` holds; a null array when it is no link.
QByteArray linkTarget(const QByteArray &path)
{
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t length = ::readlink(path.constData(), buffer.data(), buffer.size());
        if (length < 0)
            return {};
        if (size_t(length) < buffer.size())
            return QByteArray(buffer.data(), length);
        buffer.resize(buffer.size() * 2);
    }
}

bool exists(const QByteArray &path)
{
    struct stat status;
    return ::lstat(path.constData(), &status) == 0;
}

// The entry of `folder` whose name reads as `shownName`; null when none or
// more than one does.
QByteArray entryReadAs(const QByteArray &folder, const QString &shownName)
{
    DIR *listing = ::opendir(folder.constData());
    if (!listing)
        return {};
    QByteArray match;
    int matches = 0;
    while (const dirent *entry = ::readdir(listing)) {
        const QByteArray name(entry->d_name);
        if (QFile::decodeName(name) == shownName) {
            match = name;
            ++matches;
        }
    }
    ::closedir(listing);
    return matches == 1 ? match : QByteArray();
}

// The path of the file whose name, read as UTF-8, is `path`: each part
// that does not exist as written is looked up among its folder's entries.
QByteArray pathByItsBytes(const QString &path)
{
    QByteArray found("/");
    for (const QString &part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        const QByteArray asWritten = joined(found, QFile::encodeName(part));
        if (exists(asWritten)) {
            found = asWritten;
            continue;
        }
        if (!part.contains(QChar::ReplacementCharacter))
            return {};
        const QByteArray entry = entryReadAs(found, part);
        if (entry.isNull())
            return {};
        found = joined(found, entry);
    }
    return found;
}

// Links whose file is gone serve nobody, unless a document still goes by one.
void removeStaleAliases(const QString &aliasesFolder, const QStringList &inUse)
{
    QSet<QString> used;
    for (const QString &path : inUse)
        used.insert(QDir::cleanPath(path));
    const QDir folder(aliasesFolder);
    for (const QString &name : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QDir alias(folder.filePath(name));
        const QStringList links = alias.entryList(QDir::System | QDir::Files | QDir::Hidden);
        const bool stale = std::all_of(links.begin(), links.end(), [&](const QString &link) {
            const QString path = alias.filePath(link);
            return !used.contains(QDir::cleanPath(path)) && !QFileInfo::exists(path);
        });
        if (stale)
            alias.removeRecursively();
    }
}

} // namespace

QByteArray FileLocation::whereNameLeads(const QString &path)
{
    QByteArray current = QFile::encodeName(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    for (int hop = 0; hop < MaxLinkHops; ++hop) {
        const QByteArray target = linkTarget(current);
        if (target.isNull())
            break;
        current = target.startsWith('/') ? target : joined(folderOf(current), target);
    }
    QByteArray folder = folderOf(current);
    if (char *real = ::realpath(folder.constData(), nullptr)) {
        folder = real;
        std::free(real);
    }
    return joined(folder, nameOf(current));
}

bool FileLocation::isLink(const QString &path)
{
    struct stat status;
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISLNK(status.st_mode);
}

QString FileLocation::shown(const QByteArray &location)
{
    return QDir::toNativeSeparators(QFile::decodeName(location));
}

QString FileLocation::applicationDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1Char('/')
        + InfoDictionary::stringForKey(InfoDictionary::BundleName);
}

QString FileLocation::openablePath(const QString &path, const QStringList &inUse)
{
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (exists(QFile::encodeName(absolute)))
        return absolute;
    if (!absolute.contains(QChar::ReplacementCharacter))
        return {};
    const QByteArray bytes = pathByItsBytes(absolute);
    if (bytes.isNull())
        return {};
    // One folder per file, named by its bytes: the same file always gets the
    // same path, so that it is recognised when it is opened again, in the
    // recent files and in the next session.
    const QString aliases = applicationDataFolder() + QStringLiteral("/Names");
    removeStaleAliases(aliases, inUse);
    const QString folder = aliases + QLatin1Char('/')
        + QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(24));
    const QString alias = folder + QLatin1Char('/') + QFile::decodeName(nameOf(bytes));
    const QByteArray encodedAlias = QFile::encodeName(alias);
    if (linkTarget(encodedAlias) == bytes)
        return alias;
    if (!QDir().mkpath(folder))
        return {};
    ::unlink(encodedAlias.constData());
    if (::symlink(bytes.constData(), encodedAlias.constData()) != 0) {
        qWarning().noquote() << "Could not make a name for" << shown(bytes) << "-" << qt_error_string(errno);
        return {};
    }
    return alias;
}

} // namespace tabwright
