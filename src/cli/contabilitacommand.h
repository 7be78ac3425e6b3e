#pragma once

#include <QStringList>

struct GlobalOptions;

// "vartem registrazioni importa FILE.json [--protocollo]"
int runRegistrazioniCommand(const GlobalOptions& options, const QStringList& arguments);
// "vartem partitario CONTO [--dal GG/MM/AAAA] [--al GG/MM/AAAA] [--progressivi] [--csv FILE | --xlsx FILE]"
int runPartitarioCommand(const GlobalOptions& options, const QStringList& arguments);
// "vartem saldo CONTO"
int runSaldoCommand(const GlobalOptions& options, const QStringList& arguments);
// "vartem conti genera clienti|fornitori --mastro-conto CODICE --opzione 0|1|2|3"
int runContiCommand(const GlobalOptions& options, const QStringList& arguments);
// "vartem incassi|pagamenti registra --scadenza ID [--data GG/MM/AAAA]
// [--causale-pagamento CODICE]": tipo 0 customers, 1 suppliers.
int runIncassiCommand(const GlobalOptions& options, const QStringList& arguments, int tipo);
// "vartem insoluti registra --scadenza ID [--data GG/MM/AAAA]": the unpaid
// bank receipt of one customer due date.
int runInsolutiCommand(const GlobalOptions& options, const QStringList& arguments);
