// The per-file preset store: a SQLite database "Restorable.sqlite" that keeps,
// for each file URL, the archive of the presets the file was last written
// with. Once created it stays open; a statement that fails (locked,
// read-only or foreign store) is logged and answers nothing. A store that
// SQLite finds damaged when it is opened is kept aside as
// "Restorable.sqlite.damaged" (the user is told) and a new one is made.
// A store locked by another instance never holds up
// the caller: a write waits a few milliseconds at most and is otherwise kept
// pending and tried again later. The process-wide instance is
// sharedRestorableDBManager().
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class QTimer;
struct sqlite3;
struct sqlite3_stmt;

class CSVRestorableDBManager
{
public:
    // The shared store, or null when its database cannot be opened; a later
    // call tries again. Main thread only; creation is locked.
    static CSVRestorableDBManager *sharedRestorableDBManager();

    // Opens (and creates) the store in restorableFolderPath(), or in
    // `folderPath`; null when the database cannot be opened at all.
    static std::unique_ptr<CSVRestorableDBManager> init();
    static std::unique_ptr<CSVRestorableDBManager> initWithFolderPath(const QString &folderPath);

    ~CSVRestorableDBManager();
    CSVRestorableDBManager(const CSVRestorableDBManager &) = delete;
    CSVRestorableDBManager &operator=(const CSVRestorableDBManager &) = delete;

    // The application's data folder: ~/.local/share/Tabwright.
    static QString restorableFolderPath();
    QString databasePath() const { return m_databasePath; }

    // Creates the table when it is missing; false (logged) when that fails.
    bool configureDBForFirstUse();

    // The record stored for the URL, or nothing when there is none, the URL
    // is empty or the lookup failed.
    std::optional<QByteArray> dataForURL(const QUrl &url);

    // Stores or replaces the URL's record with the data and the current time,
    // also when the data is the one stored. A URL without a file (an
    // untitled document) stores nothing.
    void setDataForURL(const QByteArray &data, const QUrl &url);

    // Records that could not be written yet because another connection held
    // the store's lock; a timer tries them again, as does destruction.
    bool hasPendingWrites() const { return !m_pendingWrites.isEmpty(); }
    // Writes what is pending; false while the store is still locked.
    bool writePendingRecords();

    // The record key of a URL: its complete, percent-encoded form. Case is
    // kept: on Linux two names that differ in case are two files.
    static QString keyForURL(const QUrl &url);

private:
    enum Statement { Lookup, Store, StatementCount };

    CSVRestorableDBManager(sqlite3 *database, QString databasePath);
    sqlite3_stmt *preparedStatement(Statement which);
    QString lastErrorMessage() const;
    enum class WriteResult { Written, Locked, Failed };
    WriteResult writeRecord(const QByteArray &key, const QByteArray &data);
    void keepPending(const QByteArray &key, const QByteArray &data);

    sqlite3 *m_database = nullptr;
    QString m_databasePath;
    sqlite3_stmt *m_statements[StatementCount] = {};
    // Record key to record, newest only.
    QHash<QByteArray, QByteArray> m_pendingWrites;
    std::unique_ptr<QTimer> m_retryTimer;
};
