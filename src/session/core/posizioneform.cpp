#include "session/core/posizioneform.h"

#include <map>

#include "db/catalog.h"
#include "db/database.h"
#include "db/query.h"
#include "db/transaction.h"

namespace posizione {

namespace {

const QString kKeyCondition =
    QStringLiteral(" WHERE CODICESITUAZIONE = :CODICESITUAZIONE AND CODICEUTENTE = :CODICEUTENTE "
                   "AND CODICEPROGETTO = :CODICEPROGETTO");

void bindKey(db::Query& query, int user, int situation, int project)
{
    query.setParam(QStringLiteral("CODICESITUAZIONE"), int64_t(situation));
    query.setParam(QStringLiteral("CODICEUTENTE"), int64_t(user));
    query.setParam(QStringLiteral("CODICEPROGETTO"), int64_t(project));
}

} // namespace

std::optional<QRect> carica(db::Database& archive, int user, int situation, int project)
{
    if (!archive.isConnected())
        return std::nullopt;
    db::Transaction transaction(archive, db::TransactionOptions::readOnlyReadCommitted());
    db::Query query(transaction, QStringLiteral("SELECT POSX, POSY, DIMX, DIMY FROM STOPOS1") + kKeyCondition);
    bindKey(query, user, situation, project);
    if (!query.open())
        return std::nullopt;
    return QRect(query.field(0).asInt(), query.field(1).asInt(), query.field(2).asInt(), query.field(3).asInt());
}

bool salva(db::Database& archive, int user, int situation, int project, const QRect& geometry)
{
    if (!archive.isConnected())
        return false;
    if (carica(archive, user, situation, project) == geometry)
        return false;
    const bool exists = carica(archive, user, situation, project).has_value();

    db::Transaction transaction(archive, db::TransactionOptions::concurrencyWait());
    transaction.start();
    const std::map<QString, int64_t> values = {
        {QStringLiteral("CODICEPROGETTO"), project}, {QStringLiteral("CODICESITUAZIONE"), situation},
        {QStringLiteral("CODICEUTENTE"), user},      {QStringLiteral("POSX"), geometry.left()},
        {QStringLiteral("POSY"), geometry.top()},    {QStringLiteral("DIMX"), geometry.width()},
        {QStringLiteral("DIMY"), geometry.height()}};
    // Every column of the table from a parameter of the same name, so that
    // columns added by other programs of the suite are carried along.
    const QStringList columns = db::catalog::fieldNames(transaction, QStringLiteral("STOPOS1"));
    QStringList assignments;
    QStringList parameters;
    for (const QString& column : columns) {
        assignments << column + QStringLiteral(" = :") + column;
        parameters << u':' + column;
    }
    const QString sql = exists ? QStringLiteral("UPDATE STOPOS1 SET ") + assignments.join(QStringLiteral(", ")) + kKeyCondition
                               : QStringLiteral("INSERT INTO STOPOS1 (") + columns.join(QStringLiteral(", ")) +
                                     QStringLiteral(") VALUES (") + parameters.join(QStringLiteral(", ")) + u')';
    db::Query statement(transaction, sql);
    for (const QString& column : columns) {
        const auto value = values.find(column);
        statement.setParam(column, value == values.end() ? db::nullValue() : db::ParamValue(value->second));
    }
    statement.execute();
    transaction.commit();
    return true;
}

} // namespace posizione
