#include <gtest/gtest.h>

#include <algorithm>

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QProgressBar>
#include <QPushButton>

#include "common/errors.h"
#include "db/database.h"
#include "db/query.h"
#include "db/transaction.h"
#include "duedates/core/datamodulescadpagf.h"
#include "duedates/windows/edbancform.h"
#include "duedates/windows/proponinsbancform.h"
#include "duedates/windows/raggruppform.h"
#include "framework/windows/comunicazioneform.h"
#include "schema/archiveschema.h"
#include "schema/demo/demoarchive.h"
#include "session/core/tabxform.h"
#include "support/sessionesuarchivio.h"
#include "support/testsession.h"

using Kind = ScriptedMessageService::Kind;

// Instalments of the editing session 9: each row its subject, document,
// kind (0 invoice, 1 credit note), amount, due date and state.
class RaggruppamentoTest : public ::testing::Test {
protected:
    testing_support::TestSession fixture;
    // Built in SetUp because it needs the session of the fixture. Declared after the fixture, it
    // is destroyed before it, so the data module never outlives its session.
    std::unique_ptr<TDataModuleScadPagF> dati;

    void SetUp() override { dati = std::make_unique<TDataModuleScadPagF>(fixture.session()); }

    // The defaults give a row the common due date and leave it not issued, so rows of one customer
    // can be grouped unless a test says otherwise.
    struct Rata {
        int chiave;
        const char* persona;
        const char* documento;
        int tipo;
        double importo;
        const char* scadenza = "2026-04-30";
        int emessa = 0;
    };
    // Commits the rows in a separate transaction and then restarts the session's own, so that the
    // code under test starts reading after the commit. The key also serves as row number, so it
    // must be unique within a test; the amount fills both the instalment and the document total.
    void righe(std::initializer_list<Rata> rate)
    {
        db::Transaction transaction(fixture.archive().database());
        for (const Rata& rata : rate)
            db::Query::exec(transaction,
                            "INSERT INTO EDITASCA (CODICESESSIONE, NRIGA, CODICEINTERNO, DATADOCUMENTO, NUMERODOCUMENTO, "
                            "LINEADOCUMENTO, CODICEPERSONA, NUMERORATA, TOTALERATE, DATASCADENZA, IMPORTORATA, "
                            "IMPORTODOCUMENTO, TIPODOC, CODICEBANCAAPPOGGIO, CODICENSBANCA, EMESSARICHIESTAPAGAMENTO) VALUES "
                            "(9, :K, :K, '2026-03-01', :N, 'NO LINEA', :P, 1, 1, :S, :I, :I, :T, 4, 1, :E)",
                            {{"K", int64_t(rata.chiave)}, {"N", QString::fromLatin1(rata.documento)},
                             {"P", QString::fromLatin1(rata.persona)}, {"I", rata.importo}, {"T", int64_t(rata.tipo)},
                             {"S", QDate::fromString(QString::fromLatin1(rata.scadenza), Qt::ISODate)},
                             {"E", int64_t(rata.emessa)}});
        transaction.commit();
        fixture.session().IBTransaction1().restart();
    }
    QString value(const QString& sql) { return testing_support::value(fixture.archive().database(), sql); }
    // Finds the grid row by key, so the tests don't depend on the order of the preview. Callers
    // use the result unchecked: a key that isn't loaded gives -1, which is no valid row.
    static int riga(const TGrigliaAnteprimaRaggruppamento& griglia, int32_t chiave)
    {
        for (size_t r = 0; r < griglia.righe().size(); ++r)
            if (griglia.righe()[r].CodiceInterno == chiave)
                return static_cast<int>(r);
        return -1;
    }
};

TEST_F(RaggruppamentoTest, HandGroupingRefusesWhatCannotBeGroupedAndJoinsTheMainRow)
{
    righe({{101, "0001", "A1", 0, 100}, {102, "0001", "A2", 0, 40}, {103, "0001", "N1", 1, 100}, {104, "0001", "A3", 0, 60}});
    struct Caso {
        std::vector<int32_t> selezione;
        QString avviso;
    };
    // The checks look at the ticked rows alone, before the main row 101 is added. Ticking only 102
    // therefore counts as one instalment, and 102 with 103 gives 40 - 100 = -60, although adding
    // 101 would have made it 40.
    const std::vector<Caso> casi = {
        {{}, "Nessuna scadenza selezionata"},
        {{101}, "Per il raggruppamento è necessario selezionare più di una scadenza"},
        {{102}, "Per il raggruppamento è necessario selezionare più di una scadenza"},
        {{101, 103}, "Il raggruppamento deve produrre un importo maggiore di 0.\rL'importo attualmente risultante è 0,00"},
        {{102, 103}, "Il raggruppamento deve produrre un importo maggiore di 0.\rL'importo attualmente risultante è -60,00"},
    };
    ArrayOfInteger compatibili;
    // The main row is not in its own list. The credit note 103 is, because the document type
    // doesn't keep a row out; only the resulting amount can refuse it later.
    dati->TrovaScadenzeRaggruppabili(9, 101, compatibili);
    ASSERT_EQ(compatibili, (ArrayOfInteger{102, 103, 104}));
    for (const Caso& caso : casi) {
        // Emptied for each case, since the check below expects exactly one warning.
        fixture.messages().clear();
        TRaggruppForm finestra(nullptr, *dati);
        EXPECT_EQ(finestra.windowTitle(), "Raggruppa scadenze - Utente: Operatore - Ditta: Ditta di prova");
        finestra.CaricaAnteprima(9, 101, 0, compatibili);
        ASSERT_EQ(finestra.Griglia->rowCount(), 4);
        // The row is stored with amount 100 and type 1; the preview reverses the sign, so the
        // shown amounts can simply be added up.
        EXPECT_EQ(finestra.Griglia->item(riga(*finestra.Griglia, 103), 5)->text(), "-100,00") << "credit notes negative";
        // This toggles a row, and a freshly loaded preview has none ticked, as the first case
        // shows.
        for (int32_t chiave : caso.selezione)
            finestra.Griglia->invertiSelezione(riga(*finestra.Griglia, chiave));
        finestra.BtnOk->click();
        EXPECT_EQ(fixture.messages().texts(Kind::Warning), QStringList{caso.avviso});
        EXPECT_NE(finestra.result(), QDialog::Accepted);
    }
    EXPECT_EQ(value("SELECT COUNT(*) FROM EDITASCA"), "4") << "nothing grouped";

    // two rows selected, not the main one: the main row joins them
    TRaggruppForm finestra(nullptr, *dati);
    finestra.CaricaAnteprima(9, 101, 0, compatibili);
    // The current cell is put on 102 to show that the main row stays the one given to
    // CaricaAnteprima, whatever row the cursor is on.
    finestra.Griglia->setCurrentCell(riga(*finestra.Griglia, 102), 0);
    finestra.Griglia->invertiSelezione(riga(*finestra.Griglia, 102));
    finestra.Griglia->invertiSelezione(riga(*finestra.Griglia, 104));
    finestra.BtnOk->click();
    ASSERT_EQ(finestra.result(), QDialog::Accepted);
    const int32_t nuova = finestra.chiaveRaggruppata();
    // 100 + 40 + 60 = 200: the main row's amount is in the total although it was never ticked.
    EXPECT_EQ(value(QStringLiteral("SELECT IMPORTORATA FROM EDITASCA WHERE CODICEINTERNO = %1").arg(nuova)), "200");
    // Each member keeps its row and holds the key of the grouped row in CODICEINTRAGGRUPP. The
    // inner ORDER BY gives LIST a stable order; 103 was not ticked and stays out.
    EXPECT_EQ(value(QStringLiteral("SELECT LIST(CODICEINTERNO) FROM (SELECT CODICEINTERNO FROM EDITASCA WHERE "
                                   "CODICEINTRAGGRUPP = %1 ORDER BY CODICEINTERNO)").arg(nuova)),
              "101,102,104");
}

TEST_F(RaggruppamentoTest, TheProposalGroupsEachInstalmentOnceAndItsWindowMakesTheChosenGroupings)
{
    righe({{201, "0001", "B1", 0, 100, "2026-04-30", 1},   // issued: still a main row
           {202, "0001", "B2", 0, 50},
           {203, "0001", "B3", 0, 70},
           {204, "0001", "B4", 0, 10, "2026-05-31"},        // another due date, alone
           {301, "0002", "C1", 0, 80},
           {302, "0002", "C2", 1, 80},                      // invoice and credit note: nothing left
           {401, "0003", "D1", 0, 30},
           {402, "0003", "D2", 0, 30}});
    RaggruppamentoScadenze raggruppamento(*dati, 9, 0);
    const auto proposta = raggruppamento.proponi();
    ASSERT_TRUE(proposta);
    // 204 has no partner on its due date, so it starts no group. 301 and 302 are proposed even
    // though 80 - 80 leaves nothing: the proposal doesn't look at the total, which is checked when
    // the groupings are made from the window.
    ASSERT_EQ(proposta->gruppi.size(), 3u);
    EXPECT_EQ(proposta->gruppi[0].principale, 201);
    EXPECT_EQ(proposta->gruppi[0].altre, (ArrayOfInteger{202, 203}));
    EXPECT_EQ(proposta->gruppi[1].principale, 301);
    EXPECT_EQ(proposta->gruppi[2].principale, 401);
    // the same rule as the grouping by hand
    for (const TRaggScadenze& gruppo : proposta->gruppi) {
        ArrayOfInteger compatibili;
        dati->TrovaScadenzeRaggruppabili(9, gruppo.principale, compatibili);
        EXPECT_EQ(compatibili, gruppo.altre) << gruppo.principale;
    }
    int passi = 0;
    // The callback returns true to go on and false to stop. It refuses at its second call at the
    // latest, and the result is then empty instead of a partial list.
    EXPECT_FALSE(raggruppamento.proponi([&](qint64 passo, qint64) { return ++passi < 2 && passo < 2; }))
        << "a stopped proposal proposes nothing";
    passi = 0;
    int32_t fallito = 0;
    // The first two calls return true and the third stops the run. Each grouping inserts a row, so
    // a count still at 8 shows that whatever was done before the stop was undone.
    EXPECT_FALSE(raggruppamento.raggruppaTutti(proposta->gruppi, [&](qint64, qint64) { return ++passi < 3; }, &fallito))
        << "stopped at the third grouping";
    EXPECT_EQ(value("SELECT COUNT(*) FROM EDITASCA"), "8") << "a stopped run leaves nothing";

    // the window: the credit-note grouping stops everything before any grouping
    TRaggTuttoForm finestra(nullptr, *dati);
    ASSERT_TRUE(finestra.CaricaAnteprima(9, 0));
    ASSERT_EQ(finestra.Griglia->rowCount(), 3);
    // All three groupings are ticked, yet only 301 is named. No answer is scripted here, because
    // the refusal comes before any confirmation is needed.
    finestra.BtnSelezTutto->click();
    finestra.BtnOk->click();
    EXPECT_EQ(fixture.messages().texts(Kind::Warning),
              QStringList{"Attenzione: il raggruppamento fatto a partire dalla scadenza con CodiceInterno 301 non produce un "
                          "importo maggiore di 0"});
    EXPECT_EQ(value("SELECT COUNT(*) FROM EDITASCA"), "8");

    // the second of the chosen groupings fails: the chosen ones are one
    // unit, nothing is grouped and the window stays open
    testing_support::exec(fixture.archive().database(), "CREATE EXCEPTION RAGGRUPPAMENTO_RIFIUTATO 'rifiutato'");
    // The trigger acts on inserts only, so the rows already there are untouched. It hits the new
    // grouped row of 301, whose document number starts with C.
    testing_support::exec(fixture.archive().database(),
                          "CREATE TRIGGER EDITASCA_C FOR EDITASCA BEFORE INSERT AS BEGIN IF (NEW.NUMERODOCUMENTO STARTING "
                          "WITH 'C') THEN EXCEPTION RAGGRUPPAMENTO_RIFIUTATO; END");
    // As an invoice, 302 brings the total of that group to 80 + 80 = 160. It now passes the amount
    // check, and the failure comes from the insert itself.
    testing_support::exec(fixture.archive().database(), "UPDATE EDITASCA SET TIPODOC = 0 WHERE CODICEINTERNO = 302");
    fixture.session().IBTransaction1().restart();
    fixture.messages().clear();
    TRaggTuttoForm seconda(nullptr, *dati);
    ASSERT_TRUE(seconda.CaricaAnteprima(9, 0));
    // The order matters: 201 comes before the failing 301, so there is finished work to undo and
    // the counts below really test the rollback.
    EXPECT_EQ(seconda.proposte()[0].principale, 201);
    EXPECT_EQ(seconda.proposte()[1].principale, 301);
    seconda.BtnSelezTutto->click();
    // The confirmation has to be scripted before the click, which asks for it while it runs.
    fixture.messages().answerYes();
    seconda.BtnOk->click();
    EXPECT_NE(seconda.result(), QDialog::Accepted);
    ASSERT_EQ(fixture.messages().texts(Kind::Error).size(), 1);
    EXPECT_TRUE(fixture.messages().texts(Kind::Error)[0].startsWith(
        "Errore durante il raggruppamento fatto a partire dalla scadenza con CodiceInterno 301:"));
    // Only the start and the end of the message are compared; the text between them is left
    // unchecked.
    EXPECT_TRUE(fixture.messages().texts(Kind::Error)[0].endsWith("\r\r(Nessun raggruppamento è stato effettuato)"));
    EXPECT_EQ(value("SELECT COUNT(*) FROM EDITASCA"), "8");
    // The count of rows would miss members still marked for a grouping that was undone, so their
    // link is checked as well.
    EXPECT_EQ(value("SELECT COUNT(*) FROM EDITASCA WHERE COALESCE(CODICEINTRAGGRUPP, 0) <> 0"), "0");

    // without the failing one the others are made together
    testing_support::exec(fixture.archive().database(), "DROP TRIGGER EDITASCA_C");
    // The same window is used again without ticking anything: the selection survived the failed
    // attempt. Only the confirmation must be scripted anew.
    fixture.session().IBTransaction1().restart();
    fixture.messages().answerYes();
    seconda.BtnOk->click();
    EXPECT_EQ(seconda.result(), QDialog::Accepted);
    EXPECT_EQ(value("SELECT COUNT(*) FROM EDITASCA WHERE RAGGRUPPATO = 1"), "7") << "201-203, 301-302, 401-402";
    // A negative CODICEINTRAGGRUPP marks the grouped row itself, while its members hold that row's
    // positive key. This tells the two apart: 3 + 2 + 2 = 7 members and 3 grouped rows.
    EXPECT_EQ(value("SELECT COUNT(*) FROM EDITASCA WHERE CODICEINTRAGGRUPP < 0"), "3") << "three grouped rows";
    EXPECT_FALSE(seconda.comunicazione().isVisible());
}

TEST_F(RaggruppamentoTest, TwoSessionsCannotGroupTheSameInstalments)
{
    righe({{501, "0001", "E1", 0, 10}, {502, "0001", "E2", 0, 20}});
    // The lock is on the live rows in SCADCLI, so the two keys must exist there as well as in the
    // editing table.
    testing_support::exec(fixture.archive().database(),
                          "INSERT INTO SCADCLI (CODICEINTERNO, CODICEPERSONA, NUMERODOCUMENTO) VALUES (501, '0001', 'E1')");
    testing_support::exec(fixture.archive().database(),
                          "INSERT INTO SCADCLI (CODICEINTERNO, CODICEPERSONA, NUMERODOCUMENTO) VALUES (502, '0001', 'E2')");
    // A second data module on the same session object is enough to play the other user: its lock
    // is enough to make the grouping through the first module fail.
    TDataModuleScadPagF altro(fixture.session());
    ASSERT_TRUE(altro.CheckLockEditaScaCli("9", true)) << "another editing session holds the live rows";
    fixture.session().IBTransaction1().restart();
    RaggruppamentoScadenze raggruppamento(*dati, 9, 0);
    // A try block instead of a throw assertion, so that the text shown to the user can be compared
    // too.
    try {
        raggruppamento.raggruppa({501, {502}});
        FAIL() << "the rows are another session's";
    } catch (const ErroreOperazione& errore) {
        EXPECT_EQ(errore.message(), "Attenzione: le scadenze della sessione sono in uso da parte di un altro utente");
    }
    EXPECT_EQ(value("SELECT COUNT(*) FROM EDITASCA"), "2");
    altro.CheckLockEditaScaCli("9", false);
    // The same object succeeds once the lock is released, so the refused attempt left nothing
    // behind that blocks it. The result is the key of the new row.
    EXPECT_GT(raggruppamento.raggruppa({501, {502}}), 0);
}

// Needs no fixture, as the form is built without a session.
TEST(ComunicazioneForm, ShowsItsLineAndProgressAndTakesTheStop)
{
    TComunicazioneForm comunicazione;
    EXPECT_EQ(comunicazione.windowTitle(), "Comunicazione");
    comunicazione.mostra("Calcolo anteprima in corso");
    EXPECT_TRUE(comunicazione.isVisible());
    comunicazione.impostaPasso(1, 3);
    // The percentage is rounded, not cut: 1 of 3 is 33.3 and gives 33, while 2 of 3 is 66.7 and
    // gives 67.
    EXPECT_EQ(comunicazione.BarraAvanzamento->value(), 33);
    comunicazione.impostaPasso(2, 3);
    EXPECT_EQ(comunicazione.BarraAvanzamento->value(), 67);
    EXPECT_FALSE(comunicazione.annullata());
    comunicazione.BtnAnnulla->click();
    // The button only sets a flag that the running work has to ask for; the window is closed
    // separately by chiudi.
    EXPECT_TRUE(comunicazione.annullata());
    comunicazione.chiudi();
    EXPECT_FALSE(comunicazione.isVisible());
}

TEST_F(RaggruppamentoTest, TheWindowsWorkOnAnEditingSessionOfTheDemoArchive)
{
    demo::DemoSize dimensione;
    dimensione.clienti = 40;
    dimensione.fornitori = 5;
    dimensione.scadenze = 300;
    dimensione.registrazioni = 20;
    demo::fillDemoArchive(fixture.archive().database(), dimensione);
    // Copies the live instalments into editing session 1, using the key as row number to keep it
    // unique. CODICEINTRAGGRUPP is not among the copied columns, so a negative value found later
    // comes from the grouping made in this test.
    testing_support::exec(fixture.archive().database(),
                          "INSERT INTO EDITASCA (CODICESESSIONE, NRIGA, CODICEINTERNO, DATADOCUMENTO, NUMERODOCUMENTO, "
                          "LINEADOCUMENTO, CODICEPERSONA, NUMERORATA, TOTALERATE, DATASCADENZA, IMPORTORATA, IMPORTODOCUMENTO, "
                          "TIPODOC, CODICEPAGAMENTO, TIPOPAGAMENTO, CODICENSBANCA, EMESSARICHIESTAPAGAMENTO, PAGATO, "
                          "CONTABILIZZATO, RAGGRUPPATO) SELECT 1, CODICEINTERNO, CODICEINTERNO, DATADOCUMENTO, NUMERODOCUMENTO, "
                          "LINEADOCUMENTO, CODICEPERSONA, NUMERORATA, TOTALERATE, DATASCADENZA, IMPORTORATA, IMPORTODOCUMENTO, "
                          "TIPODOC, CODICEPAGAMENTO, TIPOPAGAMENTO, CODICENSBANCA, EMESSARICHIESTAPAGAMENTO, PAGATO, "
                          "CONTABILIZZATO, RAGGRUPPATO FROM SCADCLI");
    fixture.session().IBTransaction1().restart();
    const QString righe = value("SELECT COUNT(*) FROM EDITASCA");
    ASSERT_GT(righe.toInt(), 0);

    TRaggTuttoForm tutto(nullptr, *dati);
    const bool proposte = tutto.CaricaAnteprima(1, 0);
    // How many groups the generated data gives is not fixed, so the return value is compared with
    // the list itself: true exactly when there is something to propose.
    EXPECT_EQ(proposte, !tutto.proposte().empty());
    EXPECT_EQ(tutto.Griglia->rowCount(), static_cast<int>(tutto.proposte().size()));
    for (const TRaggScadenze& gruppo : tutto.proposte()) {
        ArrayOfInteger compatibili;
        dati->TrovaScadenzeRaggruppabili(1, gruppo.principale, compatibili);
        // Only membership is checked, unlike the equality used on the small fixed data. An
        // instalment goes into one group at most, so the compatible list may be longer than the
        // group.
        for (int32_t chiave : gruppo.altre)
            EXPECT_NE(std::find(compatibili.begin(), compatibili.end(), chiave), compatibili.end()) << gruppo.principale;
    }
    if (proposte) {
        tutto.Griglia->invertiSelezione(0);
        fixture.messages().answerYes();
        tutto.BtnOk->click();
        // If the window refuses, its warnings are printed with the failure, since the generated
        // data alone wouldn't tell why.
        EXPECT_EQ(tutto.result(), QDialog::Accepted) << fixture.messages().texts(Kind::Warning).join("|").toStdString();
        EXPECT_EQ(value("SELECT COUNT(*) FROM EDITASCA WHERE CODICEINTRAGGRUPP < 0"), "1");
    }

    // These windows read the same session after the grouping, so they also have to cope with a
    // grouped row when one was made.
    TEdBancForm banche(nullptr, *dati, 1, 0);
    EXPECT_GT(banche.GrigliaScadenze->rowCount(), 0);
    EXPECT_GT(banche.GrigliaTotali->rowCount(), 0);
    banche.BtnCancel->click();
    TProponiNsBancForm proposta(nullptr, *dati, 1, 0);
    EXPECT_TRUE(proposta.MemoRiepilogo->toPlainText().startsWith("Scadenze sessione interrogazione: "));
}

// A long run killed in the middle: one transaction, nothing of it stays,
// and the archive opens and agrees with itself after.
TEST(RaggruppamentoInterrottoTest, AKilledRunLeavesTheSessionAsItWas)
{
    VARTEM_REQUIRE_TEST_SERVER(server);
    const QString nome = testing_support::uniqueServerDatabase(server, "raggruppamento");
    {
        db::Database archivio;
        schema::createArchive(archivio, nome);
        // 200 customers with two instalments each on the same due date
        db::Transaction riempimento(archivio);
        riempimento.start();
        db::Query::executeImmediate(riempimento,
                              "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 400) DO BEGIN "
                              "INSERT INTO EDITASCA (CODICESESSIONE, NRIGA, CODICEINTERNO, DATADOCUMENTO, NUMERODOCUMENTO, "
                              "LINEADOCUMENTO, CODICEPERSONA, NUMERORATA, DATASCADENZA, IMPORTORATA, TIPODOC, "
                              "CODICEBANCAAPPOGGIO, CODICENSBANCA) VALUES (9, :I, :I + 1, '2026-03-01', :I, 'NO LINEA', "
                              "'C' || MOD(:I, 200), 1, '2026-04-30', 10, 0, 4, 1); I = I + 1; END END");
        // keys of the live instalments come from their generator
        db::Query::executeImmediate(riempimento, "SET GENERATOR CODICEINTERNOSCADCLICOUNTER TO 400");
        riempimento.commit();
    }
    QTemporaryDir host;
    testing_support::installTestUserDatabase(host.path());
    QProcess programma;
    programma.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The helper program is looked for beside the test binary. It gets the user folder, the
    // database, the editing session and the step at which to report, here 150 of 200 groupings.
    programma.start(QDir(QCoreApplication::applicationDirPath()).filePath("test_raggruppa_interrotto"),
                    {host.path(), nome, "9", "150"});
    ASSERT_TRUE(programma.waitForStarted(10000));
    QString riga;
    // Waits for a whole line, not just some output. The wait ends if the program exits or stays
    // silent for 60 seconds; the line read is then empty and the assertion fails instead of
    // hanging.
    while (!programma.canReadLine() && programma.waitForReadyRead(60000)) {
    }
    riga = QString::fromLocal8Bit(programma.readLine()).trimmed();
    ASSERT_EQ(riga, "PASSO 150") << "149 groupings written, not committed";
    // The program gets no chance to commit or roll back, so it is left to the database to discard
    // the open transaction.
    programma.kill();
    ASSERT_TRUE(programma.waitForFinished(10000));
    testing_support::validaArchivio(nome);

    db::Database archivio;
    db::ConnectionParams parametri;
    parametri.name = nome;
    archivio.connect(parametri);
    EXPECT_EQ(testing_support::value(archivio, "SELECT COUNT(*) FROM EDITASCA"), "400");
    // COALESCE is needed because the fill leaves both columns unset, and a comparison with NULL
    // would not count the row.
    EXPECT_EQ(testing_support::value(archivio, "SELECT COUNT(*) FROM EDITASCA WHERE COALESCE(RAGGRUPPATO, 0) <> 0 OR "
                                               "COALESCE(CODICEINTRAGGRUPP, 0) <> 0"),
              "0");
    // and the run made again from the archive as it is groups every customer
    ScriptedMessageService messaggi;
    // The owner must stay alive while the reference, the data module and the grouping object use
    // it. Declared in this order, they are destroyed the other way round, with the message service
    // last.
    const auto sessioneServer = testing_support::sessioneSuArchivio(host.path(), nome, messaggi);
    TTabXForm& sessione = *sessioneServer;
    TDataModuleScadPagF scadenze(sessione);
    RaggruppamentoScadenze raggruppamento(scadenze, 9, 0);
    const auto proposta = raggruppamento.proponi();
    ASSERT_EQ(proposta->gruppi.size(), 200u);
    int32_t fallito = 0;
    // An empty callback is accepted: the run then goes through without reporting progress or being
    // stopped.
    ASSERT_TRUE(raggruppamento.raggruppaTutti(proposta->gruppi, {}, &fallito));
    // Read through the separate connection opened after the kill, so the 400 members, two for each
    // of 200 customers, show that the run was committed.
    EXPECT_EQ(testing_support::value(archivio, "SELECT COUNT(*) FROM EDITASCA WHERE RAGGRUPPATO = 1"), "400");
}
