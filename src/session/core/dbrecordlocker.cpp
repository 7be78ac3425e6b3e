#include "session/core/dbrecordlocker.h"

#include "db/catalog.h"
#include "db/dberror.h"
#include "db/transaction.h"

TDBRecordLocker::~TDBRecordLocker() = default;

void TDBRecordLocker::setTransaction(db::Transaction* transaction)
{
    transaction_ = transaction;
    statement_.reset();
}

void TDBRecordLocker::setTableName(const QString& table)
{
    table_ = table;
    statement_.reset();
}

void TDBRecordLocker::setKeyColumns(const QStringList& columns)
{
    keyColumns_ = columns;
    statement_.reset();
}

void TDBRecordLocker::setKey(const QString& column, db::ParamValue value)
{
    for (auto& [name, stored] : keys_) {
        if (name.compare(column, Qt::CaseInsensitive) == 0) {
            stored = std::move(value);
            return;
        }
    }
    keys_.emplace_back(column.toUpper(), std::move(value));
}

QString TDBRecordLocker::lockStatement() const
{
    QStringList assignments;
    QStringList conditions;
    for (const QString& column : keyColumns_) {
        assignments << column + u'=' + column;
        conditions << column + QStringLiteral("=:") + column;
    }
    return QStringLiteral("UPDATE ") + table_ + QStringLiteral(" SET ") + assignments.join(u',') +
        QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
}

TDBRecordLocker::Result TDBRecordLocker::BloccaRecord()
{
    if (!transaction_)
        return Busy;
    try {
        if (!statement_) {
            // Table and key names go into the statement text: they must be
            // plain identifiers, never anything a caller typed.
            if (!db::catalog::isPlainIdentifier(table_) || keyColumns_.isEmpty())
                return Busy;
            for (const QString& column : keyColumns_) {
                if (!db::catalog::isPlainIdentifier(column))
                    return Busy;
            }
            statement_ = std::make_unique<db::Query>(*transaction_, lockStatement());
        }
        statement_->clearParams();
        for (const auto& [name, value] : keys_) {
            if (statement_->hasParam(name))
                statement_->setParam(name, value);
        }
        statement_->execute();
        return statement_->rowsAffected() > 0 ? Locked : NoRow;
    } catch (const db::DbError&) {
        return Busy;
    }
}

bool bloccaRighe(db::Transaction& transaction, const QString& sql,
                 std::initializer_list<std::pair<QString, db::ParamValue>> chiavi, bool blocca)
{
    try {
        transaction.restart();
        if (!blocca)
            return true;
        db::Query::exec(transaction, sql, chiavi);
        return true;
    } catch (const db::DbError&) {
        return false;
    }
}
