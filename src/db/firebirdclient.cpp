#include "db/firebirdclient.h"
#include "db/statusguard.h"

#include <csignal>
#include <cstdio>

#include <dlfcn.h>

#include <QCoreApplication>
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

namespace {

const QByteArray kConfigurazioneCondivisa = QByteArrayLiteral("# written by the module: several programs share an archive file\n"
                                                              "ServerMode = Classic\n");

// The engine's own root as this platform installs it beside the client
// library ("<libdir>/firebird/3.0"), holding its messages and plugins.
QString systemEngineRoot()
{
    Dl_info libreria{};
    if (!dladdr(reinterpret_cast<void*>(&Firebird::fb_get_master_interface), &libreria) || !libreria.dli_fname)
        return {};
    const QDir cartella = QFileInfo(QFile::decodeName(libreria.dli_fname)).absoluteDir();
    const QString radice = cartella.filePath(QStringLiteral("firebird/3.0"));
    if (!QFileInfo::exists(radice + QStringLiteral("/firebird.msg")) || !QFileInfo(radice + QStringLiteral("/plugins")).isDir())
        return {};
    return QFileInfo(radice).canonicalFilePath();
}

// The character sets' module is loaded only from a file of the root
// itself, not through a link: its folder is copied, and copied again when
// the platform's changes.
bool intlAggiornato(const QString& radice, const QString& sistema)
{
    const QDir origine(sistema + QStringLiteral("/intl"));
    for (const QFileInfo& file : origine.entryInfoList(QDir::Files)) {
        const QFileInfo copia(radice + QStringLiteral("/intl/") + file.fileName());
        if (!copia.isFile() || copia.isSymLink() || copia.size() != file.size() || copia.lastModified() < file.lastModified())
            return false;
    }
    return true;
}

bool sharedRootReady(const QString& radice, const QString& sistema)
{
    QFile configurazione(radice + QStringLiteral("/firebird.conf"));
    return configurazione.open(QIODevice::ReadOnly) && configurazione.readAll() == kConfigurazioneCondivisa &&
        QFileInfo::exists(radice + QStringLiteral("/firebird.msg")) && QFileInfo::exists(radice + QStringLiteral("/plugins")) &&
        intlAggiornato(radice, sistema);
}

// Built beside its place and renamed into it, so that programs starting
// together never see half a root.
bool buildSharedRoot(const QString& radice, const QString& sistema)
{
    const QString provvisoria = radice + QStringLiteral(".%1").arg(QCoreApplication::applicationPid());
    QDir(provvisoria).removeRecursively();
    if (!QDir().mkpath(provvisoria))
        return false;
    for (const char* voce : {"firebird.msg", "plugins", "plugins.conf", "UDF", "databases.conf", "fbtrace.conf"}) {
        const QString origine = QDir(sistema).filePath(QString::fromLatin1(voce));
        if (QFileInfo::exists(origine))
            QFile::link(origine, QDir(provvisoria).filePath(QString::fromLatin1(voce)));
    }
    QDir(provvisoria).mkdir(QStringLiteral("intl"));
    for (const QFileInfo& file : QDir(sistema + QStringLiteral("/intl")).entryInfoList(QDir::Files))
        if (!QFile::copy(file.canonicalFilePath(), provvisoria + QStringLiteral("/intl/") + file.fileName())) {
            QDir(provvisoria).removeRecursively();
            return false;
        }
    QFile configurazione(provvisoria + QStringLiteral("/firebird.conf"));
    const bool scritta = configurazione.open(QIODevice::WriteOnly) && configurazione.write(kConfigurazioneCondivisa) ==
                                                                             kConfigurazioneCondivisa.size();
    configurazione.close();
    if (!scritta) {
        QDir(provvisoria).removeRecursively();
        return false;
    }
    QDir(radice).removeRecursively();
    const bool messa = ::rename(QFile::encodeName(provvisoria).constData(), QFile::encodeName(radice).constData()) == 0;
    if (!messa)
        QDir(provvisoria).removeRecursively();
    return sharedRootReady(radice, sistema);
}

} // namespace

void prepareSharedEmbeddedAccess(const QString& programFolder)
{
    if (!qEnvironmentVariableIsEmpty("FIREBIRD") || programFolder.isEmpty())
        return;
    const QString sistema = systemEngineRoot();
    if (sistema.isEmpty())
        return;
    const QString radice = QDir(programFolder).filePath(QStringLiteral("firebird"));
    if (!sharedRootReady(radice, sistema) && !buildSharedRoot(radice, sistema))
        return;
    qputenv("FIREBIRD", QFile::encodeName(QFileInfo(radice).absoluteFilePath()));
}

void prepareEmbeddedEngine(const QString& programFolder)
{
    prepareEmbeddedLockFolder();
    prepareSharedEmbeddedAccess(programFolder);
}

void restoreDefaultTerminationSignal()
{
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
}

} // namespace db
