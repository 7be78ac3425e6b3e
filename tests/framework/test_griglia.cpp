#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include "common/formatoitaliano.h"
#include "common/traduzioniqt.h"
#include "framework/core/didascaliecolonne.h"
#include "common/errors.h"
#include "db/query.h"
#include "db/transaction.h"
#include "framework/core/aspettogriglia.h"
#include "framework/core/colonnestampa.h"
#include "framework/windows/kzrgrid.h"
#include "framework/windows/modellogriglia.h"
#include "framework/core/ordinamentogriglia.h"
#include "framework/windows/pkzrgridform.h"
#include "framework/core/ricercagriglia.h"
#include "framework/windows/rkzrgridform.h"
#include "session/windows/editdata.h"
#include "session/core/scriptedmessageservice.h"
#include "session/core/tabxsettings.h"
#include "support/testarchive.h"

using Kind = ScriptedMessageService::Kind;

namespace {

// The caption is the field name, while visibility and origin keep the defaults of ColonnaAspetto.
// An absent ordinamento leaves the column out of the sort.
ColonnaAspetto colonna(const QString& campo, int posizione, std::optional<int> ordinamento = {}, int larghezza = 64)
{
    ColonnaAspetto c;
    c.nomeCampo = campo;
    c.posizione = posizione;
    c.ordinamento = ordinamento;
    c.larghezza = larghezza;
    c.nomeColonna = campo;
    return c;
}

// OrdinamentoGriglia calls this to turn a field name into the SQL name it sorts by, so CITTA
// becomes CLIENTI.CITTA.
QString espressioneSemplice(const QString& campo)
{
    return QStringLiteral("CLIENTI.") + campo;
}

} // namespace

// --- sort encoding ---------------------------------------------------------

TEST(FormatoItaliano, DatesAndAmountsAsTheListsShowThem)
{
    struct Caso {
        double valore;
        int decimali;
        const char* testo;
    };
    const Caso casi[] = {
        {0, 2, "0,00"},          {1234.5, 2, "1.234,50"},     {-1234.5, 2, "-1.234,50"},  {999.999, 2, "1.000,00"},
        {-0.001, 2, "0,00"},     {1234567.891, 0, "1.234.568"}, {12, 0, "12"},          {123456, 3, "123.456,000"},
        {-12.5, 1, "-12,5"},     {100000, 2, "100.000,00"},
    };
    const QLocale italiano(QLocale::Italian, QLocale::Italy);
    for (const Caso& caso : casi) {
        EXPECT_EQ(formato_italiano::importo(caso.valore, caso.decimali), caso.testo) << caso.valore;
        if (caso.valore != -0.001) {
            EXPECT_EQ(formato_italiano::importo(caso.valore, caso.decimali), italiano.toString(caso.valore, 'f', caso.decimali));
        }
    }
    // a value exactly half-way rounds to the even digit, as it always showed
    EXPECT_EQ(formato_italiano::importo(0.125, 2), "0,12");
    EXPECT_EQ(formato_italiano::importo(2.5, 0), "2");
    EXPECT_EQ(formato_italiano::importo(-3.5, 0), "-4");
    EXPECT_EQ(formato_italiano::importo(1e30, 2), italiano.toString(1e30, 'f', 2));
    // amounts of every size and sign, against the locale's own writing
    // (which rounds a value half-way up: those are the cases above)
    uint64_t seme = 12345;
    for (int i = 0; i < 20000; ++i) {
        seme = seme * 6364136223846793005ULL + 1442695040888963407ULL;
        const int64_t unita = static_cast<int64_t>(seme >> 20) % 100000000000LL;
        const int64_t divisore = i % 3 == 0 ? 1000 : 100;
        const double valore = static_cast<double>(i % 2 ? -unita : unita) / static_cast<double>(divisore);
        for (int decimali : {0, 2, 3}) {
            const int64_t passo = decimali == 0 ? divisore : decimali == 2 ? divisore / 100 : 1;
            if (passo >= 2 && unita % passo == passo / 2)
                continue;
            ASSERT_EQ(formato_italiano::importo(valore, decimali), std::fabs(valore) < 0.5 * std::pow(10.0, -decimali)
                                                                      ? italiano.toString(0.0, 'f', decimali)
                                                                      : italiano.toString(valore, 'f', decimali))
                << valore << " " << decimali;
        }
    }
    EXPECT_EQ(formato_italiano::data(QDate(2026, 3, 9)), "09/03/2026");
    EXPECT_EQ(formato_italiano::data(QDate(1, 1, 1)), "01/01/0001");
    EXPECT_EQ(formato_italiano::data(QDate(9999, 12, 31)), "31/12/9999");
    EXPECT_EQ(formato_italiano::data(QDate()), "");
    // every day of a century, against the date's own writing
    for (QDate giorno(1950, 1, 1); giorno < QDate(2050, 1, 1); giorno = giorno.addDays(1))
        ASSERT_EQ(formato_italiano::data(giorno), giorno.toString(QStringLiteral("dd/MM/yyyy")));
}

TEST(OrdinamentoGriglia, ReadsBothEncodings)
{
    struct Caso {
        std::vector<ColonnaAspetto> colonne;
        bool multi;
        QString clausola;
    };
    // In single-column mode 1 means ascending and 2 descending. In multi-column mode the absolute
    // value gives the rank and a negative sign means descending, so -20, 10 and 30 sort as RAGSOC,
    // CODICE DESC, CITTA. A lone -10 is still multi-column: the code sets the mode, not the number
    // of sorted columns.
    const std::vector<Caso> casi = {
        {{colonna("CODICE", 0), colonna("RAGSOC", 1, 1)}, false, "ORDER BY CLIENTI.RAGSOC"},
        {{colonna("CODICE", 0, 2), colonna("RAGSOC", 1)}, false, "ORDER BY CLIENTI.CODICE DESC"},
        {{colonna("CODICE", 0, -20), colonna("RAGSOC", 1, 10), colonna("CITTA", 2, 30)}, true,
         "ORDER BY CLIENTI.RAGSOC, CLIENTI.CODICE DESC, CLIENTI.CITTA"},
        {{colonna("CODICE", 0, -10)}, true, "ORDER BY CLIENTI.CODICE DESC"},
        {{colonna("CODICE", 0), colonna("RAGSOC", 1)}, false, ""},
    };
    for (const Caso& caso : casi) {
        const auto ordinamento = OrdinamentoGriglia::daAspetto(caso.colonne);
        EXPECT_EQ(ordinamento.multiColonna(), caso.multi);
        EXPECT_EQ(ordinamento.clausola(espressioneSemplice), caso.clausola);
        for (const ColonnaAspetto& c : caso.colonne)
            EXPECT_EQ(ordinamento.valore(c.nomeCampo), c.ordinamento) << c.nomeCampo.toStdString();
    }
}

TEST(OrdinamentoGriglia, DoubleClicksSwitchModesAndDirections)
{
    // One object takes the whole chain of clicks, so each expectation depends on the clicks before
    // it. The second argument tells whether Ctrl was held.
    OrdinamentoGriglia o;
    o.cliccato("RAGSOC", false);
    EXPECT_EQ(o.valore("RAGSOC"), 1);
    o.cliccato("RAGSOC", false);
    EXPECT_EQ(o.valore("RAGSOC"), 2);
    o.cliccato("RAGSOC", false);   // descending clicked again: ascending
    EXPECT_EQ(o.valore("RAGSOC"), 1);
    o.cliccato("CITTA", true);     // Ctrl: multi-column, the new column second
    EXPECT_TRUE(o.multiColonna());
    // Changing mode recodes the existing column too: the ascending 1 becomes 10, and the added
    // column takes the next ten.
    EXPECT_EQ(o.valore("RAGSOC"), 10);
    EXPECT_EQ(o.valore("CITTA"), 20);
    // With Ctrl a second click flips only the sign, so CITTA keeps its rank.
    o.cliccato("CITTA", true);
    EXPECT_EQ(o.valore("CITTA"), -20);
    o.cliccato("CODICE", false);   // without Ctrl: back to one column
    EXPECT_FALSE(o.multiColonna());
    EXPECT_EQ(o.valore("CODICE"), 1);
    // Leaving multi-column mode drops the other columns from the sort, so their code is absent
    // rather than zero.
    EXPECT_EQ(o.valore("RAGSOC"), std::nullopt);
}

// --- search statements -----------------------------------------------------

TEST(RicercaGriglia, BuildsOneConditionPerKind)
{
    const CampoRicerca testo{"CLIENTI.RAGSOC", CampoRicerca::Tipo::Testo};
    const CampoRicerca numero{"CLIENTI.CODICEPAGAMENTO", CampoRicerca::Tipo::Numero};
    const CampoRicerca data{"CLIENTI.DATACREAZIONE", CampoRicerca::Tipo::Data};
    struct Caso {
        QString base;
        CampoRicerca campo;
        CriterioRicerca criterio;
        QString sql;
        QString testo;
        QString ordine;
    };
    // The upper-case flag wraps the column in UPPER and raises the text too, so rossi is compared
    // as ROSSI.
    CriterioRicerca upper{"rossi", TipoRicerca::MaggioreUguale, true, OrdineRicerca::Crescente};
    // The apostrophe is turned into an acute accent, so d'amico is searched as %d´amico%.
    CriterioRicerca contiene{"d'amico", TipoRicerca::Contiene, false, OrdineRicerca::Decrescente};
    CriterioRicerca inizia{"BIA", TipoRicerca::IniziaCon, false};
    // On a numeric column the upper-case flag has no effect: neither UPPER nor the text cast is
    // applied, in the condition or in the order.
    CriterioRicerca upperSuNumero{"12", TipoRicerca::MaggioreUguale, true, OrdineRicerca::Crescente};
    // The lower bound alone gives a single condition; the copy below adds the upper bound and gets
    // two, each with its own parameter.
    CriterioRicerca date;
    date.dal = QDate(2024, 3, 5);
    CriterioRicerca intervallo = date;
    intervallo.al = QDate(2024, 12, 31);
    // A base that already has a WHERE gets the condition joined with AND; otherwise the condition
    // brings its own WHERE. A criterion without an order yields an empty ORDER BY text.
    const std::vector<Caso> casi = {
        {"SELECT * FROM CLIENTI", testo, upper, "SELECT * FROM CLIENTI WHERE (UPPER(CLIENTI.RAGSOC) >= CAST(:RICERCA_TESTO AS VARCHAR(8191)))",
         "SELECT * FROM CLIENTI WHERE (UPPER(CLIENTI.RAGSOC) >= 'ROSSI')", "ORDER BY UPPER(CLIENTI.RAGSOC)"},
        {"SELECT * FROM CLIENTI WHERE BLOCCO=0", testo, contiene,
         "SELECT * FROM CLIENTI WHERE BLOCCO=0 AND (CLIENTI.RAGSOC LIKE CAST(:RICERCA_TESTO AS VARCHAR(8191)))",
         "SELECT * FROM CLIENTI WHERE BLOCCO=0 AND (CLIENTI.RAGSOC LIKE '%d´amico%')", "ORDER BY CLIENTI.RAGSOC DESC"},
        {"SELECT * FROM CLIENTI", testo, inizia, "SELECT * FROM CLIENTI WHERE (CLIENTI.RAGSOC LIKE CAST(:RICERCA_TESTO AS VARCHAR(8191)))",
         "SELECT * FROM CLIENTI WHERE (CLIENTI.RAGSOC LIKE 'BIA%')", ""},
        {"SELECT * FROM CLIENTI", numero, upperSuNumero,
         "SELECT * FROM CLIENTI WHERE (CLIENTI.CODICEPAGAMENTO >= :RICERCA_TESTO)",
         "SELECT * FROM CLIENTI WHERE (CLIENTI.CODICEPAGAMENTO >= '12')", "ORDER BY CLIENTI.CODICEPAGAMENTO"},
        {"SELECT * FROM CLIENTI", data, date, "SELECT * FROM CLIENTI WHERE (CLIENTI.DATACREAZIONE >= :RICERCA_DAL)",
         "SELECT * FROM CLIENTI WHERE (CLIENTI.DATACREAZIONE >= '03/05/2024')", ""},
        {"SELECT * FROM CLIENTI", data, intervallo,
         "SELECT * FROM CLIENTI WHERE (CLIENTI.DATACREAZIONE >= :RICERCA_DAL)AND(CLIENTI.DATACREAZIONE <= :RICERCA_AL)",
         "SELECT * FROM CLIENTI WHERE (CLIENTI.DATACREAZIONE >= '03/05/2024')AND(CLIENTI.DATACREAZIONE <= '12/31/2024')", ""},
    };
    for (const Caso& caso : casi) {
        // The sql member carries named parameters, while testo() writes the values in place. Dates
        // are written month first there, so 5 March 2024 appears as 03/05/2024.
        const IstruzioneGriglia istruzione = ricercagriglia::suCampo(caso.base, caso.campo, caso.criterio);
        EXPECT_EQ(istruzione.sql, caso.sql);
        EXPECT_EQ(istruzione.testo(), caso.testo);
        EXPECT_EQ(ricercagriglia::ordine(caso.campo, caso.criterio), caso.ordine);
    }
}

TEST(RicercaGriglia, GenericSearchCoversEveryOrigin)
{
    // Both columns share one parameter, so the text is bound under a single name. The outer
    // parentheses keep the OR list together if another condition is joined with AND.
    const auto istruzione = ricercagriglia::suTuttiICampi("SELECT * FROM CLIENTI", {"CLIENTI.CODICE", "CLIENTI.RAGSOC"}, "ros");
    EXPECT_EQ(istruzione.sql,
              "SELECT * FROM CLIENTI WHERE((CLIENTI.CODICE CONTAINING CAST(:RICERCA_TESTO AS VARCHAR(8191)))"
              "OR(CLIENTI.RAGSOC CONTAINING CAST(:RICERCA_TESTO AS VARCHAR(8191))))");
    EXPECT_EQ(istruzione.testo(),
              "SELECT * FROM CLIENTI WHERE((CLIENTI.CODICE CONTAINING 'ROS')OR(CLIENTI.RAGSOC CONTAINING 'ROS'))");
}

TEST(RicercaGriglia, FindsTheStatementsOwnWhereOnly)
{
    // A WHERE inside a subquery, a quoted string or a longer word must not count, or a condition
    // would be joined with AND to a statement that has no WHERE of its own.
    EXPECT_TRUE(ricercagriglia::haWhere("SELECT * FROM CLIENTI where X=1"));
    EXPECT_FALSE(ricercagriglia::haWhere("SELECT * FROM CLIENTI"));
    EXPECT_FALSE(ricercagriglia::haWhere("SELECT A, (SELECT 1 FROM B WHERE B.X=A.X) FROM CLIENTI A"));
    EXPECT_FALSE(ricercagriglia::haWhere("SELECT 'WHERE' AS T FROM CLIENTI"));
    EXPECT_FALSE(ricercagriglia::haWhere("SELECT NOWHERE FROM CLIENTI"));
}

TEST(RicercaGriglia, AWordsPositionIsTheStatementsOwn)
{
    struct Caso {
        const char* sql;
        const char* parola;
        int posizione;
    };
    const Caso casi[] = {
        {"SELECT CODICE from CLIENTI", "FROM", 14},
        // a letter that grows when written in capitals does not move what follows
        {"SELECT STRAßE FROM CLIENTI", "FROM", 14},
        {"SELECT FROMAGGIO, 'FROM' FROM CLIENTI", "FROM", 25},
        {"SELECT (SELECT 1 FROM B) FROM CLIENTI", "from", 25},
        {"SELECT CODICE FROM CLIENTI", "UNION", -1},
        {"SELECT CODICE FROM CLIENTI", "", -1},
    };
    for (const Caso& caso : casi)
        EXPECT_EQ(ricercagriglia::posizioneParola(QString::fromUtf8(caso.sql), QString::fromUtf8(caso.parola)), caso.posizione)
            << caso.sql << " / " << caso.parola;
}

TEST(RicercaGriglia, SeveralWordsAreFoundInOnePassEachAtItsOwnPlace)
{
    const QString sql = QString::fromUtf8("SELECT DISTINCT STRAßE, (SELECT FIRST 1 X FROM B) FROM CLIENTI UNION SELECT 'ROWS' FROM T");
    const std::vector<int> posizioni = ricercagriglia::posizioniParole(
        sql, {"FROM", "union", "DISTINCT", "FIRST", "ROWS", "", "GROUP", "FROM"});
    EXPECT_EQ(posizioni, (std::vector<int>{50, 63, 7, -1, -1, -1, -1, 50}));
}

// --- print columns ---------------------------------------------------------

TEST(ColonneStampa, KeepsWhatFitsThePage)
{
    // 300 mm of columns in portrait: 100 mm each (378 px)
    std::vector<ColonnaAspetto> aspetto = {colonna("A", 0, {}, 378), colonna("B", 1, {}, 378), colonna("C", 2, {}, 378),
                                           colonna("NASCOSTA", 3, {}, 10)};
    aspetto[3].visibile = false;
    // The first flag widens the room from 195 to 282 mm. The second cuts the last column down to
    // the space left instead of dropping it: 195 - 100 leaves 95 for B, and 282 - 200 leaves 82
    // for C.
    EXPECT_EQ(colonnestampa::scegli(aspetto, false, false), (std::vector<ColonnaStampa>{{"A", "A", 100}}));
    EXPECT_EQ(colonnestampa::scegli(aspetto, false, true), (std::vector<ColonnaStampa>{{"A", "A", 100}, {"B", "B", 95}}));
    EXPECT_EQ(colonnestampa::scegli(aspetto, true, false), (std::vector<ColonnaStampa>{{"A", "A", 100}, {"B", "B", 100}}));
    EXPECT_EQ(colonnestampa::scegli(aspetto, true, true),
              (std::vector<ColonnaStampa>{{"A", "A", 100}, {"B", "B", 100}, {"C", "C", 82}}));
}

// --- layouts and the grid on an archive --------------------------------------

class GrigliaTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the transaction goes before the archive it works
    // on; keep the archive first.
    testing_support::TestArchive archive;
    ScriptedMessageService messages;
    std::unique_ptr<db::Transaction> transaction;

    void SetUp() override
    {
        MessageService::setCurrent(&messages);
        db::Transaction insert(archive.database());
        insert.start();
        db::Query query(insert, "INSERT INTO CLIENTI (CODICE, RAGSOC, CITTA, CODICEPAGAMENTO, DATACREAZIONE) "
                                "VALUES (:C, :R, :CITTA, :P, :D)");
        // Later totals rest on these formulas: odd numbers are Rossi and even ones Bianchi, 125
        // each; the 83 multiples of 3 are in L'Aquila; payment codes run from 0 to 6; dates start
        // on 2 January 2024.
        for (int i = 1; i <= 250; ++i) {
            // Padding to four digits makes text order equal numeric order, so in key order row n
            // holds code n + 1.
            query.setParam("C", QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')));
            query.setParam("R", QStringLiteral("Cliente %1 %2").arg(i % 2 ? "Rossi" : "Bianchi").arg(i));
            query.setParam("CITTA", i % 3 ? QStringLiteral("Torino") : QStringLiteral("L'Aquila"));
            query.setParam("P", int64_t{i % 7});
            query.setParam("D", QDate(2024, 1, 1).addDays(i));
            query.execute();
        }
        // Committed before the reading transaction is created, because uncommitted rows would be
        // invisible to it.
        insert.commit();
        transaction = std::make_unique<db::Transaction>(archive.database());
    }
    // The service is a member of the fixture, so the global pointer is cleared before that member
    // is destroyed.
    void TearDown() override { MessageService::setCurrent(nullptr); }

    // Returns a closed grid, which the caller opens with Apri(). A second grid for the same user
    // acts as a later reopening of the same window, since both have the same layout key.
    std::unique_ptr<TKZRGrid> grid(int utente = 1)
    {
        auto g = std::make_unique<TKZRGrid>();
        g->CodiceProgetto = 201;
        g->Situazione = 4;
        g->Utente = utente;
        g->NomeTabella = "CLIENTI";
        // CITTA is left out on purpose of this list, which decides what a large table may be
        // sorted by.
        g->CampiIndicizzati = "CODICE;RAGSOC";
        g->SorgenteDati(*transaction);
        // The handler is stored in the grid itself, so it captures a plain pointer. That stays
        // valid when the unique_ptr is returned, because the grid does not move in memory.
        g->PrimaDiAprire = [raw = g.get()] {
            raw->SQLIniziale = QStringList{"SELECT CODICE, RAGSOC, CITTA, CODICEPAGAMENTO, DATACREAZIONE FROM CLIENTI"};
        };
        g->resize(800, 400);
        return g;
    }
    // Counts layout rows for one situation, all users together, in a transaction apart from the
    // grids' one. A layout takes one row per column, so a saved CLIENTI grid counts 5.
    int stored(int situazione = 4)
    {
        db::Transaction t(archive.database());
        return db::Query::selectValue(t, "SELECT COUNT(*) FROM STOASP1 WHERE CODICESITUAZIONE = :S", {{"S", int64_t{situazione}}})
            .toInt();
    }
};

TEST_F(GrigliaTest, SavedLayoutIsRewrittenOnlyWhenItChanges)
{
    AspettoGriglia aspetto(archive.database(), "STOASP1");
    const ChiaveAspetto chiave{201, 4, 1};
    std::vector<ColonnaAspetto> colonne = {colonna("CODICE", 0, 1, 80), colonna("RAGSOC", 1, {}, 200)};
    colonne[0].origine = "CLIENTI.CODICE";
    // salva() returns true when it writes and false when it finds nothing to rewrite, so the
    // result tells the two apart without looking at the table.
    EXPECT_TRUE(aspetto.salva(chiave, colonne));
    EXPECT_EQ(aspetto.leggi(chiave), colonne);
    colonne[1].nomeColonna = "Ragione sociale";   // captions are kept by the customisation window
    EXPECT_FALSE(aspetto.salva(chiave, colonne));
    colonne[1].larghezza = 150;
    EXPECT_TRUE(aspetto.salva(chiave, colonne));
    EXPECT_EQ(aspetto.leggi(chiave)[1].larghezza, 150);
    // The table name is checked at construction, so text that is more than a plain name throws.
    EXPECT_THROW(AspettoGriglia(archive.database(), "STOASP1\" WHERE 1=1 --"), ErroreOperazione);
}

TEST_F(GrigliaTest, OpensInPrimaryKeyOrderAndReadsWindowsAsNeeded)
{
    auto g = grid();
    // No layout is stored yet, so the grid appends primary key order to a statement that has none.
    g->Apri();
    EXPECT_EQ(g->istruzioneCorrente().sql,
              "SELECT CODICE, RAGSOC, CITTA, CODICEPAGAMENTO, DATACREAZIONE FROM CLIENTI ORDER BY CLIENTI.CODICE");
    ModelloGriglia& m = g->modello();
    EXPECT_EQ(m.rowCount(), ModelloGriglia::kRigheFinestra);   // counted from the event loop
    EXPECT_EQ(m.finestreInCache(), 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(m.rowCount(), 250);
    // Reading the last row loads its window on demand; with the first one, that makes two in the
    // cache.
    EXPECT_EQ(m.testo(249, 0), "0250");
    EXPECT_EQ(m.testo(0, 4), "02/01/2024");
    EXPECT_EQ(m.finestreInCache(), 2);
    EXPECT_EQ(m.colonne()[1].origin, "CLIENTI.RAGSOC");
    // Codes start at 0001, so 0180 is on row 179. A key that is not in the list returns false.
    EXPECT_TRUE(g->posiziona("CODICE", QString("0180")));
    EXPECT_EQ(g->currentIndex().row(), 179);
    EXPECT_FALSE(g->posiziona("CODICE", QString("9999")));
}

TEST_F(GrigliaTest, SortOnUnindexedColumnOfLargeTableIsRefused)
{
    auto g = grid();
    g->Apri();
    // The second argument tells whether Ctrl is held. The refusal leaves the previous order in
    // force.
    g->ordinaColonna(2, false);   // CITTA
    EXPECT_EQ(messages.texts(Kind::Warning),
              QStringList{"Attenzione: Non è possibile eseguire la ricerca su un campo non indicizzato di una tabella di "
                          "grandi dimensioni"});
    EXPECT_TRUE(g->istruzioneCorrente().sql.endsWith("ORDER BY CLIENTI.CODICE"));

    g->ordinaColonna(1, false);   // RAGSOC, indexed
    EXPECT_TRUE(g->istruzioneCorrente().sql.endsWith("ORDER BY CLIENTI.RAGSOC"));
    g->ordinaColonna(1, false);
    EXPECT_TRUE(g->istruzioneCorrente().sql.endsWith("ORDER BY CLIENTI.RAGSOC DESC"));
    // Names sort as text, so in descending order Rossi 99 comes before Rossi 249: the digit 9 is
    // greater than 2.
    EXPECT_EQ(g->modello().testo(0, 1), "Cliente Rossi 99");

    // Marking the table small lifts the index rule. Ctrl then adds CITTA in second place and keeps
    // RAGSOC descending.
    g->TabellaPiccola = true;
    g->ordinaColonna(2, true);
    EXPECT_TRUE(g->istruzioneCorrente().sql.endsWith("ORDER BY CLIENTI.RAGSOC DESC, CLIENTI.CITTA"));
    g->Chiudi();

    // the sort comes back with the layout
    auto riaperta = grid();
    // This grid does not set TabellaPiccola, yet the sort on CITTA is applied: the index rule bars
    // a new choice, not a stored one.
    riaperta->Apri();
    EXPECT_TRUE(riaperta->istruzioneCorrente().sql.endsWith("ORDER BY CLIENTI.RAGSOC DESC, CLIENTI.CITTA"));
    EXPECT_EQ(riaperta->horizontalHeader()->model()->headerData(1, Qt::Horizontal, Qt::ForegroundRole).value<QColor>(),
              QColor(Qt::red));
}

TEST_F(GrigliaTest, SearchDialogFiltersWithBoundTextAndF6RestoresTheList)
{
    auto g = grid();
    int inizio = 0, fine = 0;
    QObject::connect(g.get(), &TKZRGrid::OnInizioRicerca, [&] { ++inizio; });
    QObject::connect(g.get(), &TKZRGrid::OnFineRicerca, [&] { ++fine; });
    g->Apri();
    g->setCurrentIndex(g->modello().index(0, 1));
    {
        TRKZRGridForm dialogo(*g, 1);
        EXPECT_EQ(dialogo.windowTitle(), "Ricerca su Ragione sociale");
        dialogo.EditRicerca->setText("rossi 1'");
        dialogo.TipoContiene->setChecked(true);
        dialogo.CheckUpper->setChecked(true);
        // Runs the search without showing the dialogue and signals its start and its end once
        // each.
        dialogo.esegui();
    }
    EXPECT_EQ(inizio, 1);
    EXPECT_EQ(fine, 1);
    EXPECT_TRUE(g->ricercaAttiva());
    EXPECT_EQ(g->modello().rowCount(), 0);   // nobody's name holds an apostrophe
    {
        TRKZRGridForm dialogo(*g, 1);
        EXPECT_EQ(dialogo.EditRicerca->text(), "rossi 1'");   // remembered
        EXPECT_TRUE(dialogo.CheckUpper->isChecked());
        // Upper case and contains carry over from the last search, which is why the statement
        // below still has UPPER and both percent signs.
        dialogo.EditRicerca->setText("rossi 1");
        dialogo.esegui();
    }
    QCoreApplication::processEvents();
    // Number 1 gives one name, 11 to 19 give 5 and 101 to 199 give 50.
    EXPECT_EQ(g->modello().rowCount(), 56);   // 1, 11, 13, ..., 19, 101..199 odd, 1x
    EXPECT_EQ(g->istruzioneCorrente().testo(),
              "SELECT CODICE, RAGSOC, CITTA, CODICEPAGAMENTO, DATACREAZIONE FROM CLIENTI WHERE (UPPER(CLIENTI.RAGSOC) LIKE "
              "'%ROSSI 1%') ORDER BY CLIENTI.CODICE");

    {
        // A new search replaces the earlier one instead of narrowing it, so the condition on
        // RAGSOC disappears.
        TRKZRGridForm dialogo(*g, 4);
        dialogo.EditDal->setText("01/02/2024");
        dialogo.EditAl->setText("5/2/2024");   // not a whole date: no upper bound
        dialogo.OrdineDecrescente->setChecked(true);
        dialogo.esegui();
    }
    EXPECT_EQ(g->istruzioneCorrente().testo(),
              "SELECT CODICE, RAGSOC, CITTA, CODICEPAGAMENTO, DATACREAZIONE FROM CLIENTI WHERE (CLIENTI.DATACREAZIONE >= "
              "'02/01/2024') ORDER BY CLIENTI.DATACREAZIONE DESC");
    QCoreApplication::processEvents();
    // 1 February is 31 days after 1 January, so customers 31 to 250 remain.
    EXPECT_EQ(g->modello().rowCount(), 220);

    {
        TRKZRGridForm dialogo(*g, 1);
        // The generic search ignores the column the dialogue was opened on, and also case: aquila
        // finds the 83 rows of L'Aquila.
        dialogo.CheckGenerica->setChecked(true);
        EXPECT_EQ(dialogo.windowTitle(), "Ricerca su TUTTI i campi");
        dialogo.EditRicerca->setText("aquila");
        dialogo.esegui();
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(g->modello().rowCount(), 83);

    g->AnnullaRicerca();
    QCoreApplication::processEvents();
    EXPECT_FALSE(g->ricercaAttiva());
    EXPECT_EQ(g->modello().rowCount(), 250);
}

TEST_F(GrigliaTest, SearchesTakeAnyTextAndSpeakItalian)
{
    // The doubled quote is SQL for one apostrophe. The cities now hold the acute accent, the form
    // into which typed apostrophes are turned.
    testing_support::exec(archive.database(), "UPDATE CLIENTI SET CITTA = 'L´Aquila' WHERE CITTA = 'L''Aquila'");
    // Restarted so that the grid reads the updated city names.
    transaction->restart();
    auto g = grid();
    g->Apri();
    struct Caso {
        int colonna;   // 0 CODICE, 1 RAGSOC, 3 CODICEPAGAMENTO
        bool generica;
        QString testo;
        int righe;
    };
    // Texts longer than the column, or even than the 8191 characters of the cast, must give an
    // empty list and no message. For payment codes, numbers 1 to 245 give 35 fives and 35 sixes,
    // and 250 gives one more five: 71.
    const std::vector<Caso> casi = {
        {1, true, "q", 83},                  // one character: only "L´Aquila" has it
        {1, true, "ros", 125},
        {1, true, "Bianchi", 125},           // longer than the 4 characters of CODICE
        {1, true, QString(80, 'x'), 0},
        {1, true, "l'aquila", 83},           // typed apostrophe, stored acute accent
        {0, false, "00012345", 0},           // longer than the column: nothing, no failure
        {1, false, "Cliente Rossi 1" + QString(200, 'x'), 0},
        {1, false, QString(9000, 'y'), 0},   // longer than any text column
        {3, false, "5", 71},                 // payment codes from 5 up
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.testo.left(20).toStdString());
        // Cleared for each case, so the check for no messages concerns this search alone.
        messages.clear();
        TRKZRGridForm dialogo(*g, caso.colonna);
        // The dialogue remembers earlier input, so scope, text and kind are set each time.
        dialogo.CheckGenerica->setChecked(caso.generica);
        dialogo.EditRicerca->setText(caso.testo);
        (caso.colonna == 3 ? dialogo.TipoMaggioreUguale : dialogo.TipoContiene)->setChecked(true);
        dialogo.esegui();
        QCoreApplication::processEvents();
        EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(" | ").toStdString();
        EXPECT_TRUE(g->ricercaAttiva());
        EXPECT_EQ(g->modello().rowCount(), caso.righe);
        g->AnnullaRicerca();
    }

    // a value the column cannot take: an Italian warning and the whole list
    messages.clear();
    TRKZRGridForm dialogo(*g, 3);
    dialogo.CheckGenerica->setChecked(false);
    dialogo.TipoMaggioreUguale->setChecked(true);
    dialogo.EditRicerca->setText("abc");
    dialogo.esegui();
    QCoreApplication::processEvents();
    // Stops the test if there is no warning, because the next line reads the first one.
    ASSERT_EQ(messages.texts(ScriptedMessageService::Kind::Warning).size(), 1);
    EXPECT_TRUE(messages.texts(ScriptedMessageService::Kind::Warning)[0].startsWith("Ricerca non eseguita: \"abc\" non è un valore valido per"));
    EXPECT_FALSE(g->ricercaAttiva());
    EXPECT_EQ(g->modello().rowCount(), 250);
}

TEST_F(GrigliaTest, LayoutKeepsOrderWidthsAndCaptionsPerUser)
{
    auto g = grid();
    g->Apri();
    // Moving a section changes only its visual place: CITTA stays logical column 2, which is what
    // the check after reopening looks for.
    g->horizontalHeader()->moveSection(2, 0);   // CITTA first
    g->setColumnWidth(1, 211);
    g->Chiudi();
    EXPECT_EQ(stored(), 5);

    auto riaperta = grid();
    riaperta->Apri();
    EXPECT_EQ(riaperta->horizontalHeader()->logicalIndex(0), 2);
    EXPECT_EQ(riaperta->columnWidth(1), 211);
    riaperta->DimezzaLarghezzaColonna();   // current column: CITTA
    // The current layout lists columns in display order, so entry 0 is CITTA although its logical
    // number is 2.
    EXPECT_EQ(riaperta->columnWidth(riaperta->currentIndex().column()), riaperta->aspettoCorrente()[0].larghezza);

    auto altroUtente = grid(2);
    altroUtente->Apri();
    EXPECT_EQ(altroUtente->horizontalHeader()->logicalIndex(0), 0);
}

TEST_F(GrigliaTest, DisabledLayoutMemoryStoresChangesApart)
{
    {
        // The setting is committed for user 1 before the grid opens, because opening is when it
        // takes effect.
        db::Transaction t(archive.database());
        t.start();
        tabx::setta(t, "DisabilitaMemPosGriglie", "1", 1);
        t.commit();
    }
    auto g = grid();
    g->Apri();
    // The sign keeps the two layouts apart: what this grid saves on closing lands under -4, and
    // nothing is written under 4.
    EXPECT_EQ(g->Situazione, -4);
    g->setColumnWidth(0, 300);
    g->Chiudi();
    EXPECT_EQ(stored(4), 0);
    EXPECT_EQ(stored(-4), 5);
    auto riaperta = grid();
    riaperta->Apri();
    EXPECT_NE(riaperta->columnWidth(0), 300);
}

TEST_F(GrigliaTest, CustomisationEditsCopiesAndResetsTheLayout)
{
    // Stores a layout for user 2 with a width that is easy to recognise, as the source for the
    // copy further down.
    auto altro = grid(2);
    altro->Apri();
    altro->setColumnWidth(0, 123);
    altro->Chiudi();

    auto g = grid();
    g->Apri();
    {
        TPKZRGridForm form(*g);
        EXPECT_EQ(form.windowTitle(), "Personalizzazione Griglia");
        form.Tabella->item(1, TPKZRGridForm::ColIntestazione)->setText("Ragione sociale");
        form.Tabella->item(2, TPKZRGridForm::ColVisibile)->setCheckState(Qt::Unchecked);
        // The low byte is red and the high byte blue, so 0x00FFFF is yellow.
        form.impostaColore(0, 0x00FFFF);
        form.conferma();
    }
    // The grid takes over what the form confirmed only here, so this call must come before the
    // checks on the model.
    g->ApplicaAspetto();
    EXPECT_EQ(g->modello().headerData(1, Qt::Horizontal).toString(), "Ragione sociale");
    EXPECT_TRUE(g->isColumnHidden(2));
    EXPECT_EQ(g->modello().data(g->modello().index(0, 0), Qt::BackgroundRole).value<QColor>(), QColor(0xFF, 0xFF, 0));

    {
        TPKZRGridForm form(*g);
        // Scripted answers are set before the call that asks for them. A null text counts as no
        // user given and leads to the warning.
        messages.answerInput(QString());
        form.acquisisciAspettoDa();
        EXPECT_EQ(messages.texts(Kind::Warning), QStringList{"E' necessario inserire l'id utente"});
        messages.answerInput(QString("2"));
        form.acquisisciAspettoDa();
        EXPECT_EQ(form.Tabella->item(0, TPKZRGridForm::ColLarghezza)->data(Qt::EditRole).toInt(), 123);
        EXPECT_EQ(form.Tabella->item(1, TPKZRGridForm::ColIntestazione)->text(), "Ragione sociale");

        messages.answerNo();   // Cancel keeps everything
        form.aspettoBase();
        EXPECT_EQ(form.Tabella->item(0, TPKZRGridForm::ColLarghezza)->data(Qt::EditRole).toInt(), 123);
        messages.answerYes();
        form.aspettoBase();
        // Accepting brings back the base width in place of the copied one, and the column hidden
        // earlier still has its row among the 5.
        EXPECT_NE(form.Tabella->item(0, TPKZRGridForm::ColLarghezza)->data(Qt::EditRole).toInt(), 123);
        EXPECT_EQ(form.Tabella->rowCount(), 5);
    }
    EXPECT_TRUE(messages.texts(Kind::Question).contains(
        "ATTENZIONE CON QUESTA OPERAZIONE SI PERDONO TUTTE LE PERSONALIZZAZIONI DELL'ASPETTO DELLA GRIGLIA.\r\nPREMERE "
        "CANCEL SE NON SI STA CAPENDO COSA SI STA FACENDO"));
}

TEST_F(GrigliaTest, PopupMenuFollowsTheDataset)
{
    auto g = grid();
    // Turns a menu into comparable text: separators and hidden entries are left out, and disabled
    // ones get an (x).
    auto testi = [](QMenu* menu) {
        QStringList voci;
        for (QAction* a : menu->actions())
            if (!a->isSeparator() && a->isVisible())
                voci << a->text() + (a->isEnabled() ? "" : " (x)");
        return voci;
    };
    // The caller owns the menu returned by creaMenu(), hence the unique_ptr. A fresh one is built
    // after Apri() to compare both states.
    std::unique_ptr<QMenu> chiuso(g->creaMenu());
    EXPECT_EQ(testi(chiuso.get()), (QStringList{"Ricerca su campo Corrente (x)", "Annulla ricerca (x)", "Query (x)",
                                                "Dimezza larghezza colonna (x)", "Personalizza Griglia (x)", "Stampa (x)"}));
    g->Apri();
    std::unique_ptr<QMenu> aperto(g->creaMenu());
    EXPECT_EQ(testi(aperto.get()), (QStringList{"Ricerca su campo Corrente", "Annulla ricerca", "Query",
                                                "Dimezza larghezza colonna", "Personalizza Griglia", "Stampa"}));
    // For this table type printing and the query each report that they are unavailable, hence two
    // equal texts.
    g->TipoTabella = 1;
    g->StampaGriglia();
    g->Query();
    EXPECT_EQ(messages.texts(Kind::Information), QStringList(2, "Funzionalità non disponibile per questo tipo di vista"));
}

TEST_F(GrigliaTest, WindowsReadByKeyMatchThePlainStatement)
{
    {
        db::Transaction t(archive.database());
        t.start();
        // Every fifth customer loses its city, so the sort column holds nulls as well as many
        // equal values, the hard cases for finding where a window starts.
        db::Query::exec(t, "UPDATE CLIENTI SET CITTA = NULL WHERE MOD(CAST(CODICE AS INTEGER), 5) = 0");
        t.commit();
    }
    transaction->restart();
    // The statement has its own WHERE and parameter, and both must still hold in every window.
    // Codes 0004 to 0250 leave 247 rows.
    const QString base = "SELECT CODICE, CITTA FROM CLIENTI WHERE CODICE > :DA";
    for (const QString ordine : {"ORDER BY CLIENTI.CITTA", "ORDER BY CLIENTI.CITTA DESC", "ORDER BY CLIENTI.CODICE DESC",
                                 "ORDER BY CLIENTI.CITTA, CLIENTI.CODICE"}) {
        IstruzioneGriglia istruzione{base, {{"DA", QString("0003")}}};
        QStringList attesi;
        {
            db::Query plain(*transaction, base + " " + ordine);
            plain.setParam("DA", QString("0003"));
            plain.execute();
            while (plain.next())
                attesi << plain.field(0).asString();
        }
        ModelloGriglia modello;
        modello.apri(*transaction, istruzione, ordine);
        // Counts at once instead of from the event loop, because the loop below must start at the
        // true last row.
        modello.conta();
        QStringList letti;
        for (int r = modello.rowCount() - 1; r >= 0; --r)   // from the bottom: every window by its bookmark
            letti.prepend(modello.testo(r, 0));
        // Rows with equal cities must come in the same order in both lists, or some would be
        // repeated or skipped where two windows meet.
        EXPECT_EQ(letti, attesi) << ordine.toStdString();
        EXPECT_EQ(modello.trova(0, QString("0200")), attesi.indexOf("0200")) << ordine.toStdString();
    }
}

TEST(TraduzioniQt, QtDialogsSpeakItalian)
{
    // Without the translations translate() returns the English source text, so the test stops here
    // if they cannot be installed.
    ASSERT_TRUE(installaTraduzioniQt());
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), "Cerca in:");
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Annulla");
}

TEST(DidascalieColonne, ItalianCaptionsForTheModulesColumns)
{
    EXPECT_EQ(didascaliaColonna("RAGSOC"), "Ragione sociale");
    EXPECT_EQ(didascaliaColonna("NATURAGIURIDICA"), "Nat. giur.");
    EXPECT_EQ(didascaliaColonna("DESCRIZIONESINTETICA"), "Descrizione sintetica");
    EXPECT_EQ(didascaliaColonna("CODICEBANCAABI"), "ABI");
    // A column with no caption of its own is shown under its field name.
    EXPECT_EQ(didascaliaColonna("CAMPONUOVO"), "CAMPONUOVO");
}
