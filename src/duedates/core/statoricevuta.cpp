#include "duedates/core/statoricevuta.h"

#include "common/formatoitaliano.h"

std::optional<TSegnalazioniScad> StatoRicevuta::segnalazione(const TSegnalazioniScad& base) const
{
    const QString data = QStringLiteral("Scadenza del ") + formato_italiano::data(scadenza);
    TSegnalazioniScad finding = base;
    if (pagato == 1 || pagato == 3) {
        finding.messaggio = data + QStringLiteral(" già incassata: non può essere inviata alla banca");
        finding.bloccante = true;
        return finding;
    }
    if (contabilizzato && !portafoglioEffetti) {
        finding.messaggio = data + QStringLiteral(" già contabilizzata come incassata");
        if (idContabilizzato > 0)
            finding.messaggio += QStringLiteral(" (registrazione cod. int. %1)").arg(idContabilizzato);
        finding.messaggio += QStringLiteral(": non può essere inviata alla banca");
        finding.bloccante = true;
        return finding;
    }
    if (pagato == 2 || insolutoContabilizzato) {
        finding.messaggio = data + (insolutoContabilizzato ? QStringLiteral(" con insoluto contabilizzato")
                                                           : QStringLiteral(" insoluta")) +
                            QStringLiteral(": viene presentata di nuovo alla banca");
        finding.ripresentazione = true;
        return finding;
    }
    return std::nullopt;
}
