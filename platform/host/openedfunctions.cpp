/*
 * Keeps the log of opened functions in the user database: registra adds a row and returns its
 * number, and handleFinestra reads the window handle stored under that number. Both open their own
 * connection, closed on return, so nothing is shared between calls except the database.
 */
#include "openedfunctions.h"

#include <QDateTime>
#include <QDir>

#include "db/catalog.h"
#include "db/database.h"
#include "db/query.h"
#include "db/transaction.h"

namespace openedfunctions {

namespace {

void open(db::Database& database, const QString& hostFolder)
{
    database.connect({QDir(hostFolder).filePath(QStringLiteral("user/user.fdb"))});
}

} // namespace

int registra(const QString& hostFolder, const QString& funzione, int utente)
{
    db::Database database;
    open(database, hostFolder);
    db::Transaction transaction(database);
    transaction.start();
    // A generator gives distinct numbers even to programs running at the same time, and a rollback
    // does not take them back.
    const int id = static_cast<int>(db::catalog::nextGeneratorValue(transaction, QStringLiteral("IDGOLVLOGFUNZCOUNTER")));
    db::Query::exec(transaction,
                    QStringLiteral("INSERT INTO GOLVLOGFUNZ (IDFINESTRA, FUNZIONE, UTENTE, DATAORA) VALUES (:I, :F, :U, :D)"),
                    {{QStringLiteral("I"), QString::number(id)},
                     {QStringLiteral("F"), funzione},
                     {QStringLiteral("U"), int64_t(utente)},
                     {QStringLiteral("D"), QDateTime::currentDateTime()}});
    // Committed before the number is handed out, so other connections can already find the row.
    transaction.commit();
    return id;
}

// The insert in registra does not set HANDLEFINESTRA; a handle is there only once something else
// has written it.
QString handleFinestra(const QString& hostFolder, int idFinestra)
{
    db::Database database;
    open(database, hostFolder);
    db::Transaction transaction(database);
    return db::Query::selectValue(transaction, QStringLiteral("SELECT HANDLEFINESTRA FROM GOLVLOGFUNZ WHERE IDFINESTRA = :I"),
                                  {{QStringLiteral("I"), QString::number(idFinestra)}})
        .toString();
}

} // namespace openedfunctions
