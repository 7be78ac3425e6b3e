/*
 * Hands out the installed service, which it does not own, or a console fallback while none is set.
 */
#include "session/messageservice.h"

#include "session/consolemessageservice.h"

namespace {

MessageService* installed = nullptr;

} // namespace

MessageService& MessageService::current()
{
    static ConsoleMessageService fallback;
    return installed ? *installed : fallback;
}

void MessageService::setCurrent(MessageService* service)
{
    installed = service;
}
