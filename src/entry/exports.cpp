// The functions the suite's host calls by name. Every other symbol of the
// library is hidden.
#include <cstring>
#include <functional>
#include <type_traits>
#include <exception>

#include <QByteArray>
#include <QString>

#include "common/bufferrisultato.h"
#include "common/win1252.h"
#include "accounting/windows/fattraform.h"
#include "accounting/windows/partitaform.h"
#include "accounts/generacontiform.h"
#include "accounts/inizializzazioniform.h"
#include "duedates/windows/intscadform.h"
#include "masterdata/windows/agentiform.h"
#include "masterdata/windows/clientiform.h"
#include "masterdata/windows/elabcliforform.h"
#include "masterdata/windows/insclienteveloceform.h"
#include "masterdata/windows/prospsccliform.h"
#include "masterdata/windows/aggforform.h"
#include "masterdata/windows/fornitoform.h"
#include <QTimer>

#include "company/verificaarchivioform.h"
#include "entry/callchain.h"
#include "entry/modelesswindow.h"
#include "entry/library.h"
#include "masterdata/core/datamodulevartem.h"
#include "session/core/erroreoperatore.h"
#include "session/core/messageservice.h"
#include "session/core/tabxform.h"

#define VARTEM_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Output buffers get a zero-terminated copy that fits the size agreed with
// the host; in Windows-1252 every byte is a whole character.
int scriviRisultato(char* buffer, const QString& value)
{
    const QByteArray bytes = win1252::encode(value).left(kDimensioneBufferRisultato - 1);
    std::memcpy(buffer, bytes.constData(), static_cast<size_t>(bytes.size()));
    buffer[bytes.size()] = '\0';
    return static_cast<int>(bytes.size());
}

QString testo(const char* text)
{
    return win1252::decode(text, static_cast<qsizetype>(std::strlen(text)));
}

// An exception must not cross into the host: it is shown as an error and
// the call gives its empty result.
template <typename T, typename Work>
T protetto(T fallback, Work&& work)
{
    T result = fallback;
    eseguiProtetto(MessageService::current(), [&] { result = work(); });
    return result;
}

int decodificaCampo(TDataModuleVartem::Soggetto soggetto, int utente, const char* codice, char* campo)
{
    if (!campo)
        return 0;
    preparaChiamata(Chiamata::SenzaFinestra);
    const QString value = protetto(QString(), [&] {
        auto chain = CallChain::avvia(utente, {});
        return codice ? chain->dataModule().DecodificaCampo(soggetto, testo(codice), testo(campo)) : QString();
    });
    return scriviRisultato(campo, value);
}

// A modeless window: built on the chain's data module, then handed the
// chain; the call returns at once. A step before the window may give up
// (false): nothing is shown then; a step after it prepares the window.
template <typename Window>
int apriNonModale(int utente, int idFinestra, CallChain::Options options = {},
                  const std::function<bool(TTabXForm&)>& primaDellaFinestra = {},
                  const std::function<void(Window&, TTabXForm&)>& preparaFinestra = {})
{
    preparaChiamata(Chiamata::ConFinestra);
    return protetto(0, [&] {
        auto chain = CallChain::avvia(utente, options);
        if (primaDellaFinestra && !primaDellaFinestra(chain->sessione()))
            return 0;
        Window* window = nullptr;
        if constexpr (std::is_constructible_v<Window, TDataModuleVartem&>)
            window = new Window(chain->dataModule());
        else
            window = new Window(chain->sessione());
        if (preparaFinestra)
            preparaFinestra(*window, chain->sessione());
        mostraNonModale(std::move(chain), window, idFinestra);
        return 0;
    });
}

// A customer or supplier window opened by the host is read-only for a user
// whose security profile is above 100 (100 still edits).
template <typename Window>
void applicaProfiloSicurezza(Window& window, TTabXForm& session)
{
    if (session.ProfiloSicurezzaUtente() > 100)
        window.DisabilitaEditazione();
}

// The modeless person windows show their Refresh button.
template <typename Window>
void preparaFinestraSoggetto(Window& window, TTabXForm& session)
{
    window.AbilitaRefresh(true);
    applicaProfiloSicurezza(window, session);
}

// A person window run modally to hand a code back: the window is prepared
// by the caller's step, runs, and the chosen code goes into the buffer.
template <typename Window, typename Prepare>
int scegliCodice(int utente, char* codice, Prepare&& prepara)
{
    if (!codice)
        return 0;
    preparaChiamata(Chiamata::ConFinestra);
    const QString iniziale = testo(codice);
    const QString scelto = protetto(QString(), [&] {
        auto chain = CallChain::avvia(utente, {});
        auto window = std::make_unique<Window>(chain->dataModule());
        applicaProfiloSicurezza(*window, chain->sessione());
        prepara(*window, iniziale);
        const bool ok = window->esegui();
        return ok ? window->codiceModale() : QString();
    });
    return scriviRisultato(codice, scelto);
}

template <typename Window>
void perModifica(Window& window, const QString& codice)
{
    // a read-only user gets the record to look at and hand back
    if (codice.isEmpty() || !window.SettaPerEditazione(codice) || window.stato() == GestoreAnagrafica::Stato::Consultazione)
        window.AbilitaRitorno(true);
}

} // namespace

VARTEM_EXPORT int ShowClientiFormX(int utente, int idFinestra)
{
    CallChain::Options options;
    options.cartelleClienti = true;
    return apriNonModale<TClientiForm>(utente, idFinestra, options, {}, preparaFinestraSoggetto<TClientiForm>);
}

VARTEM_EXPORT int EditClienteE(int utente, char* codice)
{
    return scegliCodice<TClientiForm>(utente, codice, perModifica<TClientiForm>);
}

VARTEM_EXPORT int RicercaClienteE(int utente, char* codice)
{
    return scegliCodice<TClientiForm>(utente, codice, [](TClientiForm& window, const QString&) { window.SettaPerRicerca(); });
}

VARTEM_EXPORT int ShowFornitoFormX(int utente, int idFinestra)
{
    return apriNonModale<TFornitoForm>(utente, idFinestra, {}, &TAggForForm::AggiornaSeNecessario,
                                       preparaFinestraSoggetto<TFornitoForm>);
}

VARTEM_EXPORT int EditFornitoreE(int utente, char* codice)
{
    return scegliCodice<TFornitoForm>(utente, codice, perModifica<TFornitoForm>);
}

VARTEM_EXPORT int RicercaFornitoreE(int utente, char* codice)
{
    return scegliCodice<TFornitoForm>(utente, codice, [](TFornitoForm& window, const QString&) { window.SettaPerRicerca(); });
}

VARTEM_EXPORT int ShowInizializzazioniFormX(int utente, int idFinestra)
{
    return apriNonModale<TInizializzazioniForm>(utente, idFinestra);
}

VARTEM_EXPORT int ShowGeneraContiFormX(int utente, int idFinestra)
{
    CallChain::Options options;
    options.lavoroDirPrima = true;
    return apriNonModale<TGeneraContiForm>(utente, idFinestra, options);
}

VARTEM_EXPORT int ShowAgentiFormX(int utente, int idFinestra)
{
    return apriNonModale<TAgentiForm>(utente, idFinestra);
}

VARTEM_EXPORT int ShowElabCliForFormX(int utente, int idFinestra)
{
    CallChain::Options options;
    options.lavoroDirPrima = true;
    return apriNonModale<TElabCliForForm>(utente, idFinestra, options);
}

VARTEM_EXPORT int ShowProspScCliFormX(int utente, int idFinestra)
{
    return apriNonModale<TProspScCliForm>(utente, idFinestra);
}

VARTEM_EXPORT int ShowContaCodCliBrulandiFormX(int utente, int idFinestra)
{
    return apriNonModale<TContaCodiciClientiSitoBrulandiForm>(utente, idFinestra);
}

VARTEM_EXPORT int ShowInsClienteVeloceFormX(int utente, int idFinestra)
{
    return apriNonModale<TInsClienteVeloceForm>(utente, idFinestra);
}

VARTEM_EXPORT int DecodificaCampoClienteE(int utente, const char* codice, char* campo)
{
    return decodificaCampo(TDataModuleVartem::Soggetto::Cliente, utente, codice, campo);
}

VARTEM_EXPORT int DecodificaCampoFornitoreE(int utente, const char* codice, char* campo)
{
    return decodificaCampo(TDataModuleVartem::Soggetto::Fornitore, utente, codice, campo);
}

// Beyond the suite's exports: the journal entry window, which the suite
// opens from its own accounting program.
VARTEM_EXPORT int ShowPartitaFormX(int utente, int idFinestra)
{
    return apriNonModale<TPartitaForm>(utente, idFinestra);
}

// The ledger of an account picked from the chart: the journal window with
// its account picker, then its ledger page.
VARTEM_EXPORT int ShowPartitarioFormX(int utente, int idFinestra)
{
    return apriNonModale<TPartitaForm>(utente, idFinestra, {}, {}, [](TPartitaForm& finestra, TTabXForm&) {
        QTimer::singleShot(0, &finestra, [&finestra] {
            eseguiProtetto(finestra.sessione().messages(), [&finestra] { finestra.partitarioGenerale(); });
        });
    });
}

// The withholding-tax records and their transfers.
VARTEM_EXPORT int ShowFattRaFormX(int utente, int idFinestra)
{
    return apriNonModale<TFattRaForm>(utente, idFinestra);
}

// The due-date management of customers and of suppliers (current queries;
// the snapshots from the window's list menu).
VARTEM_EXPORT int ShowIntScadClientiFormX(int utente, int idFinestra)
{
    return apriNonModale<TIntScadClientiForm>(utente, idFinestra);
}

VARTEM_EXPORT int ShowIntScadFornitoriFormX(int utente, int idFinestra)
{
    return apriNonModale<TIntScadFornitoriForm>(utente, idFinestra);
}

// The check of the archive's books, its breaches listed for print.
VARTEM_EXPORT int ShowVerificaArchivioFormX(int utente, int idFinestra)
{
    return apriNonModale<TVerificaArchivioForm>(utente, idFinestra);
}
