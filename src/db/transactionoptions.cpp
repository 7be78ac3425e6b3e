#include "db/transactionoptions.h"

#include <algorithm>

#include <ibase.h>

namespace db {

TransactionOptions TransactionOptions::concurrencyNoWait()
{
    return TransactionOptions().add(isc_tpb_concurrency).add(isc_tpb_nowait);
}

TransactionOptions TransactionOptions::concurrencyWait()
{
    return TransactionOptions().add(isc_tpb_concurrency).add(isc_tpb_wait);
}

TransactionOptions TransactionOptions::readCommitted(bool wait)
{
    return TransactionOptions()
        .add(isc_tpb_read_committed)
        .add(isc_tpb_rec_version)
        .add(wait ? isc_tpb_wait : isc_tpb_nowait);
}

TransactionOptions TransactionOptions::readOnlyReadCommitted()
{
    return TransactionOptions().add(isc_tpb_read).add(isc_tpb_read_committed).add(isc_tpb_rec_version);
}

TransactionOptions TransactionOptions::readOnlySnapshot()
{
    return TransactionOptions().add(isc_tpb_read).add(isc_tpb_concurrency).add(isc_tpb_nowait);
}

TransactionOptions TransactionOptions::fromMask(uint32_t mask)
{
    TransactionOptions options;
    // The bit's index is itself the tag: 132 is 4 + 128, so bits 2 and 7 are set and tags 2 and 7
    // are added. Bit 0 is not looked at.
    for (uint8_t bit = 1; bit <= 20; ++bit) {
        if (!(mask & (1u << bit)))
            continue;
        // Table reservations need a table name after the tag; a bare tag
        // would make the whole block invalid, so they cannot come from a mask.
        if (bit == isc_tpb_lock_read || bit == isc_tpb_lock_write)
            continue;
        options.add(bit);
    }
    return options;
}

TransactionOptions& TransactionOptions::add(uint8_t tag)
{
    if (!has(tag))
        tags_.push_back(tag);
    return *this;
}

std::vector<uint8_t> TransactionOptions::parameterBlock() const
{
    if (tags_.empty())
        return {};
    std::vector<uint8_t> block{isc_tpb_version3};
    block.insert(block.end(), tags_.begin(), tags_.end());
    if (lockTimeoutSeconds_ > 0 && has(isc_tpb_wait)) {
        // a value of four bytes, least significant first
        block.push_back(isc_tpb_lock_timeout);
        block.push_back(4);
        for (int shift = 0; shift < 32; shift += 8)
            block.push_back(static_cast<uint8_t>((static_cast<uint32_t>(lockTimeoutSeconds_) >> shift) & 0xFF));
    }
    return block;
}

TransactionOptions& TransactionOptions::withLockTimeout(int seconds)
{
    lockTimeoutSeconds_ = std::max(seconds, 1);
    return *this;
}

bool TransactionOptions::isReadCommitted() const
{
    return has(isc_tpb_read_committed);
}

bool TransactionOptions::has(uint8_t tag) const
{
    return std::find(tags_.begin(), tags_.end(), tag) != tags_.end();
}

} // namespace db
