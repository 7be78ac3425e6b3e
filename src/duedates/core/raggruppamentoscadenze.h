#pragma once

#include <functional>
#include <optional>
#include <set>
#include <vector>

#include <QDate>
#include <QString>

#include "duedates/core/scadenze.h"

class TDataModuleScadPagF;

// One proposed grouping: the main instalment and those joined to it.
struct TRaggScadenze {
    int32_t principale = 0;
    ArrayOfInteger altre;
};

// A row of the grouping windows' preview.
struct RigaAnteprimaRaggruppamento {
    QDate DataDocumento;
    QString NumeroDocumento;
    QString LineaDocumento;
    QString TipoDoc;            // "F" invoice, "N" credit note
    QDate DataScadenza;
    double ImportoRata = 0;     // negative for a credit note in the hand grouping
    double ImportoDocumento = 0;
    int NumeroRata = 0;
    int TotaleRate = 0;
    int32_t CodiceInterno = 0;
};

// The groupings of one editing session's instalments (EDITASCA): the rows
// a hand grouping chooses from, the proposal of every grouping possible,
// the checks of their amounts, and the groupings made one by one.
class RaggruppamentoScadenze {
public:
    RaggruppamentoScadenze(TDataModuleScadPagF& scadenze, int sessione, int tipo);

    int sessione() const { return sessione_; }
    int tipo() const { return tipo_; }

    // The main row and its compatible rows, by document date and number.
    std::vector<RigaAnteprimaRaggruppamento> anteprima(int32_t principale, const ArrayOfInteger& compatibili);
    // Why the selected rows of a hand grouping cannot be grouped.
    static std::optional<QString> rifiutoSelezione(const std::vector<RigaAnteprimaRaggruppamento>& righe,
                                                   const std::set<int32_t>& selezionate);

    struct Proposta {
        std::vector<TRaggScadenze> gruppi;
        std::vector<RigaAnteprimaRaggruppamento> righe;   // one per grouping: its main row
    };
    // Every grouping possible in the session, the candidates in document
    // order; an instalment goes to the first candidate it fits. The
    // progress is told as (step, steps); false from it stops the run and
    // nothing is proposed.
    std::optional<Proposta> proponi(const std::function<bool(qint64, qint64)>& avanzamento = {});
    // The signed sum of a grouping's rows (credit notes subtracted).
    double importoRisultante(const TRaggScadenze& gruppo);
    // Makes the grouping; the new instalment's key. Each grouping is one
    // unit of work. Throws ErroreOperazione.
    int raggruppa(const TRaggScadenze& gruppo);
    // Makes the groupings as one unit of work: all or none. Throws
    // ErroreOperazione with the failed grouping's main key in *fallito;
    // false when the progress callback stopped it (nothing made).
    bool raggruppaTutti(const std::vector<TRaggScadenze>& gruppi, const std::function<bool(qint64, qint64)>& avanzamento,
                        int32_t* fallito);

private:
    void bloccaSessione();

    TDataModuleScadPagF& scadenze_;
    int sessione_;
    int tipo_;
};

// "###,###,##0.00" of the amount messages.
QString importoMessaggio(double valore);
