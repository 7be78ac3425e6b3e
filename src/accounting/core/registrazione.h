#pragma once

#include <cstdint>
#include <vector>

#include <QDate>
#include <QString>

// The records of a journal registration and of a causal. Dates are QDate,
// an invalid QDate standing for "no date" (0).

// Kind of subject of a registration or causal.
enum class TipoSoggetto : uint8_t { Cliente = 0, Fornitore = 1, Nessuno = 2 };

struct TPNota {
    QDate DATAREGISTRAZIONE;
    int32_t NREGISTRAZIONE = 0;  // 0: to be assigned
    QString ESERCIZIO;
    QString CAUSALE;
    QString DESCRIZIONESUPPLEMENTARE;  // also written, whole, to NOTE
    QString NDOCUMENTO;
    QDate DATADOCUMENTO;
    QString LINEADOCUMENTO;
    int32_t IDDOCUMENTO = 0;
    QString TIPOREGISTROIVA;
    int16_t NREGISTROIVA = 0;
    int32_t NPROTOCOLLO = 0;
    QString CODICECLIENTE;
    QString CODICEFORNITORE;
    double IMPORTO = 0;
    double IMPONIBILE = 0;
    int16_t DIVISA = 0;
    double CAMBIO = 0;
    int16_t PAGAMENTO = 0;
    int32_t NRIGABOLLATO = 0;
    int32_t CODICEINTERNO = 0;  // 0: to be assigned
    TipoSoggetto FLAGCLIFOR = TipoSoggetto::Nessuno;
    QString NUMEROPARTITA;
    int32_t ANNOCOMPLIQIVA = 0;
    int32_t MESECOMPLIQIVA = 0;
};

struct TPNotaMov {
    QString CONTO;
    QString CONTO_DESCRIZIONE;  // display only
    QString DAREAVERE;          // "D" or "A"
    double IMPONIBILE = 0;
    QString CODICEIVA;          // set on VAT movements only
    QString IVA_DESCRIZIONE;    // display only
    double IVA_ALIQUOTA = 0;    // display only
    double IMPOSTA = 0;
    double IMPORTOTOTALE = 0;
    QString DESCRIZIONESUPPLEMENTARE;

    bool movimentoIva() const { return !CODICEIVA.isEmpty(); }
};

using TMovimenti = std::vector<TPNotaMov>;

struct TRegistrazione {
    TPNota PNota;
    TMovimenti Movimenti;
};

struct TRigaCausale {
    QString CONTO;
    QString DA;            // "D" or "A"
    int16_t TIPOIMPORTO = 0;
};

struct TCausale {
    QString CODICE;
    QString DESCRIZIONE;
    int16_t TIPOMOVIMENTO = 0;
    QString TIPOREGISTROIVA;
    int16_t NREGISTROIVA = 0;
    bool NUMEROPROTOCOLLO = false;
    bool DIVISA = false;
    bool CODICEPAGAMENTO = false;
    bool DATADOCUMENTO = false;
    bool NUMERODOCUMENTO = false;
    bool NUMEROFATTURA = false;
    TipoSoggetto tipoSoggetto = TipoSoggetto::Nessuno;
    QString IVAAUTOMAZIONI;
    QString DACLIFOR;
    bool DESCRIZIONEAGGIUNTIVA = false;
    bool CONTROLLOIMPORTI = false;
    bool IMPONIBILE = false;
    TRigaCausale righe[7];
    int16_t MOVIMENTACPARTITA = 0;
    QString DESCRIZIONESINTETICA;
    bool CLIFORMOVPRINCIPALE = false;
    QString PULSANTESCADENZARIO;
    bool AUTOCOMPDESCRSINT = false;
    bool AUTOCOMPNUMDOC = false;
    QString AUTOCOMPSEPNUMDATA;
    bool AUTOCOMPDATADOC = false;
};

struct TQuadratura {
    double SaldoMovimenti = 0;
    double SaldoIva = 0;
    double Sbilancio = 0;
    QString SegnoSbilancio;
    double TotaleRigheIva = 0;
};

struct TProgrPConti {
    QString Conto;
    double TotDare = 0;
    double TotAvere = 0;
    double SaldoDare = 0;
    double SaldoAvere = 0;
};

// The small code tables and their conversions.
namespace codici {

// Account kind 0..2 <-> PCONTI.TIPO 1..3; kind 3 means any kind.
int TipoContoToInt(int tipoConto);
int IntToTipoConto(int tipo);
QString DecodificaNatConto(const QString& natura);
QString CodificaNatConto(const QString& descrizione);
QString TipoLiqIvaToStr(int tipo);
int StrToTipoLiqIva(const QString& testo);
QString TipoIntestazioneStampaToStr(int tipo);
int StrToTipoIntestazioneStampa(const QString& testo);

} // namespace codici
