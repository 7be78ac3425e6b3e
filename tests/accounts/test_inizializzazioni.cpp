#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include "accounting/core/datamodulecontabf.h"
#include "accounts/impostazionimodulo.h"
#include "accounts/inizializzazioniform.h"
#include "masterdata/core/datamodulevartem.h"
#include "db/query.h"
#include "db/transaction.h"
#include "support/testsession.h"

using Kind = ScriptedMessageService::Kind;

class SettingsWindowTest : public ::testing::Test {
protected:
    testing_support::TestSession fixture;
    // Needs the session above it, both when it is built and when it is destroyed.
    TDataModuleVartem dataModule{fixture.session()};

    std::unique_ptr<TInizializzazioniForm> open()
    {
        auto form = std::make_unique<TInizializzazioniForm>(dataModule);
        form->show();
        return form;
    }
    // For keys whose control is a line edit: with another kind of control, such as a spin box, the
    // cast gives null and the call would crash.
    static void type(TInizializzazioniForm& form, const QString& key, const QString& text)
    {
        qobject_cast<QLineEdit*>(form.controllo(key))->setText(text);
    }
    static QString shown(TInizializzazioniForm& form, const QString& key) { return form.valoreControllo(key); }
    // Reads the saved value through the data module, past the form, and so gives the text as it
    // was written.
    QString stored(const QString& key) { return dataModule.ValoreTabX(key, false); }
};

TEST_F(SettingsWindowTest, NewArchiveShowsDefaultsAndOkWritesEveryKey)
{
    auto form = open();
    EXPECT_EQ(form->windowTitle(), "Inizializzazioni  - Utente: Operatore - Ditta: Ditta di prova");
    EXPECT_EQ(shown(*form, "CaratteriRiempimentoClienti"), "4");
    EXPECT_EQ(shown(*form, "CaratteriRiempimentoFornitori"), "4");
    EXPECT_EQ(shown(*form, "ModoRapidoCarRiempiCliFor"), "0");
    EXPECT_EQ(shown(*form, "BloccoPICFCliConFatt"), "0");
    EXPECT_EQ(shown(*form, "NomeRangeClienti1"), "");
    // Follows the ForDisabilitaAssValutaDoc box, which is off in a new archive.
    EXPECT_FALSE(form->controllo("For_Info7")->isEnabled());
    EXPECT_EQ(qobject_cast<QLineEdit*>(form->controllo("TestoClienti1"))->maxLength(), 32);

    form->ButtonOk->click();
    EXPECT_FALSE(form->isVisible());
    // OK also writes the settings nobody touched, one row per key; the name is added to the
    // failure text to tell which key is absent or doubled.
    for (const impostazioni::Chiave& chiave : impostazioni::chiavi()) {
        db::Transaction transaction(fixture.archive().database());
        EXPECT_EQ(db::Query::selectValue(transaction, "SELECT COUNT(*) FROM TABX WHERE NOME = :N", {{"N", chiave.nome}}).toInt(), 1)
            << chiave.nome.toStdString();
    }
    EXPECT_EQ(stored("CaratteriRiempimentoClienti"), "4");
    EXPECT_EQ(stored("ForDisabilitaAssValutaDoc"), "0");
}

TEST_F(SettingsWindowTest, SupplierRangesAreCheckedOnOk)
{
    struct Case {
        const char* start;
        const char* end;
        const char* warning;  // empty: saved
    };
    // The start must be below the end, so 100 to 100 is refused. Text that is not a number is
    // quoted in the warning, while a negative number is read as one and shown without quotes. An
    // empty end is accepted.
    const Case cases[] = {
        {"100", "100", "Range fornitori 1: Range da 100 a 100 non valido"},
        {"abc", "100", "Range fornitori 1: Valore inizio \"abc\" non valido"},
        {"1", "x", "Range fornitori 1: Valore fine \"x\" non valido"},
        {"-5", "100", "Range fornitori 1: Valore inizio -5 non valido"},
        {"1", "-2", "Range fornitori 1: Valore fine -2 non valido"},
        {"1", "", ""},
        {"0", "500", ""},
    };
    for (const Case& c : cases) {
        // The comparisons below expect just this case's messages, or none.
        fixture.messages().clear();
        auto form = open();
        type(*form, "InizioRangeFornitori1", c.start);
        type(*form, "FineRangeFornitori1", c.end);
        form->ButtonOk->click();
        if (*c.warning) {
            EXPECT_EQ(fixture.messages().texts(Kind::Warning), QStringList{QString::fromUtf8(c.warning)});
            EXPECT_TRUE(form->isVisible());
        } else {
            EXPECT_TRUE(fixture.messages().entries().empty());
            EXPECT_EQ(stored("InizioRangeFornitori1"), c.start);
        }
    }
    // a start of 0 is kept but shows empty
    auto again = open();
    EXPECT_EQ(shown(*again, "InizioRangeFornitori1"), "");
    EXPECT_EQ(shown(*again, "FineRangeFornitori1"), "500");
}

TEST_F(SettingsWindowTest, StoredValuesAreShownAsTheirKindReadsThem)
{
    // Stored before the form is opened, since it reads the values then. An unreadable fill width
    // falls back to 4, a switch stored as 2 shows as 1, 0005 shows as the number 5, and an
    // unreadable range limit shows empty.
    dataModule.SettaValoreTabX("CaratteriRiempimentoClienti", "x", false);
    dataModule.SettaValoreTabX("CaratteriRiempimentoFornitori", "6", false);
    dataModule.SettaValoreTabX("ModoRapidoCarRiempiCliFor", "2", false);
    dataModule.SettaValoreTabX("InizioRangeClienti2", "0005", false);
    dataModule.SettaValoreTabX("FineRangeClienti2", "abc", false);
    dataModule.SettaValoreTabX("ForDisabilitaAssValutaDoc", "1", false);
    dataModule.SettaValoreTabX("Cli_Info3", "Listino", false);
    auto form = open();
    EXPECT_EQ(shown(*form, "CaratteriRiempimentoClienti"), "4");
    EXPECT_EQ(shown(*form, "CaratteriRiempimentoFornitori"), "6");
    EXPECT_EQ(shown(*form, "ModoRapidoCarRiempiCliFor"), "1");
    EXPECT_EQ(shown(*form, "InizioRangeClienti2"), "5");
    EXPECT_EQ(shown(*form, "FineRangeClienti2"), "");
    EXPECT_EQ(shown(*form, "Cli_Info3"), "Listino");
    EXPECT_TRUE(form->controllo("For_Info7")->isEnabled());
    // The dependent field reacts to the box at once, without waiting for OK.
    qobject_cast<QCheckBox*>(form->controllo("ForDisabilitaAssValutaDoc"))->setChecked(false);
    EXPECT_FALSE(form->controllo("For_Info7")->isEnabled());
}

TEST_F(SettingsWindowTest, CustomerRangesAreSavedAsTypedAndDriveTheProposals)
{
    auto form = open();
    qobject_cast<QSpinBox*>(form->controllo("CaratteriRiempimentoClienti"))->setValue(6);
    type(*form, "InizioRangeClienti1", "0005");
    type(*form, "FineRangeClienti1", "999");
    type(*form, "InizioRangeFornitori1", "300");
    type(*form, "FineRangeFornitori1", "399");
    form->ButtonOk->click();
    // The leading zeros survive in the stored text, although the window shows 5 when it is opened
    // again.
    EXPECT_EQ(stored("InizioRangeClienti1"), "0005");
    EXPECT_EQ(dataModule.NuovoCodiceClienteTipo(0), "000001");
    // The range starts at 5, which the width of 6 turns into 000005; the supplier width is still
    // the default 4, so 300 becomes 0300.
    EXPECT_EQ(dataModule.NuovoCodiceClienteTipo(1), "000005");
    EXPECT_EQ(dataModule.NuovoCodiceFornitoreTipo(1), "0300");
    // The temporary form lives to the end of the full expression, long enough for its text to be
    // read.
    EXPECT_EQ(shown(*open(), "InizioRangeClienti1"), "5");
}

TEST_F(SettingsWindowTest, CancelWritesNothing)
{
    auto form = open();
    type(*form, "TestoClienti1", "Attenzione");
    form->ButtonCancel->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(stored("TestoClienti1"), "");
}

// The company's SEPA creditor identifier, typed in the field: told on
// leaving the field when its check digits are wrong, refused on OK, saved
// when right.
TEST_F(SettingsWindowTest, TheCreditorIdentifierIsCheckedWhenTypedAndSaved)
{
    auto form = open();
    auto* campo = qobject_cast<QLineEdit*>(form->controllo("SDD_IdentificativoCreditore"));
    ASSERT_TRUE(campo);
    // The field is on the second page and can take the focus only while that page is shown.
    form->TabSet->setCurrentIndex(1);
    form->activateWindow();
    // The check on leaving the field depends on real focus changes, which need an active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    campo->setFocus();
    // By the mod 97 rule the digits after ZZZ followed by 131497 (D is 13, E is 14) leave 0 where
    // 1 is required; with 98 in place of 97 they leave 1.
    QTest::keyClicks(campo, "DE97ZZZ09999999999");
    QTest::keyClick(campo, Qt::Key_Tab);
    EXPECT_EQ(fixture.messages().texts(Kind::Warning),
              QStringList{"Identificativo creditore SEPA \"DE97ZZZ09999999999\": cifre di controllo errate"});
    // Separates the warning given by OK from the one given on leaving the field.
    fixture.messages().clear();
    form->ButtonOk->click();
    EXPECT_TRUE(form->isVisible()) << "refused on OK as well";
    EXPECT_EQ(fixture.messages().texts(Kind::Warning).size(), 1);
    EXPECT_EQ(stored("SDD_IdentificativoCreditore"), "");

    // typed over the selected text: the rule's test identifier
    fixture.messages().clear();
    campo->setFocus();
    // The refused text is still in the field; selecting it makes the new keys replace it instead
    // of adding to it.
    campo->selectAll();
    QTest::keyClicks(campo, "DE98ZZZ09999999999");
    QTest::keyClick(campo, Qt::Key_Tab);
    EXPECT_TRUE(fixture.messages().entries().empty());
    form->ButtonOk->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(stored("SDD_IdentificativoCreditore"), "DE98ZZZ09999999999");
}

// The page of the user's programs' paths: a row typed in the grid is
// refused while its folder does not exist, saved once it does, and shown
// again next time; the ledger's export then writes where it says.
TEST_F(SettingsWindowTest, TheUsersProgramPathsAreTypedCheckedAndSaved)
{
    QTemporaryDir cartella;
    auto form = open();
    form->TabSet->setCurrentIndex(form->TabSet->count() - 1);
    EXPECT_EQ(form->TabSet->tabText(form->TabSet->currentIndex()), "Percorsi programmi");
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->BtnAggiungiPercorso->click();
    QTableWidget& griglia = *form->GrigliaPercorsi;
    ASSERT_EQ(griglia.rowCount(), 1);
    // F2 opens the cell's editor; the text typed over what it holds
    auto scrivi = [&](int colonna, const QString& testo) {
        griglia.setFocus();
        griglia.setCurrentCell(0, colonna);
        QTest::keyClick(&griglia, Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, testo);
        QTest::keyClick(editor, Qt::Key_Return);
        // the editor hands its text to the cell from the event loop
        QCoreApplication::processEvents();
    };
    scrivi(1, "STPARTITARIO");
    scrivi(3, cartella.filePath("manca/partitario.xls"));
    form->ButtonOk->click();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(fixture.messages().texts(Kind::Warning),
              QStringList{"Percorsi programmi, riga 1: la cartella \"" + cartella.filePath("manca") + "\" non esiste"});

    fixture.messages().clear();
    scrivi(3, cartella.filePath("partitario.xls"));
    form->ButtonOk->click();
    EXPECT_FALSE(form->isVisible()) << fixture.messages().texts().join(" | ").toStdString();
    auto lettura = db::Transaction::startReadOnly(fixture.archive().database());
    EXPECT_EQ(db::Query::selectValue(*lettura, "SELECT IDUTENTE || '|' || PROGRAMMA || '|' || NOMECONTENUTO || '|' || "
                                               "COALESCE(PERCORSOPROGRAMMA, '-') || '|' || PERCORSOCONTENUTO FROM PERCORSIPROGRAMMI")
                  .toString(),
              QString::number(fixture.session().GetNumUser()) + "|EXCEL|STPARTITARIO|-|" + cartella.filePath("partitario.xls"));
    lettura->commit();

    auto riaperta = open();
    ASSERT_EQ(riaperta->GrigliaPercorsi->rowCount(), 1);
    EXPECT_EQ(riaperta->GrigliaPercorsi->item(0, 3)->text(), cartella.filePath("partitario.xls"));
    QString file;
    TDataModuleContabF contabilita(fixture.session());
    EXPECT_TRUE(contabilita.CaricaNomeFileExport(true, 1, file, "STPARTITARIO"));
    EXPECT_EQ(file, cartella.filePath("partitario.xls"));
}
