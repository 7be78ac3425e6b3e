#include <gtest/gtest.h>

#include <ibase.h>

#include "db/catalog.h"
#include "db/dberror.h"
#include "db/query.h"
#include "db/scrittureconfermate.h"
#include "db/transaction.h"
#include "support/testarchive.h"

using namespace db;

TEST(TransactionOptionsTest, MaskGivesStandardParameters)
{
    // Bit n of the mask selects the isc_tpb constant with value n. 132 is 128 + 4, bits 7 and 2,
    // which are nowait and concurrency; the tags come out in ascending bit order.
    const TransactionOptions mask132 = TransactionOptions::fromMask(132);
    EXPECT_EQ(mask132.tags(), (std::vector<uint8_t>{isc_tpb_concurrency, isc_tpb_nowait}));
    EXPECT_TRUE(TransactionOptions::fromMask(0).tags().empty());
    const TransactionOptions readCommitted = TransactionOptions::fromMask((1u << 15) | (1u << 17) | (1u << 8));
    EXPECT_EQ(readCommitted.tags(), (std::vector<uint8_t>{isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version}));
    EXPECT_TRUE(TransactionOptions::fromMask(1u << 10).tags().empty()) << "lock_read needs a table";
}

TEST(TabelleScritteTest, AStatementNamesItsTableAndABlockEveryTableOfItsBody)
{
    struct Caso {
        const char* sql;
        QStringList tabelle;
    };
    const Caso casi[] = {
        {"INSERT INTO PNOTA (A) VALUES (1)", {"PNOTA"}},
        {"  update or insert into pconti (codice) values ('1')", {"PCONTI"}},
        {"MERGE INTO PCONTI P USING CLIENTI C ON P.CODICE = C.CONTO WHEN MATCHED THEN UPDATE SET DESCRIZIONE = C.RAGSOC", {"PCONTI"}},
        {"SELECT * FROM CLIENTI FOR UPDATE", {}},
        {"EXECUTE PROCEDURE RICALCOLA", {}},
        {"EXECUTE BLOCK (C VARCHAR(11) = ?) AS BEGIN UPDATE OR INSERT INTO PCONTI (CODICE) VALUES (:C); "
         "UPDATE CLIENTI SET CONTO = :C WHERE CODICE = '1'; UPDATE CLIENTI SET CONTO = NULL WHERE 1 = 0; END",
         {"PCONTI", "CLIENTI"}},
        {"execute block as begin merge into a using b on a.x = b.x when matched then update set y = 1; delete from c; end",
         {"A", "C"}},
        {"EXECUTE BLOCK RETURNS (N INTEGER) AS BEGIN FOR SELECT X FROM T INTO :N DO SUSPEND; END", {}},
    };
    for (const Caso& caso : casi)
        EXPECT_EQ(tabelleScritte(QString::fromUtf8(caso.sql)), caso.tabelle) << caso.sql;
}

class TransactionTest : public ::testing::Test {
protected:
    testing_support::TestArchive archive;
};

TEST_F(TransactionTest, RetainingKeepsContextAndRestartRefreshesSnapshot)
{
    Transaction writer(archive.database());
    Query::exec(writer, "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (1, 'A', 'uno')");
    // The row becomes visible to transactions started later, while writer stays active and can go
    // on without a new start.
    writer.commitRetaining();
    EXPECT_TRUE(writer.isActive());

    Transaction reader(archive.database());
    reader.start();
    EXPECT_EQ(Query::selectValue(reader, "SELECT TESTO FROM TABX WHERE CODICE = 1").toString(), "uno");

    Query::exec(writer, "UPDATE TABX SET TESTO = 'due' WHERE CODICE = 1");
    writer.commit();
    EXPECT_EQ(Query::selectValue(reader, "SELECT TESTO FROM TABX WHERE CODICE = 1").toString(), "uno")
        << "a snapshot does not see later commits";
    // Restarting gives up the old snapshot and takes a new one, which includes the committed
    // update.
    reader.restart();
    EXPECT_EQ(Query::selectValue(reader, "SELECT TESTO FROM TABX WHERE CODICE = 1").toString(), "due");

    Query::exec(writer, "UPDATE TABX SET TESTO = 'tre' WHERE CODICE = 1");
    writer.rollback();
    // With a fresh snapshot, still reading 'due' can only come from the rollback and not from an
    // old view of the data.
    reader.restart();
    EXPECT_EQ(Query::selectValue(reader, "SELECT TESTO FROM TABX WHERE CODICE = 1").toString(), "due");
}

TEST_F(TransactionTest, NoWaitUpdateOfAHeldRowIsALockConflict)
{
    Transaction setup(archive.database());
    Query::exec(setup, "INSERT INTO TABX (CODICE, NOME) VALUES (7, 'X')");
    setup.commit();

    db::Database second;
    // A second connection to the same archive file; it is declared before the transaction that
    // uses it and so outlives it.
    second.connect({archive.path()});
    Transaction holder(archive.database(), TransactionOptions::fromMask(132));
    Transaction other(second, TransactionOptions::fromMask(132));
    // Setting the column to itself changes no value, but it holds the row until this transaction
    // ends.
    EXPECT_EQ(Query::exec(holder, "UPDATE TABX SET CODICE = CODICE WHERE CODICE = 7"), 1u);
    try {
        // Nowait makes this fail at once. A waiting transaction would hang the test, since holder
        // is released further down on this same thread.
        Query::exec(other, "UPDATE TABX SET CODICE = CODICE WHERE CODICE = 7");
        FAIL() << "the row is held";
    } catch (const DbError& error) {
        EXPECT_TRUE(error.isLockConflict()) << error.message().toStdString();
    }
    holder.rollback();
    // The row is free after the rollback, and other tries again in a new transaction.
    other.restart();
    EXPECT_EQ(Query::exec(other, "UPDATE TABX SET CODICE = CODICE WHERE CODICE = 7"), 1u);
}

TEST_F(TransactionTest, GeneratorsAndCatalogue)
{
    Transaction transaction(archive.database());
    // The name is matched whatever its case.
    EXPECT_TRUE(catalog::relationExists(transaction, "clienti"));
    EXPECT_FALSE(catalog::relationExists(transaction, "NESSUNA"));
    EXPECT_TRUE(catalog::fieldExists(transaction, "CLIENTI", "RAGSOC"));
    EXPECT_FALSE(catalog::fieldExists(transaction, "CLIENTI", "NESSUNO"));
    EXPECT_TRUE(catalog::generatorExists(transaction, "CODICETABXCOUNTER"));
    EXPECT_EQ(catalog::primaryKeyColumns(transaction, "STOPOS1"),
              (QStringList{"CODICEPROGETTO", "CODICESITUAZIONE", "CODICEUTENTE"}));
    EXPECT_EQ(catalog::nextGeneratorValue(transaction, "CODICETABXCOUNTER"), 1);
    // A step of 5 moves the generator from 1 to 6, and the call returns the new value, the last of
    // the five.
    EXPECT_EQ(catalog::nextGeneratorValue(transaction, "CODICETABXCOUNTER", 5), 6);
    // Text that is not a plain generator name is refused with a DbError.
    EXPECT_THROW(catalog::nextGeneratorValue(transaction, "X; DROP TABLE T"), DbError);
}
