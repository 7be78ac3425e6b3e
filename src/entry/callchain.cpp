#include "entry/callchain.h"

#include <QLocale>

#include "common/cartellaprogramma.h"
#include "db/database.h"
#include "masterdata/core/datamodulevartem.h"
#include "session/core/tabxform.h"

QString CallChain::cartellaProgramma()
{
    // Without the :: this would call itself.
    return ::cartellaProgramma();
}

void CallChain::impostaFormati()
{
    // The Italian locale has exactly the formats the module forces.
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
}

void CallChain::caricaParametro(const QString& parametro, const QString& nome)
{
    session_->Inserisci(QStringLiteral("SFT"), nome, QString::number(session_->GetNumUser()), {}, {}, {}, {},
                        session_->CaricaParametro(parametro), {});
}

std::unique_ptr<CallChain> CallChain::avvia(int utente, Options options)
{
    // The constructor is private, so make_unique cannot be used here.
    std::unique_ptr<CallChain> chain(new CallChain);
    chain->session_ =
        std::make_unique<TTabXForm>(0, SessionEnvironment{cartellaProgramma(), nullptr, options.attesaSeInUsoMs});
    TTabXForm& session = *chain->session_;
    session.SetUserPerNum(utente);
    if (session.IBDatabaseUser().isConnected()) {
        if (options.lavoroDirPrima)
            chain->caricaParametro(QStringLiteral("Directory di lavoro"), QStringLiteral("LavoroDir"));
        // The user's archive parameter is loaded just when the caller names none; either way
        // "Archivio" is set before the connection that looks it up.
        if (options.archivio.isEmpty())
            chain->caricaParametro(QStringLiteral("Archivio"), QStringLiteral("Archivio"));
    }
    if (!options.archivio.isEmpty())
        session.Inserisci(QStringLiteral("SFT"), QStringLiteral("Archivio"), QString::number(utente), {}, {}, {}, {},
                          options.archivio, {});
    session.ConnettiDatabase1(QStringLiteral("Archivio"));
    if (options.cartelleClienti && session.IBDatabaseUser().isConnected()) {
        chain->caricaParametro(QStringLiteral("Directory di lavoro"), QStringLiteral("LavoroDir"));
        // A bin folder already in the session is kept.
        if (!session.memTabX().contains(QStringLiteral("BinDir")))
            chain->caricaParametro(QStringLiteral("Directory bin"), QStringLiteral("BinDir"));
    }
    chain->dataModule_ = std::make_unique<TDataModuleVartem>(session);
    return chain;
}

CallChain::~CallChain()
{
    // The data module was built on a reference to the session, so it goes first.
    dataModule_.reset();
    session_.reset();
}
