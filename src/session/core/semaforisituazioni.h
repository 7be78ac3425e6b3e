#pragma once

#include <memory>

#include <QString>

#include "session/core/dbrecordlocker.h"

namespace db {
class Database;
class Transaction;
} // namespace db

// A named work semaphore in the archive: one holder at a time across every
// program instance, with each take, refused take and release logged.
// The exclusion is the holder's uncommitted no-wait update of the
// semaphore's row.
class TSemaforiSituazioni {
public:
    TSemaforiSituazioni(int operatore, db::Database& database);
    ~TSemaforiSituazioni();
    TSemaforiSituazioni(const TSemaforiSituazioni&) = delete;
    TSemaforiSituazioni& operator=(const TSemaforiSituazioni&) = delete;

    // Creates the two tables and the generator when missing; on failure
    // returns false and the text to show.
    bool PreparaSemafori(QString& errorText);
    bool OccupaSituazione(const QString& nome, const QString& dettaglio);
    void LiberaSituazione();

    bool occupato() const { return held_; }
    int idLog() const { return logId_; }

private:
    TDBRecordLocker::Result lockRow(const QString& nome);
    bool insertRow(const QString& nome);
    void writeLog(const QString& nome, const QString& dettaglio, bool busy);

    int operatore_;
    db::Database& database_;
    std::unique_ptr<db::Transaction> transaction_;
    TDBRecordLocker locker_;
    bool held_ = false;
    int logId_ = 0;
};

// Catalogue routines on a transaction of their own.
namespace semafori {
// A started transaction with the parameters of the mask (132 =
// concurrency + nowait; 0 = the server's defaults), owned by the caller.
std::unique_ptr<db::Transaction> nuovaTransazione(db::Database& database, uint32_t mask);
// Next value of a generator, drawn in a transaction of its own.
int64_t prossimoValoreGeneratore(db::Database& database, const QString& generator, int64_t increment);
// "SELECT COUNT(*) AS TOT FROM (" the lines ")".
int64_t contaRighe(db::Transaction& transaction, const QString& statement);
} // namespace semafori
