#pragma once

#include <optional>

#include <QDate>
#include <QString>

#include "duedates/core/scadenze.h"

class TDataModuleScadPagF;

// The document whose schedule is edited, as the caller describes it.
struct TScadPagInfo {
    enum class Tipo { DocumentoCliente = 0, DocumentoFornitore = 1, OrdineCliente = 2, OrdineFornitore = 3 };
    Tipo tipo = Tipo::DocumentoCliente;
    QDate DATADOCUMENTO;
    QString NUMERODOCUMENTO;
    QString LINEADOCUMENTO;       // empty: "NO LINEA"
    int32_t IDDOCUMENTO = 0;
    QString tipoDocumento;        // "NC" credit note, else invoice; empty hides the choice
    QString CODICEPERSONA;
    QString soggetto;             // "C", "F"
    int32_t CODICEPAGAMENTO = 0;
    int32_t TIPOPAGAMENTO = 0;
    int32_t CODICEBANCA = 0;
    QString DESCRIZIONEBANCA;
    QString CODICEBANCAABI;
    QString CODICESPORTELLOCAB;
    QString NCONTOCORRENTE;
    double totaleIva = 0;
    double totaleDocumento = 0;
    QDate decorrenza;             // invalid: computed from the terms
    int32_t nsBanca = 0;
};

// What the save writes beside the rows: the subject's bank coordinates and
// the alternative payer of its instalments.
struct DatiSoggettoScadenze {
    QString CIN;
    QString CODICEIBAN;
    QString codicePersonaAlternativo;
    bool notaCredito = false;
};

// The schedule of one document: its stored instalments loaded, generated
// from the payment terms, edited row by row, and saved as one unit that
// replaces what was stored. The window shows and edits it.
class ScadenzeDocumento {
public:
    ScadenzeDocumento(TDataModuleScadPagF& scadenze, TScadPagInfo documento);

    const TScadPagInfo& documento() const { return documento_; }
    ArrayOfScadenze& rate() { return rate_; }
    const ArrayOfScadenze& rate() const { return rate_; }
    QString tabella() const;

    void carica();
    // Why a generation cannot start: rows exist already.
    std::optional<QString> rifiutoGenerazione() const;
    // Appends the instalments of the terms; the refusal's text when rows
    // exist or the terms are unknown.
    std::optional<QString> genera(int nsBanca);
    // A new row numbered after the last, flags cleared.
    void aggiungi();
    // Removes the row and numbers the rest 1..n.
    void elimina(size_t indice);
    void azzera() { rate_.clear(); }

    // The first row without date or amount (warning text); nothing when
    // every row has both.
    std::optional<QString> rigaIncompleta() const;
    // Whether the stored instalments of the document were grouped or merged.
    bool raggruppate();
    // Replaces the stored instalments with the rows, in one transaction;
    // throws ErroreOperazione and leaves the stored ones as they were.
    void memorizza(const DatiSoggettoScadenze& soggetto);

private:
    const QString* fornitore() const;
    QString generatore() const;

    TDataModuleScadPagF& scadenze_;
    TScadPagInfo documento_;
    ArrayOfScadenze rate_;
};
