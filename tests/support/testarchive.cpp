#include "support/testarchive.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include "schema/archiveschema.h"

namespace testing_support {

namespace {

// Laying out the schema takes most of a second; every archive of the run is
// a copy of one made at first use.
QString templateArchive()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = QDir(dir.path()).filePath(QStringLiteral("modello.fdb"));
        db::Database database;
        schema::createArchive(database, file);
        database.disconnect();
        return file;
    }();
    return path;
}

} // namespace

TestArchive::TestArchive()
    : path_(QDir(dir_.path()).filePath(QStringLiteral("archivio.fdb")))
{
    QFile::copy(templateArchive(), path_);
    QFile(path_).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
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
    if (host.isEmpty() || folder.isEmpty())
        return std::nullopt;
    return TestServer{host, folder};
}

QString uniqueServerDatabase(const TestServer& server, const QString& stem)
{
    return server.databaseName(stem + u'-' + QUuid::createUuid().toString(QUuid::Id128).left(12) + QStringLiteral(".fdb"));
}

} // namespace testing_support
