#pragma once

class MessageService;
class QWidget;

// The message service of the session a window works for, found from any
// widget inside it: a field that refuses what was typed speaks through the
// same service as its window.
void associaMessaggi(QWidget* finestra, MessageService& messaggi);
// The service of the nearest window (the widget itself, its parents, the
// owners of its dialogs); MessageService::current() when none has one.
MessageService& messaggiDi(const QWidget* widget);
