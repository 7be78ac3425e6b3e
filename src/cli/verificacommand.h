#pragma once

#include <QStringList>

// "vartem verifica piva|cf|iban [--finestra] (TEXT | --file FILE | --file -)"
int runVerificaCommand(const QStringList& arguments);
