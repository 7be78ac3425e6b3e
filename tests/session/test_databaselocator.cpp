#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "db/database.h"
#include "db/dberror.h"
#include "session/core/databaselocator.h"
#include "session/core/inifile.h"
#include "session/core/scriptedmessageservice.h"
#include "support/qtprinters.h"

namespace {

// Records every attach and create; names listed in `reachable` attach,
// names in `creatable` can be created; nothing touches a real database.
class FakeConnector : public DatabaseLocator::Connector {
public:
    QStringList attempts;
    QStringList creations;
    QStringList reachable;
    QStringList creatable;
    bool fileInUse = false;
    QString shareConfiguration;  // where a network share's dati.ini is read from

    QString configurationPath(const QString& folder) const override
    {
        if (DatabaseLocator::isNetworkFolder(folder) && !shareConfiguration.isEmpty())
            return shareConfiguration;
        return Connector::configurationPath(folder);
    }

    void connect(db::Database&, const db::ConnectionParams& params) override
    {
        // Recorded before the outcome is decided, so failed attempts show up in the list too.
        attempts << params.name;
        // Tested before `reachable`, so a file in use fails even when its name is listed. The two
        // errors differ in their code, which is what lets the locator tell a held file from an
        // unavailable one.
        if (fileInUse)
            throw db::DbError("in uso", {335545107}, -902);
        if (!reachable.contains(params.name))
            throw db::DbError("unavailable", {335544344}, -902);
    }
    void create(db::Database&, const db::ConnectionParams& params) override
    {
        creations << params.name;
        if (!creatable.contains(params.name))
            throw db::DbError("cannot create", {335544344}, -902);
    }
};

class DatabaseLocatorTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    ScriptedMessageService messages;
    FakeConnector connector;
    // Built from the two members above it, so it must stay declared after them: members are
    // constructed in declaration order.
    DatabaseLocator locator{messages, &connector};
    db::Database database;

    // Ends with a slash, so file names can be appended directly.
    QString folder() const { return dir.path() + u'/'; }
    // An ASSERT leaves only the function it stands in: if saving fails, the test is marked failed
    // but its body still carries on after this call.
    void writeIni(std::initializer_list<std::pair<QString, QString>> values)
    {
        IniFile ini(folder() + "dati.ini");
        for (const auto& [key, value] : values)
            ini.setValue("CONFIG", key, value);
        ASSERT_TRUE(ini.save());
    }
};

} // namespace

TEST_F(DatabaseLocatorTest, ServerAndAliasConnectThroughTheAlias)
{
    writeIni({{"Nome Server", "SRV"}, {"Alias", "ditta1"}});
    connector.reachable << "SRV:ditta1";
    // With an alias set, the empty file name adds nothing: server and alias joined by a colon are
    // the whole name, reached at the first attempt and without a message.
    EXPECT_TRUE(locator.ApriDatabaseDaIni(database, folder(), ""));
    EXPECT_EQ(connector.attempts, QStringList{"SRV:ditta1"});
    EXPECT_TRUE(messages.entries().empty());
}

TEST_F(DatabaseLocatorTest, PathOnTheServerAddsTheSeparatorOnce)
{
    // The folder is given without a final slash, so one has to be inserted before ditta.fdb.
    writeIni({{"Nome Server", "SRV"}, {"PercorsoDatabase", "/srv/archivi"}});
    connector.reachable << "SRV:/srv/archivi/ditta.fdb";
    EXPECT_TRUE(locator.ApriDatabaseDaIni(database, folder(), "ditta.fdb"));
    EXPECT_EQ(connector.attempts, QStringList{"SRV:/srv/archivi/ditta.fdb"});
}

TEST_F(DatabaseLocatorTest, DriveLetterShareBecomesServerPath)
{
    connector.reachable << "SRV:D:\\Archivi\\archivio.fdb";
    EXPECT_TRUE(locator.ApriDatabaseDaIni(database, "\\\\SRV\\D\\Archivi\\", ""));
    EXPECT_EQ(connector.attempts, QStringList{"SRV:D:\\Archivi\\archivio.fdb"});

    const auto converted = locator.ConvertiPercorsoRete("\\\\SRV\\C\\Dati\\", "");
    EXPECT_EQ(converted.folder, "SRV:C:\\Dati\\");
    EXPECT_FALSE(converted.namedShare);
    EXPECT_FALSE(converted.stop);
}

TEST_F(DatabaseLocatorTest, NamedShareNeedsThePathOnTheServer)
{
    // The share name Archivi says nothing about the drive or folder on the server, so without a
    // configured path the call must fail before any connection is tried.
    EXPECT_FALSE(locator.ApriDatabaseDaIni(database, "\\\\SRV\\Archivi\\Ditta\\", ""));
    EXPECT_TRUE(connector.attempts.isEmpty());
    // Stops the test here if there is no message, because first() on an empty list is not allowed.
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_EQ(messages.texts().first(),
              QString::fromUtf8("Attenzione: il disco con gli archivi è stato condiviso in rete con un nome - Archivi - "
                                "e non con la lettera che lo identifica. Si consiglia di correggere la condivisione oppure "
                                "di correggere manualmente la sezione Percorso Nel Server nel file Dati.ini accanto al database"));

    // The second argument replaces the whole folder, not just the share name; only the server is
    // kept from the network path. The result is still flagged as a named share.
    const auto withPath = locator.ConvertiPercorsoRete("\\\\SRV\\Archivi\\Ditta\\", "E:\\Archivi\\Ditta\\");
    EXPECT_EQ(withPath.folder, "SRV:E:\\Archivi\\Ditta\\");
    EXPECT_TRUE(withPath.namedShare);
}

TEST_F(DatabaseLocatorTest, NamedShareWithItsPathOnTheServer)
{
    writeIni({{"Percorso Nel Server", "E:\\Dati\\"}});
    connector.shareConfiguration = folder() + "dati.ini";
    connector.reachable << "SRV:E:\\Dati\\archivio.fdb";
    EXPECT_TRUE(locator.ApriDatabaseDaIni(database, "\\\\SRV\\Archivi\\", ""));
    EXPECT_EQ(connector.attempts, QStringList{"SRV:E:\\Dati\\archivio.fdb"});

    // Second round with the same settings but nothing reachable or creatable. `creations` is not
    // cleared, so the single entry expected below also proves that the first, successful round
    // created nothing.
    connector.attempts.clear();
    connector.reachable.clear();
    EXPECT_FALSE(locator.ApriDatabaseDaIni(database, "\\\\SRV\\Archivi\\", ""));
    EXPECT_EQ(connector.creations, QStringList{"SRV:E:\\Dati\\archivio.fdb"});
    EXPECT_EQ(messages.texts(ScriptedMessageService::Kind::Error),
              QStringList{"Errore: nonostante le configurazioni, il particolare percorso di rete sta rendendo "
                          "impossibile l'attivazione del database"});
    // The configured path already names the server, so a failure here must not lead to asking the
    // operator for one.
    EXPECT_TRUE(messages.texts(ScriptedMessageService::Kind::ServerDialog).isEmpty());
}

TEST_F(DatabaseLocatorTest, MissingDatabaseIsCreated)
{
    const QString path = folder() + "nuovo.fdb";
    // The path is creatable but not reachable: the connection fails as unavailable, and that
    // failure leads to one creation under the same name.
    connector.creatable << path;
    EXPECT_TRUE(locator.ApriDatabaseDaIni(database, folder(), "nuovo.fdb"));
    EXPECT_EQ(connector.creations, QStringList{path});
    EXPECT_EQ(messages.texts(ScriptedMessageService::Kind::Information), QStringList{"Effettuata creazione data base"});
}

TEST_F(DatabaseLocatorTest, AsksForTheServerAndRemembersIt)
{
    messages.answerServer(std::make_pair(QString("SRV2"), QString("E")));
    // The drive letter takes the place of the folder's first character: C:/tmp/x/ would give
    // SRV2:E:/tmp/x/archivio.fdb.
    const QString expected = "SRV2:E" + folder().mid(1) + "archivio.fdb";
    connector.reachable << expected;
    EXPECT_TRUE(locator.ApriDatabaseDaIni(database, folder(), ""));
    // Only the last attempt is compared, since other names may be tried before the operator is
    // asked.
    EXPECT_EQ(connector.attempts.last(), expected);
    EXPECT_TRUE(messages.texts(ScriptedMessageService::Kind::Warning).contains("Non trovato dati.ini"));
    // Read again from disk, to prove that the answer was saved and not just used for this
    // connection.
    const IniFile ini(folder() + "dati.ini");
    EXPECT_EQ(ini.value("CONFIG", "Nome Server"), "SRV2");
    EXPECT_EQ(ini.value("CONFIG", "Lettera Disco Server"), "E");
}

TEST_F(DatabaseLocatorTest, NoServerGivenReportsTheFailure)
{
    // Nothing is reachable or creatable and no server answer is scripted, so every way to open the
    // database runs out.
    EXPECT_FALSE(locator.ApriDatabaseDaIni(database, folder(), ""));
    EXPECT_TRUE(messages.texts(ScriptedMessageService::Kind::Error).contains("Apertura / creazione del database non riuscita!"));
}

TEST_F(DatabaseLocatorTest, FileHeldByAnotherProgramIsNeverCreatedOver)
{
    // Makes each connection fail as in use. Unlike an unavailable database, this one exists, so
    // falling through to creation would be wrong; a single error must be the outcome.
    connector.fileInUse = true;
    EXPECT_FALSE(locator.ConnettiOCreaDatabase(database, "/dati/archivio.fdb", "", "", "", ""));
    EXPECT_TRUE(connector.creations.isEmpty());
    ASSERT_EQ(messages.texts(ScriptedMessageService::Kind::Error).size(), 1);
    EXPECT_TRUE(messages.texts().first().contains("già aperto da un altro programma"));
}

TEST_F(DatabaseLocatorTest, SplitsPathsIntoFolderAndFile)
{
    // The cut falls after the last slash or backslash, which stays with the folder; a bare file
    // name gives an empty folder.
    EXPECT_EQ(DatabaseLocator::splitPath("/dati/ditta/archivio.fdb"), std::make_pair(QString("/dati/ditta/"), QString("archivio.fdb")));
    EXPECT_EQ(DatabaseLocator::splitPath("SRV:C:\\Dati\\a.fdb"), std::make_pair(QString("SRV:C:\\Dati\\"), QString("a.fdb")));
    EXPECT_EQ(DatabaseLocator::splitPath("a.fdb"), std::make_pair(QString(), QString("a.fdb")));
}

TEST(IniFileTest, KeepsOtherLinesAndKeysWithBlanks)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("dati.ini");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("; configurazione\r\n[ALTRO]\r\nX=1\r\n[CONFIG]\r\nNome Server=SRV\r\n\r\n");
    // Closing flushes the text to disk before IniFile reads it.
    file.close();
    IniFile ini(path);
    // Section and key are found whatever their case.
    EXPECT_EQ(ini.value("config", "nome server"), "SRV");
    // A new key goes after the last filled line of its section, ahead of the trailing blank line,
    // while an existing key is changed in place.
    ini.setValue("CONFIG", "Lettera Disco Server", "D");
    ini.setValue("CONFIG", "Nome Server", "SRV9");
    ASSERT_TRUE(ini.save());
    QFile reread(path);
    ASSERT_TRUE(reread.open(QIODevice::ReadOnly));
    // Compares the whole file, so a lost comment, a touched section or a changed line ending would
    // fail.
    EXPECT_EQ(QString::fromLatin1(reread.readAll()),
              "; configurazione\r\n[ALTRO]\r\nX=1\r\n[CONFIG]\r\nNome Server=SRV9\r\nLettera Disco Server=D\r\n\r\n");
}
