#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "db/catalog.h"
#include "db/database.h"
#include "db/query.h"
#include "db/transaction.h"
#include "session/core/posizioneform.h"
#include "session/core/scriptedmessageservice.h"
#include "session/core/tabxform.h"
#include "support/testarchive.h"

using Kind = ScriptedMessageService::Kind;

class SessionTest : public ::testing::Test {
protected:
    QTemporaryDir base;
    // Sessions receive the address of this object. They are created inside the test bodies, so
    // they are gone before the fixture members are destroyed.
    ScriptedMessageService messages;
    testing_support::TestArchive archive;

    // Sessions made by the same test share the base folder, so a later one finds the user database
    // left by an earlier one.
    std::unique_ptr<TTabXForm> newSession()
    {
        return std::make_unique<TTabXForm>(0, SessionEnvironment{base.path(), &messages});
    }

    // Writes through the session's own user database connection and commits, so that a later
    // SetUserPerNum finds the row. The profile is a ParamValue so that a test can store NULL as
    // well as a number.
    static void addUser(TTabXForm& session, const QString& code, const QString& name, const QString& company,
                        const db::ParamValue& profile)
    {
        db::Transaction transaction(session.IBDatabaseUser());
        db::Query::exec(transaction,
                        "INSERT INTO UTENTI (CODICE, NOMEUTENTE, PWDUTENTE, DITTA, PROFILOSICUREZZA) "
                        "VALUES (:C, :N, 'segreta', :D, :P)",
                        {{"C", code}, {"N", name}, {"D", company}, {"P", profile}});
        transaction.commit();
    }

    std::unique_ptr<TTabXForm> connectedSession(int user = 7)
    {
        auto session = newSession();
        // The row is for user 7 whatever number is passed; another number gives a session whose
        // user has no row.
        addUser(*session, "7", "Mario", "Ditta Demo", int64_t(100));
        session->SetUserPerNum(user);
        // The path is filed under the user's number and the name Archivio, the same name
        // ConnettiDatabase1 is given next.
        session->Inserisci("SFT", "Archivio", QString::number(user), "", "", "", "", archive.path(), "");
        session->ConnettiDatabase1("Archivio");
        // Drops the messages of the set-up, such as the one about creating the user database, so
        // tests start from an empty list.
        messages.clear();
        return session;
    }
};

TEST_F(SessionTest, FirstSessionCreatesTheUserDatabaseAndTabScript)
{
    auto first = newSession();
    EXPECT_TRUE(QFile::exists(base.filePath("user/user.fdb")));
    EXPECT_EQ(messages.texts(), QStringList{"Effettuata creazione data base"});
    db::Transaction transaction(first->IBDatabaseUser());
    EXPECT_TRUE(db::catalog::relationExists(transaction, "TABSCRIPT"));
    EXPECT_EQ(db::catalog::primaryKeyColumns(transaction, "TABSCRIPT"),
              (QStringList{"PROGETTO", "SCRIPTFORM", "CONTESTO", "UTENTE"}));
    transaction.commit();
    // The first session ends before the second opens the same file. The second finds user.fdb in
    // place and must therefore say nothing.
    first.reset();

    messages.clear();
    auto second = newSession();
    EXPECT_TRUE(messages.entries().empty());
}

TEST_F(SessionTest, UserNameCompanyAndSecurityProfile)
{
    auto session = newSession();
    addUser(*session, "7", "Mario", "Ditta Demo", int64_t(101));
    addUser(*session, "8", "Lucia", "Ditta Due", db::nullValue());

    // The result is false although the user exists and the name is loaded, so it must not be read
    // as a sign of failure.
    EXPECT_FALSE(session->SetUserPerNum(7));
    EXPECT_EQ(session->GetNomeUser(), "Mario");
    EXPECT_EQ(session->ditta(), "Ditta Demo");
    EXPECT_EQ(session->captionSuffix(), " - Utente: Mario - Ditta: Ditta Demo");
    EXPECT_EQ(session->ProfiloSicurezzaUtente(), 101);

    session->SetUserPerNum(8);
    EXPECT_EQ(session->ProfiloSicurezzaUtente(), 0) << "an empty profile reads as 0";

    session->SetUserPerNum(99);
    // An unknown number is kept as the current user, but name, company and profile are emptied, so
    // nothing of user 8 remains.
    EXPECT_EQ(session->GetNumUser(), 99);
    EXPECT_EQ(session->GetNomeUser(), "");
    EXPECT_EQ(session->ditta(), "");
    EXPECT_EQ(session->ProfiloSicurezzaUtente(), 0);
}

TEST_F(SessionTest, UserParametersAndTheirIniText)
{
    auto session = newSession();
    addUser(*session, "7", "Mario", "Ditta Demo", int64_t(100));
    session->SetUserPerNum(7);
    EXPECT_EQ(session->CaricaParametro("Archivio"), "");

    session->ScriviParametroZentrel("Ditta Demo", "Archivio", "/dati/demo.fdb");
    session->ScriviParametroZentrel("Ditta Demo", "Directory di lavoro", "/dati/lavoro");
    session->ScriviParametroZentrel("Altra Ditta", "Archivio", "/dati/altra.fdb");
    // Same company and parameter as the first write, so it replaces that value instead of adding a
    // row.
    session->ScriviParametroZentrel("Ditta Demo", "Archivio", "/dati/nuovo.fdb");
    session->ScriviParametroZentrel("Ditta Demo", "Vuoto", "");
    EXPECT_TRUE(messages.texts(Kind::Error).isEmpty()) << messages.texts().join("|").toStdString();

    // No company is passed: the value comes from the current user's company, Ditta Demo, and not
    // from Altra Ditta, which has a parameter of the same name.
    EXPECT_EQ(session->CaricaParametro("Archivio"), "/dati/nuovo.fdb");
    EXPECT_EQ(session->CaricaParametro("Directory di lavoro"), "/dati/lavoro");

    db::Transaction transaction(session->IBDatabaseUser());
    // The user's row also holds the parameters as one ini text. Altra Ditta comes first although
    // it was written later, so sections do not follow the order of writing.
    EXPECT_EQ(db::Query::selectValue(transaction, "SELECT ZENTREL FROM UTENTI WHERE CODICE = '7'").toString(),
              "[Altra Ditta]\nArchivio=/dati/altra.fdb\n"
              "[Ditta Demo]\nArchivio=/dati/nuovo.fdb\nDirectory di lavoro=/dati/lavoro\nVuoto=\n");
    // An empty value is stored as NULL, yet it still has its line in the ini text above.
    EXPECT_FALSE(db::Query::selectValue(transaction, "SELECT VALORE FROM TABZENTREL WHERE PARAMETRO = 'Vuoto'").isValid());
    // Five writes, but one of them replaced an existing value, so the numbering ends at 4.
    EXPECT_EQ(db::Query::selectValue(transaction, "SELECT MAX(PROGRESSIVO) FROM TABZENTREL").toInt(), 4);
}

TEST_F(SessionTest, ArchiveSettingsWithAcuteAccentForApostrophes)
{
    auto session = connectedSession();
    ASSERT_TRUE(session->IBDatabase1().isConnected());
    EXPECT_EQ(session->ValoreTabX("Nessuna", false), "");

    EXPECT_TRUE(session->SettaValoreTabX("TestoClienti1", "Cliente dell'anno", false));
    // An apostrophe comes back as an acute accent, so whoever compares a stored text must expect
    // the accent.
    EXPECT_EQ(session->ValoreTabX("TestoClienti1", false), QString::fromUtf8("Cliente dell´anno"));

    EXPECT_TRUE(session->SettaValoreTabX("RangeDefaultCli", "2", true));
    // The last argument chooses whether the current user counts. A value written for the user is
    // found by both kinds of reading here, since no other row of that name exists.
    EXPECT_EQ(session->ValoreTabX("RangeDefaultCli", true), "2");
    EXPECT_EQ(session->ValoreTabX("RangeDefaultCli", false), "2") << "without the user any row answers";
    EXPECT_TRUE(session->SettaValoreTabX("RangeDefaultCli", "3", true));
    EXPECT_EQ(session->ValoreTabX("RangeDefaultCli", true), "3");

    // the general update rewrites every row of the name
    EXPECT_TRUE(session->SettaValoreTabX("RangeDefaultCli", "", false));
    // Writing an empty text stores NULL, which is what the count looks for.
    db::Transaction reader(session->IBDatabase1());
    EXPECT_EQ(db::Query::selectValue(reader, "SELECT COUNT(*) FROM TABX WHERE NOME = 'RangeDefaultCli' AND TESTO IS NULL").toInt(), 1);
}

TEST_F(SessionTest, GeneratorsAndOpenedWindowHandle)
{
    auto session = connectedSession();
    EXPECT_EQ(session->ValoreGeneratore("PNOTACODICEINTERNO"), "1");
    // Each call advances the generator, so merely asking for the value uses one up.
    EXPECT_EQ(session->ValoreGeneratore("PNOTACODICEINTERNO"), "2");

    db::Transaction transaction(session->IBDatabaseUser());
    db::Query::exec(transaction, "INSERT INTO GOLVLOGFUNZ (IDFINESTRA, FUNZIONE) VALUES ('42', 'Clienti')");
    // The handle is written into the row of an opened window, so that row must exist and be
    // committed first.
    transaction.commit();
    // The handle is larger than 32 bits can hold, which shows that it is not cut on its way to the
    // table.
    EXPECT_TRUE(session->ScritturaHandleDiApertura(42, 123456789012LL));
    // The earlier commit ended this transaction; it is started anew to see the handle just
    // written.
    transaction.start();
    EXPECT_EQ(db::Query::selectValue(transaction, "SELECT HANDLEFINESTRA FROM GOLVLOGFUNZ WHERE IDFINESTRA = '42'").toString(),
              "123456789012");
}

TEST_F(SessionTest, MissingArchiveIsCreatedAndReported)
{
    auto session = newSession();
    // Removes the message about the user database. The identical text expected below can then come
    // only from creating the archive.
    messages.clear();
    const QString path = QDir(base.path()).filePath("nuova/archivio.fdb");
    // The folder is made here; the session creates the file in it. The next test shows that a
    // missing folder ends in an error instead.
    QDir().mkpath(QDir(base.path()).filePath("nuova"));
    // No user has been selected in this session, so the path is filed under 0.
    session->Inserisci("SFT", "Archivio", "0", "", "", "", "", path, "");
    session->ConnettiDatabase1("Archivio");
    EXPECT_TRUE(session->IBDatabase1().isConnected());
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(messages.texts(), QStringList{"Effettuata creazione data base"});
}

TEST_F(SessionTest, ArchiveThatCannotBeOpenedIsReported)
{
    auto session = newSession();
    messages.clear();
    session->Inserisci("SFT", "Archivio", "0", "", "", "", "", "/cartella/inesistente/archivio.fdb", "");
    session->ConnettiDatabase1("Archivio");
    EXPECT_FALSE(session->IBDatabase1().isConnected());
    // Looks for this text among the errors, so further details from the database may stand beside
    // it.
    EXPECT_TRUE(messages.texts(Kind::Error).contains("Errore apertura archivio"));
}

TEST_F(SessionTest, EmptyArchiveParameterOpensNothing)
{
    auto session = newSession();
    messages.clear();
    const QString previous = QDir::currentPath();
    // A relative or empty path would create its file in the current folder. That folder is moved
    // to the temporary one for the call and put back before the checks.
    QDir::setCurrent(base.path());
    session->ConnettiDatabase1("Archivio");
    QDir::setCurrent(previous);
    EXPECT_FALSE(session->IBDatabase1().isConnected());
    EXPECT_FALSE(QFile::exists(base.filePath("archivio.fdb"))) << "no database in the working folder";
    EXPECT_EQ(messages.texts(), QStringList{"Errore apertura archivio"});
}

TEST_F(SessionTest, WindowGeometryIsWrittenOnlyWhenChanged)
{
    db::Database& database = archive.database();
    EXPECT_FALSE(posizione::carica(database, 7, 3, 201).has_value());
    EXPECT_TRUE(posizione::salva(database, 7, 3, 201, QRect(10, 20, 800, 600)));
    // The result tells whether something was written: the same rectangle gives false, while a
    // width going from 800 to 820 gives true.
    EXPECT_FALSE(posizione::salva(database, 7, 3, 201, QRect(10, 20, 800, 600)));
    EXPECT_TRUE(posizione::salva(database, 7, 3, 201, QRect(10, 20, 820, 600)));
    EXPECT_EQ(posizione::carica(database, 7, 3, 201), QRect(10, 20, 820, 600));
    EXPECT_FALSE(posizione::carica(database, 8, 3, 201).has_value()) << "per user";
    db::Transaction transaction(database);
    // Two writes leave one row, so a changed position updates the stored one.
    EXPECT_EQ(db::Query::selectValue(transaction, "SELECT COUNT(*) FROM STOPOS1").toInt(), 1);
}
