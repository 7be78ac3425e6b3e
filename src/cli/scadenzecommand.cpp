#include "cli/scadenzecommand.h"

#include <QDate>
#include <QTextStream>

#include "cli/anagrafichecommand.h"
#include "common/errors.h"
#include "common/formatoitaliano.h"
#include "common/limitiarchivio.h"
#include "db/query.h"
#include "db/transaction.h"
#include "duedates/core/datamodulescadpagf.h"
#include "duedates/core/interrogazioniscadenze.h"
#include "masterdata/core/datamodulevartem.h"
#include "session/core/tabxform.h"

namespace {

const char* const kUsage = "uso: vartem scadenze calcola --pagamento CODICE --totale IMPORTO --iva IMPORTO "
                           "--data-documento GG/MM/AAAA [--ns-banca CODICE]";

// Reads an amount with either decimal mark: "1234,56" gives 1234.56, but "1.234,56" becomes
// "1.234.56" and fails. The output is overwritten even on failure, so callers must go by the
// returned flag, which also covers the archive's limits on amounts.
bool parseAmount(QString text, double& value)
{
    text.replace(u',', u'.');
    bool ok = false;
    value = text.toDouble(&ok);
    return ok && limitiarchivio::importoAmmesso(value);
}

} // namespace

namespace {

// "scadenze interroga --interrogazione ID [--storico]": the due dates a
// saved query (or a snapshot) matches, in its order.
int interroga(const GlobalOptions& options, const QStringList& arguments)
{
    const QString uso = QStringLiteral("uso: vartem scadenze interroga --interrogazione ID [--storico] [--fornitori]");
    // The flags are taken out first, wherever they stand, so that what remains must be exactly the
    // option name and its ID. A repeated flag counts once.
    QStringList resto = arguments.mid(1);
    const bool storico = resto.removeAll(QStringLiteral("--storico")) > 0;
    const bool fornitori = resto.removeAll(QStringLiteral("--fornitori")) > 0;
    if (resto.size() != 2 || resto[0] != QLatin1String("--interrogazione"))
        return fail(uso);
    bool ok = false;
    const int id = resto[1].toInt(&ok);
    if (!ok)
        return fail(QStringLiteral("l'interrogazione deve essere un numero intero: ") + resto[1].left(40));
    return withDataModule(options, [&](TDataModuleVartem& dataModule) {
        const ArchivioInterrogazioni archivio(fornitori ? 1 : 0, storico);
        // The saved query's definition and its rows are read in the same read-only transaction. It
        // is declared before the query object and so outlives it.
        auto lettura = db::Transaction::startReadOnly(dataModule.sessione().IBDatabase1());
        const std::optional<InterrogazioneScadenze> interrogazione = archivio.leggi(*lettura, id);
        if (!interrogazione)
            return fail(QStringLiteral("l'interrogazione %1 non esiste in %2").arg(id).arg(archivio.tabellaTestate()));
        const IstruzioneScadenze istruzione = archivio.ComponiSQLInterrogazione(*interrogazione);
        // The column order is fixed here because the loop below reads the fields by position. The
        // composed part has to continue the statement after the select list and define the alias
        // AA; the order text must not be empty, as ORDER BY is always written.
        db::Query righe(*lettura, QStringLiteral("SELECT AA.CODICEINTERNO, AA.CODICEPERSONA, AA.NUMERODOCUMENTO, AA.DATASCADENZA, "
                                                 "AA.IMPORTORATA ") + istruzione.origine + QStringLiteral(" ORDER BY ") + istruzione.ordine);
        // Binds the values the composed text expects, so it must come before execute.
        istruzione.lega(righe);
        righe.execute();
        QTextStream out(stdout);
        while (righe.next()) {
            // A NULL person code or document number prints as an empty field and a NULL amount as
            // 0,00, so each line keeps its five fields.
            out << righe.field(0).asInt() << ';' << (righe.field(1).isNull() ? QString() : righe.field(1).asString()) << ';'
                << (righe.field(2).isNull() ? QString() : righe.field(2).asString()) << ';'
                << formato_italiano::data(righe.field(3).asDate()) << ';'
                << QString::number(righe.field(4).isNull() ? 0.0 : righe.field(4).asDouble(), 'f', 2).replace(u'.', u',') << '\n';
        }
        return 0;
    });
}

} // namespace

int runScadenzeCommand(const GlobalOptions& options, const QStringList& arguments)
{
    if (!arguments.isEmpty() && arguments[0] == QLatin1String("interroga"))
        return interroga(options, arguments);
    // The subcommand plus whole "--name value" pairs makes an odd count: four pairs give 9
    // arguments. An even count means a name without its value.
    if (arguments.isEmpty() || arguments[0] != QLatin1String("calcola") || arguments.size() % 2 != 1)
        return fail(QString::fromLatin1(kUsage));
    int terms = 0;
    int ownBank = 0;
    double total = 0;
    double vat = 0;
    QDate documentDate;
    // Separate flags are needed because 0 is also a value the user may type, so the starting zeros
    // cannot show that an option is missing.
    bool haveTerms = false, haveTotal = false, haveVat = false, haveDate = false;
    for (qsizetype i = 1; i + 1 < arguments.size(); i += 2) {
        const QString& option = arguments[i];
        const QString& value = arguments[i + 1];
        bool ok = true;
        // In the comma expression the conversion runs first and sets ok, which is then copied into
        // the flag; swapping the two would record the state before parsing.
        if (option == QLatin1String("--pagamento"))
            terms = value.toInt(&ok), haveTerms = ok;
        else if (option == QLatin1String("--totale"))
            ok = haveTotal = parseAmount(value, total);
        else if (option == QLatin1String("--iva"))
            ok = haveVat = parseAmount(value, vat);
        else if (option == QLatin1String("--data-documento")) {
            documentDate = QDate::fromString(value, QStringLiteral("dd/MM/yyyy"));
            // A plain "0" counts as a date given but leaves documentDate invalid, and it goes to
            // the calculation that way. Anything else must be in full form, such as 05/03/2026.
            ok = haveDate = documentDate.isValid() || value == QLatin1String("0");
        } else if (option == QLatin1String("--ns-banca"))
            ownBank = value.toInt(&ok);
        else
            ok = false;
        // Unknown options end here too, with the same message as a bad value.
        if (!ok)
            return fail(QStringLiteral("valore non valido per %1: %2").arg(option, value.left(40)));
    }
    // The own bank is not required: without the option it stays 0.
    if (!haveTerms || !haveTotal || !haveVat || !haveDate)
        return fail(QString::fromLatin1(kUsage));

    return withDataModule(options, [&](TDataModuleVartem& dataModule) {
        TDataModuleScadPagF dueDates(dataModule.sessione());
        if (!dueDates.connesso())
            return 1;
        TPagamento known;
        // Serves only to check that the terms exist: the decoded record is not used afterwards,
        // and the calculation gets the code again.
        if (!dueDates.DecodificaPagamento(terms, known)) {
            // the module's own message, as it stands
            QTextStream(stderr) << QStringLiteral("Pagamento %1 non riconosciuto").arg(terms) << Qt::endl;
            return 1;
        }
        ArrayOfScadenze schedule;
        dueDates.CalcolaScadenzeLight(terms, schedule, documentDate, total, vat, ownBank);
        // The whole schedule is checked before the first line is printed, so a refusal leaves no
        // partial output. Validity needs its own test, because an invalid QDate sorts before valid
        // ones and would pass the comparison with the last date.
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
