// The alert sounds of the system and of the user (sound-theme files: AIFF,
// WAV, SND, OGA, OGG) as a list of names, a menu and a player. Playing hands
// the file to the first installed of pw-play and paplay; with neither,
// nothing plays and one log line says why.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QMenu;

class BRTSoundManagerData
{
public:
    QString soundName() const { return m_soundName; }
    void setSoundName(const QString &name) { m_soundName = name; }
    QString soundFileName() const { return m_soundFileName; }
    void setSoundFileName(const QString &fileName) { m_soundFileName = fileName; }
    // Where the file lies; what the player is given.
    QString soundFilePath() const { return m_soundFilePath; }
    void setSoundFilePath(const QString &path) { m_soundFilePath = path; }

private:
    QString m_soundName{QLatin1String("")};
    QString m_soundFileName{QLatin1String("")};
    QString m_soundFilePath;
};

class BRTSoundManager
{
public:
    static inline const QStringList PlayerPrograms{QStringLiteral("pw-play"), QStringLiteral("paplay")};

    // Lists the system's sounds (sounds/freedesktop/stereo under each XDG
    // data folder), then the user's (sounds in the user's data folder).
    static BRTSoundManager *getSharedSoundManager();
    static QStringList defaultSoundFolders();

    // A manager over the given folders, in order.
    explicit BRTSoundManager(const QStringList &folders);

    void addSoundsFromPath(const QString &folder);
    qint64 count() const { return m_dataArray.size(); }
    const QList<BRTSoundManagerData> &dataArray() const { return m_dataArray; }
    QString getSoundNameAtIndex(qint64 index) const;
    // The first sound of that name; -1 when there is none.
    qint64 indexOfSound(const QString &name) const;
    // A negative index (or one past the end) plays nothing.
    void playSoundAtIndex(qint64 index);
    void playSoundWithName(const QString &name);
    // A new menu owned by the caller, one item per sound, tag = index.
    QMenu *getSoundMenu() const;

    // The file that played last; empty before anything played.
    QString sound() const { return m_sound; }

private:
    QList<BRTSoundManagerData> m_dataArray;
    QString m_sound;
};
