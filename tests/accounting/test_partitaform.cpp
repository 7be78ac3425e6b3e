#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include "session/windows/editdata.h"

#include "accounting/windows/dataregform.h"
#include "accounting/windows/framepartitaricerche.h"
#include "accounting/windows/grigliamovimenti.h"
#include "accounting/windows/partitaedit1frame.h"
#include "accounting/windows/partitaedit2frame.h"
#include "accounting/windows/framepartitario.h"
#include "accounting/windows/partitaform.h"
#include "duedates/windows/scadpagform.h"
#include "framework/windows/kzrgrid.h"
#include "masterdata/windows/clientiform.h"
#include "masterdata/core/datamodulevartem.h"
#include "partitafixture.h"
#include "session/core/messageservice.h"
#include "support/finestramodale.h"

using Kind = ScriptedMessageService::Kind;

// Adds the small tools the tests use to type into fields and movement grids and to read cells
// back.
class PartitaFormTest : public PartitaFixture {
protected:
    // Changing the item's text sends the table's change signals, so the grid can react as it does
    // to an edit. The item must already exist, which means rows are filled from the top, each one
    // using the empty row the grid keeps at the end.
    static void scriviCella(TGrigliaMovimenti* griglia, int riga, int colonna, const QString& testo)
    {
        griglia->setCurrentCell(riga, colonna);
        griglia->item(riga, colonna)->setText(testo);
    }
    // A cell with no item reads as empty, so a test can look at a cell that has not been filled in
    // yet.
    static QString cella(TGrigliaMovimenti* griglia, int riga, int colonna)
    {
        return griglia->item(riga, colonna) ? griglia->item(riga, colonna)->text() : QString();
    }
    // Sends real key presses, not setText, so that the field's own handling of keys takes part,
    // such as a point turned into a comma. Return then ends the entry as an operator would.
    static void invio(QLineEdit* campo, const QString& testo)
    {
        campo->clear();
        QTest::keyClicks(campo, testo);
        QTest::keyClick(campo, Qt::Key_Return);
    }
    int righeLista(TPartitaForm& form) { return form.GridPNota->model()->rowCount(); }
    // The movements of a purchase of 100 + VAT 22 from supplier F01.
    static void movimentiAcquisto(TPartitaEdit2Frame& edit)
    {
        // The click opens the movements panel, so it has to come before any cell is written.
        edit.BtnMostraMovimenti->click();
        scriviCella(edit.GrigliaPrincipale, 0, TGrigliaMovimenti::PConto, "12001000001");
        // The supplier goes on A, so the side is typed; a first row left to itself gets D, as the
        // test with causal 7 shows.
        scriviCella(edit.GrigliaPrincipale, 0, TGrigliaMovimenti::PDareAvere, "A");
        scriviCella(edit.GrigliaPrincipale, 0, TGrigliaMovimenti::PImporto, "122");
        scriviCella(edit.GrigliaPrincipale, 1, TGrigliaMovimenti::PConto, "25001000001");
        // No side is typed for this row. For the entry to balance it must be D: 122 on A against
        // 100 plus 22 of tax on D.
        scriviCella(edit.GrigliaPrincipale, 1, TGrigliaMovimenti::PImporto, "100");
        scriviCella(edit.GrigliaIva, 0, TGrigliaMovimenti::ICodiceIva, "22");
        scriviCella(edit.GrigliaIva, 0, TGrigliaMovimenti::IConto, "06001000001");
        scriviCella(edit.GrigliaIva, 0, TGrigliaMovimenti::IDareAvere, "D");
        // The taxable amount comes after the VAT code, and the tax follows from the two: 100 at 22
        // per cent gives the 22 that closes the balance.
        scriviCella(edit.GrigliaIva, 0, TGrigliaMovimenti::IImponibile, "100");
    }
};

// One registration through its whole life in the window: typed, saved, listed, changed and
// deleted. It has no VAT section, so it also shows how the main grid fills in accounts and sides.
TEST_F(PartitaFormTest, ARegistrationTypedByHandIsSavedListedChangedAndDeleted)
{
    TPartitaForm form(fixture.session());
    EXPECT_EQ(form.windowTitle(), "Gestione partita doppia - Utente: Operatore - Ditta: Ditta di prova");
    EXPECT_EQ(righeLista(form), 0);
    for (QAction* azione : {form.AzioneInsoluti, form.AzionePagamentoFornitore, form.AzioneIncassoCliente,
                            form.AzioneReverseCharge, form.AzioneFattureIntra, form.AzioneGiroBolla})
        EXPECT_TRUE(azione->isEnabled()) << azione->text().toStdString();

    form.Consultazione->BtnNuovo->click();
    ASSERT_EQ(form.modo(), TPartitaForm::Modo::Inserimento);
    // The same editing frame serves both insertion and change, so this reference is used again
    // after the first save.
    TPartitaEdit2Frame& edit = *form.Editazione;
    EXPECT_EQ(edit.LabelNumero->text(), "N. 1");
    EXPECT_EQ(value("SELECT COUNT(*) FROM PNOTA"), "1") << "the stub";
    // Closing with an entry open must be refused with a warning and must leave the insertion, and
    // its stub, as they are.
    form.close();
    EXPECT_EQ(fixture.messages().texts(Kind::Warning),
              QStringList{"Memorizzare o annullare le modifiche in corso prima di chiudere la finestra"});
    EXPECT_EQ(form.modo(), TPartitaForm::Modo::Inserimento);

    invio(edit.EditCausale, "7");
    EXPECT_EQ(edit.LabelCausale->text(), "Giroconto");
    EXPECT_TRUE(edit.BtnMostraMovimenti->isVisibleTo(&edit));
    invio(edit.EditImporto, "250.5");
    EXPECT_EQ(edit.EditImporto->text(), "250,5") << "the point types the decimal comma";
    edit.BtnMostraMovimenti->click();
    EXPECT_TRUE(fixture.messages().texts(Kind::Information).contains("Generazione movimenti previsti dalla causale"));
    EXPECT_TRUE(edit.PanelMovimenti->isVisibleTo(&edit));

    // An account may be typed in short form, with points between its parts. Each part is filled
    // with zeros to its width: 30.1.1 becomes 30, 001 and 000001, that is 30001000001.
    scriviCella(edit.GrigliaPrincipale, 0, TGrigliaMovimenti::PConto, "30.1.1");
    EXPECT_EQ(cella(edit.GrigliaPrincipale, 0, TGrigliaMovimenti::PConto), "30001000001");
    EXPECT_EQ(cella(edit.GrigliaPrincipale, 0, TGrigliaMovimenti::PDescrizioneConto), "Banca");
    EXPECT_EQ(cella(edit.GrigliaPrincipale, 0, TGrigliaMovimenti::PDareAvere), "D");
    scriviCella(edit.GrigliaPrincipale, 0, TGrigliaMovimenti::PImporto, "250,50");
    scriviCella(edit.GrigliaPrincipale, 1, TGrigliaMovimenti::PConto, "31001000001");
    EXPECT_EQ(cella(edit.GrigliaPrincipale, 1, TGrigliaMovimenti::PDareAvere), "A") << "opposite to the first";
    // The second row has a side but no amount yet, so the label tells what is missing and where:
    // 250,50 on A.
    EXPECT_EQ(edit.LabelSbilancio->text(), "250,50 A");
    scriviCella(edit.GrigliaPrincipale, 1, TGrigliaMovimenti::PImporto, "250,50");
    EXPECT_EQ(edit.LabelSbilancio->text(), "0,00");
    // Two rows are filled and the third is the blank one.
    EXPECT_EQ(edit.GrigliaPrincipale->rowCount(), 3) << "always an empty row to type into";

    // Earlier messages are dropped so that, if the save is refused, the failure text lists what
    // the save itself said.
    fixture.messages().clear();
    edit.BtnMemorizza->click();
    ASSERT_EQ(form.modo(), TPartitaForm::Modo::Consultazione) << fixture.messages().texts(Kind::Warning).join("|").toStdString();
    ASSERT_EQ(righeLista(form), 1);
    const int codice = form.codiceCorrente();
    EXPECT_EQ(value("SELECT LIST(CONTO || DAREAVERE || IMPORTOTOTALE, ' ') FROM PNOTAMOV"),
              "30001000001D250.5000000000000 31001000001A250.5000000000000");
    // The grid for consultation shows the two stored movements without the blank row that the
    // editing grid has.
    EXPECT_EQ(form.Consultazione->GrigliaPrincipale->rowCount(), 2);

    form.Consultazione->BtnEdit->click();
    ASSERT_EQ(form.modo(), TPartitaForm::Modo::Modifica);
    scriviCella(edit.GrigliaPrincipale, 0, TGrigliaMovimenti::PImporto, "300");
    scriviCella(edit.GrigliaPrincipale, 1, TGrigliaMovimenti::PImporto, "300");
    // The side is checked at the cell this time: a small letter is turned into a capital as soon
    // as it is entered, before any save.
    scriviCella(edit.GrigliaPrincipale, 1, TGrigliaMovimenti::PDareAvere, "a");
    EXPECT_EQ(cella(edit.GrigliaPrincipale, 1, TGrigliaMovimenti::PDareAvere), "A");
    edit.BtnMemorizza->click();
    ASSERT_EQ(form.modo(), TPartitaForm::Modo::Consultazione)
        << fixture.messages().texts(Kind::Warning).join("|").toStdString()
        << fixture.messages().texts(Kind::Error).join("|").toStdString()
        << fixture.messages().texts(Kind::Question).join("|").toStdString();
    // The change was written to the same registration, and the list still stands on it.
    EXPECT_EQ(form.codiceCorrente(), codice);
    // The two movements are now 300 each, so the sum is 600; old rows left beside the new ones
    // would make it larger.
    EXPECT_EQ(value("SELECT SUM(IMPORTOTOTALE) FROM PNOTAMOV"), "600");

    // The confirmation is asked while the click is being handled, so the answer is queued first.
    fixture.messages().answerYes();
    form.Consultazione->BtnElimina->click();
    EXPECT_EQ(fixture.messages().texts(Kind::Question).last(), "Confermare l'eliminazione della registrazione?");
    EXPECT_EQ(righeLista(form), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM PNOTA") + value("SELECT COUNT(*) FROM PNOTAMOV"), "00");
}

// Leaving a new registration with the cancel button must take its stub out of the archive. After
// that nothing is pending and the window closes without objection.
TEST_F(PartitaFormTest, CancellingANewRegistrationRemovesItsStub)
{
    TPartitaForm form(fixture.session());
    // The window is shown so that the last check means something: a window that was never shown
    // would count as not visible anyway.
    form.show();
    form.Consultazione->BtnNuovo->click();
    ASSERT_EQ(value("SELECT COUNT(*) FROM PNOTA"), "1");
    form.Editazione->BtnAnnulla->click();
    EXPECT_EQ(form.modo(), TPartitaForm::Modo::Consultazione);
    EXPECT_EQ(value("SELECT COUNT(*) FROM PNOTA"), "0");
    form.close();
    EXPECT_FALSE(form.isVisible());
}

// Follows the amounts of a sale. The total gives the taxable amount, the taxable amount gives the
// tax, and a tax corrected by hand is kept from then on.
TEST_F(PartitaFormTest, TaxableAmountFromTheCausalAndATaxRoundedByHand)
{
    TPartitaForm form(fixture.session());
    form.Consultazione->BtnNuovo->click();
    TPartitaEdit2Frame& edit = *form.Editazione;
    invio(edit.EditCausale, "1");
    EXPECT_EQ(edit.BtnSoggetto->text(), "&Cliente");
    EXPECT_TRUE(edit.EditProtocollo->isVisibleTo(&edit));
    EXPECT_EQ(edit.EditTipoRegistro->text(), "V");
    // Causal 1 lets the field take the tax out of the total: 122 divided by 1.22 is 100.
    invio(edit.EditImporto, "122");
    EXPECT_EQ(edit.EditImponibile->text(), "100,00");

    edit.BtnMostraMovimenti->click();
    TGrigliaMovimenti* iva = edit.GrigliaIva;
    scriviCella(iva, 0, TGrigliaMovimenti::ICodiceIva, "22");
    EXPECT_EQ(cella(iva, 0, TGrigliaMovimenti::IDescrizioneIva), "Iva 22%");
    scriviCella(iva, 0, TGrigliaMovimenti::IImponibile, "100");
    EXPECT_EQ(cella(iva, 0, TGrigliaMovimenti::IImposta), "22,00");
    // A VAT code that is not in the archive stays in the cell, and its description is shown as
    // three asterisks.
    scriviCella(iva, 1, TGrigliaMovimenti::ICodiceIva, "X");
    EXPECT_EQ(cella(iva, 1, TGrigliaMovimenti::IDescrizioneIva), "***");

    // modificaImposta asks for the new tax and then for a confirmation, so both replies are queued
    // in advance. The VAT row is named by its index, here 0.
    fixture.messages().answerInput(QString("21.99"));
    fixture.messages().answerYes();
    edit.modificaImposta(0);
    EXPECT_EQ(cella(iva, 0, TGrigliaMovimenti::IImposta), "21,99");
    EXPECT_EQ(cella(iva, 0, TGrigliaMovimenti::IDescrizione), "Arrotondata imposta");
    fixture.messages().clear();
    // Doubling the taxable amount would give a tax of 44, but the 21,99 entered by hand stays and
    // a warning says so. The messages were cleared just before, so this is the one warning
    // expected.
    scriviCella(iva, 0, TGrigliaMovimenti::IImponibile, "200");
    EXPECT_EQ(cella(iva, 0, TGrigliaMovimenti::IImposta), "21,99");
    EXPECT_EQ(fixture.messages().texts(Kind::Warning),
              QStringList{"Attenzione: l'imposta non viene aggiornata in quanto vi sono stati degli arrotondamenti manuali"});
    form.Editazione->BtnAnnulla->click();
}

// Checks the ways of narrowing the list: typed criteria, the movements of an account, and a single
// registration. Each new selection takes the place of the one before it, and the panel shows it as
// field and value pairs.
TEST_F(PartitaFormTest, TheSearchPageSelectsAndSummarises)
{
    // The same marker appears three times, and arg() fills all of them, so row 2 has code 2,
    // number 2 and document FT-2.
    for (int i = 1; i <= 3; ++i)
        exec(QStringLiteral("INSERT INTO PNOTA (CODICEINTERNO, DATAREGISTRAZIONE, NREGISTRAZIONE, CAUSALE, NDOCUMENTO) "
                            "VALUES (%1, '2026-03-10', %1, 7, 'FT-%1')").arg(i));
    // Registration 3 alone has a movement on this account, which is how the search by account can
    // be told from the others.
    exec("INSERT INTO PNOTAMOV (CODICEREGISTRAZIONE, NRIGA, CONTO, DAREAVERE, IMPORTOTOTALE, CODICEIVA) VALUES "
         "(3, 1, '30001000001', 'D', 5, 0)");
    fixture.session().IBTransaction1().restart();
    TPartitaForm form(fixture.session());
    ASSERT_EQ(righeLista(form), 3);

    form.TabSet->setCurrentIndex(1);
    // Typed in small letters while the archive holds FT-2, so a match shows that the search
    // ignores case.
    form.Ricerche->campo(TFramePartitaRicerche::NDocumento)->setText("ft-2");
    form.Ricerche->campo(TFramePartitaRicerche::DataRegistrazione)->setText("10/03/2026");
    form.Ricerche->BtnAttivaSelez->click();
    EXPECT_EQ(righeLista(form), 1);
    // The date comes first in the summary although the document was filled in first; the order is
    // that of the page and not of the typing.
    EXPECT_EQ(form.TestoSelezione->text(), "DATAREGISTRAZIONE=10/03/2026;NDOCUMENTO=ft-2;");
    EXPECT_FALSE(form.PanelSelezione->isHidden());

    // A word in a numeric field stops the search before the list is touched. The row found by the
    // previous search must still be there, and the warning names the field by its caption.
    form.Ricerche->campo(TFramePartitaRicerche::NRegistrazione)->setText("due");
    form.Ricerche->BtnAttivaSelez->click();
    EXPECT_EQ(fixture.messages().texts(Kind::Warning),
              QStringList{"Ricerca non eseguita: \"due\" non è un valore valido per \"N. registrazione\""});
    EXPECT_EQ(righeLista(form), 1) << "the list as it was";

    // This search drops the earlier criteria: registration 3 is found although its document is
    // FT-3 and the page still holds ft-2.
    form.mostraConto("30001000001");
    EXPECT_EQ(righeLista(form), 1);
    EXPECT_EQ(form.codiceCorrente(), 3);
    form.selezionaRegistrazione(2);
    EXPECT_EQ(form.TestoSelezione->text(), "CODICEINTERNO=2;");
    EXPECT_EQ(form.codiceCorrente(), 2);
    form.BtnAnnullaSelezPanel->click();
    EXPECT_EQ(righeLista(form), 3);
    EXPECT_TRUE(form.PanelSelezione->isHidden());
}

// Opens the invoice behind a registration through a separately loaded library, and checks the four
// ways it can end: no VAT register, the document shown, the library not found, and the document
// not found.
TEST_F(PartitaFormTest, TheSourceInvoiceIsShownByTheDocumentsLibrary)
{
    // Registration 1 has no VAT register and is the newer of the two, so the list opens on it.
    // Registration 2 has register V, and the invoice points to it through IDPNOTA.
    exec("INSERT INTO PNOTA (CODICEINTERNO, DATAREGISTRAZIONE, NREGISTRAZIONE, CAUSALE) VALUES (1, '2026-03-10', 1, 7)");
    exec("INSERT INTO PNOTA (CODICEINTERNO, DATAREGISTRAZIONE, NREGISTRAZIONE, CAUSALE, TIPOREGISTROIVA, NREGISTROIVA) "
         "VALUES (2, '2026-03-09', 1, 1, 'V', 1)");
    exec("INSERT INTO FATTURE (ID, DATADOCUMENTO, NDOCUMENTO, LINEA, CODICECLIENTE, IDPNOTA, TOTALEDOCUMENTO) VALUES "
         "(40, '2026-03-09', '15', 'NO LINEA', '0001', 2, 122)");
    exec("INSERT INTO RIGHEFATTURE (IDFATTURA, NRIGA, DESCRIZIONE, QUANTITA, PREZZO, IMPORTO) VALUES "
         "(40, 1, 'Consulenza', 1, 100, 100)");
    fixture.session().IBTransaction1().restart();
    // the library opens the calling user's own session on the archive
    fixture.session().ScriviParametroZentrel("Ditta di prova", "Archivio", fixture.archive().path());
    qputenv("VARTEM_CARTELLA_PROGRAMMA", QFile::encodeName(fixture.hostFolder()));
    // Makes the scripted service the current one for the process while the library is in use. It
    // is set back to null further down, because the service belongs to this test's fixture.
    MessageService::setCurrent(&fixture.messages());

    TPartitaForm form(fixture.session());
    ASSERT_EQ(form.codiceCorrente(), 1);
    form.Consultazione->BtnVisualizzaDoc->click();
    EXPECT_EQ(fixture.messages().texts(Kind::Warning), QStringList{"La registrazione non ha un registro IVA"});

    form.GridPNota->posiziona("CODICEINTERNO", QVariant(qlonglong(2)));
    QString titolo;
    QStringList testi;
    // The callback copies the texts out, as the dialog no longer exists when the checks run. It
    // finds the widgets by their Qt types, since the dialog's own class is not included here.
    testing_support::quandoAperta<QDialog>([&](QDialog& finestra) {
        titolo = finestra.windowTitle();
        for (QLabel* label : finestra.findChildren<QLabel*>())
            testi << label->text();
        if (auto* righe = finestra.findChild<QTableWidget*>())
            testi << righe->item(0, 2)->text();
        // Accepting the dialog ends its modal loop and lets the click below return.
        finestra.accept();
    });
    form.Consultazione->BtnVisualizzaDoc->click();
    EXPECT_TRUE(titolo.startsWith("Fattura di vendita")) << titolo.toStdString();
    EXPECT_TRUE(testi.join("|").contains("Documento n. 15 del 09/03/2026")) << testi.join("|").toStdString();
    EXPECT_TRUE(testi.contains("Consulenza"));

    // An empty folder is given as the place to look for libraries, so the load fails and the
    // warning names the file.
    QTemporaryDir vuota;
    qputenv("VARTEM_CARTELLA_LIBRERIE", QFile::encodeName(vuota.path()));
    fixture.messages().clear();
    form.Consultazione->BtnVisualizzaDoc->click();
    EXPECT_EQ(fixture.messages().texts(Kind::Warning), QStringList{"Attenzione: file \"libLumbra.so\" mancante"});
    // Environment variables belong to the whole process, so they are removed before another test
    // can find them.
    qunsetenv("VARTEM_CARTELLA_LIBRERIE");
    qunsetenv("VARTEM_CARTELLA_PROGRAMMA");
    MessageService::setCurrent(nullptr);

    exec("DELETE FROM FATTURE");
    fixture.messages().clear();
    form.Consultazione->BtnVisualizzaDoc->click();
    EXPECT_EQ(fixture.messages().texts(Kind::Warning), QStringList{"Documento non trovato"});
}

// Saving a purchase invoice leads straight into its payment schedule. The supplier's terms fill
// the payment field, and those terms decide the instalments the schedule opens with.
TEST_F(PartitaFormTest, APurchaseInvoiceSavedOpensItsScheduleGenerated)
{
    TPartitaForm form(fixture.session());
    // With an empty list there is no registration whose schedule could be shown, so the button
    // answers with a warning.
    form.Consultazione->BtnScadenze->click();
    EXPECT_EQ(fixture.messages().texts(Kind::Warning), QStringList{testi_partita::nessunaSelezione});

    form.Consultazione->BtnNuovo->click();
    TPartitaEdit2Frame& edit = *form.Editazione;
    invio(edit.EditCausale, "3");
    EXPECT_EQ(edit.BtnSoggetto->text(), "&Fornitore");
    invio(edit.EditSoggetto, "F01");
    EXPECT_EQ(edit.LabelSoggetto->text(), "Bianchi");
    EXPECT_EQ(edit.EditPagamento->text(), "3") << "the supplier's terms";
    invio(edit.EditDataDocumento, "05/03/2026");
    invio(edit.EditNDocumento, "A/99");
    invio(edit.EditImporto, "122");
    movimentiAcquisto(edit);
    EXPECT_EQ(edit.LabelSbilancio->text(), "0,00");

    // The value -1 cannot be a row count, so the test fails clearly if the schedule does not open
    // at all.
    int rate = -1;
    QString documento;
    // Registered before the save, because the schedule opens inside that click. Rejecting it must
    // not undo the registration, whose protocol is checked at the end.
    testing_support::quandoAperta<TScadPagForm>([&](TScadPagForm& scadenze) {
        rate = scadenze.Griglia->rowCount();
        documento = scadenze.LabelDocumento->text();
        scadenze.reject();
    });
    edit.BtnMemorizza->click();
    ASSERT_EQ(form.modo(), TPartitaForm::Modo::Consultazione) << fixture.messages().texts(Kind::Warning).join("|").toStdString();
    EXPECT_EQ(rate, 2) << "the two instalments of the terms, generated";
    EXPECT_TRUE(documento.contains("A/99")) << documento.toStdString();
    EXPECT_EQ(value("SELECT NPROTOCOLLO FROM PNOTA"), "1");
}

// Dates are typed key by key in the forms a bookkeeper uses, and followed from the field to the
// tables and the payment schedule. An impossible date must hold the operator in the field.
TEST_F(PartitaFormTest, DatesTypedAsABookkeeperTypesThemAreTheDatesPosted)
{
    TPartitaForm form(fixture.session());
    form.show();
    form.activateWindow();
    // Focus is part of what is tested here, and Qt gives keyboard focus to widgets of the active
    // window, so the test waits until this one is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.Consultazione->BtnNuovo->click();
    TPartitaEdit2Frame& edit = *form.Editazione;

    // the registration date, typed over the date the dialog offers selected
    testing_support::quandoAperta<TDataRegForm>([](TDataRegForm& dialogo) {
        QTest::keyClicks(dialogo.EditData, "14/12/26");
        QTest::keyClick(dialogo.EditData, Qt::Key_Return);
    });
    edit.BtnDataNumero->click();
    EXPECT_EQ(edit.LabelData->text(), "14/12/2026");
    // The dialog took the activation while it was open, so the window is activated again before
    // the test goes on with focus and keys.
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));

    invio(edit.EditCausale, "3");
    invio(edit.EditSoggetto, "F01");
    // each way of typing "Data documento", over the date typed before
    struct Caso {
        const char* tasti;
        const char* data;
    };
    // The forms are a full date, a day of one digit that gains its zero, six digits without
    // separators read as day, month and year, and the date used for the rest of the test. Each is
    // typed over the result of the one before.
    for (const Caso& caso : {Caso{"05/11/2026", "05/11/2026"}, Caso{"1/12/2026", "01/12/2026"},
                             Caso{"131226", "13/12/2026"}, Caso{"13/12/2026", "13/12/2026"}}) {
        edit.EditDataDocumento->setFocus();
        edit.EditDataDocumento->selectAll();
        QTest::keyClicks(edit.EditDataDocumento, caso.tasti);
        // Tab leaves the field, and leaving it is what rewrites the typed text in full form.
        QTest::keyClick(edit.EditDataDocumento, Qt::Key_Tab);
        EXPECT_EQ(edit.EditDataDocumento->text(), caso.data) << caso.tasti;
    }
    fixture.messages().clear();
    edit.EditDataDocumento->setFocus();
    QTest::keyClicks(edit.EditDataDocumento, "31/02/2026");
    QTest::keyClick(edit.EditDataDocumento, Qt::Key_Tab);
    // Runs the events still waiting, so that the warning and the return of the focus have both
    // happened before they are checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(fixture.messages().texts(Kind::Warning), QStringList{"Attenzione: data non valida: 31/02/2026"})
        << fixture.messages().texts().join("|").toStdString() << " / " << edit.EditDataDocumento->text().toStdString();
    EXPECT_TRUE(edit.EditDataDocumento->hasFocus());
    // The field must hold a valid date again before the test can move on to the next one.
    edit.EditDataDocumento->selectAll();
    QTest::keyClicks(edit.EditDataDocumento, "13/12/2026");
    QTest::keyClick(edit.EditDataDocumento, Qt::Key_Tab);

    invio(edit.EditNDocumento, "A/100");
    invio(edit.EditImporto, "122");
    movimentiAcquisto(edit);
    QString documento;
    testing_support::quandoAperta<TScadPagForm>([&](TScadPagForm& scadenze) {
        documento = scadenze.LabelDocumento->text();
        scadenze.reject();
    });
    fixture.messages().clear();
    edit.BtnMemorizza->click();
    ASSERT_EQ(form.modo(), TPartitaForm::Modo::Consultazione) << fixture.messages().texts(Kind::Warning).join("|").toStdString();
    // The two dates differ by a day on purpose, so a mix-up between them would show: 14 December
    // is the registration and 13 December the document.
    EXPECT_EQ(value("SELECT DATAREGISTRAZIONE || ' ' || DATADOCUMENTO FROM PNOTA"), "2026-12-14 2026-12-13");
    EXPECT_TRUE(documento.contains("13/12/2026")) << "the schedule of the typed document date: " << documento.toStdString();
    form.close();
}

// The customer window's ledger button opens the journal window directly on its ledger page,
// already filled with the movements of the customer's account.
TEST_F(PartitaFormTest, TheCustomerLedgerButtonOpensTheJournalOnItsAccountsLedger)
{
    impostazione("ModoContabScad", "1");
    exec("INSERT INTO PNOTA (CODICEINTERNO, DATAREGISTRAZIONE, NREGISTRAZIONE, CAUSALE) VALUES (1, '2026-03-10', 1, 7)");
    exec("INSERT INTO PNOTA (CODICEINTERNO, DATAREGISTRAZIONE, NREGISTRAZIONE, CAUSALE) VALUES (2, '2026-03-10', 2, 7)");
    // One of the two registrations has a movement on the account, so the ledger must show one row,
    // whereas a list of all registrations would show two.
    exec("INSERT INTO PNOTAMOV (CODICEREGISTRAZIONE, NRIGA, CONTO, DAREAVERE, IMPORTOTOTALE, CODICEIVA) VALUES "
         "(2, 1, '05001000001', 'D', 5, 0)");
    fixture.session().IBTransaction1().restart();
    TDataModuleVartem anagrafiche(fixture.session());
    TClientiForm clienti(anagrafiche);
    ASSERT_TRUE(clienti.BtnPartitario->isEnabled());
    int pagina = -1;
    int righe = -1;
    testing_support::quandoAperta<TPartitaForm>([&](TPartitaForm& partita) {
        pagina = partita.TabSet->currentIndex();
        righe = partita.Partitario->Griglia->model()->rowCount();
        // The journal window runs while the click is being handled, so it has to be closed here
        // for the click to return.
        partita.close();
    });
    clienti.BtnPartitario->click();
    EXPECT_EQ(pagina, 2) << "the ledger page";
    EXPECT_EQ(righe, 1);
}

// Enters a whole registration without a mouse or a direct call to a field. It protects the
// shortcut letters, the path of the focus through the grid and the values the grid fills in by
// itself.
TEST_F(PartitaFormTest, ARegistrationIsEnteredWithTheKeyboardOnly)
{
    TPartitaForm form(fixture.session());
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // The key goes to whatever has the focus at that moment, looked up anew each time because the
    // previous key may have moved it. A failed ASSERT leaves just this lambda, not the test around
    // it.
    auto tasto = [](int key, Qt::KeyboardModifiers modificatori = Qt::NoModifier) {
        QWidget* fuoco = QApplication::focusWidget();
        ASSERT_NE(fuoco, nullptr);
        QTest::keyClick(fuoco, static_cast<Qt::Key>(key), modificatori);
        if (modificatori & Qt::AltModifier)
            QTest::qWait(250);   // a button's key clicks it after its animation
        QCoreApplication::processEvents();   // an editor posts its value queued
    };
    // The focus is looked up for each character, since the first one typed on a grid cell may open
    // an editor that must receive the rest.
    auto scrivi = [&](const QString& testo) {
        for (const QChar c : testo)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    };
    tasto(Qt::Key_N, Qt::AltModifier);                 // &Nuovo
    ASSERT_EQ(form.modo(), TPartitaForm::Modo::Inserimento);
    // Nothing is clicked first: the new registration must open with the focus already on the
    // causal.
    scrivi("7");
    tasto(Qt::Key_Return);
    tasto(Qt::Key_O, Qt::AltModifier);                 // M&ostra movimenti
    TGrigliaMovimenti* griglia = form.Editazione->GrigliaPrincipale;
    ASSERT_TRUE(griglia->hasFocus());
    // The side is passed over with Return and not typed, so the first row takes D and the second
    // the opposite, A. After the description, Return must land on the account of the next row, or
    // the second pass would type into the wrong cell.
    for (const char* conto : {"30001000001", "31001000001"}) {
        scrivi(conto);
        tasto(Qt::Key_Return);                         // posts the account, decoded
        tasto(Qt::Key_Return);                         // on to the side
        tasto(Qt::Key_Return);                         // on to the amount
        scrivi("40.5");
        tasto(Qt::Key_Return);
        tasto(Qt::Key_Return);                         // description
        tasto(Qt::Key_Return);                         // next row
    }
    EXPECT_EQ(cella(griglia, 1, TGrigliaMovimenti::PDareAvere), "A");
    EXPECT_EQ(cella(griglia, 1, TGrigliaMovimenti::PImporto), "40,50");
    // Return moves from cell to cell within the grid; Ctrl+Tab is the way out of it, to the VAT
    // grid.
    tasto(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_TRUE(form.Editazione->GrigliaIva->hasFocus());
    tasto(Qt::Key_M, Qt::AltModifier);                 // &Memorizza
    ASSERT_EQ(form.modo(), TPartitaForm::Modo::Consultazione) << fixture.messages().texts(Kind::Warning).join("|").toStdString();
    EXPECT_EQ(value("SELECT LIST(CONTO || DAREAVERE || IMPORTOTOTALE, ' ') FROM PNOTAMOV"),
              "30001000001D40.50000000000000 31001000001A40.50000000000000");
    form.close();
}

// The window's side of a failed save: the error is shown, the archive is left empty and the entry
// stays open with its contents, so a second click on the save button can succeed.
TEST_F(PartitaFormTest, AFailedSaveKeepsTheWindowInsertingAndARetrySaves)
{
    exec("CREATE EXCEPTION TERZO_MOVIMENTO 'terzo movimento rifiutato'");
    exec("CREATE TRIGGER PNOTAMOV_TERZO FOR PNOTAMOV BEFORE INSERT AS BEGIN IF (NEW.NRIGA = 3) THEN EXCEPTION "
         "TERZO_MOVIMENTO; END");
    fixture.session().IBTransaction1().restart();
    TPartitaForm form(fixture.session());
    form.Consultazione->BtnNuovo->click();
    TPartitaEdit2Frame& edit = *form.Editazione;
    invio(edit.EditCausale, "7");
    edit.BtnMostraMovimenti->click();
    const char* conti[] = {"30001000001", "31001000001", "30001000001"};
    const char* importi[] = {"10", "15", "5"};
    for (int riga = 0; riga < 3; ++riga) {
        scriviCella(edit.GrigliaPrincipale, riga, TGrigliaMovimenti::PConto, conti[riga]);
        scriviCella(edit.GrigliaPrincipale, riga, TGrigliaMovimenti::PImporto, importi[riga]);
    }
    // The third side is set by hand to make the entry balance, 10 plus 5 on D against 15 on A. An
    // unbalanced entry would be stopped by the checks and would not get as far as the database.
    scriviCella(edit.GrigliaPrincipale, 2, TGrigliaMovimenti::PDareAvere, "D");
    ASSERT_EQ(edit.LabelSbilancio->text(), "0,00");

    edit.BtnMemorizza->click();
    EXPECT_EQ(form.modo(), TPartitaForm::Modo::Inserimento) << "the operator can retry or cancel";
    // The failure arrives as an error and not as a warning, which sets it apart from an entry
    // refused by the checks.
    ASSERT_EQ(fixture.messages().texts(Kind::Error).size(), 1);
    EXPECT_TRUE(fixture.messages().texts(Kind::Error)[0].startsWith("Errore interno durante il salvataggio dei movimenti:\r"));
    EXPECT_EQ(value("SELECT COUNT(*) FROM PNOTA") + value("SELECT COUNT(*) FROM PNOTAMOV"), "00");

    exec("DROP TRIGGER PNOTAMOV_TERZO");
    fixture.session().IBTransaction1().restart();
    // Nothing is typed again: the second save uses the fields and rows still in the window,
    // although the stub is no longer in the archive.
    edit.BtnMemorizza->click();
    EXPECT_EQ(form.modo(), TPartitaForm::Modo::Consultazione);
    // The joined counts read 1 and 3, one header with its three movements, so the first attempt
    // has left no extra rows.
    EXPECT_EQ(value("SELECT COUNT(*) FROM PNOTA") + value("SELECT COUNT(*) FROM PNOTAMOV"), "13");
}
