#include "hostinstaller.h"

#include <QDir>
#include <QFile>

#include "company/archivionuovo.h"
#include "db/database.h"
#include "db/dberror.h"
#include "db/query.h"
#include "db/transaction.h"
#include "duedates/core/stampascadenze.h"
#include "schema/archiveschema.h"
#include "schema/demo/demoarchive.h"
#include "session/core/scriptedmessageservice.h"
#include "session/core/tabxform.h"

namespace hostinstaller {

namespace {

QString demoArchivePath(const QString& cartella)
{
    return QDir(cartella).filePath(QStringLiteral("dati/archivio.fdb"));
}

QString userDatabasePath(const QString& cartella)
{
    return QDir(cartella).filePath(QStringLiteral("user/user.fdb"));
}

void ensureUser(TTabXForm& session, const QString& ditta)
{
    db::Transaction transaction(session.IBDatabaseUser());
    const bool exists = db::Query::selectValue(transaction, QStringLiteral("SELECT COUNT(*) FROM UTENTI WHERE CODICE = '1'")).toInt() > 0;
    if (!exists)
        db::Query::exec(transaction,
                        QStringLiteral("INSERT INTO UTENTI (CODICE, NOMEUTENTE, DITTA, PROFILOSICUREZZA) "
                                       "VALUES ('1', 'Amministratore', :D, 0)"),
                        {{QStringLiteral("D"), ditta}});
    transaction.commit();
}

} // namespace

// Whole: the user database and the demo archive. A folder that another
// program of the module began (`vartem` makes the user database alone) is
// completed by the installation, which keeps what is there.
bool installato(const QString& cartella)
{
    return QFile::exists(userDatabasePath(cartella)) && QFile::exists(demoArchivePath(cartella));
}

HostInstallation installa(const QString& cartella, int clientiDemo)
{
    HostInstallation installation;
    installation.cartella = QDir(cartella).absolutePath();
    installation.ditta = QString::fromUtf8(kDitta);
    const QDir folder(installation.cartella);
    for (const char* sub : {"user", "dati", "lavoro", "temp"})
        folder.mkpath(QString::fromLatin1(sub));
    installation.archivio = demoArchivePath(installation.cartella);

    if (!QFile::exists(installation.archivio)) {
        // made under another name and renamed once whole: a first run
        // stopped halfway leaves no archive that a second run would take
        // for a finished one
        const QString inCostruzione = installation.archivio + QStringLiteral(".nuovo");
        QFile::remove(inCostruzione);
        {
            db::Database archive;
            archivio_nuovo::crea(archive, inCostruzione);
            demo::DemoSize size;
            size.clienti = clientiDemo;
            demo::fillDemoArchive(archive, size);
        }
        if (!QFile::rename(inCostruzione, installation.archivio))
            throw db::DbError(QStringLiteral("Impossibile completare l'archivio dimostrativo %1").arg(installation.archivio));
    }

    // The session creates the user database when it is missing.
    ScriptedMessageService quiet;
    TTabXForm session(0, SessionEnvironment{installation.cartella, &quiet});
    ensureUser(session, installation.ditta);
    session.SetUserPerNum(installation.utente);
    const std::pair<const char*, QString> parameters[] = {
        {"Archivio", installation.archivio},
        {"Directory di lavoro", folder.filePath(QStringLiteral("lavoro"))},
        {"Directory bin", installation.cartella},
        {"Directory tabelle temporanee", folder.filePath(QStringLiteral("temp"))},
    };
    for (const auto& [name, value] : parameters) {
        if (session.CaricaParametro(QString::fromLatin1(name)).isEmpty())
            session.ScriviParametroZentrel(installation.ditta, QString::fromLatin1(name), value);
    }
    // the report files the prints of the module use
    StampaScadenze::installaReport(installation.cartella);
    return installation;
}

} // namespace hostinstaller
