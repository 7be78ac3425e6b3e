#pragma once

#include <cstdint>
#include <vector>

#include <QDate>
#include <QString>

// Payment terms, subjects, banks and instalments as the due-date module
// reads them. An invalid QDate stands for "no date" (0).

struct TPagamento {
    int32_t CODICE = 0;
    QString DESCRIZIONE;
    int16_t TIPOPAGAMENTO = 0;
    int16_t DECORRENZA = -1;  // 0 document date, 1 end of month, 2 fixed day
    int16_t GIORNODECORRENZA = 0;
    bool RICHIEDENCONTOCORRENTE = false;
    double VALOREMINIMORATA = 0;
    int32_t NUMERORATE = 0;
    int32_t MESEESCLUSO[3] = {0, 0, 0};
    int32_t TIPOESCLUSIONE[3] = {0, 0, 0};
    int32_t GIORNOPOSTICIPO[3] = {0, 0, 0};
    int32_t DIFFGGRATA1DADECORR = 0;
    int32_t INTERVALLOMESITRARATE = 0;
    bool IVASUPRIMARATA = false;
    bool PRIMARATASOLOIVA = false;
    QString CONDIZIONIPAGAMENTO;
    QString MODALITAPAGAMENTO;
};

struct TCliente {
    QString CODICE, RAGSOC, PI, CF, INDIRIZZO, CITTA;
    int32_t CODICEBANCA = 0;
    QString DESCRIZIONEBANCA, CODICEBANCAABI, CODICESPORTELLOCAB, CODICEIBAN;
    int32_t CODICEPAGAMENTO = 0;
    QString CIN, INFO10, NCONTOCORRENTE;
    int32_t NSBANCA = 0;
};

struct TFornitore {
    QString CODICE, RAGSOC, PI, CF, INDIRIZZO, CITTA;
    int32_t CODICEBANCA = 0;
    QString DESCRIZIONEBANCA, CODICEBANCAABI, CODICESPORTELLOCAB, CODICEIBAN;
    int32_t CODICEPAGAMENTO = 0;
    QString CIN, NCONTOCORRENTE;
    int32_t NSBANCA = 0;
};

struct TBanca {
    int32_t CODICE = 0;
    QString DESCRIZIONE, CODICEBANCAABI, CODICESPORTELLOCAB, AGENZIA, CODICECIN, NSNUMCONTOCORRENTE;
    QString CODICESIA;  // the company's SIA code at this bank
};

struct TScadenza {
    int16_t NUMERORATA = 0;
    QDate DATASCADENZA;
    double IMPORTORATA = 0;
    int32_t CODICEINTERNO = 0;
    int32_t CODICENSBANCA = 0;
    bool EMESSARICHIESTAPAGAMENTO = false;
    int16_t PAGATO = 0;
    bool CONTABILIZZATO = false;
    int32_t ID_CONTABILIZZATO = 0;
    bool CONTABILIZZATO_INS = false;
    int32_t ID_CONTABILIZZATO_INS = 0;
    bool CONTABILIZZATO_PAGINS = false;
    int32_t ID_CONTABILIZZATO_PAGINS = 0;
    QString NOTE;
    int32_t ID_GIRO_EFFETTO_A_BANCA = 0;
};
using ArrayOfScadenze = std::vector<TScadenza>;

struct TSegnalazioniScad {
    QDate dataDocumento;
    QString numeroDocumento;
    QString codiceCliente;
    int32_t numeroRata = 0;
    QString messaggio;
    bool bloccante = false;  // the instalment must not go into the bank file
    // a receipt that went unpaid and is presented again: told, not refused
    bool ripresentazione = false;
    // a setting that takes a field of the file off the standard layout:
    // told, not refused
    bool tracciato = false;

    // A warning on the bank codes, which the export can mend by itself.
    bool avvisoAbi() const { return !bloccante && !ripresentazione && !tracciato; }
};
using ArrayOfSegnalazioniScad = std::vector<TSegnalazioniScad>;
using ArrayOfInteger = std::vector<int32_t>;

// The schedule arithmetic, without the archive.
namespace calcoloscadenze {

// Start date from the document date and the terms; invalid for
// unknown start rules.
QDate decorrenza(const TPagamento& pagamento, const QDate& dataDocumento);
// The instalments of a document of total (VAT included) and VAT from the
// start date.
ArrayOfScadenze scadenze(const TPagamento& pagamento, int32_t nsBanca, double totale, double iva, const QDate& inizio);

} // namespace calcoloscadenze
