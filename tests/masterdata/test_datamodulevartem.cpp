#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include "db/query.h"
#include "db/transaction.h"
#include "masterdata/core/datamodulevartem.h"
#include "masterdata/windows/nuovocliforform.h"
#include "support/testsession.h"

using Soggetto = TDataModuleVartem::Soggetto;
using Kind = ScriptedMessageService::Kind;

// The data module is built from the session during member initialisation, so fixture has to stay
// declared above it.
class DataModuleTest : public ::testing::Test {
protected:
    testing_support::TestSession fixture;
    TDataModuleVartem dataModule{fixture.session()};

    void insert(const QString& table, const QStringList& codes)
    {
        if (codes.isEmpty())
            return;
        db::Transaction transaction(fixture.archive().database());
        // A table name cannot be a bound parameter, so it is joined into the text, while the code
        // is bound as :C.
        for (const QString& code : codes)
            db::Query::exec(transaction, "INSERT INTO " + table + " (CODICE, RAGSOC) VALUES (:C, 'Prova')", {{"C", code}});
        // The commit has to come before the refresh, since a new snapshot shows committed rows
        // only.
        transaction.commit();
        refreshSession();
    }
    // The session reads a snapshot: show it what the fixture wrote.
    void refreshSession() { fixture.session().IBTransaction1().restart(); }
    // A failed ASSERT leaves just this helper: the test is marked as failed but carries on.
    void set(const QString& name, const QString& value) { ASSERT_TRUE(dataModule.SettaValoreTabX(name, value, false)); }
};

// The range number picks the settings whose names end in that digit, such as InizioRangeClienti1
// for 1. The cases with range 0 set no limits.
struct ProposalCase {
    const char* name;
    Soggetto soggetto;
    QStringList codes;
    std::vector<std::pair<QString, QString>> settings;
    int range;
    const char* expected;
};

// GoogleTest finds this by argument type, so it must stay in the namespace of ProposalCase.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const ProposalCase& c, std::ostream* os)
{
    *os << c.name;
}

class CodeProposalTest : public DataModuleTest, public ::testing::WithParamInterface<ProposalCase> {};

TEST_P(CodeProposalTest, ProposesTheNextFreeCode)
{
    const ProposalCase& c = GetParam();
    // Each case gets a fresh fixture, so the codes of one case do not affect the maximum found in
    // another.
    insert(TDataModuleVartem::tabella(c.soggetto), c.codes);
    for (const auto& [name, value] : c.settings)
        set(name, value);
    EXPECT_EQ(dataModule.NuovoCodiceTipo(c.soggetto, c.range), QString::fromLatin1(c.expected));
}

// The usual step is highest code plus one, padded to four characters: 0041 gives 0042. With limits
// 1000 to 1999, code 2500 is left out and 1007 gives 1008. After 9999 the sum is 10000, which
// customers cut to 1000 and suppliers keep whole. In quick mode 01000 is skipped for having five
// characters, so 0099 gives 0100; otherwise 1000 gives 1001.
INSTANTIATE_TEST_SUITE_P(
    Cases, CodeProposalTest,
    ::testing::Values(
        ProposalCase{"first customer", Soggetto::Cliente, {}, {}, 0, "0001"},
        ProposalCase{"after 0041", Soggetto::Cliente, {"0040", "0041"}, {}, 0, "0042"},
        ProposalCase{"underscore ignored", Soggetto::Cliente, {"0005", "A_01"}, {}, 0, "0006"},
        ProposalCase{"width 6", Soggetto::Cliente, {"000017"}, {{"CaratteriRiempimentoClienti", "6"}}, 0, "000018"},
        ProposalCase{"width not a number", Soggetto::Cliente, {}, {{"CaratteriRiempimentoClienti", "x"}}, 0, "0001"},
        ProposalCase{"empty range starts at its start", Soggetto::Cliente, {"0001"},
                     {{"InizioRangeClienti1", "1000"}, {"FineRangeClienti1", "1999"}}, 1, "1000"},
        ProposalCase{"range continues", Soggetto::Cliente, {"1000", "1007", "2500"},
                     {{"InizioRangeClienti1", "1000"}, {"FineRangeClienti1", "1999"}}, 1, "1008"},
        ProposalCase{"full customer range cut to width", Soggetto::Cliente, {"9999"}, {}, 0, "1000"},
        ProposalCase{"full supplier range grows", Soggetto::Fornitore, {"9999"}, {}, 0, "10000"},
        ProposalCase{"supplier range start", Soggetto::Fornitore, {},
                     {{"InizioRangeFornitori2", "500"}, {"FineRangeFornitori2", "899"}}, 2, "0500"},
        ProposalCase{"supplier non-numeric maximum", Soggetto::Fornitore, {"00AB"}, {}, 0, "0000"},
        ProposalCase{"quick mode counts only the width", Soggetto::Cliente, {"0099", "01000"},
                     {{"ModoRapidoCarRiempiCliFor", "1"}}, 0, "0100"},
        ProposalCase{"without quick mode", Soggetto::Cliente, {"0099", "01000"}, {}, 0, "1001"}));

TEST_F(DataModuleTest, NonNumericCustomerRangeStartIsAConversionError)
{
    set("InizioRangeClienti1", "AAA");
    set("FineRangeClienti1", "ZZZ");
    // Customers and suppliers differ here: a customer range start that is not a number throws,
    // while the supplier maximum 00AB above yields 0000.
    EXPECT_THROW(dataModule.NuovoCodiceClienteTipo(1), std::runtime_error);
}

TEST_F(DataModuleTest, CodesInUse)
{
    insert("CLIENTI", {"0001"});
    insert("FORNITO", {"F1"});
    EXPECT_TRUE(dataModule.CodiceClienteGiaInUso("0001"));
    EXPECT_FALSE(dataModule.CodiceClienteGiaInUso("0002"));
    // The code must be treated as plain data. Pasted into the statement, its OR would hold for
    // every row and the answer would be true.
    EXPECT_FALSE(dataModule.CodiceClienteGiaInUso("0001' OR '1'='1"));
    EXPECT_TRUE(dataModule.CodiceFornitoreGiaInUso("F1"));
    // 0001 exists among the customers, so this shows that suppliers are looked up in their own
    // table.
    EXPECT_FALSE(dataModule.CodiceFornitoreGiaInUso("0001"));
}

TEST_F(DataModuleTest, BankLinkedFromAbiAndCab)
{
    insert("CLIENTI", {"0001"});
    db::Transaction transaction(fixture.archive().database());
    db::Query::exec(transaction, "INSERT INTO BANCHE (CODICE, DESCRIZIONE, CODICEBANCAABI, CODICESPORTELLOCAB) "
                                 "VALUES (4, 'Banca dell''Adriatico', '05428', '11101')");
    transaction.commit();
    refreshSession();

    // No bank has this pair of codes, so the customer's bank must stay null, and without a
    // message.
    dataModule.AgganciaBancaDaAbiECab("0001", "03069", "CLIENTI", "01600");
    transaction.start();
    EXPECT_FALSE(db::Query::selectValue(transaction, "SELECT CODICEBANCA FROM CLIENTI WHERE CODICE = '0001'").isValid());
    transaction.commit();

    dataModule.AgganciaBancaDaAbiECab("0001", "05428", "CLIENTI", "11101");
    // Started again after the call, so that this transaction sees what the module has just
    // written.
    transaction.start();
    EXPECT_EQ(db::Query::selectValue(transaction, "SELECT CODICEBANCA FROM CLIENTI WHERE CODICE = '0001'").toInt(), 4);
    // The doubled quote in the INSERT stores a single apostrophe, which the link writes to the
    // customer as an acute accent.
    EXPECT_EQ(db::Query::selectValue(transaction, "SELECT DESCRIZIONEBANCA FROM CLIENTI WHERE CODICE = '0001'").toString(),
              QString::fromUtf8("Banca dell´Adriatico"));
    transaction.commit();
    EXPECT_TRUE(fixture.messages().entries().empty());
}

TEST_F(DataModuleTest, FailedBankLinkWritesTheStatementFile)
{
    insert("FORNITO", {"F1"});
    db::Transaction transaction(fixture.archive().database());
    db::Query::exec(transaction, "INSERT INTO BANCHE (CODICE, DESCRIZIONE, CODICEBANCAABI, CODICESPORTELLOCAB) "
                                 "VALUES (4, 'Banca', '05428', '11101')");
    transaction.commit();
    refreshSession();
    // another user holds the supplier's row
    db::Transaction holder(fixture.archive().database(), db::TransactionOptions::fromMask(132));
    // The update changes no value, but while it is uncommitted it holds the row. The holder stays
    // open during the call, so the module's own update has to fail.
    db::Query::exec(holder, "UPDATE FORNITO SET CODICE = CODICE WHERE CODICE = 'F1'");

    QTemporaryDir folder;
    const QString previous = QDir::currentPath();
    // The statement file goes to the current folder, which is shared by the whole process. It is
    // restored before the checks, because a failed ASSERT would leave the test early.
    QDir::setCurrent(folder.path());
    dataModule.AgganciaBancaDaAbiECab("F1", "05428", "FORNITO", "11101");
    QDir::setCurrent(previous);

    EXPECT_EQ(fixture.messages().texts(Kind::Error),
              QStringList{"Errore nell'associazione della banca per il fornitore F1, verifica il file DMVartem.sql"});
    // The path is built from the temporary folder, as the current folder is already the old one
    // again.
    QFile dump(QDir(folder.path()).filePath("DMVartem.sql"));
    ASSERT_TRUE(dump.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromLatin1(dump.readAll()), "UPDATE FORNITO SET CODICEBANCA=4,DESCRIZIONEBANCA='Banca' WHERE CODICE='F1'");
}

// ValoreTag is static, so no session is needed. The sample holds names contained in others, CAP in
// DCAP1 and INFO1 in INFO10, so a match has to cover the whole tag.
TEST(ValoreTagTest, ReadsTheTextBetweenItsTags)
{
    const QString copied = "<CAP>40121</CAP><DCAP1>00184</DCAP1><INFO1>uno</INFO1><INFO10>dieci</INFO10>";
    EXPECT_EQ(TDataModuleVartem::ValoreTag(copied, "CAP"), "40121");
    EXPECT_EQ(TDataModuleVartem::ValoreTag(copied, "DCAP1"), "00184");
    EXPECT_EQ(TDataModuleVartem::ValoreTag(copied, "INFO1"), "uno");
    EXPECT_EQ(TDataModuleVartem::ValoreTag(copied, "INFO10"), "dieci");
    EXPECT_EQ(TDataModuleVartem::ValoreTag(copied, "PI"), "");
    EXPECT_EQ(TDataModuleVartem::ValoreTag("<PI>0123", "PI"), "");
    // With no opening tag, the text starts at the fourth character, the length of <PI>, which is
    // d, and runs up to the closing tag.
    EXPECT_EQ(TDataModuleVartem::ValoreTag("abcdefgh</PI>", "PI"), "defgh") << "from the opening tag's length";

    QGuiApplication::clipboard()->setText(copied);
    EXPECT_EQ(CopiaValoreDaClipboard("INFO10"), "dieci");
}

TEST_F(DataModuleTest, FieldLookupReadsOnlyRealColumns)
{
    insert("CLIENTI", {"0001"});
    db::Transaction transaction(fixture.archive().database());
    db::Query::exec(transaction, "UPDATE CLIENTI SET PLAFOND = 1500.5, DATALETTESIVA = '2024-03-05' WHERE CODICE = '0001'");
    transaction.commit();
    refreshSession();
    // The column name is accepted in lower case too.
    EXPECT_EQ(dataModule.DecodificaCampo(Soggetto::Cliente, "0001", "ragsoc"), "Prova");
    // Numbers come back with a decimal comma and dates as day/month/year, whatever the form in the
    // database.
    EXPECT_EQ(dataModule.DecodificaCampo(Soggetto::Cliente, "0001", "PLAFOND"), "1500,5");
    EXPECT_EQ(dataModule.DecodificaCampo(Soggetto::Cliente, "0001", "DATALETTESIVA"), "05/03/2024");
    EXPECT_EQ(dataModule.DecodificaCampo(Soggetto::Cliente, "9999", "RAGSOC"), "");
    EXPECT_EQ(dataModule.DecodificaCampo(Soggetto::Cliente, "0001", "NESSUNA"), "");
    // The whole string has to be the name of a column. This one begins with a real name, yet gives
    // an empty result, just like an unknown column or code.
    EXPECT_EQ(dataModule.DecodificaCampo(Soggetto::Cliente, "0001", "RAGSOC FROM CLIENTI --"), "");
    EXPECT_EQ(dataModule.DecodificaCampo(Soggetto::Fornitore, "0001", "RAGSOC"), "");
}

TEST_F(DataModuleTest, NewCodeDialogChecksTheRangeAndRemembersTheChoice)
{
    // 0001 lies outside the range 1000 to 1999 set below, so 1500 is the highest code in it and
    // 1501 the next.
    insert("CLIENTI", {"0001", "1500"});
    set("NomeRangeClienti1", "Italia");
    set("InizioRangeClienti1", "1000");
    set("FineRangeClienti1", "1999");
    {
        TNuovoCliForForm dialog(dataModule, Soggetto::Cliente, true);
        EXPECT_EQ(dialog.windowTitle(), "Nuovo");
        EXPECT_EQ(dialog.radioRange(1)->text(), "Italia");
        // Range 2 has no name in the settings, so its button shows a default caption.
        EXPECT_EQ(dialog.radioRange(2)->text(), "Range 2");
        EXPECT_TRUE(dialog.radioRange(0)->isChecked());
        dialog.selezionaRange(2);
        // Range 2 has no limits either, so Ok gives a warning and does not accept. The same dialog
        // can then be used with another range.
        dialog.ButtonOk->click();
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(fixture.messages().texts(Kind::Warning),
                  QStringList{QString::fromUtf8("Attenzione\rIl Range 2 non è configurato correttamente")});
        dialog.selezionaRange(1);
        dialog.ButtonOk->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.codice(), "1501");
        EXPECT_FALSE(dialog.nuovoDaPartitaIva());
    }
    EXPECT_EQ(dataModule.ValoreTabX("RangeDefaultCli", true), "1");
    // A new dialog starts on the range stored by the accepted one. Suppliers do not share that
    // choice and still start on range 0.
    TNuovoCliForForm again(dataModule, Soggetto::Cliente, false);
    EXPECT_TRUE(again.radioRange(1)->isChecked());
    TNuovoCliForForm suppliers(dataModule, Soggetto::Fornitore, false);
    EXPECT_TRUE(suppliers.radioRange(0)->isChecked());
}
