#include "session/core/messageservice.h"

#include "session/core/consolemessageservice.h"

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
