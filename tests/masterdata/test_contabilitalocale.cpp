// A company keeping its books in the tables of the work folder: the
// customer window's balance and ledger read that chart and journal, and the
// ledger opens through the suite's ledger library.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>

#include "db/transaction.h"
#include "framework/windows/kzrgrid.h"
#include "masterdata/windows/clientiform.h"
#include "masterdata/windows/elabcliforform.h"
#include "masterdata/core/datamodulevartem.h"
#include "session/core/messageservice.h"
#include "support/tabellaparadoxdiprova.h"
#include "support/testsession.h"

using testing_support::CampoParadox;
using testing_support::scriviTabellaParadox;
using Kind = ScriptedMessageService::Kind;

namespace {

// Column layouts for the tables the tests write, and each row lists its values in the same order.
// The account column takes 11 characters, exactly the length of "05001000001".
const std::vector<CampoParadox> kPiano{{"Codice", 'A', 11}, {"Descrizione", 'A', 40}, {"Tipo", 'I'}};
const std::vector<CampoParadox> kTestate{{"CodiceInterno", 'I'}, {"Esercizio", 'A', 1}};
// CodiceRegistrazione points at CodiceInterno in kTestate, so a line gets its year from its
// header.
const std::vector<CampoParadox> kRighe{{"CodiceRegistrazione", 'I'}, {"Conto", 'A', 11}, {"DareAvere", 'A', 1},
                                       {"ImportoTotale", 'N'}, {"Imposta", 'N'}, {"CodiceIva", 'I'}};

// The customer lives in the archive database, while the chart and journal are files under lavoro.
// Members are destroyed in reverse order, so dataModule goes before the session it was built on.
class ContabilitaLocaleTest : public ::testing::Test {
protected:
    testing_support::TestSession fixture;
    QTemporaryDir lavoro;
    std::unique_ptr<TDataModuleVartem> dataModule;

    void SetUp() override
    {
        testing_support::exec(fixture.archive().database(),
                              "INSERT INTO CLIENTI (CODICE, RAGSOC, CONTO) VALUES ('0001', 'Rossi S.r.l.', '05001000001')");
        // The session reads a snapshot, so without the restart it would miss the customer just
        // inserted.
        fixture.session().IBTransaction1().restart();
        // The work folder has to be set before the tests open a form, because the books are looked
        // up below it.
        fixture.session().Inserisci("SFT", "LavoroDir", "1", "", "", "", "", lavoro.path(), "");
        dataModule = std::make_unique<TDataModuleVartem>(fixture.session());
        dataModule->SettaValoreTabX("ModoContabScad", "0", false);
    }
    QString file(const char* relativo) const { return lavoro.filePath(relativo); }
    void pianoConRossi() { scriviTabellaParadox(file("PCONTI/PCONTI.DB"), kPiano, {{"05001000001", "Rossi S.r.l.", 3}}); }
    std::unique_ptr<TClientiForm> suRossi()
    {
        auto form = std::make_unique<TClientiForm>(*dataModule);
        form->show();
        // Both buttons act on the customer selected in the grid. EXPECT is used because ASSERT
        // cannot appear in a function that returns a value.
        EXPECT_TRUE(form->Griglia->posiziona("CODICE", "0001"));
        return form;
    }
};

// No journal is written here, so a message about the chart also shows that the chart is checked
// before the journal.
TEST_F(ContabilitaLocaleTest, TheChartOfTheWorkFolderDecidesBeforeAnythingIsRead)
{
    // Only the start of each message is compared, enough to tell a missing file (file ") from an
    // unreadable one.
    struct Caso {
        const char* nome;
        std::function<void()> prepara;
        Kind tipo;
        QString inizio;
    };
    const Caso casi[] = {
        {"no chart", [] {}, Kind::Error, "Impossibile accedere al piano dei conti:\rfile \""},
        {"not a table", [&] {
             // Opening a QFile for writing does not create its folder, and the previous case left
             // none behind.
             QDir().mkpath(file("PCONTI"));
             QFile f(file("PCONTI/PCONTI.DB"));
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(QByteArray(3000, 'x'));
         },
         Kind::Error, "Impossibile accedere al piano dei conti:\r\""},
        {"account missing",
         [&] { scriviTabellaParadox(file("PCONTI/PCONTI.DB"), kPiano, {{"05001000002", "Verdi", 3}}); },
         Kind::Warning, "Conto \"05001000001\" non trovato nel piano dei conti"},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        // Each case starts without a chart left by the one before. On the first round there is
        // nothing to remove, which is fine.
        QFile::remove(file("PCONTI/PCONTI.DB"));
        caso.prepara();
        auto form = suRossi();
        // Cleared after the form is open, so the count below covers just the two clicks.
        fixture.messages().clear();
        form->BtnSaldo->click();
        form->BtnPartitario->click();
        const QStringList testi = fixture.messages().texts(caso.tipo);
        ASSERT_EQ(testi.size(), 2) << fixture.messages().texts().join('|').toStdString();
        for (const QString& testo : testi)
            EXPECT_TRUE(testo.startsWith(caso.inizio)) << testo.toStdString();
        EXPECT_EQ(form->LabelSaldo->text(), QString()) << "no balance shown";
    }
}

TEST_F(ContabilitaLocaleTest, TheBalanceSumsTheCurrentYearsLinesOfTheAccount)
{
    pianoConRossi();
    scriviTabellaParadox(file("PNOTA/PNOTA.DB"), kTestate, {{1, "C"}, {2, "C"}, {3, "P"}, {4, "C"}});
    scriviTabellaParadox(file("PNOTA/PNOTAMOV/PNOTAMOV.DB"), kRighe,
                         {
                             {1, "05001000001", "D", 1220.0, 220.0, 0},    // total
                             {2, "05001000001", "D", 1220.0, 220.0, 22},   // the tax, with a VAT code
                             {2, "05001000001", "A", 100.0, QVariant(), 0},
                             {3, "05001000001", "D", 5000.0, 0.0, 0},      // last year
                             {4, "28001000001", "D", 700.0, 0.0, 0},       // another account
                         });
    auto form = suRossi();
    form->BtnSaldo->click();
    EXPECT_TRUE(fixture.messages().texts().isEmpty()) << fixture.messages().texts().join('|').toStdString();
    EXPECT_EQ(form->LabelSaldo->text(), "1.340,00 in Dare");

    // The form stays open while the table is rewritten, so this also checks that each click reads
    // the files again. The amount has no sign; the side carries it.
    scriviTabellaParadox(file("PNOTA/PNOTAMOV/PNOTAMOV.DB"), kRighe, {{1, "05001000001", "A", 10.5, 0.0, 0}});
    form->BtnSaldo->click();
    EXPECT_EQ(form->LabelSaldo->text(), "10,50 in Avere");
    scriviTabellaParadox(file("PNOTA/PNOTAMOV/PNOTAMOV.DB"), kRighe,
                         {{1, "05001000001", "A", 10.5, 0.0, 0}, {2, "05001000001", "D", 10.5, 0.0, 0}});
    form->BtnSaldo->click();
    EXPECT_EQ(form->LabelSaldo->text(), "0,00 in ") << "equal totals: no side";

    // The lines table stays in place, so the error comes from the missing headers alone.
    QFile::remove(file("PNOTA/PNOTA.DB"));
    fixture.messages().clear();
    form->BtnSaldo->click();
    ASSERT_EQ(fixture.messages().texts(Kind::Error).size(), 1);
    EXPECT_TRUE(fixture.messages().texts(Kind::Error).first().startsWith("Impossibile accedere alla prima nota:\rfile \""));
}

TEST_F(ContabilitaLocaleTest, TheLedgerOpensThroughTheLedgerLibraryOrSaysWhatIsMissing)
{
    // The ledger button checks the chart of the work folder first, so the account must exist there
    // although the entry below goes into the archive.
    pianoConRossi();
    testing_support::exec(fixture.archive().database(),
                          "INSERT INTO PNOTA (CODICEINTERNO, DATAREGISTRAZIONE, NREGISTRAZIONE) VALUES (1, '2026-03-10', 1)");
    testing_support::exec(fixture.archive().database(), "INSERT INTO PNOTAMOV (CODICEREGISTRAZIONE, NRIGA, CONTO, DAREAVERE, "
                                                        "IMPORTOTOTALE) VALUES (1, 1, '05001000001', 'D', 5)");
    auto form = suRossi();
    // the library is found beside the tests; it opens the user's own session
    fixture.session().ScriviParametroZentrel("Ditta di prova", "Archivio", fixture.archive().path());
    // Environment variables belong to the whole process, so they are unset at the end to keep
    // later tests unaffected.
    qputenv("VARTEM_CARTELLA_PROGRAMMA", QFile::encodeName(fixture.hostFolder()));
    MessageService::setCurrent(&fixture.messages());
    QString intestazione;
    // Stays -1 if the window or its tab bar is not found, which cannot pass for page 2.
    int pagina = -1;
    // A std::function, because the lambda calls itself by name. The count is captured by value
    // since the parameter is gone when the timer fires.
    std::function<void(int)> attendi = [&](int tentativi) {
        QTimer::singleShot(10, [&, tentativi] {
            QWidget* finestra = QApplication::activeModalWidget();
            // The class is compared by name, as no header included here declares it.
            if (finestra && QByteArray(finestra->metaObject()->className()) == "TPartitaForm") {
                for (QLabel* l : finestra->findChildren<QLabel*>())
                    if (l->text().startsWith("Partitario: "))
                        intestazione = l->text();
                if (auto* schede = finestra->findChild<QTabBar*>())
                    pagina = schede->currentIndex();
                // Closing the window ends its modal loop and lets the click below return.
                finestra->close();
            } else if (tentativi > 0) {
                attendi(tentativi - 1);
            }
        });
    };
    // Armed before the click, which blocks while the window is open. 300 retries at 10 ms wait
    // about three seconds.
    attendi(300);
    form->BtnPartitario->click();
    EXPECT_EQ(pagina, 2) << "the ledger page";
    EXPECT_EQ(intestazione, "Partitario: 05001000001 ") << "an account of the other chart, not described in the archive";
    EXPECT_TRUE(fixture.messages().texts().isEmpty()) << fixture.messages().texts().join('|').toStdString();

    // No timer is armed this time: the click must end with a message and open no window.
    qputenv("VARTEM_CARTELLA_LIBRERIE", "/nessuna/cartella");
    form->BtnPartitario->click();
    qunsetenv("VARTEM_CARTELLA_LIBRERIE");
    // The current service must not keep pointing at the fixture's messages, which die with the
    // test.
    MessageService::setCurrent(nullptr);
    qunsetenv("VARTEM_CARTELLA_PROGRAMMA");
    EXPECT_EQ(fixture.messages().texts(Kind::Error), QStringList{"Non trovato il file libKolvat.so"});
}

} // namespace

// The suppliers' counter-accounts imported for books kept in the work
// folder: the accounts are those of the folder's chart, not the archive's.
TEST_F(ContabilitaLocaleTest, TheCounterAccountImportReadsTheChartOfTheWorkFolder)
{
    for (const char* sql : {"INSERT INTO FORNITO (CODICE, RAGSOC) VALUES ('000123', 'Alfa')",
                            "INSERT INTO FORNITO (CODICE, RAGSOC) VALUES ('000124', 'Beta')",
                            "INSERT INTO PCONTI (CODICE, MASTRO, CONTO, SOTTOCONTO, TIPO) VALUES ('99001000012', '99', '001', '000012', 3)"})
        testing_support::exec(fixture.archive().database(), QString::fromLatin1(sql));
    scriviTabellaParadox(file("PCONTI/PCONTI.DB"), kPiano,
                         {{"25001000012", "Fornitori merci", 3}, {"26001000013", "Servizi", 3}, {"27001000013", "Servizi esteri", 3}});
    QFile righe(file("contropartite.csv"));
    ASSERT_TRUE(righe.open(QIODevice::WriteOnly));
    righe.write("FORNITORE;CONTO\r\nxx000123;00100012\r\nxx000124;00100013\r\nxx000124;00100099\r\n");
    righe.close();

    TElabCliForForm finestra(*dataModule);
    finestra.EditFile->setText(file("contropartite.csv"));
    fixture.messages().answerYes();   // "Acquisire il file?"
    fixture.messages().answerYes();   // write the good line alone
    finestra.BtnAcquisisci->click();
    EXPECT_EQ(finestra.MemoRiepilogoContropartite->toPlainText(),
              "Riga 3: Conto presente con più mastri (00100013)\nRiga 4: Conto non trovato (00100099)");
    EXPECT_EQ(testing_support::value(fixture.archive().database(),
                                     "SELECT LIST(CODICE || '=' || CONTROPARTITAABITUALE) FROM FORNITO WHERE CONTROPARTITAABITUALE IS NOT NULL"),
              "000123=25001000012")
        << "the folder's account, not the archive's 99001000012";

    // a chart that cannot be read stops the import before anything is written
    QFile::remove(file("PCONTI/PCONTI.DB"));
    fixture.messages().clear();
    fixture.messages().answerYes();
    finestra.BtnAcquisisci->click();
    EXPECT_EQ(fixture.messages().texts(Kind::Error), QStringList{"Elaborazione fallita"});
    EXPECT_TRUE(finestra.MemoRiepilogoContropartite->toPlainText().startsWith(
        "Impossibile accedere al piano dei conti della cartella di lavoro: "))
        << finestra.MemoRiepilogoContropartite->toPlainText().toStdString();
}
