#pragma once

#include <functional>
#include <optional>

#include <QString>

#include "accounting/core/registrazione.h"

class TDataModuleContabF;

// A payment causal of CAUPAGC (customers) or CAUPAGF (suppliers) resolved
// to what a collection or payment registration needs: the journal causal,
// the accounts and sides of its first two lines with an account, and the
// optional charges.
struct TCausalePagamento {
    TCausale Causale;
    QString Conto1;
    QString Segno1;
    QString Conto2;
    QString Segno2;
    QString SpeseAggiuntiveDa;
    QString ContoSpeseAggiuntive;
    double ImportoSpeseAggiuntive = 0;
    bool RipDataNum = false;
    bool RipDataNumDesc = false;

    // The side opposite to Segno1.
    QString segnoOppostoAlPrimo() const;
    // A movement of the two main sides: the charges, when there are any,
    // are added to the one whose side differs from theirs.
    TPNotaMov movimento(const QString& conto, const QString& segno, double importo) const;
    // The charges movement, when the causal has charges.
    void aggiungiSpese(TMovimenti& movimenti) const;
};

// Reads and checks a payment causal; every failure is the operator's
// warning text, "Attenzione: la causale pagamento \"P\" ...".
class RisoluzioneCausalePagamento {
public:
    // Fills Conto2/Segno2 when the causal gives no second account (the
    // subject's account); returns the warning when it cannot.
    using CompletaSecondoConto = std::function<std::optional<QString>(TCausalePagamento&)>;

    RisoluzioneCausalePagamento(TDataModuleContabF& contabilita, TipoSoggetto tipo);

    // The table of the kind: CAUPAGC or CAUPAGF.
    static QString tabella(TipoSoggetto tipo);

    // Nothing on success; otherwise the warning to show.
    std::optional<QString> risolvi(const QString& codice, TCausalePagamento& esito,
                                   const CompletaSecondoConto& secondoConto = {});

private:
    TDataModuleContabF& contabilita_;
    TipoSoggetto tipo_;
};
