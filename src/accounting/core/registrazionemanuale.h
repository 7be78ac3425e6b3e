#pragma once

#include <optional>
#include <vector>

#include <QDate>
#include <QString>

#include "accounting/core/registrazione.h"

class TDataModuleContabF;

// One row of the movement grids of a registration typed by hand: the main
// section uses account, side, amount and description; the VAT section the
// VAT code (with its description and rate shown), account, side, taxable
// amount, tax and description.
struct RigaMovimento {
    QString codiceIva;
    QString descrizioneIva;
    double aliquota = 0;
    QString conto;
    QString descrizioneConto;
    QString dareAvere;
    double importo = 0;
    double imponibile = 0;
    double imposta = 0;
    QString descrizione;

    // A row whose every field is empty or zero is ignored everywhere.
    bool vuota() const;
    // A journal movement as a row of its section.
    static RigaMovimento daMovimento(const TPNotaMov& movimento);
};

// The header as the edit frame holds it: the operator's texts, checked and
// converted only when saved. Fields the causal does not enable stay empty
// and are stored as NULL.
struct TestataRegistrazione {
    QDate data;
    int numero = 0;
    bool esercizioPrecedente = false;
    QString causale;
    QString descrizione;        // whole; the column keeps its first 30 characters, NOTE all of it
    QString nDocumento;
    QString dataDocumento;      // dd/MM/yyyy as typed
    QString tipoRegistro;
    QString nRegistro;
    QString protocollo;
    QString soggetto;           // customer or supplier by the causal
    QString importo;
    QString imponibile;
    QString divisa;             // the currency's code
    QString cambio;
    QString pagamento;
    QString annoLiquidazione;
    QString meseLiquidazione;
    int nRigaBollato = 0;       // read only
    QString lineaDocumento;     // read only
};

struct RegistrazioneManuale {
    int codice = 0;
    TestataRegistrazione testata;
    std::vector<RigaMovimento> principali;
    std::vector<RigaMovimento> iva;

    // The non-empty rows as journal movements (balance, proposals).
    TMovimenti movimenti() const;
    // The balance as the windows show it: "1.234,50 A", no side when even.
    QString testoSbilancio() const;
};

// When a registration may no longer be changed: the block date, the
// printed journal and the last closing, read once per window.
struct VincoliRegistrazione {
    QDate dataBlocco;           // invalid: no block
    int bloccaReg = 0;          // 0..3
    QDate ultimaChiusura;       // invalid: none

    static VincoliRegistrazione leggi(TDataModuleContabF& contabilita);

    // A date that the block refuses, with its text.
    std::optional<QString> bloccoData(const QDate& data) const;
    // Whether the printed journal holds a registration of that row number.
    bool stampataInDefinitiva(int nRigaBollato) const;
    // The reason a stored registration may not be changed, deleted or
    // posted from (block date, printed journal, closing).
    std::optional<QString> bloccoModifica(const QDate& data, int nRigaBollato) const;
    // The reason a registration of that date may not be saved.
    std::optional<QString> bloccoMemorizzazione(const QDate& data) const;
};

namespace testi_partita {
inline const QString nessunaSelezione = QStringLiteral("Nessuna registrazione selezionata");
inline const QString inUso = QStringLiteral(
    "Attenzione: la registrazione selezionata è in uso da parte di un altro utente o è già stata eliminata");
} // namespace testi_partita
