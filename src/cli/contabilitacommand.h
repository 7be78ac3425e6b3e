#pragma once

#include <QStringList>

struct GlobalOptions;

// "vartem registrazioni importa FILE.json [--protocollo]"
int runRegistrazioniCommand(const GlobalOptions& options, const QStringList& arguments);
// "vartem saldo CONTO"
int runSaldoCommand(const GlobalOptions& options, const QStringList& arguments);
// "vartem conti genera clienti|fornitori --mastro-conto CODICE --opzione 0|1|2|3"
int runContiCommand(const GlobalOptions& options, const QStringList& arguments);
