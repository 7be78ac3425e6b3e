#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "db/query.h"
#include "db/transaction.h"
#include "duedates/core/datamodulescadpagf.h"
#include "duedates/windows/edbancform.h"
#include "duedates/windows/insdatagiroeffettiform.h"
#include "duedates/windows/proponinsbancform.h"
#include "session/windows/editdata.h"
#include "support/testsession.h"

using Kind = ScriptedMessageService::Kind;

// Banks 1 and 2 are own banks issuing bank receipts (the presets), 3 an
// own bank without, 5 another; customer 0001 defaults to own bank 3,
// 0002 has none.
class BancheTest : public ::testing::Test {
protected:
    // Declared before dati and so destroyed after it: the module is built on this session and must
    // not outlive it.
    testing_support::TestSession fixture;
    std::unique_ptr<TDataModuleScadPagF> dati;

    void SetUp() override
    {
        exec("INSERT INTO BANCHE (CODICE, DESCRIZIONE, NSBANCA, EMISSIONERIBA) VALUES (1, 'Banca Uno', 1, 1)");
        exec("INSERT INTO BANCHE (CODICE, DESCRIZIONE, NSBANCA, EMISSIONERIBA) VALUES (2, 'Banca Due', 1, 1)");
        exec("INSERT INTO BANCHE (CODICE, DESCRIZIONE, NSBANCA, EMISSIONERIBA) VALUES (3, 'Banca Tre', 1, 0)");
        exec("INSERT INTO BANCHE (CODICE, DESCRIZIONE, NSBANCA, EMISSIONERIBA) VALUES (5, 'Banca Cinque', 1, 0)");
        exec("INSERT INTO CLIENTI (CODICE, RAGSOC, NSBANCA) VALUES ('0001', 'Rossi', 3)");
        exec("INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('0002', 'Verdi')");
        exec("INSERT INTO FORNITO (CODICE, RAGSOC) VALUES ('0001', 'Fornitore Bianchi')");
        // Rows 1 and 3 start without an own bank and row 2 with bank 5, so banche() first gives
        // "-,5,-".
        riga(1, "0001", "NULL", 100);
        riga(2, "0001", "5", 50);
        riga(3, "0002", "NULL", 30);
        // The session's transaction starts afresh once the rows are in, so the module does not
        // read from a state older than they are.
        fixture.session().IBTransaction1().restart();
        dati = std::make_unique<TDataModuleScadPagF>(fixture.session());
    }
    void exec(const QString& sql) { testing_support::exec(fixture.archive().database(), sql); }
    QString value(const QString& sql) { return testing_support::value(fixture.archive().database(), sql); }
    // The bank goes into the SQL unquoted so that the text NULL becomes a real null. The key fills
    // both NRIGA and CODICEINTERNO, and the arg() calls must follow the order of the markers.
    void riga(int chiave, const char* persona, const char* banca, double importo)
    {
        exec(QStringLiteral("INSERT INTO EDITASCA (CODICESESSIONE, NRIGA, CODICEINTERNO, CODICEPERSONA, NUMERORATA, "
                            "DATASCADENZA, IMPORTORATA, CODICEBANCAAPPOGGIO, DESCRIZIONEBANCA, CODICENSBANCA) VALUES (9, %1, "
                            "%1, '%2', 1, '2026-04-30', %3, 7, 'Banca del cliente', %4)")
                 .arg(chiave)
                 .arg(QString::fromLatin1(persona))
                 .arg(importo)
                 .arg(QString::fromLatin1(banca)));
    }
    // LIST skips nulls, so a row without a bank is turned into '-' to keep its place in the
    // result.
    QString banche() { return value("SELECT LIST(COALESCE(CODICENSBANCA, '-'), ',') FROM (SELECT CODICENSBANCA FROM "
                                    "EDITASCA ORDER BY CODICEINTERNO)"); }
};

TEST_F(BancheTest, TheBankEditorAssignsByKeysAndKeepsOrDropsTheVisit)
{
    TEdBancForm form(nullptr, *dati, 9, 0);
    EXPECT_EQ(form.windowTitle(), "Edita banche - Utente: Operatore - Ditta: Ditta di prova");
    // Presets come from the own banks that issue receipts. Only banks 1 and 2 do, which leaves the
    // third label hidden.
    EXPECT_EQ(form.LabelPreset[0]->text(), "F1: Banca Uno");
    EXPECT_EQ(form.LabelPreset[1]->text(), "F2: Banca Due");
    EXPECT_TRUE(form.LabelPreset[2]->isHidden());
    ASSERT_EQ(form.GrigliaScadenze->rowCount(), 3);
    EXPECT_EQ(form.GrigliaScadenze->horizontalHeaderItem(TEdBancForm::CPersona)->text(), "Cod. Cli.");
    EXPECT_EQ(form.GrigliaScadenze->item(0, TEdBancForm::CRagSoc)->text(), "Rossi");
    EXPECT_EQ(form.GrigliaTotali->rowCount(), 1) << "rows without an own bank are not counted";
    // Only row 2 has an own bank, so the one total is its 50; the 100 and 30 of the other rows
    // stay out.
    EXPECT_EQ(form.GrigliaTotali->item(0, 2)->text(), "50,00");

    form.BtnOk->click();
    EXPECT_EQ(fixture.messages().texts(Kind::Warning), QStringList{"Nessuna modifica da salvare"});

    // F1 released on the first row, as the operator types it
    form.GrigliaScadenze->setCurrentCell(0, TEdBancForm::CNsBanca);
    QTest::keyRelease(form.GrigliaScadenze, Qt::Key_F1);
    EXPECT_EQ(form.GrigliaScadenze->item(0, TEdBancForm::CNsBanca)->text(), "1");
    EXPECT_EQ(form.GrigliaScadenze->currentRow(), 0) << "back on the same row";
    form.tasto(Qt::Key_F3);
    EXPECT_EQ(form.GrigliaScadenze->item(0, TEdBancForm::CNsBanca)->text(), "1") << "no third preset";

    // The cases run on the same row and each starts from the bank the one before left. A refused
    // answer makes the prompt ask again: "abc" warns and the missing answer then ends it with bank
    // 1 kept, 99 warns and 2 is taken, and an empty text clears the bank without a warning.
    struct Caso {
        std::vector<std::optional<QString>> risposte;
        QStringList avvisi;
        QString banca;
    };
    const std::vector<Caso> casi = {
        {{QString("abc"), std::nullopt}, {"Inserire un codice valido"}, "1"},
        {{QString("99"), QString("2")}, {"Il codice inserito non corrisponde a nessuna banca"}, "2"},
        {{QString("")}, {}, ""},
    };
    for (const Caso& caso : casi) {
        fixture.messages().clear();
        for (const auto& risposta : caso.risposte)
            fixture.messages().answerInput(risposta);
        // The current cell is in the payment column, yet the code lands in the own-bank column: F5
        // goes by the row.
        form.GrigliaScadenze->setCurrentCell(0, TEdBancForm::CPagamento);
        form.tasto(Qt::Key_F5);
        EXPECT_EQ(fixture.messages().texts(Kind::Warning), caso.avvisi);
        EXPECT_EQ(form.GrigliaScadenze->item(0, TEdBancForm::CNsBanca)->text(), caso.banca);
    }
    form.GrigliaScadenze->setCurrentCell(1, TEdBancForm::CVsBanca);
    fixture.messages().clear();
    form.tasto(Qt::Key_F4);
    EXPECT_EQ(fixture.messages().texts(Kind::Information), QStringList{"Banca del cliente"});

    // Cancel drops the whole visit
    form.GrigliaScadenze->setCurrentCell(2, 0);
    form.tasto(Qt::Key_F2);
    form.BtnCancel->click();
    EXPECT_EQ(banche(), "-,5,-");

    // A new visit that touches only the third row. The first row shows '-' again because what was
    // typed in the cancelled visit never reached the table.
    TEdBancForm seconda(nullptr, *dati, 9, 0);
    seconda.GrigliaScadenze->setCurrentCell(2, 0);
    seconda.tasto(Qt::Key_F2);
    seconda.BtnOk->click();
    EXPECT_EQ(seconda.result(), QDialog::Accepted);
    EXPECT_EQ(banche(), "-,5,2");

    // The same session rows read as suppliers: code 0001 is now looked up in FORNITO, which gives
    // another name than for customers.
    TEdBancForm fornitori(nullptr, *dati, 9, 1);
    EXPECT_EQ(fornitori.GrigliaScadenze->horizontalHeaderItem(TEdBancForm::CPersona)->text(), "Cod. For.");
    EXPECT_EQ(fornitori.GrigliaScadenze->item(0, TEdBancForm::CRagSoc)->text(), "Fornitore Bianchi");
    fornitori.BtnCancel->click();
}

TEST_F(BancheTest, TheProposalGivesEachCustomerItsDefaultOwnBank)
{
    TProponiNsBancForm form(nullptr, *dati, 9, 0);
    // Rows 1 and 3 lack a bank and belong to two customers. 0001 has default 3, while 0002 has
    // none and is listed with its one due date.
    EXPECT_EQ(form.MemoRiepilogo->toPlainText(),
              "Scadenze sessione interrogazione: 3\n"
              "Scadenze senza Codice Ns. Banca: 2\n"
              "Clienti coinvolti: 2\n"
              "Clienti con Codice Ns. Banca: 1\n"
              "Clienti senza Codice Ns. Banca: 1\n"
              "- 0002 Verdi (1 scad.)\n"
              "\n"
              "Procedere con l'assegnazione Codice Ns. Banca?\n"
              "(Verranno aggiornate solo le scadenze collegate a clienti con Codice Ns Banca valorizzato)");
    EXPECT_FALSE(form.BtnOk->isHidden());
    EXPECT_TRUE(form.BtnChiudi->isHidden());
    form.BtnOk->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(banche(), "3,3,-") << "every row of the customer, also the one with another bank";

    // With a bank on each row there is nothing to propose, so the text is shorter and the close
    // button takes the place of OK.
    exec("UPDATE EDITASCA SET CODICENSBANCA = 1");
    fixture.session().IBTransaction1().restart();
    TProponiNsBancForm nulla(nullptr, *dati, 9, 0);
    EXPECT_EQ(nulla.MemoRiepilogo->toPlainText(),
              "Scadenze sessione interrogazione: 3\nScadenze senza Codice Ns. Banca: 0\n\nNessuna assegnazione proposta");
    EXPECT_TRUE(nulla.BtnOk->isHidden());
    EXPECT_FALSE(nulla.BtnChiudi->isHidden());
}

TEST_F(BancheTest, TheTransferDateIsAskedWithTheBillsAndTheirTotal)
{
    // An empty avviso means the date is accepted; value(0) below also gives an empty string when
    // no warning came, so one comparison covers both outcomes.
    struct Caso {
        QString testo;
        QString avviso;
    };
    for (const Caso& caso : {Caso{"", "Specificare una data"}, Caso{"32/01/2026", "Specificare una data valida"},
                             Caso{"30/04/2026", ""}}) {
        fixture.messages().clear();
        TInsDataGiroEffettiBancaForm form(3, 1234.5, QDate(2026, 4, 30), fixture.messages());
        EXPECT_EQ(form.windowTitle(), "Inserimento data");
        EXPECT_EQ(form.LabelDomanda->text(), "Procedo a girare 3 effetti  per un valore di 1.234,50 a banca?");
        EXPECT_EQ(form.EditData->text(), "30/04/2026");
        form.EditData->setText(caso.testo);
        form.BtnOk->click();
        EXPECT_EQ(fixture.messages().texts(Kind::Warning).value(0), caso.avviso);
        EXPECT_EQ(form.result() == QDialog::Accepted, caso.avviso.isEmpty());
    }
}
