#include "cli/ritenutecommand.h"

#include <algorithm>
#include <limits>
#include <vector>
#include <optional>

#include <QHash>
#include <QTextStream>

#include "accounting/core/datamodulecontabf.h"
#include "accounting/core/giroritenuta.h"
#include "accounting/core/ritenuteacconto.h"
#include "cli/anagrafichecommand.h"
#include "common/errors.h"
#include "common/letturacampi.h"
#include "masterdata/core/datamodulevartem.h"
#include "session/core/messageservice.h"
#include "session/core/tabxform.h"

namespace {

const QString kUsoCalcola = QStringLiteral(
    "uso: vartem ritenute calcola --fornitore CODICE --data-fattura GG/MM/AAAA --compensi IMPORTO [--iva IMPORTO] "
    "[--rimborsi IMPORTO] [--altre-somme IMPORTO] [--perc-imponibile P] [--perc-ritenuta P] [--perc-enasarco P] "
    "[--data-pagamento GG/MM/AAAA] [--id ID]");
const QString kUsoGiro = QStringLiteral("uso: vartem ritenute giro --data-filtro GG/MM/AAAA");

// "--name value" pairs; nullopt when a name is unknown or a value missing.
std::optional<QHash<QString, QString>> opzioni(const QStringList& argomenti, const QStringList& ammesse)
{
    // The scan starts at 1 because argument 0 is the subcommand. A repeated option keeps its last
    // value, since insert replaces the earlier one. With no options at all the result is an empty
    // hash, not nullopt, so callers must test for the names they require.
    QHash<QString, QString> valori;
    for (int i = 1; i < argomenti.size(); i += 2) {
        if (i + 1 >= argomenti.size() || !ammesse.contains(argomenti[i]))
            return std::nullopt;
        valori.insert(argomenti[i], argomenti[i + 1]);
    }
    return valori;
}

int calcola(const GlobalOptions& options, const QStringList& argomenti)
{
    const auto valori = opzioni(argomenti, {"--fornitore", "--data-fattura", "--compensi", "--iva", "--rimborsi", "--altre-somme",
                                            "--perc-imponibile", "--perc-ritenuta", "--perc-enasarco", "--data-pagamento", "--id"});
    // The test on valori itself has to come first: the others dereference it, and it is empty
    // after an unknown name or a missing value.
    if (!valori || !valori->contains("--fornitore") || !valori->contains("--data-fattura") || !valori->contains("--compensi"))
        return fail(kUsoCalcola);
    TFattRa f;
    // The reset comes before the first assignment, so that it cannot undo a value taken from the
    // options.
    TRitenuteAcconto::ResetFattRa(f);
    f.FORNITORE = valori->value("--fornitore");
    const std::optional<QDate> dataFattura = leggiData(valori->value("--data-fattura"));
    if (!dataFattura)
        return fail(QStringLiteral("data fattura non valida: ") + valori->value("--data-fattura"));
    f.DATAFATTURA = *dataFattura;
    if (valori->contains("--data-pagamento")) {
        const std::optional<QDate> pagamento = leggiData(valori->value("--data-pagamento"));
        if (!pagamento)
            return fail(QStringLiteral("data pagamento non valida: ") + valori->value("--data-pagamento"));
        f.DATAPAGAMENTO = *pagamento;
    }
    // Remembers which percentages were typed. The value in the record cannot tell this, because a
    // typed 0 must still win over the supplier's percentage.
    std::vector<const char*> percentualiIndicate;
    // Ties each numeric option to the field it fills, so that one loop parses them all. A new
    // numeric option needs a row here and its name in the list of allowed names above.
    const std::pair<const char*, double*> importi[] = {{"--compensi", &f.COMPENSI},
                                                       {"--iva", &f.IVA},
                                                       {"--rimborsi", &f.RIMBORSI},
                                                       {"--altre-somme", &f.ALTRESOMMENONSOGG},
                                                       {"--perc-imponibile", &f.PERCDAASSARITENUTA},
                                                       {"--perc-ritenuta", &f.PERCRITENUTA},
                                                       {"--perc-enasarco", &f.PERCENSARCO}};
    for (const auto& [nome, campo] : importi) {
        if (!valori->contains(QLatin1String(nome)))
            continue;
        // Comma and point both mark the decimals here: "1234,50" gives 1234.5, while "1.234,50"
        // ends up with two points and is refused.
        const std::optional<double> valore = leggiDecimale(valori->value(QLatin1String(nome)));
        if (!valore)
            return fail(QStringLiteral("valore non valido per %1: %2").arg(QLatin1String(nome), valori->value(QLatin1String(nome))));
        *campo = *valore;
        if (QByteArray(nome).startsWith("--perc-"))
            percentualiIndicate.push_back(nome);
    }
    if (valori->contains("--id")) {
        bool intero = false;
        const qint64 id = valori->value("--id").toLongLong(&intero);
        // The text is read in 64 bits and checked before the cast to 32, so 2147483648 is refused
        // instead of wrapping to a negative ID.
        if (!intero || id <= 0 || id > std::numeric_limits<int32_t>::max())
            return fail(QStringLiteral("l'ID deve essere un numero intero positivo"));
        f.ID = static_cast<int32_t>(id);
    }
    return withDataModule(options, [&](TDataModuleVartem& dataModule) {
        TDataModuleContabF contabilita(dataModule.sessione());
        // No message is printed here when the connection is missing; only the exit code 1 tells.
        if (!contabilita.connesso())
            return 1;
        TRitenuteAcconto ritenute(contabilita);
        // the supplier's withholding causal gives the percentages, as in the
        // window; those given as options take their place
        const std::optional<TRitenuteAcconto::Percentuali> delFornitore = ritenute.PercentualiDelFornitore(f.FORNITORE);
        if (!delFornitore)
            return fail(QStringLiteral("fornitore \"%1\" non trovato").arg(f.FORNITORE.left(20)));
        auto indicata = [&](const char* nome) {
            // Compares the characters, not the pointers: equal literals written in two places need
            // not share an address.
            return std::any_of(percentualiIndicate.begin(), percentualiIndicate.end(), [&](const char* n) { return qstrcmp(n, nome) == 0; });
        };
        // Each percentage is settled separately. With "--perc-ritenuta 0" and a supplier at 20,
        // the record keeps 0 while the other two still come from the supplier.
        if (!indicata("--perc-imponibile"))
            f.PERCDAASSARITENUTA = delFornitore->daAssoggettare;
        if (!indicata("--perc-ritenuta"))
            f.PERCRITENUTA = delFornitore->ritenuta;
        if (!indicata("--perc-enasarco"))
            f.PERCENSARCO = delFornitore->enasarco;
        // Works on the record in place, so the percentages have to be settled before this call and
        // the texts taken after it.
        ritenute.Calcola(f, false);
        QTextStream uscita(stdout);
        // Names and values are two parallel lists joined by index: valoriTestuali() must give at
        // least as many entries as colonne(), in the same order.
        const QStringList valoriRecord = f.valoriTestuali();
        for (int i = 0; i < TFattRa::colonne().size(); ++i)
            uscita << TFattRa::colonne()[i] << '=' << valoriRecord[i] << '\n';
        return 0;
    });
}

int giro(const GlobalOptions& options, const QStringList& argomenti)
{
    const auto valori = opzioni(argomenti, {"--data-filtro"});
    if (!valori)
        return fail(kUsoGiro);
    // An option left out yields an empty text here, so a missing date and a blank one get the same
    // message instead of the usage line.
    const QString testoData = valori->value("--data-filtro").trimmed();
    if (testoData.isEmpty())
        return fail(QStringLiteral("Operazione non consentita\r\nImpostare una data scad. vers. di filtro"));
    const std::optional<QDate> filtro = leggiData(testoData);
    if (!filtro)
        return fail(QStringLiteral("Operazione non consentita\r\nData scad. vers. di filtro impostata non valida"));
    return withDataModule(options, [&](TDataModuleVartem& dataModule) {
        TDataModuleContabF contabilita(dataModule.sessione());
        if (!contabilita.connesso())
            return 1;
        // The rows are read once, and this same vector is then checked, counted and executed, so
        // the number shown in the question refers to the rows handed to esegui.
        const std::vector<GiroRitenuteMassivo::Riga> righe = GiroRitenuteMassivo::righeDelFiltro(contabilita, *filtro);
        if (righe.empty())
            return fail(QStringLiteral("Operazione non consentita\r\nIl filtro impostato non individua nessun record"));
        GiroRitenuteMassivo massivo(contabilita, *filtro);
        QTextStream uscita(stdout);
        // One reported problem is enough to stop the whole transfer: the report goes to standard
        // output and esegui is not reached.
        const QStringList rapporto = massivo.verifica(righe);
        if (!rapporto.isEmpty()) {
            uscita << "Rilevate segnalazioni bloccanti - Operazione non consentita\n";
            for (const QString& riga : rapporto)
                uscita << riga << '\n';
            return 1;
        }
        // Rows may match the date and still leave nothing to post. That counts as success, unlike
        // a filter that matches no row, which fails above.
        const size_t candidati = GiroRitenuteMassivo::daContabilizzare(righe).size();
        if (candidati == 0) {
            uscita << "Nessuna ritenuta da contabilizzare" << Qt::endl;
            return 0;
        }
        // A refusal ends with 1 and no further text, before anything is executed.
        if (!dataModule.sessione().messages().askYesNo(
                QStringLiteral("Effettuare il giro per le %1 ritenute individuate?").arg(candidati)))
            return 1;
        try {
            // The callback receives the count done so far and prints, for example, "giro 3/12";
            // Qt::endl flushes each line so that progress shows while the work goes on.
            massivo.esegui(righe, [&](int fatte) { uscita << "giro " << fatte << '/' << candidati << Qt::endl; });
        } catch (const ErroreOperazione& errore) {
            // Only ErroreOperazione becomes a message here; other exceptions pass on to
            // withDataModule. Progress lines already printed stay on the output.
            return fail(errore.message());
        }
        uscita << "Elaborazione completata" << Qt::endl;
        return 0;
    });
}

} // namespace

int runRitenuteCommand(const GlobalOptions& options, const QStringList& arguments)
{
    if (!arguments.isEmpty() && arguments[0] == QLatin1String("calcola"))
        return calcola(options, arguments);
    if (!arguments.isEmpty() && arguments[0] == QLatin1String("giro"))
        return giro(options, arguments);
    // Reached with no subcommand or an unknown one, so both usage lines are shown.
    return fail(kUsoCalcola + u'\n' + kUsoGiro);
}
