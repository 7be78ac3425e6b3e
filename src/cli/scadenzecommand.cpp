#include "cli/scadenzecommand.h"

#include <QDate>
#include <QTextStream>

#include "cli/anagrafichecommand.h"
#include "common/errors.h"
#include "common/limitiarchivio.h"
#include "duedates/datamodulescadpagf.h"
#include "masterdata/datamodulevartem.h"

namespace {

const char* const kUsage = "uso: vartem scadenze calcola --pagamento CODICE --totale IMPORTO --iva IMPORTO "
                           "--data-documento GG/MM/AAAA [--ns-banca CODICE]";

bool parseAmount(QString text, double& value)
{
    text.replace(u',', u'.');
    bool ok = false;
    value = text.toDouble(&ok);
    return ok && limitiarchivio::importoAmmesso(value);
}

} // namespace

int runScadenzeCommand(const GlobalOptions& options, const QStringList& arguments)
{
    if (arguments.isEmpty() || arguments[0] != QLatin1String("calcola") || arguments.size() % 2 != 1)
        return fail(QString::fromLatin1(kUsage));
    int terms = 0;
    int ownBank = 0;
    double total = 0;
    double vat = 0;
    QDate documentDate;
    bool haveTerms = false, haveTotal = false, haveVat = false, haveDate = false;
    for (qsizetype i = 1; i + 1 < arguments.size(); i += 2) {
        const QString& option = arguments[i];
        const QString& value = arguments[i + 1];
        bool ok = true;
        if (option == QLatin1String("--pagamento"))
            terms = value.toInt(&ok), haveTerms = ok;
        else if (option == QLatin1String("--totale"))
            ok = haveTotal = parseAmount(value, total);
        else if (option == QLatin1String("--iva"))
            ok = haveVat = parseAmount(value, vat);
        else if (option == QLatin1String("--data-documento")) {
            documentDate = QDate::fromString(value, QStringLiteral("dd/MM/yyyy"));
            ok = haveDate = documentDate.isValid() || value == QLatin1String("0");
        } else if (option == QLatin1String("--ns-banca"))
            ownBank = value.toInt(&ok);
        else
            ok = false;
        if (!ok)
            return fail(QStringLiteral("valore non valido per %1: %2").arg(option, value.left(40)));
    }
    if (!haveTerms || !haveTotal || !haveVat || !haveDate)
        return fail(QString::fromLatin1(kUsage));

    return withDataModule(options, [&](TDataModuleVartem& dataModule) {
        TDataModuleScadPagF dueDates(dataModule.sessione());
        if (!dueDates.connesso())
            return 1;
        TPagamento known;
        if (!dueDates.DecodificaPagamento(terms, known)) {
            // the module's own message, as it stands
            QTextStream(stderr) << QStringLiteral("Pagamento %1 non riconosciuto").arg(terms) << Qt::endl;
            return 1;
        }
        ArrayOfScadenze schedule;
        dueDates.CalcolaScadenzeLight(terms, schedule, documentDate, total, vat, ownBank);
        for (const TScadenza& instalment : schedule) {
            if (!instalment.DATASCADENZA.isValid() || instalment.DATASCADENZA > limitiarchivio::ultimaData())
                return fail(QStringLiteral("le scadenze cadrebbero oltre il %1, ultima data dell'archivio")
                                .arg(limitiarchivio::ultimaData().toString(QStringLiteral("dd/MM/yyyy"))));
        }
        QTextStream out(stdout);
        for (const TScadenza& instalment : schedule)
            out << instalment.NUMERORATA << u';' << instalment.DATASCADENZA.toString(QStringLiteral("dd/MM/yyyy")) << u';'
                << QString::number(instalment.IMPORTORATA, 'f', 2).replace(u'.', u',') << Qt::endl;
        return 0;
    });
}
