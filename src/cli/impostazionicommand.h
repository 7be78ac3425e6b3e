#pragma once

#include <QStringList>

struct GlobalOptions;

// "vartem impostazioni mostra" and "vartem impostazioni imposta KEY VALUE"
int runImpostazioniCommand(const GlobalOptions& options, const QStringList& arguments);
