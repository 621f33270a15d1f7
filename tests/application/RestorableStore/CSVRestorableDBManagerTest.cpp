/*
 * Exercises CSVRestorableDBManager, a SQLite store that keeps one record per document URL in its
 * RESTORABLE table, along with CSVRestorableRecord, which packs presets into those records, and
 * CSVDocument, which reads them when a file is opened. Most tests build a private store in a
 * temporary folder with initWithFolderPath, then inspect or interfere with its file through
 * separate raw sqlite3 connections: reading rows, holding an exclusive lock, overwriting bytes,
 * planting a table of other columns or removing write permission. The document tests and the
 * shared-store test use sharedRestorableDBManager instead, so they write into the store under
 * XDG_DATA_HOME.
 */
#include "tabwright/application/RestorableStore/CSVRestorableDBManager.h"
#include "tabwright/application/RestorableStore/CSVRestorableRecord.h"

#include "tabwright/application/Document/CSVDocument.h"
#include "tabwright/application/Controller/DocumentRestorableState.h"

#include "CapturedMessages.h"
#include "tabwright/platform/DamagedFile.h"
#include "tabwright/platform/KeyedArchive.h"
#include "tabwright/platform/StringEncodings.h"
#include "TestSupport.h"

#include <QCborMap>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <thread>

namespace {

QUrl fileURL(const QString &path)
{
    return QUrl::fromLocalFile(path);
}

// Runs one query on the store file through a connection of its own.
QList<QList<QVariant>> query(const QString &path, const char *sql)
{
    QList<QList<QVariant>> rows;
    sqlite3 *db = nullptr;
    // Opened read-only so the check cannot alter the store; if the open or the prepare fails,
    // statement stays null, the loop is skipped and an empty list comes back.
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    while (statement && sqlite3_step(statement) == SQLITE_ROW) {
        QList<QVariant> row;
        for (int c = 0; c < sqlite3_column_count(statement); ++c) {
            // Only REAL columns stay numeric; integers and text both become strings, so SELECT
            // count(*) yields "1" rather than 1, while the creationDate values keep their
            // fractions.
            if (sqlite3_column_type(statement, c) == SQLITE_FLOAT)
                row << sqlite3_column_double(statement, c);
            else
                row << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, c)));
        }
        rows << row;
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}

class RestorableStore : public ::testing::Test
{
protected:
    // Each test gets its own folder, removed with its contents when the fixture is destroyed, so
    // stores never carry over between tests.
    QTemporaryDir folder;
    QString storePath() const { return folder.filePath("Restorable.sqlite"); }
};

} // namespace

TEST_F(RestorableStore, RecordsSurviveReopeningAndAreReplacedInPlace)
{
    // The space and the non-ASCII letter show that the stored key is the percent-encoded URL
    // string, UTF-8 bytes included.
    const QUrl url = fileURL("/home/user/Data sets/Ümlaut.csv");
    {
        // The scope destroys the first manager, so the reopen below must read what reached the
        // file.
        auto store = CSVRestorableDBManager::initWithFolderPath(folder.path());
        ASSERT_TRUE(store);
        EXPECT_FALSE(store->dataForURL(url));
        store->setDataForURL("first", url);
        // A second write to the same URL replaces the first, leaving one row.
        store->setDataForURL("second", url);
    }
    auto reopened = CSVRestorableDBManager::initWithFolderPath(folder.path());
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->dataForURL(url), QByteArray("second"));
    EXPECT_FALSE(reopened->dataForURL(fileURL("/home/user/other.csv")));

    const auto rows = query(storePath(), "SELECT url, creationDate FROM RESTORABLE");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0].toString(), "file:///home/user/Data%20sets/%C3%9Cmlaut.csv");
    const double now = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    // creationDate is seconds since the epoch with a fraction; 60 seconds of slack covers a slow
    // run.
    EXPECT_NEAR(rows[0][1].toDouble(), now, 60.0);
}

TEST_F(RestorableStore, EveryWriteLeavesOneRecordWithItsOwnDate)
{
    // One case writes identical bytes twice, the other different bytes; both must still refresh
    // the date.
    const struct
    {
        const char *name;
        QByteArray first;
        QByteArray second;
    } cases[] = {
        {"the same record again", "same", "same"},
        {"a changed record", "x", "y"},
    };
    auto store = CSVRestorableDBManager::initWithFolderPath(folder.path());
    ASSERT_TRUE(store);
    for (const auto &c : cases) {
        const QUrl url = fileURL(QStringLiteral("/tmp/%1.csv").arg(QLatin1String(c.name)));
        store->setDataForURL(c.first, url);
        // Sorted newest first, the top row is the record just written, whatever the earlier case
        // left behind.
        const double first = query(storePath(), "SELECT creationDate FROM RESTORABLE ORDER BY creationDate DESC")[0][0]
                                 .toDouble();
        // The pause makes the second date measurably later, so the comparison below cannot tie.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        store->setDataForURL(c.second, url);
        const QString key = CSVRestorableDBManager::keyForURL(url);
        const auto rows = query(storePath(), "SELECT url, data, creationDate FROM RESTORABLE");
        const auto record = std::find_if(rows.cbegin(), rows.cend(), [&key](const auto &row) { return row[0] == key; });
        ASSERT_NE(record, rows.cend()) << c.name;
        EXPECT_EQ(std::count_if(rows.cbegin(), rows.cend(), [&key](const auto &row) { return row[0] == key; }), 1)
            << c.name;
        EXPECT_EQ((*record)[1].toString(), QString::fromLatin1(c.second)) << c.name;
        EXPECT_GT((*record)[2].toDouble(), first) << c.name << ": the later write's date";
    }
}

TEST(RestorableStoreOfDocuments, EverySavedWindowStateRecordsTheFileAgain)
{
    // The window state is saved after every pause in the user's work, mostly
    // with the same presets: each time the record is written with that time.
    const QString path = TestSupport::writeScratchFile("recorded-twice.csv", "a;b\n1;2\n");
    CSVDocument document;
    ASSERT_TRUE(document.openFile(path, CSVDocument::DocumentType, nullptr));
    // The shared store may hold rows from other tests, so matching on this file's key keeps the
    // check to its own record.
    CSVRestorableDBManager *store = CSVRestorableDBManager::sharedRestorableDBManager();
    ASSERT_TRUE(store);
    const QString key = CSVRestorableDBManager::keyForURL(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
    const auto recordOf = [&] {
        QList<QVariant> found;
        for (const auto &row : query(store->databasePath(), "SELECT url, data, creationDate FROM RESTORABLE")) {
            if (row[0] == key) {
                EXPECT_TRUE(found.isEmpty()) << "one record per file";
                found = row;
            }
        }
        return found;
    };
    QCborMap coder;
    // Encoding the window state is what writes the record; the coder's contents are not inspected.
    DocumentRestorableState::encodeRestorableStateWithCoder(document, coder);
    const QList<QVariant> first = recordOf();
    ASSERT_EQ(first.size(), 3);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    DocumentRestorableState::encodeRestorableStateWithCoder(document, coder);
    const QList<QVariant> second = recordOf();
    ASSERT_EQ(second.size(), 3);
    EXPECT_EQ(second[1], first[1]) << "the same presets";
    EXPECT_GT(second[2].toDouble(), first[2].toDouble()) << "the later date";
    // The record gives back a semicolon separator, which nothing here set: it comes from the
    // file's "a;b" lines.
    EXPECT_EQ(CSVRestorableRecord::importPresetFromRecord(store->dataForURL(QUrl::fromLocalFile(
                                                              QFileInfo(path).absoluteFilePath())))
                  .separatorType(),
              BRTCSVSeparatorSemicolon);
}

// A record stored before the dialect was kept has no value for it: the file
// is read with backslash escapes, as files then were; one written with
// plain backslashes is read so again. Opened without the assistant, the
// JSON rows (a backslash before a doubled quote) show as written.
TEST(RestorableStoreOfDocuments, TheDialectOfARecordIsHowTheFileIsRead)
{
    // Each of the four lines is one quoted field; the first and third hold a backslash right
    // before a doubled quote. Read with backslash escapes, that backslash escapes the quote and
    // the field runs into the next line, so four lines give two rows; read plainly they give four.
    const QByteArray json = "\"{\"\"k\"\":\"\"v\\\"\"w\"\"}\"\n\"{\"\"k\"\":\"\"x\"\"}\"\n"
                            "\"{\"\"k\"\":\"\"v\\\"\"w\"\"}\"\n\"{\"\"k\"\":\"\"x\"\"}\"\n";
    CSVRestorableDBManager *store = CSVRestorableDBManager::sharedRestorableDBManager();
    ASSERT_TRUE(store);
    // Writes the file afresh, optionally stores a record with the same preset map as both import
    // and export preset, and opens the file with no settings so that only the record can steer the
    // reader.
    const auto opened = [&](const QString &name, const std::optional<QCborMap> &preset) {
        const QString path = TestSupport::writeScratchFile(name, json);
        const QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
        if (preset) {
            QCborMap record;
            record.insert(QStringLiteral("ImportPreset"), *preset);
            record.insert(QStringLiteral("ExportPreset"), *preset);
            store->setDataForURL(KeyedArchive::archivedDataWithRootObject(record), url);
        }
        // With no settings given, as when windows are restored.
        auto document = std::make_unique<CSVDocument>();
        EXPECT_TRUE(document->openFile(path, CSVDocument::DocumentType, nullptr));
        return document;
    };
    // Without the backslashEscapes key this map has the shape of a record stored before the
    // dialect was kept.
    QCborMap older = CSVImportExportPreset(BRTCSVSeparatorComma, StringEncodings::UTF8, BRTCSVLineEndLF, false).archived();
    older.remove(QStringLiteral("backslashEscapes"));
    auto escaping = opened(QStringLiteral("older-record.csv"), older);
    EXPECT_TRUE(escaping->importPreset()->backslashEscapes());
    EXPECT_TRUE(escaping->exportPreset()->backslashEscapes());
    EXPECT_EQ(escaping->rowArrays().size(), 2) << "an escaped quote runs two lines together, as before";

    QCborMap plain = older;
    plain.insert(QStringLiteral("backslashEscapes"), false);
    auto common = opened(QStringLiteral("plain-record.csv"), plain);
    EXPECT_FALSE(common->importPreset()->backslashEscapes());
    ASSERT_EQ(common->rowArrays().size(), 4);
    EXPECT_EQ(common->rowArrays().at(0)->field(0), QStringLiteral("{\"k\":\"v\\\"w\"}"));

    // Without a record, the file's bytes tell.
    auto guessed = opened(QStringLiteral("no-record.csv"), std::nullopt);
    // With no record the reader chooses from the bytes, and for this file it chooses plain
    // backslashes.
    EXPECT_FALSE(guessed->importPreset()->backslashEscapes());
    EXPECT_EQ(guessed->rowArrays().size(), 4);
}

TEST_F(RestorableStore, NamesThatDifferInCaseAreDifferentFiles)
{
    auto store = CSVRestorableDBManager::initWithFolderPath(folder.path());
    // Two names that differ only in case give two keys, so neither write overwrites the other.
    store->setDataForURL("upper", fileURL("/tmp/Data.csv"));
    store->setDataForURL("lower", fileURL("/tmp/data.csv"));
    EXPECT_EQ(store->dataForURL(fileURL("/tmp/Data.csv")), QByteArray("upper"));
    EXPECT_EQ(store->dataForURL(fileURL("/tmp/data.csv")), QByteArray("lower"));
}

TEST_F(RestorableStore, UntitledDocumentsAreNotStored)
{
    auto store = CSVRestorableDBManager::initWithFolderPath(folder.path());
    // An empty URL is neither written nor found; the table stays empty.
    store->setDataForURL("nothing", QUrl());
    EXPECT_FALSE(store->dataForURL(QUrl()));
    EXPECT_TRUE(query(storePath(), "SELECT url FROM RESTORABLE").isEmpty());
}

TEST_F(RestorableStore, KeysWithQuotesAndSQLAreJustKeys)
{
    auto store = CSVRestorableDBManager::initWithFolderPath(folder.path());
    // The quote and the SQL text in the name stay part of one key: the lookup finds it, and the
    // table still exists with exactly one row.
    const QUrl url = fileURL("/tmp/x'); DROP TABLE RESTORABLE; --.csv");
    store->setDataForURL("kept", url);
    EXPECT_EQ(store->dataForURL(url), QByteArray("kept"));
    EXPECT_EQ(query(storePath(), "SELECT count(*) FROM RESTORABLE")[0][0].toString(), "1");
}

TEST_F(RestorableStore, TwoConnectionsShareTheStore)
{
    // Two managers on one file; each write must be visible through the other at once.
    auto first = CSVRestorableDBManager::initWithFolderPath(folder.path());
    auto second = CSVRestorableDBManager::initWithFolderPath(folder.path());
    ASSERT_TRUE(first && second);
    const QUrl a = fileURL("/tmp/a.csv"), b = fileURL("/tmp/b.csv");
    first->setDataForURL("from first", a);
    EXPECT_EQ(second->dataForURL(a), QByteArray("from first"));
    second->setDataForURL("from second", b);
    EXPECT_EQ(first->dataForURL(b), QByteArray("from second"));
    second->setDataForURL("replaced by second", a);
    EXPECT_EQ(first->dataForURL(a), QByteArray("replaced by second"));
}

TEST_F(RestorableStore, AStoreLockedByAnotherInstanceKeepsWritesPending)
{
    auto store = CSVRestorableDBManager::initWithFolderPath(folder.path());
    store->setDataForURL("before the lock", fileURL("/tmp/locked.csv"));
    sqlite3 *other = nullptr;
    sqlite3_open(QFile::encodeName(storePath()).constData(), &other);
    // BEGIN EXCLUSIVE on a second connection keeps every other connection from reading or writing
    // the file until COMMIT.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    // Every selection change stores a record: none waits for the lock.
    CapturedMessages log;
    // Three writes to one URL and one to another while locked; none may block, and the lookup
    // answers with the latest pending value for that URL.
    for (int change = 0; change < 3; ++change)
        store->setDataForURL("selection " + QByteArray::number(change), fileURL("/tmp/locked.csv"));
    store->setDataForURL("other", fileURL("/tmp/other.csv"));
    EXPECT_TRUE(store->hasPendingWrites());
    EXPECT_EQ(store->dataForURL(fileURL("/tmp/locked.csv")), QByteArray("selection 2"));
    // While the lock is held the pending writes cannot land, so the flush reports failure.
    EXPECT_FALSE(store->writePendingRecords());

    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // Once the lock is gone the queued writes land, and no add error has been logged because they
    // were held back rather than dropped.
    EXPECT_TRUE(store->writePendingRecords());
    EXPECT_FALSE(store->hasPendingWrites());
    EXPECT_FALSE(log.contains("Error occured adding data"));
    // Reopening from the file shows the pending records reached the disk.
    store.reset();
    auto reopened = CSVRestorableDBManager::initWithFolderPath(folder.path());
    EXPECT_EQ(reopened->dataForURL(fileURL("/tmp/locked.csv")), QByteArray("selection 2"));
    EXPECT_EQ(reopened->dataForURL(fileURL("/tmp/other.csv")), QByteArray("other"));
}

TEST_F(RestorableStore, ADamagedStoreIsSetAsideOnceAndANewOneMade)
{
    // Every lookup of a damaged store would fail for good: its presets are
    // lost either way, so it is kept aside for the user and replaced.
    const QByteArray garbage(4096, 'z');
    const struct
    {
        const char *name;
        std::function<void(const QString &)> damage;
    } cases[] = {
        {"not a database",
         [&](const QString &path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write(garbage);
         }},
        {"a page overwritten",
         [&](const QString &path) {
             {
                 auto store = CSVRestorableDBManager::initWithFolderPath(QFileInfo(path).absolutePath());
                 // 200 records of 300 bytes make the file longer than three 4096-byte blocks, so
                 // the garbage written at byte 8192 lands inside the database, past its start.
                 for (int i = 0; i < 200; ++i)
                     store->setDataForURL(QByteArray(300, char('a' + i % 26)), fileURL(QStringLiteral("/r/%1.csv").arg(i)));
             }
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             ASSERT_GT(file.size(), 3 * 4096);
             file.seek(2 * 4096);
             file.write(garbage);
         }},
    };
    for (const auto &c : cases) {
        QTemporaryDir own;
        const QString path = own.filePath("Restorable.sqlite");
        c.damage(path);
        const QByteArray damaged = TestSupport::fileContents(path);
        // Draining the list first leaves only this case's copy to be reported below.
        DamagedFile::takeCopiesToTell();

        CapturedMessages log;
        auto store = CSVRestorableDBManager::initWithFolderPath(own.path());
        ASSERT_TRUE(store) << c.name;
        // The damaged file is kept byte for byte beside the new store, under its name with
        // ".damaged" added.
        EXPECT_EQ(TestSupport::fileContents(path + ".damaged"), damaged) << c.name;
        store->setDataForURL("kept", fileURL("/tmp/a.csv"));
        EXPECT_EQ(store->dataForURL(fileURL("/tmp/a.csv")), QByteArray("kept")) << c.name;
        EXPECT_FALSE(log.contains("Error occured adding data")) << c.name;
        // The copy is reported once; taking the list empties it, as the check after reopening
        // shows.
        EXPECT_EQ(DamagedFile::takeCopiesToTell(), QStringList{path + ".damaged"}) << c.name;

        // The new store is sound: opened again, nothing more is set aside.
        store.reset();
        auto reopened = CSVRestorableDBManager::initWithFolderPath(own.path());
        EXPECT_EQ(reopened->dataForURL(fileURL("/tmp/a.csv")), QByteArray("kept")) << c.name;
        EXPECT_TRUE(DamagedFile::takeCopiesToTell().isEmpty()) << c.name;
    }
}

TEST_F(RestorableStore, StoreOfAnotherSchemaFailsSoftlyAndIsLeftAlone)
{
    sqlite3 *db = nullptr;
    sqlite3_open(QFile::encodeName(storePath()).constData(), &db);
    // A RESTORABLE table with other columns: the file is a valid database, but its table has
    // another shape.
    sqlite3_exec(db, "CREATE TABLE RESTORABLE (path TEXT, preset TEXT); INSERT INTO RESTORABLE VALUES ('p', 'q')",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);

    CapturedMessages log;
    // The store still opens; lookups and writes fail with logged errors, and the foreign table and
    // its row are left as they were rather than set aside.
    auto store = CSVRestorableDBManager::initWithFolderPath(folder.path());
    ASSERT_TRUE(store);
    EXPECT_FALSE(store->dataForURL(fileURL("/tmp/a.csv")));
    store->setDataForURL("x", fileURL("/tmp/a.csv"));
    EXPECT_TRUE(log.contains("DB error while fetching tile data"));
    EXPECT_TRUE(log.contains("Error occured adding data"));
    const auto rows = query(storePath(), "SELECT path, preset FROM RESTORABLE");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0].toString(), "p");
}

TEST_F(RestorableStore, ReadOnlyStoreStillAnswersLookups)
{
    {
        auto store = CSVRestorableDBManager::initWithFolderPath(folder.path());
        store->setDataForURL("old", fileURL("/tmp/a.csv"));
    }
    // A read-only file in a folder without write permission, so no write to the store can succeed.
    QFile::setPermissions(storePath(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::ExeOwner);
    // For some users, such as root, these bits do not bind; the folder is made writable again so
    // it can be removed, and the test is skipped.
    if (QFileInfo(storePath()).isWritable()) {
        QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        GTEST_SKIP() << "permissions do not bind this user";
    }

    CapturedMessages log;
    auto store = CSVRestorableDBManager::initWithFolderPath(folder.path());
    ASSERT_TRUE(store);
    EXPECT_EQ(store->dataForURL(fileURL("/tmp/a.csv")), QByteArray("old"));
    // Unlike a write blocked by a lock, this failed write is not kept for later: the error is
    // logged and the old record stays the answer.
    store->setDataForURL("new", fileURL("/tmp/a.csv"));
    EXPECT_TRUE(log.contains("Error occured adding data"));
    EXPECT_EQ(store->dataForURL(fileURL("/tmp/a.csv")), QByteArray("old"));
    // Restores write access so the temporary folder and its files can be removed.
    QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(RestorableStore, FolderThatCannotBeMadeGivesNoStore)
{
    const QString blocker = TestSupport::writeScratchFile("not-a-folder", "x");
    CapturedMessages log;
    // The folder's parent is a regular file, so the folder cannot be made; no manager is returned
    // and the failure is logged.
    EXPECT_FALSE(CSVRestorableDBManager::initWithFolderPath(blocker + "/Tabwright"));
    EXPECT_TRUE(log.contains("Could not connect to database - "));
}

TEST(RestorableStoreShared, LivesInTheApplicationDataFolder)
{
    CSVRestorableDBManager *store = CSVRestorableDBManager::sharedRestorableDBManager();
    ASSERT_TRUE(store);
    // Both calls return the same instance.
    EXPECT_EQ(store, CSVRestorableDBManager::sharedRestorableDBManager());
    // The shared store sits in a Tabwright folder under XDG_DATA_HOME, and the file exists once
    // the manager is made.
    const QString expected = QDir(qEnvironmentVariable("XDG_DATA_HOME")).filePath("Tabwright/Restorable.sqlite");
    EXPECT_EQ(store->databasePath(), expected);
    EXPECT_TRUE(QFile::exists(expected));
}

TEST_F(RestorableStore, RecordGivesBackTheExportPresetForReading)
{
    CSVImportExportPreset written;
    written.setSeparatorType(BRTCSVSeparatorSemicolon);
    written.setStringEncoding(StringEncodings::UTF16);
    written.setFirstRowIsHeader(true);
    written.setForceQuotes(true);

    auto store = CSVRestorableDBManager::initWithFolderPath(folder.path());
    const QUrl url = fileURL("/tmp/semicolons.csv");
    // The record holds only an export preset; importPresetFromRecord turns it into the preset used
    // for reading.
    store->setDataForURL(CSVRestorableRecord::archivedRecordWithExportPreset(written), url);

    const CSVImportExportPreset read = CSVRestorableRecord::importPresetFromRecord(store->dataForURL(url));
    EXPECT_FALSE(read.onlyInitilized());
    EXPECT_EQ(read.separatorType(), BRTCSVSeparatorSemicolon);
    EXPECT_EQ(read.stringEncoding(), StringEncodings::UTF16);
    EXPECT_TRUE(read.firstRowIsHeader());

    // No record, or one that is not an archive: fresh, so the reader detects.
    EXPECT_TRUE(CSVRestorableRecord::importPresetFromRecord(store->dataForURL(fileURL("/tmp/none.csv"))).onlyInitilized());
    EXPECT_TRUE(CSVRestorableRecord::importPresetFromRecord(QByteArray("junk")).onlyInitilized());
}
