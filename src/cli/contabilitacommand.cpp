#include "cli/contabilitacommand.h"

#include <QFile>
#include <QLocale>
#include <QTextStream>

#include "accounting/datamodulecontabf.h"
#include "accounting/registrazionejson.h"
#include "accounting/scrividbregistrazione.h"
#include "cli/anagrafichecommand.h"
#include "common/errors.h"
#include "db/transaction.h"
#include "masterdata/datamodulevartem.h"
#include "session/tabxform.h"

int runRegistrazioniCommand(const GlobalOptions& options, const QStringList& arguments)
{
    QStringList rest = arguments;
    const bool protocol = rest.removeAll(QStringLiteral("--protocollo")) > 0;
    if (rest.size() != 2 || rest[0] != QLatin1String("importa"))
        return fail(QStringLiteral("uso: vartem registrazioni importa FILE.json [--protocollo]"));
    QFile file(rest[1]);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("impossibile leggere il file ") + rest[1]);
    std::vector<TRegistrazione> registrations;
    try {
        registrations = leggiRegistrazioniJson(file.readAll());
    } catch (const ErroreOperazione& error) {
        return fail(error.message());
    }
    return withDataModule(options, [&](TDataModuleVartem& dataModule) {
        TDataModuleContabF accounting(dataModule.sessione());
        if (!accounting.connesso())
            return 1;
        db::Transaction transaction(dataModule.sessione().IBDatabase1(), db::TransactionOptions::concurrencyNoWait());
        TScriviDBRegistrazione writer(transaction, accounting);
        QTextStream out(stdout);
        for (TRegistrazione& registration : registrations) {
            try {
                writer.ScriviRegistrazione(registration);
                out << "CODICEINTERNO=" << registration.PNota.CODICEINTERNO << " NREGISTRAZIONE="
                    << registration.PNota.NREGISTRAZIONE;
                if (protocol) {
                    const int number = accounting.AssegnaNProtocolloPNota(QString::number(registration.PNota.CODICEINTERNO),
                                                                          true, transaction);
                    out << " NPROTOCOLLO=" << number;
                }
                out << Qt::endl;
            } catch (const ErroreOperazione& error) {
                return fail(error.message());
            }
        }
        return 0;
    });
}

int runSaldoCommand(const GlobalOptions& options, const QStringList& arguments)
{
    if (arguments.size() != 1)
        return fail(QStringLiteral("uso: vartem saldo CONTO"));
    return withDataModule(options, [&](TDataModuleVartem& dataModule) {
        TDataModuleContabF accounting(dataModule.sessione());
        if (!accounting.connesso())
            return 1;
        double balance = 0;
        QString side;
        accounting.CalcolaSaldo(arguments[0], balance, side);
        QTextStream(stdout) << QLocale().toString(balance, 'f', 2) << (side.isEmpty() ? QString() : u' ' + side) << Qt::endl;
        return 0;
    });
}
