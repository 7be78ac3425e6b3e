/*
 * Exercises TDataModulePraxet's calls into an external shared library, driven by rows of
 * CHIAMATEESTERNE that tie a numeric id to a status, a library file and a function name. The
 * fixture copies a helper library into a temporary directory, points an environment variable at
 * that directory, commits the rows and then builds the module. The tests check which ids count as
 * enabled, what the wrappers return and which messages the session's message service records. A
 * failing call has to give an empty or false result together with one error text.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "company/datamodulepraxet.h"
#include "db/query.h"
#include "db/transaction.h"
#include "support/testsession.h"

using Kind = ScriptedMessageService::Kind;

class OutsideFunctionsTest : public ::testing::Test {
protected:
    // Declaration order matters: company is destroyed first, before the library directory and the
    // session it was built on.
    testing_support::TestSession fixture;
    QTemporaryDir libraries;
    std::unique_ptr<TDataModulePraxet> company;

    void SetUp() override
    {
        // The variable belongs to the whole process, so TearDown removes it again for the tests
        // that follow.
        qputenv("VARTEM_CARTELLA_LIBRERIE", QFile::encodeName(libraries.path()));
        ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + "/../lib/libfunzioni_esterne.so",
                                libraries.filePath("libcontabilita.so")));
        // Id 1 is disabled by its status 0, id 8 is enabled without a function name, and id 10
        // names a function that the library does not have.
        const std::vector<std::tuple<int, const char*, const char*, const char*>> rows = {
            {5, "1", "libcontabilita.so", "RicercaPagamento"}, {6, "1", "libcontabilita.so", "Decodifica"},
            {7, "1", "libcontabilita.so", "RicercaNulla"},     {8, "1", "libcontabilita.so", ""},
            {9, "1", "libcontabilita.so", "ProponiConto"},     {10, "1", "libcontabilita.so", "Manca"},
            {27, "1", "libcontabilita.so", "VerificaConto"},   {1, "0", "../libcontabilita.so", "X"},
        };
        db::Transaction transaction(fixture.archive().database());
        for (const auto& [id, status, library, function] : rows)
            db::Query::exec(transaction, "INSERT INTO CHIAMATEESTERNE (ID, STATUS, NOMEDLL, NOMEFUNZIONE) VALUES (:I, :S, :L, :F)",
                            {{"I", int64_t(id)}, {"S", QString(status)}, {"L", QString(library)}, {"F", db::textOrNull(function)}});
        transaction.commit();
        // A transaction begun before the commit may still read an older snapshot; restarting it
        // lets the session see the rows.
        fixture.session().IBTransaction1().restart();
        company = std::make_unique<TDataModulePraxet>(fixture.session());
    }
    void TearDown() override { qunsetenv("VARTEM_CARTELLA_LIBRERIE"); }

    // Repoints an existing row while company stays the same object, so the next call has to follow
    // the new row and not one remembered from before.
    void setFunction(int id, const QString& library, const QString& function)
    {
        db::Transaction transaction(fixture.archive().database());
        db::Query::exec(transaction, "UPDATE CHIAMATEESTERNE SET NOMEDLL = :L, NOMEFUNZIONE = :F WHERE ID = :I",
                        {{"I", int64_t(id)}, {"L", library}, {"F", function}});
        transaction.commit();
        fixture.session().IBTransaction1().restart();
    }
};

TEST_F(OutsideFunctionsTest, EnabledFunctionsAndTheirNames)
{
    EXPECT_TRUE(company->FunzioneEsternaAbilitata(5));
    EXPECT_FALSE(company->FunzioneEsternaAbilitata(1));
    // An id without a row counts as disabled, just like status 0.
    EXPECT_FALSE(company->FunzioneEsternaAbilitata(99));
    QString library, function;
    EXPECT_TRUE(company->GestisciFunzioneEsterna(5, library, function));
    EXPECT_EQ(function, "RicercaPagamento");
    EXPECT_TRUE(company->FunzioneEsternaAbilitata(8)) << "enabled with an empty function name";
    EXPECT_FALSE(company->GestisciFunzioneEsterna(8, library, function));
    // An empty function name means there is nothing to call, so no error is recorded, unlike a
    // name that is looked up and not found.
    EXPECT_EQ(company->DecodificaDescrizionePContiEst("05001000001"), "") << "empty, and silent";
    EXPECT_TRUE(fixture.messages().entries().empty());

    EXPECT_TRUE(company->UsaFunzioneEsterna(5));
    // The setting wins over the table: row 5 is still enabled, yet the answer turns to false.
    fixture.session().SettaValoreTabX("ModoContabScad", "1", false);
    EXPECT_FALSE(company->UsaFunzioneEsterna(5)) << "accounts kept in this archive";
}

TEST_F(OutsideFunctionsTest, EachSignatureIsCalledWithItsBuffer)
{
    EXPECT_EQ(company->RicercaPagamentEst("3"), "PAG9");
    EXPECT_EQ(company->DecodificaDescrizionePagamentEst("3"), "Descrizione di 3 per 1");
    EXPECT_EQ(company->RicercaPContiEst("05001"), "") << "a search answering 0 leaves the code as it was";
    // The result is 12 characters long, filled with X to its end; the supplier's variant differs
    // in its first letter.
    EXPECT_EQ(company->ImpostaPContiCliEst("", "12"), "C050012XXXXX") << "the whole buffer, never more";
    EXPECT_EQ(company->ImpostaPContiForEst("", "12"), "F050012XXXXX");
    // Refusing an account is an ordinary answer, not a failure, so the message list stays empty.
    EXPECT_TRUE(company->VerificaDelPContiCliEst("05001000001"));
    EXPECT_FALSE(company->VerificaDelPContiForEst("05001000001"));
    EXPECT_TRUE(fixture.messages().entries().empty());
}

TEST_F(OutsideFunctionsTest, FailuresAreShownAndGiveEmptyResults)
{
    EXPECT_EQ(company->NormalizzaPContiEst("1.2.3"), "");
    EXPECT_EQ(fixture.messages().texts(Kind::Error), QStringList{"Non trovata funzione Manca nel file libcontabilita.so"});

    // The message list is compared whole, so it is emptied before each new failure.
    fixture.messages().clear();
    // The message joins a heading for the operation, a blank line and the text of the failure
    // raised in the external function.
    setFunction(27, "libcontabilita.so", "VerificaEccezione");
    EXPECT_FALSE(company->VerificaDelPContiCliEst("05001000001"));
    EXPECT_EQ(fixture.messages().texts(Kind::Error),
              QStringList{"Errore nell'accesso alla DLL esterna per la verifica del conto cliente\n\n"
                          "conto bloccato dal gestionale esterno"});

    fixture.messages().clear();
    setFunction(5, "libnessuna.so", "RicercaPagamento");
    EXPECT_EQ(company->RicercaPagamentEst("3"), "");
    EXPECT_EQ(fixture.messages().texts(Kind::Error), QStringList{"Non trovato il file libnessuna.so"});

    fixture.messages().clear();
    // A file with this base name does exist in the library directory, so dropping the path would
    // make the call succeed; the message quotes the name as stored.
    setFunction(5, "/tmp/libcontabilita.so", "RicercaPagamento");
    EXPECT_EQ(company->RicercaPagamentEst("3"), "");
    EXPECT_EQ(fixture.messages().texts(Kind::Error), QStringList{"Non trovato il file /tmp/libcontabilita.so"})
        << "a library is never loaded from a path the data names";
}
