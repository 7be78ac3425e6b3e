#include <gtest/gtest.h>

#include <algorithm>

#include "duedates/core/scadenzedocumento.h"
#include "common/errors.h"
#include "db/query.h"
#include "db/transaction.h"
#include "duedates/core/datamodulescadpagf.h"
#include "duedates/core/flussoriba.h"
#include "duedates/windows/insdataform.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QApplication>
#include "session/windows/editdata.h"
#include "support/testsession.h"

namespace {

// The defaults describe the plainest case: first instalment after 30 days, counted from the
// document date (start 0), the others one month apart. A test sets only the fields it is about on
// the returned value.
TPagamento terms(int instalments, int firstDays = 30, int start = 0, int monthsBetween = 1)
{
    TPagamento p;
    p.CODICE = 1;
    p.NUMERORATE = instalments;
    p.DIFFGGRATA1DADECORR = firstDays;
    p.DECORRENZA = static_cast<int16_t>(start);
    p.INTERVALLOMESITRARATE = monthsBetween;
    return p;
}

// Rounds each amount to the cent, so that the vectors can be compared with == without tripping
// over binary fractions: 333.33 computed by division and 333.33 written as a literal become the
// same double.
std::vector<double> amounts(const ArrayOfScadenze& schedule)
{
    std::vector<double> out;
    for (const TScadenza& s : schedule)
        out.push_back(std::round(s.IMPORTORATA * 100) / 100);
    return out;
}

// Takes the due dates in schedule order, so a comparison checks the sequence as well as the
// values.
std::vector<QDate> dates(const ArrayOfScadenze& schedule)
{
    std::vector<QDate> out;
    for (const TScadenza& s : schedule)
        out.push_back(s.DATASCADENZA);
    return out;
}

} // namespace

TEST(ScheduleTest, AmountsShareTheTotalAndTheVat)
{
    // The net 1000 is split in three parts of 333.33, which leaves one cent over. The first
    // instalment takes that cent and the whole VAT: 333.33 + 0.01 + 220 = 553.34, and the three
    // add up to 1220 again.
    TPagamento vatFirst = terms(3);
    vatFirst.IVASUPRIMARATA = true;
    EXPECT_EQ(amounts(calcoloscadenze::scadenze(vatFirst, 0, 1220, 220, QDate(2026, 1, 10))),
              (std::vector<double>{553.34, 333.33, 333.33}));

    // With the VAT alone on the first instalment, the net is shared by the other three: 3 x 333.33
    // = 999.99. The missing cent still goes to the first one, hence 220.01 and not 220.
    TPagamento vatOnly = terms(4);
    vatOnly.PRIMARATASOLOIVA = true;
    EXPECT_EQ(amounts(calcoloscadenze::scadenze(vatOnly, 0, 1220, 220, QDate(2026, 1, 10))),
              (std::vector<double>{220.01, 333.33, 333.33, 333.33}));

    TPagamento single = terms(1);
    single.PRIMARATASOLOIVA = true;
    EXPECT_EQ(amounts(calcoloscadenze::scadenze(single, 0, 1220, 220, QDate(2026, 1, 10))), (std::vector<double>{1220}))
        << "one instalment with the VAT alone carries the whole total";

    // The minimum lowers the number of instalments. 250 in six parts would give about 41.67 each
    // and in three 83.33, both under 100; two parts of 125 are the most that respect it.
    TPagamento minimum = terms(6);
    minimum.VALOREMINIMORATA = 100;
    EXPECT_EQ(calcoloscadenze::scadenze(minimum, 0, 250, 0, QDate(2026, 1, 10)).size(), 2u);
    // A total under the minimum still gives one instalment, since the document has to be paid
    // anyway.
    EXPECT_EQ(calcoloscadenze::scadenze(minimum, 0, 80, 0, QDate(2026, 1, 10)).size(), 1u);
    // Zero instalments in the terms must still yield a row, because front() needs one. The same
    // call shows that the bank code given as second argument ends up on the instalment.
    minimum.NUMERORATE = 0;
    EXPECT_EQ(calcoloscadenze::scadenze(minimum, 7, 1000, 0, QDate(2026, 1, 10)).front().CODICENSBANCA, 7);
}

TEST(ScheduleTest, DueDatesFollowTheStartRulesAndExcludedMonths)
{
    // Start rule 1 counts from the end of the month. 31 January is already a month end, so
    // decorrenza returns it unchanged, and each instalment then falls on the last day of its own
    // month: 28, 31 and 30.
    TPagamento endOfMonth = terms(3, 30, 1);
    const QDate start = calcoloscadenze::decorrenza(endOfMonth, QDate(2026, 1, 31));
    EXPECT_EQ(start, QDate(2026, 1, 31));
    EXPECT_EQ(dates(calcoloscadenze::scadenze(endOfMonth, 0, 300, 0, start)),
              (std::vector<QDate>{QDate(2026, 2, 28), QDate(2026, 3, 31), QDate(2026, 4, 30)}));
    // From the document date, each instalment starts from the one before it. 31 January becomes 28
    // February, and the day stays 28 from there on instead of going back to 31.
    TPagamento fromDocument = terms(3, 30, 0);
    EXPECT_EQ(dates(calcoloscadenze::scadenze(fromDocument, 0, 300, 0, QDate(2026, 1, 31))),
              (std::vector<QDate>{QDate(2026, 2, 28), QDate(2026, 3, 28), QDate(2026, 4, 28)}));

    // 45 is not a whole number of months, so the days are counted on the calendar: 21 days reach
    // 31 January and 24 more give 24 February.
    EXPECT_EQ(calcoloscadenze::scadenze(terms(1, 45), 0, 1, 0, QDate(2026, 1, 10)).front().DATASCADENZA, QDate(2026, 2, 24));
    // 60 days count as two months and keep the day of the month. Counting calendar days would give
    // 11 March instead of 10.
    EXPECT_EQ(calcoloscadenze::scadenze(terms(1, 60), 0, 1, 0, QDate(2026, 1, 10)).front().DATASCADENZA, QDate(2026, 3, 10));

    // 15 July plus a month is 15 August, which is excluded and postponed to day 10 of the
    // following month. The second instalment still counts from 15 August, so it falls on 15
    // September and not on 10 October.
    TPagamento august = terms(2, 30, 0);
    august.MESEESCLUSO[0] = 8;
    august.TIPOESCLUSIONE[0] = 1;
    august.GIORNOPOSTICIPO[0] = 10;
    EXPECT_EQ(dates(calcoloscadenze::scadenze(august, 0, 2, 0, QDate(2026, 7, 15))),
              (std::vector<QDate>{QDate(2026, 9, 10), QDate(2026, 9, 15)}))
        << "the excluded month moves the date, not where the next instalment starts";

    // Start rule 2 takes a fixed day of the month; day 31 does not exist in February, so the last
    // day stands in for it.
    TPagamento fixedDay = terms(1, 0, 2);
    fixedDay.GIORNODECORRENZA = 31;
    EXPECT_EQ(calcoloscadenze::decorrenza(fixedDay, QDate(2026, 2, 10)), QDate(2026, 2, 28)) << "clamped to the month";
    // An unknown start rule gives an invalid date instead of falling back on the document date, so
    // callers have to test isValid().
    TPagamento unknown = terms(1, 0, 5);
    EXPECT_FALSE(calcoloscadenze::decorrenza(unknown, QDate(2026, 2, 10)).isValid());
}

// Gives each test a fresh archive with one payment, one bank and two customers, and a data module
// working on its session.
class DueDateModuleTest : public ::testing::Test {
protected:
    testing_support::TestSession fixture;
    // Declared after the fixture, so it is destroyed first: the module works on the fixture's
    // session and must not outlive it.
    std::unique_ptr<TDataModuleScadPagF> dm;

    void SetUp() override
    {
        // Payment 3 is the one most tests use: three instalments, end of month, the first after 30
        // days and carrying the VAT.
        exec("INSERT INTO PAGAMENT (CODICE, DESCRIZIONE, DECORRENZA, NUMERORATE, DIFFGGRATA1DADECORR, INTERVALLOMESITRARATE, "
             "IVASUPRIMARATA) VALUES (3, 'Ri.Ba. 30/60/90', 1, 3, 30, 1, 1)");
        exec("INSERT INTO BANCHE (CODICE, DESCRIZIONE, CODICEBANCAABI, CODICESPORTELLOCAB, NSBANCA) VALUES (1, 'Ns banca', '03069', '01600', 1)");
        // Customer 0001 has a VAT number and complete bank data. The tests that look for findings
        // compare the instalments with these values, so changing them changes the expected
        // messages.
        exec("INSERT INTO CLIENTI (CODICE, RAGSOC, PI, DESCRIZIONEBANCA, CODICEBANCAABI, CODICESPORTELLOCAB) "
             "VALUES ('0001', 'Rossi', '00743110157', 'Banca dell''Adriatico', '05428', '11101')");
        // Customer 0002 exists but has neither tax identifiers nor a bank, which is what the bank
        // receipt checks report.
        exec("INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('0002', 'Senza dati')");
        // Created after the rows above are committed, so whatever the module reads from the
        // archive finds them there.
        dm = std::make_unique<TDataModuleScadPagF>(fixture.session());
    }
    // Writes in a transaction of its own and commits it. The session's transaction is then
    // restarted so that the module's next reads start after that commit.
    void exec(const QString& sql)
    {
        db::Transaction transaction(fixture.archive().database());
        db::Query::exec(transaction, sql);
        transaction.commit();
        fixture.session().IBTransaction1().restart();
    }
    // Adds one instalment to the editing table under session code 9, the code the tests then pass
    // to the module. Due date, instalment number and our bank are the same for each row, so rows
    // differ only in the arguments. A kind of 0 is an invoice and 1 a credit note. The default
    // bank data match customer 0001, apart from the accent in place of the apostrophe.
    void editRow(int key, const QString& person, const QString& number, int kind, double amount, const QString& abi = "05428",
                 const QString& cab = "11101", const QString& bank = "Banca dell´Adriatico")
    {
        db::Transaction transaction(fixture.archive().database());
        db::Query::exec(transaction,
                        "INSERT INTO EDITASCA (CODICESESSIONE, CODICEINTERNO, DATADOCUMENTO, NUMERODOCUMENTO, LINEADOCUMENTO, "
                        "CODICEPERSONA, NUMERORATA, DATASCADENZA, IMPORTORATA, TIPODOC, DESCRIZIONEBANCA, CODICEBANCAABI, "
                        "CODICESPORTELLOCAB, CODICEBANCAAPPOGGIO, CODICENSBANCA) VALUES (9, :K, '2026-03-01', :N, 'NO LINEA', "
                        ":P, 1, '2026-04-30', :I, :T, :B, :ABI, :CAB, 4, 1)",
                        {{"K", int64_t(key)}, {"N", number}, {"P", person}, {"I", amount}, {"T", int64_t(kind)},
                         {"B", bank}, {"ABI", abi}, {"CAB", cab}});
        transaction.commit();
        fixture.session().IBTransaction1().restart();
    }
};

TEST_F(DueDateModuleTest, SchedulesFromTheArchivesTerms)
{
    ArrayOfScadenze schedule;
    // Same figures as the bare calculation, now with the terms read from the archive: 31 January
    // is a month end, 30 days later is 28 February, and the first instalment is 333.34 + 220.
    dm->CalcolaScadenzeLight(3, schedule, QDate(2026, 1, 31), 1220, 220);
    ASSERT_EQ(schedule.size(), 3u);
    EXPECT_EQ(schedule[0].DATASCADENZA, QDate(2026, 2, 28));
    EXPECT_NEAR(schedule[0].IMPORTORATA, 553.34, 1e-9);
    // The vector still holds three instalments from the call before, so an empty result proves
    // that the call clears its output even when it computes nothing.
    dm->CalcolaScadenzeLight(3, schedule, QDate(), 1220, 220);
    EXPECT_TRUE(schedule.empty()) << "no document date, no schedule";
    try {
        dm->CalcolaScadenze(99, 0, 100, 0, QDate(2026, 1, 1), schedule);
        // Reached only if no exception came; the handler then checks the exact text, which
        // ScadenzeDocumento::genera also returns for an unknown payment.
        FAIL();
    } catch (const ErroreOperazione& error) {
        EXPECT_EQ(error.message(), "Pagamento 99 non riconosciuto");
    }
}

TEST_F(DueDateModuleTest, GroupingSumsInvoicesLessCreditNotes)
{
    // Two invoices and a credit note of the same customer can be grouped. The row of customer 0002
    // has the same due date and bank and must stay out.
    editRow(101, "0001", "123", 0, 500);
    editRow(102, "0001", "130", 0, 300);
    editRow(103, "0001", "7", 1, 100);
    editRow(104, "0002", "140", 0, 50);
    ArrayOfInteger others;
    dm->TrovaScadenzeRaggruppabili(9, 101, others);
    EXPECT_EQ(others, (ArrayOfInteger{102, 103}));
    // Returns the key of the new row that stands for the group. Its amount is 500 + 300 - 100 =
    // 700, its number is that of the starting document with a plus sign, and its note lists the
    // others with their sign.
    const int key = dm->RaggruppaScadenze(0, 9, 101, others);
    db::Transaction transaction(fixture.archive().database());
    db::Query row(transaction, "SELECT IMPORTORATA, NUMERODOCUMENTO, NOTE, TIPODOC, CODICEINTRAGGRUPP FROM EDITASCA "
                               "WHERE CODICESESSIONE = 9 AND CODICEINTERNO = :K");
    row.setParam("K", int64_t(key));
    ASSERT_TRUE(row.open());
    EXPECT_DOUBLE_EQ(row.field(0).asDouble(), 700);
    EXPECT_EQ(row.field(1).asString(), "123+");
    EXPECT_EQ(row.field(2).asString(), "Altri doc: +FT 130 -NC 7");
    EXPECT_EQ(row.field(3).asInt(), 0);
    // The group row holds the key of the starting instalment with a minus sign, while the rows it
    // replaces hold the group's key as a positive number. The sign tells the two roles apart.
    EXPECT_EQ(row.field(4).asInt(), -101);
    row.close();
    // The three source rows stay in the table, flagged and pointing to the group. The group row is
    // not counted, because its own field holds -101.
    EXPECT_EQ(db::Query::selectValue(transaction, "SELECT COUNT(*) FROM EDITASCA WHERE RAGGRUPPATO = 1 AND CODICEINTRAGGRUPP = " +
                                                      QString::number(key)).toInt(), 3);
    transaction.commit();
    // The vector goes in with two keys from the earlier search and must come back empty.
    dm->TrovaScadenzeRaggruppabili(9, key, others);
    EXPECT_TRUE(others.empty()) << "a grouped instalment is never grouped again";

    // 100 of invoices less 250 of credit is -150. The group is stored as a credit note (kind 1)
    // with the positive amount 150, and the plus already at the end of the number is replaced by
    // an asterisk.
    editRow(111, "0002", "55+", 0, 100);
    editRow(112, "0002", "8", 1, 250);
    const int credit = dm->RaggruppaScadenze(0, 9, 111, {112});
    // The first transaction was committed above; starting it again lets the query see the group
    // row written since.
    transaction.start();
    db::Query creditRow(transaction, "SELECT IMPORTORATA, NUMERODOCUMENTO, TIPODOC FROM EDITASCA WHERE CODICEINTERNO = :K");
    creditRow.setParam("K", int64_t(credit));
    ASSERT_TRUE(creditRow.open());
    EXPECT_DOUBLE_EQ(creditRow.field(0).asDouble(), 150) << "credit notes exceeding the invoices";
    EXPECT_EQ(creditRow.field(1).asString(), "55*");
    EXPECT_EQ(creditRow.field(2).asInt(), 1);
}

TEST_F(DueDateModuleTest, BankReceiptChecks)
{
    ArrayOfSegnalazioniScad findings;
    // Bank 1 exists and no instalment is passed, so only the missing company data can raise this
    // error.
    EXPECT_THROW(dm->CheckRiBa(1, 9, {}, findings), ErroreOperazione) << "company data missing";
    // With the company data filled in, the check gets as far as the bank, and code 5 is refused by
    // name.
    for (const char* key : {"FTE_RagSocCedente", "FTE_IndirizzoCedente", "FTE_CapCedente", "FTE_CittaCedente",
                            "FTE_ProvinciaCedente", "FTE_PICedente"})
        fixture.session().SettaValoreTabX(key, "x", false);
    try {
        dm->CheckRiBa(5, 9, {}, findings);
        FAIL();
    } catch (const ErroreOperazione& error) {
        EXPECT_EQ(error.message(), "Attenzione: Codice ns. banca \"5\" non trovato");
    }
    // Each row has its own defect: an ABI code of four digits is only a warning, one of six digits
    // and an empty CAB block the file, then come a customer without tax identifiers and a customer
    // code that matches nobody.
    editRow(201, "0001", "1", 0, 10, "5428");
    editRow(202, "0001", "2", 0, 10, "054281", "");
    editRow(203, "0002", "3", 0, 10);
    editRow(204, "", "4", 0, 10);
    dm->CheckRiBa(1, 9, {201, 202, 203, 204}, findings);
    QStringList texts;
    QStringList layout;
    // Findings about the file layout are kept apart from those about the instalments, so each list
    // can be compared on its own. The suffix records whether a finding blocks the export.
    for (const TSegnalazioniScad& f : findings)
        (f.tracciato ? layout : texts) << f.messaggio + (f.bloccante ? " [B]" : " [W]");
    EXPECT_EQ(texts, (QStringList{"Codice ABI \"5428\" incompleto [W]", "Codice ABI \"054281\" errato [B]",
                                  "Codice CAB mancante [B]", "Codice cliente \"0002\" privo di identificativi fiscali [B]",
                                  "Codice cliente \"\" non trovato in anagrafica [B]"}));
    // an archive on the old defaults is told what they move off the standard
    // layout, never refused for it
    ASSERT_EQ(layout.size(), 3) << layout.join('\n').toStdString();
    EXPECT_TRUE(layout[0].startsWith("Impostazione RIBA_SeparatoreDecimali = 0:") && layout[0].endsWith(" [W]"));
    // With the settings of a new archive and a SIA code the layout warnings disappear. The
    // findings of the previous call must be gone from the vector too, while row 201 may still give
    // its own ABI warning.
    for (const auto& [nome, valore] : ImpostazioniRiba::perNuovoArchivio())
        fixture.session().SettaValoreTabX(nome, valore, false);
    fixture.session().SettaValoreTabX("RIBA_CodiceSIACliente", "A1234", false);
    dm->CheckRiBa(1, 9, {201}, findings);
    EXPECT_TRUE(std::none_of(findings.begin(), findings.end(), [](const TSegnalazioniScad& f) { return f.tracciato; }));
}

TEST_F(DueDateModuleTest, BankDataDiscrepancies)
{
    // Row 301 agrees with customer 0001 and gives no finding. Row 302 differs in bank name and ABI
    // but has the same CAB, hence two messages and not three. Row 303 has no customer to compare
    // with and gives a single message.
    editRow(301, "0001", "1", 0, 10);
    editRow(302, "0001", "2", 0, 10, "03069", "11101", "Altra banca");
    editRow(303, "9999", "3", 0, 10);
    ArrayOfSegnalazioniScad findings;
    dm->CheckDiscrepanzeDatiBancari(9, {301, 302, 303}, findings);
    QStringList texts;
    for (const TSegnalazioniScad& f : findings)
        texts << f.messaggio;
    // The customer's bank was inserted with a plain apostrophe, yet it is compared and shown with
    // the accent; otherwise row 301 would be reported as different.
    EXPECT_EQ(texts, (QStringList{QString::fromUtf8("Descrizione banca diversa tra la scadenza (\"Altra banca\") e l'anagrafica "
                                                    "cliente (\"Banca dell´Adriatico\")"),
                                  "Codice ABI diverso tra la scadenza (\"03069\") e l'anagrafica cliente (\"05428\")",
                                  "Cliente \"9999\" non codificato"}));
}

TEST_F(DueDateModuleTest, LocksAndTitles)
{
    exec("INSERT INTO SCADCLI (CODICEINTERNO, NUMERODOCUMENTO) VALUES (1, '1')");
    exec("INSERT INTO INTSCAC (ID, TITOLO) VALUES (4, 'Ri.Ba. di marzo')");
    // Declared before the second session, which holds a pointer to it, so that it is destroyed
    // after it.
    ScriptedMessageService quiet;
    // A second session on the same archive file plays another user, since a lock can only be
    // tested between two of them.
    TTabXForm other(0, SessionEnvironment{fixture.hostFolder(), &quiet});
    other.Inserisci("SFT", "Archivio", "1", {}, {}, {}, {}, fixture.archive().path(), {});
    other.ConnettiDatabase1("Archivio");
    TDataModuleScadPagF second(other);
    // With true the call tries to take the lock and tells whether it succeeded; with false it
    // gives it back. The second module fails while the first holds the instalment and succeeds
    // right after the release.
    EXPECT_TRUE(dm->CheckLockScadCli("1", true));
    EXPECT_FALSE(second.CheckLockScadCli("1", true));
    EXPECT_TRUE(dm->CheckLockScadCli("1", false));
    EXPECT_TRUE(second.CheckLockScadCli("1", true));
    EXPECT_EQ(dm->IDIntScaC("Ri.Ba. di marzo"), 4);
    // Zero means that no saved query has this title.
    EXPECT_EQ(dm->IDIntScaC("nessuna"), 0);
}

TEST_F(DueDateModuleTest, StoredInstalmentsOfADocument)
{
    // Key 11 is stored before key 10 but has the higher instalment number. The load must return 10
    // first, so the order of insertion does not count.
    exec("INSERT INTO SCADCLI (CODICEINTERNO, DATADOCUMENTO, NUMERODOCUMENTO, LINEADOCUMENTO, NUMERORATA, IMPORTORATA, PAGATO, "
         "ID_GIRO_EFFETTO_A_BANCA) VALUES (11, '2026-03-01', '9', 'NO LINEA', 2, 50, 1, 77)");
    exec("INSERT INTO SCADCLI (CODICEINTERNO, DATADOCUMENTO, NUMERODOCUMENTO, LINEADOCUMENTO, NUMERORATA, IMPORTORATA) "
         "VALUES (10, '2026-03-01', '9', 'A', 1, 50)");
    exec("INSERT INTO SCADFOR (CODICEINTERNO, DATADOCUMENTO, NUMERODOCUMENTO, LINEADOCUMENTO, NUMERORATA, CODICEPERSONA) "
         "VALUES (12, '2026-03-01', '9', 'NO LINEA', 1, 'F1')");
    ArrayOfScadenze loaded;
    // With line A the load takes the instalments of that line and also those stored as NO LINEA,
    // hence two rows.
    dm->CaricaScadCliDocumento("01/03/2026", "9", "A", loaded);
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0].CODICEINTERNO, 10);
    EXPECT_EQ(loaded[1].PAGATO, 1);
    EXPECT_EQ(loaded[1].ID_GIRO_EFFETTO_A_BANCA, 77);
    dm->CaricaScadCliDocumento("01/03/2026", "9", "", loaded);
    EXPECT_EQ(loaded.size(), 1u) << "without a line only NO LINEA";
    // The same date and number exist in SCADFOR for F1 only; asking for F2 must find nothing and
    // empty the vector.
    dm->CaricaScadForDocumento("01/03/2026", "9", "", "F2", loaded);
    EXPECT_TRUE(loaded.empty()) << "supplier document numbers are per supplier";
    dm->CaricaScadForDocumento("01/03/2026", "9", "", "F1", loaded);
    EXPECT_EQ(loaded.size(), 1u);
}

TEST(InsDataFormTest, AsksForADate)
{
    // InserisciData does not return until its window closes, so the timer is set before the call
    // and does its work while the window is open.
    QTimer::singleShot(100, [] {
        auto* form = qobject_cast<TInsDataForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->windowTitle(), "Data");
        EXPECT_EQ(form->EditData->text(), "05/03/2026");
        form->EditData->clear();
        // The digits are typed without separators and with a two-digit year: 07, 04 and 26 must
        // come back as 7 April 2026.
        QTest::keyClicks(form->EditData, "0704");
        QTest::keyClicks(form->EditData, "26");
        form->ButtonOk->click();
    });
    // The date goes both ways: it fills the field when the window opens and holds the answer once
    // the window is confirmed.
    QDate date(2026, 3, 5);
    EXPECT_TRUE(InserisciData("Data", "Data di pagamento", date));
    EXPECT_EQ(date, QDate(2026, 4, 7));
}

// --- the schedule of one document -------------------------------------------

namespace {

// An invoice of customer 0001 dated 31 January 2026 with payment 3, 1000 net plus 220 of VAT. An
// empty line is the usual case and is stored as NO LINEA.
TScadPagInfo fatturaCliente(const QString& numero, const QString& linea = {})
{
    TScadPagInfo documento;
    documento.tipo = TScadPagInfo::Tipo::DocumentoCliente;
    documento.DATADOCUMENTO = QDate(2026, 1, 31);
    documento.NUMERODOCUMENTO = numero;
    documento.LINEADOCUMENTO = linea;
    documento.CODICEPERSONA = "0001";
    documento.CODICEPAGAMENTO = 3;
    documento.totaleDocumento = 1220;
    documento.totaleIva = 220;
    return documento;
}

} // namespace

TEST_F(DueDateModuleTest, DocumentScheduleGeneratesEditsAndReplacesItsInstalments)
{
    ScadenzeDocumento scheda(*dm, fatturaCliente("D'12"));
    scheda.carica();
    ASSERT_TRUE(scheda.rate().empty());
    // An empty optional means success; otherwise genera returns the text to show the user. The
    // second call is refused and leaves the three instalments as they are.
    EXPECT_EQ(scheda.genera(1), std::nullopt);
    ASSERT_EQ(scheda.rate().size(), 3u);
    EXPECT_EQ(scheda.genera(1), QString("Per eseguire la generazione automatica non devono essere già presenti delle scadenze"));
    // The new row takes the next number but has neither date nor amount. rigaIncompleta reports
    // one thing at a time, the date before the amount, and returns nothing once both are set.
    scheda.aggiungi();
    EXPECT_EQ(scheda.rate().back().NUMERORATA, 4);
    EXPECT_EQ(scheda.rigaIncompleta(), QString("Attenzione: tutte le scadenze devono avere la data"));
    scheda.rate().back().DATASCADENZA = QDate(2026, 6, 30);
    EXPECT_EQ(scheda.rigaIncompleta(), QString("Attenzione: tutte le scadenze devono avere un importo"));
    scheda.rate().back().IMPORTORATA = 10;
    EXPECT_EQ(scheda.rigaIncompleta(), std::nullopt);
    // The index counts from zero. The remaining rows are renumbered without gaps, so the row added
    // by hand goes from 4 to 3.
    scheda.elimina(1);   // the second of four: the others become 1, 2, 3
    std::vector<int> numeri;
    for (const TScadenza& rata : scheda.rate())
        numeri.push_back(rata.NUMERORATA);
    EXPECT_EQ(numeri, (std::vector<int>{1, 2, 3}));
    scheda.memorizza({"X", "IT60X0542811101000000123456", {}, false});

    // the number with its apostrophe stored as the module stores texts, the
    // series as "NO LINEA", three instalments that know they are three
    EXPECT_EQ(testing_support::value(fixture.archive().database(),
                                     "SELECT COUNT(*) || ';' || MIN(TOTALERATE) || ';' || MIN(LINEADOCUMENTO) || ';' || MIN(CIN) "
                                     "FROM SCADCLI WHERE NUMERODOCUMENTO = 'D´12'"),
              "3;3;NO LINEA;X");
    ScadenzeDocumento riletta(*dm, fatturaCliente("D'12"));
    riletta.carica();
    EXPECT_EQ(riletta.rate().size(), 0u) << "the typed apostrophe is not the stored accent";
    ScadenzeDocumento comeArchiviata(*dm, fatturaCliente("D´12"));
    comeArchiviata.carica();
    ASSERT_EQ(comeArchiviata.rate().size(), 3u);
    // The third stored row is the one added by hand: its date shows that the edited rows were
    // saved, not the generated ones.
    EXPECT_EQ(comeArchiviata.rate()[2].DATASCADENZA, QDate(2026, 6, 30));
}

TEST_F(DueDateModuleTest, FailedSaveLeavesTheStoredInstalmentsAndGroupedOnesRefuseIt)
{
    ScadenzeDocumento scheda(*dm, fatturaCliente("7"));
    ASSERT_EQ(scheda.genera(1), std::nullopt);
    // This first save gives the archive a known state, and the query after it records the keys
    // along with the amounts, so that a changed key would show as well as a changed amount.
    scheda.memorizza({});
    const QString prima = testing_support::value(fixture.archive().database(),
                                                 "SELECT LIST(CODICEINTERNO || '/' || IMPORTORATA) FROM SCADCLI");
    // the second new row cannot be stored (a note longer than its column):
    // the delete that came before it is undone
    scheda.rate()[0].IMPORTORATA = 1;
    scheda.rate()[1].NOTE = QString(300, 'n');
    try {
        scheda.memorizza({});
        FAIL() << "the note cannot be stored";
    } catch (const ErroreOperazione& errore) {
        EXPECT_TRUE(errore.message().startsWith("Errore interno durante il salvataggio delle scadenze:\r")) << errore.message().toStdString();
    }
    EXPECT_EQ(testing_support::value(fixture.archive().database(), "SELECT LIST(CODICEINTERNO || '/' || IMPORTORATA) FROM SCADCLI"),
              prima);

    EXPECT_FALSE(scheda.raggruppate());
    // The flag is set in the table, not in the object, which was filled before. The answer changes
    // all the same, so raggruppate() looks at the archive and not at the rows in memory.
    exec("UPDATE SCADCLI SET RAGGRUPPATO = 1 WHERE NUMERORATA = 2");
    EXPECT_TRUE(scheda.raggruppate());
    ScadenzeDocumento altra(*dm, fatturaCliente("8"));
    EXPECT_FALSE(altra.raggruppate()) << "only the document's own instalments count";
}

TEST_F(DueDateModuleTest, OrdersAndSupplierDocumentsWriteTheirOwnTables)
{
    // Pairs each kind of document with the table it must write; customer invoices in SCADCLI are
    // covered by the tests above.
    struct Caso {
        TScadPagInfo::Tipo tipo;
        const char* tabella;
    };
    for (const Caso caso : {Caso{TScadPagInfo::Tipo::OrdineCliente, "SCADCLIO"}, Caso{TScadPagInfo::Tipo::OrdineFornitore, "SCADFORO"},
                            Caso{TScadPagInfo::Tipo::DocumentoFornitore, "SCADFOR"}}) {
        TScadPagInfo documento = fatturaCliente("9");
        documento.tipo = caso.tipo;
        ScadenzeDocumento scheda(*dm, documento);
        ASSERT_EQ(scheda.genera(0), std::nullopt);
        scheda.memorizza({});
        // The count has no condition, which works because nothing else writes to these tables in
        // this test.
        EXPECT_EQ(testing_support::value(fixture.archive().database(), QString("SELECT COUNT(*) FROM %1").arg(caso.tabella)), "3");
        ScadenzeDocumento riletta(*dm, documento);
        riletta.carica();
        EXPECT_EQ(riletta.rate().size(), 3u) << caso.tabella;
    }
}

TEST_F(DueDateModuleTest, OneInstalmentWithVatOnTheFirstIsTheWholeDocument)
{
    // One instalment with the VAT on the first: the single row is both first and last, and must be
    // 1000 + 220, with the VAT counted once.
    exec("INSERT INTO PAGAMENT (CODICE, DESCRIZIONE, DECORRENZA, NUMERORATE, DIFFGGRATA1DADECORR, INTERVALLOMESITRARATE, "
         "IVASUPRIMARATA) VALUES (4, 'Rimessa 30 gg', 0, 1, 30, 1, 1)");
    TScadPagInfo documento = fatturaCliente("21");
    documento.CODICEPAGAMENTO = 4;
    ScadenzeDocumento scheda(*dm, documento);
    ASSERT_EQ(scheda.genera(0), std::nullopt);
    ASSERT_EQ(scheda.rate().size(), 1u);
    EXPECT_DOUBLE_EQ(scheda.rate()[0].IMPORTORATA, 1220);
    TScadPagInfo sconosciuto = fatturaCliente("22");
    sconosciuto.CODICEPAGAMENTO = 99;
    ScadenzeDocumento senzaTermini(*dm, sconosciuto);
    // The module raises an error for payment 99, and genera hands back its text as a return value.
    EXPECT_EQ(senzaTermini.genera(0), QString("Pagamento 99 non riconosciuto"));
    EXPECT_TRUE(senzaTermini.rate().empty()) << "a generation error adds nothing";
}
