#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QDate>
#include <QString>

#include "accounting/core/registrazione.h"
#include "db/query.h"

class TDataModuleContabF;

// One not yet posted due date of a subject, as the collection (payment)
// window lists it.
struct ScadenzaDaContabilizzare {
    int32_t CodiceInterno = 0;
    QDate DataDoc;
    QString NumeroDoc;
    QString LineaDoc;
    QString TipoDoc;        // "FT" or "NC"
    double ImportoRata = 0;  // negative for a credit note when they are deducted
    QDate DataScad;
    QString TipoPagamento;
    int CodicePagamento = 0;
    int NumeroRata = 0;
    bool Pagato = false;
    QString Soggetto;
    QString RagSoc;
    int32_t IdDocumento = 0;
    QString Note;
};

// Collection of one customer due date (payment of one supplier due date):
// the subject's open due dates and the posting of one of them, written
// together with its posted mark.
class IncassoScadenza {
public:
    IncassoScadenza(TDataModuleContabF& contabilita, TipoSoggetto tipo);

    // The warning for a subject code that cannot be analysed.
    std::optional<QString> controllaSoggetto(const QString& codice) const;
    // The list statement of a subject (parameter :P), in its order.
    static QString sqlElenco(TipoSoggetto tipo, bool noteCreditoDetr);
    std::vector<ScadenzaDaContabilizzare> elenco(const QString& codice, bool noteCreditoDetr) const;
    double totale(const QString& codice, bool noteCreditoDetr) const;
    // A due date by its key (for the command line); esclusa tells why the
    // window would not list it (posted, unpaid bill, merged), else empty.
    std::optional<ScadenzaDaContabilizzare> leggi(int32_t chiave, QString& esclusa) const;

    // Checks, asks, writes. The registration's key, or nothing when the
    // operator was told why not. conferma: ask before posting a paid one.
    std::optional<int32_t> contabilizza(const ScadenzaDaContabilizzare& scadenza, const QString& causalePagamento,
                                        const QString& dataRegistrazione, bool conferma = true);

    static QString testoInEditazione();

private:
    QString tabellaScadenze() const;
    QString tabellaSoggetti() const;
    static ScadenzaDaContabilizzare leggiRiga(const db::Query& riga);

    TDataModuleContabF& contabilita_;
    TipoSoggetto tipo_;
};
