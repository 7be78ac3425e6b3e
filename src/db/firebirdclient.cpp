/*
 * Holds the client library's entry points for the process and keeps a pool of status objects in
 * each thread. acquireStatus() takes one from the pool or makes a new one, and releaseStatus()
 * puts it back.
 */
#include "db/firebirdclient.h"
#include "db/statusguard.h"

#include <csignal>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <vector>

#include <firebird/Interface.h>

namespace db {

FirebirdClient& FirebirdClient::instance()
{
    static FirebirdClient client;
    return client;
}

// master_ must stay declared before the other two members, which are initialised from it.
FirebirdClient::FirebirdClient()
    : master_(Firebird::fb_get_master_interface())
    , provider_(master_->getDispatcher())
    , util_(master_->getUtilInterface())
{
}

Firebird::IStatus* FirebirdClient::newStatus() const
{
    return master_->getStatus();
}

namespace {

struct StatusPool {
    std::vector<Firebird::IStatus*> free;
    ~StatusPool()
    {
        for (Firebird::IStatus* status : free)
            status->dispose();
    }
};

// One pool per thread needs no lock; its statuses are disposed when the thread ends.
thread_local StatusPool pool;

} // namespace

Firebird::IStatus* acquireStatus()
{
    if (pool.free.empty())
        return FirebirdClient::instance().newStatus();
    Firebird::IStatus* status = pool.free.back();
    pool.free.pop_back();
    // Clears the errors left by the previous use.
    status->init();
    return status;
}

void releaseStatus(Firebird::IStatus* status)
{
    pool.free.push_back(status);
}

void prepareEmbeddedLockFolder()
{
    if (!qEnvironmentVariableIsEmpty("FIREBIRD_LOCK"))
        return;
    const QFileInfo shared(QStringLiteral("/tmp/firebird"));
    // A folder that does not exist yet, or that can be written, needs no replacement. A
    // FIREBIRD_LOCK already set wins over both.
    if (!shared.exists() || shared.isWritable())
        return;
    const QString own = QDir::home().filePath(QStringLiteral(".cache/vartem/firebird"));
    QDir().mkpath(own);
    qputenv("FIREBIRD_LOCK", QFile::encodeName(own));
}

void restoreDefaultTerminationSignal()
{
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
}

} // namespace db
