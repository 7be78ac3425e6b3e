#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "accounting/core/datamodulecontabf.h"
#include "accounts/contoform.h"
#include "accounts/rsottocontoform.h"
#include "db/query.h"
#include "db/transaction.h"
#include "framework/windows/kzrgrid.h"
#include "framework/windows/modellogriglia.h"
#include "masterdata/core/datamodulevartem.h"
#include "support/testsession.h"

using Kind = ScriptedMessageService::Kind;

class ContoFormTest : public ::testing::Test {
protected:
    testing_support::TestSession fixture;
    // Declared after the session it is built on, so that it is destroyed first.
    std::unique_ptr<TDataModuleVartem> dataModule;

    void SetUp() override
    {
        exec("INSERT INTO PCONTI (CODICE, MASTRO, CONTO, DESCRIZIONE, TIPO) VALUES ('01002', '01', '002', 'Clienti', 2)");
        exec("INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('7', 'D''Amico Sette')");
        exec("INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('AB1', 'Alfa Beta')");
        exec("INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('12345678', 'Abcdefg Bcdefgh Cdefghi Defghij Efghijk')");
        // The rows above are written outside the session's own transaction, which is restarted so
        // that reads through it start after them.
        fixture.session().IBTransaction1().restart();
        dataModule = std::make_unique<TDataModuleVartem>(fixture.session());
        // Puts 01002 in the customer combo, where the tests pick it as index 1; the text after the
        // code comes from the PCONTI row inserted above.
        dataModule->SettaValoreTabX("Mastro1Cli", "01002", false);
    }
    void exec(const QString& sql) { testing_support::exec(fixture.archive().database(), sql); }
    QString value(const QString& sql) { return testing_support::value(fixture.archive().database(), sql); }
};

TEST_F(ContoFormTest, ProposesFromThePersonsCode)
{
    struct Caso {
        QString persona;
        QString sottoconto;
        QString descrizione;
    };
    const std::vector<Caso> casi = {
        {"7", "000007", "D'Amico Sette"},
        {"AB1", "000AB1", "Alfa Beta"},
        {"12345678", "345678", "Abcdefg Bcdefgh Cdefghi"},
    };
    for (const Caso& caso : casi) {
        // The sub-account part has six characters: 7 is filled with zeros to 000007, AB1 to
        // 000AB1, while 12345678 keeps its last six, 345678. The 39-character name is shortened to
        // its first three words, 23 characters, and not cut inside the fourth.
        TContoForm form(*dataModule, TContoForm::Cliente, QString(), caso.persona);
        EXPECT_EQ(form.EditSottoconto->text(), caso.sottoconto);
        EXPECT_EQ(form.EditDescrizione->text(), caso.descrizione);
        EXPECT_EQ(form.EditNatura->text(), "PA");
        form.ComboMastroConto->setCurrentIndex(1);
        EXPECT_EQ(form.codice(), "01002" + caso.sottoconto);
    }
}

TEST_F(ContoFormTest, CreatesLinksAndRenames)
{
    {
        TContoForm form(*dataModule, TContoForm::Cliente, QString(), "7");
        EXPECT_EQ(form.ComboMastroConto->itemText(1), "01002 - Clienti");
        // No entry is chosen in the combo yet, so ok() only warns; the same form can then be
        // completed and accepted.
        form.ok();
        EXPECT_EQ(fixture.messages().texts(Kind::Warning), QStringList{"Attenzione: dati incompleti per creare un nuovo conto"});
        form.ComboMastroConto->setCurrentIndex(1);
        form.ok();
        EXPECT_EQ(form.result(), QDialog::Accepted);
    }
    // The apostrophe that the form shows is stored as the acute accent U+00B4, so a comparison
    // with the plain one would fail here.
    EXPECT_EQ(value("SELECT DESCRIZIONE || '|' || NATURA || '|' || TIPO FROM PCONTI WHERE CODICE = '01002000007'"),
              QString::fromUtf8("D\u00B4Amico Sette|PA|3"));

    {   // the same code again: load the existing one on Yes, stay on No
        TContoForm form(*dataModule, TContoForm::Cliente, QString(), "7");
        form.ComboMastroConto->setCurrentIndex(1);
        fixture.messages().answerNo();
        form.ok();
        EXPECT_NE(form.result(), QDialog::Accepted);
        fixture.messages().answerYes();
        form.ok();
        EXPECT_EQ(form.result(), QDialog::Accepted);
        // The accent shows that the text was loaded from the stored row: a fresh proposal from
        // CLIENTI has the plain apostrophe.
        EXPECT_EQ(form.EditDescrizione->text(), QString::fromUtf8("D\u00B4Amico Sette"));
    }
    {   // the current code: a new description
        TContoForm form(*dataModule, TContoForm::Cliente, "01002000007", "7");
        EXPECT_EQ(form.ComboMastroConto->currentIndex(), 1);
        form.EditDescrizione->setText("Sette & C.");
        form.ok();
        EXPECT_EQ(form.result(), QDialog::Accepted);
    }
    EXPECT_EQ(value("SELECT DESCRIZIONE FROM PCONTI WHERE CODICE = '01002000007'"), "Sette & C.");
    {   // another code: asked first
        TContoForm form(*dataModule, TContoForm::Cliente, "01002000007", "7");
        // 77 is filled up to 000077, which differs from the current 000007 and so leads to the
        // question about leaving the old account.
        form.EditSottoconto->setText("77");
        fixture.messages().answerYes();
        form.ok();
        EXPECT_EQ(form.codice(), "01002000077");
        // Looks for the question among the others, because the block with the repeated code has
        // already asked its own.
        EXPECT_TRUE(fixture.messages().texts(Kind::Question).contains(
            "Abbandono il conto \"01002000007\" e creo il \"01002000077\" a cui collegare il soggetto?"));
    }
    EXPECT_EQ(value("SELECT COUNT(*) FROM PCONTI WHERE CODICE = '01002000077'"), "1");
}

TEST_F(ContoFormTest, SubAccountSearchFiltersAndAnswersTheCode)
{
    exec("INSERT INTO PCONTI (CODICE, MASTRO, CONTO, SOTTOCONTO, DESCRIZIONE, NATURA, TIPO) "
         "VALUES ('01002000007', '01', '002', '000007', 'D\u00B4Amico Sette', 'PA', 3)");
    exec("INSERT INTO PCONTI (CODICE, MASTRO, CONTO, SOTTOCONTO, DESCRIZIONE, NATURA, TIPO) "
         "VALUES ('02001000001', '02', '001', '000001', 'Fornitore Uno', 'PP', 3)");
    fixture.session().IBTransaction1().restart();
    TDataModuleContabF accounting(fixture.session());
    // The code passed in selects the starting row, here the second of the two, and the nature
    // label follows the current row.
    TRSottoContoForm form(accounting, "02001000001");
    EXPECT_EQ(form.windowTitle(), "Ricerche sottoconti - Utente: Operatore - Ditta: Ditta di prova");
    EXPECT_EQ(form.Griglia->modello().rowCount(), 2);   // only sub-accounts
    EXPECT_EQ(form.Griglia->valoreCorrente("CODICE").toString(), "02001000001");
    EXPECT_EQ(form.LabelNatura->text(), "PP - Patrimoniale Passivo");

    // Lower case and a plain apostrophe still find the stored "D´Amico Sette".
    form.EditDescrizione->setText("d'amico");
    form.attivaSelezione();
    EXPECT_EQ(form.Griglia->modello().rowCount(), 1);
    EXPECT_EQ(form.LabelNatura->text(), "PA - Patrimoniale Attivo");
    form.annullaSelezione();
    EXPECT_EQ(form.Griglia->modello().rowCount(), 2);

    // No row has mastro 99, so the grid is empty and ritorna() has nothing to answer with.
    form.EditMastro->setText("99");
    form.attivaSelezione();
    form.ritorna();
    EXPECT_EQ(fixture.messages().texts(Kind::Warning), QStringList{"Nessun sottoconto selezionato"});

    form.EditMastro->clear();
    // The dotted parts are filled with zeros to 2, 3 and 6 digits: 2.1.1 becomes 02, 001 and
    // 000001.
    form.EditCodice->setText("2.1.1");
    form.completaCodice();
    EXPECT_EQ(form.EditCodice->text(), "02001000001");
    form.attivaSelezione();
    form.ritorna();
    EXPECT_EQ(form.codice(), "02001000001");
}
