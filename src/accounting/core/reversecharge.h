#pragma once

#include <functional>
#include <optional>

#include <QDate>
#include <QString>

#include "accounting/core/registrazione.h"

class MessageService;
class TDataModuleContabF;
class TTabXForm;

// The settings of the domestic reverse charge (read only here).
struct ParametriReverseCharge {
    QString causaleAcquisto;     // "CausaleAcqRevChar"
    QString causaleVendita;      // "CausaleVenCompRevChar"
    QString causaleGiro;         // "CausaleGiroRevChar"
    QString campoClienteRif;     // "CampoRifCliRevChar": a column of FORNITO
    QString contoRicavi;         // "ContoRicaviRevChar"

    static ParametriReverseCharge leggi(TTabXForm& sessione);
};

// The reverse-charge purchase a compensation is made for.
struct AcquistoReverseCharge {
    // the purchase's header as the journal holds it
    TPNota registrazione;
    // the supplier's compensating customer, empty when none is linked
    QString clienteCompensativo;

    // "Rif.Ft.Rev.Ch." + document number + "-" + document date, 30 at most:
    // the description of both compensating registrations.
    QString riferimento() const;
};

// The two registrations that compensate a reverse-charge purchase.
struct CompensazioneReverseCharge {
    TRegistrazione vendita;      // the compensating sale, in the sales VAT register
    TRegistrazione giro;         // the compensating transfer
    bool protocolloGiro = false; // the transfer causal has a VAT register
};

// The domestic reverse charge of a stored purchase: the checks before the
// window opens, the transitory customer, and the compensating sale and
// transfer written as one unit of work. The operator is asked and told
// through the session's message service.
class ReverseCharge {
public:
    explicit ReverseCharge(TDataModuleContabF& contabilita);

    const ParametriReverseCharge& parametri() const { return parametri_; }

    // The command's checks on the selected purchase, in order; the purchase
    // when the window may open, nothing when a check failed (told).
    std::optional<AcquistoReverseCharge> verifica(int codiceInterno);
    // The purchase with its supplier's compensating customer.
    AcquistoReverseCharge carica(int codiceInterno);

    // How the operator picks the transitory customer's code (empty: given
    // up) and then its account (empty: none).
    struct SceltaCliente {
        std::function<QString()> codice;
        std::function<QString(const QString& codiceCliente)> conto;
    };
    // The transitory customer of the purchase's supplier: question, code,
    // account, the customer copied from the supplier and linked to it. The
    // new code, also put into the purchase, or empty.
    QString creaClienteTransitorio(AcquistoReverseCharge& acquisto, const SceltaCliente& scelta);

    // The two registrations; throws ErroreOperazione (with the text to
    // show) when a causal or account no longer decodes.
    CompensazioneReverseCharge componi(const AcquistoReverseCharge& acquisto);
    // "Genera movimenti": question, then both registrations with their
    // protocols, all or nothing. True when they were written.
    bool genera(const AcquistoReverseCharge& acquisto);

private:
    MessageService& messages() const;
    TTabXForm& sessione() const;
    enum class Causale { Acquisto = 0, Vendita = 1, Giro = 2 };
    std::optional<QString> decodificaCausale(Causale quale, TCausale& causale);
    std::optional<QString> contoIvaVendita(const TCausale& vendita, QString& conto);
    bool campoClienteValido();
    bool giaCompensato(const AcquistoReverseCharge& acquisto, const QString& contoFornitore, const QString& clienteRif);

    TDataModuleContabF& contabilita_;
    ParametriReverseCharge parametri_;
};
