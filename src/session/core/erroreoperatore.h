#pragma once

#include <exception>
#include <functional>

#include <QString>

class MessageService;

// What the operator reads of a failed action: a lost archive connection
// with its cause in Italian, any other failure as an internal error with
// the database's own text.
QString testoErrore(const std::exception& errore);

// Runs an action started by the operator; a failure is shown as an error
// and never leaves the action. False when it failed.
bool eseguiProtetto(MessageService& messages, const std::function<void()>& azione);
