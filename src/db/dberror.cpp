#include "db/dberror.h"

#include <algorithm>
#include <cerrno>

#include <firebird/Interface.h>
#include <ibase.h>

#include "db/firebirdclient.h"

namespace db {

DbError::DbError(QString message, std::vector<intptr_t> codes, int sqlCode)
    : std::runtime_error(message.toStdString())
    , message_(std::move(message))
    , codes_(std::move(codes))
    , sqlCode_(sqlCode)
{
}

DbError DbError::fromStatus(Firebird::IStatus* status)
{
    std::vector<intptr_t> codes;
    std::vector<ISC_STATUS> vector;
    const ISC_STATUS* errors = status->getErrors();
    // The vector is read as pairs of kind and value up to isc_arg_end. Engine codes are positive,
    // so an errno stored negative cannot be mistaken for one: ENOENT, 2 on Linux, becomes -2.
    for (const ISC_STATUS* p = errors; *p != isc_arg_end;) {
        const ISC_STATUS kind = *p++;
        const ISC_STATUS value = *p++;
        vector.push_back(kind);
        vector.push_back(value);
        if (kind == isc_arg_gds)
            codes.push_back(value);
        else if (kind == isc_arg_unix)
            codes.push_back(-value); // operating-system errno, kept negative
    }
    vector.push_back(isc_arg_end);

    char buffer[2048] = {};
    FirebirdClient::instance().util()->formatStatus(buffer, sizeof buffer - 1, status);
    const int sqlCode = isc_sqlcode(errors);
    return DbError(QString::fromUtf8(buffer).trimmed(), std::move(codes), sqlCode);
}

bool DbError::hasCode(intptr_t code) const
{
    return std::find(codes_.begin(), codes_.end(), code) != codes_.end();
}

bool DbError::isLockConflict() const
{
    return hasCode(isc_deadlock) || hasCode(isc_update_conflict) || hasCode(isc_lock_conflict)
        || hasCode(isc_concurrent_transaction) || sqlCode_ == -913;
}

bool DbError::isUniqueViolation() const
{
    return hasCode(isc_unique_key_violation) || hasCode(isc_no_dup);
}

bool DbError::isConnectionLost() const
{
    for (const intptr_t code : {isc_network_error, isc_net_read_err, isc_net_write_err, isc_lost_db_connection,
                                isc_att_shutdown, isc_shutdown, isc_conn_lost, isc_net_connect_err})
        if (hasCode(code))
            return true;
    return false;
}

bool DbError::isFileInUse() const
{
    // isc_io_error alone covers many file failures, so the errno beside it must say that the file
    // is busy. isMissingFile() pairs the codes in the same way.
    return hasCode(isc_already_opened) || (hasCode(isc_io_error) && (hasCode(-EBUSY) || hasCode(-EWOULDBLOCK)));
}

bool DbError::isMissingFile() const
{
    return hasCode(isc_io_error) && hasCode(-ENOENT);
}

} // namespace db
