#include <gtest/gtest.h>

#include <QFontInfo>

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include "accounting/windows/campocodicedescritto.h"
#include "accounting/windows/contpagform.h"
#include "accounting/windows/insolutidialoghi.h"
#include "common/errors.h"
#include "db/query.h"
#include "db/transaction.h"
#include "duedates/core/datamodulescadpagf.h"
#include "duedates/windows/insdatagiroeffettiform.h"
#include "duedates/windows/intscadform.h"
#include "duedates/windows/intscadframes.h"
#include "duedates/core/registrazioniscadenze.h"
#include "duedates/core/sessioneeditazionescadenze.h"
#include "framework/windows/kzrgrid.h"
#include "session/windows/editdata.h"
#include "schema/demo/demoarchive.h"
#include "support/comandosucopia.h"
#include "support/finestramodale.h"
#include "support/testsession.h"

using Kind = ScriptedMessageService::Kind;

// Customer 0001 (account 05001000001) with bank-receipt terms 3 and
// transfer terms 4; own bank 1 posts unpaid receipts with causal 8 and a
// charge of 10.00, and moves collected bills with causal 9; payment causal
// 1 collects through causal 5 with a charge of 5.00 on the debit side.
class RegistrazioniScadenzeTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so a test has its own session and
    // scripted messages. Cases looped inside one test share them and must reset the rows
    // themselves.
    testing_support::TestSession fixture;

    void SetUp() override
    {
        for (const char* conto : {"30001000001", "05001000001", "28001000002", "05003000001", "32001000001"})
            exec(QStringLiteral("INSERT INTO PCONTI (CODICE, TIPO, DESCRIZIONE) VALUES ('%1', 3, 'Conto %1')").arg(QString::fromLatin1(conto)));
        exec("INSERT INTO CLIENTI (CODICE, RAGSOC, CONTO) VALUES ('0001', 'Rossi', '05001000001')");
        exec("INSERT INTO PAGAMENT (CODICE, DESCRIZIONE, MODALITAPAGAMENTO) VALUES (3, 'Ri.Ba.', 'MP12')");
        exec("INSERT INTO PAGAMENT (CODICE, DESCRIZIONE, MODALITAPAGAMENTO) VALUES (4, 'Bonifico', 'MP05')");
        exec("INSERT INTO TIPIPAG (CODICE, DESCRIZIONE, REGOLE) VALUES (3, 'Ri.Ba.', 'TipoPagamentoRiba=SI')");
        exec("INSERT INTO TIPIPAG (CODICE, DESCRIZIONE) VALUES (5, 'Bonifico')");
        // Causal 8 yields three rows. For an instalment of 100.00 with a charge share of 3.34, the
        // customer is debited 103.34, 30001000001 is credited 100.00 and 28001000002 is credited
        // 3.34.
        exec("INSERT INTO CAUSALI (CODICE, DESCRIZIONE, CLIENTE, DACLIFOR, DESCRIZIONEAGGIUNTIVA, CONTROLLOIMPORTI, CONTO1, DA1, "
             "TIPOIMPORTO1, CONTO2, DA2, TIPOIMPORTO2) VALUES (8, 'Insoluto', 1, 'D', 1, 1, '30001000001', 'A', 6, '28001000002', "
             "'A', 1)");
        // Both rows of causal 9 carry the full amount, so two bills of 120 and 80 give 200.00 in
        // debit and 200.00 in credit.
        exec("INSERT INTO CAUSALI (CODICE, DESCRIZIONE, CONTO1, DA1, TIPOIMPORTO1, CONTO2, DA2, TIPOIMPORTO2) VALUES (9, 'Giro', "
             "'30001000001', 'D', 6, '05003000001', 'A', 6)");
        // Causal 5 names only the collection account; the row for the extra charge comes from the
        // CAUPAGC record below, which points back here through CAUSALECONTABILE.
        exec("INSERT INTO CAUSALI (CODICE, DESCRIZIONE, CLIENTE, CONTO1, DA1) VALUES (5, 'Incasso', 1, '30001000001', 'D')");
        exec("INSERT INTO BANCHE (CODICE, DESCRIZIONE, NSBANCA, CRITERI_CONTAB_SCAD_RIBA, CAUSALECONTABILEINSOLUTO, SPESEINSOLUTO, "
             "CAUSALE_GIRO_EFFETTI_A_BANCA) VALUES (1, 'Banca', 1, 1, 8, 10, 9)");
        exec("INSERT INTO CAUPAGC (ID, TITOLO, CAUSALECONTABILE, SPESEAGGIUNTIVEDA, CONTOSPESEAGGIUNTIVE, IMPORTOSPESEAGGIUNTIVE, "
             "RIPDATANUM, RIPDATANUMDESC) VALUES (1, 'Incasso', 5, 'D', '32001000001', 5, 1, 1)");
        // apri looks this query up by ID 1, and the competing session in the list test opens it
        // too, so the ID must stay in step with both.
        exec("INSERT INTO INTSCAC (ID, TITOLO, TIPOREPORT, ORDINAMENTO, SELEZIONE, SELEZIONE1) VALUES (1, 'Tutte', 1, 3, 4, 2)");
    }

    void exec(const QString& sql) { testing_support::exec(fixture.archive().database(), sql); }
    QString value(const QString& sql) { return testing_support::value(fixture.archive().database(), sql); }

    // Inserts one instalment of customer 0001 on bank 1. In these tests pagato 0 is open, 1 paid,
    // 2 unpaid and 3 paid after having been unpaid. A group is one row with intRagg -1 plus
    // members whose intRagg is the key of that row and whose raggruppato is 1.
    void rata(int chiave, const char* documento, int numeroRata, double importo, int pagato, int intRagg = 0, int raggruppato = 0,
              const char* scadenza = "2026-04-30", int contabilizzato = 0, int pagamento = 3, const char* note = nullptr)
    {
        // The arg calls below fill the lowest placeholder still free, so their order must follow
        // the numbers %1 to %12. A new column needs its placeholder and its arg call at the same
        // position.
        exec(QStringLiteral("INSERT INTO SCADCLI (CODICEINTERNO, DATADOCUMENTO, NUMERODOCUMENTO, LINEADOCUMENTO, CODICEPERSONA, "
                            "NUMERORATA, DATASCADENZA, IMPORTORATA, TIPODOC, CODICEPAGAMENTO, TIPOPAGAMENTO, CODICENSBANCA, PAGATO, "
                            "CONTABILIZZATO, CODICEINTRAGGRUPP, RAGGRUPPATO, NOTE) VALUES (%1, '2026-02-01', '%2', 'NO LINEA', "
                            "'0001', %3, '%4', %5, 0, %6, %7, 1, %8, %9, %10, %11, %12)")
                 .arg(chiave)
                 .arg(QString::fromLatin1(documento))
                 .arg(numeroRata)
                 .arg(QString::fromLatin1(scadenza))
                 .arg(importo)
                 .arg(pagamento)
                 .arg(pagamento == 3 ? 3 : 5)
                 .arg(pagato)
                 .arg(contabilizzato)
                 .arg(intRagg)
                 .arg(raggruppato)
                 .arg(note ? QStringLiteral("'%1'").arg(QString::fromLatin1(note)) : QStringLiteral("NULL")));
    }

    // The management window with the session of query 1 open on that row.
    void apri(TIntScadForm& form, int chiave)
    {
        // Restarting the transaction before aggiorna lets the form read the rows the test has just
        // written.
        fixture.session().IBTransaction1().restart();
        form.aggiorna();
        ASSERT_TRUE(form.GridInterrogazioni->posiziona("ID", 1));
        fixture.messages().answerYes();
        form.editaScadenze();
        ASSERT_TRUE(form.sessioneAperta()) << fixture.messages().texts().join(" | ").toStdString();
        ASSERT_TRUE(form.GridSessione->posiziona("CODICEINTERNO", chiave));
        // Drops whatever opening the session has said, so that later checks on the messages see
        // only those of the posting under test.
        fixture.messages().clear();
    }

    // The inner ORDER BY puts the amounts in order of registration number, since LIST has no
    // ordering of its own. The cast fixes two decimals, so 110 reads as 110.00.
    QString importi() { return value("SELECT LIST(CAST(IMPORTO AS NUMERIC(15,2)), ' ') FROM (SELECT IMPORTO FROM PNOTA ORDER BY CODICEINTERNO)"); }
};

TEST_F(RegistrazioniScadenzeTest, AnUnpaidGroupSplitsTheBankChargeAndMarksEveryInstalment)
{
    rata(10, "10+", 1, 300, 2, -1);
    rata(11, "10", 1, 100, 2, 10, 1);
    rata(12, "11", 2, 100, 2, 10, 1);
    rata(13, "12", 3, 100, 2, 10, 1);
    TIntScadForm form(fixture.session(), false, 0);
    apri(form, 10);
    QString riepilogo;
    testing_support::quandoAperta<TContabInsolutForm>([&](TContabInsolutForm& finestra) {
        riepilogo = finestra.MemoRiepilogo->toPlainText();
        EXPECT_TRUE(QFontInfo(finestra.MemoRiepilogo->font()).fixedPitch()) << "the amounts stand in columns";
        EXPECT_EQ(finestra.LabelCausale->text(), "8");
        finestra.impostaData(QDate(2026, 5, 5));
        finestra.BtnSi->click();
    });
    form.contabilizzaInsoluto();
    EXPECT_TRUE(fixture.messages().texts(Kind::Error).isEmpty()) << fixture.messages().texts().join(" | ").toStdString();
    EXPECT_EQ(fixture.messages().texts(Kind::Information),
              QStringList{"Insoluto contabilizzato per 3 rate di Rossi: 3 registrazioni: n. 1, 2, 3 del 05/05/2026"});
    EXPECT_TRUE(riepilogo.startsWith("Documento n° 10 del 01/02/2026\nRata n° 1 in scadenza al 30/04/2026\n\nDescrizione aggiuntiva: *INS1*\n"
                                     "Conto              Dare           Avere\n05001000001 |        103,33 |               | Conto 05001000001"))
        << riepilogo.toStdString();
    EXPECT_EQ(importi(), "103.33 103.33 103.34");
    EXPECT_EQ(value("SELECT LIST(CONTO || ' ' || DAREAVERE || ' ' || CAST(IMPORTOTOTALE AS NUMERIC(15,2)), ' | ') FROM (SELECT * FROM PNOTAMOV WHERE "
                    "CODICEREGISTRAZIONE = (SELECT MAX(CODICEINTERNO) FROM PNOTA) ORDER BY NRIGA)"),
              "05001000001 D 103.34 | 30001000001 A 100.00 | 28001000002 A 3.34");
    EXPECT_EQ(value("SELECT LIST(CODICEINTERNO || ':' || CONTABILIZZATO_INS || ':' || COALESCE(ID_CONTABILIZZATO_INS, '-'), ',') FROM "
                    "(SELECT * FROM EDITASCA ORDER BY CODICEINTERNO)"),
              "10:1:-,11:1:" + value("SELECT MIN(CODICEINTERNO) FROM PNOTA") + ",12:1:" +
                  value("SELECT MIN(CODICEINTERNO) + 1 FROM PNOTA") + ",13:1:" + value("SELECT MAX(CODICEINTERNO) FROM PNOTA"));
    EXPECT_EQ(value("SELECT DESCRIZIONESUPPLEMENTARE || ' ' || CODICECLIENTE || ' ' || DATAREGISTRAZIONE FROM PNOTA WHERE "
                    "CODICEINTERNO = (SELECT MIN(CODICEINTERNO) FROM PNOTA)"),
              "*INS1* 0001 2026-05-05");
    form.contabilizzaInsoluto();
    EXPECT_EQ(fixture.messages().texts(Kind::Warning), QStringList{"La scadenza selezionata ha già l'insoluto contabilizzato"});
    fixture.messages().answerYes();
    form.chiudiSessione();
    EXPECT_EQ(value("SELECT COUNT(*) FROM SCADCLI WHERE CONTABILIZZATO_INS = 1"), "4");
}

// Makes the posting fail on the second member. A registration and its mark must stand or fall
// together, and a new run must post only what is left.
TEST_F(RegistrazioniScadenzeTest, AnUnpaidRunStoppedInTheMiddleLeavesJournalAndMarksInAgreement)
{
    rata(10, "10+", 1, 300, 2, -1);
    rata(11, "10", 1, 100, 2, 10, 1);
    rata(12, "11", 2, 100, 2, 10, 1);
    rata(13, "12", 3, 100, 2, 10, 1);
    exec("CREATE EXCEPTION GUASTO 'guasto simulato'");
    // The trigger fails the update that marks instalment 12, so the fault falls between the
    // complete posting of 11 and the start of 13.
    exec("CREATE TRIGGER GUASTO_SEGNO FOR EDITASCA BEFORE UPDATE AS BEGIN IF (NEW.CODICEINTERNO = 12 AND NEW.CONTABILIZZATO_INS = 1) "
         "THEN EXCEPTION GUASTO; END");
    TIntScadForm form(fixture.session(), false, 0);
    apri(form, 10);
    // Confirms the posting window with a fixed date. It is called again before each run because
    // each run opens a new window.
    auto conferma = [&] {
        testing_support::quandoAperta<TContabInsolutForm>([&](TContabInsolutForm& finestra) {
            finestra.impostaData(QDate(2026, 5, 5));
            finestra.BtnSi->click();
        });
    };
    conferma();
    form.contabilizzaInsoluto();
    ASSERT_EQ(fixture.messages().texts(Kind::Error).size(), 1);
    EXPECT_TRUE(fixture.messages().texts(Kind::Error)[0].startsWith(
        "Errore interno durante il salvataggio della registrazione insoluto per la scadenza cod.Int. 12:\r"));
    // Only the registration of 11 remains. The one for 12 is gone together with its refused mark,
    // and 13 was not reached.
    EXPECT_EQ(importi(), "103.33") << "the first one, with its mark";
    // The group row 10 is still unmarked too, so the group stays open for a second run.
    EXPECT_EQ(value("SELECT LIST(CODICEINTERNO) FROM EDITASCA WHERE CONTABILIZZATO_INS = 1"), "11");

    exec("DROP TRIGGER GUASTO_SEGNO");
    fixture.messages().clear();
    conferma();
    form.contabilizzaInsoluto();
    EXPECT_TRUE(fixture.messages().texts(Kind::Error).isEmpty());
    // Shares are worked out over the whole group, not over what is left. Splitting 10.00 between
    // the two remaining members would have given 105.00 each instead of 103.33 and 103.34.
    EXPECT_EQ(importi(), "103.33 103.33 103.34") << "only what was left, with the same shares";
    EXPECT_EQ(value("SELECT COUNT(*) FROM EDITASCA WHERE CONTABILIZZATO_INS = 1"), "4");
    fixture.messages().answerNo();
    form.chiudiSessione();
}

// Each case breaks one condition for posting an unpaid receipt and expects exactly one warning and
// an empty journal.
TEST_F(RegistrazioniScadenzeTest, AnUnpaidPostingIsRefusedAtTheFirstFault)
{
    struct Caso {
        const char* nome;
        // SQL that introduces the fault, run after the common reset; an empty text means that the
        // fault lies in pagato or pagamento instead.
        const char* preparazione;
        int pagato;
        int pagamento;
        const char* avviso;
    };
    const Caso casi[] = {
        {"not unpaid", "", 0, 3, "La scadenza selezionata non risulta insoluta"},
        {"transfer terms", "", 2, 4, "La scadenza selezionata ha il pagamento \"4\" che non è di tipo Riba (MP12)"},
        {"no causal", "UPDATE BANCHE SET CAUSALECONTABILEINSOLUTO = NULL", 2, 3,
         "La scadenza selezionata ha la ns. banca \"1\" che non ha una causale contabile configurata per gli insoluti"},
        {"causal with document date", "UPDATE CAUSALI SET DATADOCUMENTO = 1 WHERE CODICE = 8", 2, 3,
         "La causale \"8\" impostata nella ns. banca per gli insoluti non prevede la visualizzazione della data documento"},
        {"customer without account", "UPDATE CLIENTI SET CONTO = NULL", 2, 3,
         "La scadenza selezionata ha il cliente \"0001\" che non ha un conto impostato"},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        // The cases share one archive, so the due dates and the settings changed by an earlier
        // case are put back first. Otherwise its fault would be met again in place of the new one.
        exec("DELETE FROM SCADCLI");
        exec("UPDATE BANCHE SET CAUSALECONTABILEINSOLUTO = 8");
        exec("UPDATE CAUSALI SET DATADOCUMENTO = 0 WHERE CODICE = 8");
        exec("UPDATE CLIENTI SET CONTO = '05001000001'");
        if (*caso.preparazione)
            exec(QString::fromLatin1(caso.preparazione));
        rata(20, "20", 1, 100, caso.pagato, 0, 0, "2026-04-30", 0, caso.pagamento);
        TIntScadForm form(fixture.session(), false, 0);
        apri(form, 20);
        form.contabilizzaInsoluto();
        // Comparing the whole list also proves that checking stops at the first refusal and adds
        // no second warning.
        EXPECT_EQ(fixture.messages().texts(Kind::Warning), QStringList{QString::fromUtf8(caso.avviso)});
        EXPECT_EQ(value("SELECT COUNT(*) FROM PNOTA"), "0");
        form.chiudiSessione();
        form.close();
    }
}

// Posts the payment of a receipt in state 3 under both values of StdContabScad, which changes the
// wording of the description and not the amounts.
TEST_F(RegistrazioniScadenzeTest, TheLaterPaymentOfAnUnpaidReceiptCarriesTheChargesOfItsCausal)
{
    struct Caso {
        const char* stdContabScad;
        const char* descrizione;
    };
    // With 0 the description takes the document number and the note of the instalment; with 1 it
    // takes the document number and the due date, and leaves the note out.
    const Caso casi[] = {{"0", "*PAG. INS.* FT N° 20 saldo"}, {"1", "*PAG. INS.* EF.FT. n.20 sc.30/04/2026"}};
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.stdContabScad);
        exec("DELETE FROM SCADCLI");
        // The queries below read PNOTA without a filter and expect a single registration, so the
        // journal of the previous case must be removed.
        exec("DELETE FROM PNOTAMOV");
        exec("DELETE FROM PNOTA");
        exec("DELETE FROM TABX WHERE NOME = 'StdContabScad'");
        exec(QStringLiteral("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'StdContabScad', '%1')")
                 .arg(QString::fromLatin1(caso.stdContabScad)));
        // CONTABILIZZATO_INS is not set on this row, so the payment is accepted even though the
        // unpaid receipt itself was not posted.
        rata(20, "20", 1, 100, 3, 0, 0, "2026-04-30", 0, 3, "saldo");
        TIntScadForm form(fixture.session(), false, 0);
        apri(form, 20);
        testing_support::quandoAperta<TContPagInsForm>([&](TContPagInsForm& finestra) {
            EXPECT_EQ(finestra.data(), QDate(2026, 4, 30)) << "the first instalment's due date";
            // Code 1 is the payment causal in CAUPAGC, which in turn leads to accounting causal 5;
            // it is not a code of CAUSALI.
            finestra.EditCausalePag->impostaCodice("1");
            finestra.BtnSi->click();
        });
        form.contabilizzaPagamentoInsoluto();
        EXPECT_TRUE(fixture.messages().texts(Kind::Error).isEmpty()) << fixture.messages().texts().join(" | ").toStdString();
        EXPECT_EQ(value("SELECT NOTE || ' ' || NDOCUMENTO || ' ' || CODICECLIENTE FROM PNOTA"), QString::fromUtf8(caso.descrizione) + " 20 0001");
        // The customer is credited with receipt and charge, 100.00 + 5.00 = 105.00, against debits
        // of 100.00 and 5.00, so the registration balances.
        EXPECT_EQ(value("SELECT LIST(CONTO || ' ' || DAREAVERE || ' ' || CAST(IMPORTOTOTALE AS NUMERIC(15,2)), ' | ') FROM (SELECT * FROM PNOTAMOV ORDER BY NRIGA)"),
                  "30001000001 D 100.00 | 05001000001 A 105.00 | 32001000001 D 5.00");
        EXPECT_EQ(value("SELECT CONTABILIZZATO_PAGINS || ' ' || ID_CONTABILIZZATO_PAGINS FROM EDITASCA"),
                  "1 " + value("SELECT CODICEINTERNO FROM PNOTA"));
        fixture.messages().answerYes();
        form.chiudiSessione();
        form.close();
    }
}

TEST_F(RegistrazioniScadenzeTest, CollectedBillsOfOneBankAndDateMoveToTheBankInOneRegistration)
{
    rata(30, "30", 1, 120, 0, 0, 0, "2026-04-30", 1);
    rata(31, "31", 1, 80, 0, 0, 0, "2026-04-30", 1);
    TIntScadForm form(fixture.session(), false, 0);
    apri(form, 30);
    EXPECT_TRUE(form.emissione()) << "all bank receipts of the bills-in-hand bank";
    EXPECT_EQ(form.Sessione->BtnContabilizzaTutto->text(), "&Contab.tutto emesso");
    bool chiesto = false;
    testing_support::quandoAperta<TInsDataGiroEffettiBancaForm>([&](TInsDataGiroEffettiBancaForm& finestra) {
        chiesto = true;
        EXPECT_EQ(finestra.LabelDomanda->text(), "Procedo a girare 2 effetti  per un valore di 200,00 a banca?");
        EXPECT_EQ(finestra.EditData->text(), "30/04/2026");
        finestra.BtnOk->click();
    });
    form.giroEffettiBanca();
    ASSERT_TRUE(chiesto);
    EXPECT_EQ(fixture.messages().texts(Kind::Information), QStringList{"Giro effetti a banca effettuato: 2 effetti per 200,00, registrazione n. 1 del 30/04/2026"});
    EXPECT_EQ(value("SELECT CAUSALE || ' ' || CAST(IMPORTO AS NUMERIC(15,2)) || ' ' || DATAREGISTRAZIONE FROM PNOTA"), "9 200.00 2026-04-30");
    EXPECT_EQ(value("SELECT LIST(CONTO || ' ' || DAREAVERE || ' ' || CAST(IMPORTOTOTALE AS NUMERIC(15,2)), ' | ') FROM (SELECT * FROM PNOTAMOV ORDER BY NRIGA)"),
              "30001000001 D 200.00 | 05003000001 A 200.00");
    EXPECT_EQ(value("SELECT COUNT(*) FROM EDITASCA WHERE PAGATO = 1 AND ID_GIRO_EFFETTO_A_BANCA = (SELECT CODICEINTERNO FROM PNOTA)"), "2");
    // a second time: the bills are paid now
    fixture.messages().clear();
    form.giroEffettiBanca();
    EXPECT_EQ(fixture.messages().texts(Kind::Warning), QStringList{RegistrazioniScadenze::testoRifiutoGiro()});
    fixture.messages().answerYes();
    form.chiudiSessione();
    EXPECT_EQ(value("SELECT COUNT(*) FROM SCADCLI WHERE PAGATO = 1 AND ID_GIRO_EFFETTO_A_BANCA IS NOT NULL"), "2");

    // two due dates cannot be moved together
    exec("DELETE FROM SCADCLI");
    rata(30, "30", 1, 120, 0, 0, 0, "2026-04-30", 1);
    rata(31, "31", 1, 80, 0, 0, 0, "2026-05-31", 1);
    apri(form, 30);
    form.giroEffettiBanca();
    EXPECT_EQ(fixture.messages().texts(Kind::Warning), QStringList{RegistrazioniScadenze::testoRifiutoGiro()});
    form.chiudiSessione();
}

// Posts a saved list in which one due date is still open: it is first marked paid on request, then
// both are posted while other sessions are kept off them.
TEST_F(RegistrazioniScadenzeTest, AListIsMarkedPaidThenPostedWhileItsDueDatesStayHeld)
{
    // collected straight to the bank, so the posting looks at the paid mark
    exec("UPDATE BANCHE SET CRITERI_CONTAB_SCAD_RIBA = 0");
    rata(40, "40", 1, 100, 0);
    rata(41, "41", 1, 50, 1);
    exec("INSERT INTO STOSCACLIT (ID, TITOLO, TIPOREPORT, ORDINAMENTO, SELEZIONE, SELEZIONE1) VALUES (7, 'Distinta', 1, 3, 4, 2)");
    // Subtracting 39 numbers keys 40 and 41 as rows 1 and 2 of list 7. With no column names given,
    // the table must have two leading columns followed by those of SCADCLI in the same order.
    exec("INSERT INTO STOSCACLIR SELECT 7, CODICEINTERNO - 39, A.* FROM SCADCLI A");
    // With true the window works on the saved lists of STOSCACLIT, hence ID 7 below, instead of
    // the queries of INTSCAC.
    TIntScadForm form(fixture.session(), true, 0);
    form.aggiorna();
    ASSERT_TRUE(form.GridInterrogazioni->posiziona("ID", 7));
    form.editaScadenze();
    ASSERT_TRUE(form.sessioneAperta());
    bool inMezzo = false;
    testing_support::quandoAperta<TContPagForm>([&](TContPagForm& finestra) {
        // the list holds its due dates: another session on them is refused
        TDataModuleScadPagF altro(fixture.session());
        SessioneEditazioneScadenze concorrente(altro, 0, false);
        InterrogazioneScadenze tutte;
        tutte.id = 1;
        EXPECT_THROW(concorrente.apri(tutte, true), ErroreOperazione);
        inMezzo = true;
        // Both due dates are in the preview, so number 40 has already been marked paid by the time
        // this window opens.
        EXPECT_EQ(finestra.anteprima().size(), 2u);
        finestra.EditCausalePag->impostaCodice("1");
        // Without the single registration each due date is posted by itself, which gives the two
        // PNOTA rows counted below.
        finestra.CheckUnicaRegistrazione->setChecked(false);
        finestra.BtnContabilizza->click();
        finestra.BtnChiudi->click();
    });
    fixture.messages().answerYes();
    form.contabilizzaDistinta();
    EXPECT_TRUE(inMezzo);
    EXPECT_TRUE(fixture.messages().texts(Kind::Error).isEmpty()) << fixture.messages().texts().join(" | ").toStdString();
    EXPECT_EQ(fixture.messages().texts(Kind::Question).value(0),
              "Nella distinta sono state trovate 1 o più scadenze non pagate.\rProcedo a settare pagate tali scadenze?\r(Operazione "
              "necessaria per procedere alla contabilizzazione)");
    EXPECT_EQ(value("SELECT COUNT(*) FROM PNOTA"), "2");
    // Here the marks are in SCADCLI and in the list's own rows before the session is closed; both
    // tables must agree.
    EXPECT_EQ(value("SELECT COUNT(*) FROM SCADCLI WHERE PAGATO = 1 AND CONTABILIZZATO = 1"), "2");
    EXPECT_EQ(value("SELECT COUNT(*) FROM STOSCACLIR WHERE PAGATO = 1 AND CONTABILIZZATO = 1 AND ID_CONTABILIZZATO IS NOT NULL"), "2");
    // and the list's due dates are free again
    TDataModuleScadPagF altro(fixture.session());
    // Checked with the list's session still open, so the hold lasts for the posting and not until
    // chiudiSessione.
    EXPECT_TRUE(altro.CheckLockScadCli("40", true));
    form.chiudiSessione();
}

// Runs the posting from the command line and checks exit status, output and errors, then reads the
// result from the copied archive.
TEST_F(RegistrazioniScadenzeTest, TheCommandLinePostsTheUnpaidReceiptOfOneDueDate)
{
    rata(50, "50", 1, 100, 2);
    rata(51, "51", 1, 100, 0);
    // The copy is made here, so rows inserted later would not reach the command; its results must
    // likewise be read from the copy and not from the fixture.
    const testing_support::ComandoSuCopia copia(fixture);
    ASSERT_TRUE(copia.copiata());
    auto vartem = [&](const QStringList& argomenti) {
        const auto esito = copia.vartem(argomenti);
        return std::make_tuple(esito.stato, esito.uscita, esito.errori);
    };
    const auto [stato, uscita, errori] = vartem({"insoluti", "registra", "--scadenza", "50", "--data", "05/05/2026"});
    EXPECT_EQ(stato, 0) << errori.toStdString();
    EXPECT_TRUE(uscita.startsWith("CODICEINTERNO=")) << uscita.toStdString();
    const auto [stato2, uscita2, errori2] = vartem({"insoluti", "registra", "--scadenza", "50"});
    EXPECT_EQ(stato2, 1);
    EXPECT_EQ(errori2, "Errore: La scadenza selezionata ha già l'insoluto contabilizzato\n");
    const auto [stato3, uscita3, errori3] = vartem({"insoluti", "registra", "--scadenza", "51"});
    EXPECT_EQ(stato3, 1);
    // The refusal has the same wording as in the window, plus the command that marks the due date
    // as unpaid.
    EXPECT_EQ(errori3, "Errore: La scadenza selezionata non risulta insoluta (segnarla prima con: vartem insoluti segna --scadenza 51)\n");
    db::Database archivio;
    db::ConnectionParams parametri;
    parametri.name = copia.archivio();
    archivio.connect(parametri);
    // A receipt outside a group bears the whole charge: 100.00 + 10.00 = 110.00.
    EXPECT_EQ(testing_support::value(archivio, "SELECT CAST(IMPORTO AS NUMERIC(15,2)) || ' ' || DATAREGISTRAZIONE FROM PNOTA"), "110.00 2026-05-05");
    EXPECT_EQ(testing_support::value(archivio, "SELECT CONTABILIZZATO_INS FROM SCADCLI WHERE CODICEINTERNO = 50"), "1");
}

// On the demo archive, from editing sessions: an unpaid receipt and its
// later payment; then a day's bank receipts issued, posted and moved to
// the bank. The journal and the due dates agree after each.
TEST(RegistrazioniScadenzeDemoTest, AnOperatorPostsTheBankReceiptEventsOfTheDemoArchive)
{
    testing_support::TestSession fixture;
    demo::DemoSize dimensione;
    dimensione.clienti = 30;
    dimensione.fornitori = 4;
    dimensione.scadenze = 600;
    dimensione.registrazioni = 20;
    demo::fillDemoArchive(fixture.archive().database(), dimensione);
    auto value = [&](const QString& sql) { return testing_support::value(fixture.archive().database(), sql); };
    auto exec = [&](const QString& sql) { testing_support::exec(fixture.archive().database(), sql); };
    ScriptedMessageService& messaggi = fixture.messages();

    const QString insoluta = value("SELECT FIRST 1 S.CODICEINTERNO FROM SCADCLI S JOIN PAGAMENT P ON P.CODICE = S.CODICEPAGAMENTO "
                                   "WHERE S.PAGATO = 2 AND COALESCE(S.CONTABILIZZATO_INS, 0) = 0 AND P.MODALITAPAGAMENTO = 'MP12' AND "
                                   "S.CODICENSBANCA IS NOT NULL ORDER BY 1");
    ASSERT_FALSE(insoluta.isEmpty());
    exec("INSERT INTO INTSCAC (ID, TITOLO, TIPOREPORT, ORDINAMENTO, SELEZIONE, SELEZIONE1, CODICECLIFOR) SELECT 101, 'Insoluti', 1, 0, "
         "4, 2, CODICEPERSONA FROM SCADCLI WHERE CODICEINTERNO = " + insoluta);
    fixture.session().IBTransaction1().restart();
    TIntScadForm form(fixture.session(), false, 0);
    auto apri = [&](int id, const QString& chiave) {
        fixture.session().IBTransaction1().restart();
        form.aggiorna();
        ASSERT_TRUE(form.GridInterrogazioni->posiziona("ID", id));
        messaggi.answerYes();
        form.editaScadenze();
        ASSERT_TRUE(form.sessioneAperta());
        if (!chiave.isEmpty()) {
            ASSERT_TRUE(form.GridSessione->posiziona("CODICEINTERNO", chiave.toLongLong()));
        }
    };
    apri(101, insoluta);
    testing_support::quandoAperta<TContabInsolutForm>([](TContabInsolutForm& finestra) { finestra.BtnSi->click(); });
    form.contabilizzaInsoluto();
    messaggi.clear();
    messaggi.answerYes();
    form.segnaStato(3);
    const QString rata = value("SELECT NUMERODOCUMENTO || ', scadenza ' || LPAD(EXTRACT(DAY FROM DATASCADENZA), 2, '0') || '/' || "
                               "LPAD(EXTRACT(MONTH FROM DATASCADENZA), 2, '0') || '/' || EXTRACT(YEAR FROM DATASCADENZA) FROM EDITASCA "
                               "WHERE CODICEINTERNO = " + insoluta);
    ASSERT_EQ(messaggi.texts(ScriptedMessageService::Kind::Information).size(), 1);
    EXPECT_TRUE(messaggi.texts(ScriptedMessageService::Kind::Information).front().startsWith(
        "Scadenza segnata insoluto pagato: documento n. " + rata + ", "))
        << messaggi.texts().join(" | ").toStdString();
    testing_support::quandoAperta<TContPagInsForm>([](TContPagInsForm& finestra) {
        finestra.EditCausalePag->impostaCodice("1");
        finestra.BtnSi->click();
    });
    form.contabilizzaPagamentoInsoluto();
    messaggi.answerYes();
    form.chiudiSessione();
    EXPECT_TRUE(messaggi.texts(ScriptedMessageService::Kind::Error).isEmpty()) << messaggi.texts().join(" | ").toStdString();
    EXPECT_EQ(value("SELECT PAGATO || ' ' || CONTABILIZZATO_INS || ' ' || CONTABILIZZATO_PAGINS FROM SCADCLI WHERE CODICEINTERNO = " + insoluta),
              "3 1 1");
    EXPECT_EQ(value("SELECT COUNT(*) FROM PNOTA WHERE CODICEINTERNO IN (SELECT ID_CONTABILIZZATO_INS FROM SCADCLI WHERE CODICEINTERNO = " +
                    insoluta + " UNION SELECT ID_CONTABILIZZATO_PAGINS FROM SCADCLI WHERE CODICEINTERNO = " + insoluta + ")"),
              "2");

    // a day's bank receipts of the bills-in-hand bank
    const QString giorno = value("SELECT FIRST 1 DATASCADENZA FROM SCADCLI WHERE CODICENSBANCA = 1 AND TIPOPAGAMENTO = 3 AND "
                                 "COALESCE(PAGATO,0) = 0 AND COALESCE(CONTABILIZZATO,0) = 0 AND COALESCE(RAGGRUPPATO,0) = 0 AND "
                                 "COALESCE(CODICEINTRAGGRUPP,0) = 0 GROUP BY DATASCADENZA ORDER BY COUNT(*) DESC, 1");
    ASSERT_FALSE(giorno.isEmpty());
    exec("INSERT INTO INTSCAC (ID, TITOLO, TIPOREPORT, ORDINAMENTO, SELEZIONE, SELEZIONE1, DATASCADENZAINIZIALE, DATASCADENZAFINALE, "
         "CODICENSBANCA, CODICETIPOPAGAMENTO) VALUES (102, 'Ri.Ba. del giorno', 1, 0, 2, 0, '" + giorno + "', '" + giorno + "', 1, 3)");
    apri(102, {});
    ASSERT_TRUE(form.emissione());
    messaggi.answerYes();
    form.segnaTuttoEmessa();
    EXPECT_EQ(messaggi.texts(ScriptedMessageService::Kind::Information).last(),
              "Settaggio effettuato: " + value("SELECT COUNT(*) FROM EDITASCA") + " scadenze");
    testing_support::quandoAperta<TContPagForm>([](TContPagForm& finestra) {
        finestra.EditCausalePag->impostaCodice("1");
        finestra.CheckUnicaRegistrazione->setChecked(false);
        finestra.BtnContabilizza->click();
        finestra.BtnChiudi->click();
    });
    form.contabilizzaTutto();
    testing_support::quandoAperta<TInsDataGiroEffettiBancaForm>([](TInsDataGiroEffettiBancaForm& finestra) { finestra.BtnOk->click(); });
    form.giroEffettiBanca();
    messaggi.answerYes();
    form.chiudiSessione();
    EXPECT_TRUE(messaggi.texts(ScriptedMessageService::Kind::Error).isEmpty()) << messaggi.texts().join(" | ").toStdString();
    const QString rate = value("SELECT COUNT(*) FROM SCADCLI WHERE DATASCADENZA = '" + giorno + "' AND CODICENSBANCA = 1 AND TIPOPAGAMENTO = 3 "
                               "AND TIPODOC = 0 AND COALESCE(RAGGRUPPATO,0) = 0");
    EXPECT_GT(rate.toInt(), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM SCADCLI WHERE ID_GIRO_EFFETTO_A_BANCA IS NOT NULL AND PAGATO = 1 AND CONTABILIZZATO = 1"), rate);
    EXPECT_EQ(value("SELECT COUNT(DISTINCT ID_CONTABILIZZATO) FROM SCADCLI WHERE ID_GIRO_EFFETTO_A_BANCA IS NOT NULL"), rate)
        << "one collection registration each";
    EXPECT_EQ(value("SELECT CAST(IMPORTO AS NUMERIC(15,2)) FROM PNOTA WHERE CODICEINTERNO = (SELECT MAX(ID_GIRO_EFFETTO_A_BANCA) FROM SCADCLI)"),
              value("SELECT CAST(SUM(IMPORTORATA) AS NUMERIC(15,2)) FROM SCADCLI WHERE ID_GIRO_EFFETTO_A_BANCA IS NOT NULL"));
    form.close();
}
