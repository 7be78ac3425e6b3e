#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTableView>
#include <QTest>

#include "db/transaction.h"
#include "entry/callchain.h"
#include "accounts/contoform.h"
#include "framework/windows/kzrgrid.h"
#include "framework/windows/rkzrgridform.h"
#include "framework/windows/modellogriglia.h"
#include "masterdata/windows/clientiform.h"
#include "masterdata/core/datamodulevartem.h"
#include "masterdata/windows/nuovocliforform.h"
#include "masterdata/windows/qrcodeform.h"
#include "masterdata/windows/scriptlayout.h"
#include "session/core/sessioneutente.h"
#include "support/finestramodale.h"
#include "support/testsession.h"
#include "schema/archiveschema.h"

using Kind = ScriptedMessageService::Kind;
using Stato = GestoreAnagrafica::Stato;
using testing_support::quandoAperta;

namespace {

// The VAT number SetUp gives to customer 0001, so that entering it on 0002 meets one already in
// use.
const char* const kPartitaIva = "00743110157";

// Sends the focus-out event straight to the field, so its leave checks run even if the widget
// never really had the focus.
void lascia(QWidget* campo)
{
    QFocusEvent uscita(QEvent::FocusOut);
    QApplication::sendEvent(campo, &uscita);
}

} // namespace

class ClientiFormTest : public ::testing::Test {
protected:
    testing_support::TestSession fixture;
    // Declared after fixture, so it is destroyed before the session it was built on.
    std::unique_ptr<TDataModuleVartem> dataModule;

    void SetUp() override
    {
        // 0001 has a VAT number but no tax code, and an account; 0002 has none of these. Later
        // tests rely on those gaps.
        exec("INSERT INTO CLIENTI (CODICE, RAGSOC, PI, CONTO, CAP, DATALETTESIVA, INFO2) "
             "VALUES ('0001', 'Rossi S.r.l.', '00743110157', '05001000001', '47121', '2024-03-05', 12.5)");
        exec("INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('0002', 'Bianchi')");
        fixture.session().IBTransaction1().restart();
        dataModule = std::make_unique<TDataModuleVartem>(fixture.session());
    }
    void exec(const QString& sql) { testing_support::exec(fixture.archive().database(), sql); }
    QString value(const QString& sql) { return testing_support::value(fixture.archive().database(), sql); }
    std::unique_ptr<TClientiForm> open()
    {
        auto form = std::make_unique<TClientiForm>(*dataModule);
        form->show();
        return form;
    }
    // The assertion ends just this helper, so after a failed move the calling test continues on
    // the previous row.
    void vaiA(TClientiForm& form, const QString& codice) { ASSERT_TRUE(form.Griglia->posiziona("CODICE", codice)); }
    // "Nuovo" with the code typed in the input box.
    void nuovo(TClientiForm& form, const QString& codice)
    {
        // Two boxes follow the click: the dialog, confirmed here, and then the input box for the
        // code. Both replies must be ready beforehand because the click does not return until they
        // are closed.
        quandoAperta<TNuovoCliForForm>([](TNuovoCliForForm& d) { d.ButtonOkClick(); });
        fixture.messages().answerInput(codice);
        form.BtnNuovo->click();
    }
    std::unique_ptr<TTabXForm> altraSessione()
    {
        // Records the test archive's path under the firm's name, so that the second session opens
        // the same archive and competes for the same locks.
        fixture.session().ScriviParametroZentrel("Ditta di prova", "Archivio", fixture.archive().path());
        qputenv("VARTEM_CARTELLA_PROGRAMMA", QFile::encodeName(fixture.hostFolder()));
        // The message service and the variable are process-wide: they are set for the opening and
        // undone at once so that nothing later inherits them.
        MessageService::setCurrent(&fixture.messages());
        auto sessione = apriSessioneUtente(1);
        MessageService::setCurrent(nullptr);
        qunsetenv("VARTEM_CARTELLA_PROGRAMMA");
        return sessione;
    }
};

TEST_F(ClientiFormTest, ShowsTheCurrentCustomerOnItsPages)
{
    auto form = open();
    EXPECT_EQ(form->windowTitle(), "Anagrafica clienti - Utente: Operatore - Ditta: Ditta di prova");
    vaiA(*form, "0001");
    EXPECT_EQ(form->Vista[0]->testo("RAGSOC"), "Rossi S.r.l.");
    // The stored 2024-03-05 and 12.5 must appear in Italian form, day first and with a decimal
    // comma.
    EXPECT_EQ(form->Vista[1]->testo("DATALETTESIVA"), "05/03/2024");
    EXPECT_EQ(form->Vista[1]->testo("INFO2"), "12,5");
    form->TabSet->setCurrentIndex(1);
    EXPECT_EQ(form->NoteBookConsultazione->currentIndex(), 1);
    form->BtnEdit->click();
    ASSERT_EQ(form->stato(), Stato::Modifica);
    // Tab 4 leads to the searches, which are refused while editing: the window warns and stays on
    // page 0.
    form->TabSet->setCurrentIndex(4);
    EXPECT_EQ(fixture.messages().texts(Kind::Warning),
              QStringList{"Attenzione: è possibile accedere alle ricerche solo in modalità di consultazione"});
    EXPECT_EQ(form->Pagine->currentIndex(), 0);
    form->BtnAnnulla->click();
}

TEST_F(ClientiFormTest, PagesFollowTheListAfterSearchesAndTheListShowsItsRow)
{
    // Brings the list to 300 customers, with codes padded to four digits (3 becomes 0003), so that
    // row 0280 lies far below the visible part.
    for (int i = 3; i <= 300; ++i)
        exec(QString("INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('%1', 'Cliente %1')").arg(i, 4, 10, QChar('0')));
    fixture.session().IBTransaction1().restart();
    auto form = open();
    form->resize(1180, 860);
    form->aggiorna();
    vaiA(*form, "0001");
    ASSERT_EQ(form->Vista[0]->testo("RAGSOC"), "Rossi S.r.l.");
    {
        // The dialog lives in its own block and is gone before the list is checked; its text
        // matches no name, which empties the list.
        TRKZRGridForm dialogo(*form->Griglia, form->Griglia->modello().colonna("RAGSOC"));
        dialogo.EditRicerca->setText("nessuno");
        dialogo.esegui();
    }
    // Lets pending events run, so that the pages have followed the list before they are read.
    QCoreApplication::processEvents();
    ASSERT_EQ(form->Griglia->modello().rowCount(), 0);
    EXPECT_EQ(form->Vista[0]->testo("RAGSOC"), "") << "no row, no customer on the pages";
    EXPECT_EQ(form->Vista[0]->testo("CODICE"), "");
    form->Griglia->AnnullaRicerca();
    QCoreApplication::processEvents();

    // chosen on the search page far down the list, shown on the first page
    form->BtnRicerche->click();
    QTest::qWait(20);
    ASSERT_TRUE(form->Griglia->posiziona("CODICE", "0280"));
    form->BtnRitornaRicerca->click();
    QTest::qWait(50);
    QTableView& griglia = *form->Griglia;
    // visualRect() of a row that is scrolled away lies outside the viewport, so the intersection
    // proves that the list was scrolled to the chosen customer.
    EXPECT_TRUE(griglia.viewport()->rect().intersects(griglia.visualRect(griglia.currentIndex())));
    EXPECT_EQ(form->Vista[0]->testo("CODICE"), "0280");
}

TEST_F(ClientiFormTest, LostArchiveConnectionIsShownAndTheWindowGoesOn)
{
    auto form = open();
    vaiA(*form, "0001");
    // the archive drops the window's attachment, as a stopped server does
    exec("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION");
    // The statement spared the connection that ran it, so the archive stays usable for the test
    // while the window's connection is dead. The edit is the window's first action after the loss.
    form->BtnEdit->click();
    const QStringList errori = fixture.messages().texts(Kind::Error);
    ASSERT_FALSE(errori.isEmpty());
    // Just the prefix is compared, because the rest of the message is not fixed here.
    EXPECT_TRUE(errori.first().startsWith("Errore di connessione all'archivio: ")) << errori.first().toStdString();
    // Without a lock the window must not enter editing, so it stays in consultation.
    EXPECT_EQ(form->stato(), Stato::Consultazione);
    // keys and closing go on without ending the program
    fixture.messages().clear();
    QTest::keyClick(form.get(), Qt::Key_Plus, Qt::AltModifier | Qt::KeypadModifier);
    form->close();
    EXPECT_FALSE(form->isVisible());
}

TEST_F(ClientiFormTest, EditRefusedWhileAnotherSessionHoldsTheLock)
{
    // Declared before the module and the window that use it, so it is destroyed after them.
    const std::unique_ptr<TTabXForm> sessione = altraSessione();
    TDataModuleVartem altroModulo(*sessione);
    auto primo = open();
    TClientiForm secondo(altroModulo);
    vaiA(*primo, "0001");
    vaiA(secondo, "0001");
    ASSERT_TRUE(primo->AttivaEditazione());
    // Both windows stand on 0001, but the lock already belongs to the first session.
    EXPECT_FALSE(secondo.AttivaEditazione());
    EXPECT_EQ(fixture.messages().texts(Kind::Warning), QStringList{"Attenzione: il cliente corrente è in uso da un'altro utente"});
    EXPECT_EQ(secondo.stato(), Stato::Consultazione);

    // a page-2 refusal keeps the edit state and the lock
    fixture.messages().clear();
    // The 31st of February has the form of a date but does not exist, so the save is refused, with
    // the field's caption in the message.
    primo->Edit[1]->imposta("DATALETTESIVA", "31/02/2024");
    EXPECT_FALSE(primo->Memorizzazione());
    EXPECT_EQ(fixture.messages().texts(Kind::Warning), QStringList{"Specificare una data valida per \"Data Lett.\""});
    EXPECT_EQ(primo->stato(), Stato::Modifica);
    // The refused save must not have let go of the lock, or two users could edit the same
    // customer.
    EXPECT_FALSE(secondo.AttivaEditazione());

    primo->Edit[1]->imposta("DATALETTESIVA", "01/02/2024");
    EXPECT_TRUE(primo->Memorizzazione());
    EXPECT_EQ(value("SELECT DATALETTESIVA FROM CLIENTI WHERE CODICE = '0001'"), "2024-02-01");
    // The successful save releases the lock, and the second window can take it without being
    // reopened.
    EXPECT_TRUE(secondo.AttivaEditazione());
    secondo.BtnAnnulla->click();
}

// A customer saved in one window shows in the customer list of another
// call of the program without reopening it; the operator's row stays.
TEST_F(ClientiFormTest, ACustomerSavedInOneWindowShowsInTheOtherOpenList)
{
    const std::unique_ptr<TTabXForm> sessione = altraSessione();
    TDataModuleVartem altroModulo(*sessione);
    auto primo = open();
    TClientiForm secondo(altroModulo);
    secondo.show();
    vaiA(*primo, "0001");
    vaiA(secondo, "0002");
    // Held by reference, so the checks below read the list as it is at that moment.
    const ModelloGriglia& lista = secondo.Griglia->modello();
    const int ragsoc = lista.colonna("RAGSOC");
    ASSERT_TRUE(primo->AttivaEditazione());
    primo->Edit[0]->imposta("RAGSOC", "Rossi & Figli S.r.l.");
    ASSERT_TRUE(primo->Memorizzazione());
    // The other window refreshes its list through the event loop, so the events must run before it
    // is read.
    QCoreApplication::processEvents();
    // Row 0 is customer 0001, while this window's current row is 0002: a row other than the
    // current one has to be refreshed.
    EXPECT_EQ(lista.testo(0, ragsoc), "Rossi & Figli S.r.l.") << "the other list reads the saved customer";
    EXPECT_EQ(secondo.Griglia->valoreCorrente("CODICE").toString(), "0002") << "its operator's row stays";

    // a window that is editing is left alone until it has finished
    ASSERT_TRUE(secondo.AttivaEditazione());
    secondo.Edit[0]->imposta("RAGSOC", "Bianchi in corso");
    // The first window edits 0001 and the second 0002, so the two locks do not clash.
    ASSERT_TRUE(primo->AttivaEditazione());
    primo->Edit[0]->imposta("RAGSOC", "Rossi Nuova");
    ASSERT_TRUE(primo->Memorizzazione());
    QCoreApplication::processEvents();
    EXPECT_EQ(secondo.stato(), Stato::Modifica);
    // A refresh during the edit would have replaced the typed text with the stored name.
    EXPECT_EQ(secondo.Edit[0]->testo("RAGSOC"), "Bianchi in corso");
    ASSERT_TRUE(secondo.Memorizzazione());
    EXPECT_EQ(value("SELECT LIST(RAGSOC, '|') FROM (SELECT RAGSOC FROM CLIENTI ORDER BY CODICE)"), "Rossi Nuova|Bianchi in corso");
    // The refresh put off during the edit arrives once the second window has saved, bringing
    // "Rossi Nuova" to row 0.
    QCoreApplication::processEvents();
    EXPECT_EQ(lista.testo(0, ragsoc), "Rossi Nuova");
}

TEST_F(ClientiFormTest, SaveChecksAndStoredForms)
{
    auto form = open();
    vaiA(*form, "0002");
    ASSERT_TRUE(form->AttivaEditazione());
    struct Caso {
        const char* colonna;
        int pagina;
        const char* testo;
        const char* messaggio;
    };
    // Each row holds one bad value, the page it is typed on and the message expected. PERCSCONTO
    // takes whole numbers, so "12,5" is refused there although INFO2 accepts it later; "1,2,3" has
    // one comma too many and the 30th of February does not exist.
    const Caso rifiuti[] = {
        {"PERCSCONTO", 0, "12,5", "Specificare un valore numerico valido per \"% Sconto\""},
        {"INFO2", 1, "dodici", "Specificare un valore numerico valido per \"Info 2\""},
        {"PLAFOND", 1, "x", "Specificare un valore numerico valido per Plafond"},
        {"INFO6", 3, "1,2,3", "Specificare un valore numerico valido per \"Info 6\""},
        {"PFDATANASCITA", 3, "30/02/1990", "Specificare una data valida di nascita"},
    };
    for (const Caso& caso : rifiuti) {
        fixture.messages().clear();
        form->Edit[caso.pagina]->imposta(caso.colonna, caso.testo);
        EXPECT_FALSE(form->Memorizzazione()) << caso.colonna;
        EXPECT_EQ(fixture.messages().texts(Kind::Warning), QStringList{caso.messaggio});
        // Empties the field again, so that the next refusal can come from the next case alone.
        form->Edit[caso.pagina]->imposta(caso.colonna, QVariant());
    }
    form->Edit[0]->imposta("RAGSOC", "D'Amico & C.");
    form->Edit[0]->imposta("PERCSCONTO", "12");
    form->Edit[0]->imposta("BLOCCO", "1");
    // Six characters where seven are wanted: this check warns but does not stop the save.
    form->Edit[0]->imposta("SDI_PERFATTURAELETTRONICA", "ABC123");
    form->Edit[1]->imposta("INFO2", "12,5");
    form->Edit[1]->imposta("PLAFOND", "1000,50");
    form->Edit[3]->imposta("INFO3", "1");
    fixture.messages().clear();
    ASSERT_TRUE(form->Memorizzazione());
    EXPECT_EQ(fixture.messages().texts(Kind::Warning), QStringList{"SDI deve essere di 7 caratteri"}) << "warned, still saved";
    EXPECT_EQ(value("SELECT RAGSOC FROM CLIENTI WHERE CODICE = '0002'"), QString::fromUtf8("D\u00B4Amico & C."));
    // The casts fix the decimals, so "12,5" reads 12.50 and "1000,50" reads 1000.50. SEGNALAZIONE,
    // left alone by the test, is stored as 0 and INFO4 as null; OP2 is 1, filled by the save
    // itself.
    EXPECT_EQ(value("SELECT PERCSCONTO || '|' || CAST(INFO2 AS NUMERIC(9,2)) || '|' || CAST(PLAFOND AS NUMERIC(9,2)) || '|' || BLOCCO || '|' || SEGNALAZIONE || '|' "
                    "|| INFO3 || '|' || COALESCE(INFO4, 'NULL') || '|' || OP2 || '|' || SDI_PERFATTURAELETTRONICA "
                    "FROM CLIENTI WHERE CODICE = '0002'"),
              "12|12.50|1000.50|1|0|1|NULL|1|ABC123");
    EXPECT_EQ(value("SELECT DATAULTIMOAGGIORNAMENTO FROM CLIENTI WHERE CODICE = '0002'"), QDate::currentDate().toString(Qt::ISODate));
}

TEST_F(ClientiFormTest, TaxCodeThatIsAVatNumberIsWarnedOnceThenAccepted)
{
    auto form = open();
    vaiA(*form, "0002");
    ASSERT_TRUE(form->AttivaEditazione());
    QWidget* cf = form->Edit[0]->controllo("CF");
    form->Edit[0]->imposta("CF", kPartitaIva);
    // The field is left twice with the same value: the first time warns, the second lets the
    // operator through, hence a single message.
    lascia(cf);
    lascia(cf);
    EXPECT_EQ(fixture.messages().texts(Kind::Warning),
              QStringList{"Attenzione: il codice fiscale è una partita iva (tab per proseguire)"});
    fixture.messages().clear();
    // A different value is checked anew, so it gets a warning of its own.
    form->Edit[0]->imposta("CF", "XYZ");
    lascia(cf);
    EXPECT_EQ(fixture.messages().texts(Kind::Warning).size(), 1);
    form->Edit[0]->imposta("CF", kPartitaIva);
    form->Edit[0]->imposta("PI", kPartitaIva);
    fixture.messages().clear();
    // The save accepts a VAT number as tax code without another word; the single warning concerns
    // PI, which customer 0001 already has.
    EXPECT_TRUE(form->Memorizzazione());
    EXPECT_EQ(fixture.messages().texts(Kind::Warning),
              QStringList{"Attenzione si sta inserendo un cliente con una Partita IVA appartenente ad un altro cliente"});
    EXPECT_EQ(value("SELECT CF FROM CLIENTI WHERE CODICE = '0002'"), kPartitaIva);
}

TEST_F(ClientiFormTest, NewCustomerProvisionalRowNeverSurvivesCancelOrAFailedSave)
{
    auto form = open();
    nuovo(*form, "0100");
    ASSERT_EQ(form->stato(), Stato::Inserimento);
    EXPECT_TRUE(form->BtnAcquisisci->isVisible());
    EXPECT_EQ(form->Edit[0]->testo("CODICE"), "0100");
    // The row is already in the archive, with operator 1, before anything is saved; it reserves
    // the code and must go if the entry is given up.
    EXPECT_EQ(value("SELECT OP1 FROM CLIENTI WHERE CODICE = '0100'"), "1");
    form->BtnAnnulla->click();
    EXPECT_EQ(value("SELECT COUNT(*) FROM CLIENTI WHERE CODICE = '0100'"), "0");

    // 0001 exists, so no provisional row is made and the window stays in consultation.
    nuovo(*form, "0001");
    EXPECT_EQ(fixture.messages().texts(Kind::Warning), QStringList{"Attenzione: il codice inserito è già in uso"});
    EXPECT_EQ(form->stato(), Stato::Consultazione);

    // Makes the archive itself refuse one name, to provoke a failure that the window's own checks
    // do not catch. IS DISTINCT FROM lets a null name pass, so the provisional row can still be
    // inserted.
    exec("ALTER TABLE CLIENTI ADD CONSTRAINT CLIENTI_PROVA CHECK (RAGSOC IS DISTINCT FROM 'Rifiutato')");
    fixture.session().IBTransaction1().restart();
    QTemporaryDir cartella;
    const QString prima = QDir::currentPath();
    // A failed save writes Errore.sql into the current directory, so the test works in a temporary
    // folder and goes back at the end.
    QDir::setCurrent(cartella.path());
    nuovo(*form, "0101");
    ASSERT_EQ(form->stato(), Stato::Inserimento);
    form->Edit[0]->imposta("RAGSOC", "Rifiutato");
    EXPECT_FALSE(form->Memorizzazione());
    EXPECT_TRUE(fixture.messages().texts(Kind::Error).contains("Errore interno: impossibile memorizzare le modifiche"));
    EXPECT_TRUE(QFile::exists(cartella.filePath("Errore.sql")));
    // The failed save must take the provisional row away too, leaving code 0101 free.
    EXPECT_EQ(value("SELECT COUNT(*) FROM CLIENTI WHERE CODICE = '0101'"), "0");
    QDir::setCurrent(prima);
}

TEST_F(ClientiFormTest, DeleteIsRefusedByJournalRowsAndLinkedTablesInTheirOrder)
{
    // Customer 0001 is tied to this account, which has a journal row below; 0002 has no account
    // but has an invoice and an order.
    exec("INSERT INTO PCONTI (CODICE, TIPO) VALUES ('05001000001', 3)");
    exec("INSERT INTO PNOTA (CODICEINTERNO, DATAREGISTRAZIONE, NREGISTRAZIONE) VALUES (1, '2024-01-01', 1)");
    exec("INSERT INTO PNOTAMOV (CODICEREGISTRAZIONE, NRIGA, CONTO) VALUES (1, 1, '05001000001')");
    exec("INSERT INTO FATTURE (ID, CODICECLIENTE) VALUES (1, '0002')");
    exec("INSERT INTO ORDC (ID, CODICECLIENTE) VALUES (1, '0002')");
    fixture.session().IBTransaction1().restart();
    auto form = open();
    vaiA(*form, "0001");
    form->BtnElimina->click();
    vaiA(*form, "0002");
    form->BtnElimina->click();
    // The first warning is for 0001 and its journal row. 0002 has both an order and an invoice yet
    // gets one message, about the orders, so orders are looked at first and the first hit stops
    // the check.
    EXPECT_EQ(fixture.messages().texts(Kind::Warning),
              (QStringList{"Attenzione: Il cliente non si può eliminare perchè associato ad un conto con movimenti",
                           "Attenzione: presenti ordini collegati al cliente corrente"}));
    exec("DELETE FROM ORDC");
    exec("DELETE FROM FATTURE");
    fixture.messages().clear();
    // The confirmation is asked after the checks have passed; the two refused attempts put no
    // question.
    fixture.messages().answerYes();
    form->BtnElimina->click();
    EXPECT_EQ(fixture.messages().texts(Kind::Question), QStringList{"Eliminare il record selezionato?"});
    EXPECT_EQ(value("SELECT COUNT(*) FROM CLIENTI"), "1");
}

TEST_F(ClientiFormTest, ReturnOfABlockedCustomerAndTheNotice)
{
    exec("UPDATE CLIENTI SET BLOCCO = '1' WHERE CODICE = '0001'");
    exec("UPDATE CLIENTI SET SEGNALAZIONE = '1', TESTOSEGNALAZIONE = 'Pagamenti in ritardo' WHERE CODICE = '0002'");
    fixture.session().IBTransaction1().restart();
    auto form = open();
    // Set up for choosing a customer: the tabs are hidden and the window opens on the search page,
    // index 1.
    form->SettaPerRicerca();
    EXPECT_FALSE(form->TabSet->isVisible());
    EXPECT_EQ(form->Pagine->currentIndex(), 1);
    vaiA(*form, "0001");
    // esegui() blocks in its own event loop, so the steps are queued on a timer that fires inside
    // it. Blocked 0001 is refused with a warning, 0002 answered No keeps the window open, and 0002
    // answered Yes closes it.
    QTimer::singleShot(50, form.get(), [&] {
        form->BtnRitornaRicerca->click();   // blocked: refused
        EXPECT_TRUE(form->isVisible());
        form->Griglia->posiziona("CODICE", "0002");
        fixture.messages().answerNo();
        form->BtnRitornaRicerca->click();   // the notice, answered No
        EXPECT_TRUE(form->isVisible());
        fixture.messages().answerYes();
        form->BtnRitornaRicerca->click();
    });
    EXPECT_TRUE(form->esegui());
    EXPECT_EQ(form->codiceModale(), "0002");
    EXPECT_EQ(fixture.messages().texts(Kind::Warning), QStringList{"Cliente bloccato"});
    // One question for each attempt to return 0002: the earlier No is not remembered.
    EXPECT_EQ(fixture.messages().texts(Kind::Question),
              (QStringList{"Segnalazione:\rPagamenti in ritardo\rProseguire?", "Segnalazione:\rPagamenti in ritardo\rProseguire?"}));

    // with the notice toned down nothing is asked
    dataModule->SettaValoreTabX("AttenuaSegnalazCliRCli", "1", false);
    fixture.messages().clear();
    // A new window, opened after the setting is written; the same customer with its notice now
    // returns at the first click.
    auto altra = open();
    altra->AbilitaRitorno(true);
    EXPECT_TRUE(altra->BtnRitornaZ->isVisible());
    vaiA(*altra, "0002");
    QTimer::singleShot(50, altra.get(), [&] { altra->BtnRitornaRicerca->click(); });
    EXPECT_TRUE(altra->esegui());
    EXPECT_TRUE(fixture.messages().texts(Kind::Question).isEmpty());
}

TEST_F(ClientiFormTest, VatLockOfInvoicedCustomers)
{
    // Written before the window opens; with it, the tax numbers of a customer who has invoices can
    // no longer be changed.
    dataModule->SettaValoreTabX("BloccoPICFCliConFatt", "1", false);
    exec("INSERT INTO FATTURE (ID, CODICECLIENTE) VALUES (1, '0001')");
    fixture.session().IBTransaction1().restart();
    auto form = open();
    vaiA(*form, "0001");
    ASSERT_TRUE(form->AttivaEditazione());
    // 0001 has an invoice and a VAT number but no tax code. The lock covers the filled field
    // alone, so the missing number can still be entered.
    EXPECT_TRUE(form->Edit[0]->edit("PI")->isReadOnly()) << "filled: locked";
    EXPECT_FALSE(form->Edit[0]->edit("CF")->isReadOnly()) << "empty: still editable";
    form->BtnAnnulla->click();
    vaiA(*form, "0002");
    ASSERT_TRUE(form->AttivaEditazione());
    // The fields must open again on a customer without invoices, although the same window has just
    // locked them for 0001.
    EXPECT_FALSE(form->Edit[0]->edit("PI")->isReadOnly()) << "no invoices";
    form->BtnAnnulla->click();
}

TEST_F(ClientiFormTest, LayoutScriptHidesAndWidensControls)
{
    auto form = open();
    TSchedaCampi& pagina = *form->Edit[0];
    QWidget* cap = pagina.findChild<QWidget*>("EditCap");
    QWidget* note = pagina.findChild<QWidget*>("ButtonNote");
    ASSERT_TRUE(cap && note);
    form->BtnEdit->click();
    QApplication::processEvents();
    // Forces the pending layout at once, so that the width read next is the real one and not a
    // default.
    pagina.layout()->activate();
    const int larghezza = cap->width();
    QTemporaryDir cartella;
    QFile file(cartella.filePath("script.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // V0 hides ButtonNote, and W+20 adds 20 to the measured width of EditCap. EditCitta(V0) stands
    // under a section that is not applied, so it has no effect. EditNuovo is first created with
    // its position and then given its text by a later section.
    file.write("// prova\n[OggettiStandard]\nButtonNote(V0)\nEditCap(V1;D0;W+20)\n[Altro]\nEditCitta(V0)\n"
               "[OggettiNew]\nEditNuovo(TEDIT;L10;T20;W80)\n[ProprietaOggettiStandard]\nEditNuovo(TEXT;ciao)\n");
    // Closing flushes the buffered text; the script is read back by file name and would otherwise
    // look empty.
    file.close();
    QString errore;
    ASSERT_TRUE(scriptlayout::applica(pagina, file.fileName(), &errore)) << errore.toStdString();
    EXPECT_FALSE(note->isVisible());
    EXPECT_EQ(cap->minimumWidth(), larghezza + 20);
    EXPECT_TRUE(pagina.findChild<QWidget*>("EditCitta")->isVisible()) << "outside its section";
    auto* nuovo = pagina.findChild<QLineEdit*>("EditNuovo");
    ASSERT_NE(nuovo, nullptr);
    // The script gives left, top and width but no height, so the expected rectangle takes the
    // widget's own.
    EXPECT_EQ(nuovo->geometry(), QRect(10, 20, 80, nuovo->height()));
    EXPECT_EQ(nuovo->text(), "ciao");
    form->BtnAnnulla->click();
}

TEST_F(ClientiFormTest, CustomerTravelsThroughTheClipboard)
{
    auto form = open();
    vaiA(*form, "0001");
    form->AzioneCopia->trigger();
    const QString testo = QGuiApplication::clipboard()->text();
    // One tag for each column, lines ended by CR and LF, and values in their displayed form: the
    // date is day first and the number has a comma.
    EXPECT_TRUE(testo.startsWith("<CODICE>0001</CODICE>\r\n<RAGSOC>Rossi S.r.l.</RAGSOC>\r\n"));
    EXPECT_TRUE(testo.contains("<DATALETTESIVA>05/03/2024</DATALETTESIVA>\r\n"));
    EXPECT_TRUE(testo.contains("<INFO2>12,5</INFO2>\r\n"));

    // Refusing the dialog does not stop the paste: the code is still asked for, with nothing
    // proposed.
    quandoAperta<TNuovoCliForForm>([](TNuovoCliForForm& d) { d.reject(); });
    fixture.messages().answerInput(QString("0200"));
    form->AzioneIncolla->trigger();
    EXPECT_EQ(fixture.messages().offeredInputs(), QStringList{""}) << "the cancelled dialog proposes nothing";
    // The displayed forms are converted back on the way in: 05/03/2024 is stored as 2024-03-05 and
    // "12,5" as 12.50. OP1 stays null here, whereas "Nuovo" fills it.
    EXPECT_EQ(value("SELECT RAGSOC || '|' || CONTO || '|' || CAP || '|' || DATALETTESIVA || '|' || CAST(INFO2 AS NUMERIC(9,2)) || '|' || "
                    "COALESCE(OP1, 'NULL') FROM CLIENTI WHERE CODICE = '0200'"),
              "Rossi S.r.l.|05001000001|47121|2024-03-05|12.50|NULL");
    EXPECT_EQ(form->codiceCorrente(), "0200");

    // One tag is enough for a new customer: columns without a tag, such as CONTO, stay null, and
    // the apostrophe becomes an acute accent.
    QGuiApplication::clipboard()->setText("<RAGSOC>L'Ottica</RAGSOC>");
    quandoAperta<TNuovoCliForForm>([](TNuovoCliForForm& d) { d.reject(); });
    fixture.messages().answerInput(QString("0201"));
    form->AzioneIncolla->trigger();
    EXPECT_EQ(value("SELECT RAGSOC || '|' || COALESCE(CONTO, 'NULL') FROM CLIENTI WHERE CODICE = '0201'"),
              QString::fromUtf8("L\u00B4Ottica|NULL"));

    // Text without tags is refused with a warning and no code is asked for.
    QGuiApplication::clipboard()->setText("testo qualsiasi");
    fixture.messages().clear();
    form->AzioneIncolla->trigger();
    EXPECT_EQ(fixture.messages().texts(Kind::Warning), QStringList{"Nessuna informazione rilevata"});
}

TEST_F(ClientiFormTest, QrCodeComparesOrCreatesTheSubject)
{
    // The four places take the tax code, the VAT number, the name and the postal code; the rest is
    // the same in every case.
    const QString qr = QStringLiteral(
        R"({"anag":{"cf":"%1","piva":"%2","denom":"%3","domFisc":{"prov":"FC","cap":"%4","com":"Forlì","ind":"Via Roma 1","naz":"IT"}},)"
        R"("SDI":{"pec":"rossi@pec.it","cod":"ABC1234"}})");
    // Brings 0001 into line with the text above, so that the postal code alone can differ in the
    // comparison.
    exec("UPDATE CLIENTI SET CF = '00743110157', PROVINCIA = 'FC', CITTA = 'Forlì', INDIRIZZO = 'Via Roma 1', CODICEPAESE = 'IT', "
         "PEC_PERFATTURAELETTRONICA = 'rossi@pec.it', SDI_PERFATTURAELETTRONICA = 'ABC1234' WHERE CODICE = '0001'");
    fixture.session().IBTransaction1().restart();
    struct Caso {
        QString testo;
        QString messaggio;
    };
    // Without a tax code and a VAT number the text is refused. The next two find 0001, first
    // identical, then with 47122 against the stored 47121. In the last the check digit is wrong:
    // 0123456789 gives the sum 20 + 23 = 43, so the eleventh digit should be 7, not 0.
    const Caso casi[] = {
        {R"({"anag":{"cf":"","piva":""}})", "Formato non valido"},
        {qr.arg(kPartitaIva, kPartitaIva, "Rossi S.r.l.", "47121"), "IL SOGGETTO E' GIA' IN ANAGRAFICA - CON I DATI CORRETTI."},
        {qr.arg(kPartitaIva, kPartitaIva, "Rossi S.r.l.", "47122"),
         "IL SOGGETTO E' GIA' IN ANAGRAFICA - CON I SEGUENTI DATI DA CORREGGERE: \r\nCAP trovato: 47121\r\nCAP qrcode: 47122\r\n"},
        {qr.arg(kPartitaIva, "01234567890", "Rossi S.r.l.", "47121"), "Errore: c'è una cifra errata nella partita iva"},
    };
    for (const Caso& caso : casi) {
        fixture.messages().clear();
        TQrCodeForm form(*dataModule, TDataModuleVartem::Soggetto::Cliente);
        form.Memo->setPlainText(caso.testo);
        form.BtnNuovo->click();
        const QStringList detti = fixture.messages().texts();
        ASSERT_EQ(detti.size(), 1);
        EXPECT_EQ(detti.first(), caso.messaggio);
        // In none of these cases is a customer created, so the dialog must not report acceptance.
        EXPECT_EQ(form.result(), QDialog::Rejected);
    }
    // a private person not yet stored is created
    auto finestra = open();
    // The handlers are nested as the dialogs are: the outer one runs inside the QR dialog and
    // prepares the reply for the new customer dialog that its button will open.
    quandoAperta<TQrCodeForm>([&](TQrCodeForm& form) {
        form.Memo->setPlainText(qr.arg("RSSMRA80A01H501U", "", "Mario D'Angelo", "00100"));
        quandoAperta<TNuovoCliForForm>([](TNuovoCliForForm& d) { d.ButtonOkClick(); });
        fixture.messages().answerInput(QString("0300"));
        form.BtnNuovo->click();
    });
    finestra->BtnQrCode->click();
    // With no VAT number the tax code alone identifies the subject. The row also gets the operator
    // in OP1, as with "Nuovo".
    EXPECT_EQ(value("SELECT RAGSOC || '|' || CF || '|' || CAP || '|' || OP1 || '|' || SDI_PERFATTURAELETTRONICA FROM CLIENTI "
                    "WHERE CODICE = '0300'"),
              QString::fromUtf8("Mario D\u00B4Angelo|RSSMRA80A01H501U|00100|1|ABC1234"));
    EXPECT_EQ(finestra->codiceCorrente(), "0300");
}

TEST_F(ClientiFormTest, CustomerFolderUnderTheConfiguredBasePath)
{
    QTemporaryDir base;
    auto form = open();
    vaiA(*form, "0001");
    QStringList aperte;
    // Replaces the call to the file manager with a recorder, so that nothing opens on the desktop
    // and the paths can be checked.
    TFinestraSoggetto::apriConFileManager() = [&](const QString& cartella) {
        aperte << cartella;
        return 0;
    };
    // First of three clicks: here no base path is configured. The second finds the path but not
    // the user's folder "mario", and the third, after mkdir, opens the customer's folder.
    form->BtnFile->click();
    exec(QString("INSERT INTO PERCORSIBASE (ID, PERCORSO) VALUES (3, '%1')").arg(base.path()));
    exec("INSERT INTO PERCORSIBASESITUAZIONI (IDPERCORSO, NOMESITUAZIONE) VALUES (3, 'FileCli')");
    exec("INSERT INTO PERCORSIUTENTI (IDPERCORSO, IDUTENTE, PERCORSO) VALUES (3, 1, 'mario')");
    fixture.session().IBTransaction1().restart();
    form->BtnFile->click();
    QDir(base.path()).mkdir("mario");
    form->BtnFile->click();
    EXPECT_EQ(fixture.messages().texts(Kind::Warning),
              (QStringList{"Nessun percorso base configurato con la situazione \"FileCli\"",
                           QString("Percorso personalizzato utente \"%1/mario\" (ID 3) non trovato").arg(base.path())}));
    ASSERT_EQ(aperte.size(), 1);
    // The folder's name is the code filled out with underscores and the customer's name with its
    // dots turned to blanks, the last one trimmed: "Rossi S.r.l." becomes "Rossi S r l".
    EXPECT_EQ(aperte.first(), QDir(base.path()).filePath("mario/0001______Rossi S r l"));
    // The test made just "mario", so the customer's own folder was created by the click.
    EXPECT_TRUE(QFileInfo(aperte.first()).isDir());
    // The recorder refers to the local list aperte and must not stay installed after the test; a
    // stub that does nothing takes its place.
    TFinestraSoggetto::apriConFileManager() = [](const QString&) { return 0; };
}

TEST_F(ClientiFormTest, AccountAcquireAndDuplicateFillTheEditPages)
{
    exec("INSERT INTO PCONTI (CODICE, MASTRO, CONTO, DESCRIZIONE, TIPO) VALUES ('01002', '01', '002', 'Clienti', 2)");
    exec("INSERT INTO FORNITO (CODICE, RAGSOC, CITTA, DCITTA1) VALUES ('F01', 'Fornitore Uno', 'Cesena', 'Rimini')");
    fixture.session().IBTransaction1().restart();
    // Names the account group 01002, inserted above, as the one offered for customers; it is
    // written before the window opens.
    dataModule->SettaValoreTabX("Mastro1Cli", "01002", false);
    auto form = open();
    vaiA(*form, "0002");
    ASSERT_TRUE(form->AttivaEditazione());
    form->Edit[0]->imposta("CITTA", "Bologna");
    // Prepared before the click, which blocks until the account dialog is closed; index 1 picks
    // the first real entry.
    quandoAperta<TContoForm>([](TContoForm& conto) {
        conto.ComboMastroConto->setCurrentIndex(1);
        conto.ok();
    });
    form->BtnConto->click();
    EXPECT_EQ(form->stato(), Stato::Modifica) << "saved, then locked again";
    // The city typed before the click is already stored: the account function saves the pending
    // changes first and then resumes editing.
    EXPECT_EQ(value("SELECT CITTA FROM CLIENTI WHERE CODICE = '0002'"), "Bologna");
    // The new account is the group 01002 followed by 000002, and it carries the customer's name in
    // the chart of accounts.
    EXPECT_EQ(form->Edit[0]->testo("CONTO"), "01002000002");
    EXPECT_EQ(value("SELECT DESCRIZIONE FROM PCONTI WHERE CODICE = '01002000002'"), "Bianchi");

    // Duplicating asks for confirmation, then copies the name and city of the first page to the
    // second page's destination fields.
    fixture.messages().answerYes();
    form->BtnDuplica->click();
    EXPECT_EQ(form->Edit[1]->testo("DRAGSOC1"), "Bianchi");
    EXPECT_EQ(form->Edit[1]->testo("DCITTA1"), "Bologna");
    ASSERT_TRUE(form->Memorizzazione());
    EXPECT_EQ(value("SELECT CONTO || '|' || DCITTA1 FROM CLIENTI WHERE CODICE = '0002'"), "01002000002|Bologna");

    nuovo(*form, "0100");
    ASSERT_EQ(form->stato(), Stato::Inserimento);
    // Takes the data of supplier F01 into the customer being entered. It fills the controls of
    // both pages; the code stays 0100 and the row is written by the save.
    form->acquisisciDa("F01");
    EXPECT_EQ(form->Edit[0]->testo("RAGSOC"), "Fornitore Uno");
    EXPECT_EQ(form->Edit[1]->testo("DCITTA1"), "Rimini");
    ASSERT_TRUE(form->Memorizzazione());
    EXPECT_EQ(value("SELECT RAGSOC || '|' || CITTA FROM CLIENTI WHERE CODICE = '0100'"), "Fornitore Uno|Cesena");
}

TEST_F(ClientiFormTest, QrCodeAndPhotoArchiveCallWhenEnabled)
{
    {
        // This window is opened with the setting off and closed at the end of the block; the next
        // one is built after it is switched on.
        auto senza = open();
        EXPECT_FALSE(senza->ImmagineQr->isVisible());
        EXPECT_FALSE(senza->BtnPlenPhoto->isVisible());
    }
    dataModule->SettaValoreTabX("AbilitaQRCliFor", "1", false);
    auto form = open();
    vaiA(*form, "0001");
    EXPECT_TRUE(form->ImmagineQr->isVisible());
    EXPECT_FALSE(form->ImmagineQr->pixmap().isNull());
    form->BtnPlenPhoto->click();
    // The request for the photo archive is a row: the item is "CLI" followed by the customer's
    // code, then the operator, with the chosen photo still null.
    EXPECT_EQ(value("SELECT CODICEITEM || '|' || OPERATORE || '|' || COALESCE(IDFOTOSCELTA, 'NULL') FROM PLENVIEWERCALL"),
              "CLI0001|1|NULL");
    EXPECT_TRUE(fixture.messages().texts().isEmpty()) << "no viewer installed: nothing said";
}

TEST_F(ClientiFormTest, InfoButtonsAndKeyboard)
{
    auto form = open();
    vaiA(*form, "0002");
    form->BtnSaldo->click();
    // the contacts library where there is none
    qputenv("VARTEM_CARTELLA_LIBRERIE", "/nessuna/cartella");
    // The variable points to a folder that does not exist, so the library cannot be loaded
    // whatever is installed, and the window answers with a message.
    form->BtnContatti->click();
    qunsetenv("VARTEM_CARTELLA_LIBRERIE");
    EXPECT_EQ(fixture.messages().texts(), (QStringList{"Il cliente selezionato non ha un conto associato",
                                                      "Non trovato il file libHarbex.so"}));
    // F4 moves forward from tab 0 to 2 and F3 back to 1. The next three presses go to 2, to 3 and
    // then nowhere, since tab 4 is the search.
    QTest::keyClick(form.get(), Qt::Key_F4);
    QTest::keyClick(form.get(), Qt::Key_F4);
    EXPECT_EQ(form->TabSet->currentIndex(), 2);
    QTest::keyClick(form.get(), Qt::Key_F3);
    EXPECT_EQ(form->NoteBookConsultazione->currentIndex(), 1);
    QTest::keyClick(form.get(), Qt::Key_F4);
    QTest::keyClick(form.get(), Qt::Key_F4);
    QTest::keyClick(form.get(), Qt::Key_F4);
    EXPECT_EQ(form->TabSet->currentIndex(), 3) << "F4 stays within the data tabs";
}

TEST_F(ClientiFormTest, ConsultationOfOneCustomerOnly)
{
    auto form = open();
    // The window is tied to one customer: creating, editing and copying are disabled.
    EXPECT_TRUE(form->SettaPerConsultazione("0002"));
    EXPECT_EQ(form->codiceCorrente(), "0002");
    EXPECT_FALSE(form->BtnNuovo->isEnabled());
    EXPECT_FALSE(form->BtnEdit->isEnabled());
    EXPECT_FALSE(form->AzioneCopia->isEnabled());
    form->TabSet->setCurrentIndex(4);
    EXPECT_EQ(form->Pagine->currentIndex(), 0) << "the search tab stays closed";
    // Unlike the refusal while editing, the search tab is closed here without a warning.
    EXPECT_TRUE(fixture.messages().texts().isEmpty());
    EXPECT_FALSE(form->SettaPerConsultazione("9999"));

    auto solaLettura = open();
    solaLettura->DisabilitaEditazione();
    EXPECT_FALSE(solaLettura->BtnElimina->isEnabled());
    EXPECT_FALSE(solaLettura->AzioneIncolla->isEnabled());
    // Copying just reads the customer, so it stays available when editing is disabled, while
    // pasting would create one.
    EXPECT_TRUE(solaLettura->AzioneCopia->isEnabled());
}

TEST_F(ClientiFormTest, DescriptionsBesideCodesFollowTheRowAndTheTypedCode)
{
    exec("INSERT INTO NATGIU (CODICE, DESCRIZIONE) VALUES ('SRL', 'S.r.l.')");
    exec("INSERT INTO PCONTI (CODICE, TIPO, DESCRIZIONE) VALUES ('05001000001', 3, 'Rossi conto')");
    exec("INSERT INTO PAGAMENT (CODICE, DESCRIZIONE) VALUES (4, 'Ri.Ba. 60 gg')");
    exec("UPDATE CLIENTI SET NATURAGIURIDICA = 'SRL', CODICEPAGAMENTO = 4, OP1 = 1, INTESTATARIOFATTURA = '0002' "
         "WHERE CODICE = '0001'");
    fixture.session().IBTransaction1().restart();
    auto form = open();
    vaiA(*form, "0001");
    // The descriptions are filled in a moment after the row changes, so the test gives them time
    // before reading.
    QTest::qWait(300);
    TSchedaCampi& vista = *form->Vista[0];
    EXPECT_EQ(vista.descrizione("NATURAGIURIDICA")->text(), "S.r.l.");
    EXPECT_EQ(vista.descrizione("CONTO")->text(), "Rossi conto");
    EXPECT_EQ(vista.descrizione("CODICEPAGAMENTO")->text(), "Ri.Ba. 60 gg");
    EXPECT_EQ(vista.descrizione("OP1")->text(), "Operatore");
    // The invoice holder is itself a customer: code 0002 is described by the name found in
    // CLIENTI.
    EXPECT_EQ(vista.descrizione("INTESTATARIOFATTURA")->text(), "Bianchi");
    vaiA(*form, "0002");
    QTest::qWait(300);
    // 0002 has no account, so the description left by the previous row must be cleared.
    EXPECT_EQ(vista.descrizione("CONTO")->text(), "");

    ASSERT_TRUE(form->AttivaEditazione());
    // The code is typed but not saved: the description follows the control, not the stored row.
    form->Edit[0]->imposta("CODICEPAGAMENTO", "4");
    QTest::qWait(300);
    EXPECT_EQ(form->Edit[0]->descrizione("CODICEPAGAMENTO")->text(), "Ri.Ba. 60 gg");
    form->BtnAnnulla->click();
}

// The same on a Firebird server: the server drops the window's attachment,
// as it does when it is stopped or shut down.
TEST(ClientiFormServerTest, LostServerConnectionIsShownAndTheWindowGoesOn)
{
    VARTEM_REQUIRE_TEST_SERVER(server);
    // A name of its own on the server, so that the test does not touch other databases.
    const QString name = testing_support::uniqueServerDatabase(server, "connessione");
    db::Database amministratore;
    schema::createArchive(amministratore, name);
    testing_support::exec(amministratore, "INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('0001', 'Rossi S.r.l.')");
    QTemporaryDir host;
    testing_support::installTestUserDatabase(host.path());
    qputenv("VARTEM_CARTELLA_PROGRAMMA", QFile::encodeName(host.path()));
    ScriptedMessageService messages;
    // Installed before the call chain starts, so that the messages of the session and the window
    // are recorded.
    MessageService::setCurrent(&messages);
    {
        // The inner block destroys the window and its call chain before the message service is
        // removed and goes out of scope.
        CallChain::Options opzioni;
        opzioni.archivio = name;
        auto catena = CallChain::avvia(1, opzioni);
        // Makes sure that the connection was good at the start, so that the error checked below
        // can come from its loss alone.
        ASSERT_TRUE(catena->sessione().IBDatabase1().isConnected());
        TClientiForm form(catena->dataModule());
        form.show();
        ASSERT_TRUE(form.Griglia->posiziona("CODICE", "0001"));
        // Run on the administrator's connection, which the condition spares; the window's
        // attachment is ended.
        testing_support::exec(amministratore, "DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION");
        form.BtnEdit->click();
        const QStringList errori = messages.texts(Kind::Error);
        ASSERT_FALSE(errori.isEmpty());
        EXPECT_TRUE(errori.first().startsWith("Errore di connessione all'archivio: ")) << errori.first().toStdString();
        EXPECT_EQ(form.stato(), Stato::Consultazione);
        form.close();
    }
    MessageService::setCurrent(nullptr);
    qunsetenv("VARTEM_CARTELLA_PROGRAMMA");
}

// The direct-debit mandate on the second page (the first is full at the
// window's size), with the first page's IBAN and VAT number: what a
// mandate needs is asked for on saving, B2B only for a company, and the
// mandate saved with the signature date typed as a bookkeeper types it.
TEST_F(ClientiFormTest, TheDirectDebitMandateIsCheckedAndSavedWithTheBankData)
{
    auto form = open();
    vaiA(*form, "0002");
    ASSERT_TRUE(form->AttivaEditazione());
    // The messages depend on two pages: the mandate is on page 1, the IBAN and the VAT number on
    // page 0.
    TSchedaCampi& pagina = *form->Edit[1];
    TSchedaCampi& banca = *form->Edit[0];
    pagina.imposta("SDD_MANDATO", "MND-0002");
    // Each step fills in what the message before it asked for, so the save stops at the next gap.
    // B2B is refused because 0002 has no VAT number, and replacing it with CORE moves on to the
    // kind of mandate. The last IBAN has the wrong check digits, 61.
    const struct {
        const char* colonna;
        const char* testo;
        const char* messaggio;
    } passi[] = {
        {"SDD_MANDATO", "MND-0002", "Specificare la data di firma del mandato SDD"},
        {"SDD_DATAFIRMA", "01/06/2025", "Specificare lo schema del mandato SDD (CORE o B2B)"},
        {"SDD_SCHEMA", "B2B", "Lo schema B2B è riservato ai clienti con partita IVA"},
        {"SDD_SCHEMA", "CORE", "Specificare se il mandato SDD è ricorrente o una tantum"},
        {"SDD_TIPOMANDATO", "R", "Il mandato SDD richiede un IBAN valido del cliente (dati bancari della prima pagina)"},
        {"CODICEIBAN", "IT61X0542811101000000123456", "Codice IBAN errato"},
    };
    for (const auto& passo : passi) {
        if (QString(passo.colonna) == "SDD_DATAFIRMA") {
            // typed as a bookkeeper types it, then the field left
            auto* data = qobject_cast<QLineEdit*>(pagina.controllo("SDD_DATAFIRMA"));
            // The cast gives null if the control is not a line edit; stopping here avoids using
            // it.
            ASSERT_TRUE(data);
            data->setFocus();
            QTest::keyClicks(data, "1/6/25");
            lascia(data);
            EXPECT_EQ(data->text(), "01/06/2025");
        } else {
            (QString(passo.colonna) == "CODICEIBAN" ? banca : pagina).imposta(passo.colonna, passo.testo);
        }
        fixture.messages().clear();
        // Every step ends in a refusal, and the window stays in editing so that the next value can
        // be added.
        EXPECT_FALSE(form->Memorizzazione()) << passo.colonna;
        EXPECT_EQ(fixture.messages().texts(Kind::Warning), QStringList{QString::fromUtf8(passo.messaggio)}) << passo.colonna;
    }
    // The same account with check digits 60, which satisfy the IBAN's modulo 97 rule, so nothing
    // is left to refuse.
    banca.imposta("CODICEIBAN", "IT60X0542811101000000123456");
    fixture.messages().clear();
    ASSERT_TRUE(form->Memorizzazione()) << fixture.messages().texts().join('|').toStdString();
    // The date typed as 1/6/25 is stored as 2025-06-01, with the century completed and the day and
    // month in the right order.
    EXPECT_EQ(value("SELECT SDD_MANDATO || '|' || SDD_DATAFIRMA || '|' || SDD_SCHEMA || '|' || SDD_TIPOMANDATO FROM CLIENTI WHERE "
                    "CODICE = '0002'"),
              "MND-0002|2025-06-01|CORE|R");
}
