#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>

#include "db/query.h"
#include "db/transaction.h"
#include "framework/windows/kzrgrid.h"
#include "framework/windows/modellogriglia.h"
#include "masterdata/windows/agentiagemagform.h"
#include "masterdata/windows/agentiform.h"
#include "masterdata/core/datamodulevartem.h"
#include "session/core/sessioneutente.h"
#include "support/testsession.h"

using Kind = ScriptedMessageService::Kind;

class AgentiFormTest : public ::testing::Test {
protected:
    testing_support::TestSession fixture;
    // Declared after fixture and so destroyed before it: the module must not outlive the session
    // it was built on.
    std::unique_ptr<TDataModuleVartem> dataModule;

    void SetUp() override
    {
        // The zone has to exist before a window fills its zone combos; code 7 is what ZONA1
        // receives when the combo's second entry is chosen.
        exec("INSERT INTO ZONE (CODICE, DESCRIZIONE, DESCRIZIONE1) VALUES (7, 'NORD', 'Italia settentrionale')");
        // The insert was made on another connection; a fresh transaction lets the session see the
        // row.
        fixture.session().IBTransaction1().restart();
        dataModule = std::make_unique<TDataModuleVartem>(fixture.session());
    }
    void exec(const QString& sql) { testing_support::exec(fixture.archive().database(), sql); }
    QString value(const QString& sql) { return testing_support::value(fixture.archive().database(), sql); }
    std::unique_ptr<TAgentiForm> open()
    {
        auto form = std::make_unique<TAgentiForm>(*dataModule);
        // Qt reports the children of a hidden window as not visible, so the tests on isVisible()
        // need the window shown first.
        form->show();
        return form;
    }
    // A new agent through the window, saved with the given commission and grouping.
    void newAgent(TAgentiForm& form, const QString& code)
    {
        // Queued before the click, because click() runs the handler, input box included, before it
        // returns.
        fixture.messages().answerInput(code);
        form.BtnNuovo->click();
        // A failed ASSERT leaves just this helper; the calling test goes on with the window in the
        // state it reached.
        ASSERT_EQ(form.stato(), GestoreAnagrafica::Stato::Inserimento);
    }
};

TEST_F(AgentiFormTest, NewAgentsAreProposedAndUsedCodesAskedAgain)
{
    auto form = open();
    EXPECT_EQ(form->windowTitle(), "Gestione Agenti - Utente: Operatore - Ditta: Ditta di prova");
    // Read from Firebird's system catalogue once the window is open: by then AGENTI must have the
    // four named columns.
    EXPECT_EQ(value("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'AGENTI' AND "
                    "RDB$FIELD_NAME IN ('CLASSIFICAZIONE3', 'CLASSIFICAZIONE4', 'CLASSIFICAZIONE5', 'ABILITATOPROFORMA')"),
              "4");
    newAgent(*form, "1");
    // With no agent stored the window proposes code 1; once agent 1 is saved the proposal becomes
    // 2.
    EXPECT_EQ(fixture.messages().offeredInputs(), QStringList{"1"});
    EXPECT_EQ(form->EditCodice->text(), "1");
    form->EditDescrizione->setText("Mario");
    EXPECT_TRUE(form->memorizza());

    fixture.messages().clear();
    // Three answers serve a single click: 1 is already used, x is not a number, and nullopt
    // cancels the box. The first two are warned about and asked again, the third ends the request
    // without adding a row.
    fixture.messages().answerInput(QString("1"));
    fixture.messages().answerInput(QString("x"));
    fixture.messages().answerInput(std::nullopt);
    form->BtnNuovo->click();
    EXPECT_EQ(fixture.messages().offeredInputs().first(), "2");
    EXPECT_EQ(fixture.messages().texts(Kind::Warning),
              (QStringList{"Attenzione: codice già in uso", "Attenzione: il codice deve essere un numero intero positivo"}));
    EXPECT_EQ(form->stato(), GestoreAnagrafica::Stato::Consultazione);
    EXPECT_EQ(value("SELECT COUNT(*) FROM AGENTI"), "1");

    newAgent(*form, "5");
    // The row is visible from the archive's connection before any save, so accepting the code
    // already commits a placeholder that cancelling has to delete.
    EXPECT_EQ(value("SELECT COUNT(*) FROM AGENTI WHERE CODICE = 5"), "1");
    form->BtnAnnulla->click();
    EXPECT_EQ(value("SELECT COUNT(*) FROM AGENTI WHERE CODICE = 5"), "0") << "cancel removes the placeholder";
    EXPECT_EQ(form->stato(), GestoreAnagrafica::Stato::Consultazione);
}

TEST_F(AgentiFormTest, SaveConvertsCommissionGroupingAndZones)
{
    struct Caso {
        QString provvigione;
        QString raggruppamento;
        int zona;
        // Commission, grouping and zone joined by bars, with a dash where the column is null.
        QString stored;
        QString listed;
    };
    // Comma and dot both give 12.5, shown as "12,50". "3a" and "dodici" are not numbers and become
    // null without stopping the save. Combo index 1 stores zone 7, index 0 stores null.
    const std::vector<Caso> casi = {
        {"12,5", "3", 1, "12.5|3|7", "12,50"},
        {"12.5", "3a", 0, "12.5|-|-", "12,50"},
        {"dodici", "", 0, "-|-|-", ""},
    };
    auto form = open();
    int code = 0;
    for (const Caso& caso : casi) {
        newAgent(*form, QString::number(++code));
        form->EditProvvigione->setText(caso.provvigione);
        form->EditRaggruppamento->setText(caso.raggruppamento);
        form->ComboZona[0]->setCurrentIndex(caso.zona);
        form->MemoRagSoc->setPlainText("D'Agostino");
        ASSERT_TRUE(form->memorizza());
        // COALESCE is needed on the three parts because one null would make the whole
        // concatenation null. The expected 12.5 is widened with zeros to match the text of
        // Firebird's cast.
        EXPECT_EQ(value(QString("SELECT COALESCE(CAST(PROVVIGIONE AS VARCHAR(20)), '-') || '|' || COALESCE(RAGGRUPPAMENTO, '-') "
                                "|| '|' || COALESCE(ZONA1, '-') FROM AGENTI WHERE CODICE = %1").arg(code)),
                  QString(caso.stored).replace("12.5", "12.50000000000000"))
            << caso.provvigione.toStdString();
        EXPECT_EQ(form->codiceCorrente(), QString::number(code));
        EXPECT_EQ(form->Consultazione.value("PROVVIGIONE")->text(), caso.listed);
    }
    // The apostrophe typed as D'Agostino is stored as an acute accent, U+00B4.
    EXPECT_EQ(value("SELECT RAGSOC FROM AGENTI WHERE CODICE = 1"), QString::fromUtf8("D\u00B4Agostino"));
    // The last agent saved, number 3, is the current one and has no zone.
    EXPECT_EQ(form->Consultazione.value("ZONA1")->text(), "");
    EXPECT_EQ(form->ComboZona[0]->itemText(1), "NORD       - Italia settentrionale");
}

TEST_F(AgentiFormTest, SearchIgnoresACodeThatIsNotANumber)
{
    exec("INSERT INTO AGENTI (CODICE, RAGSOC, CITTA) VALUES (1, 'Rossi', 'Torino')");
    exec("INSERT INTO AGENTI (CODICE, RAGSOC, CITTA) VALUES (2, 'Bianchi', 'Milano')");
    fixture.session().IBTransaction1().restart();
    auto form = open();
    form->mostraPagina(1);
    // "1a" is emptied and left out of the selection, so the city alone filters: "mil" matches
    // Milano whatever the case and one row of two remains.
    form->Criteri[0]->setText("1a");
    form->Criteri[3]->setText("mil");
    form->BtnAttivaSelez->click();
    EXPECT_EQ(form->Criteri[0]->text(), "");
    EXPECT_EQ(form->TestoSelezione->text(), "UPPER(CITTA) LIKE %mil%");
    EXPECT_EQ(form->Griglia->modello().rowCount(), 1);
    form->Criteri[0]->setText("1");
    form->Criteri[3]->clear();
    form->BtnAttivaSelez->click();
    EXPECT_EQ(form->TestoSelezione->text(), "CODICE=1");
    EXPECT_EQ(form->codiceCorrente(), "1");
    // Cancelling the selection brings back both rows and must keep agent 1 current rather than
    // jump elsewhere.
    form->BtnAnnullaSelez->click();
    EXPECT_EQ(form->Griglia->modello().rowCount(), 2);
    EXPECT_EQ(form->codiceCorrente(), "1");
}

TEST_F(AgentiFormTest, PasswordIsStoredForTheShopButNeverShownNorDumped)
{
    QTemporaryDir cartella;
    const QString prima = QDir::currentPath();
    // The failing save below writes its dump into the current directory, so the test works inside
    // a temporary folder.
    QDir::setCurrent(cartella.path());
    auto form = open();
    newAgent(*form, "1");
    form->EditUsername->setText("mario");
    form->EditPassword->setText("segreta1");
    ASSERT_TRUE(form->memorizza());
    EXPECT_EQ(value("SELECT PASSWORD FROM AGENTI WHERE CODICE = 1"), "segreta1");
    // -1 means that the grid's model has no such column, so the password is not even loaded as a
    // hidden one.
    EXPECT_EQ(form->Griglia->modello().colonna("PASSWORD"), -1);
    EXPECT_EQ(form->Consultazione.value("PASSWORD")->text(), "********");

    ASSERT_TRUE(form->modifica());
    EXPECT_EQ(form->EditPassword->echoMode(), QLineEdit::Password);
    form->EditCap->setText("1234567");   // a failing save (longer than the column)
    // A QLineEdit cuts text beyond its maximum length, so the limit is raised and the text set
    // again; the seven characters then reach the database and are refused there.
    form->EditCap->setMaxLength(10);
    form->EditCap->setText("1234567");
    EXPECT_FALSE(form->memorizza());
    EXPECT_EQ(fixture.messages().texts(Kind::Error), QStringList{"Errore interno: impossibile memorizzare le modifiche"});
    QFile dump(QDir(cartella.path()).filePath("errore.sql"));
    ASSERT_TRUE(dump.open(QIODevice::ReadOnly));
    const QByteArray testo = dump.readAll();
    EXPECT_FALSE(testo.contains("segreta1"));
    // The masked assignment proves that the statement was dumped with its password column, not
    // that the dump merely left it out.
    EXPECT_TRUE(testo.contains("PASSWORD = '***'"));
    // Restored before the temporary folder is deleted at the end of the test, or the process would
    // be left in a directory that no longer exists.
    QDir::setCurrent(prima);
    form->BtnAnnulla->click();
}

TEST_F(AgentiFormTest, TwoSessionsCannotEditTheSameAgent)
{
    exec("INSERT INTO AGENTI (CODICE, DESCRIZIONE) VALUES (1, 'Uno')");
    fixture.session().IBTransaction1().restart();
    // a second user's session on the same archive
    fixture.session().ScriviParametroZentrel("Ditta di prova", "Archivio", fixture.archive().path());
    // The environment variable and the current message service are process-wide, so they are set
    // just around the opening of the second session and undone right after it.
    qputenv("VARTEM_CARTELLA_PROGRAMMA", QFile::encodeName(fixture.hostFolder()));
    MessageService::setCurrent(&fixture.messages());
    const std::unique_ptr<TTabXForm> altraSessione = apriSessioneUtente(1);
    MessageService::setCurrent(nullptr);
    qunsetenv("VARTEM_CARTELLA_PROGRAMMA");
    TDataModuleVartem altroModulo(*altraSessione);
    auto primo = open();
    TAgentiForm secondo(altroModulo);
    ASSERT_TRUE(primo->modifica());
    // The lock belongs to the first session's edit: the second window is warned and stays in
    // consultation until the first one cancels.
    EXPECT_FALSE(secondo.modifica());
    EXPECT_EQ(fixture.messages().texts(Kind::Warning),
              QStringList{"Attenzione: la frase corrente è in uso da un'altro utente"});
    EXPECT_EQ(secondo.stato(), GestoreAnagrafica::Stato::Consultazione);
    primo->close();
    EXPECT_TRUE(primo->isVisible()) << "editing: closing is refused";
    EXPECT_TRUE(fixture.messages().texts(Kind::Warning).contains(
        "Memorizzare o annullare le modifiche in corso prima di chiudere la finestra"));
    primo->BtnAnnulla->click();
    // Cancelling released the lock, so the same window that was refused can now edit without being
    // reopened.
    EXPECT_TRUE(secondo.modifica());
    secondo.BtnAnnulla->click();
}

TEST_F(AgentiFormTest, ClassificationVariants)
{
    struct Caso {
        QStringList impostazioni;   // NAME=VALUE
        QStringList etichette;
        bool magazziniMultipli;
    };
    // The cases share one data module and their settings add up: the third builds on the second,
    // and the fourth resets the model and the multiple warehouses before switching on its own two.
    const std::vector<Caso> casi = {
        {{}, {"Classificazione1", "Classificazione2", "Classificazione3", "Classificazione4", "Classificazione5"}, false},
        {{"ModelloPersonalizzazioni=TESP2012"},
         {"Tipo agente", "Fascia prezzi", "Magazzino", "Gruppo merce", "Classificazione default store"}, false},
        {{"ModelloPersonalizzazioni=TESP2012", "AbilitaMagMultipli=1"},
         {"Tipo agente", "Fascia prezzi", "Magazzini", "Gruppo merce", "Classificazione default store"}, true},
        {{"ModelloPersonalizzazioni=", "AbilitaMagMultipli=0", "CollClass2AgentiTipiPr=1", "AbilitaAgenteAggiuntivo=1"},
         {"Classificazione1", "Fascia prezzi", "Classificazione3", "Classificazione4", "Classificazione5"}, false},
    };
    for (const Caso& caso : casi) {
        for (const QString& impostazione : caso.impostazioni)
            dataModule->SettaValoreTabX(impostazione.section('=', 0, 0), impostazione.section('=', 1), false);
        // A new window for each case, built after the settings are written, so that its labels
        // follow them.
        TAgentiForm form(*dataModule);
        QStringList etichette;
        for (QLabel* etichetta : form.LabelClassificazione)
            etichette << etichetta->text();
        EXPECT_EQ(etichette, caso.etichette) << caso.impostazioni.join(",").toStdString();
        // isHidden() is used because this window is never shown: isVisible() would be false for
        // the button in every case.
        EXPECT_EQ(!form.BtnClassificazione3->isHidden(), caso.magazziniMultipli);
    }
    // The fourth case's settings are still in force here, and with them the first combo offers
    // AGGIUNTIVO after a blank entry.
    TAgentiForm form(*dataModule);
    QStringList scelte;
    for (int i = 0; i < form.ComboClassificazione[0]->count(); ++i)
        scelte << form.ComboClassificazione[0]->itemText(i);
    EXPECT_EQ(scelte, (QStringList{"", "AGGIUNTIVO"}));
}

TEST_F(AgentiFormTest, B2BGroupsAreLinkedWholeOrRefused)
{
    dataModule->SettaValoreTabX("ModelloPersonalizzazioni", "TESP2012", false);
    exec("INSERT INTO AGENTI (CODICE, DESCRIZIONE, CLASSIFICAZIONE1) VALUES (1, 'Web', 'B2B')");
    exec("INSERT INTO AGENTI (CODICE, DESCRIZIONE) VALUES (2, 'Altro')");
    // H is the invoice holder of C and D, which makes one group of three. X is the holder of Y,
    // which already has agent 2, while Z has that agent itself.
    exec("INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('H', 'Capogruppo')");
    exec("INSERT INTO CLIENTI (CODICE, RAGSOC, INTESTATARIOFATTURA) VALUES ('C', 'Filiale', 'H')");
    exec("INSERT INTO CLIENTI (CODICE, RAGSOC, INTESTATARIOFATTURA) VALUES ('D', 'Deposito', 'H')");
    exec("INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('X', 'Altro gruppo')");
    exec("INSERT INTO CLIENTI (CODICE, RAGSOC, INTESTATARIOFATTURA, AGENTEB2B) VALUES ('Y', 'Del gruppo X', 'X', 2)");
    exec("INSERT INTO CLIENTI (CODICE, RAGSOC, AGENTEB2B) VALUES ('Z', 'Già suo', 2)");
    fixture.session().IBTransaction1().restart();
    auto form = open();
    ASSERT_TRUE(form->varianteTesp());
    EXPECT_EQ(form->codiceCorrente(), "1");
    EXPECT_TRUE(form->PanelB2B->isVisible());

    EXPECT_FALSE(form->collegaClienteB2B("Z"));
    // X has no B2B agent of its own but is refused because of Y: one member with another agent
    // blocks the whole group.
    EXPECT_FALSE(form->collegaClienteB2B("X"));
    EXPECT_EQ(fixture.messages().texts(Kind::Warning),
              (QStringList{"Il soggetto selezionato ha già un agente B2B assegnato.\rOperare eventualmente da anagrafica clienti",
                           "Si vuole collegare un agente B2B ad un gruppo dove risulta in qualche record associato un altro "
                           "agente B2B.\rOperare eventualmente da anagrafica clienti"}));
    // Linking C reaches its holder H and, through H, the other branch D, so three customers
    // receive agent 1.
    EXPECT_TRUE(form->collegaClienteB2B("C"));
    EXPECT_EQ(value("SELECT LIST(CODICE, ',') FROM (SELECT CODICE FROM CLIENTI WHERE AGENTEB2B = 1 ORDER BY CODICE)"), "C,D,H");
    // The linked customers' grid is checked after the pending events have run.
    QCoreApplication::processEvents();
    EXPECT_EQ(form->GrigliaB2B->modello().rowCount(), 3);

    // Row 1 is agent 2, which is not classified B2B, so the panel has to disappear.
    form->Griglia->setCurrentIndex(form->Griglia->modello().index(1, 0));
    EXPECT_FALSE(form->PanelB2B->isVisible());
}

TEST_F(AgentiFormTest, LinkedWarehousesAreRewritten)
{
    exec("INSERT INTO AGENTI (CODICE, DESCRIZIONE) VALUES (1, 'Uno')");
    exec("INSERT INTO MAGAZZINI (CODICE, DESCRIZIONE) VALUES (1, 'Centrale')");
    exec("INSERT INTO MAGAZZINI (CODICE, DESCRIZIONE) VALUES (2, 'Bologna')");
    exec("INSERT INTO MAGAZZINI (CODICE, DESCRIZIONE) VALUES (3, 'Ancona')");
    exec("INSERT INTO AGEMAG (CODICEAGENTE, CODICEMAGAZZINO) VALUES (1, 1)");
    fixture.session().IBTransaction1().restart();
    TAgentiAgeMagForm form(fixture.session(), 1);
    EXPECT_EQ(form.windowTitle(), "Magazzini collegati ad agente");
    EXPECT_EQ(form.ListaCollegati->count(), 1);
    EXPECT_EQ(form.ListaDisponibili->item(0)->text(), "Ancona");
    // The available list is in name order, Ancona then Bologna, because Centrale is already
    // linked.
    form.ListaDisponibili->setCurrentRow(1);   // Bologna
    form.BtnAggiungi->click();
    // Adding Bologna put it ahead of Centrale in the linked list, so Centrale is now at row 1.
    form.ListaCollegati->setCurrentRow(1);     // Centrale
    form.BtnTogli->click();
    // An emptied list has no current row, which is the case the warning covers.
    form.ListaCollegati->clear();
    form.BtnTogli->click();
    EXPECT_EQ(fixture.messages().texts(Kind::Warning), QStringList{"Nessun magazzino selezionato"});
    form.ListaDisponibili->setCurrentRow(0);
    form.BtnAggiungi->click();
    ASSERT_TRUE(form.conferma());
    // Confirming replaces the stored links with the list as it stands: Centrale, linked at the
    // start, is gone and Ancona alone remains.
    EXPECT_EQ(TAgentiAgeMagForm::elenco(fixture.session(), 1), "Ancona");
}

TEST_F(AgentiFormTest, FlagsReadAsCheckBoxesAndTheListSpeaksItalian)
{
    exec("INSERT INTO AGENTI (CODICE, DESCRIZIONE, BLOCCO) VALUES (1, 'Verdi', 1)");
    exec("INSERT INTO AGENTI (CODICE, DESCRIZIONE, BLOCCO) VALUES (2, 'Neri', 0)");
    fixture.session().IBTransaction1().restart();
    auto form = open();
    ASSERT_TRUE(form->Griglia->posiziona("CODICE", 1));
    form->Griglia->setFocus();
    QCheckBox* blocco = form->ConsultazioneSiNo.value("BLOCCO");
    ASSERT_NE(blocco, nullptr);
    EXPECT_TRUE(blocco->isChecked());
    EXPECT_EQ(form->Consultazione.value("BLOCCO"), nullptr) << "no 0/1 text for a flag";
    ASSERT_TRUE(form->Griglia->posiziona("CODICE", 2));
    EXPECT_FALSE(blocco->isChecked());
    const QAbstractItemModel& modello = *form->Griglia->model();
    QStringList intestazioni;
    for (int c = 0; c < modello.columnCount(); ++c)
        intestazioni << modello.headerData(c, Qt::Horizontal).toString();
    EXPECT_TRUE(intestazioni.contains("Codice"));
    EXPECT_TRUE(intestazioni.contains("Descrizione"));
    for (const QString& intestazione : intestazioni) {
        if (intestazione != "CAP") {
            EXPECT_NE(intestazione, intestazione.toUpper()) << "raw column name " << intestazione.toStdString();
        }
    }
}
