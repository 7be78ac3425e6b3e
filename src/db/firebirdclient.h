#pragma once

#include <QString>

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

// Several programs of the machine may open one archive file at once: the
// embedded engine runs in its shared mode, the processes coordinated by
// the lock table of the lock folder. The engine takes that mode from the
// firebird.conf of its root folder (the FIREBIRD variable); the programs
// give it a root of their own inside the program folder, with the
// platform's messages, plugins and character sets linked in, and leave
// the system's configuration alone. Without the platform's files, or with
// FIREBIRD set by the user, nothing changes: an archive in use by another
// program is refused as before. Called with the lock folder, before the
// first use of the client library.
void prepareSharedEmbeddedAccess(const QString& programFolder);

// Both, as every program of the module starts.
void prepareEmbeddedEngine(const QString& programFolder);

// The client library installs its own SIGTERM handler on first use; programs
// that must stay killable call this after the first attachment.
void restoreDefaultTerminationSignal();

} // namespace db
