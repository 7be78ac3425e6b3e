#pragma once

#include <QStringList>

struct GlobalOptions;

// "vartem registrazioni importa FILE.json [--protocollo]"
int runRegistrazioniCommand(const GlobalOptions& options, const QStringList& arguments);
// "vartem saldo CONTO"
int runSaldoCommand(const GlobalOptions& options, const QStringList& arguments);
