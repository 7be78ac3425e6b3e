#pragma once

#include <optional>
#include <vector>

#include <QDate>
#include <QString>

#include "accounting/core/registrazione.h"
#include "duedates/core/scadenze.h"

class MessageService;
class TDataModuleContabF;
class TTabXForm;

// A type of intra-EU invoice (INIFTINT): the causals of its three
// registrations.
struct TipoFatturaIntra {
    QString tipo;
    bool notaCredito = false;
    QString causaleFornitore;
    QString causaleCliente;
    QString causaleGiro;
};

// What the operator typed in the intra-EU invoice window.
struct DatiFatturaIntra {
    QString tipo;                 // empty: no type chosen
    bool notaCredito = false;
    QString causaleFornitore, causaleCliente, causaleGiro;
    QString dataDocumento, dataRegistrazione, nDocumento;
    QString importo, imponibile, cambio;
    QString divisa;               // the currency's code; empty for none
    QString fornitore, cliente;
    QString ivaFornitore, ivaCliente;
    QString pagamentoFornitore, pagamentoCliente;
};

// One side (supplier or customer) of a checked invoice.
struct LatoFatturaIntra {
    QString codice;
    TCausale causale;
    QString segnoIva;             // the causal's VAT side
    QString contoIva;             // the causal's VAT account
    QString conto;                // the person's account
    QString contropartita;        // its usual counterpart
    QString codiceIva;
    QString pagamento;
    int tipoPagamento = 0;
};

// The supplier's bank, copied into its instalments.
struct BancaFornitore {
    QString codiceBanca, descrizione, abi, cab, contoCorrente, nsBanca, iban, cin;
};

// An invoice that passed every check of OK, with what the checks read.
struct FatturaIntraVerificata {
    DatiFatturaIntra dati;
    QDate dataDocumento, dataRegistrazione;
    double importo = 0, imponibile = 0, iva = 0, cambio = 0;
    LatoFatturaIntra fornitore, cliente;
    TCausale giro;
    BancaFornitore banca;
};

// The three registrations of an intra-EU invoice and the supplier's
// instalments.
struct RegistrazioniIntra {
    TRegistrazione acquisto;      // on the supplier
    TRegistrazione vendita;       // the integrating sale on the customer
    TRegistrazione giro;          // "GIRO CONTO"
    ArrayOfScadenze scadenze;     // empty: none to write
    bool protocolloAcquisto = false;
    bool protocolloVendita = false;
    FatturaIntraVerificata fattura;
};

// The intra-EU purchase invoice typed once: the lookups of its window, the
// checks of OK, and the purchase, integrating sale, transfer and supplier
// due dates written as one unit of work.
class FatturaIntra {
public:
    explicit FatturaIntra(TDataModuleContabF& contabilita);

    std::vector<TipoFatturaIntra> tipi();
    std::optional<TipoFatturaIntra> tipo(const QString& tipo);

    struct CodiceIva {
        QString aliquota;         // "22,00"
        QString descrizione;
    };
    std::optional<CodiceIva> codiceIva(const QString& codice);
    // The width of typed customer or supplier codes
    // ("CaratteriRiempimentoClienti" / "...Fornitori", 4 when unset).
    int caratteriCodice(TipoSoggetto soggetto);
    // A typed code fitted to the width: cut, or blanks in front, and then
    // every blank a "0".
    static QString riempiCodice(const QString& testo, int caratteri);
    // The register's last protocol differs from what the journal counts.
    bool protocolloDiverso(const QString& tipoRegistro, int nRegistro, const QDate& dataRegistrazione);
    // The supplier has instalments for that document already.
    bool scadenzeEsistenti(const QString& fornitore, const QString& nDocumento, const QDate& dataDocumento);

    // The checks of OK, in order; the invoice when all passed, nothing
    // when one failed (its warning shown).
    std::optional<FatturaIntraVerificata> verifica(const DatiFatturaIntra& dati);
    RegistrazioniIntra componi(const FatturaIntraVerificata& fattura);
    // All of it or nothing; the purchase's key, or nothing (error shown).
    std::optional<int> scrivi(RegistrazioniIntra& registrazioni);

private:
    MessageService& messages() const;
    TTabXForm& sessione() const;
    bool verificaCausale(const QString& codice, const QString& ruolo, double iva, LatoFatturaIntra& lato);
    void componiRegistrazione(const FatturaIntraVerificata& fattura, const LatoFatturaIntra& lato, TipoSoggetto soggetto,
                              TRegistrazione& registrazione);
    void scriviScadenze(const RegistrazioniIntra& registrazioni);
    QString contoNormalizzato(const QString& conto);

    TDataModuleContabF& contabilita_;
};
