#include "session/windows/messaggifinestra.h"

#include <QVariant>
#include <QWidget>

#include "session/core/messageservice.h"

namespace {

constexpr const char* kProprieta = "vartemMessaggi";

} // namespace

void associaMessaggi(QWidget* finestra, MessageService& messaggi)
{
    finestra->setProperty(kProprieta, QVariant::fromValue(static_cast<void*>(&messaggi)));
}

MessageService& messaggiDi(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant valore = w->property(kProprieta);
        if (valore.isValid())
            return *static_cast<MessageService*>(valore.value<void*>());
    }
    return MessageService::current();
}
