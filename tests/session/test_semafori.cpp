#include <gtest/gtest.h>

#include "db/catalog.h"
#include "db/database.h"
#include "db/query.h"
#include "db/transaction.h"
#include "schema/archiveschema.h"
#include "session/core/dbrecordlocker.h"
#include "session/core/semaforisituazioni.h"
#include "support/secondprogram.h"
#include "support/testarchive.h"

namespace {

const QString kName = "QUERY_SUCC_0007";

// One attempt to take a semaphore: occupied is 0 when it was granted and 1 when it was refused.
// released tells whether a release time was written, not whether the lock is gone.
struct LogRow {
    int occupied;
    bool released;
};

std::vector<LogRow> logRows(db::Database& database)
{
    // A new read committed transaction on each call sees what either attachment has committed up
    // to then.
    db::Transaction transaction(database, db::TransactionOptions::readCommitted());
    // The tests address rows by index, so the order by ID is what makes rows[0] the first attempt.
    db::Query query(transaction, "SELECT SITUAZIONEOCCUPATA, DATAORALIBERAZIONE FROM SEMAFORI_LOG ORDER BY ID");
    query.execute();
    std::vector<LogRow> rows;
    while (query.next())
        rows.push_back({query.field(0).asInt(), !query.field(1).isNull()});
    return rows;
}

void addCustomer(db::Database& database, const QString& code)
{
    db::Transaction transaction(database);
    db::Query::exec(transaction, "INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES (:C, 'Prova')", {{"C", code}});
    // Without the commit the other attachment could neither see nor lock the new row.
    transaction.commit();
}

} // namespace

class SemaphoreTest : public ::testing::Test {
protected:
    testing_support::TestArchive archive;
    // Declared after the archive, so it is destroyed first and detaches while the archive still
    // exists.
    db::Database secondAttachment;

    void SetUp() override { secondAttachment.connect({archive.path()}); }
};

TEST_F(SemaphoreTest, SecondTakeIsRefusedUntilTheFirstReleases)
{
    TSemaforiSituazioni first(7, archive.database());
    TSemaforiSituazioni second(7, secondAttachment);
    QString error;
    ASSERT_TRUE(first.PreparaSemafori(error)) << error.toStdString();

    EXPECT_TRUE(first.OccupaSituazione(kName, kName));
    EXPECT_TRUE(first.occupato());
    // Both objects carry the same number 7 and still exclude each other, so the number does not
    // let a second holder in.
    EXPECT_FALSE(second.OccupaSituazione(kName, kName));
    EXPECT_FALSE(second.occupato());
    auto rows = logRows(archive.database());
    // The refused attempt adds a row of its own, which gives two rows: the granted take with 0,
    // then the refusal with 1.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].occupied, 0);
    EXPECT_EQ(rows[1].occupied, 1);
    EXPECT_FALSE(rows[0].released);

    first.LiberaSituazione();
    // Releasing stamps the row of the take it ends, not a new one.
    EXPECT_TRUE(logRows(archive.database())[0].released);
    EXPECT_TRUE(second.OccupaSituazione(kName, kName));
    // The roles are now swapped: second holds the semaphore and the former holder is refused.
    EXPECT_FALSE(first.OccupaSituazione(kName, kName));
}

TEST_F(SemaphoreTest, FirstTakeOfANewNameHoldsItsNewRow)
{
    TSemaforiSituazioni first(7, archive.database());
    TSemaforiSituazioni second(8, secondAttachment);
    db::Transaction check(archive.database());
    // Shows that the table starts without rows, so the take below has to create the row it locks.
    // The usual case of an existing row would not exercise that path.
    EXPECT_EQ(db::Query::selectValue(check, "SELECT COUNT(*) FROM SEMAFORI_SITUAZIONI").toInt(), 0);
    check.commit();

    EXPECT_TRUE(first.OccupaSituazione("NUOVO", "dettaglio"));
    EXPECT_FALSE(second.OccupaSituazione("NUOVO", "dettaglio"));
}

TEST_F(SemaphoreTest, DestroyingAHolderDropsTheLockButLeavesNoReleaseTime)
{
    // Held by pointer so that it can be destroyed in the middle of the test, without a call to
    // LiberaSituazione.
    auto first = std::make_unique<TSemaforiSituazioni>(7, archive.database());
    TSemaforiSituazioni second(7, secondAttachment);
    ASSERT_TRUE(first->OccupaSituazione(kName, kName));
    first.reset();
    EXPECT_TRUE(second.OccupaSituazione(kName, kName));
    const auto rows = logRows(archive.database());
    ASSERT_EQ(rows.size(), 2u);
    // A missing release time on a granted row therefore does not prove that the semaphore is still
    // held: second has just taken it.
    EXPECT_FALSE(rows[0].released);
}

TEST_F(SemaphoreTest, ATakeWhoseLogRowFailsStillSucceeds)
{
    TSemaforiSituazioni holder(7, archive.database());
    // Forty characters do not fit the log, so writing the log row fails. The lock does not depend
    // on it: the take succeeds, idLog stays 0, and the later release has no row to stamp.
    const QString tooLongDetail(40, QChar(u'x'));
    EXPECT_TRUE(holder.OccupaSituazione(kName, tooLongDetail));
    EXPECT_EQ(holder.idLog(), 0);
    holder.LiberaSituazione();
    EXPECT_TRUE(logRows(archive.database()).empty());
}

TEST(SemaphorePreparationTest, CreatesTheObjectsOnceOnANewArchive)
{
    QTemporaryDir dir;
    db::Database database;
    // Starts from a bare database, because the semaphore tables and the generator must be absent
    // for their creation to be tested.
    database.create({dir.filePath("vuoto.fdb")});
    TSemaforiSituazioni semaphore(1, database);
    QString error;
    ASSERT_TRUE(semaphore.PreparaSemafori(error)) << error.toStdString();
    // The second call finds the objects in place and must succeed without creating them again.
    ASSERT_TRUE(semaphore.PreparaSemafori(error));
    db::Transaction transaction(database);
    EXPECT_TRUE(db::catalog::relationExists(transaction, "SEMAFORI_SITUAZIONI"));
    EXPECT_TRUE(db::catalog::relationExists(transaction, "SEMAFORI_LOG"));
    EXPECT_TRUE(db::catalog::generatorExists(transaction, "ID_SEMAFORI_LOG_COUNTER"));
    transaction.commit();
    EXPECT_TRUE(semaphore.OccupaSituazione(kName, kName));
}

TEST_F(SemaphoreTest, RecordLockerTellsMissingLockedAndHeldRows)
{
    addCustomer(archive.database(), "0001");
    // Each locker works in its own transaction on its own attachment; the conflict arises between
    // the two transactions. BloccaRecord neither opens nor ends them, so the caller decides how
    // long a lock lasts.
    db::Transaction holding(archive.database(), db::TransactionOptions::fromMask(132));
    db::Transaction other(secondAttachment, db::TransactionOptions::fromMask(132));
    TDBRecordLocker first;
    first.setTransaction(&holding);
    first.setTableName("CLIENTI");
    first.setKeyColumns({"CODICE"});
    TDBRecordLocker second;
    second.setTransaction(&other);
    second.setTableName("CLIENTI");
    second.setKeyColumns({"CODICE"});

    first.setKey("CODICE", QString("9999"));
    // A key without a row is told apart from a row held by someone else, which gives Busy below.
    EXPECT_EQ(first.BloccaRecord(), TDBRecordLocker::NoRow);
    first.setKey("CODICE", QString("0001"));
    EXPECT_EQ(first.BloccaRecord(), TDBRecordLocker::Locked);
    second.setKey("CODICE", QString("0001"));
    EXPECT_EQ(second.BloccaRecord(), TDBRecordLocker::Busy);
    holding.rollback();
    // The rollback of holding frees the row. The other transaction is restarted before it tries
    // again, so the retry does not run in the one where the lock was refused.
    other.restart();
    EXPECT_EQ(second.BloccaRecord(), TDBRecordLocker::Locked);

    TDBRecordLocker unsafe;
    unsafe.setTransaction(&holding);
    unsafe.setTableName("CLIENTI SET RAGSOC='X' --");
    unsafe.setKeyColumns({"CODICE"});
    EXPECT_EQ(unsafe.BloccaRecord(), TDBRecordLocker::Busy);
}

TEST(SemaphoreCatalogueTest, CountsRowsOfAStatement)
{
    testing_support::TestArchive archive;
    addCustomer(archive.database(), "0001");
    addCustomer(archive.database(), "0002");
    auto transaction = semafori::nuovaTransazione(archive.database(), 132);
    EXPECT_EQ(semafori::contaRighe(*transaction, "SELECT CODICE FROM CLIENTI"), 2);
    // The archive is new and the generator unused, so a step of 1 gives 1 as its first value.
    EXPECT_EQ(semafori::prossimoValoreGeneratore(archive.database(), "ID_SEMAFORI_LOG_COUNTER", 1), 1);
}

namespace {

// Two program instances on one archive: the exclusion of the semaphore and
// of a row lock holds across the processes, and a refused attempt is
// logged for the others to see.
void dueProgrammiSullArchivio(db::Database& database, const QString& name)
{
    testing_support::SecondProgram other(name);
    ASSERT_EQ(other.readLine(), "PRONTO");
    ASSERT_EQ(other.command("semaforo " + kName), "PRESO");

    TSemaforiSituazioni mine(7, database);
    EXPECT_FALSE(mine.OccupaSituazione(kName, kName));
    auto rows = logRows(database);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].occupied, 1);
    EXPECT_FALSE(rows[1].released);

    ASSERT_EQ(other.command("libera"), "LIBERATO");
    EXPECT_TRUE(mine.OccupaSituazione(kName, kName));
    EXPECT_EQ(other.command("semaforo " + kName), "OCCUPATO");
    mine.LiberaSituazione();
    rows = logRows(database);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_TRUE(rows[0].released);
    EXPECT_TRUE(rows[2].released);

    db::Transaction holding(database, db::TransactionOptions::fromMask(132));
    TDBRecordLocker locker;
    locker.setTransaction(&holding);
    locker.setTableName("CLIENTI");
    locker.setKeyColumns({"CODICE"});
    locker.setKey("CODICE", QString("0001"));
    ASSERT_EQ(locker.BloccaRecord(), TDBRecordLocker::Locked);
    EXPECT_EQ(other.command("riga 0001"), "1");
    holding.rollback();
    EXPECT_EQ(other.command("riga 0001"), "2");
    EXPECT_EQ(other.command("riga 9999"), "0");
}

} // namespace

// On a Firebird server.
TEST(MultiUserServerTest, SemaphoreAndRowLockBetweenTwoProcesses)
{
    VARTEM_REQUIRE_TEST_SERVER(server);
    const QString name = testing_support::uniqueServerDatabase(server, "semafori");
    db::Database database;
    schema::createArchive(database, name);
    addCustomer(database, "0001");
    dueProgrammiSullArchivio(database, name);
}

// On a local archive file the two programs open embedded, each in its own
// process, sharing it through the engine's lock table.
TEST(MultiUserEmbeddedTest, SemaphoreAndRowLockBetweenTwoProcessesOnALocalArchive)
{
    testing_support::TestArchive archive;
    addCustomer(archive.database(), "0001");
    dueProgrammiSullArchivio(archive.database(), archive.path());
    archive.database().disconnect();
    testing_support::validaArchivio(archive.path());
}
