#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>

#include "db/query.h"
#include "db/transaction.h"
#include "framework/windows/kzrgrid.h"
#include "masterdata/windows/aggforform.h"
#include "masterdata/windows/clientiform.h"
#include "masterdata/windows/daritaccform.h"
#include "masterdata/core/datamodulevartem.h"
#include "masterdata/windows/fornitoform.h"
#include "masterdata/windows/nuovocliforform.h"
#include "support/finestramodale.h"
#include "support/testsession.h"

using Kind = ScriptedMessageService::Kind;
using Stato = GestoreAnagrafica::Stato;
using testing_support::quandoAperta;

class FornitoFormTest : public ::testing::Test {
protected:
    testing_support::TestSession fixture;
    std::unique_ptr<TDataModuleVartem> dataModule;

    void SetUp() override
    {
        // F01 is the full supplier: blocked, with a date and a decimal, which the search, return
        // and clipboard tests rely on. F02 has just code and name, so the tests that edit or
        // delete start from empty columns.
        exec("INSERT INTO FORNITO (CODICE, RAGSOC, CITTA, BLOCCO, DATAULTIMOAGGIORNAMENTO, INFO6) "
             "VALUES ('F01', 'Bianchi S.p.A.', 'Forlì', '1', '2024-03-05', 2.5)");
        exec("INSERT INTO FORNITO (CODICE, RAGSOC) VALUES ('F02', 'Verdi')");
        exec("INSERT INTO DIVISE (CODICE, DESCRIZIONE) VALUES (2, 'Dollaro USA')");
        fixture.session().IBTransaction1().restart();
        dataModule = std::make_unique<TDataModuleVartem>(fixture.session());
    }
    void exec(const QString& sql) { testing_support::exec(fixture.archive().database(), sql); }
    QString value(const QString& sql) { return testing_support::value(fixture.archive().database(), sql); }
    std::unique_ptr<TFornitoForm> open()
    {
        auto form = std::make_unique<TFornitoForm>(*dataModule);
        form->show();
        return form;
    }
    // A void function because ASSERT_TRUE leaves it with a plain return. Positioning comes before
    // deleting or editing, which act on the current row of the grid.
    void vaiA(TFinestraSoggetto& form, const QString& codice) { ASSERT_TRUE(form.Griglia->posiziona("CODICE", codice)); }
};

TEST_F(FornitoFormTest, SupplierWindowWithItsOwnNamesAndSearch)
{
    auto form = open();
    EXPECT_EQ(form->windowTitle(), "Anagrafica fornitori - Utente: Operatore - Ditta: Ditta di prova");
    EXPECT_EQ(form->Criteri.size(), 3);
    EXPECT_EQ(form->BtnAcquisisci->text(), "&Acq. da &Cli.");
    EXPECT_EQ(form->AzioneCopia->text(), "Copia fornitore in ritaglio");
    form->Criteri[2]->setText("bian");
    form->BtnAttivaSelez->click();
    EXPECT_EQ(form->TestoSelezione->text(), "UPPER(RAGSOC) LIKE %bian%");
    EXPECT_EQ(form->codiceCorrente(), "F01");
    EXPECT_EQ(form->Vista[0]->testo("CITTA"), QString::fromUtf8("Forlì"));
}

TEST_F(FornitoFormTest, DeleteIsBlockedByPurchaseInvoicesOnly)
{
    // CORRISP and FATTURE refer to customers, so rows carrying the code F02 there must not stop
    // the deletion of supplier F02. FATTURECAR refers to suppliers and does stop it for F01,
    // before any question is asked; that is why only the second deletion has an answer queued.
    exec("INSERT INTO CORRISP (ID, CODICECLIENTE) VALUES (1, 'F02')");
    exec("INSERT INTO FATTURE (ID, CODICECLIENTE) VALUES (1, 'F02')");
    exec("INSERT INTO FATTURECAR (ID, CODICEFORNITORE) VALUES (1, 'F01')");
    fixture.session().IBTransaction1().restart();
    auto form = open();
    vaiA(*form, "F01");
    form->BtnElimina->click();
    EXPECT_EQ(fixture.messages().texts(Kind::Warning),
              QStringList{"Attenzione: presenti fatture di carico collegate al fornitore corrente"});
    vaiA(*form, "F02");
    fixture.messages().answerYes();
    form->BtnElimina->click();
    EXPECT_EQ(value("SELECT COUNT(*) FROM FORNITO WHERE CODICE = 'F02'"), "0");
}

TEST_F(FornitoFormTest, ReturnOfABlockedSupplierSucceeds)
{
    auto form = open();
    form->SettaPerRicerca();
    vaiA(*form, "F01");
    // esegui() does not return until the window is closed, so the click is scheduled first and
    // fires from inside its event loop. F01 has BLOCCO set, and the empty message list below shows
    // that returning it raises no warning.
    QTimer::singleShot(50, form.get(), [&] { form->BtnRitornaRicerca->click(); });
    EXPECT_TRUE(form->esegui());
    EXPECT_EQ(form->codiceModale(), "F01");
    EXPECT_TRUE(fixture.messages().texts().isEmpty());
}

TEST_F(FornitoFormTest, CurrencyOrInfo7BySetting)
{
    struct Caso {
        const char* impostazione;
        bool valutaSuPagina2;
        const char* atteso;
    };
    // The same column INFO7 has two uses. With the setting at "0" it is a currency code on page
    // index 1, stored as 2 and shown as Dollaro USA; with "1" it is a number on page index 3,
    // typed as 7,25 and stored as 7.25.
    for (const Caso& caso : {Caso{"0", true, "2"}, Caso{"1", false, "7.25"}}) {
        // Set before open(), so that each round gets a new window built under its own setting.
        dataModule->SettaValoreTabX("ForDisabilitaAssValutaDoc", caso.impostazione, false);
        auto form = open();
        EXPECT_EQ(form->valutaSuPagina2(), caso.valutaSuPagina2);
        EXPECT_EQ(form->Edit[1]->ha("INFO7"), caso.valutaSuPagina2);
        EXPECT_EQ(form->Edit[3]->ha("INFO7"), !caso.valutaSuPagina2);
        vaiA(*form, "F02");
        ASSERT_TRUE(form->AttivaEditazione());
        if (caso.valutaSuPagina2)
            form->Edit[1]->imposta("INFO7", "2");
        else
            form->Edit[3]->imposta("INFO7", "7,25");
        ASSERT_TRUE(form->Memorizzazione());
        EXPECT_EQ(value("SELECT INFO7 FROM FORNITO WHERE CODICE = 'F02'"), caso.atteso) << caso.impostazione;
        if (caso.valutaSuPagina2) {
            EXPECT_EQ(form->Vista[1]->testo("INFO7"), "Dollaro USA");
        }
    }
}

TEST_F(FornitoFormTest, PriorityVatCodesKeepOneEntryEach)
{
    auto form = open();
    vaiA(*form, "F02");
    ASSERT_TRUE(form->AttivaEditazione());
    // The second 22 is dropped and the first keeps its place, so the stored list is 22,10.
    for (const char* codice : {"22", "10", "22"})
        form->aggiungiCodiceIvaPrioritario(codice);
    form->Edit[1]->imposta("INFO2", "1,5");
    form->Edit[0]->imposta("REGIMEFISCALE", "RF19");
    ASSERT_TRUE(form->Memorizzazione());
    // A null in any operand would make the whole concatenation null, so this one value also shows
    // that all three columns were written. The cast fixes the decimals: 1,5 comes back as 1.50.
    EXPECT_EQ(value("SELECT CODICIIVAPRIORITARI || '|' || REGIMEFISCALE || '|' || CAST(INFO2 AS NUMERIC(9,2)) FROM FORNITO "
                    "WHERE CODICE = 'F02'"),
              "22,10|RF19|1.50");
    EXPECT_EQ(form->Vista[0]->testo("REGIMEFISCALE"), "RF19 Forfettario");
}

TEST_F(FornitoFormTest, PriceKindUpgradeIsAskedUntilDone)
{
    // Removing the column recreates an archive that still needs the upgrade; pressing the button
    // must add what CampiDaAggiornare looks for, so that it stops asking.
    exec("ALTER TABLE FORNITO DROP TIPOPREZZO");
    fixture.session().IBTransaction1().restart();
    ASSERT_TRUE(TAggForForm::CampiDaAggiornare(fixture.session()));
    TAggForForm avviso(fixture.session());
    avviso.BtnAggiorna->click();
    EXPECT_EQ(avviso.result(), QDialog::Accepted);
    EXPECT_FALSE(TAggForForm::CampiDaAggiornare(fixture.session()));
}

TEST_F(FornitoFormTest, WithholdingDataMarkTheSupplier)
{
    exec("INSERT INTO CAURITA (CODICE, DESCRIZIONE) VALUES (1, 'Professionisti')");
    exec("UPDATE FORNITO SET INDIRIZZO = 'Via Emilia 2', CAP = '47121', PROVINCIA = 'FC' WHERE CODICE = 'F02'");
    fixture.session().IBTransaction1().restart();
    auto form = open();
    vaiA(*form, "F02");
    // Registered before the click on BtnRitenuteVista, which opens the dialog. The address is
    // never typed here: BtnRiportaIntestazione takes street, postcode and province from the
    // supplier's own row.
    quandoAperta<TDaRitAccForm>([](TDaRitAccForm& finestra) {
        finestra.BtnRiportaIntestazione->click();
        finestra.Dati->imposta("DATADINASCITA", "05/03/1970");
        finestra.Dati->imposta("CITTADINASCITA", "Sant'Arcangelo");
        finestra.Dati->imposta("PERCIMPONIBILE", "20");
        finestra.Dati->imposta("CAUSALERITENUTA", "1");
        finestra.BtnOk->click();
    });
    form->BtnRitenuteVista->click();
    EXPECT_EQ(value("SELECT DATADINASCITA || '|' || CITTADINASCITA || '|' || INDIRIZZODOMFISC || '|' || CAPDOMFISC || '|' || "
                    "PROVINCIADOMFISC || '|' || CAUSALERITENUTA FROM FORNRA WHERE CODICE = 'F02'"),
              QString::fromUtf8("1970-03-05|Sant\u00B4Arcangelo|Via Emilia 2|47121|FC|1"));
    EXPECT_EQ(value("SELECT ESISTERITENUTAACC FROM FORNITO WHERE CODICE = 'F02'"), "1");
    // The open window must show the new mark without being reopened.
    EXPECT_EQ(form->Vista[0]->testo("ESISTERITENUTAACC"), "1");
}

TEST_F(FornitoFormTest, SubjectsTravelBetweenArchivesThroughTheClipboard)
{
    // a second company archive in another window of the host
    testing_support::TestSession altra;
    // Built on the second session, so messages and input requests of the windows that use it go
    // through altra, not fixture.
    TDataModuleVartem altroModulo(altra.session());
    auto fornitori = open();
    vaiA(*fornitori, "F01");
    fornitori->AzioneCopia->trigger();
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains("<DATAULTIMOAGGIORNAMENTO>05/03/2024</DATAULTIMOAGGIORNAMENTO>"));

    TFornitoForm destinazione(altroModulo);
    destinazione.show();
    quandoAperta<TNuovoCliForForm>([](TNuovoCliForForm& d) { d.ButtonOkClick(); });
    altra.messages().answerInput(QString("F77"));
    destinazione.AzioneIncolla->trigger();
    // The date, written day first in the clipboard, returns to 2024-03-05. BLOCCO is not carried
    // over although F01 is blocked; COALESCE turns its null into text, as otherwise the whole
    // concatenation would be null.
    EXPECT_EQ(testing_support::value(altra.archive().database(),
                                     "SELECT RAGSOC || '|' || CITTA || '|' || DATAULTIMOAGGIORNAMENTO || '|' || "
                                     "CAST(INFO6 AS NUMERIC(9,2)) || '|' || COALESCE(BLOCCO, 'NULL') FROM FORNITO WHERE CODICE = 'F77'"),
              QString::fromUtf8("Bianchi S.p.A.|Forlì|2024-03-05|2.50|NULL"));
    EXPECT_EQ(destinazione.codiceCorrente(), "F77");
    EXPECT_EQ(destinazione.stato(), Stato::Consultazione);

    // the supplier's text into a customer window: the shared columns
    TClientiForm clienti(altroModulo);
    clienti.show();
    quandoAperta<TNuovoCliForForm>([](TNuovoCliForForm& d) { d.ButtonOkClick(); });
    // The clipboard still holds the supplier's text, so only the new code and the dialog's
    // confirmation have to be arranged again for the second paste.
    altra.messages().answerInput(QString("C77"));
    clienti.AzioneIncolla->trigger();
    EXPECT_EQ(testing_support::value(altra.archive().database(),
                                     "SELECT RAGSOC || '|' || CITTA FROM CLIENTI WHERE CODICE = 'C77'"),
              QString::fromUtf8("Bianchi S.p.A.|Forlì"));
    EXPECT_TRUE(altra.messages().texts(Kind::Error).isEmpty()) << altra.messages().texts().join("|").toStdString();
}
