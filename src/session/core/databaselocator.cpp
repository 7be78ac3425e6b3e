#include "session/core/databaselocator.h"

#include <QElapsedTimer>
#include <QThread>

#include "db/database.h"
#include "db/dberror.h"
#include "session/core/inifile.h"
#include "session/core/messageservice.h"

namespace {

const QString kSection = QStringLiteral("CONFIG");
const QString kNomeServer = QStringLiteral("Nome Server");
const QString kAlias = QStringLiteral("Alias");
const QString kPercorsoDatabase = QStringLiteral("PercorsoDatabase");
const QString kPercorsoNelServer = QStringLiteral("Percorso Nel Server");
const QString kLetteraDisco = QStringLiteral("Lettera Disco Server");
// Database account, when the server does not use the default one.
const QString kUtenteDatabase = QStringLiteral("Utente Database");
const QString kPasswordDatabase = QStringLiteral("Password Database");

QChar separatorOf(const QString& path)
{
    return path.contains(u'\\') ? u'\\' : u'/';
}

DatabaseLocator::Connector& defaultConnector()
{
    static DatabaseLocator::Connector connector;
    return connector;
}

} // namespace

void DatabaseLocator::Connector::connect(db::Database& database, const db::ConnectionParams& params)
{
    database.connect(params);
}

void DatabaseLocator::Connector::create(db::Database& database, const db::ConnectionParams& params)
{
    database.create(params);
}

QString DatabaseLocator::Connector::configurationPath(const QString& folder) const
{
    return folder + QStringLiteral("dati.ini");
}

DatabaseLocator::DatabaseLocator(MessageService& messages, Connector* connector)
    : messages_(messages)
    , connector_(connector ? connector : &defaultConnector())
{
}

bool DatabaseLocator::isNetworkFolder(const QString& folder)
{
    return folder.contains(QLatin1String("\\\\")) || folder.startsWith(QLatin1String("//"));
}

std::pair<QString, QString> DatabaseLocator::splitPath(const QString& path)
{
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    if (cut < 0)
        return {QString(), path};
    return {path.left(cut + 1), path.mid(cut + 1)};
}

bool DatabaseLocator::ApriDatabaseDaIni(db::Database& database, const QString& folder, const QString& file,
                                        const QString& password, const QString& user)
{
    const QString fileName = file.isEmpty() ? QStringLiteral("archivio.fdb") : file;
    const IniFile ini(connector_->configurationPath(folder));
    const QString server = ini.value(kSection, kNomeServer);
    const QString alias = ini.value(kSection, kAlias);
    const QString percorsoDatabase = ini.value(kSection, kPercorsoDatabase);
    const QString account = user.isEmpty() ? ini.value(kSection, kUtenteDatabase) : user;
    const QString secret = password.isEmpty() ? ini.value(kSection, kPasswordDatabase) : password;

    if (!server.isEmpty() && !alias.isEmpty()) {
        try {
            connector_->connect(database, {server + u':' + alias, account, secret});
            return true;
        } catch (const db::DbError&) {
            // go on with the other ways
        }
    }

    if (!percorsoDatabase.isEmpty()) {
        QString path = percorsoDatabase;
        const QChar separator = separatorOf(path);
        if (!path.endsWith(separator))
            path += separator;
        return ConnettiOCreaDatabase(database, path + fileName, server, secret, account, {});
    }

    bool connected = false;
    NetworkFolder target{folder, false, false};
    if (isNetworkFolder(folder))
        target = ConvertiPercorsoRete(folder, ini.value(kSection, kPercorsoNelServer));
    if (!target.stop)
        connected = ConnettiOCreaDatabase(database, target.folder + fileName, {}, secret, account, {});
    if (inUso_)
        return false;
    if (target.namedShare && !target.stop && !connected) {
        messages_.error(QStringLiteral("Errore: nonostante le configurazioni, il particolare percorso di rete sta "
                                       "rendendo impossibile l'attivazione del database"));
        return false;
    }
    if (!connected && !target.stop) {
        const ServerAndDrive asked = ChiediServerDatabase(folder);
        if (asked.server.isEmpty()) {
            messages_.error(QStringLiteral("Apertura / creazione del database non riuscita!"));
            return false;
        }
        connected = ConnettiOCreaDatabase(database, folder + fileName, asked.server, secret, account, asked.drive);
    }
    return connected;
}

bool DatabaseLocator::ConnettiOCreaDatabase(db::Database& database, const QString& path, const QString& server,
                                            const QString& password, const QString& user, const QString& drive)
{
    database.disconnect();
    QString name = path;
    if (!server.isEmpty())
        name = server + u':' + (drive.isEmpty() || path.isEmpty() ? path : drive + path.mid(1));
    const db::ConnectionParams params{name, user, password};
    QElapsedTimer attesa;
    attesa.start();
    try {
        for (;;) {
            try {
                connector_->connect(database, params);
                return true;
            } catch (const db::DbError& error) {
                if (!error.isFileInUse() || attesa.elapsed() >= attesaSeInUso_)
                    throw;
                QThread::msleep(100);
            }
        }
    } catch (const db::DbError& error) {
        if (error.isFileInUse()) {
            inUso_ = true;
            // Creating over a file that another program holds cannot work
            // and must not be tried: say what is wrong and how to fix it.
            messages_.error(QStringLiteral("L'archivio %1 è già aperto da un altro programma. Senza server Firebird "
                                           "un archivio può essere usato da un solo programma alla volta: per "
                                           "lavorare con più programmi o utenti indicare il server nel file "
                                           "dati.ini (\"Nome Server\").")
                                .arg(name));
            return false;
        }
    }
    try {
        connector_->create(database, params);
    } catch (const db::DbError&) {
        return false;
    }
    messages_.information(QStringLiteral("Effettuata creazione data base"));
    return true;
}

DatabaseLocator::ServerAndDrive DatabaseLocator::ChiediServerDatabase(const QString& iniFolder)
{
    IniFile ini(connector_->configurationPath(iniFolder));
    ServerAndDrive result{ini.value(kSection, kNomeServer), ini.value(kSection, kLetteraDisco)};
    if (!result.server.isEmpty())
        return result;
    const QString caption = QStringLiteral("Non trovato dati.ini");
    messages_.warning(caption);
    const auto answer = messages_.askServerAndDrive(
        caption, QStringLiteral("Inserire il nome del computer e la lettera della sua\nunità disco dove risulta "
                                "ospitato (o sarà ospitato) il database"));
    if (!answer)
        return result;
    result.server = answer->first.trimmed();
    result.drive = answer->second.trimmed();
    ini.setValue(kSection, kNomeServer, result.server);
    if (!result.drive.isEmpty())
        ini.setValue(kSection, kLetteraDisco, result.drive);
    ini.save();
    return result;
}

DatabaseLocator::NetworkFolder DatabaseLocator::ConvertiPercorsoRete(const QString& folder, const QString& serverPath)
{
    NetworkFolder result{folder, false, false};
    QString rest = folder;
    const QChar separator = rest.startsWith(QLatin1String("//")) ? u'/' : u'\\';
    while (rest.startsWith(separator))
        rest.remove(0, 1);
    const qsizetype hostEnd = rest.indexOf(separator);
    const QString host = hostEnd < 0 ? rest : rest.left(hostEnd);
    const QString afterHost = hostEnd < 0 ? QString() : rest.mid(hostEnd + 1);
    const qsizetype shareEnd = afterHost.indexOf(separator);
    const QString share = shareEnd < 0 ? afterHost : afterHost.left(shareEnd);
    const QString path = shareEnd < 0 ? QString() : afterHost.mid(shareEnd);

    if (share.size() == 1) {
        result.folder = host + u':' + share + u':' + path;
        return result;
    }
    result.namedShare = true;
    if (!serverPath.isEmpty()) {
        result.folder = host + u':' + serverPath;
        return result;
    }
    messages_.warning(QStringLiteral("Attenzione: il disco con gli archivi è stato condiviso in rete con un nome - %1 - e "
                                     "non con la lettera che lo identifica. Si consiglia di correggere la condivisione "
                                     "oppure di correggere manualmente la sezione Percorso Nel Server nel file Dati.ini "
                                     "accanto al database")
                          .arg(share));
    result.stop = true;
    return result;
}
