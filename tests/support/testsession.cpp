/*
 * Builds a connected session on temporary files. A user database is copied from a template into
 * the host folder, then the session is created on that folder, given its user and archive
 * parameter, and connected to the member archive.
 */
#include "support/testsession.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "db/database.h"
#include "db/query.h"
#include "db/transaction.h"
#include "schema/archiveschema.h"

namespace testing_support {

namespace {

QString templateUserDatabase()
{
    // The user row is part of the template, so each copy already has user 1 with profile 0.
    static const QString path = templateDatabase(QStringLiteral("utenti"), [](const QString& file) {
        db::Database database;
        database.create({file});
        schema::applyUserSchema(database);
        db::Transaction transaction(database);
        db::Query::exec(transaction, QStringLiteral("INSERT INTO UTENTI (CODICE, NOMEUTENTE, PWDUTENTE, DITTA, PROFILOSICUREZZA) "
                                                    "VALUES ('1', 'Operatore', NULL, 'Ditta di prova', 0)"));
        transaction.commit();
    });
    return path;
}

} // namespace

void installTestUserDatabase(const QString& hostFolder, int profile)
{
    const QString folder = QDir(hostFolder).filePath(QStringLiteral("user"));
    QDir().mkpath(folder);
    const QString target = QDir(folder).filePath(QStringLiteral("user.fdb"));
    copyTemplate(templateUserDatabase(), target);
    // The template's profile is already 0, so the copy is opened and updated only for another
    // value.
    if (profile != 0) {
        db::Database database;
        database.connect({target});
        db::Transaction transaction(database);
        db::Query::exec(transaction, QStringLiteral("UPDATE UTENTI SET PROFILOSICUREZZA = :P WHERE CODICE = '1'"),
                        {{QStringLiteral("P"), int64_t(profile)}});
        transaction.commit();
    }
}

// The archive member is ready before this body runs; the parameter with its path must be inserted
// before ConnettiDatabase1 asks for "Archivio" by name.
TestSession::TestSession(int profile)
{
    installTestUserDatabase(base_.path(), profile);
    session_ = std::make_unique<TTabXForm>(0, SessionEnvironment{base_.path(), &messages_});
    session_->SetUserPerNum(1);
    session_->Inserisci(QStringLiteral("SFT"), QStringLiteral("Archivio"), QStringLiteral("1"), {}, {}, {}, {},
                        archive_.path(), {});
    session_->ConnettiDatabase1(QStringLiteral("Archivio"));
    // Drops messages recorded during setup, so a test starts with an empty record.
    messages_.clear();
}

} // namespace testing_support
