#include "db/firebirdclient.h"

#include <csignal>

#include <firebird/Interface.h>

namespace db {

FirebirdClient& FirebirdClient::instance()
{
    static FirebirdClient client;
    return client;
}

FirebirdClient::FirebirdClient()
    : master_(Firebird::fb_get_master_interface())
    , provider_(master_->getDispatcher())
    , util_(master_->getUtilInterface())
{
}

Firebird::IStatus* FirebirdClient::newStatus() const
{
    return master_->getStatus();
}

void restoreDefaultTerminationSignal()
{
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
}

} // namespace db
