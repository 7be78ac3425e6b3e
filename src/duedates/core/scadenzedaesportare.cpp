#include "duedates/core/scadenzedaesportare.h"

#include <vector>

#include "db/transaction.h"
#include "duedates/core/datamodulescadpagf.h"
#include "duedates/core/flussoriba.h"
#include "duedates/core/interrogazioniscadenze.h"
#include "session/core/erroreoperatore.h"
#include "session/core/tabxform.h"

ScadenzeDaEsportare::ScadenzeDaEsportare(TTabXForm& sessione, TDataModuleScadPagF& scadenze)
    : sessione_(sessione)
    , scadenze_(scadenze)
    , temporanea_(scadenze, 0, false)
{
}

ScadenzeDaEsportare::~ScadenzeDaEsportare()
{
    eseguiProtetto(sessione_.messages(), [&] { temporanea_.termina(); });
    if (idBloccato_)
        scadenze_.CheckLockIntScaC(QString(), false);
}

std::optional<QString> ScadenzeDaEsportare::apriInterrogazione(int id)
{
    auto lettura = db::Transaction::startReadOnly(sessione_.IBDatabase1());
    const std::optional<InterrogazioneScadenze> q = temporanea_.archivio().leggi(*lettura, id);
    lettura.reset();
    if (!q)
        return QStringLiteral("Nessuna interrogazione selezionata");
    if (!q->nsBanca)
        return QStringLiteral("Attenzione: non è possibile effettuare l'esportazione senza indicare il codice ns. banca");
    codiceBanca_ = *q->nsBanca;
    if (!scadenze_.CheckLockIntScaC(QString::number(id), true))
        return QStringLiteral("Attenzione: l'interrogazione selezionata è in uso da parte di un altro utente o è stata eliminata");
    idBloccato_ = id;
    if (temporanea_.conta(*q, true) == 0)
        return QStringLiteral("Non sono state trovate scadenze con i criteri impostati nell'interrogazione corrente");
    temporanea_.apri(*q, true);
    return decodificaBanca();
}

std::optional<QString> ScadenzeDaEsportare::apriScadenze(int nsBanca, const std::vector<int32_t>& chiavi)
{
    codiceBanca_ = nsBanca;
    temporanea_.apriChiavi(chiavi, true);
    return decodificaBanca();
}

std::optional<QString> ScadenzeDaEsportare::decodificaBanca()
{
    if (!scadenze_.DecodificaBanca(codiceBanca_, banca_))
        return QStringLiteral("Attenzione: ns. banca non codificata");
    return std::nullopt;
}

void ScadenzeDaEsportare::segnaEmesse(const ArrayOfInteger& chiavi)
{
    FlussoRiba::segnaEmesse(sessione_, temporanea_.codice(), chiavi);
    temporanea_.modificata = true;
    temporanea_.salva();
}
