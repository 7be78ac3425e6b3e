// The query window: opened by F8 of a grid, its keys and buttons, the
// run, the history, the result's count, sum, chart and exports.
#include <gtest/gtest.h>

#include <QChartView>
#include <QCheckBox>
#include <QDialog>
#include <QHeaderView>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include "accounts/tabellaparadox.h"
#include "print/layoutreport.h"
#include "print/richiestastampagriglia.h"
#include "db/transaction.h"
#include "framework/windows/kzrgrid.h"
#include "framework/windows/modellogriglia.h"
#include "masterdata/windows/clientiform.h"
#include "masterdata/core/datamodulevartem.h"
#include "query/iblqueryform.h"
#include "schema/demo/demoarchive.h"
#include "session/core/messageservice.h"
#include "session/core/tabxform.h"
#include "support/finestramodale.h"
#include "support/testarchive.h"
#include "support/testsession.h"

namespace {

using Kind = ScriptedMessageService::Kind;

class QueryFormTest : public ::testing::Test {
protected:
    testing_support::TestSession fixture;

    void SetUp() override
    {
        MessageService::setCurrent(&fixture.messages());
        exec("INSERT INTO PAGAMENT (CODICE, DESCRIZIONE) VALUES (3, 'Ri.Ba. 30/60')");
        for (const char* riga : {"'0001', 'Rossi', 'Roma', 3, '2026-01-10'", "'0002', 'Bianchi', 'Milano', NULL, '2026-02-11'",
                                 "'0003', 'Verdi', 'Roma', 3, '2026-02-12'"})
            exec(QStringLiteral("INSERT INTO CLIENTI (CODICE, RAGSOC, CITTA, CODICEPAGAMENTO, DATACREAZIONE) VALUES (%1)")
                     .arg(QString::fromLatin1(riga)));
    }
    void TearDown() override { MessageService::setCurrent(nullptr); }

    void exec(const QString& sql) { testing_support::exec(fixture.archive().database(), sql); }
    QString value(const QString& sql) { return testing_support::value(fixture.archive().database(), sql); }

    TIBLQueryForm::Apertura apertura(int codice1 = 0)
    {
        TIBLQueryForm::Apertura a;
        a.archivio = &fixture.archive().database();
        a.tabella = "CLIENTI";
        a.tabelleCollegabili = {"PAGAMENT"};
        a.ditta = "Ditta di prova";
        a.codice1 = codice1;
        a.codice2 = 1;
        a.progetto = 519;
        a.situazione = 900;
        return a;
    }
    static QString righeRisultato(TIBLQueryForm& f)
    {
        ModelloGriglia& m = f.GridRisultato->modello();
        m.conta();
        QStringList righe;
        for (int r = 0; r < m.rowCount(); ++r) {
            QStringList campi;
            for (int c = 0; c < m.columnCount(); ++c)
                campi << m.testo(r, c);
            righe << campi.join('|');
        }
        return righe.join(" ; ");
    }
    static void premi(TIBLQueryForm& f, const QString& riga, int tasto)
    {
        f.selezionaRiga(riga);
        QTest::keyClick(f.GridCondizioni, static_cast<Qt::Key>(tasto));
    }
    static QString condizione(TIBLQueryForm& f, const QString& riga)
    {
        for (const query::RigaCondizione& r : f.condizioni())
            if (r.Nome == riga)
                return r.Condizione;
        return "?";
    }
    // The result's rows with the named columns in that order, sorted.
    static QStringList righeDi(TIBLQueryForm& f, const QStringList& colonne)
    {
        ModelloGriglia& m = f.GridRisultato->modello();
        m.conta();
        QStringList righe;
        for (int r = 0; r < m.rowCount(); ++r) {
            QStringList campi;
            for (const QString& nome : colonne)
                campi << (m.colonna(nome) < 0 ? QString("?") : m.testo(r, m.colonna(nome)));
            righe << campi.join('|');
        }
        righe.sort();
        return righe;
    }
    // Only CITTA shown and the customers counted under `conteggio`, filtered
    // on the creation date when a filter is given.
    void contaPerCitta(TIBLQueryForm& f, const QString& conteggio, const QString& filtroData)
    {
        f.mostraTutte(false);
        premi(f, "CITTA", Qt::Key_F3);
        f.selezionaRiga("CODICE");
        f.contaSomma(false, conteggio, false);
        if (!filtroData.isEmpty()) {
            f.selezionaRiga("DATACREAZIONE");
            fixture.messages().answerInput(filtroData);
            QTest::keyClick(f.GridCondizioni, Qt::Key_F9);
        }
    }
};

TEST_F(QueryFormTest, TheKeysOfTheConditionGridWriteTheirConditions)
{
    TIBLQueryForm f(apertura(), fixture.messages());
    EXPECT_EQ(f.windowTitle(), "Query - Ditta: Ditta di prova");
    ASSERT_GT(f.GridCondizioni->rowCount(), 10);
    struct Caso {
        const char* riga;
        int tasto;
        std::vector<const char*> risposte;
        const char* condizione;
    };
    const Caso casi[] = {
        {"RAGSOC", Qt::Key_F4, {}, "("},
        {"RAGSOC", Qt::Key_F5, {}, "(RAGSOC"},
        {"RAGSOC", Qt::Key_F4, {}, "(RAGSOC)"},
        {"CITTA", Qt::Key_F10, {"D'Annunzio"}, "'D''Annunzio'"},
        {"CODICEPAGAMENTO", Qt::Key_F6, {"2", "3,5"}, "(CODICEPAGAMENTO>=2)AND(CODICEPAGAMENTO<=3.5)"},
        {"DATACREAZIONE", Qt::Key_F6, {"1/2/2026", ""}, "(DATACREAZIONE>='01/02/2026')"},
        {"DATACREAZIONE", Qt::Key_F8, {"Mese"}, "(CALC (EXTRACT(MONTH FROM DATACREAZIONE) AS MESE_DATACREAZIONE))"},
        {"CODICE", Qt::Key_F7, {"CODICEPAGAMENTO * 2", "DOPPIO"}, "(CALC (CODICEPAGAMENTO * 2 AS DOPPIO))"},
        {"NOTE", Qt::Key_F9, {"(NOTE IS NULL)"}, "(NOTE IS NULL)"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(std::string(c.riga) + " " + std::to_string(c.tasto));
        for (const char* r : c.risposte)
            fixture.messages().answerInput(QString::fromUtf8(r));
        premi(f, c.riga, c.tasto);
        EXPECT_EQ(condizione(f, c.riga), QString::fromUtf8(c.condizione));
    }
    // F3 hides and shows again
    premi(f, "RAGSOC", Qt::Key_F3);
    premi(f, "CITTA", Qt::Key_F3);
    premi(f, "CITTA", Qt::Key_F3);
    int mostrate = 0;
    for (const query::RigaCondizione& r : f.condizioni())
        mostrate += r.Nome == "RAGSOC" ? (r.Mostra == 0 ? 10 : 0) : (r.Nome == "CITTA" && r.Mostra == 1 ? 1 : 0);
    EXPECT_EQ(mostrate, 11);
    // a number that is not one is refused
    fixture.messages().answerInput(QString("tre"));
    fixture.messages().answerInput(QString(""));
    premi(f, "CODICEPAGAMENTO", Qt::Key_F6);
    EXPECT_EQ(fixture.messages().texts(Kind::Warning), QStringList{"Attenzione: valore numerico non valido: tre"});
}

// A count or sum on a column that has a condition would take the
// condition's place: the window asks first, and "No" keeps the condition.
TEST_F(QueryFormTest, ACountOnAColumnWithAConditionAsksBeforeReplacingIt)
{
    TIBLQueryForm f(apertura(), fixture.messages());
    fixture.messages().answerInput(QString("Milano"));
    premi(f, "CITTA", Qt::Key_F10);
    ASSERT_EQ(condizione(f, "CITTA"), "'Milano'");
    const QString domanda = "La colonna CITTA ha la condizione \"'Milano'\", che il conteggio sostituisce.\rSostituire la condizione?";

    fixture.messages().clear();
    fixture.messages().answerNo();
    f.BtnCount->click();
    EXPECT_EQ(fixture.messages().texts(Kind::Question), QStringList{domanda});
    EXPECT_TRUE(fixture.messages().texts(Kind::Input).isEmpty()) << "no result name asked after No";
    EXPECT_EQ(condizione(f, "CITTA"), "'Milano'");

    fixture.messages().clear();
    fixture.messages().answerYes();
    fixture.messages().answerInput(QString("N"));
    fixture.messages().answerNo();  // the other columns stay shown
    f.BtnCount->click();
    EXPECT_EQ(fixture.messages().texts(Kind::Question).value(0), domanda);
    EXPECT_EQ(condizione(f, "CITTA"), "(CALC (COUNT(CITTA)) AS N)");

    // a count over a column without a condition, or over a count, asks nothing
    for (const char* riga : {"CITTA", "CODICE"}) {
        SCOPED_TRACE(riga);
        f.selezionaRiga(riga);
        fixture.messages().clear();
        fixture.messages().answerInput(QString("M"));
        fixture.messages().answerNo();
        f.BtnSum->click();
        EXPECT_EQ(fixture.messages().texts(Kind::Question), QStringList{"Deseleziona tutti i campi?"});
        EXPECT_EQ(condizione(f, riga), QString("(CALC (SUM(%1)) AS M)").arg(riga));
    }
}

TEST_F(QueryFormTest, AGroupedQueryRunsIsChartedAndExportedToXlsxWithNumbersAsNumbers)
{
    TIBLQueryForm f(apertura(), fixture.messages());
    f.selezionaRiga("CODICE");
    f.contaSomma(false, "N", true);
    premi(f, "CITTA", Qt::Key_F3);
    ASSERT_TRUE(f.esegui()) << fixture.messages().texts().join('|').toStdString();
    EXPECT_EQ(f.Pagine->currentIndex(), 1);
    EXPECT_EQ(righeRisultato(f), "1|Milano ; 2|Roma");
    EXPECT_TRUE(f.istruzione().raggruppata);

    f.BtnNRec->click();
    EXPECT_EQ(fixture.messages().texts(Kind::Information), QStringList{"Numero record presenti: 2"});
    f.GridRisultato->setCurrentIndex(f.GridRisultato->modello().index(0, 0));
    fixture.messages().clear();
    f.BtnSomma->click();
    EXPECT_EQ(fixture.messages().texts(Kind::Information), QStringList{"Somma N: 3,00"});

    bool grafico = false;
    testing_support::quandoAperta<QDialog>([&](QDialog& d) {
        auto* vista = d.findChild<QChartView*>("GraficoQuery");
        grafico = vista && vista->chart()->series().size() == 1;
        d.reject();
    });
    f.BtnGrafico->click();
    EXPECT_TRUE(grafico);

    QTemporaryDir cartella;
    const QString xlsx = cartella.filePath("citta.xlsx");
    f.sceltaFile = [&](const QString&) { return xlsx; };
    fixture.messages().clear();
    fixture.messages().answerInput(QString("ExcelX"));
    f.BtnEsporta->click();
    EXPECT_EQ(fixture.messages().texts(Kind::Information), QStringList{"EXPORT SU FILE EXCEL TERMINATO !!!"})
        << fixture.messages().texts().join('|').toStdString();
    QProcess unzip;
    unzip.start("unzip", {"-p", xlsx, "xl/worksheets/sheet1.xml"});
    ASSERT_TRUE(unzip.waitForFinished(10000));
    const QString foglio = QString::fromUtf8(unzip.readAllStandardOutput());
    EXPECT_TRUE(foglio.contains(QRegularExpression("<c r=\"A3\"( s=\"\\d+\")?><v>2</v></c>"))) << foglio.toStdString();
    EXPECT_TRUE(foglio.contains(QRegularExpression("<c r=\"B3\" t=\"s\"><v>\\d+</v></c>"))) << "the city as text";

    // the text export, and a missing library told by name
    const QString csv = cartella.filePath("citta.csv");
    f.sceltaFile = [&](const QString&) { return csv; };
    fixture.messages().answerInput(QString("Testo"));
    f.BtnEsporta->click();
    QFile testo(csv);
    ASSERT_TRUE(testo.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(testo.readAll()), "N;CITTA\n1;Milano\n2;Roma\n");
    qputenv("VARTEM_CARTELLA_LIBRERIE", "/nessuna/cartella");
    f.sceltaFile = [&](const QString&) { return cartella.filePath("x.xls"); };
    fixture.messages().clear();
    fixture.messages().answerInput(QString("Excel"));
    f.BtnEsporta->click();
    qunsetenv("VARTEM_CARTELLA_LIBRERIE");
    EXPECT_EQ(fixture.messages().texts(Kind::Error), QStringList{"Non trovato il file libDunmar.so"});
}

TEST_F(QueryFormTest, ARefusedConditionKeepsTheConditionsAndTheHistoryReopensTheLastQuery)
{
    {
        TIBLQueryForm f(apertura(519001), fixture.messages());
        f.selezionaRiga("RAGSOC");
        fixture.messages().answerInput(QString("(RAGSOC = 'x'); DELETE FROM CLIENTI"));
        QTest::keyClick(f.GridCondizioni, Qt::Key_F9);
        EXPECT_FALSE(f.esegui());
        EXPECT_EQ(f.Pagine->currentIndex(), 0);
        EXPECT_EQ(fixture.messages().texts(Kind::Warning), QStringList{"Condizione non ammessa: carattere \";\""});
        fixture.messages().answerInput(QString("(RAGSOC LIKE 'R%') OR (CITTA = 'Milano')"));
        QTest::keyClick(f.GridCondizioni, Qt::Key_F9);
        f.mostraTutte(false);
        premi(f, "CODICE", Qt::Key_F3);
        ASSERT_TRUE(f.esegui());
        EXPECT_EQ(righeRisultato(f), "0001 ; 0002");
    }
    EXPECT_EQ(value("SELECT COUNT(*) FROM CLIENTI"), "3");
    // the same grid opens again on it; a change asks before replacing it
    TIBLQueryForm g(apertura(519001), fixture.messages());
    EXPECT_EQ(condizione(g, "RAGSOC"), "(RAGSOC LIKE 'R%') OR (CITTA = 'Milano')");
    ASSERT_TRUE(g.esegui());
    EXPECT_EQ(righeRisultato(g), "0001 ; 0002");
    EXPECT_TRUE(fixture.messages().texts(Kind::Question).isEmpty());
    premi(g, "CITTA", Qt::Key_F3);
    fixture.messages().answerNo();
    ASSERT_TRUE(g.esegui());
    EXPECT_EQ(fixture.messages().texts(Kind::Question), QStringList{"Aggiornare lo storico interrogazioni?"});
    TIBLQueryForm h(apertura(519001), fixture.messages());
    EXPECT_NE(h.condizioni(), g.condizioni());
    int mostrate = 0;
    for (const query::RigaCondizione& r : h.condizioni())
        mostrate += r.Mostra;
    EXPECT_EQ(mostrate, 1) << "the refused update left the saved query as it was";
}

TEST_F(QueryFormTest, TheResultLayoutIsKeptWithTheQuery)
{
    {
        TIBLQueryForm f(apertura(519004), fixture.messages());
        f.mostraTutte(false);
        for (const char* campo : {"CODICE", "RAGSOC", "CITTA"})
            premi(f, campo, Qt::Key_F3);
        ASSERT_TRUE(f.esegui());
        f.GridRisultato->setColumnHidden(1, true);
        f.GridRisultato->setColumnWidth(2, 222);
        f.GridRisultato->horizontalHeader()->moveSection(2, 0);
        f.BtnRitornaQuery->click();
        EXPECT_TRUE(fixture.messages().texts(Kind::Question).isEmpty()) << "the first layout is kept without asking";
    }
    TIBLQueryForm g(apertura(519004), fixture.messages());
    ASSERT_TRUE(g.esegui());
    EXPECT_TRUE(g.GridRisultato->isColumnHidden(1));
    EXPECT_EQ(g.GridRisultato->columnWidth(2), 222);
    EXPECT_EQ(g.GridRisultato->horizontalHeader()->logicalIndex(0), 2) << "CITTA first";
    // a changed layout asks before replacing the kept one
    g.GridRisultato->setColumnHidden(1, false);
    fixture.messages().answerNo();
    g.reject();
    EXPECT_EQ(fixture.messages().texts(Kind::Question), QStringList{"Aggiornare lo storico aspetto?"});
    TIBLQueryForm h(apertura(519004), fixture.messages());
    ASSERT_TRUE(h.esegui());
    EXPECT_TRUE(h.GridRisultato->isColumnHidden(1));
}

TEST_F(QueryFormTest, ASuccessiveQueryRunsOnThePreviousResultAndTheChainIsKept)
{
    {
        TIBLQueryForm f(apertura(519002), fixture.messages());
        f.selezionaRiga("CODICE");
        f.contaSomma(false, "N", true);
        premi(f, "CITTA", Qt::Key_F3);
        // F12 before running: nothing to build on
        premi(f, "CITTA", Qt::Key_F12);
        EXPECT_EQ(fixture.messages().texts(Kind::Warning), QStringList{"Attenzione: eseguire la query prima di crearne una successiva"});
        ASSERT_TRUE(f.esegui());
        fixture.messages().answerYes();
        premi(f, "CITTA", Qt::Key_F12);
        ASSERT_EQ(f.lunghezzaCatena(), 2);
        EXPECT_EQ(f.livello(), 1);
        EXPECT_EQ(f.condizioni().size(), 2u) << "the previous result's columns";
        f.selezionaRiga("N");
        fixture.messages().answerInput(QString("(N > 1)"));
        QTest::keyClick(f.GridCondizioni, Qt::Key_F9);
        ASSERT_TRUE(f.esegui()) << fixture.messages().texts().join('|').toStdString();
        EXPECT_EQ(righeRisultato(f), "2|Roma");

        // the same user cannot chain on the same archive twice
        TIBLQueryForm altra(apertura(0), fixture.messages());
        altra.selezionaRiga("CODICE");
        ASSERT_TRUE(altra.esegui());
        fixture.messages().clear();
        fixture.messages().answerYes();
        altra.successiva();
        EXPECT_EQ(fixture.messages().texts(Kind::Warning),
                  QStringList{"ATTENZIONE: SI STA PROVANDO AD OPERARE CON LE QUERY SUCCESSIVE CON LO STESSO UTENTE SUGLI STESSI ARCHIVI.\r"
                              "QUESTA OPERATIVITA' NON E' AMMESSA E PROVOCA UN BLOCCO DI TUTTE LE SESSIONI COINVOLTE.\r"
                              "SI PREGA DI CHIUDERE TUTTE LE ISTANZE DEL GESTIONALE APERTE CON L'UTENTE CORRENTE E POI DOPO AVERLE "
                              "RIAPERTE DI OPERARE CON UNA SOLA DI ESSE CON LE QUERY SUCCESSIVE."});
        EXPECT_EQ(altra.lunghezzaCatena(), 1);
        EXPECT_EQ(value("SELECT LIST(SITUAZIONEOCCUPATA || ':' || IIF(DATAORALIBERAZIONE IS NULL, 'in uso', 'libero')) "
                        "FROM (SELECT * FROM SEMAFORI_LOG WHERE SITUAZIONE = 'QUERY_SUCC_0000' ORDER BY ID)"),
                  "0:in uso,1:in uso");

        // back to the first: the semaphore is released, with its time in
        // the log, and the other window may chain now
        f.precedente();
        EXPECT_EQ(f.livello(), 0);
        EXPECT_EQ(value("SELECT LIST(SITUAZIONEOCCUPATA || ':' || IIF(DATAORALIBERAZIONE IS NULL, 'in uso', 'libero')) "
                        "FROM (SELECT * FROM SEMAFORI_LOG WHERE SITUAZIONE = 'QUERY_SUCC_0000' ORDER BY ID)"),
                  "0:libero,1:in uso");
        fixture.messages().answerYes();
        altra.successiva();
        EXPECT_EQ(altra.lunghezzaCatena(), 2);
        // changing the first query validates the one after
        f.eliminaSuccessiva();
        EXPECT_EQ(fixture.messages().texts(Kind::Warning).last(), "Attenzione: Si può eliminare soltanto l'ultima query successiva!");
        f.selezionaRiga("CODICE");
        fixture.messages().answerInput(QString("(CALC (COUNT(CODICE)) AS TOTALE)"));
        QTest::keyClick(f.GridCondizioni, Qt::Key_F9);
        fixture.messages().answerYes();   // replace the saved query
        fixture.messages().answerYes();   // validate the successive one
        ASSERT_TRUE(f.esegui());
        EXPECT_TRUE(fixture.messages().texts(Kind::Question)
                        .contains("La query è stata modificata; Effettuo il controllo di validazione delle query successive ?"));
        EXPECT_EQ(f.lunghezzaCatena(), 1) << "N is gone: the successive query no longer holds";
        EXPECT_TRUE(fixture.messages().texts(Kind::Warning).last().startsWith("Attenzione: la query successiva 2 non è più valida"));
    }
    EXPECT_EQ(value("SELECT LIST(SITUAZIONEOCCUPATA || ':' || IIF(DATAORALIBERAZIONE IS NULL, 'in uso', 'libero')) "
                    "FROM (SELECT * FROM SEMAFORI_LOG WHERE SITUAZIONE = 'QUERY_SUCC_0000' ORDER BY ID)"),
              "0:libero,1:in uso,0:libero")
        << "closing the window that held it released it";
    // a chain kept in the history opens again whole
    {
        TIBLQueryForm f(apertura(519003), fixture.messages());
        f.selezionaRiga("CODICE");
        f.contaSomma(false, "N", true);
        premi(f, "CITTA", Qt::Key_F3);
        ASSERT_TRUE(f.esegui());
        fixture.messages().answerYes();
        f.successiva();
        f.selezionaRiga("N");
        fixture.messages().answerInput(QString("(N = 1)"));
        QTest::keyClick(f.GridCondizioni, Qt::Key_F9);
        ASSERT_TRUE(f.esegui());
    }
    TIBLQueryForm g(apertura(519003), fixture.messages());
    EXPECT_EQ(g.lunghezzaCatena(), 2);
    g.successiva();
    EXPECT_EQ(condizione(g, "N"), "(N = 1)");
    ASSERT_TRUE(g.esegui());
    EXPECT_EQ(righeRisultato(g), "1|Milano");
    fixture.messages().answerYes();
    g.eliminaSuccessiva();
    EXPECT_EQ(g.lunghezzaCatena(), 1);
    TIBLQueryForm h(apertura(519003), fixture.messages());
    EXPECT_EQ(h.lunghezzaCatena(), 1);
}

// The result of a query of the table put beside, after or through UNION
// with the result of the one before: customers counted per city (Milano 1,
// Roma 2), then counted again on the customers of a creation date.
TEST_F(QueryFormTest, ResultsOfTwoQueriesAreJoinedSideBySideAppendedOrUnited)
{
    struct Caso {
        query::Collegamento collegamento;
        const char* filtro;
        QStringList colonne;
        QStringList righe;
    };
    const QString prima = "(DATACREAZIONE < '01/02/2026')";   // Rossi, Roma
    const QString dopo = "(DATACREAZIONE >= '01/02/2026')";   // Bianchi, Milano; Verdi, Roma
    const std::vector<Caso> casi = {
        {query::Collegamento::AffiancaConBuchi, "<", {"CITTA", "N", "M"}, {"Milano|1|", "Roma|2|1"}},
        {query::Collegamento::AffiancaSenzaBuchi, "<", {"CITTA", "N", "M"}, {"Roma|2|1"}},
        {query::Collegamento::Appendi, ">=", {"CITTA", "N"}, {"Milano|1", "Milano|1", "Roma|1", "Roma|2"}},
        {query::Collegamento::Unione, ">=", {"CITTA", "N"}, {"Milano|1", "Roma|1", "Roma|2"}},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(query::TIBFQuerForm::TestoCollegamento(caso.collegamento).toStdString());
        TIBLQueryForm f(apertura(519004), fixture.messages());
        contaPerCitta(f, "N", QString());
        ASSERT_TRUE(f.esegui()) << fixture.messages().texts().join('|').toStdString();
        ASSERT_EQ(righeDi(f, {"CITTA", "N"}), (QStringList{"Milano|1", "Roma|2"}));
        fixture.messages().answerYes();
        f.collega(caso.collegamento);
        ASSERT_EQ(f.lunghezzaCatena(), 2);
        EXPECT_EQ(f.condizioni().front().Nome, "QUERY PRECEDENTE");
        EXPECT_EQ(f.condizioni().front().Condizione, query::TIBFQuerForm::TestoCollegamento(caso.collegamento));
        contaPerCitta(f, "M", QString(caso.filtro) == "<" ? prima : dopo);
        ASSERT_TRUE(f.esegui()) << fixture.messages().texts().join('|').toStdString();
        EXPECT_EQ(righeDi(f, caso.colonne), caso.righe);
        // only the last joined query goes, asked as such
        fixture.messages().clear();
        fixture.messages().answerYes();
        f.eliminaSuccessiva();
        EXPECT_EQ(fixture.messages().texts(Kind::Question), QStringList{"Elimino l'ultima query affiancata?"});
        EXPECT_EQ(f.lunghezzaCatena(), 1);
    }
    // a chain with a joined query is kept in the history and opens again
    {
        TIBLQueryForm f(apertura(519005), fixture.messages());
        contaPerCitta(f, "N", QString());
        ASSERT_TRUE(f.esegui());
        fixture.messages().answerYes();
        f.collega(query::Collegamento::AffiancaConBuchi);
        contaPerCitta(f, "M", prima);
        ASSERT_TRUE(f.esegui());
    }
    TIBLQueryForm g(apertura(519005), fixture.messages());
    ASSERT_EQ(g.lunghezzaCatena(), 2);
    g.successiva();
    ASSERT_TRUE(g.esegui());
    EXPECT_EQ(righeDi(g, {"CITTA", "N", "M"}), (QStringList{"Milano|1|", "Roma|2|1"}));
    // appending results of different shapes is refused, told
    fixture.messages().clear();
    fixture.messages().answerYes();
    g.collega(query::Collegamento::Appendi);
    g.mostraTutte(false);
    premi(g, "CITTA", Qt::Key_F3);
    EXPECT_FALSE(g.esegui());
    EXPECT_EQ(fixture.messages().texts(Kind::Warning),
              QStringList{"Attenzione: le query da appendere devono avere lo stesso numero di colonne (la precedente 3, questa 1)"});
}

// Each export target read back by a reader of its own: the DBF file by
// dbfread, the Paradox table by pxlib, the archive table by SQL, the office
// conversion by the arguments the program was given.
TEST_F(QueryFormTest, EachExportTargetIsReadBackByAReaderOfItsOwn)
{
    exec("UPDATE CLIENTI SET RAGSOC = 'Città & Co' WHERE CODICE = '0003'");
    TIBLQueryForm f(apertura(), fixture.messages());
    f.mostraTutte(false);
    for (const char* riga : {"CODICE", "RAGSOC", "CODICEPAGAMENTO", "DATACREAZIONE"})
        premi(f, riga, Qt::Key_F3);
    ASSERT_TRUE(f.esegui());
    QTemporaryDir cartella;
    auto esporta = [&](const QString& formato, const QString& file) {
        f.sceltaFile = [file](const QString&) { return file; };
        fixture.messages().clear();
        fixture.messages().answerInput(formato);
        f.BtnEsporta->click();
    };

    const QString dbf = cartella.filePath("clienti.dbf");
    esporta("DBF", dbf);
    EXPECT_EQ(fixture.messages().texts(Kind::Information), QStringList{"EXPORT SU TABELLA IN FORMATO DBF TERMINATO !!!"})
        << fixture.messages().texts().join('|').toStdString();
    QProcess lettore;
    lettore.start("/usr/bin/python3", {"-c", "import sys, dbfread\n"
                                             "t = dbfread.DBF(sys.argv[1], encoding='cp1252')\n"
                                             "print(';'.join(f.name + ':' + f.type for f in t.fields))\n"
                                             "for r in t: print(';'.join('' if v is None else str(v) for v in r.values()))\n",
                                       dbf});
    ASSERT_TRUE(lettore.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(lettore.readAllStandardOutput()),
              "CODICE:C;RAGSOC:C;CODICEPAGA:N;DATACREAZI:D\n0001;Rossi;3;2026-01-10\n0002;Bianchi;;2026-02-11\n"
              "0003;Città & Co;3;2026-02-12\n")
        << lettore.readAllStandardError().toStdString();

    const QString paradox = cartella.filePath("clienti.db");
    esporta("Paradox", paradox);
    EXPECT_EQ(fixture.messages().texts(Kind::Information), QStringList{"EXPORT SU TABELLA IN FORMATO PARADOX TERMINATO !!!"});
    {
        TabellaParadox tabella(paradox);
        ASSERT_EQ(tabella.righe(), 3);
        QStringList righe;
        for (int r = 0; r < 3; ++r) {
            ASSERT_TRUE(tabella.leggi(r));
            righe << tabella.testo(tabella.campo("CODICE")) + "|" + tabella.testo(tabella.campo("RAGSOC")) + "|" +
                    QString::number(tabella.numero(tabella.campo("CODICEPAGAMENTO")).value_or(-1));
        }
        EXPECT_EQ(righe, (QStringList{"0001|Rossi|3", "0002|Bianchi|-1", "0003|Città & Co|3"}));
    }
    EXPECT_EQ(QDir(cartella.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"clienti.db", "clienti.dbf"}))
        << "nothing of the writing left beside the files";

    // the archive table: a name the catalogue refuses, a table that is not
    // a TMP one, a new TMP table, the same written over after asking
    struct CasoTabella {
        QString nome;
        QString avviso;
    };
    const std::vector<CasoTabella> rifiutate = {
        {"X\"; DROP TABLE CLIENTI; --", "Attenzione: nome di tabella non valido: \"X\"; DROP TABLE CLIENTI; --\". Usare da 1 a 31 tra "
                                        "lettere maiuscole, cifre e \"_\", iniziando con una lettera"},
        {"RDB$RELAZIONI", "Attenzione: nome di tabella non valido: \"RDB$RELAZIONI\". Usare da 1 a 31 tra lettere maiuscole, cifre e "
                          "\"_\", iniziando con una lettera"},
        {"clienti", "La tabella esiste già: impossibile procedere.\rUsare nomi che iniziano con \"TMP\": le tabelle TMP possono "
                    "essere sovrascritte."},
    };
    for (const CasoTabella& caso : rifiutate) {
        SCOPED_TRACE(caso.nome.toStdString());
        fixture.messages().clear();
        fixture.messages().answerInput(QString("Tabella archivio"));
        fixture.messages().answerInput(caso.nome);
        f.BtnEsporta->click();
        EXPECT_EQ(fixture.messages().texts(Kind::Warning), QStringList{caso.avviso});
    }
    EXPECT_EQ(value("SELECT COUNT(*) FROM CLIENTI"), "3");
    for (int volta = 0; volta < 2; ++volta) {
        fixture.messages().clear();
        fixture.messages().answerInput(QString("Tabella archivio"));
        fixture.messages().answerInput(QString("tmpclienti"));
        if (volta == 1)
            fixture.messages().answerYes();
        f.BtnEsporta->click();
        EXPECT_EQ(fixture.messages().texts(Kind::Information), QStringList{"Export su tabella in formato interbase terminato"})
            << fixture.messages().texts().join('|').toStdString();
        EXPECT_EQ(fixture.messages().texts(Kind::Question),
                  volta == 0 ? QStringList{} : QStringList{"La tabella esiste già.\rLa tabella TMPCLIENTI può essere sovrascritta: procedo con sovrascrittura?"});
    }
    EXPECT_EQ(value("SELECT LIST(CODICE || '/' || RAGSOC || '/' || COALESCE(CODICEPAGAMENTO, '-') || '/' || DATACREAZIONE, ' ; ') "
                    "FROM (SELECT * FROM TMPCLIENTI ORDER BY CODICE)"),
              "0001/Rossi/3/2026-01-10 ; 0002/Bianchi/-/2026-02-11 ; 0003/Città & Co/3/2026-02-12");

    // the office program: named by the settings file, run headless on a
    // text copy with its arguments as a list
    const QString ini = cartella.filePath("zentrel.ini");
    f.fileIni = ini;
    const QString xls = cartella.filePath("clienti office.xls");
    esporta("LibreOfficeXLS", xls);
    EXPECT_EQ(fixture.messages().texts(Kind::Error), QStringList{"Errore: specificare parametro \"Programma riferimento Excel\" nel zentrel.ini"});
    const QString finto = cartella.filePath("office finto");
    const QString argomenti = cartella.filePath("argomenti.txt");
    {
        QFile programma(finto);
        ASSERT_TRUE(programma.open(QIODevice::WriteOnly));
        programma.write(QString("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1'\n"
                                "shift 4\ncp \"$2\" \"$1/$(basename \"$2\" .csv).xls\"\n")
                            .arg(argomenti)
                            .toUtf8());
        programma.close();
        programma.setPermissions(programma.permissions() | QFileDevice::ExeOwner);
    }
    {
        QSettings impostazioni(ini, QSettings::IniFormat);
        impostazioni.beginGroup("Ditta di prova");
        impostazioni.setValue("Programma riferimento Excel", finto);
        impostazioni.endGroup();
    }
    esporta("LibreOfficeXLS", xls);
    EXPECT_EQ(fixture.messages().texts(Kind::Information), QStringList{"EXPORT SU FILE EXCEL TERMINATO !!!"})
        << fixture.messages().texts().join('|').toStdString();
    QFile passati(argomenti);
    ASSERT_TRUE(passati.open(QIODevice::ReadOnly));
    const QStringList righe = QString::fromUtf8(passati.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(righe.size(), 6) << righe.join('|').toStdString();
    EXPECT_EQ(righe.mid(0, 3), (QStringList{"--headless", "--convert-to", "xls:MS Excel 97"}));
    EXPECT_EQ(righe[3], "--outdir");
    EXPECT_TRUE(righe[5].endsWith("/query.csv"));
    QFile convertito(xls);
    ASSERT_TRUE(convertito.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(convertito.readAll()).startsWith("CODICE;RAGSOC;CODICEPAGAMENTO;DATACREAZIONE\n0001;Rossi;3;"));
}

// SOMMAPROG makes a calculated column the running total of its values in
// the order of the other columns; INTEROKZR keeps its integer part.
TEST_F(QueryFormTest, ProgressiveSumsAndIntegerPartsOfCalculatedColumns)
{
    TIBLQueryForm f(apertura(), fixture.messages());
    f.mostraTutte(false);
    for (const char* riga : {"CODICE", "RAGSOC", "CODICEPAGAMENTO"})
        premi(f, riga, Qt::Key_F3);
    f.selezionaRiga("CODICEPAGAMENTO");
    fixture.messages().answerInput(QString("(CALC (SOMMAPROG CODICEPAGAMENTO) AS PROGRESSIVO)"));
    QTest::keyClick(f.GridCondizioni, Qt::Key_F9);
    f.selezionaRiga("RAGSOC");
    fixture.messages().answerInput(QString("(CALC (INTEROKZR(CODICEPAGAMENTO * 0.75)) AS TRE_QUARTI)"));
    QTest::keyClick(f.GridCondizioni, Qt::Key_F9);
    ASSERT_TRUE(f.esegui()) << fixture.messages().texts().join('|').toStdString();
    EXPECT_FALSE(f.istruzione().sql.contains("SOMMAPROG")) << "the markers are not part of the statement";
    EXPECT_EQ(righeDi(f, {"CODICE", "PROGRESSIVO", "TRE_QUARTI"}), (QStringList{"0001|3|2", "0002|3|", "0003|6|2"}));
}

// A locked query runs, but refuses every change of its conditions and its
// deletion, kept locked in the history until the lock is taken off.
TEST_F(QueryFormTest, ALockedQueryRunsButRefusesEveryChange)
{
    const QString rifiuto = "Attenzione: operazione non possibile, la Query è bloccata!";
    {
        TIBLQueryForm f(apertura(519006), fixture.messages());
        ASSERT_TRUE(f.CheckBloccata->isVisibleTo(&f));
        contaPerCitta(f, "N", QString());
        ASSERT_TRUE(f.esegui());
        fixture.messages().answerYes();
        f.successiva();
        ASSERT_TRUE(f.esegui());
        f.CheckBloccata->click();
        EXPECT_TRUE(f.bloccata());
    }
    TIBLQueryForm f(apertura(519006), fixture.messages());
    EXPECT_FALSE(f.bloccata()) << "only the successive query was locked";
    f.successiva();
    ASSERT_TRUE(f.bloccata());
    EXPECT_TRUE(f.CheckBloccata->isChecked());
    const query::TabellaCondizioni prima = f.condizioni();
    fixture.messages().clear();
    premi(f, "N", Qt::Key_F3);
    premi(f, "N", Qt::Key_F4);
    f.selezionaRiga("N");
    QTest::keyClicks(f.GridCondizioni, "x");
    f.BtnSelezionaTutto->click();
    f.BtnAggiungiTabella->click();
    f.eliminaSuccessiva();
    EXPECT_EQ(fixture.messages().texts(Kind::Warning), QStringList(6, rifiuto));
    EXPECT_TRUE(fixture.messages().texts(Kind::Question).isEmpty()) << "refused before asking";
    EXPECT_EQ(f.condizioni(), prima);
    EXPECT_EQ(f.lunghezzaCatena(), 2);
    EXPECT_TRUE(f.esegui()) << "a locked query still runs";
    // the lock taken off: the query changes again
    f.CheckBloccata->click();
    EXPECT_FALSE(f.bloccata());
    fixture.messages().clear();
    premi(f, "N", Qt::Key_F3);
    EXPECT_TRUE(fixture.messages().texts(Kind::Warning).isEmpty());
    EXPECT_NE(f.condizioni(), prima);
}

// "Ritorna" hands the current record back to a caller that named its key
// fields, and refuses when the result lacks one of them; the list that
// opened the query is brought to that record.
TEST_F(QueryFormTest, RitornaHandsTheCurrentRecordBackByItsKey)
{
    TIBLQueryForm::Apertura a = apertura();
    a.campiChiave = {"CODICE"};
    {
        TIBLQueryForm f(a, fixture.messages());
        EXPECT_FALSE(f.BtnRitorna->isHidden());
        f.mostraTutte(false);
        premi(f, "RAGSOC", Qt::Key_F3);
        ASSERT_TRUE(f.esegui());
        f.GridRisultato->setCurrentIndex(f.GridRisultato->modello().index(1, 0));
        fixture.messages().clear();
        f.BtnRitorna->click();
        EXPECT_EQ(fixture.messages().texts(Kind::Warning),
                  QStringList{"Attenzione: Mancano i campi chiave per poter ritornare il record selezionato!"});
        EXPECT_FALSE(f.recordScelto());
        EXPECT_EQ(f.result(), 0);
        f.BtnRitornaQuery->click();
        premi(f, "CODICE", Qt::Key_F3);
        ASSERT_TRUE(f.esegui());
        const int riga = f.GridRisultato->modello().trova(f.GridRisultato->modello().colonna("CODICE"), QString("0002"));
        f.GridRisultato->setCurrentIndex(f.GridRisultato->modello().index(riga, 0));
        f.BtnRitorna->click();
        ASSERT_TRUE(f.recordScelto());
        EXPECT_EQ(f.result(), QDialog::Accepted);
        const TIBLQueryForm::RecordScelto& scelto = *f.recordScelto();
        ASSERT_EQ(scelto.chiave.size(), 1u);
        EXPECT_EQ(scelto.chiave[0].first, "CODICE");
        EXPECT_EQ(scelto.chiave[0].second.toString(), "0002");
        db::Transaction lettura(fixture.archive().database());
        lettura.start();
        db::Query record(lettura, scelto.istruzione.sql);
        for (const auto& [nome, valore] : scelto.istruzione.parametri)
            record.setParam(nome, valore);
        ASSERT_TRUE(record.open());
        EXPECT_EQ(record.field(1).asString(), "Bianchi");
        EXPECT_FALSE(record.next());
    }
    // without key fields the button is not there
    TIBLQueryForm g(apertura(), fixture.messages());
    EXPECT_TRUE(g.BtnRitorna->isHidden());
}

// "Inserisci somma con raggruppamento corrente" sums the current column
// of the result over the other shown columns and runs again.
TEST_F(QueryFormTest, TheSumWithTheCurrentGroupingIsInsertedAndRun)
{
    TIBLQueryForm f(apertura(), fixture.messages());
    f.mostraTutte(false);
    premi(f, "CITTA", Qt::Key_F3);
    premi(f, "CODICEPAGAMENTO", Qt::Key_F3);
    ASSERT_TRUE(f.esegui());
    ModelloGriglia& m = f.GridRisultato->modello();
    f.GridRisultato->setCurrentIndex(m.index(0, m.colonna("CITTA")));
    fixture.messages().clear();
    f.inserisciSommaRaggruppata();
    EXPECT_EQ(fixture.messages().texts(Kind::Warning), QStringList{"Attenzione: selezionare una colonna numerica della tabella"});
    f.GridRisultato->setCurrentIndex(m.index(0, m.colonna("CODICEPAGAMENTO")));
    f.inserisciSommaRaggruppata();
    EXPECT_EQ(condizione(f, "CODICEPAGAMENTO"), "(CALC (SUM(CODICEPAGAMENTO)) AS SOMMA_CODICEPAGAMENTO)");
    EXPECT_EQ(righeDi(f, {"CITTA", "SOMMA_CODICEPAGAMENTO"}), (QStringList{"Milano|", "Roma|6"}));
}

// "&Stampa" prints through the query's own report when it has one, after
// checking it against the result; without one it asks for the standard print.
TEST_F(QueryFormTest, PrintingUsesTheQuerysOwnReportCheckedAgainstTheResult)
{
    TIBLQueryForm f(apertura(519007), fixture.messages());
    QTemporaryDir bin;
    f.GridRisultato->BinDir = bin.path();
    QStringList inviate;
    f.inviaStampa = [&](int, const QString& richiesta) { inviate << richiesta; };
    contaPerCitta(f, "N", QString());
    ASSERT_TRUE(f.esegui());
    const QString report = f.fileReportQuery();
    EXPECT_EQ(report, bin.filePath("report/QUERY_519007_1000.LST"));

    fixture.messages().clear();
    fixture.messages().answerNo();
    f.BtnStampa->click();
    EXPECT_EQ(fixture.messages().texts(Kind::Question), QStringList{"Report di tipo LST non trovato. Stampo con tracciati standard?"});
    EXPECT_TRUE(inviate.isEmpty());

    QDir().mkpath(bin.filePath("report"));
    struct Caso {
        const char* campo;
        bool totale;
        bool valido;
    };
    for (const Caso& caso : {Caso{"ASSENTE", false, false}, Caso{"CITTA", true, false}, Caso{"N", true, true}}) {
        SCOPED_TRACE(caso.campo);
        LayoutReport layout;
        layout.colonne.push_back({"CITTA", 40, false, false, "Città"});
        layout.colonne.push_back({caso.campo, 20, true, caso.totale, "Clienti"});
        layout.scrivi(report);
        fixture.messages().clear();
        inviate.clear();
        f.BtnStampa->click();
        if (caso.valido) {
            EXPECT_TRUE(fixture.messages().texts(Kind::Warning).isEmpty());
            ASSERT_EQ(inviate.size(), 1);
            const RichiestaStampaGriglia richiesta = RichiestaStampaGriglia::leggi(inviate[0]);
            EXPECT_EQ(richiesta.nomeReport, report);
            EXPECT_EQ(richiesta.sql, f.istruzione().sql);
        } else {
            EXPECT_EQ(fixture.messages().texts(Kind::Warning),
                      QStringList{"Attenzione: il file " + report + " non è un report valido per questa query\r"
                                  "Sugg.: controllare i campi con totali alla fine."});
            EXPECT_TRUE(inviate.isEmpty());
        }
    }
}

// The result page's keys, typed on the result grid: F3 takes the current
// column away, F5 groups its digits, F6 halves it, F4 gives the layout back.
TEST_F(QueryFormTest, TheResultKeysHideGroupNarrowAndRestoreColumns)
{
    TIBLQueryForm f(apertura(), fixture.messages());
    f.mostraTutte(false);
    premi(f, "CODICE", Qt::Key_F3);
    premi(f, "CODICEPAGAMENTO", Qt::Key_F3);
    f.selezionaRiga("CODICEPAGAMENTO");
    fixture.messages().answerInput(QString("(CALC (CODICEPAGAMENTO * 1000) AS MILLE)"));
    QTest::keyClick(f.GridCondizioni, Qt::Key_F9);
    ASSERT_TRUE(f.esegui());
    ModelloGriglia& m = f.GridRisultato->modello();
    const int mille = m.colonna("MILLE");
    const int codice = m.colonna("CODICE");
    ASSERT_GE(mille, 0);
    f.GridRisultato->setFocus();
    f.GridRisultato->setCurrentIndex(m.index(0, mille));
    EXPECT_EQ(m.testo(0, mille), "3000");
    QTest::keyClick(f.GridRisultato, Qt::Key_F5);
    EXPECT_EQ(m.testo(0, mille), "3.000");
    const int larghezza = f.GridRisultato->columnWidth(mille);
    QTest::keyClick(f.GridRisultato, Qt::Key_F6);
    EXPECT_EQ(f.GridRisultato->columnWidth(mille), std::max(larghezza / 2, 20));
    f.GridRisultato->setCurrentIndex(m.index(0, codice));
    QTest::keyClick(f.GridRisultato, Qt::Key_F3);
    EXPECT_TRUE(f.GridRisultato->isColumnHidden(codice));
    QTest::keyClick(f.GridRisultato, Qt::Key_F4);
    EXPECT_FALSE(f.GridRisultato->isColumnHidden(codice));
    EXPECT_EQ(m.testo(0, mille), "3000");
}

TEST_F(QueryFormTest, F8OnTheCustomerListOfTheDemoArchiveOpensTheQueryWindow)
{
    exec("DELETE FROM CLIENTI");
    exec("DELETE FROM PAGAMENT");
    demo::DemoSize dimensione;
    dimensione.clienti = 25;
    dimensione.fornitori = 2;
    dimensione.scadenze = 10;
    dimensione.registrazioni = 2;
    demo::fillDemoArchive(fixture.archive().database(), dimensione);
    fixture.session().IBTransaction1().restart();
    TDataModuleVartem anagrafiche(fixture.session());
    TClientiForm clienti(anagrafiche);
    clienti.show();
    ASSERT_TRUE(clienti.Griglia->aperto());
    bool aperta = false;
    testing_support::quandoAperta<TIBLQueryForm>([&](TIBLQueryForm& f) {
        aperta = true;
        f.selezionaRiga("CODICE");
        f.contaSomma(false, "CLIENTI", true);
        premi(f, "CITTA", Qt::Key_F3);
        EXPECT_TRUE(f.esegui());
        EXPECT_EQ(f.GridRisultato->modello().rowCount() > 0, true);
        f.reject();
    });
    clienti.Griglia->setFocus();
    QTest::keyClick(clienti.Griglia, Qt::Key_F8);
    EXPECT_TRUE(aperta);
    EXPECT_EQ(value("SELECT COUNT(*) FROM STOINT WHERE MOSTRA = 1"), "2") << "the user's query of the list kept";
    // a customer chosen in the query and handed back: the list stands on it
    const QString ultimo = value("SELECT MAX(CODICE) FROM CLIENTI");
    testing_support::quandoAperta<TIBLQueryForm>([&](TIBLQueryForm& f) {
        EXPECT_FALSE(f.BtnRitorna->isHidden());
        f.mostraTutte(true);
        f.selezionaRiga("CODICE");
        fixture.messages().answerInput(QString("(CODICE = '%1')").arg(ultimo));
        QTest::keyClick(f.GridCondizioni, Qt::Key_F9);
        fixture.messages().answerYes();   // the kept query replaced
        ASSERT_TRUE(f.esegui());
        f.GridRisultato->setCurrentIndex(f.GridRisultato->modello().index(0, 0));
        f.BtnRitorna->click();
    });
    QTest::keyClick(clienti.Griglia, Qt::Key_F8);
    EXPECT_EQ(clienti.Griglia->valoreCorrente("CODICE").toString(), ultimo);
}

} // namespace
