#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "db/query.h"
#include "db/transaction.h"
#include "duedates/windows/scadpagform.h"
#include "session/windows/editdata.h"
#include "support/testsession.h"

using Kind = ScriptedMessageService::Kind;

// Each test gets an archive with payment 3, our bank 1 and customer 0001, and opens the window on
// the document made by fattura().
class ScadPagFormTest : public ::testing::Test {
protected:
    testing_support::TestSession fixture;

    void SetUp() override
    {
        exec("INSERT INTO PAGAMENT (CODICE, DESCRIZIONE, DECORRENZA, NUMERORATE, DIFFGGRATA1DADECORR, INTERVALLOMESITRARATE, "
             "IVASUPRIMARATA) VALUES (3, 'Ri.Ba. 30/60/90', 1, 3, 30, 1, 1)");
        exec("INSERT INTO BANCHE (CODICE, DESCRIZIONE, NSBANCA) VALUES (1, 'Ns banca', 1)");
        exec("INSERT INTO CLIENTI (CODICE, RAGSOC, CIN, CODICEIBAN, INFO10) VALUES ('0001', 'Rossi', 'X', "
             "'IT60X0542811101000000123456', 'ALT1')");
        // Switches on the alternative customer code. With it the window shows the customer's
        // INFO10, here ALT1, and saves it with the instalments.
        exec("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'AbilitaCodPersAlternativo', '1')");
        // The rows above were written outside the session's transaction; the restart lets the
        // window read them.
        fixture.session().IBTransaction1().restart();
    }
    void exec(const QString& sql) { testing_support::exec(fixture.archive().database(), sql); }
    QString value(const QString& sql) { return testing_support::value(fixture.archive().database(), sql); }

    // 1000 net plus 220 of VAT, with our bank 1 in the header, which is the bank in use while
    // there are no instalments.
    static TScadPagInfo fattura()
    {
        TScadPagInfo documento;
        documento.DATADOCUMENTO = QDate(2026, 1, 31);
        documento.NUMERODOCUMENTO = "15";
        documento.tipoDocumento = "FT";
        documento.CODICEPERSONA = "0001";
        documento.soggetto = "C";
        documento.CODICEPAGAMENTO = 3;
        documento.totaleDocumento = 1220;
        documento.totaleIva = 220;
        documento.nsBanca = 1;
        return documento;
    }
};

TEST_F(ScadPagFormTest, GeneratesEditsAndSavesTheScheduleOfTheDocument)
{
    TScadPagForm form(fattura(), fixture.session());
    EXPECT_EQ(form.windowTitle(), "Scadenze pagamenti - Utente: Operatore - Ditta: Ditta di prova");
    // isHidden() tells whether the window itself hid the field. isVisible() would be false for all
    // of them, because the window is never shown.
    EXPECT_FALSE(form.EditNsBancaTestata->isHidden()) << "no instalments: the header's own bank";
    EXPECT_TRUE(form.EditImporto->isReadOnly());
    EXPECT_TRUE(form.LabelAlternativo->text().contains("CLI. SCAD. ALT.: ALT1"));

    fixture.messages().answerYes();
    form.BtnGenera->click();
    ASSERT_EQ(form.Griglia->rowCount(), 3);
    EXPECT_TRUE(form.EditNsBancaTestata->isHidden());
    EXPECT_FALSE(form.EditImporto->isReadOnly());
    EXPECT_EQ(form.Griglia->item(0, 3)->text(), "1");
    // No answer is scripted here: with rows already present the click must stop at the warning.
    form.BtnGenera->click();
    EXPECT_EQ(fixture.messages().texts(Kind::Warning),
              QStringList{"Per eseguire la generazione automatica non devono essere già presenti delle scadenze"});

    // the second of three deleted, a note on what is now the second
    form.Griglia->setCurrentCell(1, 0);
    fixture.messages().answerYes();
    form.BtnElimina->click();
    ASSERT_EQ(form.Griglia->rowCount(), 2);
    // The third instalment has moved up and taken number 2, which is also the number the last
    // query looks for.
    EXPECT_EQ(form.Griglia->item(1, 0)->text(), "2");
    form.Griglia->setCurrentCell(1, 0);
    form.EditNote->setText("Saldo dell'anno");
    form.ComboPagato->setCurrentIndex(1);
    // Copies the fields into the current row. The grid shows the new state at once, before
    // anything is written to the archive.
    form.BtnMemorizza->click();
    EXPECT_EQ(form.Griglia->item(1, 6)->text(), "Pagato");

    // Empties the recorded messages so that those of the saving start from a clean list.
    fixture.messages().clear();
    fixture.messages().answerYes();
    form.BtnOk->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // Two rows are left after the deletion, so both must say they are two in all. The IBAN comes
    // from the customer.
    EXPECT_EQ(value("SELECT COUNT(*) || ';' || MIN(TOTALERATE) || ';' || MIN(CODICEPERSONAALTERNATIVO) || ';' || MIN(CODICEIBAN) "
                    "FROM SCADCLI"),
              "2;2;ALT1;IT60X0542811101000000123456");
    // The typed apostrophe is stored as an accent, and index 1 of the combo box is stored as 1.
    EXPECT_EQ(value("SELECT NOTE || ';' || PAGATO FROM SCADCLI WHERE NUMERORATA = 2"), "Saldo dell´anno;1");
}

TEST_F(ScadPagFormTest, RowsWithoutDateOrAmountAndUnknownBanksAreToldBeforeSaving)
{
    TScadPagForm form(fattura(), fixture.session());
    form.BtnNuovo->click();
    ASSERT_EQ(form.Griglia->rowCount(), 1);
    // The row is empty, so the date is asked for first. The amount comes up only at the next
    // attempt, once the date is there.
    form.BtnOk->click();
    EXPECT_EQ(fixture.messages().texts(Kind::Warning), QStringList{"Attenzione: tutte le scadenze devono avere la data"});
    form.EditDataScadenza->setText("28/02/2026");
    form.BtnMemorizza->click();
    // Messages add up until they are cleared, so each step clears them to check only its own.
    fixture.messages().clear();
    form.BtnOk->click();
    EXPECT_EQ(fixture.messages().texts(Kind::Warning), QStringList{"Attenzione: tutte le scadenze devono avere un importo"});
    form.EditImporto->setText("1.220,00");
    // No bank has code 9. This is a warning the user may override, unlike a missing date: the
    // answer no stops the saving, leaves the table empty and keeps the window from being accepted.
    form.EditNsBancaRiga->setText("9");
    form.BtnMemorizza->click();
    fixture.messages().clear();
    fixture.messages().answerNo();
    form.BtnOk->click();
    EXPECT_EQ(fixture.messages().texts(Kind::Warning), QStringList{"Attenzione: la ns. banca \"9\" non esiste"});
    EXPECT_EQ(value("SELECT COUNT(*) FROM SCADCLI"), "0") << "not confirmed";
    EXPECT_NE(form.result(), QDialog::Accepted);

    fixture.messages().clear();
    fixture.messages().answerYes();
    form.BtnAzzera->click();
    EXPECT_EQ(form.Griglia->rowCount(), 0);
    // With the grid emptied there is nothing to delete, and the window says so.
    form.BtnElimina->click();
    EXPECT_EQ(fixture.messages().texts(Kind::Warning), QStringList{"Nessuna scadenza da eliminare"});
}
