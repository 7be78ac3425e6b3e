#pragma once

#include <memory>

#include <QString>
#include <QStringList>

#include "db/query.h"

namespace db {
class Database;
class Transaction;
} // namespace db

// The lock operations of the data modules: end and restart the lock
// transaction (releasing what it held); without `blocca` that is all and
// the answer is true; otherwise run the no-op update of the rows to hold
// in it, false when another transaction holds one of them.
bool bloccaRighe(db::Transaction& transaction, const QString& sql,
                 std::initializer_list<std::pair<QString, db::ParamValue>> chiavi, bool blocca);

// Holds a lock on one row of any table for as long as the given
// transaction stays open, by updating the row onto itself.
class TDBRecordLocker {
public:
    enum Result { NoRow = 0, Busy = 1, Locked = 2 };

    TDBRecordLocker() = default;
    ~TDBRecordLocker();

    // The transaction that will hold the lock; the locker never starts or
    // ends it. The database comes from it when none was given.
    void setTransaction(db::Transaction* transaction);
    void setTableName(const QString& table);
    void setKeyColumns(const QStringList& columns);
    // Receives the key value of that column for the next BloccaRecord.
    void setKey(const QString& column, db::ParamValue value);

    // 0: no row has that key; 1: the update failed (held by another
    // transaction, or any database error); 2: the row is locked.
    Result BloccaRecord();

private:
    QString lockStatement() const;

    db::Transaction* transaction_ = nullptr;
    QString table_;
    QStringList keyColumns_;
    std::vector<std::pair<QString, db::ParamValue>> keys_;
    std::unique_ptr<db::Query> statement_;
};
