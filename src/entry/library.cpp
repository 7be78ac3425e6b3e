#include "entry/library.h"

#include <QApplication>

#include "entry/callchain.h"
#include "framework/qtmessageservice.h"
#include "session/consolemessageservice.h"

void preparaChiamata()
{
    CallChain::impostaFormati();
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;
    static ConsoleMessageService console;
    static QtMessageService windows;
    const bool unattended = qEnvironmentVariable("VARTEM_MESSAGGI") == QLatin1String("console")
        || !qobject_cast<QApplication*>(QCoreApplication::instance());
    MessageService::setCurrent(unattended ? static_cast<MessageService*>(&console) : &windows);
}
