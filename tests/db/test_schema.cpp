/*
 * Checks that schema scripts can be run again on an existing archive: data stays, missing columns
 * are added and objects already there are skipped. Both tests commit their own work before the
 * schema code runs on the same database.
 */
#include <gtest/gtest.h>

#include "schema/archiveschema.h"
#include "db/catalog.h"
#include "db/query.h"
#include "db/schemascript.h"
#include "db/transaction.h"
#include "support/testarchive.h"

using namespace db;

TEST(SchemaTest, AppliedTwiceIsHarmlessAndKeepsData)
{
    testing_support::TestArchive archive;
    Transaction transaction(archive.database());
    Query::exec(transaction, "INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('0001', 'Rossi')");
    transaction.commit();

    // The insert above shows that the tables already exist, so this run must leave both the row
    // and the generator's starting point untouched.
    schema::applyArchiveSchema(archive.database());

    transaction.start();
    EXPECT_EQ(Query::selectValue(transaction, "SELECT RAGSOC FROM CLIENTI WHERE CODICE = '0001'").toString(), "Rossi");
    EXPECT_EQ(catalog::nextGeneratorValue(transaction, "PNOTACODICEINTERNO"), 1);
}

TEST(SchemaTest, AddsMissingColumnsToAnOlderTable)
{
    testing_support::TestArchive archive;
    Transaction transaction(archive.database());
    Query::executeImmediate(transaction, "CREATE TABLE VECCHIA (ID INTEGER NOT NULL PRIMARY KEY)");
    transaction.commit();
    Query::exec(transaction, "INSERT INTO VECCHIA (ID) VALUES (1)");
    transaction.commit();

    // The table already holds a row with no value for NOTA, and the column is added without its
    // NOT NULL. The repeated generator is created once, so four statements in the script lead to
    // two executed.
    const QStringList executed = SchemaScript("CREATE TABLE VECCHIA (ID INTEGER NOT NULL, NOTA VARCHAR(10) NOT NULL, "
                                              "CONSTRAINT VECCHIA_PK PRIMARY KEY (ID));\n"
                                              "CREATE GENERATOR VECCHIA_GEN; -- twice is fine\nCREATE GENERATOR VECCHIA_GEN;")
                                     .apply(archive.database());
    EXPECT_EQ(executed, (QStringList{"ALTER TABLE VECCHIA ADD NOTA VARCHAR(10)", "CREATE GENERATOR VECCHIA_GEN"}));
    transaction.start();
    EXPECT_TRUE(catalog::fieldExists(transaction, "VECCHIA", "NOTA"));
}
