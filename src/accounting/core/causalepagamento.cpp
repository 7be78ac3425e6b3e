#include "accounting/core/causalepagamento.h"

#include <cmath>

#include "accounting/core/datamodulecontabf.h"
#include "common/formatoitaliano.h"
#include "common/virgolette.h"
#include "db/query.h"
#include "db/transaction.h"
#include "session/core/tabxform.h"

namespace {

bool contoCodificato(db::Transaction& lettura, const QString& conto)
{
    return db::Query::selectValue(lettura, QStringLiteral("SELECT COUNT(*) AS TOT FROM PCONTI WHERE CODICE = :C"),
                                  {{QStringLiteral("C"), conto}})
               .toLongLong() > 0;
}

} // namespace

QString TCausalePagamento::segnoOppostoAlPrimo() const
{
    return Segno1 == QLatin1String("A") ? QStringLiteral("D") : QStringLiteral("A");
}

TPNotaMov TCausalePagamento::movimento(const QString& conto, const QString& segno, double importo) const
{
    TPNotaMov movimento;
    movimento.CONTO = conto;
    movimento.DAREAVERE = segno;
    movimento.IMPORTOTOTALE = importo;
    if (ImportoSpeseAggiuntive > 0 && segno != SpeseAggiuntiveDa)
        movimento.IMPORTOTOTALE += ImportoSpeseAggiuntive;
    return movimento;
}

void TCausalePagamento::aggiungiSpese(TMovimenti& movimenti) const
{
    if (ImportoSpeseAggiuntive <= 0)
        return;
    TPNotaMov spese;
    spese.CONTO = ContoSpeseAggiuntive;
    spese.DAREAVERE = SpeseAggiuntiveDa;
    spese.IMPORTOTOTALE = ImportoSpeseAggiuntive;
    movimenti.push_back(spese);
}

RisoluzioneCausalePagamento::RisoluzioneCausalePagamento(TDataModuleContabF& contabilita, TipoSoggetto tipo)
    : contabilita_(contabilita)
    , tipo_(tipo)
{
}

QString RisoluzioneCausalePagamento::tabella(TipoSoggetto tipo)
{
    return tipo == TipoSoggetto::Fornitore ? QStringLiteral("CAUPAGF") : QStringLiteral("CAUPAGC");
}

std::optional<QString> RisoluzioneCausalePagamento::risolvi(const QString& codice, TCausalePagamento& esito,
                                                            const CompletaSecondoConto& secondoConto)
{
    esito = TCausalePagamento{};
    TDataModuleContabF::ResetCausale(esito.Causale);
    if (codice.trimmed().isEmpty())
        return QStringLiteral("Impostare una causale pagamento");
    const QString inizio = QStringLiteral("Attenzione: la causale pagamento ") + traVirgolette(codice);
    bool intero = false;
    const qint64 id = codice.trimmed().toLongLong(&intero);
    if (!intero)
        return inizio + QStringLiteral(" non è codificata");

    auto lettura = db::Transaction::startReadOnly(contabilita_.sessione().IBDatabase1());
    db::Query riga(*lettura, QStringLiteral("SELECT CAUSALECONTABILE, SPESEAGGIUNTIVEDA, CONTOSPESEAGGIUNTIVE, "
                                            "IMPORTOSPESEAGGIUNTIVE, RIPDATANUM, RIPDATANUMDESC FROM ") +
                                 tabella(tipo_) + QStringLiteral(" WHERE ID = :ID"));
    riga.setParam(QStringLiteral("ID"), id);
    if (!riga.open())
        return inizio + QStringLiteral(" non è codificata");
    if (riga.field(0).isNull())
        return inizio + QStringLiteral(" non ha la causale contabile assegnata");
    const QString causale = riga.field(0).asString();
    const QString conCausale = inizio + QStringLiteral(" ha la causale contabile ") + traVirgolette(causale);
    if (!contabilita_.DecodificaCausale(causale, esito.Causale))
        return conCausale + QStringLiteral(" che non è codificata");

    int trovati = 0;
    for (const TRigaCausale& linea : esito.Causale.righe) {
        if (linea.CONTO.trimmed().isEmpty())
            continue;
        if (trovati == 0) {
            esito.Conto1 = linea.CONTO.trimmed();
            esito.Segno1 = linea.DA.trimmed();
        } else {
            esito.Conto2 = linea.CONTO.trimmed();
            esito.Segno2 = linea.DA.trimmed();
        }
        if (++trovati == 2)
            break;
    }
    if (trovati == 0)
        return conCausale + QStringLiteral(" che non ha nessun conto predefinito configurato");
    if (esito.Segno1.isEmpty() || (!esito.Conto2.isEmpty() && esito.Segno2.isEmpty()))
        return conCausale + QStringLiteral(" con i segni incompleti per i conti predefiniti");
    if (esito.Segno1 == esito.Segno2)
        return conCausale + QStringLiteral(" con i conti predefiniti aventi lo stesso segno");
    for (const QString& conto : {esito.Conto1, esito.Conto2}) {
        if (!conto.isEmpty() && !contoCodificato(*lettura, conto))
            return conCausale + QStringLiteral(" con un conto predefinito ") + conto + QStringLiteral(" che non è codificato");
    }

    if (esito.Conto2.isEmpty() && secondoConto) {
        if (std::optional<QString> avviso = secondoConto(esito))
            return avviso;
    }

    esito.SpeseAggiuntiveDa = riga.field(1).isNull() ? QString() : riga.field(1).asString().trimmed();
    esito.ContoSpeseAggiuntive = riga.field(2).isNull() ? QString() : riga.field(2).asString().trimmed();
    const double importo = riga.field(3).isNull() ? 0.0 : riga.field(3).asDouble();
    esito.RipDataNum = !riga.field(4).isNull() && riga.field(4).asInt() == 1;
    esito.RipDataNumDesc = !riga.field(5).isNull() && riga.field(5).asInt() == 1;
    if (esito.SpeseAggiuntiveDa.isEmpty() && esito.ContoSpeseAggiuntive.isEmpty() && !(importo > 0))
        return std::nullopt;
    if (esito.SpeseAggiuntiveDa != QLatin1String("D") && esito.SpeseAggiuntiveDa != QLatin1String("A"))
        return inizio + QStringLiteral(" ha le spese aggiuntive con segno ") + esito.SpeseAggiuntiveDa + QStringLiteral(" non valido");
    if (!(importo > 0))
        return inizio + QStringLiteral(" ha le spese aggiuntive con importo ") + formato_italiano::importo(importo, 0) +
            QStringLiteral(" non valido");
    if (esito.ContoSpeseAggiuntive.isEmpty())
        return inizio + QStringLiteral(" ha le spese aggiuntive senza conto di appoggio");
    if (!contoCodificato(*lettura, esito.ContoSpeseAggiuntive))
        return inizio + QStringLiteral(" ha le spese aggiuntive con il conto ") + esito.ContoSpeseAggiuntive +
            QStringLiteral(" che non è codificato");
    esito.ImportoSpeseAggiuntive = importo;
    return std::nullopt;
}
