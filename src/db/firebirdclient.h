#pragma once

namespace Firebird {
class IMaster;
class IProvider;
class IUtil;
class IStatus;
} // namespace Firebird

namespace db {

// Process-wide access to the Firebird client library (embedded engine or
// remote server, chosen by the connection string).
class FirebirdClient {
public:
    static FirebirdClient& instance();

    Firebird::IMaster* master() const { return master_; }
    Firebird::IProvider* provider() const { return provider_; }
    Firebird::IUtil* util() const { return util_; }

    // A fresh status object; the caller disposes it.
    Firebird::IStatus* newStatus() const;

private:
    FirebirdClient();
    Firebird::IMaster* master_;
    Firebird::IProvider* provider_;
    Firebird::IUtil* util_;
};

// Embedded Firebird keeps its lock files in /tmp/firebird, which only root
// and the firebird group may write. For any other user the programs use a
// folder of the user's own (before the first use of the client library).
void prepareEmbeddedLockFolder();

// The client library installs its own SIGTERM handler on first use; programs
// that must stay killable call this after the first attachment.
void restoreDefaultTerminationSignal();

} // namespace db
