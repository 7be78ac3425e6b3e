// Withholding-tax records: the computation, their storage, the transfer of
// the withheld tax one record at a time and in bulk.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTest>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>

#include "accounting/windows/campocodicedescritto.h"
#include "accounting/windows/fattraform.h"
#include "accounting/core/giroritenuta.h"
#include "accounting/windows/partitaedit1frame.h"
#include "accounting/windows/partitaedit2frame.h"
#include "session/windows/editdata.h"
#include "accounting/windows/partitaform.h"
#include "accounting/windows/ritenutedialoghi.h"
#include "accounting/core/ritenuteacconto.h"
#include "common/errors.h"
#include "db/query.h"
#include "framework/windows/kzrgrid.h"
#include "framework/windows/modellogriglia.h"
#include "partitafixture.h"
#include "support/finestramodale.h"

namespace {

using Kind = ScriptedMessageService::Kind;

// The fixture's journal plus the tax office's account, a transfer causal
// (20: supplier's account in debit, the tax office's in credit; 21 the same
// with the supplier's counterpart), two withholding causals (1
// professionals, 2 agents with ENASARCO and a ceiling of 1000) and an agent.
class RitenuteTest : public PartitaFixture {
protected:
    // The base SetUp runs first because the inserts below need its archive and session. Rows are
    // added before the session's transaction is restarted, and the data module is built last, so
    // it starts from a transaction opened after all the inserts.
    void SetUp() override
    {
        PartitaFixture::SetUp();
        exec("INSERT INTO PCONTI (CODICE, TIPO, DESCRIZIONE) VALUES ('27001000001', 3, 'Erario c/ritenute')");
        // CONTO1 names the tax office's account with side A, so the transfer can be composed
        // without a counterpart from the supplier. DACLIFOR 'D' puts the supplier's own account on
        // the debit side.
        exec("INSERT INTO CAUSALI (CODICE, DESCRIZIONE, CLIENTE, FORNITORE, DACLIFOR, MOVIMENTACPARTITA, CONTO1, DA1, "
             "TIPOIMPORTO1) VALUES (20, 'Giro ritenuta', 0, 1, 'D', 0, '27001000001', 'A', 6)");
        // No CONTO1 here: the second account has to come from the supplier, which is what the two
        // counterpart errors in the list of stopping reasons depend on.
        exec("INSERT INTO CAUSALI (CODICE, DESCRIZIONE, CLIENTE, FORNITORE, DACLIFOR, MOVIMENTACPARTITA) VALUES (21, "
             "'Giro con contropartita', 0, 1, 'D', 1)");
        // The whole fee is subject to tax at 20 percent, so fees of 1000 give 200 withheld. The
        // last value is the journal causal used for the transfer, 20.
        exec("INSERT INTO CAURITA (CODICE, DESCRIZIONE, PERCIMPDAASSARIT, PERCENTUALERITACC, ENASARCO, PERCENASARCO, "
             "MAXIMPENASARCO, CAUSALEGIRORITENUTA) VALUES (1, 'Professionisti', 100, 20, 0, 0, 0, 20)");
        // Half of the fee is taxed at 23 percent, so 1000 gives 500 and then 115 withheld.
        // ENASARCO at 8.5 percent of the same 1000 is 85, counted against the ceiling of 1000.
        exec("INSERT INTO CAURITA (CODICE, DESCRIZIONE, PERCIMPDAASSARIT, PERCENTUALERITACC, ENASARCO, PERCENASARCO, "
             "MAXIMPENASARCO, CAUSALEGIRORITENUTA) VALUES (2, 'Agenti', 50, 23, 1, 8.5, 1000, 20)");
        exec("INSERT INTO FORNRA (CODICE, CAUSALERITENUTA) VALUES ('F02', 1)");
        exec("INSERT INTO FORNITO (CODICE, RAGSOC, CONTO, ESISTERITENUTAACC) VALUES ('A01', 'Agente', '12001000001', 1)");
        exec("INSERT INTO FORNRA (CODICE, CAUSALERITENUTA) VALUES ('A01', 2)");
        // Without a restart the session would go on with a transaction opened before these rows
        // were inserted.
        fixture.session().IBTransaction1().restart();
        contabilita = std::make_unique<TDataModuleContabF>(fixture.session());
    }

    // A stored record: ID, supplier, invoice date and number, withheld
    // tax, its due date, ENASARCO amount and due date (yyyy-mm-dd or NULL).
    void fattra(int id, const char* fornitore, const char* data, const char* numero, double ritenuta = 200,
                const char* scadenzaVers = "NULL", double enasarco = 0, const char* scadenzaEnasarco = "NULL")
    {
        // The word NULL becomes a bare SQL NULL, while any other text is wrapped in quotes. A
        // caller can so leave a due date out without a separate overload.
        auto quotata = [](const char* d) {
            return QString::fromLatin1(d) == "NULL" ? QStringLiteral("NULL") : QStringLiteral("'%1'").arg(QString::fromLatin1(d));
        };
        // GIRORITENUTA and DATAPAGAMENTO are not in the list, so a stored record starts as neither
        // transferred nor paid. Fees are always 1000 and the instalment 1, whatever tax is passed.
        // The texts go between quotes as they are, so callers must pass values without
        // apostrophes. The three texts are filled by one arg call, which does not look for markers
        // inside the values it inserts.
        exec(QStringLiteral("INSERT INTO FATTRA (ID, FORNITORE, DATAFATTURA, NUMEROFATTURA, RATA, COMPENSI, IMPORTORITENUTA, "
                            "DATASCADENZAVERS, IMPORTOENASARCO, SCADENZAENASARCO) VALUES (%1, '%2', '%3', '%4', 1, 1000, %5, "
                            "%6, %7, %8)")
                 .arg(id)
                 .arg(QString::fromLatin1(fornitore), QString::fromLatin1(data), QString::fromLatin1(numero))
                 .arg(ritenuta)
                 .arg(quotata(scadenzaVers))
                 .arg(enasarco)
                 .arg(quotata(scadenzaEnasarco)));
        fixture.session().IBTransaction1().restart();
    }

    // Two records due on 16/04/2026: P/1 of F02, P/2 of a supplier whose
    // withholding causal (5) has no transfer causal.
    void dueRitenuteUnaSenzaGiro()
    {
        // The causal exists and S05 gets a valid account, so the NULL transfer causal is the one
        // obstacle to posting P/2. Tests that give S05 causal 1 afterwards rely on this to make
        // the record transferable.
        exec("INSERT INTO CAURITA (CODICE, DESCRIZIONE, CAUSALEGIRORITENUTA) VALUES (5, 'Senza giro', NULL)");
        exec("INSERT INTO FORNITO (CODICE, RAGSOC, CONTO) VALUES ('S05', 'Senza giro', '12001000001')");
        exec("INSERT INTO FORNRA (CODICE, CAUSALERITENUTA) VALUES ('S05', 5)");
        fattra(1, "F02", "2026-03-10", "P/1", 200, "2026-04-16");
        fattra(2, "S05", "2026-03-11", "P/2", 100, "2026-04-16");
    }

    // Builds a record in memory only: nothing is stored and no percentage is set. Tests fill in
    // the rates themselves, because Calcola works from the rates found on the record.
    TFattRa nuova(const char* fornitore, const QDate& data, double compensi)
    {
        TFattRa f;
        f.FORNITORE = QString::fromLatin1(fornitore);
        f.DATAFATTURA = data;
        f.NUMEROFATTURA = "N1";
        f.RATA = 1;
        f.COMPENSI = compensi;
        return f;
    }

    // Rebuilt by SetUp for each test and handed by reference to the objects under test, so it must
    // outlive them.
    std::unique_ptr<TDataModuleContabF> contabilita;
};

// The tax falls due on the 16th of the month after the given date. ENASARCO goes by calendar
// quarter and falls due on the 20th of the second month after the quarter ends. Both functions are
// static, so no archive is needed.
TEST(RitenuteDateTest, TheDueDatesOfTheTaxAndOfEnasarco)
{
    struct Caso {
        QDate data;
        QDate versamento;
        QDate enasarco;
    };
    // The rows sit on the edges. 31/03 and 01/04 are a day apart but belong to different quarters,
    // so ENASARCO moves from 20/05 to 20/08. In the last quarter it moves into the next year, and
    // 31/12 does the same for the tax. 16/05/2026 is a Saturday and is still the expected date:
    // due dates are not shifted to a working day.
    const Caso casi[] = {
        {QDate(2026, 1, 31), QDate(2026, 2, 16), QDate(2026, 5, 20)},
        {QDate(2026, 3, 31), QDate(2026, 4, 16), QDate(2026, 5, 20)},
        {QDate(2026, 4, 1), QDate(2026, 5, 16), QDate(2026, 8, 20)},
        {QDate(2026, 9, 30), QDate(2026, 10, 16), QDate(2026, 11, 20)},
        {QDate(2026, 11, 15), QDate(2026, 12, 16), QDate(2027, 2, 20)},
        {QDate(2026, 12, 31), QDate(2027, 1, 16), QDate(2027, 2, 20)},
    };
    for (const Caso& c : casi) {
        EXPECT_EQ(TRitenuteAcconto::DataScadenzaVersamento(c.data), c.versamento) << c.data.toString().toStdString();
        EXPECT_EQ(TRitenuteAcconto::DataScadenzaEnasarco(c.data), c.enasarco) << c.data.toString().toStdString();
    }
}

TEST_F(RitenuteTest, TheWithholdingAndTheAmountsFollowFromTheFees)
{
    struct Caso {
        double compensi, iva, rimborsi, altre, percImponibile, percRitenuta;
        double imponibile, ritenuta, netto, daPagare, totale;
    };
    // In the second row the 200 of other sums leaves the taxable base at 800, and 20 percent of it
    // is 160. The net is 1000 - 160 = 840. The total is 1000 + 220 + 50 = 1270, and 1270 - 160 =
    // 1110 is to be paid. Reimbursements thus raise the total but not the base, while the other
    // sums lower the base but not the total.
    const Caso casi[] = {
        {1000, 220, 0, 0, 100, 20, 1000.00, 200.00, 800.00, 1020.00, 1220.00},
        {1000, 220, 50, 200, 100, 20, 800.00, 160.00, 840.00, 1110.00, 1270.00},
        {1000, 0, 0, 0, 50, 23, 500.00, 115.00, 885.00, 885.00, 1000.00},
        {1000, 0, 0, 0, 0, 20, 0.00, 0.00, 1000.00, 1000.00, 1000.00},
        {100.25, 0, 0, 0, 10, 50, 10.02, 5.01, 95.24, 95.24, 100.25},   // 10.025 and 5.01: halves to the even cent
    };
    TRitenuteAcconto ritenute(*contabilita);
    for (const Caso& c : casi) {
        TFattRa f = nuova("F02", QDate(2026, 3, 10), c.compensi);
        f.IVA = c.iva;
        f.RIMBORSI = c.rimborsi;
        f.ALTRESOMMENONSOGG = c.altre;
        // The shares are set on the record and differ from those of F02's causal in some rows. The
        // expected values follow the record, not the causal.
        f.PERCDAASSARITENUTA = c.percImponibile;
        f.PERCRITENUTA = c.percRitenuta;
        // With false the computation never asks the operator, which the empty message list after
        // the loop confirms.
        ritenute.Calcola(f, false);
        SCOPED_TRACE(c.compensi);
        EXPECT_DOUBLE_EQ(f.IMPONIBILEIRPEF, c.imponibile);
        EXPECT_DOUBLE_EQ(f.IMPORTORITENUTA, c.ritenuta);
        EXPECT_DOUBLE_EQ(f.COMPENSONETTO, c.netto);
        EXPECT_DOUBLE_EQ(f.IMPORTODAPAGARE, c.daPagare);
        EXPECT_DOUBLE_EQ(f.TOTALEFATTURA, c.totale);
        EXPECT_FALSE(f.SCADENZAENASARCO.isValid()) << "no ENASARCO rate, no ENASARCO due date";
    }
    EXPECT_TRUE(fixture.messages().texts().isEmpty());
}

// The second argument of Calcola decides who settles a difference between the stored and the
// computed tax. With true the operator is asked, with false the computed amount replaces the
// stored one.
TEST_F(RitenuteTest, AStoredWithholdingThatDiffersIsKeptOnlyWhenTheOperatorSaysSo)
{
    TRitenuteAcconto ritenute(*contabilita);
    TFattRa f = nuova("F02", QDate(2026, 3, 10), 1000);
    f.PERCDAASSARITENUTA = 100;
    f.PERCRITENUTA = 20;
    // The computed amount is 1000 at 100 percent and then 20 percent, that is 200. Storing 150
    // creates the difference that triggers the question.
    f.IMPORTORITENUTA = 150;
    // The payment date is in January and the invoice date in March, so the due date shows which
    // one is used: 16/02 follows from the payment, while the invoice would give 16/04.
    f.DATAPAGAMENTO = QDate(2026, 1, 31);
    // The answer has to be scripted before the call, since the question is put while Calcola runs.
    fixture.messages().answerNo();
    ritenute.Calcola(f, true);
    EXPECT_DOUBLE_EQ(f.IMPORTORITENUTA, 150);
    // The net follows the amount that was kept, 1000 - 150, and not the computed 200.
    EXPECT_DOUBLE_EQ(f.COMPENSONETTO, 850);
    EXPECT_EQ(f.DATASCADENZAVERS, QDate(2026, 2, 16));
    EXPECT_EQ(fixture.messages().texts(Kind::Question),
              QStringList{"Attenzione: l'importo della ritenuta calcolato è diverso dal valore memorizzato. Ricalcolo l'importo memorizzato?"});
    fixture.messages().answerYes();
    ritenute.Calcola(f, true);
    EXPECT_DOUBLE_EQ(f.IMPORTORITENUTA, 200);
    // The Yes above has replaced the amount with 200. It is put back to 150 so that the call
    // without the operator has a difference to resolve.
    f.IMPORTORITENUTA = 150;
    fixture.messages().clear();
    ritenute.Calcola(f, false);
    EXPECT_DOUBLE_EQ(f.IMPORTORITENUTA, 200) << "without the operator the computed amount wins";
    EXPECT_TRUE(fixture.messages().texts().isEmpty());
}

// The ceiling belongs to the supplier's withholding causal, while the rate comes from the record.
// What earlier invoices of the same supplier and year have used is subtracted from the ceiling,
// and the new contribution is cut to what is left.
TEST_F(RitenuteTest, EnasarcoStopsAtTheYearlyCeilingOfTheAgent)
{
    struct Caso {
        const char* nome;
        // Stores the earlier invoices of the case. It runs after the table has been emptied, so
        // the cases do not add up and may reuse the same IDs.
        std::function<void()> prima;
        double atteso;
        double percentuale;
        bool avviso;
    };
    const char* kAvviso = "Attenzione: massimale ENASARCO superato. Verrà impostato un importo ENASARCO pari alla parte restante";
    // Each case computes 10 percent of 3000, that is 300, against a ceiling of 1000. With 900
    // already used only 100 is left, and with 950 only 50. When nothing is left the rate on the
    // record is cleared to 0 as well, but a partial cut keeps the rate at 10.
    const Caso casi[] = {
        {"nothing before", [] {}, 300.00, 10, false},
        {"900 used in the year", [&] { fattra(10, "A01", "2026-02-01", "A1", 0, "NULL", 900, "2026-05-20"); }, 100.00, 10, true},
        {"the ceiling reached across two invoices",
         [&] {
             // The two amounts fall due in different quarters, yet 600 + 400 uses up the ceiling:
             // the sum runs over the year and not over the quarter.
             fattra(10, "A01", "2026-02-01", "A1", 0, "NULL", 600, "2026-05-20");
             fattra(11, "A01", "2026-04-01", "A2", 0, "NULL", 400, "2026-08-20");
         },
         0.00, 0, true},
        // the ceiling is on the fees of the calendar year: an invoice counts
        // in its own year, whenever its contribution falls due
        {"last December's invoice, due in February, is last year's",
         [&] { fattra(10, "A01", "2025-12-10", "A0", 0, "NULL", 950, "2026-02-20"); }, 300.00, 10, false},
        {"this December's invoice, due next February, is this year's",
         [&] { fattra(10, "A01", "2026-12-10", "A9", 0, "NULL", 950, "2027-02-20"); }, 50.00, 10, true},
        {"a September invoice without due date stays in its year",
         [&] { fattra(10, "A01", "2025-09-10", "A0", 0, "NULL", 950, "NULL"); }, 300.00, 10, false},
        {"another supplier's does not count", [&] { fattra(10, "F02", "2026-02-01", "P1", 0, "NULL", 990, "2026-05-20"); }, 300.00,
         10, false},
    };
    TRitenuteAcconto ritenute(*contabilita);
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        exec("DELETE FROM FATTRA");
        c.prima();
        fixture.messages().clear();
        TFattRa f = nuova("A01", QDate(2026, 6, 10), 3000);
        // The causal of A01 says 8.5. The record's own 10 is used for the amount, and the causal
        // supplies only the ceiling.
        f.PERCENSARCO = 10;
        ritenute.Calcola(f, false);
        EXPECT_DOUBLE_EQ(f.IMPORTOENASARCO, c.atteso);
        EXPECT_DOUBLE_EQ(f.PERCENSARCO, c.percentuale);
        // The due date is set even when the contribution comes out as zero. It depends on the
        // invoice date alone, here in the second quarter.
        EXPECT_EQ(f.SCADENZAENASARCO, QDate(2026, 8, 20));
        EXPECT_EQ(fixture.messages().texts(Kind::Warning), c.avviso ? QStringList{kAvviso} : QStringList{});
    }

    // an agent is paid the total less the withheld tax and his ENASARCO share
    exec("DELETE FROM FATTRA");
    fixture.messages().clear();
    TFattRa agente = nuova("A01", QDate(2026, 6, 10), 1000);
    agente.IVA = 220;
    agente.PERCDAASSARITENUTA = 50;
    agente.PERCRITENUTA = 23;
    agente.PERCENSARCO = 8.5;
    // The two deductions have different bases. The tax is 23 percent of half the fees, 115, and
    // ENASARCO is 8.5 percent of the full fees, 85. The total they are taken from is 1000 + 220.
    ritenute.Calcola(agente, false);
    EXPECT_DOUBLE_EQ(agente.IMPORTORITENUTA, 115);
    EXPECT_DOUBLE_EQ(agente.IMPORTOENASARCO, 85);
    EXPECT_DOUBLE_EQ(agente.IMPORTODAPAGARE, 1020) << "1.220,00 - 115,00 - 85,00";

    // a supplier whose withholding causal is missing loses a stored amount
    exec("DELETE FROM FORNRA WHERE CODICE = 'A01'");
    fixture.session().IBTransaction1().restart();
    fixture.messages().clear();
    TFattRa f = nuova("A01", QDate(2026, 6, 10), 1000);
    f.PERCENSARCO = 8.5;
    // A rate and an amount are already on the record, but without the FORNRA row there is no way
    // from the supplier to a ceiling. The amount is reset to zero with a warning instead of being
    // kept unlimited.
    f.IMPORTOENASARCO = 85;
    ritenute.Calcola(f, false);
    EXPECT_DOUBLE_EQ(f.IMPORTOENASARCO, 0);
    EXPECT_EQ(fixture.messages().texts(Kind::Warning),
              QStringList{"Attenzione: impossibile determinare massimale ENASARCO. Verrà impostato importo ENASARCO a zero"});
}

TEST_F(RitenuteTest, ARecordIsStoredWithItsValuesBoundAndItsPaymentUpdated)
{
    TRitenuteAcconto ritenute(*contabilita);
    TFattRa f = nuova("F02", QDate(2026, 3, 10), 1000);
    // The apostrophe would end the literal early if the number were pasted into the statement.
    // Reading it back unchanged shows that it travels as a parameter.
    f.NUMEROFATTURA = "12/A dell'ufficio";
    f.PERCDAASSARITENUTA = 100;
    f.PERCRITENUTA = 20;
    ritenute.Calcola(f, false);
    // The record goes in with no ID and comes back with the one assigned to it. That ID is what
    // makes the later call replace the row instead of adding another.
    ritenute.ScriviFattRa(f, fixture.session().IBTransaction1());
    ASSERT_GT(f.ID, 0);
    // In SQL a NULL operand makes the whole concatenation NULL, so the columns expected to be
    // empty are wrapped in COALESCE. The missing payment date must be stored as NULL.
    EXPECT_EQ(value(QStringLiteral("SELECT NUMEROFATTURA || '|' || CAST(IMPORTORITENUTA AS NUMERIC(15,2)) || '|' || "
                                   "COALESCE(DATAPAGAMENTO, 'NULL') || '|' || COALESCE(GIRORITENUTA, 'NULL') FROM FATTRA WHERE ID = %1")
                        .arg(f.ID)),
              "12/A dell'ufficio|200.00|NULL|NULL");
    EXPECT_TRUE(ritenute.EsisteFattRa("12/A dell'ufficio", "F02", QDate(2026, 3, 10)));
    // The same number and date under another supplier do not count as the same record.
    EXPECT_FALSE(ritenute.EsisteFattRa("12/A dell'ufficio", "F01", QDate(2026, 3, 10)));

    // the same ID replaces the row
    const int32_t id = f.ID;
    f.COMPENSI = 500;
    // Half the fees give half the tax, 500 at 20 percent being 100. With false the 200 still on
    // the record is replaced without a question.
    ritenute.Calcola(f, false);
    ritenute.ScriviFattRa(f, fixture.session().IBTransaction1());
    EXPECT_EQ(f.ID, id);
    EXPECT_EQ(value("SELECT COUNT(*) || '|' || CAST(MAX(IMPORTORITENUTA) AS NUMERIC(15,2)) FROM FATTRA"), "1|100.00");

    // Only the ID and the date are passed, yet the due date in the row must move too: paid on
    // 31/01, due on 16/02.
    ritenute.AggiornaPagamento(id, fixture.session().IBTransaction1(), QDate(2026, 1, 31));
    const std::optional<TFattRa> letta = ritenute.Leggi(id);
    ASSERT_TRUE(letta);
    EXPECT_EQ(letta->DATAPAGAMENTO, QDate(2026, 1, 31));
    EXPECT_EQ(letta->DATASCADENZAVERS, QDate(2026, 2, 16));
    EXPECT_EQ(letta->NUMEROFATTURA, "12/A dell'ufficio");
}

// Each case breaks one link of the chain from the record to its supplier, the withholding causal,
// the transfer causal and the accounts. Every failure must surface as an ErroreOperazione that
// names the code at fault.
TEST_F(RitenuteTest, EachReasonThatStopsATransferInItsOrder)
{
    // Three causals for three situations: 5 names no transfer causal, 6 names one that is not in
    // CAUSALI, and 9 names 21, which takes the second account from the supplier.
    exec("INSERT INTO CAURITA (CODICE, DESCRIZIONE, CAUSALEGIRORITENUTA) VALUES (5, 'Senza giro', NULL)");
    exec("INSERT INTO CAURITA (CODICE, DESCRIZIONE, CAUSALEGIRORITENUTA) VALUES (6, 'Giro ignoto', 88)");
    exec("INSERT INTO CAURITA (CODICE, DESCRIZIONE, CAUSALEGIRORITENUTA) VALUES (9, 'Con contropartita', 21)");
    struct Caso {
        int id;
        const char* fornitore;
        const char* conto;           // the supplier's account, or nullptr for no FORNITO row
        const char* contropartita;
        const char* causale;         // FORNRA causal, or nullptr for no FORNRA row
        const char* errore;
    };
    // The IDs are the ones the records are stored under, except 999, which is never stored. X02
    // lacks its supplier row and its causal link as well, and the missing supplier is what gets
    // reported. S07 to S10 have a usable causal, so the check gets as far as their accounts.
    const Caso casi[] = {
        {999, nullptr, nullptr, nullptr, nullptr, "Record ID 999 non trovato in archivio"},
        {2, "X02", nullptr, nullptr, nullptr, "Il fornitore \"X02\" non è codificato"},
        {3, "S03", "12001000001", nullptr, nullptr, "Il fornitore \"S03\" non ha una causale ritenuta impostata"},
        {4, "S04", "12001000001", nullptr, "77", "Il fornitore \"S04\" ha una causale ritenuta \"77\" che non è codificata"},
        {5, "S05", "12001000001", nullptr, "5",
         "Il fornitore \"S05\" ha la causale ritenuta \"5\" che non ha una causale contabile per il giro"},
        {6, "S06", "12001000001", nullptr, "6",
         "Il fornitore \"S06\" ha la causale ritenuta \"6\" con la causale contabile per il giro \"88\" che non è codificata"},
        {7, "S07", "", nullptr, "1", "Il fornitore \"S07\" non ha un conto impostato"},
        {8, "S08", "99999999999", nullptr, "1", "Il fornitore \"S08\" ha il conto \"99999999999\" che non è codificato"},
        {9, "S09", "12001000001", "", "9", "Il fornitore \"S09\" non ha una contropartia impostata"},
        {10, "S10", "12001000001", "88888888888", "9",
         "Il fornitore \"S10\" ha la contropartita \"88888888888\" che non è codificata"},
    };
    // All the suppliers and records are stored before the first transfer is composed. Every check
    // therefore meets the same archive.
    for (const Caso& c : casi) {
        if (!c.fornitore)
            continue;
        // A null pointer and an empty text mean different things here: null leaves the supplier
        // out altogether, while "" stores it with a NULL account.
        if (c.conto)
            exec(QStringLiteral("INSERT INTO FORNITO (CODICE, RAGSOC, CONTO, CONTROPARTITAABITUALE) VALUES ('%1', 'Prova', %2, %3)")
                     .arg(QString::fromLatin1(c.fornitore))
                     .arg(*c.conto ? QStringLiteral("'%1'").arg(QString::fromLatin1(c.conto)) : QStringLiteral("NULL"))
                     .arg(c.contropartita && *c.contropartita ? QStringLiteral("'%1'").arg(QString::fromLatin1(c.contropartita))
                                                              : QStringLiteral("NULL")));
        if (c.causale)
            exec(QStringLiteral("INSERT INTO FORNRA (CODICE, CAUSALERITENUTA) VALUES ('%1', %2)")
                     .arg(QString::fromLatin1(c.fornitore), QString::fromLatin1(c.causale)));
        fattra(c.id, c.fornitore, "2026-03-10", "R1");
    }
    // One component serves all the cases, so a failed composition must not spoil the next. The ID
    // and the date are set again on each pass.
    TGiroRitenutaComponent giro(*contabilita);
    for (const Caso& c : casi) {
        giro.ID = c.id;
        giro.DataGiro = QDate(2026, 4, 16);
        try {
            giro.ComponiGiro();
            // Reached only if nothing was thrown. Without it a missing check would let the case
            // pass unnoticed.
            ADD_FAILURE() << "no error for " << c.id;
        } catch (const ErroreOperazione& errore) {
            EXPECT_EQ(errore.message(), QString::fromUtf8(c.errore));
        }
    }
}

// Posting a transfer writes the registration with its lines and then its code into the withholding
// record. A trigger makes the second write fail, to show that the first is undone with it. The
// same transfer is then repeated without the trigger.
TEST_F(RitenuteTest, ATransferIsPostedAndLinkedTogetherOrNotAtAll)
{
    fattra(1, "F02", "2026-03-10", "P/7", 200, "2026-04-16");
    TGiroRitenutaComponent giro(*contabilita);
    giro.ID = 1;
    giro.DataGiro = QDate(2026, 4, 16);
    giro.ComponiGiro();

    // the link fails: the registration goes with it
    db::Transaction ddl(fixture.archive().database());
    // The schema changes use a transaction of their own. Each is committed before the next step,
    // since in Firebird the exception has to exist before a trigger can name it, and the trigger
    // before it can act.
    ddl.start();
    db::Query::executeImmediate(ddl, "CREATE EXCEPTION COLLEGAMENTO_RIFIUTATO 'collegamento rifiutato'");
    ddl.commit();
    ddl.start();
    // Only updates that leave a transfer code in the row are refused, so the failure hits the link
    // and nothing before it.
    db::Query::executeImmediate(ddl, "CREATE TRIGGER FATTRA_NO FOR FATTRA BEFORE UPDATE AS BEGIN "
                                     "IF (NEW.GIRORITENUTA IS NOT NULL) THEN EXCEPTION COLLEGAMENTO_RIFIUTATO; END");
    ddl.commit();
    try {
        giro.ScriviGiro();
        ADD_FAILURE() << "the link cannot be written";
    } catch (const ErroreOperazione& errore) {
        // Only the start is compared, because what follows is the database's own error text.
        EXPECT_TRUE(errore.message().startsWith("Errore interno durante il salvataggio delle modifiche nella ritenuta d'acconto:\r\n"))
            << errore.message().toStdString();
    }
    // Both the header and its lines must be gone. A registration left behind without a link would
    // be posted a second time by the next attempt.
    EXPECT_EQ(value("SELECT COUNT(*) FROM PNOTA"), "0");
    EXPECT_EQ(value("SELECT COUNT(*) FROM PNOTAMOV"), "0");
    EXPECT_EQ(value("SELECT COALESCE(GIRORITENUTA, 'NULL') FROM FATTRA WHERE ID = 1"), "NULL");

    ddl.start();
    db::Query::executeImmediate(ddl, "DROP TRIGGER FATTRA_NO");
    ddl.commit();
    fixture.session().IBTransaction1().restart();
    // The transfer is composed again after the failure and the restart, instead of writing the
    // earlier composition a second time.
    giro.ComponiGiro();
    // The returned value is the registration's CODICEINTERNO, and the same number is stored in
    // GIRORITENUTA.
    const int32_t codice = giro.ScriviGiro();
    ASSERT_GT(codice, 0);
    EXPECT_EQ(value("SELECT GIRORITENUTA FROM FATTRA WHERE ID = 1"), QString::number(codice));
    // The document number and date come from the invoice, the registration date is the one chosen
    // for the transfer, and the amount is the tax of 200 rather than the fees of 1000.
    EXPECT_EQ(value(QStringLiteral("SELECT CAUSALE || '|' || CODICEFORNITORE || '|' || NDOCUMENTO || '|' || DATADOCUMENTO || '|' || "
                                   "DATAREGISTRAZIONE || '|' || CAST(IMPORTO AS NUMERIC(15,2)) FROM PNOTA WHERE CODICEINTERNO = %1")
                        .arg(codice)),
              "20|F02|P/7|2026-03-10|2026-04-16|200.00");
    // The inner query sorts by NRIGA so that the joined text has a fixed order. The two lines
    // balance: 200 in debit to the supplier, 200 in credit to the tax office.
    EXPECT_EQ(value(QStringLiteral("SELECT LIST(CONTO || ':' || DAREAVERE || ':' || CAST(IMPORTOTOTALE AS NUMERIC(15,2)), ' ') FROM "
                                   "(SELECT CONTO, DAREAVERE, IMPORTOTOTALE FROM PNOTAMOV WHERE CODICEREGISTRAZIONE = %1 ORDER BY NRIGA)")
                        .arg(codice)),
              "12001000001:D:200.00 27001000001:A:200.00");
}

TEST_F(RitenuteTest, TheBulkTransferChecksEveryRowBeforePostingAny)
{
    dueRitenuteUnaSenzaGiro();
    // P/3 is transferable and comes after the faulty P/2, so it shows whether a stopped run goes
    // on to the rows behind the error.
    fattra(3, "F02", "2026-03-12", "P/3", 300, "2026-04-16");
    fattra(4, "F02", "2026-03-13", "P/4", 400, "2026-05-16");   // another due date
    const QDate filtro(2026, 4, 16);
    const auto righe = GiroRitenuteMassivo::righeDelFiltro(*contabilita, filtro);
    ASSERT_EQ(righe.size(), 3u);
    GiroRitenuteMassivo massivo(*contabilita, filtro);
    // One line is given for each row that cannot be transferred, followed by an empty one that
    // ends the report. The outer parentheses are needed because the commas inside the braces would
    // otherwise split the macro's arguments.
    EXPECT_EQ(massivo.verifica(righe),
              (QStringList{"- Rit. acc. n° P/2 del 11/03/2026: Il fornitore \"S05\" ha la causale ritenuta \"5\" che non ha una causale "
                           "contabile per il giro",
                           ""}));
    EXPECT_EQ(value("SELECT COUNT(*) FROM PNOTA"), "0") << "the check pass writes nothing";

    // a failure while posting stops the run at its row; those before stay
    exec("UPDATE FORNRA SET CAUSALERITENUTA = 1 WHERE CODICE = 'S05'");
    // The causal is mended but the account is broken after the check has run. The fault can thus
    // only be met while posting, and the run has to cope with rows that changed in between.
    exec("UPDATE FORNITO SET CONTO = '99999999999' WHERE CODICE = 'S05'");
    fixture.session().IBTransaction1().restart();
    std::vector<int> avanzamento;
    try {
        // The callback gets the number of rows done, after each row that was posted. P/1 gives 1,
        // and P/2 fails before a second call.
        massivo.esegui(righe, [&](int fatte) { avanzamento.push_back(fatte); });
        ADD_FAILURE() << "the second row cannot be posted";
    } catch (const ErroreOperazione& errore) {
        EXPECT_EQ(errore.message(), "Operazione interrotta\r\nRit. acc. n° P/2 del 11/03/2026: Il fornitore \"S05\" ha il conto "
                                    "\"99999999999\" che non è codificato");
    }
    EXPECT_EQ(avanzamento, std::vector<int>{1});
    EXPECT_EQ(value("SELECT COUNT(*) FROM PNOTA"), "1");
    // P/1 carries the code of the only registration. P/2 failed, P/3 was never reached and P/4 is
    // outside the filter, so all three show 0.
    EXPECT_EQ(value("SELECT LIST(ID || ':' || COALESCE(GIRORITENUTA, 0) , ' ') FROM (SELECT ID, GIRORITENUTA FROM FATTRA ORDER BY ID)"),
              QStringLiteral("1:%1 2:0 3:0 4:0").arg(value("SELECT MAX(CODICEINTERNO) FROM PNOTA")));

    // mended, a second run posts the rest only
    exec("UPDATE FORNITO SET CONTO = '12001000001' WHERE CODICE = 'S05'");
    fixture.session().IBTransaction1().restart();
    // The rows are read again because those in righe were loaded before P/1 received its transfer
    // code.
    const auto ancora = GiroRitenuteMassivo::righeDelFiltro(*contabilita, filtro);
    EXPECT_TRUE(massivo.verifica(ancora).isEmpty());
    EXPECT_EQ(GiroRitenuteMassivo::daContabilizzare(ancora).size(), 2u);
    // The progress callback can be left out. With P/1 already posted the run adds two
    // registrations, which makes three, and P/4 stays without one.
    massivo.esegui(ancora);
    EXPECT_EQ(value("SELECT COUNT(*) FROM PNOTA"), "3");
    EXPECT_EQ(value("SELECT COUNT(*) FROM FATTRA WHERE GIRORITENUTA IS NOT NULL"), "3");
}

TEST_F(RitenuteTest, TheInsertionDialogChecksItsFieldsInOrder)
{
    exec("INSERT INTO FORNITO (CODICE, RAGSOC, CONTO) VALUES ('F09', 'Senza ritenuta', '12001000001')");
    // The duplicate belongs to F01 while the dialog will be given F02. The warning is expected all
    // the same.
    fattra(100, "F01", "2026-03-10", "DUP");
    struct Caso {
        const char* data;
        const char* numero;
        const char* rata;
        const char* fornitore;
        const char* avviso;
    };
    // Each row spoils one field and leaves the others valid. 31/02/2026 has the right form but is
    // no real day, and 1a starts with a digit but is no number, so both must be told apart from an
    // empty field.
    const Caso casi[] = {
        {"", "N1", "1", "F02", "E' necessario impostare una data fattura"},
        {"31/02/2026", "N1", "1", "F02", "E' necessario impostare una data fattura valida"},
        {"10/03/2026", "", "1", "F02", "E' necessario impostare un numero fattura"},
        {"10/03/2026", "N1", "", "F02", "E' necessario impostare una rata"},
        {"10/03/2026", "N1", "1a", "F02", "E' necessario impostare una rata valida"},
        {"10/03/2026", "N1", "1", "ZZZ", "Attenzione: il fornitore inserito non è codificato"},
        {"10/03/2026", "DUP", "1", "F02", "Attenzione: esiste già una ritenuta d'acconto con questi riferimenti"},
    };
    for (const Caso& c : casi) {
        // A new dialog for each case, so nothing typed in one carries over to the next. It is
        // never shown: ok() is called directly.
        TFattRaInsForm dialogo(nullptr, *contabilita);
        dialogo.EditDataFattura->setText(c.data);
        dialogo.EditNumeroFattura->setText(c.numero);
        dialogo.EditRata->setText(c.rata);
        dialogo.Fornitore->impostaCodice(c.fornitore);
        fixture.messages().clear();
        dialogo.ok();
        // Messages of every kind are compared, so exactly one may appear: the checks stop at the
        // first that fails. An ID of 0 then means that nothing was inserted.
        EXPECT_EQ(fixture.messages().texts(), QStringList{QString::fromUtf8(c.avviso)});
        EXPECT_EQ(dialogo.id(), 0);
    }
    // a supplier without withholding asks; No stops, Yes inserts with the causal's shares
    TFattRaInsForm dialogo(nullptr, *contabilita);
    dialogo.EditDataFattura->setText("10/03/2026");
    dialogo.EditNumeroFattura->setText("N1");
    dialogo.Fornitore->impostaCodice("F09");
    fixture.messages().clear();
    // No answer has been scripted for this question, and the outcome counts as a refusal: the ID
    // stays 0.
    dialogo.ok();
    EXPECT_EQ(fixture.messages().texts(Kind::Question),
              QStringList{"Attenzione: il fornitore selezionato non ha ritenuta d'acconto. Continuare comunque?"});
    EXPECT_EQ(dialogo.id(), 0);
    // The same dialog is used again after the refusal, with only the supplier changed. A01 has a
    // withholding causal, so no question stands in the way and the shares of causal 2 end up in
    // the row.
    dialogo.Fornitore->impostaCodice("A01");
    dialogo.ok();
    ASSERT_GT(dialogo.id(), 0) << fixture.messages().texts().join('|').toStdString();
    // The instalment was never typed in this dialog, so the 1 read back is the value it starts
    // with.
    EXPECT_EQ(value(QStringLiteral("SELECT FORNITORE || '|' || RATA || '|' || CAST(PERCDAASSARITENUTA AS NUMERIC(5,2)) || '|' || "
                                   "CAST(PERCRITENUTA AS NUMERIC(5,2)) || '|' || CAST(PERCENSARCO AS NUMERIC(5,2)) FROM FATTRA WHERE ID = %1")
                        .arg(dialogo.id())),
              "A01|1|50.00|23.00|8.50");
}

TEST_F(RitenuteTest, TheWindowInsertsChangesDeletesAndTransfersARecord)
{
    TFattRaForm form(*contabilita);
    form.show();
    // new: the stub, then the page recomputed as the fees are left
    testing_support::quandoAperta<TFattRaInsForm>([](TFattRaInsForm& d) {
        d.EditDataFattura->setText("10/03/2026");
        d.EditNumeroFattura->setText("P/9");
        d.Fornitore->impostaCodice("F02");
        d.ok();
    });
    // The click does not return while the modal dialog is open. The handler that fills in and
    // confirms it therefore has to be registered beforehand.
    form.BtnNuovo->click();
    ASSERT_EQ(form.modo(), TFattRaForm::Modo::Inserimento);
    EXPECT_EQ(form.Pagine->currentIndex(), 1);
    // The rate was not typed: it comes from the withholding causal of F02.
    EXPECT_EQ(form.Campi["PERCRITENUTA"]->text(), "20,00");
    form.Campi["COMPENSI"]->setText("1.000,00");
    // In Qt setText does not emit editingFinished, so the signal is raised by hand to trigger the
    // recalculation that leaving the field would cause.
    emit form.Campi["COMPENSI"]->editingFinished();
    EXPECT_EQ(form.Campi["IMPORTORITENUTA"]->text(), "200,00");
    form.Campi["IVA"]->setText("220");
    emit form.Campi["IVA"]->editingFinished();
    // 1000 + 220 - 200, the withheld tax being taken from the total with VAT.
    EXPECT_EQ(form.Campi["IMPORTODAPAGARE"]->text(), "1.020,00");
    // No editingFinished is emitted here, so the impossible month is first met when the record is
    // saved. The save must then stop with a message and leave the window in insertion mode.
    form.Campi["DATAPAGAMENTO"]->setText("31/13/2026");
    fixture.messages().clear();
    form.BtnMemorizza->click();
    EXPECT_EQ(fixture.messages().texts(), QStringList{"Specificare una data valida per Data Pagamento"});
    form.close();
    EXPECT_TRUE(form.isVisible()) << "no closing while a record is being inserted";
    form.Campi["DATAPAGAMENTO"]->setText("31/01/2026");
    emit form.Campi["DATAPAGAMENTO"]->editingFinished();
    EXPECT_EQ(form.Campi["DATASCADENZAVERS"]->text(), "16/02/2026");
    form.BtnMemorizza->click();
    ASSERT_EQ(form.modo(), TFattRaForm::Modo::Lista);
    const QString id = value("SELECT ID FROM FATTRA WHERE NUMEROFATTURA = 'P/9'");
    // Back in the list, the grid must stand on the record just saved, because the buttons used
    // next work on the current row.
    EXPECT_EQ(form.Griglia->valoreCorrente("ID").toString(), id);
    EXPECT_EQ(value("SELECT CAST(IMPORTORITENUTA AS NUMERIC(15,2)) || '|' || CAST(IMPORTODAPAGARE AS NUMERIC(15,2)) || '|' || "
                    "DATASCADENZAVERS FROM FATTRA WHERE NUMEROFATTURA = 'P/9'"),
              "200.00|1020.00|2026-02-16");

    // change: a stored withholding kept when the operator says No
    form.BtnEdit->click();
    ASSERT_EQ(form.modo(), TFattRaForm::Modo::Modifica);
    form.Campi["COMPENSI"]->setText("500");
    fixture.messages().clear();
    fixture.messages().answerNo();
    // The computed tax is now 100 against the stored 200, which raises the question. After the No
    // the field must keep showing 200,00.
    emit form.Campi["COMPENSI"]->editingFinished();
    EXPECT_EQ(fixture.messages().texts(Kind::Question).size(), 1);
    EXPECT_EQ(form.Campi["IMPORTORITENUTA"]->text(), "200,00");
    // Cancelling drops the changed fees, so the row still has the 1000 it was saved with.
    form.BtnAnnulla->click();
    EXPECT_EQ(value("SELECT CAST(COMPENSI AS NUMERIC(15,2)) FROM FATTRA WHERE NUMEROFATTURA = 'P/9'"), "1000") << "cancelled";

    // the transfer on the due date asked for
    testing_support::quandoAperta<TConfGiroRitAccForm>([](TConfGiroRitAccForm& d) {
        // The dialog proposes the record's own due date. It is accepted as it is and becomes the
        // registration date.
        EXPECT_EQ(d.EditData->text(), "16/02/2026");
        d.ok();
    });
    fixture.messages().clear();
    form.BtnGiro->click();
    EXPECT_EQ(fixture.messages().texts(), QStringList{"Giro effettuato"});
    const QString giro = value("SELECT GIRORITENUTA FROM FATTRA WHERE NUMEROFATTURA = 'P/9'");
    EXPECT_EQ(value("SELECT DATAREGISTRAZIONE || '|' || CAUSALE FROM PNOTA WHERE CODICEINTERNO = " + giro), "2026-02-16|20");
    // a stored code that names no registration is set again or reset
    exec("UPDATE FATTRA SET GIRORITENUTA = 9999 WHERE NUMEROFATTURA = 'P/9'");
    fixture.messages().clear();
    // Two answers are queued for one click. The first is no number, so the warning is given and
    // the code is asked for again, and the second is accepted.
    fixture.messages().answerInput(QStringLiteral("abc"));
    fixture.messages().answerInput(QStringLiteral("77"));
    form.BtnGiro->click();
    EXPECT_EQ(fixture.messages().texts(Kind::Warning), QStringList{"Inserire un valore numerico"});
    // The number is stored although no registration 77 exists.
    EXPECT_EQ(value("SELECT GIRORITENUTA FROM FATTRA WHERE NUMEROFATTURA = 'P/9'"), "77");

    // delete, confirmed
    fixture.messages().answerYes();
    form.BtnElimina->click();
    EXPECT_EQ(value("SELECT COUNT(*) FROM FATTRA"), "0");
    form.close();
    EXPECT_FALSE(form.isVisible());
}

TEST_F(RitenuteTest, TheBulkTransferOfTheWindowShowsItsReportAndPostsNothing)
{
    dueRitenuteUnaSenzaGiro();
    TFattRaForm form(*contabilita);
    form.show();
    // Without a due date in the filter there would be no limit to the records taken, so the window
    // refuses before checking any row.
    form.BtnGiroMassivo->click();
    EXPECT_EQ(fixture.messages().texts(), QStringList{"Operazione non consentita\r\nImpostare una data scad. vers. di filtro"});
    form.EditFiltroScadVers->setText("16/04/2026");
    QString rapporto;
    // The report is modal, so its text is copied out while it is open and then accepted to let the
    // click return.
    testing_support::quandoAperta<TRapportoGiroForm>([&](TRapportoGiroForm& r) {
        rapporto = r.LabelTitolo->text() + '\n' + r.MemoRighe->toPlainText();
        r.accept();
    });
    form.BtnGiroMassivo->click();
    // The newline at the end comes from the empty line that closes the list of reports.
    EXPECT_EQ(rapporto, "Rilevate segnalazioni bloccanti - Operazione non consentita\n- Rit. acc. n° P/2 del 11/03/2026: Il fornitore "
                        "\"S05\" ha la causale ritenuta \"5\" che non ha una causale contabile per il giro\n");
    EXPECT_EQ(value("SELECT COUNT(*) FROM PNOTA"), "0");

    exec("UPDATE FORNRA SET CAUSALERITENUTA = 1 WHERE CODICE = 'S05'");
    fixture.session().IBTransaction1().restart();
    fixture.messages().clear();
    fixture.messages().answerYes();
    form.BtnGiroMassivo->click();
    // With S05 on causal 1 the check finds nothing, so the operator is asked once, with the number
    // of records, and told when the run is over. The order of the two messages is part of the
    // comparison.
    EXPECT_EQ(fixture.messages().texts(), (QStringList{"Effettuare il giro per le 2 ritenute individuate?", "Elaborazione completata"}));
    EXPECT_EQ(value("SELECT COUNT(*) FROM FATTRA WHERE GIRORITENUTA IS NOT NULL"), "2");
    form.close();
}

TEST_F(RitenuteTest, TheJournalMakesTheRecordOfAPurchaseAndOpensIt)
{
    // With this setting the payment date of the new record is the document date, as the 2026-03-05
    // expected below shows.
    impostazione("MetodoDataPagamentoRitAcc", "1");
    // The document and registration dates are five days apart on purpose, so that the record shows
    // which of the two it was filled from.
    exec("INSERT INTO PNOTA (CODICEINTERNO, DATAREGISTRAZIONE, NREGISTRAZIONE, CAUSALE, DATADOCUMENTO, NDOCUMENTO, CODICEFORNITORE, "
         "IMPONIBILE, IMPORTO) VALUES (5, '2026-03-10', 1, 3, '2026-03-05', '15/P', 'F02', 1000, 1220)");
    exec("INSERT INTO PNOTAMOV (CODICEREGISTRAZIONE, NRIGA, CONTO, DAREAVERE, IMPONIBILE, CODICEIVA, IMPOSTA, IMPORTOTOTALE) VALUES "
         "(5, 1, '06001000001', 'D', 1000, 22, 220, 220)");
    exec("INSERT INTO PNOTAMOV (CODICEREGISTRAZIONE, NRIGA, CONTO, DAREAVERE, IMPORTOTOTALE) VALUES (5, 2, '12001000001', 'A', 1220)");
    fixture.session().IBTransaction1().restart();
    TPartitaForm journal(*contabilita);
    journal.show();
    // The button works on the current registration, so the test stops here if the journal has not
    // opened on the purchase.
    ASSERT_EQ(journal.codiceCorrente(), 5);
    QString corrente;
    testing_support::quandoAperta<TFattRaForm>([&](TFattRaForm& ritenute) {
        corrente = ritenute.Griglia->valoreCorrente("NUMEROFATTURA").toString();
        ritenute.close();
    });
    // One click creates the withholding record and opens its window on it. The handler notes the
    // current row and closes the window, without which the click would not return.
    journal.Consultazione->BtnRitenuta->click();
    EXPECT_EQ(corrente, "15/P");
    // The fees are the purchase's taxable amount and the VAT its tax. The 200 follows from F02's
    // causal, 100 percent of 1000 at 20 percent.
    EXPECT_EQ(value("SELECT FORNITORE || '|' || RATA || '|' || CAST(COMPENSI AS NUMERIC(15,2)) || '|' || CAST(IVA AS NUMERIC(15,2)) || "
                    "'|' || CAST(IMPORTORITENUTA AS NUMERIC(15,2)) || '|' || DATAPAGAMENTO FROM FATTRA"),
              "F02|1|1000.00|220.00|200.00|2026-03-05");
    // a second time the same record opens
    testing_support::quandoAperta<TFattRaForm>([](TFattRaForm& ritenute) { ritenute.close(); });
    journal.Consultazione->BtnRitenuta->click();
    // The second click must find the record made by the first and not add another.
    EXPECT_EQ(value("SELECT COUNT(*) FROM FATTRA"), "1");
    journal.close();
}

// Entering a supplier in a payment looks up the withholding record of the invoice and compares the
// amount with what is due after the tax. The same step writes the payment date into that record,
// before the registration is saved.
TEST_F(RitenuteTest, ASupplierPaymentIsCheckedAgainstItsWithholdingRecord)
{
    exec("INSERT INTO CAUSALI (CODICE, DESCRIZIONE, TIPOMOVIMENTO, CLIENTE, FORNITORE, DACLIFOR, DATADOCUMENTO, NUMERODOCUMENTO) "
         "VALUES (30, 'Pagamento fornitore', 1, 0, 1, 'D', 1, 1)");
    // The amount to pay is not stored in this row. It follows from the total less the tax, 1220 -
    // 200 = 1020, and for the second record 610 - 100 = 510.
    exec("INSERT INTO FATTRA (ID, FORNITORE, DATAFATTURA, NUMEROFATTURA, RATA, COMPENSI, IVA, TOTALEFATTURA, IMPORTORITENUTA) VALUES "
         "(1, 'F02', '2026-03-05', '15/P', 1, 1000, 220, 1220, 200)");
    exec("INSERT INTO FATTRA (ID, FORNITORE, DATAFATTURA, NUMEROFATTURA, RATA, COMPENSI, IVA, TOTALEFATTURA, IMPORTORITENUTA) VALUES "
         "(2, 'F02', '2026-03-20', '18/P', 1, 500, 110, 610, 100)");
    fixture.session().IBTransaction1().restart();
    // Sends real key events ending with Return, so that the field's own handling of typed input
    // runs, which setText alone would skip.
    auto invio = [](QLineEdit* campo, const QString& testo) {
        campo->clear();
        QTest::keyClicks(campo, testo);
        QTest::keyClick(campo, Qt::Key_Return);
    };
    TPartitaForm form(*contabilita);
    form.show();
    form.Consultazione->BtnNuovo->click();
    ASSERT_EQ(form.modo(), TPartitaForm::Modo::Inserimento);
    TPartitaEdit2Frame& edit = *form.Editazione;
    invio(edit.EditCausale, "30");
    // The date and number must be in place before the supplier is entered, because together with
    // it they identify the withholding record.
    edit.EditDataDocumento->setText("05/03/2026");
    edit.EditNDocumento->setText("15/P");
    struct Caso {
        const char* importo;
        Kind tipo;
        const char* testo;
        const char* importoDopo;
    };
    // An empty amount is filled in with the 1020 due, a wrong one is reported but left as typed,
    // and a right one is confirmed. The message groups the thousands, while the field holds
    // 1020,00 without a separator.
    const Caso casi[] = {
        {"", Kind::Information,
         "Attenzione: il fornitore selezionato ha la ritenuta d'acconto, l'importo da pagare per la fattura: 15/P del 05/03/2026 è di "
         "1.020,00 euro",
         "1020,00"},
        {"1000", Kind::Warning,
         "Attenzione: il fornitore selezionato ha la ritenuta d'acconto, l'importo pagato per la fattura: 15/P del 05/03/2026 NON è "
         "corretto; dallo scadenzario risulta essere di 1.020,00 euro",
         "1000"},
        {"1020", Kind::Information,
         "Attenzione: il fornitore selezionato ha la ritenuta d'acconto, l'importo pagato per la fattura: 15/P del 05/03/2026 è corretto",
         "1020"},
    };
    for (const Caso& c : casi) {
        edit.EditImporto->setText(c.importo);
        fixture.messages().clear();
        // The supplier is emptied and the change notified first, so that entering F02 again counts
        // as a new choice and the check runs in each case.
        edit.EditSoggetto->clear();
        edit.soggettoCambiato();
        edit.EditSoggetto->setText("F02");
        edit.soggettoCambiato();
        EXPECT_EQ(fixture.messages().texts(c.tipo), QStringList{QString::fromUtf8(c.testo)});
        EXPECT_EQ(edit.EditImporto->text(), c.importoDopo);
    }
    // Kept to compare with the second record later. The date depends on the day the test runs, so
    // it is not compared with a fixed value.
    const QString oggi = value("SELECT DATAPAGAMENTO FROM FATTRA WHERE ID = 1");
    EXPECT_FALSE(oggi.isEmpty()) << "the payment date is the registration's";
    // Only the order of the two dates can be checked, for the same reason: the due date lies in
    // the month after the payment.
    EXPECT_EQ(value("SELECT DATASCADENZAVERS - DATAPAGAMENTO > 0 FROM FATTRA WHERE ID = 1"), "true");

    // without invoice date and number: the records not paid yet, one chosen
    edit.EditDataDocumento->clear();
    edit.EditNDocumento->clear();
    edit.EditImporto->clear();
    edit.EditSoggetto->clear();
    edit.soggettoCambiato();
    testing_support::quandoAperta<TLisFtRAForm>([](TLisFtRAForm& lista) {
        ASSERT_TRUE(lista.haRighe());
        // Both records are offered, including the first, whose payment date has been written but
        // whose payment has not been registered.
        EXPECT_EQ(lista.Griglia->modello().rowCount(), 2);
        // The row is chosen by its ID, so the test does not depend on how the list is sorted.
        lista.Griglia->posiziona("ID", 2);
        lista.ok();
    });
    edit.EditSoggetto->setText("F02");
    edit.soggettoCambiato();
    // The chosen record fills in the date, the number and the amount of 510, which were all empty.
    // It also receives the same payment date as the first one.
    EXPECT_EQ(edit.EditDataDocumento->text(), "20/03/2026");
    EXPECT_EQ(edit.EditNDocumento->text(), "18/P");
    EXPECT_EQ(edit.EditImporto->text(), "510,00");
    EXPECT_EQ(value("SELECT DATAPAGAMENTO FROM FATTRA WHERE ID = 2"), oggi);
    edit.BtnAnnulla->click();
    form.close();
}

} // namespace
