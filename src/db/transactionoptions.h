#pragma once

#include <cstdint>
#include <vector>

namespace db {

// The parameter block of a transaction, as a list of isc_tpb_* tags.
// An empty list leaves the server's defaults.
class TransactionOptions {
public:
    TransactionOptions() = default;

    // Snapshot isolation, no waiting on locks: the module's usual transaction.
    static TransactionOptions concurrencyNoWait();
    static TransactionOptions concurrencyWait();
    static TransactionOptions readCommitted(bool wait = true);
    static TransactionOptions readOnlyReadCommitted();
    // One snapshot for every read, writing nothing: a consistent picture
    // of the archive while others go on posting.
    static TransactionOptions readOnlySnapshot();

    // Bit i (1..20) of the mask adds the i-th standard transaction parameter
    // (consistency, concurrency, shared, protected, exclusive, wait, nowait,
    // read, write, lock_read, lock_write, verb_time, commit_time,
    // ignore_limbo, read_committed, autocommit, rec_version, no_rec_version,
    // restart_requests, no_auto_undo). 132 = concurrency + nowait.
    static TransactionOptions fromMask(uint32_t mask);

    TransactionOptions& add(uint8_t tag);
    // A transaction that waits for a row another one holds waits at most
    // these seconds, then reports the conflict.
    TransactionOptions& withLockTimeout(int seconds);
    bool has(uint8_t tag) const;
    const std::vector<uint8_t>& tags() const { return tags_; }
    int lockTimeoutSeconds() const { return lockTimeoutSeconds_; }
    // Each statement sees what others committed before it.
    bool isReadCommitted() const;

    // The block as the engine reads it; empty for the server's defaults.
    std::vector<uint8_t> parameterBlock() const;

private:
    std::vector<uint8_t> tags_;
    int lockTimeoutSeconds_ = 0;
};

} // namespace db
