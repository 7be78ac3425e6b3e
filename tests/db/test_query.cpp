/*
 * Exercises db::Query against a real table with a column for each kind of value it converts.
 * Values are bound by name, written, and read back through the typed field accessors, which also
 * shows the Italian text forms for numbers and dates. The other tests cover nulls, missing rows,
 * unknown names, refused statements and RETURNING.
 */
#include <gtest/gtest.h>

#include "db/dberror.h"
#include "db/query.h"
#include "db/transaction.h"
#include "support/testarchive.h"

using namespace db;

class QueryTest : public ::testing::Test {
protected:
    testing_support::TestArchive archive;
    // Built on the archive's database, so it must be declared after the archive and is destroyed
    // before it.
    Transaction transaction{archive.database()};

    void SetUp() override
    {
        Query::executeImmediate(transaction,
                                "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, TXT VARCHAR(10), CH CHAR(4), "
                                "N SMALLINT, BIG BIGINT, AMT NUMERIC(15,2), DBL DOUBLE PRECISION, D DATE, "
                                "TS TIMESTAMP, MEMO BLOB SUB_TYPE TEXT, LAT VARCHAR(10) CHARACTER SET WIN1252)");
        // Firebird makes a new table usable by other statements once its DDL is committed; the
        // tests' queries then run without an explicit start.
        transaction.commit();
    }
};

TEST_F(QueryTest, RoundTripsEveryTypeThroughNamedParameters)
{
    Query insert(transaction, "INSERT INTO T (ID, TXT, CH, N, BIG, AMT, DBL, D, TS, MEMO, LAT) "
                              "VALUES (:ID, :TXT, :CH, :N, :BIG, :AMT, :DBL, :D, :TS, :MEMO, :LAT)");
    insert.setParam("ID", int64_t(1));
    // The last letter does not exist in WIN1252, so the text must not pass through that character
    // set on its way to this column.
    insert.setParam("TXT", QString::fromUtf8("Città´ș"));
    insert.setParam("CH", QString("ab"));
    // Text bound to a numeric column is converted to the column's type.
    insert.setParam("N", QString("12"));
    insert.setParam("BIG", int64_t(9000000000LL));
    // The column keeps two decimals, and the value is rounded to 1234.57, not cut to 1234.56.
    insert.setParam("AMT", 1234.565);
    // Text numbers use the decimal comma, both when bound and when read with asString.
    insert.setParam("DBL", QString("3,25"));
    insert.setParam("D", QDate(2024, 2, 29));
    insert.setParam("TS", QDateTime(QDate(1999, 12, 31), QTime(23, 59, 58)));
    // In UTF-8 this takes 70003 bytes, more than the 65535 a single blob segment can hold; the
    // closing euro sign shows that the end is not lost. The size read back, 70001, counts
    // characters.
    insert.setParam("MEMO", QString(70000, QChar(u'x')) + QString::fromUtf8("€"));
    insert.setParam("LAT", QString::fromUtf8("perché"));
    insert.execute();
    EXPECT_EQ(insert.rowsAffected(), 1u);

    Query select(transaction, "SELECT * FROM T WHERE ID = :ID");
    select.setParam("ID", QString("1"));
    ASSERT_TRUE(select.open());
    EXPECT_EQ(select.field("TXT").asString(), QString::fromUtf8("Città´ș"));
    // CHAR(4) pads the value with two blanks, which asString leaves out.
    EXPECT_EQ(select.field("CH").asString(), "ab");
    EXPECT_EQ(select.field("N").asInt(), 12);
    EXPECT_EQ(select.field("BIG").asInt64(), 9000000000LL);
    EXPECT_EQ(select.field("AMT").asString(), "1234,57");
    EXPECT_DOUBLE_EQ(select.field("AMT").asDouble(), 1234.57);
    EXPECT_DOUBLE_EQ(select.field("DBL").asDouble(), 3.25);
    EXPECT_EQ(select.field("DBL").asString(), "3,25");
    EXPECT_EQ(select.field("D").asDate(), QDate(2024, 2, 29));
    EXPECT_EQ(select.field("D").asString(), "29/02/2024");
    EXPECT_EQ(select.field("TS").asDateTime(), QDateTime(QDate(1999, 12, 31), QTime(23, 59, 58)));
    EXPECT_EQ(select.field("MEMO").asString().size(), 70001);
    EXPECT_TRUE(select.field("MEMO").asString().endsWith(QString::fromUtf8("€")));
    EXPECT_EQ(select.field("LAT").asString(), QString::fromUtf8("perché"));
    EXPECT_FALSE(select.next());
}

TEST_F(QueryTest, NullsEmptyResultsAndUnknownNames)
{
    Query::exec(transaction, "INSERT INTO T (ID, TXT) VALUES (:ID, :TXT)", {{"ID", int64_t(2)}, {"TXT", nullValue()}});
    Query select(transaction, "SELECT TXT, D, AMT FROM T WHERE ID = 2");
    ASSERT_TRUE(select.open());
    EXPECT_TRUE(select.field("TXT").isNull());
    // A null reads as an empty string, 0.0 or an invalid date, so isNull is what tells it from a
    // stored empty or zero value.
    EXPECT_EQ(select.field("TXT").asString(), QString());
    EXPECT_EQ(select.field("AMT").asDouble(), 0.0);
    EXPECT_FALSE(select.field("D").asDate().isValid());
    EXPECT_THROW(select.field("NOPE"), DbError);
    // The statement has no parameters, so any name is unknown here.
    EXPECT_THROW(select.setParam("NOPE", int64_t(1)), DbError);

    // No row gives an invalid QVariant, not an exception.
    EXPECT_FALSE(Query::selectValue(transaction, "SELECT TXT FROM T WHERE ID = 99").isValid());
}

TEST_F(QueryTest, ReportsTooLongTextAndServerErrors)
{
    Query insert(transaction, "INSERT INTO T (ID, TXT) VALUES (:ID, :TXT)");
    insert.setParam("ID", int64_t(3));
    // Eleven characters for a VARCHAR(10): the value is refused, not shortened.
    insert.setParam("TXT", QString("12345678901"));
    EXPECT_THROW(insert.execute(), DbError);

    try {
        Query::exec(transaction, "INSERT INTO T (ID) VALUES (NULL)");
        FAIL() << "a NULL key must be refused";
    } catch (const DbError& error) {
        // Callers can tell a broken constraint from a row held by another transaction.
        EXPECT_FALSE(error.isLockConflict());
        EXPECT_FALSE(error.message().isEmpty());
    }
    // The constructor itself throws, before any execute or open.
    EXPECT_THROW(Query(transaction, "SELECT NOCOLUMN FROM T"), DbError);
}

TEST_F(QueryTest, ReturningGivesOneRow)
{
    Query insert(transaction, "INSERT INTO T (ID, TXT) VALUES (5, 'x') RETURNING ID");
    insert.execute();
    // The returned row is fetched with next after execute, without calling open.
    ASSERT_TRUE(insert.next());
    EXPECT_EQ(insert.field(0).asInt(), 5);
    EXPECT_FALSE(insert.next());
}
