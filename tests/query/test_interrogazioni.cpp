// The query engine: statements built from condition tables, checked by
// what they return; conditions that try to do more than filter; the
// history of queries and layouts.
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <functional>

#include "db/query.h"
#include "db/transaction.h"
#include "query/ibfquerform.h"
#include "support/testarchive.h"
#include "support/testsession.h"

namespace {

using query::RigaCondizione;
using query::TabellaCondizioni;

class InterrogazioniTest : public ::testing::Test {
protected:
    testing_support::TestSession fixture;

    void SetUp() override
    {
        exec("INSERT INTO PAGAMENT (CODICE, DESCRIZIONE) VALUES (1, 'Rimessa diretta')");
        exec("INSERT INTO PAGAMENT (CODICE, DESCRIZIONE) VALUES (3, 'Ri.Ba. 30/60')");
        exec("INSERT INTO CLIENTI (CODICE, RAGSOC, CITTA, CODICEPAGAMENTO) VALUES ('0001', 'Rossi Mario', 'Roma', 3)");
        exec("INSERT INTO CLIENTI (CODICE, RAGSOC, CITTA, CODICEPAGAMENTO) VALUES ('0002', 'Bianchi S.r.l.', 'Milano', 1)");
        exec("INSERT INTO CLIENTI (CODICE, RAGSOC, CITTA, CODICEPAGAMENTO) VALUES ('0003', 'ROSSINI & C.', 'Roma', 3)");
        exec("INSERT INTO CLIENTI (CODICE, RAGSOC, CITTA, CODICEPAGAMENTO) VALUES ('0004', 'O''Brien Ltd', 'Dublino', NULL)");
        const char* scadenze[][4] = {{"1", "0001", "2026-02-28", "100"}, {"2", "0001", "2026-03-31", "250.5"},
                                     {"3", "0001", "2026-03-15", "50"},  {"4", "0002", "2026-03-31", "1000"},
                                     {"5", "0003", "2026-02-10", "80"}};
        for (const auto& s : scadenze)
            exec(QStringLiteral("INSERT INTO SCADCLI (CODICEINTERNO, CODICEPERSONA, DATASCADENZA, IMPORTORATA) VALUES (%1, '%2', '%3', %4)")
                     .arg(QString::fromLatin1(s[0]), QString::fromLatin1(s[1]), QString::fromLatin1(s[2]), QString::fromLatin1(s[3])));
    }

    void exec(const QString& sql) { testing_support::exec(fixture.archive().database(), sql); }
    QString value(const QString& sql) { return testing_support::value(fixture.archive().database(), sql); }

    // The condition table of a table, changed row by row.
    TabellaCondizioni condizioni(const QString& tabella, const std::function<void(TabellaCondizioni&)>& modifica = {})
    {
        TabellaCondizioni c;
        query::TIBFQuerForm(fixture.archive().database()).RiempiTabIntTmp(c, tabella);
        if (modifica)
            modifica(c);
        return c;
    }
    static RigaCondizione& riga(TabellaCondizioni& c, const QString& nome)
    {
        for (RigaCondizione& r : c)
            if (r.Nome == nome)
                return r;
        throw std::runtime_error(("no row " + nome).toStdString());
    }
    static void soloMostrate(TabellaCondizioni& c, const QStringList& nomi)
    {
        for (RigaCondizione& r : c)
            if (r.Mostra == query::Mostrata || r.Mostra == query::Nascosta)
                r.Mostra = nomi.contains(r.Nome) ? query::Mostrata : query::Nascosta;
    }

    // The rows the statement returns, "a|b" each, ordered by every column.
    QString esegui(const TabellaCondizioni& c, const QString& tabella, const QStringList& collegabili = {})
    {
        const query::Istruzione istruzione =
            query::TIBFQuerForm(fixture.archive().database()).Interroga(c, tabella, collegabili);
        QStringList ordine;
        for (int i = 1; i <= istruzione.colonne; ++i)
            ordine << QString::number(i);
        auto lettura = db::Transaction::startReadOnly(fixture.archive().database());
        db::Query q(*lettura, istruzione.sql + " ORDER BY " + ordine.join(", "));
        for (const auto& [nome, valore] : istruzione.parametri)
            q.setParam(nome, valore);
        q.execute();
        QStringList righe;
        while (q.next()) {
            QStringList campi;
            for (int i = 0; i < q.fieldCount(); ++i)
                campi << (q.field(i).isNull() ? QStringLiteral("NULL") : q.field(i).asString());
            righe << campi.join('|');
        }
        return righe.join(" ; ");
    }
};

TEST_F(InterrogazioniTest, TheStatementOfEachKindOfConditionReturnsWhatItAsks)
{
    struct Caso {
        const char* descrizione;
        const char* tabella;
        std::function<void(TabellaCondizioni&)> modifica;
        const char* righe;
    };
    const Caso casi[] = {
        {"a text matches anywhere, any case", "CLIENTI",
         [](TabellaCondizioni& c) {
             soloMostrate(c, {"CODICE", "RAGSOC"});
             riga(c, "RAGSOC").Condizione = "rossi";
         },
         "0001|Rossi Mario ; 0003|ROSSINI & C."},
        {"a hidden column still filters", "CLIENTI",
         [](TabellaCondizioni& c) {
             soloMostrate(c, {"CODICE"});
             riga(c, "CITTA").Condizione = "roma";
         },
         "0001 ; 0003"},
        {"a number compared", "SCADCLI",
         [](TabellaCondizioni& c) {
             soloMostrate(c, {"CODICEINTERNO", "IMPORTORATA"});
             riga(c, "IMPORTORATA").Condizione = "(IMPORTORATA > 100)";
         },
         "2|250,5 ; 4|1000"},
        {"a date range, day/month/year", "SCADCLI",
         [](TabellaCondizioni& c) {
             soloMostrate(c, {"CODICEINTERNO"});
             riga(c, "DATASCADENZA").Condizione = "(DATASCADENZA>='01/03/2026')AND(DATASCADENZA<='15/03/2026')";
         },
         "3"},
        {"operators together", "SCADCLI",
         [](TabellaCondizioni& c) {
             soloMostrate(c, {"CODICEINTERNO"});
             riga(c, "CODICEPERSONA").Condizione = "(CODICEPERSONA IN ('0001', '0003') AND NOT (IMPORTORATA BETWEEN 60 AND 120))";
         },
         "2 ; 3"},
        {"a count grouped by the columns shown", "CLIENTI",
         [](TabellaCondizioni& c) {
             soloMostrate(c, {"CITTA", "CODICE"});
             riga(c, "CODICE").Condizione = "(CALC (COUNT(CODICE)) AS N)";
         },
         "1|Dublino ; 1|Milano ; 2|Roma"},
        {"a sum by customer and month", "SCADCLI",
         [](TabellaCondizioni& c) {
             soloMostrate(c, {"CODICEPERSONA", "DATASCADENZA", "IMPORTORATA"});
             riga(c, "DATASCADENZA").Condizione = "(CALC (EXTRACT(MONTH FROM DATASCADENZA) AS MESE))";
             riga(c, "IMPORTORATA").Condizione = "(CALC (SUM(IMPORTORATA)) AS TOTALE)";
         },
         "0001|2|100 ; 0001|3|300,5 ; 0002|3|1000 ; 0003|2|80"},
        {"a year extraction on its own", "SCADCLI",
         [](TabellaCondizioni& c) {
             soloMostrate(c, {"DATASCADENZA"});
             riga(c, "DATASCADENZA").Condizione = "EXTRACT(YEAR FROM DATASCADENZA)";
             riga(c, "CODICEINTERNO").Condizione = "(CODICEINTERNO = 1)";
         },
         "2026"},
        {"a formula", "SCADCLI",
         [](TabellaCondizioni& c) {
             soloMostrate(c, {"CODICEINTERNO", "IMPORTORATA"});
             riga(c, "IMPORTORATA").Condizione = "(CALC ((IMPORTORATA * 2) + 1 AS DOPPIO))";
             riga(c, "CODICEINTERNO").Condizione = "(CODICEINTERNO < 3)";
         },
         "1|201 ; 2|502"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.descrizione);
        EXPECT_EQ(esegui(condizioni(c.tabella, c.modifica), c.tabella), c.righe);
    }
}

TEST_F(InterrogazioniTest, AJoinedTableGivesItsColumnsAndItsConditions)
{
    query::TIBFQuerForm motore(fixture.archive().database());
    TabellaCondizioni c = condizioni("CLIENTI", [](TabellaCondizioni& c) { soloMostrate(c, {"CODICE"}); });
    EXPECT_EQ(motore.AggiungiTabella(c, "PAGAMENT"), "A");
    riga(c, "A.CODICE").Condizione = "CODICEPAGAMENTO";
    riga(c, "A.DESCRIZIONE").Mostra = query::Mostrata;
    riga(c, "A.DESCRIZIONE").Condizione = "ri.ba";
    EXPECT_EQ(esegui(c, "CLIENTI", {"PAGAMENT"}), "0001|Ri.Ba. 30/60 ; 0003|Ri.Ba. 30/60");
    EXPECT_EQ(motore.DeterminaTipoCampo(c, "CLIENTI", "A.CODICE"), db::ColumnKind::Integer);

    // the joined table's conditions inside the join keep every customer
    for (RigaCondizione& r : c)
        if (r.Mostra == query::JoinSinistra)
            r.Condizione = "P";
    EXPECT_EQ(esegui(c, "CLIENTI", {"PAGAMENT"}), "0001|Ri.Ba. 30/60 ; 0002|NULL ; 0003|Ri.Ba. 30/60 ; 0004|NULL");

    // a table the grid does not offer is not joined
    try {
        esegui(c, "CLIENTI", {});
        ADD_FAILURE() << "joined without being offered";
    } catch (const query::ErroreEspressione& e) {
        EXPECT_EQ(e.message(), "Attenzione: la tabella \"PAGAMENT\" non può essere collegata a questa query");
    }
    EXPECT_TRUE(query::TIBFQuerForm::EliminaTabella(c));
    EXPECT_EQ(c.size(), condizioni("CLIENTI").size());
}

TEST_F(InterrogazioniTest, PlainValuesAndColumnNamesAreWrittenAsTheStatementExpects)
{
    TabellaCondizioni c = condizioni("CLIENTI", [](TabellaCondizioni& c) {
        riga(c, "RAGSOC").Condizione = "ROSSI";
        riga(c, "CODICEPAGAMENTO").Condizione = "(CODICEPAGAMENTO>1)";
    });
    const query::Istruzione istruzione = query::TIBFQuerForm(fixture.archive().database()).Interroga(c, "CLIENTI", {});
    EXPECT_TRUE(istruzione.sql.contains("(UPPER (CAST(XX.RAGSOC AS CHARACTER(256)) ) LIKE UPPER(:Q1))")) << istruzione.sql.toStdString();
    EXPECT_TRUE(istruzione.sql.contains("(XX.CODICEPAGAMENTO > 1)")) << istruzione.sql.toStdString();
    EXPECT_TRUE(istruzione.sql.startsWith("SELECT XX.CODICE, XX.RAGSOC,")) << istruzione.sql.toStdString();
    EXPECT_TRUE(istruzione.sql.contains(" FROM \"CLIENTI\" XX WHERE ")) << istruzione.sql.toStdString();
    ASSERT_EQ(istruzione.parametri.size(), 1u);
    EXPECT_EQ(std::get<QString>(istruzione.parametri[0].second), "%ROSSI%");
}

TEST_F(InterrogazioniTest, HostileConditionsMatchLiterallyOrAreRefusedAndNeverReachOtherData)
{
    struct Caso {
        const char* condizione;   // on RAGSOC of CLIENTI
        const char* righe;        // the literal match, or nullptr
        const char* rifiuto;      // the start of the refusal
    };
    const Caso casi[] = {
        {"'; DROP TABLE CLIENTI; --", "", nullptr},
        {"%' OR '1'='1", "", nullptr},
        {"(RAGSOC = 'O''Brien Ltd')", "0004", nullptr},
        {"(RAGSOC = 'x'); DELETE FROM CLIENTI", nullptr, "Condizione non ammessa: carattere \";\""},
        {"(CODICE IN (SELECT CODICE FROM CLIENTI))", nullptr, "Condizione non ammessa: \"SELECT\" non è un campo"},
        {"(RAGSOC = 'x' /* commento */)", nullptr, "Condizione non ammessa: commento \"/*\""},
        {"(RAGSOC = 'x') -- resto", nullptr, "Condizione non ammessa: commento \"--\""},
        {"(RAGSOC = \"Rossi Mario\")", nullptr, "Condizione non ammessa: carattere \"\"\""},
        {"(UTENTI.PASSWORD = 'x')", nullptr, "Condizione non ammessa: \"UTENTI.PASSWORD\" non è un campo"},
        {"(RAGSOC = 'x') UNION SELECT", nullptr, "Condizione non ammessa: testo in più"},
        {"(CALC (COUNT(CODICE)) AS N FROM CLIENTI)", nullptr, "Attenzione: nome non valido per la colonna calcolata"},
        {"(RAGSOC = 'x'", nullptr, "Condizione non ammessa"},
        {"(GEN_ID(CODICETABXCOUNTER, 1) > 0)", nullptr, "Condizione non ammessa: \"GEN_ID\" non è un campo"},
    };
    const QString prima = value("SELECT COUNT(*) FROM CLIENTI");
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.condizione);
        const TabellaCondizioni c = condizioni("CLIENTI", [&](TabellaCondizioni& c) {
            soloMostrate(c, {"CODICE"});
            riga(c, "RAGSOC").Condizione = caso.condizione;
            if (QString(caso.condizione).contains("CALC"))
                riga(c, "RAGSOC").Mostra = query::Mostrata;
        });
        if (caso.righe) {
            EXPECT_EQ(esegui(c, "CLIENTI"), caso.righe);
            continue;
        }
        try {
            esegui(c, "CLIENTI");
            ADD_FAILURE() << "the condition ran";
        } catch (const query::ErroreEspressione& e) {
            EXPECT_TRUE(e.message().startsWith(QString::fromUtf8(caso.rifiuto))) << e.message().toStdString();
        }
    }
    EXPECT_EQ(value("SELECT COUNT(*) FROM CLIENTI"), prima);
}

// Brackets and NOT nest only so deep: a deeper text is refused at once,
// with the parser's own message, however long the field.
TEST_F(InterrogazioniTest, NestingBeyondTheLimitIsRefusedQuickly)
{
    struct Caso {
        QString condizione;
        bool accettata;
    };
    const auto annidata = [](int livelli, bool chiusa) {
        return QString(livelli, '(') + "RAGSOC = 'x'" + (chiusa ? QString(livelli, ')') : QString());
    };
    const auto negata = [](int volte) {
        QString testo = "(";
        for (int i = 0; i < volte; ++i)
            testo += "NOT ";
        return testo + "RAGSOC = 'x')";
    };
    const std::vector<Caso> casi = {
        {annidata(10, true), true},     {negata(10), true},          {annidata(12000, true), false},
        {annidata(6000, false), false}, {annidata(7500, true), false}, {negata(20000), false},
        {"(" + QString(5000, '-') + "CODICEPAGAMENTO > 0)", false},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.condizione.left(30).toStdString() + " (" + std::to_string(caso.condizione.size()) + ")");
        const TabellaCondizioni c = condizioni("CLIENTI", [&](TabellaCondizioni& c) {
            soloMostrate(c, {"CODICE"});
            riga(c, "RAGSOC").Condizione = caso.condizione;
        });
        QElapsedTimer tempo;
        tempo.start();
        try {
            esegui(c, "CLIENTI");
            EXPECT_TRUE(caso.accettata) << "the condition ran";
        } catch (const query::ErroreEspressione& e) {
            EXPECT_FALSE(caso.accettata) << e.message().toStdString();
            EXPECT_TRUE(e.message().startsWith("Condizione non ammessa")) << e.message().toStdString();
        }
        EXPECT_LT(tempo.elapsed(), 2000) << "refused at once";
    }
}

// A word of the calculated columns inside a quoted value is a value.
TEST_F(InterrogazioniTest, CalcAndExtractInsideAQuotedValueAreValues)
{
    exec("INSERT INTO CLIENTI (CODICE, RAGSOC, CITTA) VALUES ('0005', 'Calcestruzzi Extract S.p.A.', 'Bergamo')");
    for (const auto mostra : {query::Nascosta, query::Mostrata}) {
        SCOPED_TRACE(mostra == query::Nascosta ? "hidden" : "shown");
        const TabellaCondizioni c = condizioni("CLIENTI", [&](TabellaCondizioni& c) {
            soloMostrate(c, {"CODICE"});
            riga(c, "RAGSOC").Condizione = "(RAGSOC LIKE 'Calcestruzzi%')";
            riga(c, "RAGSOC").Mostra = mostra;
            riga(c, "CITTA").Condizione = "(CITTA <> 'extract(year from x)')";
        });
        const QString righe = esegui(c, "CLIENTI");
        EXPECT_EQ(righe.section('|', 0, 0), "0005") << righe.toStdString();
        EXPECT_FALSE(righe.contains("0001")) << "the condition filters";
    }
    EXPECT_EQ(query::testoDopoParola("(CALC (SUM(IMPORTORATA) AS TOTALE))", "CALC").value_or("-"), "(SUM(IMPORTORATA) AS TOTALE)");
    EXPECT_FALSE(query::testoDopoParola("(RAGSOC = 'CALC (x)')", "CALC").has_value());
    EXPECT_TRUE(query::contieneParola("(CALC (EXTRACT(YEAR FROM DATASCADENZA)))", "EXTRACT"));
    EXPECT_FALSE(query::contieneParola("(NOTE LIKE '%extract%')", "EXTRACT"));
}

TEST_F(InterrogazioniTest, ASavedQueryAndItsLayoutAreReloadedFromHistory)
{
    query::TIBFQuerForm motore(fixture.archive().database());
    EXPECT_FALSE(motore.RecuperaCondizione(519001, 1));
    TabellaCondizioni c = condizioni("CLIENTI", [](TabellaCondizioni& c) {
        soloMostrate(c, {"CODICE", "CITTA"});
        riga(c, "CODICE").Condizione = "(CALC (COUNT(CODICE)) AS N)";
        riga(c, "RAGSOC").Condizione = "(RAGSOC LIKE 'R%')";
    });
    motore.SalvaQuerySuStorico(519001, 1, c);
    motore.SalvaQuerySuStorico(519001, 2, condizioni("CLIENTI"));
    const std::optional<TabellaCondizioni> riletta = motore.RecuperaCondizione(519001, 1);
    ASSERT_TRUE(riletta);
    EXPECT_EQ(*riletta, c);
    EXPECT_EQ(esegui(*riletta, "CLIENTI"), "2|Roma");

    const std::vector<query::ColonnaRisultato> aspetto = {{"CITTA", 120, true, 0, false}, {"N", 40, false, 1, true}};
    motore.SalvaAspettoSuStorico(519001, 1, aspetto);
    EXPECT_EQ(motore.RecuperaAspettodaStorico(519001, 1), aspetto);
    EXPECT_TRUE(motore.RecuperaAspettodaStorico(519001, 2).empty());
}

} // namespace
