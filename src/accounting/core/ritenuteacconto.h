#pragma once

#include <cstdint>
#include <optional>

#include <QDate>
#include <QString>
#include <QStringList>

namespace db {
class Query;
class Transaction;
} // namespace db
class TDataModuleContabF;

// One withholding-tax invoice instalment, a field per FATTRA column in the
// table's order. An invalid date stands for none.
struct TFattRa {
    int32_t ID = 0;
    QDate DATAFATTURA;
    QString NUMEROFATTURA;
    QString FORNITORE;
    int32_t RATA = 0;
    double COMPENSI = 0;
    double IVA = 0;
    double RIMBORSI = 0;
    double TOTALEFATTURA = 0;
    double ALTRESOMMENONSOGG = 0;
    double PERCDAASSARITENUTA = 0;
    double IMPONIBILEIRPEF = 0;
    double PERCRITENUTA = 0;
    double IMPORTORITENUTA = 0;
    double COMPENSONETTO = 0;
    double IMPORTODAPAGARE = 0;
    QDate DATAPAGAMENTO;
    QDate DATASCADENZAVERS;
    double PERCENSARCO = 0;
    double IMPORTOENASARCO = 0;
    QDate SCADENZAENASARCO;
    int32_t GIRORITENUTA = 0;   // 0: not transferred

    // The columns of FATTRA in order, and each one's value as the command
    // line prints it (amounts "1.234,50" without thousands points: "1234,50",
    // dates dd/mm/yyyy, empty for none).
    static const QStringList& colonne();
    // The amount and percentage columns (shown with two decimals).
    static const QStringList& colonneImporti();
    QStringList valoriTestuali() const;
    // From a row of SELECT * FROM FATTRA (or any row with those columns).
    static TFattRa daRiga(const db::Query& riga);
};

// The computation and storage of FATTRA records.
class TRitenuteAcconto {
public:
    explicit TRitenuteAcconto(TDataModuleContabF& contabilita);

    static void ResetFattRa(TFattRa& fattRa);
    // The 16th of the month after the date.
    static QDate DataScadenzaVersamento(const QDate& data);
    // The 20th of May, August, November or (next year) February for a date
    // of the first, second, third or fourth quarter.
    static QDate DataScadenzaEnasarco(const QDate& data);

    // The computed fields from the typed ones; with `interattivo` a stored
    // amount that differs from the computed one is kept when the operator
    // says so, without it the computed one wins. Warnings go to the
    // session's messages.
    void Calcola(TFattRa& fattRa, bool interattivo);
    // Inserts or replaces the record (a new ID when it has none, stored
    // back) and commits retaining. Throws ErroreOperazione.
    void ScriviFattRa(TFattRa& fattRa, db::Transaction& transazione);
    bool EsisteFattRa(const QString& numeroFattura, const QString& fornitore, const QDate& dataFattura);
    // The payment date and the withheld tax's due date; commits retaining.
    // Throws ErroreOperazione.
    void AggiornaPagamento(int32_t id, db::Transaction& transazione, const QDate& data);
    std::optional<TFattRa> Leggi(int32_t id);

    // The shares a new record of the supplier starts with, from its
    // withholding causal (0 when it has none; the ENASARCO rate only when
    // the causal applies it); nothing when the supplier is not coded.
    struct Percentuali {
        double daAssoggettare = 0;
        double ritenuta = 0;
        double enasarco = 0;
    };
    std::optional<Percentuali> PercentualiDelFornitore(const QString& fornitore);
    // Whether the supplier is subject to withholding (ESISTERITENUTAACC);
    // nothing when it is not coded.
    std::optional<bool> FornitoreConRitenuta(const QString& fornitore);

    // The record of a purchase registration's invoice (instalment 1): the
    // one stored, or a new one computed from the registration's amounts
    // and written. Nothing, with the warning or error shown, when the
    // registration lacks what the record needs or the write fails.
    std::optional<int32_t> CreaDaRegistrazione(int32_t codiceInterno);

    // The ENASARCO amounts of the supplier's other records that belong to
    // the year (due in it, or without a due date and invoiced so that they
    // would fall due in it).
    double EnasarcoDellAnno(const QString& fornitore, int32_t idEscluso, int anno);

private:
    TDataModuleContabF& contabilita_;
};
