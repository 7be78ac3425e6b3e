#include "entry/library.h"

#include <QApplication>

#include "common/traduzioniqt.h"
#include "entry/callchain.h"
#include "framework/windows/qtmessageservice.h"
#include "session/core/consolemessageservice.h"

namespace {

// A host that is not a Qt program has no application object: a call that
// shows a window makes one, kept for the calls that follow.
void applicazionePerLeFinestre()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char nome[] = "vartem";
    static char* argv[] = {nome, nullptr};
    new QApplication(argc, argv);
    installaTraduzioniQt();
}

} // namespace

void preparaChiamata(Chiamata chiamata)
{
    CallChain::impostaFormati();
    if (chiamata == Chiamata::ConFinestra)
        applicazionePerLeFinestre();
    static ConsoleMessageService console;
    static QtMessageService windows;
    const bool unattended = qEnvironmentVariable("VARTEM_MESSAGGI") == QLatin1String("console")
        || !qobject_cast<QApplication*>(QCoreApplication::instance());
    MessageService::setCurrent(unattended ? static_cast<MessageService*>(&console) : &windows);
}
