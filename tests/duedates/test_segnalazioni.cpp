#include <gtest/gtest.h>

#include <dlfcn.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "accounting/windows/campocodicedescritto.h"
#include "common/errors.h"
#include "db/query.h"
#include "db/transaction.h"
#include "duedates/core/datamodulescadpagf.h"
#include "duedates/core/interrogazioniscadenze.h"
#include "duedates/windows/intscadform.h"
#include "duedates/windows/intscadframes.h"
#include "duedates/windows/mailscadcliform.h"
#include "duedates/core/segnalazioniscadenze.h"
#include "framework/windows/kzrgrid.h"
#include "framework/windows/modellogriglia.h"
#include "support/finestramodale.h"
#include "support/testsession.h"

using Kind = ScriptedMessageService::Kind;

namespace {

// The position of a name here is the index that valoreDi() receives, so both lists must keep the
// same order and length.
const QStringList kColonne = {"CODICEINTERNO", "DATASCADENZA", "IMPORTORATA", "NOTE"};

QString valoreDi(int colonna)
{
    // The value for NOTE itself contains a placeholder: it must come out as typed, which proves
    // that inserted values are not scanned again.
    return QStringList{"7", "30/04/2026", "1234,5", "vedi <DATASCADENZA>"}.at(colonna);
}

// Runs `azione` on the contacts window of the contacts library once it is
// the modal window on top.
void suFinestraContatti(std::function<void(QDialog&, QTableWidget&)> azione, int tentativi = 300)
{
    // The timer fires inside the event loop of the modal window, so this must be called before the
    // window opens. It looks again every 10 ms, about 3 seconds with the default 300 retries, then
    // gives up without running `azione`; callers notice because their result variables keep the
    // initial -1.
    QTimer::singleShot(10, [azione, tentativi] {
        auto* finestra = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        auto* contatti = finestra ? finestra->findChild<QTableWidget*>(QStringLiteral("Contatti")) : nullptr;
        // Another modal window, such as the reminder window, may be on top first. Only one holding
        // a table with the object name "Contatti" counts.
        if (contatti) {
            azione(*finestra, *contatti);
            return;
        }
        if (tentativi > 0)
            suFinestraContatti(azione, tentativi - 1);
    });
}

QString libreriaContatti()
{
    // The path starts from the folder of the test executable, not from the working directory.
    return QDir(QCoreApplication::applicationDirPath()).filePath("../lib/libHarbex.so");
}

} // namespace

TEST(SegnapostoTest, PlaceholdersOfColumnsAreFilledOnceAndTheOthersStayAsTyped)
{
    struct Caso {
        const char* testo;
        const char* compilato;
        QStringList ignoti;
    };
    // Names match by exact case, and an unknown name is reported once even if repeated. Text with
    // a blank between the brackets, such as <IMPORTO RATA> or "< b >", is neither filled nor
    // reported. In <<IMPORTORATA>> only the inner pair is replaced, which leaves <1234,5>.
    const Caso casi[] = {
        {"Rata <CODICEINTERNO> di euro <IMPORTORATA> al <DATASCADENZA>", "Rata 7 di euro 1234,5 al 30/04/2026", {}},
        {"<IMPORTORATA>+<IMPORTORATA>", "1234,5+1234,5", {}},
        {"in minuscolo <importorata>", "in minuscolo <importorata>", {"<importorata>"}},
        {"<RAGSOC> e <RAGSOC>, <IMPORTO RATA>", "<RAGSOC> e <RAGSOC>, <IMPORTO RATA>", {"<RAGSOC>"}},
        {"se a < b > c", "se a < b > c", {}},
        {"<<IMPORTORATA>>", "<1234,5>", {}},
        {"<NOTE>", "vedi <DATASCADENZA>", {}},
        {"", "", {}},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.testo);
        EXPECT_EQ(segnaposto::compila(caso.testo, kColonne, valoreDi), caso.compilato);
        EXPECT_EQ(segnaposto::nonRiconosciuti(caso.testo, kColonne), caso.ignoti);
    }
}

// Reminder runs over the customer due dates of saved query 1.
class SegnalazioniTest : public ::testing::Test {
protected:
    // Declared before `scadenze` so that it is destroyed after it: the data module is built on
    // this session.
    testing_support::TestSession fixture;
    std::unique_ptr<TDataModuleScadPagF> scadenze;

    void SetUp() override
    {
        exec("INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('0001', 'Rossi S.r.l.')");
        exec("INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('0002', 'Bianchi')");
        // Due date i has document Fi and falls on April 10+i, so 1 is due on the 11th and 10 on
        // the 20th. Odd ones go to customer 0001 and even ones to 0002, except 4, which has no
        // customer; 0002 is therefore left with 2, 6, 8 and 10. The first amount has decimals to
        // exercise number formatting.
        for (int i = 1; i <= 10; ++i)
            exec(QStringLiteral("INSERT INTO SCADCLI (CODICEINTERNO, DATADOCUMENTO, NUMERODOCUMENTO, CODICEPERSONA, NUMERORATA, "
                                "DATASCADENZA, IMPORTORATA, TIPODOC) VALUES (%1, '2026-02-01', 'F%1', %2, 1, '2026-04-%3', %4, 0)")
                     .arg(i)
                     .arg(i == 4 ? QStringLiteral("NULL") : i % 2 ? QStringLiteral("'0001'") : QStringLiteral("'0002'"))
                     .arg(10 + i)
                     .arg(i == 1 ? QStringLiteral("1234.50") : QString::number(100 * i)));
        exec("INSERT INTO INTSCAC (ID, TITOLO, TIPOREPORT, ORDINAMENTO, SELEZIONE, SELEZIONE1) VALUES (1, 'Aprile', 1, 0, 4, 2)");
        // Three placeholders name columns of the query; <datascadenza> (wrong case) and <SALDO> do
        // not, and must survive in the generated notes.
        exec("INSERT INTO FRASISEGNALAZSCAD (ID, TITOLO, DESCRIZIONE, TESTO) VALUES (1, 'Sollecito', 'Sollecito rata', "
             "'Gentile cliente, la rata del documento <NUMERODOCUMENTO> di euro <IMPORTORATA> scade il <DATASCADENZA>. "
             "<datascadenza> <SALDO>')");
        exec("INSERT INTO FRASISEGNALAZSCAD (ID, TITOLO, DESCRIZIONE, TESTO) VALUES (2, 'Vuoto', '', '')");
        exec("INSERT INTO LINCON (CODICE, DESCRIZIONE, COLORE) VALUES (3, 'SEGNALAZIONI', 255)");
        exec(QStringLiteral("INSERT INTO OPERATOR (CODICE, DESCRIZIONE) VALUES ('%1', 'Mario Operatore')").arg(fixture.session().GetNumUser()));
        // Restarted after the inserts, so that the session reads from a transaction opened when
        // the rows already exist.
        fixture.session().IBTransaction1().restart();
        scadenze = std::make_unique<TDataModuleScadPagF>(fixture.session());
        // the contacts library opens the user's archive itself
        fixture.session().ScriviParametroZentrel("Ditta di prova", "Archivio", fixture.archive().path());
        qputenv("VARTEM_CARTELLA_PROGRAMMA", QFile::encodeName(fixture.hostFolder()));
        // A folder that does not exist makes the contacts library unavailable by default. The test
        // that needs the library sets this variable again before opening its windows.
        qputenv("VARTEM_CARTELLA_LIBRERIE", "/nessuna/cartella");
    }
    void TearDown() override
    {
        // Environment variables belong to the whole process and would otherwise leak into the
        // tests that run next.
        qunsetenv("VARTEM_CARTELLA_PROGRAMMA");
        qunsetenv("VARTEM_CARTELLA_LIBRERIE");
    }

    void exec(const QString& sql) { testing_support::exec(fixture.archive().database(), sql); }
    QString value(const QString& sql) { return testing_support::value(fixture.archive().database(), sql); }

    IstruzioneScadenze istruzione()
    {
        db::Transaction lettura(fixture.archive().database());
        // Reads saved query 1 back from the archive and composes its SQL, as the reminder window
        // expects it. The result of leggi() is dereferenced unchecked, so the row inserted by
        // SetUp() must exist.
        const ArchivioInterrogazioni archivio(0, false);
        return archivio.ComponiSQLInterrogazione(*archivio.leggi(lettura, 1));
    }
    QString conteggi()
    {
        // Gives contacts/lists/list rows as one string, for example "10/1/10" after a full run.
        // RDB$DATABASE has exactly one row, so the outer SELECT yields one result.
        return value("SELECT (SELECT COUNT(*) FROM CONTATT) || '/' || (SELECT COUNT(*) FROM CONTATT_LISTE) || '/' || "
                     "(SELECT COUNT(*) FROM CONTATT_LISTE_DETT) FROM RDB$DATABASE");
    }
};

TEST_F(SegnalazioniTest, BadTitlesAndProfilesAreRefusedBeforeAnythingIsWritten)
{
    struct Caso {
        const char* titolo;
        const char* profilo;
        const char* avviso;
    };
    // Each case breaks one input and leaves the other good: no title, no profile, a profile that
    // is not a number, and a number with no row in FRASISEGNALAZSCAD.
    const Caso casi[] = {
        {"", "1", "E' necessario inserire un titolo operazione"},
        {"Solleciti", "", "E' necessario inserire un profilo segnalazione"},
        {"Solleciti", "uno", "E' necessario inserire un profilo segnalazione valido"},
        {"Solleciti", "99", "Attenzione: il profilo segnalazione indicato non è codificato"},
    };
    TMailScadCliForm finestra(nullptr, istruzione(), *scadenze);
    EXPECT_EQ(finestra.GridAnteprima->modello().rowCount(), 10);
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.avviso);
        // Messages pile up across calls; without this the second case would also find the first
        // one's warning.
        fixture.messages().clear();
        finestra.EditTitolo->setText(caso.titolo);
        finestra.Profilo->Edit->setText(caso.profilo);
        EXPECT_FALSE(finestra.genera());
        EXPECT_EQ(fixture.messages().texts(Kind::Warning), QStringList{caso.avviso});
        // The refusal must come before the confirmation request, so no question may have been
        // asked.
        EXPECT_TRUE(fixture.messages().texts(Kind::Question).isEmpty());
    }
    EXPECT_EQ(conteggi(), "0/0/0");
}

TEST_F(SegnalazioniTest, ARunWritesOneContactPerDueDateInOneNewList)
{
    TMailScadCliForm finestra(nullptr, istruzione(), *scadenze);
    finestra.EditTitolo->setText("Solleciti dell'aprile");
    finestra.Profilo->impostaCodice("1");
    EXPECT_EQ(finestra.EditDescrizioneProfilo->text(), "Sollecito rata");
    // The label ends with the unrecognised placeholders of the chosen profile, in the order of the
    // text, so the operator sees them before generating.
    EXPECT_TRUE(finestra.LabelSegnaposto->text().endsWith("<datascadenza>, <SALDO>")) << finestra.LabelSegnaposto->text().toStdString();
    // genera() asks for confirmation, so the answer has to be ready before the call.
    fixture.messages().answerYes();
    const std::optional<int> lista = finestra.genera();
    // Fatal on failure because the list id is dereferenced further down.
    ASSERT_TRUE(lista);
    EXPECT_EQ(fixture.messages().texts(Kind::Question),
              QStringList{"Generare i contatti di segnalazione per le 10 scadenze visualizzate in anteprima?"});
    EXPECT_EQ(fixture.messages().texts(Kind::Warning), QStringList{"Attenzione: file \"libHarbex.so\" mancante"})
        << "the contacts stay written";
    EXPECT_EQ(conteggi(), "10/1/10");
    // The apostrophe typed in the title is stored as an acute accent.
    EXPECT_EQ(value(QStringLiteral("SELECT TITOLO || '|' || OPERATORE FROM CONTATT_LISTE WHERE ID = %1").arg(*lista)),
              QStringLiteral("Solleciti dell´aprile|%1").arg(fixture.session().GetNumUser()));
    // in the query's order (due date), each with its own values
    EXPECT_EQ(value("SELECT NOTE FROM CONTATT C JOIN CONTATT_LISTE_DETT D ON D.CODICECONTATTO = C.CODICE ORDER BY D.ID ROWS 1"),
              "Gentile cliente, la rata del documento F1 di euro 1234,5 scade il 11/04/2026. <datascadenza> <SALDO>");
    // In SQL a NULL operand makes the whole concatenation NULL, so this comparison also proves
    // that none of these columns is empty. The contact's TITOLO comes from the profile's
    // DESCRIZIONE, not from the title typed for the list.
    EXPECT_EQ(value("SELECT LINEA || '|' || COLORE || '|' || OPERATORE || '|' || DESTINATARIO || '|' || CLIFOR || '|' || "
                    "CODICECLIFOR || '|' || RAGSOC || '|' || TITOLO || '|' || PRATICA || '|' || OP1 || '|' || OP2 || '|' || "
                    "CODICEDESTPERRAGG FROM CONTATT C JOIN CONTATT_LISTE_DETT D ON D.CODICECONTATTO = C.CODICE ORDER BY D.ID ROWS 1"),
              QStringLiteral("3|255|Mario Operatore|Mario Operatore|C|0001|Rossi S.r.l.|Sollecito rata|PRAUTO00000001|%1|%1|%1")
                  .arg(fixture.session().GetNumUser()));
    // COALESCE keeps the NULLs visible, since a bare concatenation would return NULL. CLIFOR stays
    // C even when the customer is missing.
    EXPECT_EQ(value("SELECT COALESCE(CODICECLIFOR, 'NULL') || '|' || COALESCE(RAGSOC, 'NULL') || '|' || CLIFOR FROM CONTATT "
                    "WHERE NOTE CONTAINING 'documento F4 '"),
              "NULL|NULL|C") << "a due date without customer";
    // A contact lasts one minute from a start without milliseconds, and its date and HH:MM text
    // must agree with that start; LPAD turns 9:05 into 09:05. All ten rows have to satisfy this.
    EXPECT_EQ(value("SELECT COUNT(*) FROM CONTATT WHERE DATEDIFF(SECOND FROM INIZIOCONTATTO TO FINECONTATTO) = 60 AND "
                    "EXTRACT(MILLISECOND FROM INIZIOCONTATTO) = 0 AND DATACONTATTO = CAST(INIZIOCONTATTO AS DATE) AND "
                    "ORACONTATTO = LPAD(EXTRACT(HOUR FROM INIZIOCONTATTO), 2, '0') || ':' || "
                    "LPAD(EXTRACT(MINUTE FROM INIZIOCONTATTO), 2, '0')"),
              "10");
}

TEST_F(SegnalazioniTest, EmptyProfileTextsAndMissingLineOrOperatorGiveNulls)
{
    exec("DELETE FROM LINCON");
    exec("DELETE FROM OPERATOR");
    TMailScadCliForm finestra(nullptr, istruzione(), *scadenze);
    finestra.EditTitolo->setText("Vuote");
    finestra.Profilo->impostaCodice("2");
    fixture.messages().answerYes();
    ASSERT_TRUE(finestra.genera());
    // The empty TESTO and DESCRIZIONE of profile 2 become NULL in NOTE and TITOLO. The deleted
    // line accounts for LINEA and COLORE, the deleted operator for OPERATORE and DESTINATARIO.
    EXPECT_EQ(value("SELECT COUNT(*) FROM CONTATT WHERE NOTE IS NULL AND TITOLO IS NULL AND LINEA IS NULL AND COLORE IS NULL AND "
                    "OPERATORE IS NULL AND DESTINATARIO IS NULL"),
              "10");
}

TEST_F(SegnalazioniTest, AFailedOrStoppedRunLeavesNothing)
{
    db::Transaction ddl(fixture.archive().database());
    ddl.start();
    db::Query::executeImmediate(ddl, "CREATE EXCEPTION E_GUASTO 'guasto simulato'");
    // Committed first because the triggers below, created in other transactions, refer to this
    // exception.
    ddl.commit();
    struct Caso {
        const char* trigger;
        const char* errore;
    };
    // The failures hit the three tables in turn. The first stops at the contact for F5, where the
    // blank after the number delimits it; the second lets four list rows in and fails on the
    // fifth, again due date 5; the third fails on the list itself, so its message names no due
    // date.
    const Caso casi[] = {
        {"CREATE TRIGGER T_GUASTO FOR CONTATT BEFORE INSERT AS BEGIN IF (NEW.NOTE CONTAINING 'F5 ') THEN EXCEPTION E_GUASTO; END",
         "Errore interno durante la creazione della segnalazione per la scadenza cod. int. 5:\r"},
        {"CREATE TRIGGER T_GUASTO FOR CONTATT_LISTE_DETT BEFORE INSERT AS BEGIN IF ((SELECT COUNT(*) FROM CONTATT_LISTE_DETT) = 4) "
         "THEN EXCEPTION E_GUASTO; END",
         "Errore interno durante la compilazione della lista contatti per la scadenza cod. int. 5:\r"},
        {"CREATE TRIGGER T_GUASTO FOR CONTATT_LISTE BEFORE INSERT AS BEGIN EXCEPTION E_GUASTO; END",
         "Errore interno durante la creazione della lista contatti segnalazioni:\r"},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.errore);
        db::Transaction t(fixture.archive().database());
        t.start();
        db::Query::executeImmediate(t, caso.trigger);
        t.commit();
        fixture.messages().clear();
        TMailScadCliForm finestra(nullptr, istruzione(), *scadenze);
        finestra.EditTitolo->setText("Guasto");
        finestra.Profilo->impostaCodice("1");
        fixture.messages().answerYes();
        EXPECT_FALSE(finestra.genera());
        ASSERT_EQ(fixture.messages().texts(Kind::Error).size(), 1);
        // Only the beginning is compared; what follows the carriage return is left free.
        EXPECT_TRUE(fixture.messages().texts(Kind::Error).front().startsWith(caso.errore)) << fixture.messages().texts(Kind::Error).front().toStdString();
        // In the first two cases rows had already been inserted when the trigger fired, so zero
        // counts mean that the whole run was rolled back.
        EXPECT_EQ(conteggi(), "0/0/0");
        db::Transaction via(fixture.archive().database());
        via.start();
        // Every case creates a trigger with this same name, so it must be gone before the next
        // one.
        db::Query::executeImmediate(via, "DROP TRIGGER T_GUASTO");
        via.commit();
    }
    // stopped by the operator after three due dates
    GenerazioneSegnalazioni generazione(fixture.session(), istruzione());
    // The callback receives the due dates done and the total, and returning false stops the run.
    // Here 1 and 2 let it continue and 3 ends it with RunAnnullata.
    EXPECT_THROW(generazione.genera("Fermata", *ProfiloSegnalazione::leggi(fixture.session(), 1),
                                    [](qint64 fatte, qint64 totale) {
                                        EXPECT_EQ(totale, 10);
                                        return fatte < 3;
                                    }),
                 GenerazioneSegnalazioni::RunAnnullata);
    EXPECT_EQ(conteggi(), "0/0/0");
}

TEST_F(SegnalazioniTest, TheManagementWindowRunsTheRemindersAndTheContactsLibraryShowsThem)
{
    // Replaces the missing folder set by SetUp() with the one that holds the built library.
    qputenv("VARTEM_CARTELLA_LIBRERIE", QFile::encodeName(QFileInfo(libreriaContatti()).absolutePath()));
    TIntScadForm form(fixture.session(), false, 0);
    form.aggiorna();
    ASSERT_TRUE(form.GridInterrogazioni->posiziona("ID", 1));
    int righeLista = -1;
    QString primaNota;
    // Armed before the click on BtnSegnalazMail, which opens the reminder window. The local
    // variables captured by reference outlive both nested windows.
    testing_support::quandoAperta<TMailScadCliForm>([&](TMailScadCliForm& finestra) {
        finestra.EditTitolo->setText("Aprile");
        finestra.Profilo->impostaCodice("1");
        fixture.messages().answerYes();
        // Armed before BtnGenera is clicked, because the contacts window opens during that click.
        // Closing both windows from here lets the nested calls return to the test.
        suFinestraContatti([&](QDialog& contatti, QTableWidget& griglia) {
            righeLista = griglia.rowCount();
            primaNota = griglia.item(0, 3)->text();
            contatti.reject();
            finestra.BtnChiudi->click();
        });
        finestra.BtnGenera->click();
    });
    form.Interrogazioni->BtnSegnalazMail->click();
    EXPECT_EQ(righeLista, 10);
    EXPECT_TRUE(primaNota.startsWith("Gentile cliente, la rata del documento F1 ")) << primaNota.toStdString();
    // A missing library would have left a warning, as in the run without it.
    EXPECT_TRUE(fixture.messages().texts(Kind::Warning).isEmpty()) << fixture.messages().texts(Kind::Warning).join('|').toStdString();

    // the customer's history, as the customer window asks for it
    void* libreria = dlopen(QFile::encodeName(libreriaContatti()).constData(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(libreria, nullptr) << dlerror();
    // The compiler cannot check this cast: the function type must match the exported function
    // exactly.
    auto storico = reinterpret_cast<int (*)(int, int, const char*)>(dlsym(libreria, "ShowContattiClienteFormE"));
    ASSERT_NE(storico, nullptr);
    int righeCliente = -1;
    // The call to `storico` below blocks while its window is open, so the action that closes it is
    // scheduled first.
    suFinestraContatti([&](QDialog& contatti, QTableWidget& griglia) {
        righeCliente = griglia.rowCount();
        contatti.reject();
    });
    EXPECT_EQ(storico(fixture.session().GetNumUser(), 0, "0002"), 1);
    EXPECT_EQ(righeCliente, 4) << "due dates 2, 6, 8 and 10";
    dlclose(libreria);
    form.close();
}

TEST_F(SegnalazioniTest, SupplierQueriesHaveNoReminders)
{
    // The last argument is 1 for supplier due dates, where the customer test passes 0. The click
    // must end with the message alone, so no window action is armed.
    TIntScadForm form(fixture.session(), false, 1);
    form.Interrogazioni->BtnSegnalazMail->click();
    EXPECT_EQ(fixture.messages().texts(Kind::Information), QStringList{"Funzione non disponibile per le scadenze fornitori"});
    form.close();
}

// "Profilo segnalaz." opens the lookup of the reminder profiles, and the
// chosen one fills the field with its texts.
TEST_F(SegnalazioniTest, TheProfileButtonOpensTheProfilesLookup)
{
    // the lookup library beside the tests
    const QByteArray librerie = qgetenv("VARTEM_CARTELLA_LIBRERIE");
    qputenv("VARTEM_CARTELLA_LIBRERIE", QFile::encodeName(QCoreApplication::applicationDirPath()));
    TMailScadCliForm finestra(nullptr, istruzione(), *scadenze);
    finestra.show();
    QString titolo;
    QTimer::singleShot(300, [&] {
        auto* ricerca = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!ricerca || ricerca == &finestra)
            return;
        titolo = ricerca->windowTitle();
        QTest::keyClicks(ricerca->findChild<QLineEdit*>(), "Sollec");
        QTest::keyClick(ricerca, Qt::Key_Return);
    });
    QTest::mouseClick(finestra.Profilo->Pulsante, Qt::LeftButton);
    qputenv("VARTEM_CARTELLA_LIBRERIE", librerie);
    EXPECT_TRUE(titolo.startsWith("Ricerca - Profili di segnalazione scadenze")) << titolo.toStdString()
                                                                                 << fixture.messages().texts().join(" | ").toStdString();
    EXPECT_EQ(finestra.Profilo->Edit->text(), "1");
    EXPECT_EQ(finestra.EditDescrizioneProfilo->text(), "Sollecito rata");
}
