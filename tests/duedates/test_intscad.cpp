#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QCoreApplication>
#include <QDir>
#include <QHeaderView>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

#include "accounting/windows/contpagform.h"
#include "accounting/windows/campocodicedescritto.h"
#include "accounting/windows/insolutidialoghi.h"
#include "accounting/windows/partitaedit1frame.h"
#include "accounting/windows/partitaform.h"
#include "common/errors.h"
#include "db/query.h"
#include "db/transaction.h"
#include "duedates/core/datamodulescadpagf.h"
#include "duedates/core/interrogazioniscadenze.h"
#include "duedates/windows/intscadform.h"
#include "duedates/windows/intscadframes.h"
#include "duedates/windows/raggruppform.h"
#include "duedates/core/sessioneeditazionescadenze.h"
#include "duedates/core/stampascadenze.h"
#include "schema/archiveschema.h"
#include "schema/demo/demoarchive.h"
#include "framework/windows/kzrgrid.h"
#include "framework/windows/modellogriglia.h"
#include "session/windows/editdata.h"
#include "support/comandosucopia.h"
#include "support/finestramodale.h"
#include "support/sessionesuarchivio.h"
#include "support/testsession.h"

using Kind = ScriptedMessageService::Kind;

namespace {

// Gives the text of a printed PDF, taken from the tool's standard output because "-" is passed as
// its output file. If pdftotext cannot be started the result is an empty string, so the callers'
// contains() checks fail rather than pass unnoticed.
QString pdfText(const QString& path)
{
    QProcess process;
    process.start("pdftotext", {"-layout", path, "-"});
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

// Three customers (one with an apostrophe), bank-receipt and transfer
// terms, five due dates:
//   key doc  customer  due date    amount  kind  terms  state
//   1   10   0001      31/03/2026  100     FT    3
//   2   11   0002      15/03/2026  200     FT    3
//   3   12   0001      30/04/2026   50     NC    3
//   4   13   0003      15/04/2026  300     FT    4      paid
//   5   14   0002      31/05/2026   80     FT    3      issued
class IntScadTest : public ::testing::Test {
protected:
    testing_support::TestSession fixture;

    void SetUp() override
    {
        exec("INSERT INTO CLIENTI (CODICE, RAGSOC, CITTA) VALUES ('0001', 'Rossi Mario', 'Bologna')");
        // The apostrophes are doubled for SQL. The long name also serves the print test, where it
        // has to be split over two lines.
        exec("INSERT INTO CLIENTI (CODICE, RAGSOC, CITTA) VALUES ('0002', 'D''Amico Forniture Industriali per l''Edilizia S.r.l.', 'Roma')");
        exec("INSERT INTO CLIENTI (CODICE, RAGSOC, CITTA) VALUES ('0003', 'Zeta', 'Milano')");
        exec("INSERT INTO PAGAMENT (CODICE, DESCRIZIONE, MODALITAPAGAMENTO) VALUES (3, 'Ri.Ba. 30 gg', 'MP12')");
        exec("INSERT INTO PAGAMENT (CODICE, DESCRIZIONE, MODALITAPAGAMENTO) VALUES (4, 'Bonifico', 'MP05')");
        exec("INSERT INTO TIPIPAG (CODICE, DESCRIZIONE) VALUES (3, 'Ri.Ba.')");
        // After the amount come document kind, payment terms, paid and issued. Key 3 is the only
        // credit note, key 4 the only paid one and the only one on terms 4, key 5 the only issued
        // one, so each selection can be told apart by the key it drops.
        scadenza(1, "10", "0001", "2026-03-31", 100, 0, 3, 0, 0);
        scadenza(2, "11", "0002", "2026-03-15", 200, 0, 3, 0, 0);
        scadenza(3, "12", "0001", "2026-04-30", 50, 1, 3, 0, 0);
        scadenza(4, "13", "0003", "2026-04-15", 300, 0, 4, 1, 0);
        scadenza(5, "14", "0002", "2026-05-31", 80, 0, 3, 0, 1);
        // Moves the generator past the keys written by hand, so that a key drawn from it cannot
        // meet 1 to 5.
        exec("SET GENERATOR CODICEINTERNOSCADCLICOUNTER TO 100");
        fixture.session().IBTransaction1().restart();
    }

    void exec(const QString& sql) { testing_support::exec(fixture.archive().database(), sql); }
    QString value(const QString& sql) { return testing_support::value(fixture.archive().database(), sql); }

    // Two values are fixed: payment type 3 and not yet posted. intRagg and raggruppato describe
    // grouping: a merged row carries the key of its grouped instalment and flag 1, the grouped
    // instalment itself carries -1 and flag 0. The defaults make a plain due date.
    void scadenza(int chiave, const char* documento, const char* cliente, const char* data, double importo, int tipoDoc,
                  int pagamento, int pagato, int emessa, int intRagg = 0, int raggruppato = 0)
    {
        exec(QStringLiteral("INSERT INTO SCADCLI (CODICEINTERNO, DATADOCUMENTO, NUMERODOCUMENTO, LINEADOCUMENTO, CODICEPERSONA, "
                            "NUMERORATA, DATASCADENZA, IMPORTORATA, TIPODOC, CODICEPAGAMENTO, TIPOPAGAMENTO, PAGATO, "
                            "EMESSARICHIESTAPAGAMENTO, CONTABILIZZATO, CODICEINTRAGGRUPP, RAGGRUPPATO, NOTE) VALUES (%1, "
                            "'2026-02-01', '%2', 'NO LINEA', '%3', 1, '%4', %5, %6, %7, 3, %8, %9, 0, %10, %11, 'nota %1')")
                 .arg(chiave)
                 .arg(QString::fromLatin1(documento), QString::fromLatin1(cliente), QString::fromLatin1(data))
                 .arg(importo)
                 .arg(tipoDoc)
                 .arg(pagamento)
                 .arg(pagato)
                 .arg(emessa)
                 .arg(intRagg)
                 .arg(raggruppato));
    }

    // A saved customer query with these criteria (SQL assignments).
    int interrogazione(const QString& titolo, const QString& criteri = {})
    {
        // Static, so the ids keep rising over the tests of one run, from 11 on. A test must use
        // the id returned here and not a fixed one.
        static int ultimo = 0;
        const int id = ++ultimo + 10;
        // Selections 4 and 2 restrict nothing: a query saved without further criteria finds the
        // paid, the issued and the credit-note rows too. The title goes into the SQL as it is, so
        // it must not contain an apostrophe.
        exec(QStringLiteral("INSERT INTO INTSCAC (ID, TITOLO, TIPOREPORT, ORDINAMENTO, SELEZIONE, SELEZIONE1) VALUES (%1, '%2', 1, 0, 4, 2)")
                 .arg(id)
                 .arg(titolo));
        if (!criteri.isEmpty())
            exec(QStringLiteral("UPDATE INTSCAC SET %1 WHERE ID = %2").arg(criteri).arg(id));
        fixture.session().IBTransaction1().restart();
        return id;
    }

    // Runs the composed statement as the window would get it and joins the keys in the order they
    // arrive, so one string checks both what matches and how it is sorted. The values are bound by
    // lega() after the query is prepared with the SQL and before it is executed.
    QString chiavi(const InterrogazioneScadenze& q, bool storico = false)
    {
        const ArchivioInterrogazioni archivio(0, storico);
        const IstruzioneScadenze istruzione = archivio.ComponiSQLInterrogazione(q);
        db::Transaction lettura(fixture.archive().database(), db::TransactionOptions::readOnlyReadCommitted());
        lettura.start();
        db::Query query(lettura, istruzione.sql);
        istruzione.lega(query);
        query.execute();
        QStringList trovate;
        while (query.next())
            trovate << query.field(QStringLiteral("CODICEINTERNO")).asString();
        return trovate.join(',');
    }

    // The accounts and the payment causal 1 ("Bonifico") of a collection.
    void causaleIncasso()
    {
        // The chain a posting needs: payment causal 1 names accounting causal 5, which names the
        // bank account, and the customers get an account of their own. Tests call this before they
        // open the window that posts.
        exec("INSERT INTO PCONTI (CODICE, TIPO, DESCRIZIONE) VALUES ('30001000001', 3, 'Banca')");
        exec("INSERT INTO PCONTI (CODICE, TIPO, DESCRIZIONE) VALUES ('05001000001', 3, 'Clienti')");
        exec("UPDATE CLIENTI SET CONTO = '05001000001'");
        exec("INSERT INTO CAUSALI (CODICE, DESCRIZIONE, CLIENTE, CONTO1, DA1) VALUES (5, 'Incasso', 1, '30001000001', 'D')");
        exec("INSERT INTO CAUPAGC (ID, TITOLO, CAUSALECONTABILE, RIPDATANUM, RIPDATANUMDESC) VALUES (1, 'Bonifico', 5, 1, 1)");
    }

    // The window on the query, with its session open.
    void apriSessione(TIntScadForm& form, int id)
    {
        // The list has to be loaded first, or posiziona() has no row to find.
        form.aggiorna();
        // A failed ASSERT here leaves only this helper and the calling test goes on, so later
        // failures in a test may be mere results of this one.
        ASSERT_TRUE(form.GridInterrogazioni->posiziona("ID", QVariant(qlonglong(id))));
        // Answers the question on how many due dates were found. Tests that look at the questions
        // afterwards must count this one or clear the messages.
        fixture.messages().answerYes();
        form.editaScadenze();
        ASSERT_TRUE(form.sessioneAperta()) << fixture.messages().texts().join(" | ").toStdString();
    }
};

TEST_F(IntScadTest, TheQueryStatementFollowsEveryCriterionAndOrder)
{
    // attese lists the keys in the order the statement must return them.
    struct Caso {
        const char* nome;
        std::function<void(InterrogazioneScadenze&)> criteri;
        const char* attese;
    };
    // The default order is the due date: 15/03, 31/03, 15/04, 30/04, 31/05 give 2,1,4,3,5. Date
    // limits are inclusive, since 30/04 as the end keeps key 3 while 20/03 as the start drops key
    // 2. The documents are all dated 01/02/2026, so a start one day later finds nothing. The
    // customer code with a quote must be compared as plain text and so matches no customer.
    const Caso casi[] = {
        {"no criteria", [](InterrogazioneScadenze&) {}, "2,1,4,3,5"},
        {"due dates", [](auto& q) { q.scadenzaInizio = QDate(2026, 3, 20); q.scadenzaFine = QDate(2026, 4, 30); }, "1,4,3"},
        {"document dates", [](auto& q) { q.documentoInizio = QDate(2026, 2, 2); }, ""},
        {"customer", [](auto& q) { q.codiceCliFor = "0002"; }, "2,5"},
        {"customer with a quote", [](auto& q) { q.codiceCliFor = "0002' OR '1'='1"; }, ""},
        {"terms", [](auto& q) { q.pagamento = 4; }, "4"},
        {"invoices only", [](auto& q) { q.selezione1 = 0; }, "2,1,4,5"},
        {"credit notes only", [](auto& q) { q.selezione1 = 1; }, "3"},
        {"not issued", [](auto& q) { q.selezione = 1; }, "2,1,4,3"},
        {"not paid", [](auto& q) { q.selezione = 2; }, "2,1,3,5"},
        {"by name", [](auto& q) { q.ordinamento = 2; }, "2,5,1,3,4"},
        {"by document", [](auto& q) { q.ordinamento = 3; }, "1,2,3,4,5"},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        // A new query object for each case, so that criteria do not add up from one case to the
        // next.
        InterrogazioneScadenze q;
        caso.criteri(q);
        EXPECT_EQ(chiavi(q), QString::fromLatin1(caso.attese));
    }
}

TEST_F(IntScadTest, ANewQueryGetsAUniqueTitleAndItsCheckedCriteria)
{
    // Takes the title that the third answer below and one of the later cases try to use again.
    interrogazione("Esistente");
    TIntScadForm form(fixture.session(), false, 0);
    EXPECT_EQ(form.windowTitle(), "Interrogazioni scadenze clienti - Utente: Operatore - Ditta: Ditta di prova");
    // Four answers for one call: empty, 41 characters against a limit of 40, a title in use, and a
    // good one. nuovo() must keep asking after each refusal, which gives three warnings and then
    // the new row.
    for (const char* titolo : {"", "12345678901234567890123456789012345678901", "Esistente", "Rate d'aprile"})
        fixture.messages().answerInput(QString::fromLatin1(titolo));
    form.nuovo();
    EXPECT_EQ(fixture.messages().texts(Kind::Warning),
              (QStringList{"Attenzione: è necessario inserire un titolo", "Attenzione: il titolo inserito è troppo lungo (max 40 car.)",
                           "Attenzione: il titolo inserito è già stato usato"}));
    ASSERT_EQ(form.modoInterrogazione(), TIntScadForm::ModoInterrogazione::Nuovo);
    const QString id = value("SELECT ID FROM INTSCAC WHERE TITOLO = 'Rate d´aprile'");
    ASSERT_FALSE(id.isEmpty()) << "the row is there at once, the apostrophe as ´";

    struct Caso {
        std::function<void(TIntScadEdit2Frame&)> scrivi;
        const char* avviso;
    };
    // The cases build on one another in the same form. Each first puts right the field the case
    // before had spoiled and then spoils another, so a single fault is left each time. The last
    // one has none and is saved.
    const Caso casi[] = {
        {[](auto& f) { f.EditScadenzaInizio->setText("31/02/2026"); }, "Attenzione: impostare una data valida per Data scadenza inizio"},
        {[](auto& f) { f.EditScadenzaInizio->setText("01/03/2026"); f.EditCliFor->setText("9999"); },
         "Attenzione: il cliente impostato non esiste"},
        {[](auto& f) { f.EditCliFor->setText("0001"); f.EditBanca->setText("x"); }, "Attenzione: impostare un codice valido per Banca"},
        {[](auto& f) { f.EditBanca->clear(); f.EditPagamento->setText("77"); }, "Attenzione: il pagamento impostato non esiste"},
        {[](auto& f) { f.EditPagamento->setText("3"); f.EditTitolo->clear(); }, "Attenzione: specificare un titolo"},
        {[](auto& f) { f.EditTitolo->setText("Esistente"); }, "Attenzione: il titolo inserito è già stato usato"},
        {[](auto& f) { f.EditTitolo->setText("Rate d'aprile"); f.GruppoSelezione->button(2)->setChecked(true); }, ""},
    };
    for (const Caso& caso : casi) {
        fixture.messages().clear();
        caso.scrivi(*form.Criteri);
        form.Criteri->BtnMemorizza->click();
        // Only the first warning is compared, and value(0) gives an empty string when there is
        // none, which is what the last case expects.
        EXPECT_EQ(fixture.messages().texts(Kind::Warning).value(0), QString::fromUtf8(caso.avviso));
    }
    EXPECT_EQ(form.modoInterrogazione(), TIntScadForm::ModoInterrogazione::Consultazione);
    // In SQL a null in a concatenation makes the whole text null, so this also proves that none of
    // the five columns was left empty. The date, customer and terms were typed in the cases above,
    // while report kind 1 was never touched and comes from the new query itself.
    EXPECT_EQ(value("SELECT DATASCADENZAINIZIALE || ' ' || CODICECLIFOR || ' ' || CODICEPAGAMENTO || ' ' || SELEZIONE || ' ' || "
                    "TIPOREPORT FROM INTSCAC WHERE ID = " + id),
              "2026-03-01 0001 3 2 1");

    // "&Annulla" of a new one removes it; "&Elimina" asks
    fixture.messages().answerInput(QString("Da buttare"));
    // The row is already in INTSCAC while the new query is being edited, so cancelling has to
    // delete it and not merely leave the form.
    form.nuovo();
    form.Criteri->BtnAnnulla->click();
    EXPECT_EQ(value("SELECT COUNT(*) FROM INTSCAC WHERE TITOLO = 'Da buttare'"), "0");
    ASSERT_TRUE(form.GridInterrogazioni->posiziona("ID", QVariant(id.toLongLong())));
    fixture.messages().answerYes();
    form.elimina();
    EXPECT_EQ(value("SELECT COUNT(*) FROM INTSCAC WHERE ID = " + id), "0");
    form.close();
}

TEST_F(IntScadTest, ASessionIsMarkedAndMergedBackOnlyWhenTheOperatorSaysSo)
{
    const int id = interrogazione("Tutte");
    TIntScadForm form(fixture.session(), false, 0);
    apriSessione(form, id);
    EXPECT_EQ(fixture.messages().texts(Kind::Question), QStringList{"Trovate 5 scadenze: procedere all'editazione?"});
    EXPECT_EQ(form.Pagine->currentIndex(), 1);
    EXPECT_EQ(form.Sessione->LabelTotale->text(), "Tot. Scad.: 5");
    const QString sessione = QString::number(form.codiceSessione());
    // NRIGA numbers the copied rows in the order of the query, so this is the same 2,1,4,3,5 as
    // the plain statement gives.
    EXPECT_EQ(value("SELECT LIST(CODICEINTERNO) FROM (SELECT CODICEINTERNO FROM EDITASCA WHERE CODICESESSIONE = " + sessione +
                    " ORDER BY NRIGA)"),
              "2,1,4,3,5");

    // closing without changes does not ask
    fixture.messages().clear();
    form.chiudiSessione();
    EXPECT_TRUE(fixture.messages().texts(Kind::Question).isEmpty());
    EXPECT_EQ(value("SELECT COUNT(*) FROM EDITASCA"), "0");

    // marks, then "No": nothing reaches the due dates
    apriSessione(form, id);
    fixture.messages().answerYes();
    // The bulk mark reaches the five rows of the session, among them key 5, issued before, and key
    // 4, which is on transfer terms.
    form.segnaTuttoEmessa();
    EXPECT_EQ(value("SELECT COUNT(*) FROM EDITASCA WHERE EMESSARICHIESTAPAGAMENTO = 1"), "5");
    fixture.messages().answerNo();
    form.chiudiSessione();
    // The one left is key 5, issued from the start; the four new marks went away with the session.
    EXPECT_EQ(value("SELECT COUNT(*) FROM SCADCLI WHERE EMESSARICHIESTAPAGAMENTO = 1"), "1");

    // marks, then "Yes": merged back
    apriSessione(form, id);
    // Marks apply to the current row of the grid, so the row is found by key before each of them.
    ASSERT_TRUE(form.GridSessione->posiziona("CODICEINTERNO", 1));
    fixture.messages().clear();
    fixture.messages().answerYes();
    form.segnaStato(1);
    EXPECT_EQ(fixture.messages().texts(Kind::Question), QStringList{"Settare pagata la scadenza selezionata?"});
    ASSERT_TRUE(form.GridSessione->posiziona("CODICEINTERNO", 4));
    // Key 4 was paid before the session began. The mark is refused with a warning and no question
    // is put.
    form.segnaStato(1);
    EXPECT_EQ(fixture.messages().texts(Kind::Warning), QStringList{"La scadenza selezionata risulta già pagata"});
    ASSERT_TRUE(form.GridSessione->posiziona("CODICEINTERNO", 4));
    // State 2 is the issued receipt. It asks for terms of kind MP12, and key 4 is on terms 4,
    // which are MP05.
    form.segnaStato(2);
    EXPECT_EQ(fixture.messages().texts(Kind::Warning).last(),
              "La scadenza selezionata ha il pagamento \"4\" che non è di tipo Riba (MP12)");
    fixture.messages().answerYes();
    form.chiudiSessione();
    // Key 1 was marked here and key 4 was paid from the start. The others keep 0, which shows that
    // the merge writes the marks of the session and nothing beyond them.
    EXPECT_EQ(value("SELECT LIST(CODICEINTERNO || ':' || PAGATO) FROM (SELECT * FROM SCADCLI ORDER BY CODICEINTERNO)"),
              "1:1,2:0,3:0,4:1,5:0");
    EXPECT_EQ(value("SELECT COUNT(*) FROM EDITASCA"), "0");
    form.close();
}

TEST_F(IntScadTest, ASecondSessionOnTheSameDueDatesIsRefused)
{
    const int tutte = interrogazione("Tutte");
    // Its due dates 1 and 3 are among the five held by the first session, and that overlap is
    // enough to refuse the second one as a whole.
    const int rossi = interrogazione("Rossi", "CODICECLIFOR = '0001'");
    TIntScadForm primo(fixture.session(), false, 0);
    apriSessione(primo, tutte);
    TIntScadForm secondo(fixture.session(), false, 0);
    secondo.aggiorna();
    ASSERT_TRUE(secondo.GridInterrogazioni->posiziona("ID", QVariant(qlonglong(rossi))));
    fixture.messages().clear();
    fixture.messages().answerYes();
    secondo.editaScadenze();
    EXPECT_EQ(fixture.messages().texts(Kind::Warning),
              QStringList{"Attenzione: una o più scadenze tra quelle selezionate è già in editazione da parte di un altro utente"});
    EXPECT_FALSE(secondo.sessioneAperta());
    EXPECT_EQ(secondo.Pagine->currentIndex(), 0);
    EXPECT_EQ(value("SELECT COUNT(DISTINCT CODICESESSIONE) FROM EDITASCA"), "1") << "nothing of the second one";
    // the window refuses to close while its session is open
    fixture.messages().clear();
    primo.close();
    EXPECT_EQ(fixture.messages().texts(Kind::Warning),
              QStringList{"Non è possibile chiudere in questo modo la finestra durante una sessione di editazione: terminare prima la "
                          "sessione"});
    // No answer is queued because nothing was marked: the session ends without a question and
    // gives its due dates free. The yes queued next is for the count question of the second
    // window.
    primo.chiudiSessione();
    fixture.messages().answerYes();
    secondo.editaScadenze();
    EXPECT_TRUE(secondo.sessioneAperta()) << "free again";
    secondo.chiudiSessione();
}

TEST_F(IntScadTest, AFailedMergeLeavesTheDueDatesAndTheSessionAsTheyWere)
{
    const int id = interrogazione("Tutte");
    TIntScadForm form(fixture.session(), false, 0);
    apriSessione(form, id);
    fixture.messages().answerYes();
    form.segnaTuttoPagato();
    exec("CREATE EXCEPTION GUASTO 'guasto simulato'");
    // The trigger fails on key 3 only, so the merge breaks off while it is writing. Rows updated
    // before that point have to be rolled back for the counts below to hold.
    exec("CREATE TRIGGER GUASTO_FUSIONE FOR SCADCLI BEFORE UPDATE AS BEGIN IF (NEW.CODICEINTERNO = 3) THEN EXCEPTION GUASTO; END");
    fixture.messages().clear();
    fixture.messages().answerYes();
    form.chiudiSessione();
    ASSERT_EQ(fixture.messages().texts(Kind::Error).size(), 1);
    EXPECT_TRUE(fixture.messages().texts(Kind::Error)[0].startsWith("Errore interno durante l'aggiornamento delle scadenze:"));
    EXPECT_TRUE(form.sessioneAperta());
    // The one paid row is key 4 of the fixture, not a leftover of the merge.
    EXPECT_EQ(value("SELECT COUNT(*) FROM SCADCLI WHERE PAGATO = 1"), "1") << "not one due date changed";
    EXPECT_EQ(value("SELECT COUNT(*) FROM EDITASCA WHERE PAGATO = 1"), "5") << "the marks are all in the session";
    // the session still holds its due dates
    TDataModuleScadPagF altroModulo(fixture.session());
    // Uses a data module of its own, as a second window would. Opening the same query must throw,
    // since the session that failed to save still holds these due dates.
    SessioneEditazioneScadenze concorrente(altroModulo, 0, false);
    InterrogazioneScadenze tutte;
    tutte.id = id;
    EXPECT_THROW(concorrente.apri(tutte, true), ErroreOperazione);

    // With the cause gone the same session is saved again without marking anything anew: its marks
    // were kept, and the five due dates become paid.
    exec("DROP TRIGGER GUASTO_FUSIONE");
    fixture.messages().answerYes();
    form.chiudiSessione();
    EXPECT_FALSE(form.sessioneAperta());
    EXPECT_EQ(value("SELECT COUNT(*) FROM SCADCLI WHERE PAGATO = 1"), "5");
}

TEST_F(IntScadTest, AGroupedInstalmentIsMarkedWithItsMergedRowsAndTheSaveInsertsNewRows)
{
    // Replaces the five due dates of the fixture with a group: keys 1 and 2 are merged into key 9,
    // whose amount is their sum, 100 + 40 = 140.
    exec("DELETE FROM SCADCLI");
    scadenza(1, "10", "0001", "2026-03-31", 100, 0, 3, 0, 0, 9, 1);
    scadenza(2, "11", "0001", "2026-03-31", 40, 0, 3, 0, 0, 9, 1);
    scadenza(9, "10+", "0001", "2026-03-31", 140, 0, 3, 0, 0, -1, 0);
    fixture.session().IBTransaction1().restart();
    const int id = interrogazione("Gruppo");
    TIntScadForm form(fixture.session(), false, 0);
    apriSessione(form, id);
    ASSERT_TRUE(form.GridSessione->posiziona("CODICEINTERNO", 2));
    fixture.messages().clear();
    fixture.messages().answerYes();
    // A merged row cannot be marked alone. The yes does not mark anything; it only moves the grid
    // to the grouped instalment, and a second call with a second yes is needed for the mark.
    form.segnaStato(1);
    EXPECT_EQ(fixture.messages().texts(Kind::Question),
              QStringList{"Scadenza raggruppata: impossibile assegnare pagato alla singola scadenza. Mi posiziono sulla scadenza capogruppo?"});
    EXPECT_EQ(form.GridSessione->valoreCorrente("CODICEINTERNO").toInt(), 9) << "moved to the grouped instalment";
    fixture.messages().clear();
    fixture.messages().answerYes();
    form.segnaStato(1);
    EXPECT_EQ(fixture.messages().texts(Kind::Question),
              QStringList{"Scadenza capogruppo: assegnare lo stato di pagato alla scadenza corrente ed anche alle singole scadenze "
                          "raggruppate?"});
    // The grouped instalment and its two merged rows: one mark on key 9 sets the three of them.
    EXPECT_EQ(value("SELECT COUNT(*) FROM EDITASCA WHERE PAGATO = 1"), "3");
    // a grouped instalment made in the session reaches the due dates through the save's insert
    exec(QStringLiteral("INSERT INTO EDITASCA (CODICESESSIONE, NRIGA, CODICEINTERNO, CODICEPERSONA, DATADOCUMENTO, NUMERODOCUMENTO, "
                        "DATASCADENZA, IMPORTORATA, CODICEINTRAGGRUPP) VALUES (%1, 9, 50, '0001', '2026-02-01', 'NUOVA', "
                        "'2026-06-30', 10, -1)")
             .arg(form.codiceSessione()));
    fixture.messages().answerYes();
    form.chiudiSessione();
    // Key 50 existed only in the session, so the save had to insert it where the others were
    // updated. Its PAGATO was never given a value, and COALESCE shows such a null as 0 instead of
    // letting it drop out of the list.
    EXPECT_EQ(value("SELECT LIST(CODICEINTERNO || ':' || PAGATO) FROM (SELECT CODICEINTERNO, COALESCE(PAGATO, 0) AS PAGATO FROM "
                    "SCADCLI ORDER BY CODICEINTERNO)"),
              "1:1,2:1,9:1,50:0");
}

TEST_F(IntScadTest, ASnapshotKeepsTheQueryOrderAndItsSessionMarksTheLiveDueDates)
{
    // Order 3 is by document, which gives 1 to 5; the default order by due date would give
    // 2,1,4,3,5, so the two cannot be confused below.
    const int id = interrogazione("Aprile", "ORDINAMENTO = 3");
    TIntScadForm form(fixture.session(), false, 0);
    form.aggiorna();
    ASSERT_TRUE(form.GridInterrogazioni->posiziona("ID", QVariant(qlonglong(id))));
    fixture.messages().answerInput(QString("Distinta 1"));
    form.storicizza();
    EXPECT_EQ(fixture.messages().offeredInputs(), QStringList{"Aprile"}) << "the query's title is proposed";
    EXPECT_EQ(fixture.messages().texts(Kind::Information), QStringList{"Storicizzazione effettuata"});
    const QString snapshot = value("SELECT ID FROM STOSCACLIT WHERE TITOLO = 'Distinta 1'");
    // The order is stored with the snapshot as well, next to the numbered rows.
    EXPECT_EQ(value("SELECT ORDINAMENTO FROM STOSCACLIT WHERE ID = " + snapshot), "3");
    EXPECT_EQ(value("SELECT LIST(NRIGA || ':' || CODICEINTERNO) FROM (SELECT * FROM STOSCACLIR WHERE CODICETESTATA = " + snapshot +
                    " ORDER BY NRIGA)"),
              "1:1,2:2,3:3,4:4,5:5");

    // The second argument opens the window on stored snapshots. These cannot be created or marked
    // row by row here, hence the two disabled buttons.
    TIntScadForm storico(fixture.session(), true, 0);
    EXPECT_EQ(storico.windowTitle(), "Storico interrogazioni scadenze clienti - Utente: Operatore - Ditta: Ditta di prova");
    EXPECT_FALSE(storico.Interrogazioni->BtnNuovo->isEnabled());
    EXPECT_FALSE(storico.Sessione->BtnSegnaPagata->isEnabled());
    storico.aggiorna();
    ASSERT_TRUE(storico.GridInterrogazioni->posiziona("ID", QVariant(snapshot.toLongLong())));
    fixture.messages().clear();
    // No answer is queued, because a snapshot opens without the question on the count.
    storico.editaScadenze();
    ASSERT_TRUE(storico.sessioneAperta());
    EXPECT_TRUE(fixture.messages().texts(Kind::Question).isEmpty()) << "no count question on a snapshot";
    fixture.messages().answerYes();
    storico.segnaTuttoPagato();
    // Marks in a snapshot session do not wait for the closing: the five live rows are paid at
    // once, while the copy in EDITASCA keeps the single paid row it was stored with.
    EXPECT_EQ(value("SELECT COUNT(*) FROM SCADCLI WHERE PAGATO = 1"), "5") << "the live due dates";
    EXPECT_EQ(value("SELECT COUNT(*) FROM EDITASCA WHERE PAGATO = 1"), "1") << "the snapshot as it was";
    // Reads the live state of the current row again, so the label shows the mark just made and not
    // the value stored in the snapshot.
    storico.aggiornaStatiCorrenti();
    EXPECT_EQ(storico.Sessione->LabelPagato->text(), "SI");
    // now the snapshot and the live rows differ: refused
    fixture.messages().clear();
    fixture.messages().answerYes();
    // The stored rows still say unpaid for four due dates that are now paid. A bulk mark made from
    // such an outdated picture has to be refused.
    storico.segnaTuttoPagato();
    EXPECT_EQ(fixture.messages().texts(Kind::Warning), QStringList{SessioneEditazioneScadenze::testoDifferenze()});
    storico.chiudiSessione();
    EXPECT_FALSE(storico.sessioneAperta());
    storico.close();
}

TEST_F(IntScadTest, EachReportKindIsPrintedWithItsTotals)
{
    struct Caso {
        int tipoReport;
        int noteDetratte;
        QStringList attesi;
    };
    // The amounts 100, 200, 50, 300 and 80 add up to 730. With noteDetratte set, the credit note
    // of 50 is taken off instead of added, and 680 - 50 gives 630. The first case looks for only
    // part of the long customer name, since the report prints it in two pieces.
    const Caso casi[] = {
        {1, 0, {"Stampa di prova", "D'Amico Forniture Industriali", "Totale 730,00", "Totale pagina"}},
        {2, 1, {"nota 1", "Totale 630,00"}},
        {3, 0, {"15/03/2026", "730,00"}},
        {4, 0, {"Totale 730,00"}},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.tipoReport);
        const int id = interrogazione(QStringLiteral("Stampa di prova %1").arg(caso.tipoReport),
                                      QStringLiteral("TIPOREPORT = %1, NOTECREDITODETR = %2, DATASTAMPA = '2026-12-01'")
                                          .arg(caso.tipoReport)
                                          .arg(caso.noteDetratte));
        TIntScadForm form(fixture.session(), false, 0);
        form.aggiorna();
        ASSERT_TRUE(form.GridInterrogazioni->posiziona("ID", QVariant(qlonglong(id))));
        QTemporaryDir cartella;
        const QString pdf = cartella.filePath("scadenze.pdf");
        fixture.messages().clear();
        form.stampa(pdf);
        EXPECT_TRUE(fixture.messages().texts(Kind::Error).isEmpty()) << fixture.messages().texts().join(" | ").toStdString();
        // simplified() turns each run of blanks and line breaks into one space, so "Totale 730,00"
        // is found however wide the gap between the columns is.
        const QString testo = pdfText(pdf).simplified();
        for (const QString& atteso : caso.attesi)
            EXPECT_TRUE(testo.contains(atteso)) << atteso.toStdString() << " in " << testo.toStdString();
        // Printing goes through EDITASCA too. Rows left behind would look like a session and keep
        // the due dates held.
        EXPECT_EQ(value("SELECT COUNT(*) FROM EDITASCA"), "0") << "the temporary session is emptied";
        form.close();
    }
    EXPECT_TRUE(QFile::exists(StampaScadenze::fileReport(fixture.hostFolder(), 3)));
    // The name is split at a space, and neither half loses a word.
    EXPECT_EQ(StampaScadenze::spezzaRagioneSociale("D'Amico Forniture Industriali per l'Edilizia S.r.l."),
              std::make_pair(QString("D'Amico Forniture Industriali"), QString("per l'Edilizia S.r.l.")));
}

TEST_F(IntScadTest, TheSessionPostsItsPaidDueDatesAndTheMarksReachTheDueDates)
{
    causaleIncasso();
    const int id = interrogazione("Tutte");
    TIntScadForm form(fixture.session(), false, 0);
    apriSessione(form, id);
    bool aperta = false;
    // Registered before contabilizzaTutto(), which does not return while the modal window is open.
    // The callback must therefore end by closing the window itself.
    testing_support::quandoAperta<TContPagForm>([&](TContPagForm& finestra) {
        aperta = true;
        // Only key 4 is paid, so the posting window proposes one due date out of the five in the
        // session.
        EXPECT_EQ(finestra.anteprima().size(), 1u) << "the one paid due date";
        finestra.EditCausalePag->impostaCodice("1");
        finestra.BtnContabilizza->click();
        finestra.BtnChiudi->click();
    });
    form.contabilizzaTutto();
    // If the window had never opened, the checks inside the callback would not have run at all;
    // this flag makes that a failure.
    ASSERT_TRUE(aperta);
    // The posting counts as a change to the session, so closing it asks and needs the yes queued
    // next.
    EXPECT_TRUE(form.sessioneModificata());
    fixture.messages().answerYes();
    form.chiudiSessione();
    // The due date holds the key of its journal entry. The inner SELECT has no condition and
    // relies on there being a single entry in PNOTA.
    EXPECT_EQ(value("SELECT CONTABILIZZATO || ' ' || ID_CONTABILIZZATO FROM SCADCLI WHERE CODICEINTERNO = 4"),
              "1 " + value("SELECT CODICEINTERNO FROM PNOTA"));
}

// The journal of another call of the program (its own session and
// connection) is open while the due-date window posts a collection: the
// journal lists it without being reopened, and its "Aggiorna" reads it too.
TEST_F(IntScadTest, AnOpenJournalShowsTheCollectionPostedInTheDueDateWindow)
{
    causaleIncasso();
    const int id = interrogazione("Tutte");

    // The journal has a message service of its own, so that neither side uses up answers queued
    // for the other.
    ScriptedMessageService messaggiGiornale;
    const auto altraChiamata = testing_support::sessioneSuArchivio(fixture.hostFolder(), fixture.archive().path(), messaggiGiornale);
    TPartitaForm giornale(*altraChiamata);
    giornale.show();
    giornale.aggiorna();
    // Empty before the posting, so the row found later can only be the new collection.
    ASSERT_EQ(giornale.GridPNota->model()->rowCount(), 0);

    TIntScadForm form(fixture.session(), false, 0);
    apriSessione(form, id);
    testing_support::quandoAperta<TContPagForm>([&](TContPagForm& finestra) {
        finestra.EditCausalePag->impostaCodice("1");
        finestra.BtnContabilizza->click();
        finestra.BtnChiudi->click();
    });
    form.contabilizzaTutto();
    ASSERT_EQ(value("SELECT COUNT(*) FROM PNOTA"), "1");
    // Lets pending events run before the journal is looked at. No aggiorna() is called between the
    // posting and the check, so the row must have come without it.
    QCoreApplication::processEvents();
    EXPECT_EQ(giornale.GridPNota->model()->rowCount(), 1) << "the open journal lists the collection at once";
    EXPECT_TRUE(giornale.Consultazione->LabelCausale->text().contains("Incasso"))
        << giornale.Consultazione->LabelCausale->text().toStdString();

    // a second journal on the same call, reopened by "Aggiorna" only
    fixture.messages().answerYes();
    // The session is saved before the entries are removed. They are then deleted by plain SQL
    // behind both windows, which leaves aggiorna() to bring the journal into line with the
    // committed state.
    form.chiudiSessione();
    exec("DELETE FROM PNOTAMOV");
    exec("DELETE FROM PNOTA");
    giornale.aggiorna();
    EXPECT_EQ(giornale.GridPNota->model()->rowCount(), 0) << "Aggiorna reads what is committed now";
    giornale.close();
}

TEST_F(IntScadTest, TheCommandLinePrintsWhatAQueryMatches)
{
    const int id = interrogazione("Rossi", "CODICECLIFOR = '0001'");
    // The query has to be saved before the copy is made, or the command would not find its id
    // there.
    const testing_support::ComandoSuCopia copia(fixture);
    ASSERT_TRUE(copia.copiata());
    const auto esito = copia.vartem({"scadenze", "interroga", "--interrogazione", QString::number(id)});
    EXPECT_EQ(esito.stato, 0) << esito.errori.toStdString();
    // Keys 1 and 3 of customer 0001 by due date, one line each: key, customer, document, due date
    // and amount with a decimal comma.
    EXPECT_EQ(esito.uscita, "1;0001;10;31/03/2026;100,00\n3;0001;12;30/04/2026;50,00\n");
}

TEST_F(IntScadTest, TheJournalOpensTheUnpaidBillQueryOfTheChosenCustomer)
{
    // The rule marks type 7 as the bank-receipt type. Type 3 of the fixture has no rule, so the
    // query saved below must carry 7.
    exec("INSERT INTO TIPIPAG (CODICE, DESCRIZIONE, REGOLE) VALUES (7, 'Effetti', 'TipoPagamentoRiba=SI')");
    fixture.session().IBTransaction1().restart();
    TPartitaForm partita(fixture.session());
    partita.show();
    bool scelta = false;
    bool scadenze = false;
    // Two windows open one inside the other. The inner callback is registered before the click on
    // OK, since that click opens the due-date window and does not return until it is closed.
    testing_support::quandoAperta<TInsolutForm>([&](TInsolutForm& finestra) {
        scelta = true;
        finestra.EditCliente->impostaCodice("0001");
        finestra.EditDataInizio->setText("01/03/2026");
        testing_support::quandoAperta<TIntScadForm>([&](TIntScadForm& gestione) {
            scadenze = true;
            EXPECT_EQ(gestione.GridInterrogazioni->model()->rowCount(), 1) << "only the user's unpaid-bill query";
            // The query has the fixed id -1, below those of the queries saved by hand, and the
            // window opens already placed on it.
            EXPECT_EQ(gestione.interrogazioneCorrente().value_or(0), -1);
            gestione.close();
        });
        finestra.BtnOk->click();
    });
    partita.registrazioneInsoluti();
    EXPECT_TRUE(scelta);
    EXPECT_TRUE(scadenze);
    // Start date and customer are those typed in the dialog, and selection 2 leaves out paid due
    // dates, as the criteria test shows.
    EXPECT_EQ(value("SELECT TITOLO || ' ' || DATASCADENZAINIZIALE || ' ' || CODICECLIFOR || ' ' || CODICETIPOPAGAMENTO || ' ' || "
                    "SELEZIONE FROM INTSCAC WHERE ID = -1"),
              "Insoluti (utente Operatore) 2026-03-01 0001 7 2");
    partita.close();
}

namespace {

// The session's archive filled as the demo company of that size.
void riempiDemo(testing_support::TestSession& fixture, int clienti, int fornitori, int scadenze, int registrazioni)
{
    demo::DemoSize dimensione;
    dimensione.clienti = clienti;
    dimensione.fornitori = fornitori;
    dimensione.scadenze = scadenze;
    dimensione.registrazioni = registrazioni;
    demo::fillDemoArchive(fixture.archive().database(), dimensione);
    fixture.session().IBTransaction1().restart();
}

// The program that opens query 1's session, marks it all paid and waits:
// true once it says the session is open.
bool sessioneAperta(QProcess& programma, const QString& host, const QString& archivio)
{
    // Sends the helper's error output to that of the test, so that its reason can be read when it
    // does not start properly.
    programma.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The helper is looked for beside the test program. The last argument is the query id, so an
    // archive used here must contain query 1.
    programma.start(QDir(QCoreApplication::applicationDirPath()).filePath("test_sessione_interrotta"), {host, archivio, "1"});
    if (!programma.waitForStarted(10000))
        return false;
    // Waits for a whole line. The loop also ends when the helper exits or is silent for 60
    // seconds; the text read then does not start with "APERTA" and the result is false.
    while (!programma.canReadLine() && programma.waitForReadyRead(60000)) {
    }
    return QString::fromLocal8Bit(programma.readLine()).startsWith("APERTA");
}

} // namespace

// A program holding a session is killed: its locks go with it, the session
// stays, and its user takes it back with its marks and saves it.
TEST(SessioneInterrottaTest, ASessionOfAKilledProgramIsTakenBackByItsUser)
{
    VARTEM_REQUIRE_TEST_SERVER(server);
    // The helper program and this test are connected to the archive at the same time, so it is
    // created on the test server under a name of its own.
    const QString nome = testing_support::uniqueServerDatabase(server, "sessione");
    {
        // The block closes the connection used for the set-up before the helper starts, and the
        // commit at its end makes the rows visible to other connections.
        db::Database archivio;
        schema::createArchive(archivio, nome);
        db::Transaction dati(archivio);
        dati.start();
        // Twenty unpaid due dates of one customer. Query 1, saved below without restrictions,
        // matches each of them, which gives the 20 expected in the messages and counts.
        db::Query::executeImmediate(dati, "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 20) DO BEGIN "
                                          "INSERT INTO SCADCLI (CODICEINTERNO, DATADOCUMENTO, NUMERODOCUMENTO, CODICEPERSONA, "
                                          "NUMERORATA, DATASCADENZA, IMPORTORATA, TIPODOC, PAGATO) VALUES (:I, '2026-02-01', :I, "
                                          "'0001', 1, '2026-04-30', 10, 0, 0); I = I + 1; END END");
        db::Query::exec(dati, "INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('0001', 'Rossi')");
        db::Query::exec(dati, "INSERT INTO INTSCAC (ID, TITOLO, TIPOREPORT, ORDINAMENTO, SELEZIONE, SELEZIONE1) VALUES (1, 'Tutte', 1, 0, 4, 2)");
        dati.commit();
    }
    QTemporaryDir host;
    // The helper and the session opened later use this same folder, so they have the same user
    // database and the interrupted session finds its own user again.
    testing_support::installTestUserDatabase(host.path());
    QProcess programma;
    ASSERT_TRUE(sessioneAperta(programma, host.path(), nome));

    ScriptedMessageService messaggi;
    const auto sessioneServer = testing_support::sessioneSuArchivio(host.path(), nome, messaggi);
    TTabXForm& sessione = *sessioneServer;
    db::Database& archivio = sessione.IBDatabase1();
    {
        // while the program lives its session is its own
        TDataModuleScadPagF scadenze(sessione);
        // The helper has not been killed yet, so its session must not be offered as suspended. The
        // block ends the data module before the program is killed.
        EXPECT_FALSE(SessioneEditazioneScadenze(scadenze, 0, false).sospesa());
    }
    // kill() gives the program no chance to tidy up, which is the point: its rows stay in the
    // archive. The wait makes sure the process has ended before the session is looked for.
    programma.kill();
    ASSERT_TRUE(programma.waitForFinished(10000));

    TIntScadForm form(sessione, false, 0);
    form.aggiorna();
    ASSERT_TRUE(form.GridInterrogazioni->posiziona("ID", QVariant(qlonglong(1))));
    // One yes is enough because resuming replaces the question on the count; the check below on a
    // single question confirms it.
    messaggi.answerYes();
    form.editaScadenze();
    ASSERT_EQ(messaggi.texts(ScriptedMessageService::Kind::Question).size(), 1);
    EXPECT_TRUE(messaggi.texts(ScriptedMessageService::Kind::Question)[0].startsWith(
        "Attenzione: è rimasta in sospeso una sessione di editazione scadenze (20 scadenze"));
    ASSERT_TRUE(form.sessioneAperta());
    // Nothing was touched in this window. The session counts as changed because of the marks the
    // helper had made, so closing it asks whether to save.
    EXPECT_TRUE(form.sessioneModificata());
    EXPECT_EQ(testing_support::value(archivio, "SELECT COUNT(*) FROM EDITASCA WHERE PAGATO = 1"), "20") << "the marks of the session";
    messaggi.answerYes();
    form.chiudiSessione();
    EXPECT_FALSE(form.sessioneAperta());
    EXPECT_EQ(testing_support::value(archivio, "SELECT COUNT(*) FROM SCADCLI WHERE PAGATO = 1"), "20");
    EXPECT_EQ(testing_support::value(archivio, "SELECT COUNT(*) FROM EDITASCA"), "0");
    // The record of the session goes as well as its rows, or it could be offered again as
    // suspended.
    EXPECT_EQ(testing_support::value(archivio, "SELECT COUNT(*) FROM EDITASCASESSIONI"), "0");
    form.close();
}

// A program killed with its session open; meanwhile another operator posts
// the collection of one of its due dates and the unpaid receipt of another
// through the command line. Resumed and saved, the session undoes nothing:
// the save stops naming the due date changed both ways, nothing is
// written, and the collection cannot be posted twice.
TEST(SessioneInterrottaTest, AResumedSessionNeverUndoesWhatOthersPosted)
{
    VARTEM_REQUIRE_TEST_SERVER(server);
    QStringList righe;
    for (const char* conto : {"30001000001", "05001000001", "28001000002", "32001000001"})
        righe << QStringLiteral("INSERT INTO PCONTI (CODICE, TIPO, DESCRIZIONE) VALUES ('%1', 3, 'Conto %1')").arg(QString::fromLatin1(conto));
    righe << "INSERT INTO CLIENTI (CODICE, RAGSOC, CONTO) VALUES ('0001', 'Rossi', '05001000001')"
          << "INSERT INTO PAGAMENT (CODICE, DESCRIZIONE, MODALITAPAGAMENTO) VALUES (3, 'Ri.Ba.', 'MP12')"
          << "INSERT INTO TIPIPAG (CODICE, DESCRIZIONE, REGOLE) VALUES (3, 'Ri.Ba.', 'TipoPagamentoRiba=SI')"
          << "INSERT INTO CAUSALI (CODICE, DESCRIZIONE, CLIENTE, DACLIFOR, DESCRIZIONEAGGIUNTIVA, CONTROLLOIMPORTI, CONTO1, DA1, "
             "TIPOIMPORTO1, CONTO2, DA2, TIPOIMPORTO2) VALUES (8, 'Insoluto', 1, 'D', 1, 1, '30001000001', 'A', 6, "
             "'28001000002', 'A', 1)"
          << "INSERT INTO CAUSALI (CODICE, DESCRIZIONE, CLIENTE, CONTO1, DA1) VALUES (5, 'Incasso', 1, '30001000001', 'D')"
          << "INSERT INTO BANCHE (CODICE, DESCRIZIONE, NSBANCA, CAUSALECONTABILEINSOLUTO, SPESEINSOLUTO) VALUES (1, 'Banca', 1, 8, 10)"
          << "INSERT INTO CAUPAGC (ID, TITOLO, CAUSALECONTABILE) VALUES (1, 'Incasso', 5)"
          << "INSERT INTO INTSCAC (ID, TITOLO, TIPOREPORT, ORDINAMENTO, SELEZIONE, SELEZIONE1) VALUES (1, 'Tutte', 1, 0, 4, 2)"
          << "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 4) DO BEGIN "
             "INSERT INTO SCADCLI (CODICEINTERNO, DATADOCUMENTO, NUMERODOCUMENTO, LINEADOCUMENTO, CODICEPERSONA, NUMERORATA, "
             "DATASCADENZA, IMPORTORATA, TIPODOC, CODICEPAGAMENTO, TIPOPAGAMENTO, CODICENSBANCA, PAGATO, CONTABILIZZATO) VALUES "
             "(:I, '2026-02-01', :I, 'NO LINEA', '0001', 1, DATEADD(:I DAY TO DATE '2026-04-29'), 100, 0, 3, 3, 1, 0, 0); "
             "I = I + 1; END END";
    const QString nome = testing_support::serverArchiveWith(server, "ripresa", righe);
    QTemporaryDir host;
    testing_support::installTestUserDatabase(host.path());
    QProcess programma;
    // At this point the helper has marked the four due dates paid in its session, and none of
    // those marks has reached SCADCLI.
    ASSERT_TRUE(sessioneAperta(programma, host.path(), nome));
    programma.kill();
    ASSERT_TRUE(programma.waitForFinished(10000));

    // another operator, on a machine of its own, once the killed program's
    // locks have gone
    QTemporaryDir altraPostazione;
    // A second folder with its own user database stands for the other machine. The first one is
    // kept for resuming the session as its own user.
    testing_support::installTestUserDatabase(altraPostazione.path());
    // Runs the command-line program on the same archive but with the other folder as its program
    // folder, and returns the exit code with the error text, so that a failure can be explained.
    auto vartem = [&](const QStringList& argomenti) {
        QProcess comando;
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert("VARTEM_CARTELLA_PROGRAMMA", altraPostazione.path());
        comando.setProcessEnvironment(ambiente);
        comando.start(QCoreApplication::applicationDirPath() + "/vartem", QStringList{"--si", "--archivio", nome} + argomenti);
        comando.waitForFinished(60000);
        return std::make_pair(comando.exitCode(), QString::fromUtf8(comando.readAllStandardError()));
    };
    // Due date 1 becomes paid and posted outside the session, whose own copy says paid as well:
    // the two changes agree.
    const auto incasso = vartem({"incassi", "registra", "--scadenza", "1", "--causale-pagamento", "1", "--data", "30/04/2026"});
    ASSERT_EQ(incasso.first, 0) << incasso.second.toStdString();
    ScriptedMessageService messaggi;
    const auto sessioneServer = testing_support::sessioneSuArchivio(host.path(), nome, messaggi);
    TTabXForm& sessione = *sessioneServer;
    db::Database& archivio = sessione.IBDatabase1();
    // The session's copy of due date 2 was marked 1 by the helper. This value and the posting that
    // follows change the live row in another way, and that is the conflict the save has to notice.
    testing_support::exec(archivio, "UPDATE SCADCLI SET PAGATO = 2 WHERE CODICEINTERNO = 2");
    const auto insoluto = vartem({"insoluti", "registra", "--scadenza", "2", "--data", "02/05/2026"});
    ASSERT_EQ(insoluto.first, 0) << insoluto.second.toStdString();
    // The state after the other operator's work and before the session is resumed. The same SELECT
    // is run after the refused save, so equal texts prove that nothing was written. COALESCE keeps
    // a null from dropping a due date out of the list.
    const QString statoPrima = testing_support::value(
        archivio, "SELECT LIST(CODICEINTERNO || ':' || PAGATO || '/' || CONTABILIZZATO || '/' || COALESCE(ID_CONTABILIZZATO, '-') || '/' "
                  "|| COALESCE(CONTABILIZZATO_INS, 0), ' ') FROM (SELECT * FROM SCADCLI ORDER BY CODICEINTERNO)");
    const QString registrazioni = testing_support::value(archivio, "SELECT COUNT(*) FROM PNOTA");
    // One entry for the collection and one for the unpaid receipt.
    ASSERT_EQ(registrazioni, "2");

    TIntScadForm form(sessione, false, 0);
    form.aggiorna();
    ASSERT_TRUE(form.GridInterrogazioni->posiziona("ID", QVariant(qlonglong(1))));
    // Answers the offer to resume the suspended session.
    messaggi.answerYes();
    form.editaScadenze();
    ASSERT_TRUE(form.sessioneAperta()) << messaggi.texts().join(" | ").toStdString();
    messaggi.clear();
    // This yes asks for the save, which must end in one error and leave the session open.
    messaggi.answerYes();
    form.chiudiSessione();
    ASSERT_EQ(messaggi.texts(ScriptedMessageService::Kind::Error).size(), 1) << messaggi.texts().join(" | ").toStdString();
    const QString rifiuto = messaggi.texts(ScriptedMessageService::Kind::Error)[0];
    EXPECT_TRUE(rifiuto.contains("scadenza del 01/05/2026, soggetto 0001, documento 2 (cod. int. 2)")) << rifiuto.toStdString();
    // Due date 1 is paid on both sides, so it is not named. It is held back all the same, since a
    // single conflict stops the whole save.
    EXPECT_FALSE(rifiuto.contains("cod. int. 1)")) << "the collection agrees with the session's paid mark";
    EXPECT_TRUE(rifiuto.contains("Nessuna scadenza è stata aggiornata")) << rifiuto.toStdString();
    EXPECT_TRUE(form.sessioneAperta()) << "a refused save keeps the session";
    EXPECT_EQ(testing_support::value(
                  archivio, "SELECT LIST(CODICEINTERNO || ':' || PAGATO || '/' || CONTABILIZZATO || '/' || COALESCE(ID_CONTABILIZZATO, "
                            "'-') || '/' || COALESCE(CONTABILIZZATO_INS, 0), ' ') FROM (SELECT * FROM SCADCLI ORDER BY CODICEINTERNO)"),
              statoPrima)
        << "no mark undone, nothing written";

    // The collection is tried again while the resumed session is still open. The exit code is 1
    // and the number of entries stays at two.
    const auto ripetuto = vartem({"incassi", "registra", "--scadenza", "1", "--causale-pagamento", "1"});
    EXPECT_EQ(ripetuto.first, 1);
    EXPECT_TRUE(ripetuto.second.contains("già contabilizzata")) << ripetuto.second.toStdString();
    EXPECT_EQ(testing_support::value(archivio, "SELECT COUNT(*) FROM PNOTA"), registrazioni);

    // ended without saving: the due dates stay as the archive has them
    messaggi.answerNo();
    // Ended with a no, the session gives up its marks. What it kept in EDITASCAORIGINE has to go
    // too.
    form.chiudiSessione();
    EXPECT_FALSE(form.sessioneAperta());
    EXPECT_EQ(testing_support::value(archivio, "SELECT COUNT(*) FROM EDITASCAORIGINE"), "0");
    form.close();
}

// On the demo archive: a query saved, a session opened, its instalments
// grouped and marked, the session closed into the due dates; then a
// snapshot and its print.
TEST(IntScadDemoTest, AnOperatorWorksThroughTheDemoArchive)
{
    testing_support::TestSession fixture;
    // Twelve customers, four suppliers, 400 due dates and 20 journal entries. The checks below
    // compare counts with one another and do not depend on the exact contents.
    riempiDemo(fixture, 12, 4, 400, 20);
    auto value = [&](const QString& sql) { return testing_support::value(fixture.archive().database(), sql); };
    ScriptedMessageService& messaggi = fixture.messages();

    TIntScadForm form(fixture.session(), false, 0);
    messaggi.answerInput(QString("Da pagare"));
    form.nuovo();
    // Button 2 is the selection of unpaid due dates, so the session will not hold the paid ones.
    form.Criteri->GruppoSelezione->button(2)->setChecked(true);
    form.Criteri->BtnMemorizza->click();
    const QString id = value("SELECT ID FROM INTSCAC WHERE TITOLO = 'Da pagare'");
    ASSERT_FALSE(id.isEmpty());
    // A null counts as unpaid here, as in the last check on SCADCLI. The session must hold exactly
    // this many rows.
    const QString daPagare = value("SELECT COUNT(*) FROM SCADCLI WHERE COALESCE(PAGATO, 0) = 0");
    ASSERT_TRUE(form.GridInterrogazioni->posiziona("ID", QVariant(id.toLongLong())));
    messaggi.answerYes();
    form.editaScadenze();
    ASSERT_TRUE(form.sessioneAperta());
    EXPECT_EQ(value("SELECT COUNT(*) FROM EDITASCA"), daPagare);

    bool proposta = false;
    // Takes the whole grouping proposal. The yes is queued inside the callback, just before the
    // click on OK that asks for it.
    testing_support::quandoAperta<TRaggTuttoForm>([&](TRaggTuttoForm& finestra) {
        proposta = true;
        finestra.BtnSelezTutto->click();
        messaggi.answerYes();
        finestra.BtnOk->click();
    });
    form.raggruppaTutto();
    ASSERT_TRUE(proposta) << messaggi.texts().join(" | ").toStdString();
    // Counted while the session is open, because closing it empties EDITASCA. The same number must
    // then be found in SCADCLI.
    const QString unite = value("SELECT COUNT(*) FROM EDITASCA WHERE RAGGRUPPATO = 1");
    EXPECT_GT(unite.toInt(), 0);
    messaggi.answerYes();
    form.segnaTuttoEmessa();
    messaggi.answerYes();
    form.chiudiSessione();
    EXPECT_FALSE(form.sessioneAperta());
    EXPECT_EQ(value("SELECT COUNT(*) FROM SCADCLI WHERE RAGGRUPPATO = 1"), unite);
    // A negative value marks a grouped instalment, as the -1 in the grouping test does. These rows
    // did not come from the query and reached SCADCLI by insertion.
    EXPECT_GT(value("SELECT COUNT(*) FROM SCADCLI WHERE CODICEINTRAGGRUPP < 0").toInt(), 0) << "the grouped instalments inserted";
    // The session took in the unpaid due dates and marked them issued, so none may be left that is
    // neither paid nor issued.
    EXPECT_EQ(value("SELECT COUNT(*) FROM SCADCLI WHERE COALESCE(PAGATO, 0) = 0 AND COALESCE(EMESSARICHIESTAPAGAMENTO, 0) = 0"), "0");

    messaggi.answerInput(QString("Distinta demo"));
    form.storicizza();
    EXPECT_GT(value("SELECT COUNT(*) FROM STOSCACLIR").toInt(), 0);
    QTemporaryDir cartella;
    form.stampa(cartella.filePath("demo.pdf"));
    EXPECT_TRUE(pdfText(cartella.filePath("demo.pdf")).contains("Da pagare"));
    form.close();
}

// A saved query of the demo archive changed field by field with "Edit X"
// and saved with "Memorizza", for customers and suppliers, with and without
// an editing session open in a second window of the same program.
class SavedQueryEditTest : public ::testing::TestWithParam<int> {};

TEST_P(SavedQueryEditTest, EveryFieldOfASavedQueryIsChangedAndSaved)
{
    const int tipo = GetParam();
    testing_support::TestSession fixture;
    riempiDemo(fixture, 6, 6, 60, 10);
    auto value = [&](const QString& sql) { return testing_support::value(fixture.archive().database(), sql); };
    ScriptedMessageService& messaggi = fixture.messages();
    const QString tabella = tipo == 1 ? "INTSCAF" : "INTSCAC";
    const QString soggetto = value(tipo == 1 ? "SELECT MIN(CODICE) FROM FORNITO" : "SELECT MIN(CODICE) FROM CLIENTI");
    const QString banca = value("SELECT MIN(CODICE) FROM BANCHE");
    const QString nsBanca = value("SELECT MIN(CODICE) FROM BANCHE WHERE NSBANCA = 1");
    const QString pagamento = value("SELECT MIN(CODICE) FROM PAGAMENT");

    // the second window goes before the session it works in
    std::unique_ptr<TIntScadForm> seconda;
    TIntScadForm form(fixture.session(), false, tipo);
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    messaggi.answerInput(QString("Mensile"));
    form.Interrogazioni->BtnNuovo->click();
    form.Criteri->BtnMemorizza->click();
    const QString id = value("SELECT ID FROM " + tabella + " WHERE TITOLO = 'Mensile'");
    ASSERT_FALSE(id.isEmpty());
    messaggi.answerInput(QString("Altra"));
    form.Interrogazioni->BtnNuovo->click();
    form.Criteri->BtnMemorizza->click();
    const QString altra = value("SELECT ID FROM " + tabella + " WHERE TITOLO = 'Altra'");

    auto scrivi = [](QLineEdit* campo, const QString& testo) {
        campo->setFocus();
        campo->selectAll();
        QTest::keyClicks(campo, testo);
        QTest::keyClick(campo, Qt::Key_Tab);
    };
    struct Campo {
        std::function<void(TIntScadEdit2Frame&)> cambia;
        QString colonna;
        QString atteso;
    };
    const std::vector<Campo> campi = {
        {[&](auto& f) { scrivi(f.EditDataStampa, "1/12/2026"); }, "DATASTAMPA", "2026-12-01"},
        {[&](auto& f) { scrivi(f.EditScadenzaInizio, "01/11/2026"); }, "DATASCADENZAINIZIALE", "2026-11-01"},
        {[&](auto& f) { scrivi(f.EditScadenzaFine, "30112026"); }, "DATASCADENZAFINALE", "2026-11-30"},
        {[&](auto& f) { scrivi(f.EditDocumentoInizio, "1/1/26"); }, "DATADOCUMENTOINIZIALE", "2026-01-01"},
        {[&](auto& f) { scrivi(f.EditDocumentoFine, "13/12/2026"); }, "DATADOCUMENTOFINALE", "2026-12-13"},
        {[&](auto& f) { scrivi(f.EditCliFor, soggetto); }, "CODICECLIFOR", soggetto},
        {[&](auto& f) { scrivi(f.EditBanca, banca); }, "CODICEBANCA", banca},
        {[&](auto& f) { scrivi(f.EditPagamento, pagamento); }, "CODICEPAGAMENTO", pagamento},
        {[&](auto& f) { f.ComboTipoPagamento->setCurrentIndex(f.ComboTipoPagamento->findText("Ri.Ba.")); }, "CODICETIPOPAGAMENTO", "3"},
        {[&](auto& f) { scrivi(f.EditNsBanca, nsBanca); }, "CODICENSBANCA", nsBanca},
        {[&](auto& f) { f.GruppoTipoReport->button(2)->click(); }, "TIPOREPORT", "2"},
        {[&](auto& f) { f.GruppoOrdinamento->button(3)->click(); }, "ORDINAMENTO", "3"},
        {[&](auto& f) { f.GruppoSelezione->button(2)->click(); }, "SELEZIONE", "2"},
        {[&](auto& f) { f.GruppoSelezione1->button(1)->click(); }, "SELEZIONE1", "1"},
        {[&](auto& f) { f.CheckNoteCreditoDetr->click(); }, "NOTECREDITODETR", "1"},
        {[&](auto& f) { scrivi(f.EditTitolo, "Mensile dicembre"); }, "TITOLO", "Mensile dicembre"},
    };
    auto modificaESalva = [&](const Campo& campo) {
        messaggi.clear();
        ASSERT_TRUE(form.GridInterrogazioni->posiziona("ID", QVariant(id.toLongLong())));
        form.Interrogazioni->BtnEdit->click();
        ASSERT_EQ(form.modoInterrogazione(), TIntScadForm::ModoInterrogazione::Modifica) << messaggi.texts().join("|").toStdString();
        campo.cambia(*form.Criteri);
        form.Criteri->BtnMemorizza->click();
        EXPECT_TRUE(messaggi.texts().isEmpty()) << campo.colonna.toStdString() << ": " << messaggi.texts().join("|").toStdString();
        EXPECT_EQ(form.modoInterrogazione(), TIntScadForm::ModoInterrogazione::Consultazione);
        EXPECT_EQ(value("SELECT " + campo.colonna + " FROM " + tabella + " WHERE ID = " + id), campo.atteso) << campo.colonna.toStdString();
    };
    // nothing changed: the save still goes through
    modificaESalva({[](auto&) {}, "TITOLO", "Mensile"});
    for (size_t i = 0; i < campi.size(); ++i) {
        if (i == campi.size() / 2) {
            // from here on a second window of the program has a session open
            // on the other query
            seconda = std::make_unique<TIntScadForm>(fixture.session(), false, tipo);
            seconda->aggiorna();
            ASSERT_TRUE(seconda->GridInterrogazioni->posiziona("ID", QVariant(altra.toLongLong())));
            messaggi.answerYes();
            seconda->editaScadenze();
            ASSERT_TRUE(seconda->sessioneAperta()) << messaggi.texts().join("|").toStdString();
            messaggi.clear();
        }
        modificaESalva(campi[i]);
    }

    // the query held by another program's session: refused in Italian
    TIntScadForm terza(fixture.session(), false, tipo);
    terza.aggiorna();
    ASSERT_TRUE(terza.GridInterrogazioni->posiziona("ID", QVariant(id.toLongLong())));
    terza.Interrogazioni->BtnEdit->click();
    ASSERT_EQ(terza.modoInterrogazione(), TIntScadForm::ModoInterrogazione::Modifica);
    messaggi.clear();
    ASSERT_TRUE(form.GridInterrogazioni->posiziona("ID", QVariant(id.toLongLong())));
    form.Interrogazioni->BtnEdit->click();
    EXPECT_EQ(messaggi.texts(), QStringList{"Attenzione: l'interrogazione selezionata è in uso da parte di un altro utente o è già stata eliminata"});
    EXPECT_EQ(form.modoInterrogazione(), TIntScadForm::ModoInterrogazione::Consultazione);
    terza.Criteri->BtnAnnulla->click();
    form.close();
    terza.close();
}

// Runs the test once for customers (0) and once for suppliers (1), each on a demo archive of its
// own.
INSTANTIATE_TEST_SUITE_P(ClientiEFornitori, SavedQueryEditTest, ::testing::Values(0, 1));

// The session grid at the window's default size: the bookkeeper's columns
// first with the customer's name, the keys hidden, flags in words, a
// legend of the row colours, and the grid taking the window's height.
TEST_F(IntScadTest, TheSessionGridShowsTheBookkeepersColumnsFirstAndItsFlagsInWords)
{
    const int id = interrogazione("Tutte");
    TIntScadForm form(fixture.session(), false, 0);
    form.show();
    apriSessione(form, id);
    QCoreApplication::processEvents();

    TKZRGrid& griglia = *form.GridSessione;
    const QHeaderView& intestazione = *griglia.horizontalHeader();
    QStringList visibili;
    for (int visivo = 0; visivo < intestazione.count(); ++visivo) {
        const int logico = intestazione.logicalIndex(visivo);
        if (!griglia.isColumnHidden(logico))
            visibili << griglia.model()->headerData(logico, Qt::Horizontal).toString();
    }
    EXPECT_EQ(visibili.mid(0, 10).join(" | "), "Cliente | Ragione sociale | N. doc. | Data documento | Data scad. | Importo rata | "
                                                "Pagato | Em. rich. pag. | Ns. banca | Contab.");
    for (const char* tecnica : {"Sessione", "N. riga", "Cod. interno", "ID documento", "ID reg. contab."})
        EXPECT_FALSE(visibili.contains(QString::fromLatin1(tecnica))) << tecnica;

    auto cella = [&](int chiave, const char* colonna) {
        EXPECT_TRUE(griglia.posiziona("CODICEINTERNO", QVariant(qlonglong(chiave))));
        const int c = griglia.modello().colonna(QString::fromLatin1(colonna));
        return griglia.model()->data(griglia.model()->index(griglia.currentIndex().row(), c)).toString();
    };
    EXPECT_EQ(cella(4, "PAGATO"), "Sì");
    EXPECT_EQ(cella(4, "RAGSOC"), "Zeta");
    EXPECT_EQ(cella(5, "EMESSARICHIESTAPAGAMENTO"), "Sì");
    EXPECT_EQ(cella(1, "PAGATO"), "No");
    EXPECT_EQ(cella(1, "IMPORTORATA"), "100,00");

    for (const char* voce : {"Pagata", "Insoluta", "Emessa rich. pag.", "Raggruppata"})
        EXPECT_TRUE(form.LegendaSessione->text().contains(QString::fromUtf8(voce))) << voce;
    EXPECT_GT(griglia.height(), form.height() * 6 / 10) << "the grid has the window's height, not the hidden editor's";

    // the name is searched like the other columns
    CriterioRicerca criterio;
    criterio.testo = "amico";
    criterio.tipo = TipoRicerca::Contiene;
    criterio.upper = true;
    griglia.eseguiRicerca(griglia.modello().colonna("RAGSOC"), criterio);
    EXPECT_EQ(griglia.model()->rowCount(), 2);
    fixture.messages().answerNo();
    form.chiudiSessione();
    form.close();
}

// The own bank posts its receipts at issue, so "Contab.tutto" posts the
// issued ones: the button says so, and a session with only a paid
// instalment is told why nothing is posted.
TEST_F(IntScadTest, PostingEverythingSaysWhatItPostsAndWhyNothingQualifies)
{
    exec("UPDATE TIPIPAG SET REGOLE = 'TipoPagamentoRiba=SI' WHERE CODICE = 3");
    exec("INSERT INTO BANCHE (CODICE, DESCRIZIONE, NSBANCA, CRITERI_CONTAB_SCAD_RIBA) VALUES (1, 'Banca ns.', 1, 1)");
    exec("UPDATE SCADCLI SET CODICENSBANCA = 1");
    const int id = interrogazione("Zeta", "CODICECLIFOR = '0003'");
    TIntScadForm form(fixture.session(), false, 0);
    apriSessione(form, id);
    EXPECT_EQ(form.Sessione->BtnContabilizzaTutto->text(), "&Contab.tutto emesso");
    EXPECT_TRUE(form.Sessione->BtnContabilizzaTutto->toolTip().contains("all'emissione"))
        << form.Sessione->BtnContabilizzaTutto->toolTip().toStdString();

    form.contabilizzaTutto();
    const QString detto = fixture.messages().texts().last();
    EXPECT_EQ(fixture.messages().entries().back().kind, Kind::Information);
    EXPECT_TRUE(detto.startsWith("Non è stata individuata nessuna scadenza contabilizzabile")) << detto.toStdString();
    EXPECT_TRUE(detto.contains("all'emissione")) << detto.toStdString();
    EXPECT_TRUE(detto.contains("(1 scadenze): 1 pagate non contabilizzate, 0 con richiesta di pagamento emessa non contabilizzate, "
                               "0 già contabilizzate"))
        << detto.toStdString();

    // a bank that posts once paid: the button follows as soon as the row does
    exec("UPDATE BANCHE SET CRITERI_CONTAB_SCAD_RIBA = 0");
    fixture.messages().answerYes();
    form.segnaTuttoPagato();
    EXPECT_EQ(form.Sessione->BtnContabilizzaTutto->text(), "&Contab.tutto il pag.");
    EXPECT_TRUE(form.Sessione->BtnContabilizzaTutto->toolTip().contains("segnate pagate"));
    fixture.messages().answerNo();
    form.chiudiSessione();
}
