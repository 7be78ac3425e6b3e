#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "db/database.h"
#include "support/qtprinters.h"

namespace testing_support {

// A fresh embedded archive in its own temporary folder, schema applied.
class TestArchive {
public:
    TestArchive();
    db::Database& database() { return database_; }
    const QString& path() const { return path_; }
    QString folder() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    QString path_;
    db::Database database_;
};

// A Firebird server for the multi-user tests: the test run starts one on
// 127.0.0.1 and names it in VARTEM_TEST_FB_SERVER, with a folder the server
// may write in VARTEM_TEST_FB_DIR.
struct TestServer {
    QString host;
    QString folder;
    // "host:folder/name"
    QString databaseName(const QString& fileName) const;
};
std::optional<TestServer> testServer();

// Skips the test when no server was started, or fails it when the run
// requires one (VARTEM_REQUIRE_SERVER=1).
#define VARTEM_REQUIRE_TEST_SERVER(var)                                                         \
    auto var##_opt = ::testing_support::testServer();                                           \
    if (!var##_opt) {                                                                           \
        if (qEnvironmentVariable("VARTEM_REQUIRE_SERVER") == QLatin1String("1"))               \
            FAIL() << "VARTEM_TEST_FB_SERVER is not set";                                       \
        GTEST_SKIP() << "no Firebird server for the test run";                                  \
    }                                                                                           \
    const ::testing_support::TestServer& var = *var##_opt

// A database file made once per schema by `create` (named after the
// schema's fingerprint in the temporary folder) and shared by the test
// processes; returns its path. Safe when processes race to make it.
QString templateDatabase(const QString& stem, const std::function<void(const QString& path)>& create);
// Copies a template to `target`, writable by its owner.
void copyTemplate(const QString& templatePath, const QString& target);

// Runs one statement in a committed transaction of its own.
void exec(db::Database& database, const QString& sql);
// The first column of the first row, as text, read from the latest commits.
QString value(db::Database& database, const QString& sql);

// Checks an archive file as after a crash (gfix -v -full): any error fails
// the test; warnings (pages a killed transaction had taken) do not.
void validaArchivio(const QString& percorso);

// A unique file name for a database in the server's folder.
QString uniqueServerDatabase(const TestServer& server, const QString& stem);
// A new archive on the server with these rows (statements run and
// committed together); its name.
QString serverArchiveWith(const TestServer& server, const QString& stem, const QStringList& statements);

} // namespace testing_support
