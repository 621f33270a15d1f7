#include "tabwright/application/RestorableStore/CSVRestorableDBManager.h"

#include "tabwright/platform/DamagedFile.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QStandardPaths>
#include <QTimer>

#include <sqlite3.h>

using namespace tabwright;

namespace {

const char *const CreateTableSQL =
    "CREATE TABLE IF NOT EXISTS RESTORABLE (url TEXT PRIMARY KEY, data BLOB, creationDate DATE)";
const char *const StatementSQL[] = {
    "SELECT data FROM RESTORABLE WHERE url = ?",
    "INSERT OR REPLACE INTO RESTORABLE (url, data, creationDate) VALUES (?, ?, ?)",
};

// Another running instance may hold the file's lock while it writes. The
// store is written from the interface thread, so a statement waits only
// moments; a write that still finds the lock is kept and tried again.
constexpr int BusyTimeoutMilliseconds = 5;
constexpr int RetryIntervalMilliseconds = 2000;

// Leaves a cached statement ready for the next use and releases its read
// lock, whichever way the use ends.
class StatementUse
{
public:
    explicit StatementUse(sqlite3_stmt *statement) : m_statement(statement) {}
    ~StatementUse()
    {
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
    }
    StatementUse(const StatementUse &) = delete;
    StatementUse &operator=(const StatementUse &) = delete;

private:
    sqlite3_stmt *m_statement;
};

QMutex sharedInstanceLock;
std::unique_ptr<CSVRestorableDBManager> sharedInstance;

} // namespace

CSVRestorableDBManager *CSVRestorableDBManager::sharedRestorableDBManager()
{
    QMutexLocker locker(&sharedInstanceLock);
    if (!sharedInstance)
        sharedInstance = init();
    return sharedInstance.get();
}

std::unique_ptr<CSVRestorableDBManager> CSVRestorableDBManager::init()
{
    return initWithFolderPath(restorableFolderPath());
}

namespace {

sqlite3 *openDatabase(const QString &path)
{
    sqlite3 *database = nullptr;
    const int status = sqlite3_open_v2(QFile::encodeName(path).constData(), &database,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (status != SQLITE_OK) {
        const QString message = database ? QString::fromUtf8(sqlite3_errmsg(database))
                                         : QString::fromUtf8(sqlite3_errstr(status));
        qWarning().noquote() << QStringLiteral("Could not connect to database - %1").arg(message);
        sqlite3_close(database);
        return nullptr;
    }
    sqlite3_busy_timeout(database, BusyTimeoutMilliseconds);
    return database;
}

// Whether SQLite finds the file damaged: not a database at all, or one whose
// pages do not hold together. A store that is only locked or read-only is
// not damaged.
bool isDamaged(sqlite3 *database)
{
    sqlite3_stmt *check = nullptr;
    int status = sqlite3_prepare_v2(database, "PRAGMA quick_check(1)", -1, &check, nullptr);
    bool damaged = status == SQLITE_NOTADB || status == SQLITE_CORRUPT;
    if (status == SQLITE_OK) {
        status = sqlite3_step(check);
        if (status == SQLITE_ROW) {
            const auto *answer = reinterpret_cast<const char *>(sqlite3_column_text(check, 0));
            damaged = !answer || qstrcmp(answer, "ok") != 0;
        } else {
            damaged = status == SQLITE_NOTADB || status == SQLITE_CORRUPT;
        }
    }
    sqlite3_finalize(check);
    return damaged;
}

} // namespace

std::unique_ptr<CSVRestorableDBManager> CSVRestorableDBManager::initWithFolderPath(const QString &folderPath)
{
    QDir().mkpath(folderPath);
    const QString path = QDir(folderPath).filePath(QStringLiteral("Restorable.sqlite"));

    sqlite3 *database = openDatabase(path);
    if (!database)
        return nullptr;
    if (isDamaged(database)) {
        // Every lookup would fail and every preset be forgotten for good: the
        // damaged store is kept aside for the user and a new one made.
        sqlite3_close(database);
        DamagedFile::keep(path, "The per-file preset store");
        for (const char *suffix : {"", "-journal", "-wal", "-shm"})
            QFile::remove(path + QLatin1String(suffix));
        database = openDatabase(path);
        if (!database)
            return nullptr;
    }

    std::unique_ptr<CSVRestorableDBManager> manager(new CSVRestorableDBManager(database, path));
    manager->configureDBForFirstUse();
    return manager;
}

CSVRestorableDBManager::CSVRestorableDBManager(sqlite3 *database, QString databasePath)
    : m_database(database), m_databasePath(std::move(databasePath))
{
}

CSVRestorableDBManager::~CSVRestorableDBManager()
{
    // One last short try; a store still locked loses only these presets.
    if (hasPendingWrites() && !writePendingRecords())
        qWarning().noquote() << QStringLiteral("The store %1 stayed locked; %2 records were not written")
                                    .arg(m_databasePath)
                                    .arg(m_pendingWrites.size());
    for (sqlite3_stmt *statement : m_statements)
        sqlite3_finalize(statement);
    sqlite3_close(m_database);
}

QString CSVRestorableDBManager::restorableFolderPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("Tabwright"));
}

bool CSVRestorableDBManager::configureDBForFirstUse()
{
    char *message = nullptr;
    if (sqlite3_exec(m_database, CreateTableSQL, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    qWarning().noquote() << QStringLiteral("Could not create the restorable table in %1 - %2")
                                .arg(m_databasePath, QString::fromUtf8(message));
    sqlite3_free(message);
    return false;
}

QString CSVRestorableDBManager::keyForURL(const QUrl &url)
{
    return url.toString(QUrl::FullyEncoded);
}

// Statements are prepared on first use and kept. One that cannot be prepared
// (no table, a foreign schema, not a database) is tried again next time.
sqlite3_stmt *CSVRestorableDBManager::preparedStatement(Statement which)
{
    if (!m_statements[which])
        sqlite3_prepare_v3(m_database, StatementSQL[which], -1, SQLITE_PREPARE_PERSISTENT,
                           &m_statements[which], nullptr);
    return m_statements[which];
}

QString CSVRestorableDBManager::lastErrorMessage() const
{
    return QString::fromUtf8(sqlite3_errmsg(m_database));
}

std::optional<QByteArray> CSVRestorableDBManager::dataForURL(const QUrl &url)
{
    if (url.isEmpty())
        return std::nullopt;
    const QByteArray key = keyForURL(url).toUtf8();
    if (const auto pending = m_pendingWrites.constFind(key); pending != m_pendingWrites.cend())
        return *pending;
    sqlite3_stmt *lookup = preparedStatement(Lookup);
    if (!lookup) {
        qWarning().noquote() << QStringLiteral("DB error while fetching tile data: %1").arg(lastErrorMessage());
        return std::nullopt;
    }
    StatementUse use(lookup);
    sqlite3_bind_text(lookup, 1, key.constData(), int(key.size()), SQLITE_TRANSIENT);
    const int status = sqlite3_step(lookup);
    if (status == SQLITE_ROW) {
        const auto *bytes = static_cast<const char *>(sqlite3_column_blob(lookup, 0));
        return QByteArray(bytes, sqlite3_column_bytes(lookup, 0));
    }
    if (status != SQLITE_DONE)
        qWarning().noquote() << QStringLiteral("DB error while fetching tile data: %1").arg(lastErrorMessage());
    return std::nullopt;
}

void CSVRestorableDBManager::setDataForURL(const QByteArray &data, const QUrl &url)
{
    if (url.isEmpty())
        return;
    const QByteArray key = keyForURL(url).toUtf8();
    // While the store is locked every write joins the pending ones rather
    // than waiting for the lock again.
    if (hasPendingWrites()) {
        keepPending(key, data);
        return;
    }
    // Written every time, also unchanged: the record's date says when the
    // file's settings were last recorded.
    if (writeRecord(key, data) == WriteResult::Locked)
        keepPending(key, data);
}

CSVRestorableDBManager::WriteResult CSVRestorableDBManager::writeRecord(const QByteArray &key, const QByteArray &data)
{
    sqlite3_stmt *store = preparedStatement(Store);
    if (!store) {
        const int status = sqlite3_errcode(m_database);
        if (status == SQLITE_BUSY || status == SQLITE_LOCKED)
            return WriteResult::Locked;
        qWarning().noquote() << QStringLiteral("Error occured adding data");
        return WriteResult::Failed;
    }
    StatementUse use(store);
    const double now = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    sqlite3_bind_text(store, 1, key.constData(), int(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_blob(store, 2, data.constData(), int(data.size()), SQLITE_TRANSIENT);
    sqlite3_bind_double(store, 3, now);
    const int status = sqlite3_step(store);
    if (status == SQLITE_DONE)
        return WriteResult::Written;
    if (status == SQLITE_BUSY || status == SQLITE_LOCKED)
        return WriteResult::Locked;
    qWarning().noquote() << QStringLiteral("Error occured adding data");
    return WriteResult::Failed;
}

void CSVRestorableDBManager::keepPending(const QByteArray &key, const QByteArray &data)
{
    m_pendingWrites.insert(key, data);
    if (!m_retryTimer) {
        m_retryTimer = std::make_unique<QTimer>();
        m_retryTimer->setInterval(RetryIntervalMilliseconds);
        QObject::connect(m_retryTimer.get(), &QTimer::timeout, m_retryTimer.get(), [this] { writePendingRecords(); });
    }
    if (!m_retryTimer->isActive())
        m_retryTimer->start();
}

bool CSVRestorableDBManager::writePendingRecords()
{
    for (auto it = m_pendingWrites.begin(); it != m_pendingWrites.end();) {
        if (writeRecord(it.key(), it.value()) == WriteResult::Locked)
            return false;
        // Written, or failed for good (logged): either way not kept.
        it = m_pendingWrites.erase(it);
    }
    if (m_retryTimer)
        m_retryTimer->stop();
    return true;
}
