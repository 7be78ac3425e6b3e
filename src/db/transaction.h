#pragma once

#include <memory>

#include <QSet>
#include <QString>

#include "db/transactionoptions.h"

namespace Firebird { class ITransaction; }

namespace db {

class Database;

// A transaction on one attachment, started and ended explicitly. It is
// rolled back when destroyed while active.
class Transaction {
public:
    // A started read-only read-committed transaction: every read sees the
    // latest commits.
    static std::unique_ptr<Transaction> startReadOnly(Database& database);

    explicit Transaction(Database& database, TransactionOptions options = TransactionOptions::concurrencyNoWait());
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void start();
    void commit();
    void rollback();
    void commitRetaining();
    void rollbackRetaining();
    // Roll back when active, then start again: a fresh snapshot, no locks.
    void restart();
    // Commit when active, then start again: a fresh snapshot, nothing lost.
    void refresh();
    // Starts the transaction when it is not active.
    void ensureStarted();

    bool isActive() const { return handle_ != nullptr; }
    Database& database() const { return database_; }
    const TransactionOptions& options() const { return options_; }
    void setOptions(TransactionOptions options) { options_ = std::move(options); }

    Firebird::ITransaction* handle() const;

    // The tables its statements wrote since the last commit or rollback:
    // told to the process's listener when committed, forgotten when rolled
    // back.
    void segnaScrittura(const QString& tabella);
    bool haScrittureInSospeso() const { return !scritte_.isEmpty(); }

private:
    void confermaScritture();

    Database& database_;
    QSet<QString> scritte_;
    TransactionOptions options_;
    Firebird::ITransaction* handle_ = nullptr;
};

} // namespace db
