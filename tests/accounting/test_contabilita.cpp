#include <gtest/gtest.h>

#include <thread>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include "accounting/core/datamodulecontabf.h"
#include "accounting/core/importazioneregistrazioni.h"
#include "accounting/core/numerazioneregistrazioni.h"
#include "accounting/core/registrazionejson.h"
#include "accounting/core/scrividbregistrazione.h"
#include "common/arrotonda.h"
#include "common/errors.h"
#include "db/query.h"
#include "db/transaction.h"
#include "schema/archiveschema.h"
#include "support/testsession.h"

using Kind = ScriptedMessageService::Kind;

// One input with two expected results at two decimals: suite for Arrotonda and banker for
// ArrotondaAlCentesimoBancario. They differ only on exact decimal halves whose preceding digit is
// even.
struct RoundingCase {
    double value;
    double suite;
    double banker;
};

TEST(RoundingTest, SuiteRoundsHalvesAwayAndLedgersToEven)
{
    // The halves are decimal ones, although doubles cannot hold them exactly: 1.005 is stored
    // slightly below its decimal value and must still give 1.01 in the first function. In the
    // second, 2.675 goes up to 2.68 because 8 is even, while 2.665 goes down to 2.66 because 6 is
    // even. The negative rows show that both work symmetrically around zero.
    const RoundingCase cases[] = {
        {22.0011, 22.00, 22.00}, {2.675, 2.68, 2.68}, {2.665, 2.67, 2.66}, {-2.665, -2.67, -2.66},
        {1.005, 1.01, 1.00},     {0.125, 0.13, 0.12}, {-0.125, -0.13, -0.12}, {100.0, 100.0, 100.0},
        {-22.0011, -22.00, -22.00}, {0.0049, 0.00, 0.00},
    };
    for (const RoundingCase& c : cases) {
        EXPECT_DOUBLE_EQ(Arrotonda(c.value, 2), c.suite) << c.value;
        EXPECT_DOUBLE_EQ(ArrotondaAlCentesimoBancario(c.value), c.banker) << c.value;
    }
    // With no decimals the half still moves away from zero; rounding to even would give 2 and -2
    // here.
    EXPECT_DOUBLE_EQ(Arrotonda(2.5, 0), 3.0);
    EXPECT_DOUBLE_EQ(Arrotonda(-2.5, 0), -3.0);
}

// Fixture that gives each test a freshly seeded archive and a data module on it. Tests add their
// own rows with exec and read stored results with value.
class AccountingTest : public ::testing::Test {
protected:
    testing_support::TestSession fixture;
    // Declared after fixture, so it is destroyed first and the session it was built on outlives
    // it.
    std::unique_ptr<TDataModuleContabF> dm;

    // Account codes have three levels of 2, 3 and 6 digits, so 01, 01002 and 01002000003 are a
    // parent, its child and its grandchild. Both customers share account 05001000001, but only
    // 0002 has a usual counterpart; the movement tests depend on that difference. The 40 percent
    // of non-deductible VAT feeds the amounts checked in AmountKindsAndVatRounding.
    void SetUp() override
    {
        exec("INSERT INTO PCONTI (CODICE, TIPO, DESCRIZIONE) VALUES ('01', 1, 'Mastro')");
        exec("INSERT INTO PCONTI (CODICE, TIPO, DESCRIZIONE) VALUES ('01002', 2, 'Conto')");
        exec("INSERT INTO PCONTI (CODICE, TIPO, DESCRIZIONE) VALUES ('01002000003', 3, 'Sottoconto tre')");
        exec("INSERT INTO PCONTI (CODICE, TIPO, DESCRIZIONE) VALUES ('05001000001', 3, 'Rossi')");
        exec("INSERT INTO PCONTI (CODICE, TIPO, DESCRIZIONE) VALUES ('28001000001', 3, 'Ricavi')");
        exec("INSERT INTO PCONTI (CODICE, TIPO, DESCRIZIONE) VALUES ('13001000001', 3, 'IVA vendite')");
        exec("INSERT INTO CODIVA (CODICE, ALIQUOTA, PERCINDETRAIBILITA, DESCRIZIONERIDOTTA) VALUES (22, 22, 40, 'Iva 22%')");
        exec("INSERT INTO CLIENTI (CODICE, RAGSOC, CONTO, CONTROPARTITAABITUALE) VALUES ('0001', 'Rossi', '05001000001', NULL)");
        exec("INSERT INTO CLIENTI (CODICE, RAGSOC, CONTO, CONTROPARTITAABITUALE) VALUES ('0002', 'Verdi', '05001000001', '28001000001')");
        exec("INSERT INTO REGIVA (CODICE, NUMERO, DESCRIZIONE, NUMEROULTIMOPROTOCOLLO) VALUES ('V', 1, 'Vendite', 0)");
        // Restarted after the inserts above were committed, so the session's transaction begins
        // with the seed rows already in place.
        fixture.session().IBTransaction1().restart();
        dm = std::make_unique<TDataModuleContabF>(fixture.session());
    }

    // Commits in a transaction of its own, so the rows are visible to other transactions that
    // start afterwards.
    void exec(const QString& sql)
    {
        db::Transaction transaction(fixture.archive().database());
        db::Query::exec(transaction, sql);
        transaction.commit();
    }
    // Reads in a new transaction, which cannot see what another one has written but not committed.
    // The tests use this to check commits and rollbacks. A NULL column comes back as an invalid
    // QVariant.
    QVariant value(const QString& sql)
    {
        db::Transaction transaction(fixture.archive().database());
        return db::Query::selectValue(transaction, sql);
    }

    // Builds a causal whose subject goes to the debit side, since DACLIFOR is fixed to D. The flag
    // principale puts the subject first; contropartita selects the counterpart amount, which the
    // tests expect to be the taxable 100 for 1 and the total 122 for 2. The lines keep the order
    // in which they are passed.
    static TCausale causal(TipoSoggetto soggetto, bool principale, int contropartita,
                           std::initializer_list<TRigaCausale> lines, const QString& vat = "22")
    {
        TCausale c;
        c.CODICE = "1";
        c.tipoSoggetto = soggetto;
        c.DACLIFOR = "D";
        c.CLIFORMOVPRINCIPALE = principale;
        c.MOVIMENTACPARTITA = static_cast<int16_t>(contropartita);
        c.IVAAUTOMAZIONI = vat;
        int n = 0;
        for (const TRigaCausale& line : lines)
            c.righe[n++] = line;
        return c;
    }

    // Turns movements into account:side:amount strings, so one comparison checks order, side and
    // amount together. VAT rows show their tax, the others their total. QString::number keeps six
    // significant digits by default, so larger or finer amounts would be shown rounded.
    static QStringList accounts(const TMovimenti& movements)
    {
        QStringList out;
        for (const TPNotaMov& m : movements)
            out << m.CONTO + ":" + m.DAREAVERE + ":" + QString::number(m.movimentoIva() ? m.IMPOSTA : m.IMPORTOTOTALE);
        return out;
    }
};

TEST_F(AccountingTest, ProposedMovementsFollowTheCausalAndTheSubject)
{
    const std::initializer_list<TRigaCausale> lines = {{"28001000001", "A", 3}, {"13001000001", "A", 5}};
    TMovimenti movements;

    // The last two arguments are the taxable amount and the total. The subject code 0001 is passed
    // but must be ignored, because the causal has no subject. The same vector serves all the calls
    // in this test, so the generator has to replace its contents and not append to them.
    dm->GeneraPNotaMovCausale(causal(TipoSoggetto::Nessuno, false, 0, lines), "0001", movements, 100, 122);
    EXPECT_EQ(accounts(movements), (QStringList{"28001000001:A:100", "13001000001:A:22"})) << "no subject";

    // A causal that wants a customer but receives no code still yields its two lines, without a
    // subject row.
    dm->GeneraPNotaMovCausale(causal(TipoSoggetto::Cliente, false, 1, lines), "", movements, 100, 122);
    EXPECT_EQ(movements.size(), 2u) << "empty subject code";

    // The subject row closes the entry: 122 in debit against 100 plus 22 in credit.
    dm->GeneraPNotaMovCausale(causal(TipoSoggetto::Cliente, false, 1, lines), "0001", movements, 100, 122);
    EXPECT_EQ(accounts(movements), (QStringList{"28001000001:A:100", "13001000001:A:22", "05001000001:D:122"}))
        << "no counterpart: the subject is pending to the end";

    dm->GeneraPNotaMovCausale(causal(TipoSoggetto::Cliente, false, 1, lines), "0002", movements, 100, 122);
    EXPECT_EQ(accounts(movements),
              (QStringList{"28001000001:A:100", "05001000001:D:122", "28001000001:A:100", "13001000001:A:22"}))
        << "counterpart first, then the subject, then the lines";
    // The customer is Verdi, yet the description is Rossi: it comes from the account in PCONTI and
    // not from the CLIENTI row.
    EXPECT_EQ(movements[1].CONTO_DESCRIZIONE, "Rossi");

    // The causal has no lines, so both rows come from the customer record. The counterpart takes
    // the side opposite to the subject and, with 2, the whole 122.
    dm->GeneraPNotaMovCausale(causal(TipoSoggetto::Cliente, true, 2, {}), "0002", movements, 100, 122);
    EXPECT_EQ(accounts(movements), (QStringList{"05001000001:D:122", "28001000001:A:122"})) << "subject first";
}

TEST_F(AccountingTest, AmountKindsAndVatRounding)
{
    TMovimenti movements;
    // The tax is computed from the taxable amount, since the total passed is 0: 22 percent of
    // 100.005 is 22.0011, which rounds to 22.00. The taxable amount itself is kept unrounded.
    dm->GeneraPNotaMovCausale(causal(TipoSoggetto::Nessuno, false, 0, {{"13001000001", "A", 5}}), "", movements, 100.005, 0);
    ASSERT_EQ(movements.size(), 1u);
    EXPECT_EQ(movements[0].CODICEIVA, "22");
    EXPECT_EQ(movements[0].IVA_DESCRIZIONE, "Iva 22%");
    EXPECT_DOUBLE_EQ(movements[0].IMPOSTA, 22.00);
    EXPECT_DOUBLE_EQ(movements[0].IMPONIBILE, 100.005);

    // A negative amount must give the mirrored tax, -22.0011 rounded to -22.00.
    dm->GeneraPNotaMovCausale(causal(TipoSoggetto::Nessuno, false, 0, {{"13001000001", "A", 5}}), "", movements, -100.005, 0);
    EXPECT_DOUBLE_EQ(movements[0].IMPOSTA, -22.00);

    // All six amounts derive from taxable 100, tax 22 and total 122. The tax splits into 8.8
    // non-deductible (40 percent) and 13.2 deductible. Kind 11 gives the whole tax, 9 the
    // deductible part, 10 the taxable amount plus the non-deductible part, and 6 the total. Kind 1
    // gives 0 on this path, where no separate amount is passed for it.
    dm->GeneraPNotaMovCausale(causal(TipoSoggetto::Nessuno, false, 0,
                                     {{"01002000003", "D", 11}, {"01002000003", "D", 7}, {"01002000003", "D", 9},
                                      {"01002000003", "D", 10}, {"01002000003", "D", 6}, {"01002000003", "D", 1}}),
                              "", movements, 100, 122);
    ASSERT_EQ(movements.size(), 6u);
    EXPECT_DOUBLE_EQ(movements[0].IMPORTOTOTALE, 22);
    EXPECT_DOUBLE_EQ(movements[1].IMPORTOTOTALE, 54.4);  // 100/2 + 8.8/2 with 40% not deductible
    EXPECT_DOUBLE_EQ(movements[2].IMPORTOTOTALE, 13.2);
    EXPECT_DOUBLE_EQ(movements[3].IMPORTOTOTALE, 108.8);
    EXPECT_DOUBLE_EQ(movements[4].IMPORTOTOTALE, 122);
    EXPECT_DOUBLE_EQ(movements[5].IMPORTOTOTALE, 0);
    EXPECT_EQ(movements[0].CONTO_DESCRIZIONE, "Sottoconto tre");

    // Without a rate there is no tax to work with, so the kind 9 line falls to 0. Both lines are
    // still produced, which leaves the operator rows to complete.
    dm->GeneraPNotaMovCausale(causal(TipoSoggetto::Nessuno, false, 0, {{"13001000001", "A", 5}, {"01002000003", "D", 9}}, "99"),
                              "", movements, 100, 122);
    ASSERT_EQ(movements.size(), 2u);
    EXPECT_EQ(movements[0].CODICEIVA, "") << "a VAT code missing from CODIVA leaves account and side";
    EXPECT_EQ(movements[0].CONTO, "13001000001");
    EXPECT_DOUBLE_EQ(movements[0].IMPOSTA, 0);
    EXPECT_DOUBLE_EQ(movements[1].IMPORTOTOTALE, 0);
}

TEST_F(AccountingTest, CausalLinesWithoutSubject)
{
    TMovimenti movements;
    const TCausale c = causal(TipoSoggetto::Nessuno, false, 0,
                              {{"A1", "D", 1}, {"A2", "A", 3}, {"A3", "A", 5}, {"A4", "D", 1}, {"A5", "A", 6}});
    // The amounts are passed as total 60, taxable 30 and a third one of 10. The kind 1 line A1
    // receives the 10 and the second one, A4, receives 0, so the amount is not counted twice. A3
    // has kind 5, a VAT line, and this function leaves it out.
    TDataModuleContabF::AggiungiMovimentiCausale(movements, c, 60, 30, 10);
    EXPECT_EQ(accounts(movements), (QStringList{"A1:D:10", "A2:A:30", "A4:D:0", "A5:A:60"}));
}

// Balances are debit minus credit. The ordinary rows give 100 - 122 = -22, the VAT row adds its
// tax of 22 in debit, and the sum is 0. TotaleRigheIva adds taxable and tax, 100 + 22 = 122.
TEST_F(AccountingTest, BalanceCheck)
{
    TMovimenti movements(3);
    movements[0].DAREAVERE = "D";
    movements[0].IMPORTOTOTALE = 100;
    movements[1].DAREAVERE = "A";
    movements[1].IMPORTOTOTALE = 122;
    movements[2].DAREAVERE = "D";
    movements[2].CODICEIVA = "22";
    movements[2].IMPONIBILE = 100;
    movements[2].IMPOSTA = 22;
    movements[2].CONTO = "06001000001";
    TQuadratura q;
    TDataModuleContabF::CalcolaQuadratura(movements, q);
    EXPECT_DOUBLE_EQ(q.SaldoMovimenti, -22);
    EXPECT_DOUBLE_EQ(q.SaldoIva, 22);
    EXPECT_DOUBLE_EQ(q.Sbilancio, 0);
    EXPECT_EQ(q.SegnoSbilancio, "");
    EXPECT_DOUBLE_EQ(q.TotaleRigheIva, 122);
    // A VAT row without an account no longer counts towards the balance, so the -22 of the other
    // rows remains. The sign is D, the side that lacks the amount and not the one that exceeds.
    // The result object is reused, so the calculation must overwrite its earlier values.
    movements[2].CONTO.clear();
    TDataModuleContabF::CalcolaQuadratura(movements, q);
    EXPECT_DOUBLE_EQ(q.Sbilancio, -22);
    EXPECT_EQ(q.SegnoSbilancio, "D");
}

TEST_F(AccountingTest, AccountCodesAreNormalised)
{
    // What is typed, the code it must become, the description and whether anything was found. The
    // call rewrites the code in place, so the loop gives it a fresh copy each time.
    struct Case {
        const char* typed;
        const char* code;
        const char* description;
        bool found;
    };
    // Parts split by dots or spaces are padded with zeros to 2, 3 and 6 digits: 1.2.3 becomes 01,
    // 002, 000003. A missing level is shown as asterisks, as many as its digits. In 01.2.9 the
    // last level does not exist, so the code falls back to its parent and still counts as found;
    // 99 fails because even the first level is unknown. The description is filled only for a
    // complete code.
    const Case cases[] = {
        {"1.2.3", "01002000003", "Sottoconto tre", true}, {"01 002", "01002******", "", true},
        {"1", "01***", "", true},                        {"99", "**", "", false},
        {"01.2.9", "01002******", "", true},             {"01002000003", "01002000003", "Sottoconto tre", true},
    };
    for (const Case& c : cases) {
        QString code = c.typed;
        QString description;
        EXPECT_EQ(dm->DecodificaConto(code, description), c.found) << c.typed;
        EXPECT_EQ(code, c.code) << c.typed;
        EXPECT_EQ(description, c.description) << c.typed;
    }
}

TEST_F(AccountingTest, WritesRegistrationsWithTheirNullRules)
{
    QString number;
    // Computing the next number does not take it: the writer below still receives 1 for the same
    // day.
    dm->CalcolaNRegistrazione(number, QDate(2026, 3, 2));
    EXPECT_EQ(number, "1");

    db::Transaction transaction(fixture.archive().database());
    TScriviDBRegistrazione writer(transaction, *dm);
    TRegistrazione r;
    r.PNota.DATAREGISTRAZIONE = QDate(2026, 3, 2);
    r.PNota.DESCRIZIONESUPPLEMENTARE = "Fattura dell'anno 2026 per forniture di marzo";  // 45 characters
    // An amount below half a cent is expected to be stored as NULL, just like the exchange rate of
    // exactly 0.
    r.PNota.IMPORTO = 0.004;
    r.PNota.CAMBIO = 0;
    r.PNota.CAUSALE = "1";
    r.PNota.FLAGCLIFOR = TipoSoggetto::Cliente;
    r.PNota.ANNOCOMPLIQIVA = 2026;
    r.PNota.MESECOMPLIQIVA = 3;
    r.Movimenti.resize(2);
    // These initialisers are positional, with the total and the description in the last two
    // places. A field added to or moved within TPNotaMov would shift the values.
    r.Movimenti[0] = {"05001000001", "", "D", 0, "", "", 0, 0, 122, "riga dell'incasso"};
    r.Movimenti[1] = {"28001000001", "", "A", 0, "", "", 0, 0, 122, ""};
    // Outside a unit the writer commits by itself: the checks below read from other transactions
    // while this one is still in scope. It also writes the assigned number and internal code back
    // into r.
    writer.ScriviRegistrazione(r);
    EXPECT_EQ(r.PNota.NREGISTRAZIONE, 1);
    EXPECT_GT(r.PNota.CODICEINTERNO, 0);

    const QString key = QString::number(r.PNota.CODICEINTERNO);
    // The column keeps the first 30 characters, ending in the middle of a word, while NOTE keeps
    // the full text. In both, the apostrophe is replaced by an acute accent.
    EXPECT_EQ(value("SELECT DESCRIZIONESUPPLEMENTARE FROM PNOTA WHERE CODICEINTERNO = " + key).toString(),
              QString::fromUtf8("Fattura dell´anno 2026 per for"));
    EXPECT_EQ(value("SELECT NOTE FROM PNOTA WHERE CODICEINTERNO = " + key).toString(),
              QString::fromUtf8("Fattura dell´anno 2026 per forniture di marzo"));
    EXPECT_FALSE(value("SELECT IMPORTO FROM PNOTA WHERE CODICEINTERNO = " + key).isValid());
    EXPECT_FALSE(value("SELECT CAMBIO FROM PNOTA WHERE CODICEINTERNO = " + key).isValid());
    EXPECT_EQ(value("SELECT FLAGCLIFOR FROM PNOTA WHERE CODICEINTERNO = " + key).toInt(), 0);
    // The month is stored with two digits: joining year 2026 and month 3 gives 202603 and not
    // 20263.
    EXPECT_EQ(value("SELECT ANNOCOMPLIQIVA || MESECOMPLIQIVA FROM PNOTA WHERE CODICEINTERNO = " + key).toString(), "202603");
    // An empty description becomes NULL, not an empty string.
    EXPECT_FALSE(value("SELECT DESCRIZIONESUPPLEMENTARE FROM PNOTAMOV WHERE NRIGA = 2").isValid());
    EXPECT_DOUBLE_EQ(value("SELECT IMPONIBILE FROM PNOTAMOV WHERE NRIGA = 2").toDouble(), 0.0);

    dm->CalcolaNRegistrazione(number, QDate(2026, 3, 2));
    EXPECT_EQ(number, "2");

    TMovimenti loaded;
    dm->OttieniMovimentiPNota(key, loaded);
    ASSERT_EQ(loaded.size(), 2u);
    // The description is looked up in PCONTI on loading; the movement above was written without
    // one.
    EXPECT_EQ(loaded[0].CONTO_DESCRIZIONE, "Rossi");
    EXPECT_EQ(loaded[0].DESCRIZIONESUPPLEMENTARE, QString::fromUtf8("riga dell´incasso"));
    EXPECT_DOUBLE_EQ(loaded[1].IMPORTOTOTALE, 122);
}

TEST_F(AccountingTest, FailureOnTheThirdMovementLeavesNothing)
{
    db::Transaction transaction(fixture.archive().database());
    TScriviDBRegistrazione writer(transaction, *dm);
    TRegistrazione r;
    r.PNota.DATAREGISTRAZIONE = QDate(2026, 4, 1);
    r.Movimenti.resize(3);
    r.Movimenti[0].CONTO = "05001000001";
    r.Movimenti[1].CONTO = "28001000001";
    // At 18 characters this is longer than the 11 of a full account code. It stands in the third
    // row so that the header and two valid movements have already been processed when the failure
    // comes.
    r.Movimenti[2].CONTO = "CONTO TROPPO LUNGO";
    try {
        writer.ScriviRegistrazione(r);
        FAIL() << "the third movement cannot be stored";
    } catch (const ErroreOperazione& error) {
        // The message counts rows from 1 and carries the internal code, so r must keep the code
        // assigned before the failure. Only the start is compared; the text after the carriage
        // return is left open.
        EXPECT_TRUE(error.message().startsWith(QString::fromUtf8(
            "Errore interno durante l'inserimento della riga n° 3 della registrazione cod.int. %1.\r").arg(r.PNota.CODICEINTERNO)))
            << error.message().toStdString();
    }
    // The writer is still alive here, so a number it keeps for its next attempt must not appear as
    // a committed row in NUMERAZIONEPNOTA.
    EXPECT_EQ(value("SELECT COUNT(*) FROM PNOTA").toInt(), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM PNOTAMOV").toInt(), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM NUMERAZIONEPNOTA").toInt(), 0);
}

// A number held by a writer at work is skipped by another; the number of a
// registration that failed waits for the writer's next registration of that
// day, and is given back if none comes.
TEST_F(AccountingTest, HeldNumbersAreSkippedAndFailedOnesReused)
{
    auto registration = [](const QDate& day, const QString& account) {
        TRegistrazione r;
        r.PNota.DATAREGISTRAZIONE = day;
        r.Movimenti.resize(1);
        r.Movimenti[0].CONTO = account;
        return r;
    };
    const QString good = "05001000001";
    const QString tooLong = "CONTO TROPPO LUNGO";
    const QDate may4(2026, 5, 4);
    const QDate may5(2026, 5, 5);
    // Both transactions are declared outside the block because they must outlive the writers. The
    // end of the block destroys the writers, and that is the moment when unused numbers are given
    // back.
    db::Transaction firstTransaction(fixture.archive().database());
    db::Transaction secondTransaction(fixture.archive().database());
    {
        TScriviDBRegistrazione first(firstTransaction, *dm);
        TScriviDBRegistrazione second(secondTransaction, *dm);
        struct Step {
            TScriviDBRegistrazione* writer;
            QDate day;
            QString account;
            int number;  // 0: the registration fails
        };
        // The order matters. The first writer stores 1, then fails while holding 2. The second
        // must skip 2 without waiting and takes 3. The first then uses its 2, and the second goes
        // on with 4. Held numbers belong to a day, so the failure on the 5th does not disturb the
        // 4th.
        const Step steps[] = {
            {&first, may4, good, 1},
            {&first, may4, tooLong, 0},  // 2 stays with the first writer
            {&second, may4, good, 3},
            {&first, may4, good, 2},
            {&second, may4, good, 4},
            {&second, may5, tooLong, 0},  // 1 of the 5th, never used
        };
        for (const Step& step : steps) {
            TRegistrazione r = registration(step.day, step.account);
            if (step.number == 0) {
                EXPECT_THROW(step.writer->ScriviRegistrazione(r), ErroreOperazione);
            } else {
                step.writer->ScriviRegistrazione(r);
                EXPECT_EQ(r.PNota.NREGISTRAZIONE, step.number) << step.day.toString().toStdString();
            }
        }
    }
    // The inner ORDER BY fixes the order in which LIST joins the numbers. All four were used, so
    // no gap remains from the failed attempt.
    EXPECT_EQ(value("SELECT LIST(NREGISTRAZIONE, ',') FROM (SELECT NREGISTRAZIONE FROM NUMERAZIONEPNOTA "
                    "WHERE DATAREGISTRAZIONE = '2026-05-04' ORDER BY 1)").toString(), "1,2,3,4");
    EXPECT_EQ(value("SELECT COUNT(*) FROM NUMERAZIONEPNOTA WHERE DATAREGISTRAZIONE = '2026-05-05'").toInt(), 0);
    // A new writer gets 1 on the 5th, which shows that the number was released and not just
    // hidden.
    TScriviDBRegistrazione later(firstTransaction, *dm);
    TRegistrazione r = registration(may5, good);
    later.ScriviRegistrazione(r);
    EXPECT_EQ(r.PNota.NREGISTRAZIONE, 1);
}

// The registrations of one unit (a journal import) take the day's numbers
// one after the other, though none of them is committed until the end; a
// number another writer took meanwhile is skipped once.
TEST_F(AccountingTest, OneUnitNumbersItsRegistrationsOfADayInARow)
{
    const QDate day(2026, 6, 1);
    auto registration = [&] {
        TRegistrazione r;
        r.PNota.DATAREGISTRAZIONE = day;
        r.Movimenti.resize(1);
        r.Movimenti[0].CONTO = "05001000001";
        return r;
    };
    db::Transaction unitTransaction(fixture.archive().database());
    db::Transaction otherTransaction(fixture.archive().database());
    TScriviDBRegistrazione other(otherTransaction, *dm);
    std::vector<int> numbers;
    {
        TScriviDBRegistrazione unit(unitTransaction, *dm);
        // The callback receives the function that writes inside the unit, so the 300 registrations
        // share one transaction instead of committing one by one.
        unit.ScriviUnita([&](const TScriviDBRegistrazione::ScritturaNellaUnita& write) {
            for (int i = 0; i < 300; ++i) {
                // By now the unit holds 1 to 150, uncommitted. The other writer must see them as
                // taken and get 151 at once, without blocking on the open unit.
                if (i == 150) {
                    TRegistrazione meanwhile = registration();
                    other.ScriviRegistrazione(meanwhile);
                    EXPECT_EQ(meanwhile.PNota.NREGISTRAZIONE, 151);
                }
                TRegistrazione r = registration();
                write(r);
                numbers.push_back(r.PNota.NREGISTRAZIONE);
            }
        });
    }
    // The count at the end reads from its own transaction, so the unit has to be committed first.
    unitTransaction.commit();
    ASSERT_EQ(numbers.size(), 300u);
    // Up to index 149 the number is i + 1. From index 150 on it is i + 2, because 151 went to the
    // other writer; the unit ends at 301, and the table holds 300 + 1 registrations.
    for (int i = 0; i < 300; ++i)
        EXPECT_EQ(numbers[static_cast<size_t>(i)], i < 150 ? i + 1 : i + 2) << i;
    EXPECT_EQ(value("SELECT COUNT(DISTINCT NREGISTRAZIONE) FROM PNOTA WHERE DATAREGISTRAZIONE = '2026-06-01'").toInt(), 301);
}

// An import takes each day's numbers at once, from the day's next free one
// on, skipping a number another writer holds, and its keys in one step;
// the numbers it did not use are free again when it ends.
TEST_F(AccountingTest, AnImportTakesTheNumbersOfEachDayAtOnce)
{
    const QDate day(2026, 7, 1);
    const QDate nextDay(2026, 7, 2);
    // Number 2 is already in the journal and 1 is free. Numbering continues after the highest one,
    // so 1 is not filled and the next free number is 3.
    exec("INSERT INTO PNOTA (CODICEINTERNO, DATAREGISTRAZIONE, NREGISTRAZIONE) VALUES (900001, '2026-07-01', 2)");
    // Must stay alive until the end of the test: the number 3 it reserves is held, not stored, and
    // the import has to step over it.
    NumerazioneRegistrazioni other(fixture.archive().database());
    ASSERT_EQ(other.riserva(day), 3) << "held by another writer, not committed";
    auto registration = [](const QDate& d) {
        TRegistrazione r;
        r.PNota.DATAREGISTRAZIONE = d;
        r.Movimenti.resize(1);
        r.Movimenti[0].CONTO = "05001000001";
        return r;
    };
    std::vector<TRegistrazione> file(5, registration(day));
    file.push_back(registration(nextDay));
    file.push_back(registration(nextDay));
    db::Transaction unitTransaction(fixture.archive().database());
    {
        TScriviDBRegistrazione unit(unitTransaction, *dm);
        // Reserves before the unit starts, from the whole list: 4 to 8 for the first day, 1 and 2
        // for the next day, and seven consecutive internal codes.
        unit.Prenota(file);
        // the last registration of the file is not written
        unit.ScriviUnita([&](const TScriviDBRegistrazione::ScritturaNellaUnita& write) {
            for (size_t i = 0; i + 1 < file.size(); ++i)
                write(file[i]);
        });
    }
    unitTransaction.commit();
    // Five registrations of the first day follow the held 3, then the next day starts from 1. The
    // internal codes run on across the change of day without a break.
    const std::vector<int> expected{4, 5, 6, 7, 8, 1};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(file[i].PNota.NREGISTRAZIONE, expected[i]) << i;
        EXPECT_EQ(file[i].PNota.CODICEINTERNO, file[0].PNota.CODICEINTERNO + static_cast<int>(i)) << i;
    }
    db::Transaction laterTransaction(fixture.archive().database());
    TScriviDBRegistrazione later(laterTransaction, *dm);
    TRegistrazione r = registration(nextDay);
    later.ScriviRegistrazione(r);
    EXPECT_EQ(r.PNota.NREGISTRAZIONE, 2) << "the number the import took and did not use";
    // Internal codes are not given back, unlike day numbers: the code reserved for the seventh
    // registration was file[5] plus 1, and the new one must be beyond it.
    EXPECT_GT(r.PNota.CODICEINTERNO, file[5].PNota.CODICEINTERNO + 1);
}

TEST_F(AccountingTest, ProtocolNumbers)
{
    // Three cases: a registration of 2025 with protocol 57, one of 2026 in the same register
    // without a protocol, and below one with no VAT register at all.
    exec("INSERT INTO PNOTA (CODICEINTERNO, DATAREGISTRAZIONE, NREGISTRAZIONE, TIPOREGISTROIVA, NREGISTROIVA, NPROTOCOLLO) "
         "VALUES (1, '2025-12-31', 1, 'V', 1, 57)");
    exec("INSERT INTO PNOTA (CODICEINTERNO, DATAREGISTRAZIONE, NREGISTRAZIONE, TIPOREGISTROIVA, NREGISTROIVA) "
         "VALUES (2, '2026-01-02', 1, 'V', 1)");
    exec("INSERT INTO PNOTA (CODICEINTERNO, DATAREGISTRAZIONE, NREGISTRAZIONE) VALUES (3, '2026-01-02', 2)");
    EXPECT_EQ(dm->CalcolaNProtocolloDaPNota("V", "1", "31/12/2025"), 58);
    EXPECT_EQ(dm->CalcolaNProtocolloDaPNota("V", "1", "02/01/2026"), 1) << "a new year starts again";
    // This count comes from the register's own NUMEROULTIMOPROTOCOLLO, here 0, and ignores the 57
    // in the journal. A register that does not exist also starts from 1.
    EXPECT_EQ(dm->CalcolaNumProtocolloDaRegistro("V", "1"), 1);
    EXPECT_EQ(dm->CalcolaNumProtocolloDaRegistro("A", "9"), 1);

    db::Transaction transaction(fixture.archive().database());
    // Assigning updates both the registration and the last number of the register. The two reads
    // below use other transactions, so both changes must be committed when the call returns.
    EXPECT_EQ(dm->AssegnaNProtocolloPNota("2", true, transaction), 1);
    EXPECT_EQ(value("SELECT NPROTOCOLLO FROM PNOTA WHERE CODICEINTERNO = 2").toInt(), 1);
    EXPECT_EQ(value("SELECT NUMEROULTIMOPROTOCOLLO FROM REGIVA WHERE CODICE = 'V'").toInt(), 1);
    EXPECT_EQ(dm->CalcolaNumProtocolloDaRegistro("V", "1"), 2);
    try {
        // Registration 3 exists, but it has no VAT register to take a protocol from, and is
        // reported as not found.
        dm->AssegnaNProtocolloPNota("3", true, transaction);
        FAIL();
    } catch (const ErroreOperazione& error) {
        EXPECT_EQ(error.message(), "Registrazione non trovata");
    }
    // Only leading digits count: 123/A gives 123, while a document number that begins with a
    // letter gives 0.
    EXPECT_EQ(TDataModuleContabF::EstraiNProtocolloDaNDocumento("123/A"), 123);
    EXPECT_EQ(TDataModuleContabF::EstraiNProtocolloDaNDocumento("A123"), 0);
}

// Another user numbering the sales register holds its row until it commits:
// an import waits for it and numbers after what it committed; a hold longer
// than the wait leaves the import unwritten, told in Italian.
TEST_F(AccountingTest, AnImportQueuesOnTheRegisterAnotherUserNumbersAndNumbersAfterIt)
{
    auto vendita = [] {
        TRegistrazione r;
        r.PNota.DATAREGISTRAZIONE = QDate(2026, 3, 10);
        r.PNota.TIPOREGISTROIVA = "V";
        r.PNota.NREGISTROIVA = 1;
        r.Movimenti.resize(1);
        r.Movimenti[0].CONTO = "05001000001";
        return r;
    };
    db::Database altroUtente;
    altroUtente.connect({fixture.archive().path()});
    auto trattieni = [&](db::Transaction& suo) {
        suo.start();
        db::Query::exec(suo, "INSERT INTO PNOTA (CODICEINTERNO, DATAREGISTRAZIONE, NREGISTRAZIONE, TIPOREGISTROIVA, NREGISTROIVA, "
                             "NPROTOCOLLO) VALUES (900, '2026-03-09', 900, 'V', 1, 1)");
        db::Query::exec(suo, "UPDATE REGIVA SET NUMEROULTIMOPROTOCOLLO = 1 WHERE CODICE = 'V' AND NUMERO = 1");
    };
    {
        db::Transaction suo(altroUtente);
        trattieni(suo);
        std::thread conferma([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(800));
            suo.commit();
        });
        std::vector<TRegistrazione> file{vendita()};
        QElapsedTimer attesa;
        attesa.start();
        std::vector<RegistrazioneImportata> scritte;
        try {
            scritte = scriviRegistrazioniImportate(*dm, file, true);
        } catch (...) {
            conferma.join();
            throw;
        }
        conferma.join();
        EXPECT_GE(attesa.elapsed(), 700) << "the import waited for the other user's unit";
        ASSERT_EQ(scritte.size(), 1u);
        EXPECT_EQ(scritte[0].protocollo, 2) << "after the protocol the other user committed";
    }
    EXPECT_EQ(value("SELECT NUMEROULTIMOPROTOCOLLO FROM REGIVA WHERE CODICE = 'V'").toInt(), 2);

    db::Transaction trattenuto(altroUtente);
    trattenuto.start();
    db::Query::exec(trattenuto, "UPDATE REGIVA SET NUMEROULTIMOPROTOCOLLO = NUMEROULTIMOPROTOCOLLO WHERE CODICE = 'V'");
    const QString prima = value("SELECT COUNT(*) FROM PNOTA").toString();
    std::vector<TRegistrazione> file{vendita()};
    try {
        scriviRegistrazioniImportate(*dm, file, true);
        ADD_FAILURE() << "written while another user held the register";
    } catch (const ErroreOperazione& errore) {
        EXPECT_EQ(errore.message(), "Il registro IVA V 1 è occupato da un altro utente da più di 10 secondi: nessuna registrazione "
                                    "è stata scritta, riprovare più tardi");
    }
    trattenuto.rollback();
    EXPECT_EQ(value("SELECT COUNT(*) FROM PNOTA").toString(), prima);
    altroUtente.disconnect();
}

TEST_F(AccountingTest, ProposedDatesClosingsAndBalances)
{
    EXPECT_FALSE(dm->ProponiDataRegistrazione(QDate(2026, 5, 5)).isValid()) << "empty journal";
    // This setting returns the date passed in, normally the last one on screen; GiornoCorrente
    // below ignores it and returns today.
    fixture.session().SettaValoreTabX("DataRegistrazione", "UltimaRegistrazioneScherm", false);
    EXPECT_EQ(dm->ProponiDataRegistrazione(QDate(2026, 5, 5)), QDate(2026, 5, 5));
    fixture.session().SettaValoreTabX("DataRegistrazione", "GiornoCorrente", false);
    EXPECT_EQ(dm->ProponiDataRegistrazione(QDate(2026, 5, 5)), QDate::currentDate());

    exec("INSERT INTO PNOTA (CODICEINTERNO, DATAREGISTRAZIONE, NREGISTRAZIONE) VALUES (1, '2025-06-01', 1)");
    exec("INSERT INTO PNOTA (CODICEINTERNO, DATAREGISTRAZIONE, NREGISTRAZIONE) VALUES (2, '2026-02-01', 1)");
    exec("INSERT INTO PNOTAMOV (CODICEREGISTRAZIONE, NRIGA, CONTO, DAREAVERE, IMPORTOTOTALE) VALUES (1, 1, '05001000001', 'D', 500)");
    exec("INSERT INTO PNOTAMOV (CODICEREGISTRAZIONE, NRIGA, CONTO, DAREAVERE, IMPORTOTOTALE) VALUES (2, 1, '05001000001', 'D', 100)");
    exec("INSERT INTO PNOTAMOV (CODICEREGISTRAZIONE, NRIGA, CONTO, DAREAVERE, IMPORTOTOTALE) VALUES (2, 2, '05001000001', 'A', 100)");
    fixture.session().SettaValoreTabX("DataRegistrazione", "", false);
    // The date now comes from the journal, which proposes its latest registration: 2026-02-01 and
    // not 2025-06-01.
    EXPECT_EQ(dm->ProponiDataRegistrazione(QDate()), QDate(2026, 2, 1));

    // Starting values that no valid result here would have, so the checks prove that both were
    // written by the call: 500 + 100 - 100 gives 500 in debit.
    double balance = -1;
    QString side = "x";
    dm->CalcolaSaldo("05001000001", balance, side);
    EXPECT_DOUBLE_EQ(balance, 500);
    EXPECT_EQ(side, "A") << "a debit balance in the opposite column";
    fixture.session().SettaValoreTabX("ColonnaRiportoSaldo", "1", false);
    dm->CalcolaSaldo("05001000001", balance, side);
    EXPECT_EQ(side, "D");

    // The closing cuts off the 500 of June 2025. Only the two rows of 100 from February 2026
    // remain, one on each side.
    exec("INSERT INTO LOGCHIUAPECONT (ID, DATACHIUSURA, DATAAPERTURA) VALUES (1, '2025-12-31', '2026-01-01')");
    EXPECT_EQ(dm->DataUltimaChiusura(), QDate(2025, 12, 31));
    // The limit is exclusive: a closing on the very date asked for is not returned.
    EXPECT_FALSE(dm->DataUltimaChiusura(QDate(2025, 12, 31)).isValid());
    dm->CalcolaSaldo("05001000001", balance, side);
    EXPECT_DOUBLE_EQ(balance, 0) << "equal sides since the closing";
    EXPECT_EQ(side, "");
}

TEST_F(AccountingTest, LocksHeldByOneSessionAreRefusedToAnother)
{
    exec("INSERT INTO CAUSALI (CODICE, DESCRIZIONE) VALUES (7, 'Giroconto')");
    // Declared before the second session, which keeps a pointer to it, so that it outlives the
    // session. Its messages also stay apart from those of the fixture.
    ScriptedMessageService quiet;
    // A second session on the same archive file with a different user number. The archive has to
    // be registered under its name before it can be connected by that name, and the data module
    // comes last.
    TTabXForm other(0, SessionEnvironment{fixture.hostFolder(), &quiet});
    other.SetUserPerNum(1);
    other.Inserisci("SFT", "Archivio", "1", {}, {}, {}, {}, fixture.archive().path(), {});
    other.ConnettiDatabase1("Archivio");
    TDataModuleContabF second(other);

    // True takes the lock and keeps it after the call; false releases it. The second session is
    // refused until the release and then gets the row itself.
    EXPECT_TRUE(dm->CheckLockCausali("7", true));
    EXPECT_FALSE(second.CheckLockCausali("7", true));
    EXPECT_TRUE(second.CheckLockCausali("8", true)) << "a row nobody holds (or none)";
    EXPECT_TRUE(dm->CheckLockCausali("7", false));
    EXPECT_TRUE(second.CheckLockCausali("7", true));
    EXPECT_TRUE(dm->CheckLockRegIva("V", "1", true));
    EXPECT_FALSE(second.CheckLockRegIva("V", "1", true));
}

TEST_F(AccountingTest, PrintHeadingsAndProgramPaths)
{
    QString line1, line2, error;
    // Heading 5 can be read before anything was written and gives empty lines, while 9 below is
    // refused.
    EXPECT_TRUE(dm->LeggiIntestazioneStampa(5, line1, line2));
    EXPECT_EQ(line1, "");
    EXPECT_TRUE(dm->ScriviIntestazioneStampa("Ditta dell'anno", "", 5, error));
    EXPECT_TRUE(dm->LeggiIntestazioneStampa(5, line1, line2));
    EXPECT_EQ(line1, QString::fromUtf8("Ditta dell´anno"));
    EXPECT_FALSE(dm->LeggiIntestazioneStampa(9, line1, line2));

    QString file;
    // With no row in PERCORSIPROGRAMMI the call fails with exactly one warning, which names the
    // user, the program and the content that must be configured.
    EXPECT_FALSE(dm->CaricaNomeFileExport(true, 1, file, "STPARTITARIO"));
    EXPECT_EQ(fixture.messages().texts(Kind::Warning),
              QStringList{"Si prega di specificare i percorsi su PERCORSIPROGRAMMI per UTENTE: \"1\" PROGRAMMMA: \"EXCEL\" "
                          "CONTENUTO: \"STPARTITARIO\""});
    QTemporaryDir dir;
    // A row for user -1 serves user 1, who has none of his own. The insert names no columns, so it
    // depends on their order in the table. The program is NULL, so a file name is found but there
    // is nothing to open it with.
    exec(QString("INSERT INTO PERCORSIPROGRAMMI VALUES (-1, 'EXCEL', 'STPARTITARIO', NULL, '%1/partitario')").arg(dir.path()));
    fixture.messages().clear();
    EXPECT_TRUE(dm->CaricaNomeFileExport(true, 1, file, "STPARTITARIO"));
    EXPECT_EQ(file, dir.path() + "/partitario");
    EXPECT_FALSE(dm->FileDaAprireDopoExport(true, 1, "STPARTITARIO"));
    // The row of user 1 now wins over the one for -1. Its program does not exist on disk, so the
    // call fails and the warning ends with the missing path.
    exec("INSERT INTO PERCORSIPROGRAMMI VALUES (1, 'EXCEL', 'STPARTITARIO', '/nessun/programma', '/nessuna/cartella/x')");
    EXPECT_FALSE(dm->CaricaNomeFileExport(true, 1, file, "STPARTITARIO"));
    EXPECT_TRUE(fixture.messages().texts(Kind::Warning).last().endsWith("\r(Programma \"/nessun/programma\" non trovato)"));
}

TEST(RegistrationJsonTest, ReadsRecordsAndNamesMistakes)
{
    // Dates are day/month/year, and the numeric CAUSALE 1 is accepted and kept as text. A missing
    // FLAGCLIFOR means no subject.
    const auto list = leggiRegistrazioniJson(R"([{"DATAREGISTRAZIONE":"02/03/2026","CAUSALE":1,"IMPORTO":12.5,
        "MOVIMENTI":[{"CONTO":"01","DAREAVERE":"D","IMPORTOTOTALE":12.5}]}])");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].PNota.DATAREGISTRAZIONE, QDate(2026, 3, 2));
    EXPECT_EQ(list[0].PNota.CAUSALE, "1");
    EXPECT_EQ(list[0].PNota.FLAGCLIFOR, TipoSoggetto::Nessuno);
    EXPECT_DOUBLE_EQ(list[0].Movimenti[0].IMPORTOTOTALE, 12.5);
    // A misspelt field is an error and not silently ignored, otherwise the amount would be lost.
    // An impossible date such as 31 February and truncated text are refused too.
    EXPECT_THROW(leggiRegistrazioniJson(R"([{"DATAREGISTRAZIONE":"02/03/2026","IMPORTTO":1}])"), ErroreOperazione);
    EXPECT_THROW(leggiRegistrazioniJson(R"([{"DATAREGISTRAZIONE":"31/02/2026"}])"), ErroreOperazione);
    EXPECT_THROW(leggiRegistrazioniJson("{"), ErroreOperazione);
}

// Two programs writing on the same day through a Firebird server never
// store the same registration number.
TEST(JournalServerTest, TwoWritersOnTheSameDayGetDistinctNumbers)
{
    VARTEM_REQUIRE_TEST_SERVER(server);
    const QString name = testing_support::uniqueServerDatabase(server, "giornale");
    {
        // This connection goes out of scope before the two programs open the same database.
        db::Database database;
        schema::createArchive(database, name);
        testing_support::exec(database, "INSERT INTO PCONTI (CODICE, TIPO, DESCRIZIONE) VALUES ('01001000001', 3, 'Cassa')");
        testing_support::exec(database, "INSERT INTO PCONTI (CODICE, TIPO, DESCRIZIONE) VALUES ('02001000001', 3, 'Banca')");
    }
    QTemporaryDir host;
    testing_support::installTestUserDatabase(host.path());
    QTemporaryDir files;
    const QString json = files.filePath("reg.json");
    {
        // The block closes the file, and so flushes it, before the programs read it.
        QFile file(json);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray text = "[";
        // Forty balanced registrations, all on one day, so that the two imports compete for the
        // same numbers.
        for (int i = 0; i < 40; ++i)
            text += QByteArray(i ? "," : "") + R"({"DATAREGISTRAZIONE":"15/06/2026","DESCRIZIONESUPPLEMENTARE":"prova",
                "MOVIMENTI":[{"CONTO":"01001000001","DAREAVERE":"D","IMPORTOTOTALE":1},
                {"CONTO":"02001000001","DAREAVERE":"A","IMPORTOTOTALE":1}]})";
        file.write(text + "]");
    }
    // Runs the program found beside the test executable. The environment variable points it to the
    // temporary host folder instead of a real installation.
    auto start = [&](QProcess& process) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("VARTEM_CARTELLA_PROGRAMMA", host.path());
        process.setProcessEnvironment(environment);
        process.start(QCoreApplication::applicationDirPath() + "/vartem",
                      {"--archivio", name, "registrazioni", "importa", json});
    };
    QProcess first;
    QProcess second;
    // Both are started before either is waited for, so that their work can overlap.
    start(first);
    start(second);
    ASSERT_TRUE(first.waitForFinished(60000));
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();

    db::Database database;
    database.connect({name});
    db::Transaction transaction(database);
    // Two imports of 40 give 80 rows. Eighty distinct numbers with a maximum of 80 also mean that
    // no number from 1 to 80 was skipped.
    EXPECT_EQ(db::Query::selectValue(transaction, "SELECT COUNT(*) FROM PNOTA").toInt(), 80);
    EXPECT_EQ(db::Query::selectValue(transaction, "SELECT COUNT(DISTINCT NREGISTRAZIONE) FROM PNOTA").toInt(), 80);
    EXPECT_EQ(db::Query::selectValue(transaction, "SELECT MAX(NREGISTRAZIONE) FROM PNOTA").toInt(), 80);
}
