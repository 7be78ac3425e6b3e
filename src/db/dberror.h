#pragma once

#include <cstdint>
#include <stdexcept>
#include <vector>

#include <QString>

namespace Firebird { class IStatus; }

namespace db {

// The one exception type of the database layer. It carries the server's
// message (for the "Errore interno ..." texts) and tells a row held by
// another transaction apart from every other failure.
class DbError : public std::runtime_error {
public:
    DbError(QString message, std::vector<intptr_t> codes = {}, int sqlCode = 0);

    static DbError fromStatus(Firebird::IStatus* status);

    const QString& message() const { return message_; }
    const std::vector<intptr_t>& codes() const { return codes_; }
    int sqlCode() const { return sqlCode_; }
    bool hasCode(intptr_t code) const;

    // A no-wait update of a row that another transaction holds fails with
    // deadlock / update conflict; table reservations give lock conflict.
    bool isLockConflict() const;
    // A row of the same primary or unique key is already there.
    bool isUniqueViolation() const;

    // The connection to the database is gone: the server stopped or
    // closed the attachment, or the network failed.
    bool isConnectionLost() const;

    // The attachment could not be made because another process holds the
    // file open in embedded mode.
    bool isFileInUse() const;

    // The database file named in the attachment does not exist.
    bool isMissingFile() const;

private:
    QString message_;
    std::vector<intptr_t> codes_;
    int sqlCode_;
};

} // namespace db
