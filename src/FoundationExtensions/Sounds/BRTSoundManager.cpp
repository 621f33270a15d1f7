/*
 * Collects sound files from a list of folders into one ordered list, and offers lookup by index or
 * name, playback and a menu over that list. Folders are read in the order given, and each folder's
 * files are sorted by name, so indices stay stable while sounds are only appended. Playback looks
 * up the entry's path and hands it to the first player program found on the system. The attempt is
 * recorded in m_sound, which is reset at the start of every playback attempt. The shared manager
 * reads the default folders once and lives for the rest of the process.
 */
#include "tabwright/FoundationExtensions/Sounds/BRTSoundManager.h"

#include "tabwright/platform/ProcessLauncher.h"
#include "tabwright/platform/Tag.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QStandardPaths>

using namespace tabwright;

namespace {

// Only the suffix decides, compared in lower case, and the file's contents are not checked.
// QFileInfo::suffix is the text after the last dot, so "Beep.WAV" and "a.tar.ogg" both count.
bool isSoundFile(const QString &fileName)
{
    static const QStringList extensions{QStringLiteral("aiff"), QStringLiteral("wav"), QStringLiteral("snd"),
                                        QStringLiteral("oga"), QStringLiteral("ogg")};
    return extensions.contains(QFileInfo(fileName).suffix().toLower());
}

QStringList systemDataFolders()
{
    // An unset or empty variable falls back to the two usual system folders.
    QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dirs.isEmpty())
        dirs = QStringLiteral("/usr/local/share:/usr/share");
    // Empty parts are skipped, so "a::b" gives two folders.
    return dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts);
}

} // namespace

QStringList BRTSoundManager::defaultSoundFolders()
{
    QStringList folders;
    for (const QString &dataFolder : systemDataFolders())
        folders << dataFolder + QStringLiteral("/sounds/freedesktop/stereo");
    // The user's folder comes after the system ones, so its sounds take later indices. When names
    // repeat, indexOfSound finds the system sound first.
    folders << QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/sounds");
    return folders;
}

BRTSoundManager *BRTSoundManager::getSharedSoundManager()
{
    // A function-local static is built once, on first call, with thread-safe initialisation, and
    // is never deleted.
    static BRTSoundManager *const manager = new BRTSoundManager(defaultSoundFolders());
    return manager;
}

BRTSoundManager::BRTSoundManager(const QStringList &folders)
{
    for (const QString &folder : folders)
        addSoundsFromPath(folder);
}

void BRTSoundManager::addSoundsFromPath(const QString &folder)
{
    const QDir dir(folder);
    // Every entry counts, hidden ones too. A folder's listing has no order of
    // its own here (it follows the file system's hashing), so names order it.
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    // A missing or unreadable folder lists no entries and so adds nothing.
    for (const QString &fileName : entries) {
        if (!isSoundFile(fileName))
            continue;
        BRTSoundManagerData data;
        data.setSoundFileName(fileName);
        // completeBaseName drops only the last suffix, so "bell.alert.oga" is named "bell.alert".
        // The same name found in two folders gives two entries.
        data.setSoundName(QFileInfo(fileName).completeBaseName());
        data.setSoundFilePath(dir.filePath(fileName));
        m_dataArray.append(data);
    }
}

QString BRTSoundManager::getSoundNameAtIndex(qint64 index) const
{
    // An out-of-range index gives a null string rather than failing.
    return index >= 0 && index < m_dataArray.size() ? m_dataArray.at(index).soundName() : QString();
}

qint64 BRTSoundManager::indexOfSound(const QString &name) const
{
    for (qsizetype i = 0; i < m_dataArray.size(); ++i) {
        // This is a linear scan that stops at the first entry with an equal name, so a duplicate
        // name can never reach its later entries.
        if (m_dataArray.at(i).soundName() == name)
            return i;
    }
    return -1;
}

void BRTSoundManager::playSoundAtIndex(qint64 index)
{
    if (index < 0 || index >= m_dataArray.size())
        return;
    // The reset comes before the attempt, so a failed or impossible play leaves sound() empty.
    m_sound.clear();
    const QString path = m_dataArray.at(index).soundFilePath();
    ProcessLauncher &launcher = ProcessLauncher::shared();
    // The search stops at the first program that is found, whether or not it then starts. A later
    // program is tried only when an earlier one is not installed.
    for (const QString &program : PlayerPrograms) {
        const QString executable = launcher.findExecutable(program);
        if (executable.isEmpty())
            continue;
        if (launcher.startDetached(executable, {path}))
            m_sound = path;
        else
            qWarning("Could not start %s to play \"%s\"", qPrintable(executable), qPrintable(path));
        return;
    }
    // This point is reached only when no program in PlayerPrograms was found.
    qWarning("No sound played: neither pw-play nor paplay is installed (\"%s\")", qPrintable(path));
}

void BRTSoundManager::playSoundWithName(const QString &name)
{
    // An unknown name gives -1, which playSoundAtIndex ignores.
    playSoundAtIndex(indexOfSound(name));
}

QMenu *BRTSoundManager::getSoundMenu() const
{
    // The menu has no parent, so the caller must delete it.
    auto *menu = new QMenu;
    for (qsizetype i = 0; i < m_dataArray.size(); ++i)
        Tag::setTag(menu->addAction(m_dataArray.at(i).soundName()), i);
    return menu;
}
