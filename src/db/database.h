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
    // Attaches while the engine validates the database's pages (it needs the
    // database to itself); `switches` are the engine's validation switches.
    // The attachment then answers the validation's counts (see
    // pagevalidation.h).
    void connectValidating(const ConnectionParams& params, int switches);
    void disconnect();

    bool isConnected() const { return attachment_ != nullptr; }
    const QString& databaseName() const { return params_.name; }
    const ConnectionParams& params() const { return params_; }

    Firebird::IAttachment* attachment() const;

private:
    // A page size above 0 creates the database; validation switches above 0
    // validate it on attaching.
    void attach(const ConnectionParams& params, int pageSizeOfNewDatabase, int validationSwitches = 0);

    Firebird::IAttachment* attachment_ = nullptr;
    ConnectionParams params_;
};

} // namespace db
