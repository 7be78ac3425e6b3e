#pragma once

#include <memory>

#include <QDate>

#include "accounting/registrazione.h"

namespace db {
class Query;
class Transaction;
} // namespace db
class TDataModuleContabF;

// Writes complete registrations (header and movements) in the caller's
// transaction, numbering them, and commits each one retaining the context.
class TScriviDBRegistrazione {
public:
    TScriviDBRegistrazione(db::Transaction& transazione, TDataModuleContabF& dataModule);
    ~TScriviDBRegistrazione();
    TScriviDBRegistrazione(const TScriviDBRegistrazione&) = delete;
    TScriviDBRegistrazione& operator=(const TScriviDBRegistrazione&) = delete;

    // Fills NREGISTRAZIONE and CODICEINTERNO when they are 0. Throws
    // ErroreOperazione with the Italian message; nothing of a failed
    // registration remains.
    void ScriviRegistrazione(TRegistrazione& registrazione);

private:
    int nextNumber(const QDate& date);
    // Takes the first free number from `number` on.
    int reserveNumber(const QDate& date, int number);
    // False when the number must be taken from the latest commits.
    bool reserveWithKey(TPNota& pnota);
    void writeHeader(const TPNota& pnota);
    void writeMovement(const TPNota& pnota, const TPNotaMov& movement, int row);

    db::Transaction& transaction_;
    std::unique_ptr<db::Query> header_;
    std::unique_ptr<db::Query> movement_;
    std::unique_ptr<db::Query> generator_;
    std::unique_ptr<db::Query> reservation_;
    std::unique_ptr<db::Query> reservationWithKey_;
    std::unique_ptr<db::Transaction> readTransaction_;
    std::unique_ptr<db::Query> maxNumber_;
    std::unique_ptr<db::Query> numberAndKey_;
};
