#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "accounting/windows/campocodicedescritto.h"
#include "accounting/core/causalepagamento.h"
#include "accounting/core/contabilizzazionepagamenti.h"
#include "accounting/windows/contpagform.h"
#include "accounting/windows/inccliforform.h"
#include "accounting/core/incassoscadenza.h"
#include "accounting/windows/insolutidialoghi.h"
#include "accounting/windows/partitaform.h"
#include "duedates/core/datamodulescadpagf.h"
#include "pagamentifixture.h"
#include "session/windows/editdata.h"
#include "support/finestramodale.h"

using Kind = ScriptedMessageService::Kind;

namespace {

// One row of the causal table: the preparation puts the database into the state that a single
// check must refuse, and the code is then resolved against it.
struct CasoCausale {
    const char* nome;
    const char* preparazione;  // statements run first, ";"-separated
    const char* codice;
    const char* atteso;        // the warning; empty: resolved
};

} // namespace

class PagamentiTest : public PagamentiFixture {
protected:
    // The movements of a registration as "CONTO DA IMPORTO" lines.
    QString movimenti(const QString& registrazione)
    {
        QStringList righe;
        // A read-committed transaction of its own sees what the code under test has committed. A
        // registration still pending in the session would come back as an empty string, so a match
        // also proves the commit.
        db::Transaction lettura(fixture.archive().database(), db::TransactionOptions::readOnlyReadCommitted());
        lettura.start();
        // The order by NRIGA makes the joined text comparable as a whole: a payment of 100 with
        // charges of 2 reads "30001000001 D 100 | 05001000001 A 102 | 32001000001 D 2".
        db::Query query(lettura, "SELECT CONTO, DAREAVERE, IMPORTOTOTALE FROM PNOTAMOV WHERE CODICEREGISTRAZIONE = :R ORDER BY NRIGA");
        query.setParam("R", registrazione.toLongLong());
        query.execute();
        while (query.next())
            righe << QStringLiteral("%1 %2 %3").arg(query.field(0).asString(), query.field(1).asString()).arg(query.field(2).asDouble());
        return righe.join(" | ");
    }
};

// The cases follow the checks from the code itself, through its journal causal and that causal's
// accounts, to the charges. Most build payment causal 20 so that it passes the earlier checks and
// stops at the one named.
TEST_F(PagamentiTest, APaymentCausalIsResolvedOrRefusedInTheOrderOfItsChecks)
{
    // Some rows have two faults, and so fix which check comes first. The charges with side "X" and
    // those with amount 0 have no account either, yet the side and the amount are reported. The
    // account without a side prints an empty side, hence the two spaces in "segno  non valido".
    // Causal 5 is used for the charges cases because its own accounts resolve.
    const CasoCausale casi[] = {
        {"empty", "", "", "Impostare una causale pagamento"},
        {"missing", "", "99", "Attenzione: la causale pagamento \"99\" non è codificata"},
        {"not a number", "", "1x", "Attenzione: la causale pagamento \"1x\" non è codificata"},
        {"no journal causal", "INSERT INTO CAUPAGC (ID) VALUES (20)", "20",
         "Attenzione: la causale pagamento \"20\" non ha la causale contabile assegnata"},
        {"journal causal unknown", "INSERT INTO CAUPAGC (ID, CAUSALECONTABILE) VALUES (20, 77)", "20",
         "Attenzione: la causale pagamento \"20\" ha la causale contabile \"77\" che non è codificata"},
        {"no accounts", "INSERT INTO CAUPAGC (ID, CAUSALECONTABILE) VALUES (20, 7)", "20",
         "Attenzione: la causale pagamento \"20\" ha la causale contabile \"7\" che non ha nessun conto predefinito configurato"},
        {"side missing",
         "INSERT INTO CAUSALI (CODICE, CONTO2) VALUES (40, '30001000001');INSERT INTO CAUPAGC (ID, CAUSALECONTABILE) VALUES (20, 40)",
         "20", "Attenzione: la causale pagamento \"20\" ha la causale contabile \"40\" con i segni incompleti per i conti predefiniti"},
        {"same sides",
         "INSERT INTO CAUSALI (CODICE, CONTO1, DA1, CONTO2, DA2) VALUES (40, '30001000001', 'D', '05001000001', 'D');"
         "INSERT INTO CAUPAGC (ID, CAUSALECONTABILE) VALUES (20, 40)",
         "20", "Attenzione: la causale pagamento \"20\" ha la causale contabile \"40\" con i conti predefiniti aventi lo stesso segno"},
        {"account not in the chart",
         "INSERT INTO CAUSALI (CODICE, CONTO1, DA1, CONTO2, DA2) VALUES (40, '30001000001', 'D', '99999999999', 'A');"
         "INSERT INTO CAUPAGC (ID, CAUSALECONTABILE) VALUES (20, 40)",
         "20", "Attenzione: la causale pagamento \"20\" ha la causale contabile \"40\" con un conto predefinito 99999999999 che non è codificato"},
        {"charges side invalid",
         "INSERT INTO CAUPAGC (ID, CAUSALECONTABILE, SPESEAGGIUNTIVEDA, IMPORTOSPESEAGGIUNTIVE) VALUES (20, 5, 'X', 2)", "20",
         "Attenzione: la causale pagamento \"20\" ha le spese aggiuntive con segno X non valido"},
        {"charges account without a side",
         "INSERT INTO CAUPAGC (ID, CAUSALECONTABILE, CONTOSPESEAGGIUNTIVE) VALUES (20, 5, '32001000001')", "20",
         "Attenzione: la causale pagamento \"20\" ha le spese aggiuntive con segno  non valido"},
        {"charges amount 0",
         "INSERT INTO CAUPAGC (ID, CAUSALECONTABILE, SPESEAGGIUNTIVEDA, IMPORTOSPESEAGGIUNTIVE) VALUES (20, 5, 'D', 0)", "20",
         "Attenzione: la causale pagamento \"20\" ha le spese aggiuntive con importo 0 non valido"},
        {"charges without account",
         "INSERT INTO CAUPAGC (ID, CAUSALECONTABILE, SPESEAGGIUNTIVEDA, IMPORTOSPESEAGGIUNTIVE) VALUES (20, 5, 'A', 1500)", "20",
         "Attenzione: la causale pagamento \"20\" ha le spese aggiuntive senza conto di appoggio"},
        {"charges account unknown",
         "INSERT INTO CAUPAGC (ID, CAUSALECONTABILE, SPESEAGGIUNTIVEDA, CONTOSPESEAGGIUNTIVE, IMPORTOSPESEAGGIUNTIVE) VALUES "
         "(20, 5, 'A', 'NOPE', 1)", "20",
         "Attenzione: la causale pagamento \"20\" ha le spese aggiuntive con il conto NOPE che non è codificato"},
        {"with charges", "", "2", ""},
    };
    for (const CasoCausale& caso : casi) {
        SCOPED_TRACE(caso.nome);
        // Causals 20 and 40 are defined anew by the cases, so the leftovers of the previous one go
        // first. Without this a case would meet the earlier definition beside its own.
        exec("DELETE FROM CAUPAGC WHERE ID = 20");
        exec("DELETE FROM CAUSALI WHERE CODICE = 40");
        // An empty preparation yields no statements, as in the "missing" case, and "side missing"
        // yields two, run in order. The split knows nothing of SQL, so a statement must not
        // contain a semicolon of its own.
        for (const QString& istruzione : QString::fromUtf8(caso.preparazione).split(';', Qt::SkipEmptyParts))
            exec(istruzione);
        TCausalePagamento esito;
        // The temporary data module lives until the end of this statement, long enough for the
        // call that uses it. Building one per case keeps anything it holds from reaching the next
        // case.
        const std::optional<QString> avviso =
            RisoluzioneCausalePagamento(*std::make_unique<TDataModuleContabF>(fixture.session()), TipoSoggetto::Cliente)
                .risolvi(QString::fromUtf8(caso.codice), esito);
        // No value means that the causal was resolved; it is turned into an empty text to match
        // the empty expectation of "with charges".
        EXPECT_EQ(avviso.value_or(QString()), QString::fromUtf8(caso.atteso));
    }

    TDataModuleContabF contabilita(fixture.session());
    TCausalePagamento righe36;
    ASSERT_FALSE(RisoluzioneCausalePagamento(contabilita, TipoSoggetto::Cliente).risolvi("3", righe36));
    // Causal 11 keeps its accounts on lines other than the first two. The resolved pair must take
    // the filled lines in their order, so Conto1 and Conto2 are not tied to the columns CONTO1 and
    // CONTO2.
    exec("UPDATE CAUPAGC SET CAUSALECONTABILE = 11 WHERE ID = 3");
    ASSERT_FALSE(RisoluzioneCausalePagamento(contabilita, TipoSoggetto::Cliente).risolvi("3", righe36));
    EXPECT_EQ(righe36.Conto1 + righe36.Segno1 + righe36.Conto2 + righe36.Segno2, "30001000001D05001000001A")
        << "the accounts of lines 3 and 6, in that order";

    // charges on "D" against a "A"/"D" pair: the "A" movement carries them
    TCausalePagamento spese;
    spese.Segno1 = "A";
    spese.SpeseAggiuntiveDa = "D";
    spese.ContoSpeseAggiuntive = "32001000001";
    spese.ImportoSpeseAggiuntive = 2;
    // The registration must still balance after the charges: "A" goes from 100 to 102, while "D"
    // keeps its 100 and gains a third movement of 2, again 102.
    TMovimenti movimenti{spese.movimento("30001000001", "A", 100), spese.movimento("05001000001", "D", 100)};
    spese.aggiungiSpese(movimenti);
    ASSERT_EQ(movimenti.size(), 3u);
    EXPECT_EQ(movimenti[0].IMPORTOTOTALE, 102);
    EXPECT_EQ(movimenti[1].IMPORTOTOTALE, 100);
    EXPECT_EQ(movimenti[2].DAREAVERE + movimenti[2].CONTO, "D32001000001");
    EXPECT_EQ(movimenti[2].IMPORTOTOTALE, 2);
}

// The proposal needs both conditions: at least two rows, and one date among them. A single row has
// one date too, but nothing to group, so its box stays clear.
TEST_F(PagamentiTest, TheSessionPreviewProposesOneRegistrationOnlyForSeveralRowsOfOneDate)
{
    struct Caso {
        const char* nome;
        std::vector<const char*> date;
        bool unica;
    };
    const Caso casi[] = {
        {"one row", {"2026-04-30"}, false},
        {"two rows, one date", {"2026-04-30", "2026-04-30"}, true},
        {"two dates", {"2026-04-30", "2026-05-31"}, false},
    };
    TDataModuleScadPagF scadenze(fixture.session());
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        // The helper fills the live table as well as the session, so both are emptied before a
        // case uses keys 1 and 2 again.
        exec("DELETE FROM EDITASCA");
        exec("DELETE FROM SCADCLI");
        int chiave = 0;
        for (const char* data : caso.date) {
            ++chiave;
            rataInSessione({chiave, "12", data, 100}, chiave);
        }
        // neither unpaid, posted nor merged rows are offered
        rataInSessione({50, "13", "2026-04-30", 10, 0}, 50);
        // Rows 50, 51 and 52 share the date of the first case. If one of them slipped into the
        // preview, the row count would be wrong and the lone row would become a pair with one
        // date, ticking the box. Row 51 is paid and unposted, so its merge flag alone must keep it
        // out.
        rataInSessione({51, "14", "2026-04-30", 10, 1, 0, nullptr, "0001", 1, 1}, 51);
        rataInSessione({52, "16", "2026-04-30", 10}, 52);
        exec("UPDATE EDITASCA SET CONTABILIZZATO = 1 WHERE CODICEINTERNO = 52");
        TContPagForm finestra(nullptr, 0, 7, scadenze);
        EXPECT_TRUE(finestra.CaricaAnteprima());
        EXPECT_EQ(finestra.GridAnteprima->rowCount(), static_cast<int>(caso.date.size()));
        EXPECT_EQ(finestra.CheckUnicaRegistrazione->isChecked(), caso.unica);
    }
    TContPagForm finestra(nullptr, 0, 7, scadenze);
    EXPECT_EQ(finestra.windowTitle(), "Contabilizza pagamenti - Utente: Operatore - Ditta: Ditta di prova");
    finestra.setEmissione(true);
    EXPECT_EQ(finestra.windowTitle(), "Contabilizza emissione pagamenti - Utente: Operatore - Ditta: Ditta di prova");
    // Column 6 holds the posting date. Other tests type into it by index, so moving the column
    // means changing them as well.
    EXPECT_EQ(finestra.GridAnteprima->horizontalHeaderItem(6)->text(), "Data Contab.");
}

TEST_F(PagamentiTest, ASessionIsPostedOneRegistrationPerDueDateWithItsChargesAndMarks)
{
    rataInSessione({1, "12", "2026-04-30", 100, 1, 0, "Saldo"}, 1);
    rataInSessione({2, "15", "2026-05-31", 50.5}, 2);
    TDataModuleScadPagF scadenze(fixture.session());
    TContPagForm finestra(nullptr, 0, 7, scadenze);
    ASSERT_TRUE(finestra.CaricaAnteprima());
    finestra.EditCausalePag->impostaCodice("2");
    EXPECT_EQ(finestra.EditCausalePag->Etichette[0]->text(), "Spese");
    finestra.contabilizzaTutto();
    EXPECT_EQ(fixture.messages().texts(Kind::Information), QStringList{"Contabilizzazione effettuata: 2 scadenze, 2 registrazioni: n. 1 del 30/04/2026; n. 1 del 31/05/2026"});
    EXPECT_TRUE(finestra.Contabilizzato());
    EXPECT_EQ(finestra.GridAnteprima->rowCount(), 0) << "the preview reloads without what was posted";

    const QString prima = value("SELECT ID_CONTABILIZZATO FROM EDITASCA WHERE CODICEINTERNO = 1");
    const QString seconda = value("SELECT ID_CONTABILIZZATO FROM EDITASCA WHERE CODICEINTERNO = 2");
    EXPECT_EQ(value("SELECT DATAREGISTRAZIONE || ' ' || CAUSALE || ' ' || CODICECLIENTE || ' ' || NDOCUMENTO || ' ' || "
                    "DESCRIZIONESUPPLEMENTARE || ' ' || IMPORTO FROM PNOTA WHERE CODICEINTERNO = " + prima),
              "2026-04-30 5 0001 12 FT N° 12 Saldo 100.0000000000000");
    EXPECT_EQ(movimenti(prima), "30001000001 D 100 | 05001000001 A 102 | 32001000001 D 2");
    EXPECT_EQ(value("SELECT DESCRIZIONESUPPLEMENTARE FROM PNOTA WHERE CODICEINTERNO = " + seconda), "FT N° 15 del 15/01/2026");
    EXPECT_EQ(value("SELECT COUNT(*) FROM EDITASCA WHERE CONTABILIZZATO = 1"), "2");
    EXPECT_EQ(value("SELECT COUNT(*) FROM SCADCLI WHERE CONTABILIZZATO = 1"), "0") << "the session is merged later";
}

// Each refused run breaks one condition and meets the other: first an unsuitable causal with equal
// dates, then a suitable causal with different dates. The third run meets both and posts.
TEST_F(PagamentiTest, OneRegistrationForAllNeedsOneDateAndACausalWithoutDocumentOrSubject)
{
    rataInSessione({1, "12", "2026-04-30", 100}, 1);
    rataInSessione({2, "15", "2026-04-30", 40, 1, 0, "Acconto"}, 2);
    TDataModuleScadPagF scadenze(fixture.session());
    TContPagForm finestra(nullptr, 0, 7, scadenze);
    ASSERT_TRUE(finestra.CaricaAnteprima());
    ASSERT_TRUE(finestra.CheckUnicaRegistrazione->isChecked());
    finestra.EditCausalePag->impostaCodice("1");
    finestra.contabilizzaTutto();
    EXPECT_EQ(fixture.messages().texts(Kind::Warning),
              QStringList{"Attenzione, causale inappropriata: richiede valori adatti al caso di contabilizzazione singola.\r"
                          "Utilizzare un'altra causale oppure valutare se togliere la spunta \"Genera unica reg. nella stessa data\""});
    fixture.messages().clear();
    // The check reads the dates as edited in the grid, not the stored due dates, which are still
    // equal. Typing the old date back further on is enough to let the run through.
    finestra.GridAnteprima->item(1, 6)->setText("01/05/2026");
    finestra.EditCausalePag->impostaCodice("3");
    finestra.contabilizzaTutto();
    EXPECT_EQ(fixture.messages().texts(Kind::Warning),
              QStringList{"Attenzione: non tutte le scadenze hanno la stessa data di contabilizzazione"});
    // Both refusals come before anything is written, so a user can correct the grid or the causal
    // and start again from the same window.
    EXPECT_EQ(value("SELECT COUNT(*) FROM PNOTA"), "0");
    fixture.messages().clear();

    finestra.GridAnteprima->item(1, 6)->setText("30/04/2026");
    finestra.contabilizzaTutto();
    ASSERT_EQ(value("SELECT COUNT(*) FROM PNOTA"), "1");
    const QString registrazione = value("SELECT CODICEINTERNO FROM PNOTA");
    // The total goes on one line, 100 + 40 = 140, while the other side keeps a movement for each
    // due date with its own description. That is why the descriptions are read from NRIGA 2
    // onwards.
    EXPECT_EQ(movimenti(registrazione), "30001000001 D 140 | 05001000001 A 100 | 05001000001 A 40");
    EXPECT_EQ(value("SELECT LIST(DESCRIZIONESUPPLEMENTARE, '|') FROM (SELECT DESCRIZIONESUPPLEMENTARE FROM PNOTAMOV WHERE "
                    "NRIGA > 1 ORDER BY NRIGA)"),
              "FT N° 12 del 15/01/2026|FT N° 15 Acconto");
    EXPECT_EQ(value("SELECT COUNT(*) FROM EDITASCA WHERE ID_CONTABILIZZATO = " + registrazione), "2");
}

TEST_F(PagamentiTest, AGroupedInstalmentIsDescribedByEveryMergedDocument)
{
    impostazione("StdContabScad", "1");
    // invoices 12 and 15 and credit note 17 merged into instalment 30
    rataInSessione({30, "12", "2024-01-31", 83, 1, 0, nullptr, "0001", -1}, 1);
    rataInSessione({31, "12", "2024-01-31", 50, 1, 0, nullptr, "0001", 30, 1}, 2);
    rataInSessione({32, "15", "2024-01-31", 50, 1, 0, nullptr, "0001", 30, 1}, 3);
    rataInSessione({33, "17", "2024-01-31", 17, 1, 1, nullptr, "0001", 30, 1}, 4);
    rataInSessione({40, "21", "2024-02-29", 10, 1, 1}, 5);
    TDataModuleScadPagF scadenze(fixture.session());
    TContPagForm finestra(nullptr, 0, 7, scadenze);
    ASSERT_TRUE(finestra.CaricaAnteprima());
    ASSERT_EQ(finestra.anteprima().size(), 2u) << "merged rows are left out";
    finestra.EditCausalePag->impostaCodice("1");
    finestra.contabilizzaTutto();
    // The note joins invoices with "+" and puts "-" before credit notes, so the parts of 30 give
    // "12+15-17". Number 12, shared by the resulting instalment and a part, appears once.
    // Instalment 40 is a credit note on its own and keeps its sign: "-21".
    EXPECT_EQ(value("SELECT LIST(NOTE, '|') FROM (SELECT NOTE FROM PNOTA ORDER BY DATAREGISTRAZIONE)"),
              "EF.FT. n.12+15-17 sc.31/01/2024|EF.FT. n.-21 sc.29/02/2024");
}

TEST_F(PagamentiTest, AFailedMarkUndoesItsRegistrationAndTheRunStopsThere)
{
    rataInSessione({1, "12", "2026-04-30", 100}, 1);
    rataInSessione({2, "15", "2026-05-31", 50}, 2);
    rataInSessione({3, "16", "2026-06-30", 60}, 3);
    // the mark of the second due date fails after its registration is written
    exec("CREATE EXCEPTION GUASTO 'guasto simulato'");
    // The trigger looks at the key and the new mark together, so the first due date is marked
    // normally and the failure falls in the middle of the run, with a third row still to come.
    exec("CREATE TRIGGER GUASTO_MARCA FOR EDITASCA BEFORE UPDATE AS BEGIN IF (NEW.CODICEINTERNO = 2 AND "
         "NEW.CONTABILIZZATO = 1) THEN EXCEPTION GUASTO; END");
    // The session's transaction is begun anew once the trigger exists, so that the run does not
    // work in one older than the schema change.
    fixture.session().IBTransaction1().restart();
    TDataModuleScadPagF scadenze(fixture.session());
    TContPagForm finestra(nullptr, 0, 7, scadenze);
    ASSERT_TRUE(finestra.CaricaAnteprima());
    finestra.EditCausalePag->impostaCodice("1");
    // Each due date is a unit of its own. The first is written and marked; the second writes its
    // registration, fails at the mark and loses both; the third is not tried. This leaves one
    // header with two movements, and two rows in the reloaded preview.
    finestra.contabilizzaTutto();
    const QStringList errori = fixture.messages().texts(Kind::Error);
    ASSERT_EQ(errori.size(), 1);
    EXPECT_TRUE(errori[0].startsWith("Errore interno durante l'aggiornamento della sessione di editazione scadenze:\r"));
    EXPECT_TRUE(errori[0].contains("Scadenza non contabilizzata: doc. N° 15 del 15/01/2026, rata 1 (cod. int. 2)"));
    // A run that stops halfway must not announce success, even though part of it was posted.
    EXPECT_TRUE(fixture.messages().texts(Kind::Information).isEmpty());
    EXPECT_EQ(value("SELECT COUNT(*) FROM PNOTA"), "1") << "the first registration stays, with its mark";
    EXPECT_EQ(value("SELECT COUNT(*) FROM PNOTAMOV"), "2");
    EXPECT_EQ(value("SELECT LIST(CODICEINTERNO) FROM EDITASCA WHERE CONTABILIZZATO = 1"), "1");
    EXPECT_EQ(value("SELECT ID_CONTABILIZZATO FROM EDITASCA WHERE CODICEINTERNO = 1"), value("SELECT CODICEINTERNO FROM PNOTA"));
    EXPECT_TRUE(finestra.Contabilizzato()) << "the caller keeps the marks written";
    EXPECT_EQ(finestra.GridAnteprima->rowCount(), 2);
}

TEST_F(PagamentiTest, AHistoricalRunMarksTheLiveDueDatesAndHidesThem)
{
    rataInSessione({1, "12", "2026-04-30", 100}, 1);
    rataInSessione({2, "15", "2026-05-31", 50}, 2);
    // the second one was posted meanwhile from elsewhere
    exec("UPDATE SCADCLI SET CONTABILIZZATO = 1 WHERE CODICEINTERNO = 2");
    TDataModuleScadPagF scadenze(fixture.session());
    TContPagForm finestra(nullptr, 0, 7, scadenze);
    // The switch is set before loading because it decides which posted marks count. The session
    // row of due date 2 is still unmarked; it is the live mark that takes it out of the preview.
    finestra.setStorico(true);
    ASSERT_TRUE(finestra.CaricaAnteprima());
    EXPECT_EQ(finestra.anteprima().size(), 1u);
    finestra.EditCausalePag->impostaCodice("1");
    finestra.contabilizzaTutto();
    // In this mode the new mark goes to SCADCLI and EDITASCA stays as it was, the reverse of an
    // ordinary session run. The reload then finds nothing to offer and returns false.
    EXPECT_EQ(value("SELECT ID_CONTABILIZZATO FROM SCADCLI WHERE CODICEINTERNO = 1"), value("SELECT CODICEINTERNO FROM PNOTA"));
    EXPECT_EQ(value("SELECT COUNT(*) FROM EDITASCA WHERE CONTABILIZZATO = 1"), "0");
    EXPECT_FALSE(finestra.CaricaAnteprima()) << "rows just posted are gone from the reloaded preview";
}

TEST_F(PagamentiTest, TheSingleWindowListsDeductsCreditNotesAndPostsTheirAbsoluteValue)
{
    scadenza("SCADCLI", {1, "12", "2026-04-30", 100, 0});
    // The credit note is stored with a positive amount, and its flag makes it count as a
    // deduction: it is listed as -30,00 and the total is 100 - 30 = 70. The unpaid due date 1 is
    // listed too, with "NO" in column 9.
    scadenza("SCADCLI", {2, "17", "2026-04-30", 30, 1, 1, "Reso"});
    scadenza("SCADCLI", {3, "18", "2026-04-30", 70, 2});  // unpaid bill: not listed
    scadenza("SCADCLI", {4, "19", "2026-04-30", 70, 1, 0, nullptr, "0001", 9, 1});  // merged: not listed
    TDataModuleContabF contabilita(fixture.session());
    TIncCliPagForForm finestra(nullptr, 0, contabilita);
    EXPECT_EQ(finestra.windowTitle(), "Gestione incasso clienti - Utente: Operatore - Ditta: Ditta di prova");
    finestra.EditSoggetto->impostaCodice("0001");
    EXPECT_EQ(finestra.EditSoggetto->Etichette[0]->text(), "Rossi");
    finestra.CheckNoteCredito->click();
    ASSERT_EQ(finestra.Grid->rowCount(), 2);
    EXPECT_EQ(finestra.Grid->item(1, 4)->text(), "-30,00");
    EXPECT_EQ(finestra.LabelTotale->text(), "70,00");
    EXPECT_EQ(finestra.Grid->item(0, 9)->text(), "NO");

    finestra.EditCausalePag->impostaCodice("1");
    // Selecting a row proposes its due date as the registration date, so a different date has to
    // be typed after the selection. Typed before, it would be overwritten.
    finestra.Grid->setCurrentCell(1, 0);
    EXPECT_EQ(finestra.EditDataRegistrazione->text(), "30/04/2026");
    finestra.EditDataRegistrazione->setText("05/05/2026");
    // The question opens inside the click below, so its answer must already be waiting.
    fixture.messages().answerYes();
    finestra.BtnContabilizza->click();
    EXPECT_EQ(fixture.messages().texts(Kind::Question), QStringList{"Confermare la contabilizzazione della scadenza selezionata?"});
    ASSERT_EQ(finestra.result(), QDialog::Accepted);
    const QString registrazione = finestra.CodiceRegistrazione();
    // The registration carries the typed date, 5 May, rather than the due date, together with the
    // line and the identifier of the document.
    EXPECT_EQ(value("SELECT DATAREGISTRAZIONE || ' ' || FLAGCLIFOR || ' ' || CODICECLIENTE || ' ' || NDOCUMENTO || ' ' || "
                    "LINEADOCUMENTO || ' ' || IDDOCUMENTO || ' ' || NOTE FROM PNOTA WHERE CODICEINTERNO = " + registrazione),
              "2026-05-05 0 0001 17 NO LINEA 77 FT N° 17 Reso");
    EXPECT_EQ(movimenti(registrazione), "30001000001 D 30 | 05001000001 A 30");
    EXPECT_EQ(value("SELECT CONTABILIZZATO || ' ' || ID_CONTABILIZZATO FROM SCADCLI WHERE CODICEINTERNO = 2"), "1 " + registrazione);
    // The window stores the choice about credit notes and the last causal under names of its own
    // for customers.
    EXPECT_EQ(value("SELECT TESTO FROM TABX WHERE NOME = 'NoteCreditoDetrCli'"), "1");
    EXPECT_EQ(value("SELECT TESTO FROM TABX WHERE NOME = 'CausalePagIncCli'"), "1");
}

// Payment and posting are two separate steps. The payment is kept when the posting fails, whereas
// the registration and its mark stand or fall together.
TEST_F(PagamentiTest, AnUnpaidDueDateIsMarkedPaidFirstAndAFailedMarkLeavesNoRegistration)
{
    scadenza("SCADCLI", {1, "12", "2026-04-30", 100, 0});
    exec("CREATE EXCEPTION GUASTO 'guasto simulato'");
    // The trigger reacts to the posting mark alone, so the earlier update that sets the due date
    // as paid goes through.
    exec("CREATE TRIGGER GUASTO_MARCA FOR SCADCLI BEFORE UPDATE AS BEGIN IF (NEW.CONTABILIZZATO = 1) THEN EXCEPTION GUASTO; END");
    fixture.session().IBTransaction1().restart();
    TDataModuleContabF contabilita(fixture.session());
    IncassoScadenza incasso(contabilita, TipoSoggetto::Cliente);
    const auto scadenze = incasso.elenco("0001", false);
    ASSERT_EQ(scadenze.size(), 1u);
    fixture.messages().answerYes();
    EXPECT_FALSE(incasso.contabilizza(scadenze[0], "1", "30/04/2026"));
    EXPECT_EQ(fixture.messages().texts(Kind::Question),
              QStringList{"Attenzione: la scadenza non è ancora stata pagata.\rProcedo con il pagamento e successivamente con la "
                          "contabilizzazione?"});
    ASSERT_EQ(fixture.messages().texts(Kind::Error).size(), 1);
    EXPECT_TRUE(fixture.messages().texts(Kind::Error)[0].startsWith("Errore interno durante l'aggiornamento della scadenza:\r"));
    EXPECT_EQ(value("SELECT COUNT(*) FROM PNOTA"), "0") << "the registration went with its mark";
    EXPECT_EQ(value("SELECT COUNT(*) FROM PNOTAMOV"), "0");
    // The posting mark can be null on a due date never posted, and a null would turn the whole
    // concatenation into null; COALESCE makes it 0.
    EXPECT_EQ(value("SELECT PAGATO || ' ' || COALESCE(CONTABILIZZATO, 0) FROM SCADCLI"), "1 0") << "paid, not posted";

    exec("DROP TRIGGER GUASTO_MARCA");
    fixture.session().IBTransaction1().restart();
    // The list is read again because the first copy still describes the due date as unpaid.
    const auto pagata = incasso.elenco("0001", false);
    fixture.messages().clear();
    fixture.messages().answerYes();
    const std::optional<int32_t> registrazione = incasso.contabilizza(pagata[0], "1", "30/04/2026");
    ASSERT_TRUE(registrazione);
    EXPECT_EQ(value("SELECT ID_CONTABILIZZATO FROM SCADCLI"), QString::number(*registrazione));
    // the same due date a second time: refused, nothing written
    fixture.messages().clear();
    fixture.messages().answerYes();
    // The row passed in is the constant copy read before the posting and still looks unposted. The
    // refusal therefore has to come from the current state in the database, not from the caller's
    // list.
    EXPECT_FALSE(incasso.contabilizza(pagata[0], "1", "30/04/2026"));
    EXPECT_EQ(fixture.messages().texts(Kind::Warning), QStringList{"La scadenza selezionata è già contabilizzata"});
    EXPECT_EQ(value("SELECT COUNT(*) FROM PNOTA"), "1");
}

TEST_F(PagamentiTest, ADueDateHeldByAnotherSessionIsRefusedAtOnce)
{
    scadenza("SCADFOR", {1, "A/7", "2026-04-30", 100, 1, 0, nullptr, "F01"});
    // the other operator's management session holds the due date
    TDataModuleScadPagF scadenzeAltrui(fixture.session());
    // The flag takes the lock with true and releases it with false further on. A second data
    // module is enough to play the other operator, although both use one session.
    ASSERT_TRUE(scadenzeAltrui.CheckLockScadFor("1", true));
    TDataModuleContabF contabilita(fixture.session());
    IncassoScadenza pagamento(contabilita, TipoSoggetto::Fornitore);
    const auto scadenze = pagamento.elenco("F01", false);
    ASSERT_EQ(scadenze.size(), 1u);
    // The lock is checked before the user is asked to confirm, which is why a warning but no
    // question is expected. After the release the same row can be posted without being listed
    // again.
    EXPECT_FALSE(pagamento.contabilizza(scadenze[0], "1", "30/04/2026"));
    EXPECT_EQ(fixture.messages().texts(Kind::Warning), QStringList{IncassoScadenza::testoInEditazione()});
    EXPECT_TRUE(fixture.messages().texts(Kind::Question).isEmpty());
    scadenzeAltrui.CheckLockScadFor("1", false);
    fixture.messages().answerYes();
    const std::optional<int32_t> registrazione = pagamento.contabilizza(scadenze[0], "1", "30/04/2026");
    ASSERT_TRUE(registrazione);
    // With causal 1 a supplier's payment puts 30001000001 on "A" and 12001000001 on "D". The
    // customer posting of the single window, with the same causal, has 30001000001 on "D". The
    // subject type given to the constructor makes the difference.
    EXPECT_EQ(movimenti(QString::number(*registrazione)), "30001000001 A 100 | 12001000001 D 100");
    EXPECT_EQ(value("SELECT CODICEFORNITORE || ' ' || FLAGCLIFOR FROM PNOTA"), "F01 1");
}

TEST_F(PagamentiTest, F12OfTheJournalCollectsTheSelectedRegistrationsCustomer)
{
    exec("INSERT INTO PNOTA (CODICEINTERNO, DATAREGISTRAZIONE, NREGISTRAZIONE, ESERCIZIO, CAUSALE, CODICECLIENTE, IMPORTO) "
         "VALUES (1, '2026-01-15', 1, 'C', '1', '0001', 122)");
    // Registration 1 was inserted with a fixed key, without drawing on the generator. Setting it
    // to 1 makes the next key 2; otherwise the posting could draw a key already taken.
    exec("SET GENERATOR PNOTACODICEINTERNO TO 1");
    scadenza("SCADCLI", {1, "12", "2026-04-30", 122, 1});
    fixture.session().IBTransaction1().restart();
    TPartitaForm form(fixture.session());
    form.show();
    bool aperta = false;
    // The handler is set up before F12 is pressed, because the key press opens a modal window and
    // does not return until it closes. Posting closes it. The flag proves that the handler ran,
    // since its inner checks would otherwise be skipped in silence.
    testing_support::quandoAperta<TIncCliPagForForm>([&](TIncCliPagForForm& finestra) {
        aperta = true;
        EXPECT_EQ(finestra.EditSoggetto->codice(), "0001");
        EXPECT_EQ(finestra.Grid->rowCount(), 1) << "analysed at once";
        finestra.EditCausalePag->impostaCodice("1");
        fixture.messages().answerYes();
        finestra.BtnContabilizza->click();
    });
    QTest::keyClick(&form, Qt::Key_F12);
    EXPECT_TRUE(aperta);
    EXPECT_EQ(value("SELECT COUNT(*) FROM PNOTA"), "2");
    EXPECT_EQ(form.codiceCorrente(), value("SELECT MAX(CODICEINTERNO) FROM PNOTA").toInt()) << "the new registration is selected";
    form.close();
}

TEST_F(PagamentiTest, TheUnpaidBillDialogsCheckTheirDateCausalAndCustomer)
{
    TDataModuleScadPagF scadenze(fixture.session());
    TContPagInsForm pagamento(nullptr, scadenze);
    EXPECT_EQ(pagamento.windowTitle(), "Contabilizza pagamento insoluto - Utente: Operatore - Ditta: Ditta di prova");
    EXPECT_EQ(pagamento.data(), QDate::currentDate());
    struct Caso {
        const char* data;
        const char* causale;
        const char* avviso;
    };
    const Caso casi[] = {{"", "1", "E' necessario indicare una data"},
                         {"31/02/2026", "1", "E' necessario indicare una data valida"},
                         {"10/03/2026", "", "Impostare una causale pagamento"},
                         {"10/03/2026", "2", ""}};
    for (const Caso& caso : casi) {
        fixture.messages().clear();
        pagamento.EditData->setText(QString::fromLatin1(caso.data));
        pagamento.EditCausalePag->impostaCodice(QString::fromLatin1(caso.causale));
        // The result is reset before each click, so the "Si" checked after the loop can only come
        // from the last case and not from an earlier acceptance.
        pagamento.setResult(0);
        pagamento.BtnSi->click();
        // Asking an empty list for its first text gives an empty string, so the accepted case
        // compares equal to its empty warning.
        EXPECT_EQ(fixture.messages().texts(Kind::Warning).value(0), QString::fromUtf8(caso.avviso)) << caso.data << caso.causale;
    }
    EXPECT_EQ(pagamento.result(), TConfermaInsoluto::Si);
    EXPECT_EQ(pagamento.causale().ImportoSpeseAggiuntive, 2);
    EXPECT_EQ(pagamento.causale().Conto1, "30001000001");

    TContabInsolutForm insoluto(nullptr, fixture.session());
    insoluto.MostraNotaCredito();
    // The dialog is not shown, and a child of a window not shown is never visible. The test asks
    // whether the label is explicitly hidden instead.
    EXPECT_FALSE(insoluto.LabelNotaCredito->isHidden());
    insoluto.impostaData(QDate(2026, 3, 9));
    insoluto.BtnSi->click();
    EXPECT_EQ(insoluto.result(), TConfermaInsoluto::Si);
    EXPECT_EQ(insoluto.data(), QDate(2026, 3, 9));

    TDataModuleContabF contabilita(fixture.session());
    TInsolutForm registrazione(nullptr, contabilita);
    // The customer is checked before the date, and an empty code is told apart from an unknown
    // one. The last row passes, closes the dialog as accepted and stores its start date.
    const std::tuple<const char*, const char*, const char*> controlli[] = {
        {"", "", "E' necessario impostare un cliente"},
        {"9999", "", "Codice cliente non trovato"},
        {"0001", "32/01/2026", "Data scadenza inizio non valida"},
        {"0001", "01/02/2026", ""},
    };
    for (const auto& [cliente, data, avviso] : controlli) {
        fixture.messages().clear();
        registrazione.EditCliente->impostaCodice(QString::fromLatin1(cliente));
        registrazione.EditDataInizio->setText(QString::fromLatin1(data));
        registrazione.BtnOk->click();
        EXPECT_EQ(fixture.messages().texts(Kind::Warning).value(0), QString::fromUtf8(avviso)) << cliente << data;
    }
    EXPECT_EQ(registrazione.result(), QDialog::Accepted);
    EXPECT_EQ(value("SELECT TESTO FROM TABX WHERE NOME = 'DataInizioScadInsoluti'"), "01/02/2026");

    // typed with the keyboard: a code not found is said once, Enter does
    // not press "Ok" as well; a short code is padded as the journal pads it
    TInsolutForm tastiera(nullptr, contabilita);
    // The window has to be shown for the focus and the key presses to behave as they do for a
    // user.
    tastiera.show();
    for (const auto& [digitato, codice, avvisi] : {std::tuple<QString, QString, QStringList>{"9999", "9999", {"Codice cliente non trovato"}},
                                                   std::tuple<QString, QString, QStringList>{"1", "0001", {}}}) {
        fixture.messages().clear();
        tastiera.EditCliente->Edit->clear();
        tastiera.EditCliente->Edit->setFocus();
        QTest::keyClicks(tastiera.EditCliente->Edit, digitato);
        QTest::keyClick(tastiera.EditCliente->Edit, Qt::Key_Return);
        EXPECT_EQ(tastiera.EditCliente->codice(), codice);
        // The whole list is compared, not its first text, so a second warning for the same code
        // would fail. "1" becomes "0001" with no warning, while "9999" stays as typed after its
        // one warning.
        EXPECT_EQ(fixture.messages().texts(Kind::Warning), avvisi) << digitato.toStdString();
        EXPECT_TRUE(tastiera.isVisible()) << "Enter in the code does not press Ok";
    }
    // A new dialog starts from the date saved by the accepted one. The keyboard dialog was not
    // confirmed, so it has not replaced that value.
    TInsolutForm riaperta(nullptr, contabilita);
    EXPECT_EQ(riaperta.EditDataInizio->text(), "01/02/2026");
}
