#pragma once

#include <QString>

namespace Firebird { class IAttachment; }

namespace db {

// Where and as whom to attach. A plain file path opens the file with the
// embedded engine; "host:path" goes through a Firebird server.
struct ConnectionParams {
    QString name;
    QString user;
    QString password;
    QString charset = QStringLiteral("UTF8");
    // Only for databases being created: false skips the flush to disk at
    // every commit (scratch databases of benchmarks).
    bool forcedWrites = true;
};

// Default credentials: ISC_USER / ISC_PASSWORD from the environment, else
// the conventional administrator account of a fresh Firebird install.
QString defaultUser();
QString defaultPassword();

// One attachment to a database (the IBDatabase of the windows).
class Database {
public:
    Database() = default;
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void connect(const ConnectionParams& params);
    // Creates a new database file (dialect 3, UTF8 default character set)
    // and leaves this object attached to it.
    void create(const ConnectionParams& params, int pageSize = 4096);
    void disconnect();

    bool isConnected() const { return attachment_ != nullptr; }
    const QString& databaseName() const { return params_.name; }
    const ConnectionParams& params() const { return params_; }

    Firebird::IAttachment* attachment() const;

private:
    // A page size above 0 creates the database.
    void attach(const ConnectionParams& params, int pageSizeOfNewDatabase);

    Firebird::IAttachment* attachment_ = nullptr;
    ConnectionParams params_;
};

} // namespace db
