/*
 * Checks the parser that turns :NAME parameters into positional ? markers, one table row per
 * statement. Each row gives the SQL, the expected rewritten text, the names found and the link
 * from markers back to names.
 */
#include <gtest/gtest.h>

#include "db/namedparameters.h"
#include "support/qtprinters.h"

using db::NamedParameters;

struct NamedCase {
    const char* sql;
    const char* positional;
    // Each distinct name once, in upper case, in order of first use: :b is listed as B.
    QStringList names;
    // One entry per ? in the rewritten text: an index into names, or -1 where the SQL already had
    // a ?. Two uses of :CODICE give one name and {0, 0}.
    std::vector<int> markers;
};

class NamedParametersTest : public ::testing::TestWithParam<NamedCase> {};

TEST_P(NamedParametersTest, ReplacesNamesOutsideLiteralsAndComments)
{
    const NamedCase& c = GetParam();
    const NamedParameters parsed = NamedParameters::parse(QString::fromUtf8(c.sql));
    EXPECT_EQ(parsed.positionalSql, QString::fromUtf8(c.positional));
    EXPECT_EQ(parsed.names, c.names);
    EXPECT_EQ(parsed.markerToName, c.markers);
}

// GoogleTest finds this overload by the argument's type and shows the SQL in place of the raw
// struct.
void PrintTo(const NamedCase& c, std::ostream* os)
{
    *os << c.sql;
}

// The lower-case block with two spaces shows that its keywords match whatever their case and
// spacing; the last row shows that AS in a plain SELECT does not stop the replacement.
INSTANTIATE_TEST_SUITE_P(
    Cases, NamedParametersTest,
    ::testing::Values(
        NamedCase{"SELECT * FROM T WHERE A=:A AND B=:b", "SELECT * FROM T WHERE A=? AND B=?", {"A", "B"}, {0, 1}},
        NamedCase{"UPDATE T SET X=:CODICE WHERE CODICE=:CODICE", "UPDATE T SET X=? WHERE CODICE=?", {"CODICE"}, {0, 0}},
        NamedCase{"SELECT ':NO', \"A:B\" FROM T WHERE C=:SI", "SELECT ':NO', \"A:B\" FROM T WHERE C=?", {"SI"}, {0}},
        NamedCase{"SELECT 'it''s :X' FROM T -- :Y\nWHERE /* :Z */ A=:W", "SELECT 'it''s :X' FROM T -- :Y\nWHERE /* :Z */ A=?",
                  {"W"}, {0}},
        NamedCase{"INSERT INTO T VALUES (?, :N)", "INSERT INTO T VALUES (?, ?)", {"N"}, {-1, 0}},
        // a block's variables after its header's AS stay as they are
        NamedCase{"EXECUTE BLOCK (D DATE = :D, K INTEGER = ?) RETURNS (N INTEGER) AS BEGIN INSERT INTO T VALUES (:D, :K) "
                  "RETURNING X INTO :N; SUSPEND; END",
                  "EXECUTE BLOCK (D DATE = ?, K INTEGER = ?) RETURNS (N INTEGER) AS BEGIN INSERT INTO T VALUES (:D, :K) "
                  "RETURNING X INTO :N; SUSPEND; END",
                  {"D"}, {0, -1}},
        NamedCase{"execute  block as declare n integer; begin select :a from t into :n; end",
                  "execute  block as declare n integer; begin select :a from t into :n; end", {}, {}},
        NamedCase{"SELECT A AS B FROM T WHERE C = :C", "SELECT A AS B FROM T WHERE C = ?", {"C"}, {0}}));
