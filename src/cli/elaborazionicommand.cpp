#include "cli/elaborazionicommand.h"

#include <QFileInfo>
#include <QTextStream>

#include "cli/anagrafichecommand.h"
#include "masterdata/core/allargamentocodici.h"
#include "masterdata/core/datamodulevartem.h"
#include "masterdata/core/importazionecontropartite.h"
#include "session/core/messageservice.h"
#include "session/core/tabxform.h"

namespace {

const QString kUso = QStringLiteral("uso: vartem elaborazioni allinea-banche clienti|fornitori | importa-contropartite FILE "
                                    "[--scrivi-righe-valide] | allarga-codici --cifre N [--da M]");

int allineaBanche(const GlobalOptions& options, const QString& soggetti)
{
    if (soggetti != QLatin1String("clienti") && soggetti != QLatin1String("fornitori"))
        return fail(kUso);
    return withDataModule(options, [&](TDataModuleVartem& dataModule) {
        // The check above lets only two words through, so whatever is not "clienti" is "fornitori"
        // here.
        const auto [agganciate, persone] = dataModule.AgganciaBanche(soggetti == QLatin1String("clienti") ? TDataModuleVartem::Soggetto::Cliente
                                                                                                           : TDataModuleVartem::Soggetto::Fornitore);
        QTextStream(stdout) << "AGGANCIATE=" << agganciate << " SU=" << persone << Qt::endl;
        // Linking nothing gives status 1, so a script can tell an idle run from one that linked
        // something.
        return agganciate > 0 ? 0 : 1;
    });
}

int importaContropartite(const GlobalOptions& options, const QStringList& argomenti)
{
    if (argomenti.isEmpty() || argomenti.size() > 2 || (argomenti.size() == 2 && argomenti[1] != QLatin1String("--scrivi-righe-valide")))
        return fail(kUso);
    const QString file = argomenti[0];
    const bool scriviValide = argomenti.size() == 2;
    if (!QFileInfo(file).isFile())
        return fail(QStringLiteral("File da acquisire non esistente"));
    return withDataModule(options, [&](TDataModuleVartem& dataModule) {
        ImportazioneContropartite importazione(dataModule.sessione().IBDatabase1(),
                                               ImportazioneContropartite::cartellaDelPiano(dataModule.sessione()));
        const ImportazioneContropartite::Esito esito =
            importazione.esegui(file, {}, [scriviValide](const ImportazioneContropartite::Esito&) { return scriviValide; });
        QTextStream uscita(stdout);
        for (const QString& riga : esito.riepilogo)
            uscita << riga << '\n';
        uscita << "RIGHE=" << esito.righe << " ACQUISITE=" << esito.acquisite << Qt::endl;
        if (esito.tipo == ImportazioneContropartite::Esito::Tipo::NonScritta)
            return fail(QStringLiteral("alcune righe non sono valide: nessuna contropartita scritta (per scrivere le righe corrette: "
                                       "--scrivi-righe-valide)"));
        if (esito.tipo == ImportazioneContropartite::Esito::Tipo::Fallita)
            return fail(QStringLiteral("Elaborazione fallita"));
        return esito.acquisite > 0 ? 0 : 1;
    });
}

int allargaCodici(const GlobalOptions& options, const QStringList& argomenti)
{
    // Zero stands for "not given": accepted values run from 1 to 6, so it can't clash with a real
    // one.
    int nuove = 0;
    int originali = 0;
    // Words are read in pairs of name and value. The loop stops before an unpaired last word,
    // which the odd-size test below then refuses. A repeated option keeps its last value.
    for (int i = 0; i + 1 < argomenti.size(); i += 2) {
        bool ok = false;
        const int valore = argomenti[i + 1].toInt(&ok);
        if (!ok || valore < 1 || valore > 6)
            return fail(kUso);
        if (argomenti[i] == QLatin1String("--cifre"))
            nuove = valore;
        else if (argomenti[i] == QLatin1String("--da"))
            originali = valore;
        else
            return fail(kUso);
    }
    if (nuove == 0 || argomenti.size() % 2 != 0)
        return fail(kUso);
    return withDataModule(options, [&](TDataModuleVartem& dataModule) {
        int da = originali;
        // Without --da the present width comes from the archive's settings. A value that is not a
        // number from 1 to 6 falls back to 4: "5" gives 5, while an empty text or "9" gives 4.
        if (da == 0) {
            bool ok = false;
            da = dataModule.ValoreTabX(QStringLiteral("CaratteriRiempimentoClienti"), false).trimmed().toInt(&ok);
            if (!ok || da < 1 || da > 6)
                da = 4;
        }
        MessageService& messaggi = dataModule.sessione().messages();
        AllargamentoCodiciClienti allargamento(dataModule.sessione().IBDatabase1(), da, nuove);
        const AllargamentoCodiciClienti::Esito esito = allargamento.esegui(
            [](AllargamentoCodiciClienti::Fase fase, int i, int n, const AllargamentoCodiciClienti::Voce& voce) {
                // Progress goes to stderr, so the summary and the final line on stdout can be
                // redirected apart from it.
                QTextStream(stderr) << (fase == AllargamentoCodiciClienti::Fase::Verifica ? "Verifica in corso" : "Aggiunta in corso") << " ("
                                    << voce.tabella << '.' << voce.colonna << ") " << i << '/' << n << Qt::endl;
                return true;
            },
            [&messaggi] { return messaggi.askYesNo(QStringLiteral("Avviare l'elaborazione?")); });
        QTextStream uscita(stdout);
        for (const QString& riga : esito.riepilogo)
            uscita << riga << '\n';
        // Flushed before the switch, otherwise the buffered summary could appear after the message
        // of a failure.
        uscita.flush();
        using Tipo = AllargamentoCodiciClienti::Esito::Tipo;
        switch (esito.tipo) {
        case Tipo::Completata:
            uscita << "Elaborazione completata" << Qt::endl;
            return 0;
        case Tipo::Rifiutata:
            return fail(QStringLiteral("Elaborazione non consentita: ") + esito.motivo);
        case Tipo::Interrotta:
            return fail(QStringLiteral("Elaborazione interrotta: ") + esito.motivo);
        case Tipo::Annullata:
            return fail(QStringLiteral("Elaborazione annullata: nessun codice modificato (per confermare: --si)"));
        }
        // Reached only if the outcome is none of the values handled above.
        return 1;
    });
}

} // namespace

int runElaborazioniCommand(const GlobalOptions& options, const QStringList& arguments)
{
    if (arguments.isEmpty())
        return fail(kUso);
    const QString comando = arguments[0];
    // A wrong number of words fails this test and falls through to the usage text at the end.
    if (comando == QLatin1String("allinea-banche") && arguments.size() == 2)
        return allineaBanche(options, arguments[1]);
    if (comando == QLatin1String("importa-contropartite"))
        return importaContropartite(options, arguments.mid(1));
    if (comando == QLatin1String("allarga-codici"))
        return allargaCodici(options, arguments.mid(1));
    return fail(kUso);
}
