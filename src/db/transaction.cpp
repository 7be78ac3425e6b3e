#include "db/transaction.h"

#include <firebird/Interface.h>
#include <ibase.h>

#include "db/database.h"
#include "db/scrittureconfermate.h"
#include "db/statusguard.h"

namespace db {

std::unique_ptr<Transaction> Transaction::startReadOnly(Database& database)
{
    auto transaction = std::make_unique<Transaction>(database, TransactionOptions::readOnlyReadCommitted());
    transaction->start();
    return transaction;
}

Transaction::Transaction(Database& database, TransactionOptions options)
    : database_(database)
    , options_(std::move(options))
{
}

Transaction::~Transaction()
{
    if (!handle_)
        return;
    try {
        rollback();
    } catch (const DbError&) {
        // a lost attachment has already ended the transaction
    }
}

void Transaction::start()
{
    if (handle_)
        throw DbError(QStringLiteral("Transazione già attiva"));
    const std::vector<uint8_t> tpb = options_.parameterBlock();
    Firebird::IAttachment* attachment = database_.attachment();
    handle_ = guarded([&](Firebird::ThrowStatusWrapper& status) {
        return attachment->startTransaction(&status, static_cast<unsigned>(tpb.size()), tpb.data());
    });
}

void Transaction::ensureStarted()
{
    if (!handle_)
        start();
}

void Transaction::commit()
{
    Firebird::ITransaction* transaction = handle();
    guarded([&](Firebird::ThrowStatusWrapper& status) { transaction->commit(&status); });
    // Reached only after a successful commit: on failure the handle stays active and the noted
    // tables stay pending, so the caller can still roll back.
    handle_ = nullptr;
    confermaScritture();
}

void Transaction::rollback()
{
    scritte_.clear();
    Firebird::ITransaction* transaction = handle();
    try {
        guarded([&](Firebird::ThrowStatusWrapper& status) { transaction->rollback(&status); });
    } catch (const DbError&) {
        // A failed rollback does not release the interface, so it is released by hand and the
        // handle cleared before the error goes on.
        transaction->release();
        handle_ = nullptr;
        throw;
    }
    handle_ = nullptr;
}

void Transaction::commitRetaining()
{
    Firebird::ITransaction* transaction = handle();
    guarded([&](Firebird::ThrowStatusWrapper& status) { transaction->commitRetaining(&status); });
    confermaScritture();
}

void Transaction::rollbackRetaining()
{
    Firebird::ITransaction* transaction = handle();
    scritte_.clear();
    guarded([&](Firebird::ThrowStatusWrapper& status) { transaction->rollbackRetaining(&status); });
}

void Transaction::restart()
{
    if (handle_)
        rollback();
    start();
}

void Transaction::refresh()
{
    if (handle_)
        commit();
    start();
}

void Transaction::segnaScrittura(const QString& tabella)
{
    scritte_.insert(tabella);
}

void Transaction::confermaScritture()
{
    if (scritte_.isEmpty())
        return;
    // The set is emptied before the listener runs, so a write noted on this transaction during the
    // notice waits for the next commit.
    ScrittureConfermate scritture{database_.databaseName(), std::move(scritte_), this};
    scritte_.clear();
    pubblicaScritture(scritture);
}

Firebird::ITransaction* Transaction::handle() const
{
    if (!handle_)
        throw DbError(QStringLiteral("Transazione non attiva"));
    return handle_;
}

} // namespace db
