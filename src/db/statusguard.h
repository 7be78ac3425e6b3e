#pragma once

#include <firebird/Interface.h>

#include "db/dberror.h"
#include "db/firebirdclient.h"

namespace db {

// Status objects are reused: a statement run per row must not allocate one
// each time. The pool is per thread; guards nest.
Firebird::IStatus* acquireStatus();
void releaseStatus(Firebird::IStatus* status);

// A Firebird status that throws on error, returned to the pool on scope
// exit. Internal to the database layer.
class StatusGuard {
public:
    StatusGuard()
        : status_(acquireStatus())
        , wrapper_(status_)
    {
    }
    ~StatusGuard() { releaseStatus(status_); }
    StatusGuard(const StatusGuard&) = delete;
    StatusGuard& operator=(const StatusGuard&) = delete;

    Firebird::ThrowStatusWrapper& wrapper() { return wrapper_; }

private:
    Firebird::IStatus* status_;
    Firebird::ThrowStatusWrapper wrapper_;
};

// Runs a Firebird call, turning the client's exception into DbError.
template <typename F>
auto guarded(F&& call)
{
    StatusGuard status;
    try {
        return call(status.wrapper());
    } catch (const Firebird::FbException& e) {
        throw DbError::fromStatus(e.getStatus());
    }
}

} // namespace db
