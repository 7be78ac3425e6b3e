/*
 * Supplies test databases, embedded or on a server, and small helpers to query and check them.
 * Embedded archives start from a template file kept in the temporary folder and are copied from
 * it, while server archives are created from the schema each time under a unique name. The SQL
 * helpers open a transaction for each call, so they share no state.
 */
#include "support/testarchive.h"

#include "support/attesaprocesso.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QUuid>

#include "db/query.h"
#include "db/transaction.h"
#include "schema/archiveschema.h"

namespace testing_support {

QString templateDatabase(const QString& stem, const std::function<void(const QString& path)>& create)
{
    // The fingerprint in the name makes a changed schema miss the old file and build a new
    // template.
    const QString file = QDir::temp().filePath(QStringLiteral("vartem-%1-%2.fdb").arg(stem, schema::archiveSchemaFingerprint()));
    if (QFile::exists(file))
        return file;
    // Built under a name ending in the process id, so no other process finds a half-made file
    // under the final name.
    const QString own = file + u'.' + QString::number(QCoreApplication::applicationPid());
    QFile::remove(own);
    create(own);
    // rename is atomic: a process that lost the race keeps the winner's file
    if (!QFile::rename(own, file))
        QFile::remove(own);
    return file;
}

void copyTemplate(const QString& templatePath, const QString& target)
{
    // QFile::copy does not overwrite, so the target must not exist yet. It also carries over the
    // template's permissions, hence the explicit ones below.
    QFile::copy(templatePath, target);
    QFile(target).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

namespace {

// Laying out the schema takes most of a second: every archive of the test
// run is a copy of one template.
QString templateArchive()
{
    // The static runs this once per process. The database object goes out of scope inside the
    // lambda, before the file is renamed.
    static const QString path = templateDatabase(QStringLiteral("modello"), [](const QString& file) {
        db::Database database;
        schema::createArchive(database, file);
    });
    return path;
}

} // namespace

// Members are destroyed in reverse order, so database_ goes before dir_ removes the folder holding
// its file.
TestArchive::TestArchive()
    : path_(QDir(dir_.path()).filePath(QStringLiteral("archivio.fdb")))
{
    copyTemplate(templateArchive(), path_);
    database_.connect({path_});
}

QString TestServer::databaseName(const QString& fileName) const
{
    return host + u':' + QDir(folder).filePath(fileName);
}

std::optional<TestServer> testServer()
{
    const QString host = qEnvironmentVariable("VARTEM_TEST_FB_SERVER");
    const QString folder = qEnvironmentVariable("VARTEM_TEST_FB_DIR");
    // Both variables are needed: one alone counts as no server.
    if (host.isEmpty() || folder.isEmpty())
        return std::nullopt;
    return TestServer{host, folder};
}

void validaArchivio(const QString& percorso)
{
    QProcess gfix;
    gfix.start(QStringLiteral("gfix"), {QStringLiteral("-v"), QStringLiteral("-full"), percorso});
    // ASSERT_TRUE returns from this function only; the calling test goes on unless it checks for
    // the failure.
    ASSERT_TRUE(attendiFine(gfix, 40000, QStringLiteral("gfix -v -full ") + percorso));
    EXPECT_EQ(gfix.exitCode(), 0) << gfix.readAllStandardError().toStdString();
    const QString rapporto = QString::fromUtf8(gfix.readAllStandardOutput());
    for (const QString& riga : rapporto.split(u'\n')) {
        // A summary line such as "Number of record level warnings" passes, while one that says
        // "errors" in its place fails with the full report.
        if (riga.trimmed().startsWith(QLatin1String("Number of"))) {
            EXPECT_TRUE(riga.contains(QLatin1String("warnings"))) << rapporto.toStdString();
        }
    }
}

QString uniqueServerDatabase(const TestServer& server, const QString& stem)
{
    // Twelve hex digits of a random UUID keep names apart between tests and runs that share the
    // folder.
    return server.databaseName(stem + u'-' + QUuid::createUuid().toString(QUuid::Id128).left(12) + QStringLiteral(".fdb"));
}

QString serverArchiveWith(const TestServer& server, const QString& stem, const QStringList& statements)
{
    const QString name = uniqueServerDatabase(server, stem);
    db::Database archive;
    schema::createArchive(archive, name);
    db::Transaction rows(archive);
    rows.start();
    for (const QString& statement : statements)
        db::Query::executeImmediate(rows, statement);
    rows.commit();
    return name;
}

} // namespace testing_support

namespace testing_support {

void exec(db::Database& database, const QString& sql)
{
    db::Transaction transaction(database);
    transaction.start();
    db::Query::exec(transaction, sql);
    transaction.commit();
}

QString value(db::Database& database, const QString& sql)
{
    auto transaction = db::Transaction::startReadOnly(database);
    return db::Query::selectValue(*transaction, sql).toString();
}

} // namespace testing_support
