#include "duedates/core/raggruppamentoscadenze.h"

#include <map>
#include <tuple>

#include <QStringList>

#include "common/errors.h"
#include "common/formatoitaliano.h"
#include "db/query.h"
#include "db/transaction.h"
#include "duedates/core/datamodulescadpagf.h"
#include "session/core/tabxform.h"

namespace {

// Keys are integers of our own making: the list is written in the text.
QString elencoChiavi(const ArrayOfInteger& chiavi)
{
    QStringList testo;
    for (int32_t chiave : chiavi)
        testo << QString::number(chiave);
    return testo.join(u',');
}

const QString kColonneAnteprima = QStringLiteral(
    "DATADOCUMENTO, NUMERODOCUMENTO, LINEADOCUMENTO, COALESCE(TIPODOC, 0), DATASCADENZA, IMPORTORATA, IMPORTODOCUMENTO, "
    "NUMERORATA, TOTALERATE, CODICEINTERNO");

RigaAnteprimaRaggruppamento rigaAnteprima(const db::Query& q, bool segnoNotaCredito)
{
    RigaAnteprimaRaggruppamento riga;
    riga.DataDocumento = q.field(0).asDate();
    riga.NumeroDocumento = q.field(1).isNull() ? QString() : q.field(1).asString();
    riga.LineaDocumento = q.field(2).isNull() ? QString() : q.field(2).asString();
    const bool notaCredito = q.field(3).asInt() == 1;
    riga.TipoDoc = notaCredito ? QStringLiteral("N") : QStringLiteral("F");
    riga.DataScadenza = q.field(4).asDate();
    riga.ImportoRata = (notaCredito && segnoNotaCredito ? -1 : 1) * q.field(5).asDouble();
    riga.ImportoDocumento = q.field(6).asDouble();
    riga.NumeroRata = q.field(7).asInt();
    riga.TotaleRate = q.field(8).asInt();
    riga.CodiceInterno = q.field(9).asInt();
    return riga;
}

} // namespace

QString importoMessaggio(double valore)
{
    return formato_italiano::importo(valore, 2);
}

RaggruppamentoScadenze::RaggruppamentoScadenze(TDataModuleScadPagF& scadenze, int sessione, int tipo)
    : scadenze_(scadenze)
    , sessione_(sessione)
    , tipo_(tipo)
{
}

std::vector<RigaAnteprimaRaggruppamento> RaggruppamentoScadenze::anteprima(int32_t principale,
                                                                            const ArrayOfInteger& compatibili)
{
    ArrayOfInteger chiavi = compatibili;
    chiavi.push_back(principale);
    auto transaction = db::Transaction::startReadOnly(scadenze_.sessione().IBDatabase1());
    db::Query query(*transaction, QStringLiteral("SELECT ") + kColonneAnteprima +
                                      QStringLiteral(" FROM EDITASCA WHERE CODICESESSIONE = :S AND CODICEINTERNO IN (") +
                                      elencoChiavi(chiavi) + QStringLiteral(") ORDER BY DATADOCUMENTO, NUMERODOCUMENTO"));
    query.setParam(QStringLiteral("S"), int64_t(sessione_));
    query.execute();
    std::vector<RigaAnteprimaRaggruppamento> righe;
    while (query.next())
        righe.push_back(rigaAnteprima(query, true));
    return righe;
}

std::optional<QString> RaggruppamentoScadenze::rifiutoSelezione(const std::vector<RigaAnteprimaRaggruppamento>& righe,
                                                                const std::set<int32_t>& selezionate)
{
    if (selezionate.empty())
        return QStringLiteral("Nessuna scadenza selezionata");
    if (selezionate.size() == 1)
        return QStringLiteral("Per il raggruppamento è necessario selezionare più di una scadenza");
    double somma = 0;
    for (const RigaAnteprimaRaggruppamento& riga : righe)
        if (selezionate.count(riga.CodiceInterno))
            somma += riga.ImportoRata;
    if (somma < 0.01)
        return QStringLiteral("Il raggruppamento deve produrre un importo maggiore di 0.\rL'importo attualmente risultante è ") +
               importoMessaggio(somma);
    return std::nullopt;
}

std::optional<RaggruppamentoScadenze::Proposta> RaggruppamentoScadenze::proponi(
    const std::function<bool(qint64, qint64)>& avanzamento)
{
    using Rata = TDataModuleScadPagF::RataRaggruppabile;
    Proposta proposta;
    auto transaction = db::Transaction::startReadOnly(scadenze_.sessione().IBDatabase1());
    // every row of the session once: the candidates in document order, the
    // free rows by subject, due date and banks, in key order
    db::Query query(*transaction, QStringLiteral("SELECT ") + Rata::colonne() + QStringLiteral(", ") + kColonneAnteprima +
                                      QStringLiteral(" FROM EDITASCA WHERE CODICESESSIONE = :S ORDER BY DATADOCUMENTO, "
                                                     "NUMERODOCUMENTO, 1"));
    query.setParam(QStringLiteral("S"), int64_t(sessione_));
    query.execute();
    using Gruppo = std::tuple<QString, QDate, int64_t, int64_t>;
    std::vector<std::pair<Rata, RigaAnteprimaRaggruppamento>> candidati;
    std::map<Gruppo, std::set<int32_t>> libere;
    const int colonneRata = 11;
    while (query.next()) {
        const Rata rata = Rata::leggi(query);
        if (rata.libera)
            libere[{rata.persona, rata.scadenza, rata.banca, rata.nsBanca}].insert(rata.chiave);
        if (rata.principale) {
            RigaAnteprimaRaggruppamento riga;
            riga.DataDocumento = query.field(colonneRata + 0).asDate();
            riga.NumeroDocumento = query.field(colonneRata + 1).isNull() ? QString() : query.field(colonneRata + 1).asString();
            riga.LineaDocumento = query.field(colonneRata + 2).isNull() ? QString() : query.field(colonneRata + 2).asString();
            riga.TipoDoc = QStringLiteral("F");
            riga.DataScadenza = query.field(colonneRata + 4).asDate();
            riga.ImportoRata = query.field(colonneRata + 5).asDouble();
            riga.ImportoDocumento = query.field(colonneRata + 6).asDouble();
            riga.NumeroRata = query.field(colonneRata + 7).asInt();
            riga.TotaleRate = query.field(colonneRata + 8).asInt();
            riga.CodiceInterno = rata.chiave;
            candidati.emplace_back(rata, riga);
        }
    }
    std::set<int32_t> unite;   // keys already joined to a proposed grouping
    const qint64 totale = static_cast<qint64>(candidati.size());
    for (qint64 i = 0; i < totale; ++i) {
        if (avanzamento && !avanzamento(i + 1, totale))
            return std::nullopt;
        const auto& [rata, riga] = candidati[static_cast<size_t>(i)];
        if (unite.count(rata.chiave))
            continue;
        TRaggScadenze gruppo;
        gruppo.principale = rata.chiave;
        const auto trovato = libere.find({rata.persona, rata.scadenza, rata.banca, rata.nsBanca});
        if (trovato != libere.end())
            for (const int32_t chiave : trovato->second) {
                Rata altra = rata;
                altra.chiave = chiave;
                altra.libera = true;
                if (TDataModuleScadPagF::raggruppabili(rata, altra) && !unite.count(chiave))
                    gruppo.altre.push_back(chiave);
            }
        if (gruppo.altre.empty())
            continue;
        unite.insert(gruppo.altre.begin(), gruppo.altre.end());
        proposta.gruppi.push_back(std::move(gruppo));
        proposta.righe.push_back(riga);
    }
    return proposta;
}

double RaggruppamentoScadenze::importoRisultante(const TRaggScadenze& gruppo)
{
    ArrayOfInteger chiavi = gruppo.altre;
    chiavi.push_back(gruppo.principale);
    auto transaction = db::Transaction::startReadOnly(scadenze_.sessione().IBDatabase1());
    return db::Query::selectValue(*transaction,
                                  QStringLiteral("SELECT SUM(IIF(COALESCE(TIPODOC, 0) = 1, -IMPORTORATA, IMPORTORATA)) AS "
                                                 "IMPORTO_RISULTANTE FROM EDITASCA WHERE CODICESESSIONE = :S AND "
                                                 "CODICEINTERNO IN (") +
                                      elencoChiavi(chiavi) + QStringLiteral(")"),
                                  {{QStringLiteral("S"), int64_t(sessione_)}})
        .toDouble();
}

void RaggruppamentoScadenze::bloccaSessione()
{
    // the live instalments of the session are this session's to change:
    // another editing session holding them refuses the grouping
    const QString chiave = QString::number(sessione_);
    const bool bloccate = tipo_ == 0 ? scadenze_.CheckLockEditaScaCli(chiave, true) : scadenze_.CheckLockEditaScaFor(chiave, true);
    if (!bloccate)
        throw ErroreOperazione(QStringLiteral("Attenzione: le scadenze della sessione sono in uso da parte di un altro utente"));
}

int RaggruppamentoScadenze::raggruppa(const TRaggScadenze& gruppo)
{
    bloccaSessione();
    return scadenze_.RaggruppaScadenze(tipo_, sessione_, gruppo.principale, gruppo.altre);
}

bool RaggruppamentoScadenze::raggruppaTutti(const std::vector<TRaggScadenze>& gruppi,
                                            const std::function<bool(qint64, qint64)>& avanzamento, int32_t* fallito)
{
    bloccaSessione();
    std::vector<TDataModuleScadPagF::Raggruppamento> elenco;
    elenco.reserve(gruppi.size());
    for (const TRaggScadenze& gruppo : gruppi)
        elenco.emplace_back(gruppo.principale, gruppo.altre);
    try {
        scadenze_.RaggruppaScadenzeInBlocco(tipo_, sessione_, elenco, avanzamento, fallito);
    } catch (const TDataModuleScadPagF::AnnullamentoRaggruppamento&) {
        return false;
    }
    return true;
}
