#pragma once

#include <functional>
#include <memory>

#include <QDate>
#include <QString>

#include "accounting/core/partitario.h"

class TTabXForm;
namespace db {
class Transaction;
}

// A ledger shown by a grid: its lines written to the scratch table
// PARTITARI under a session code of this object, which deletes them when
// it goes (and with them every session 500 or more codes behind).
class TMostraPartitario {
public:
    explicit TMostraPartitario(TTabXForm& sessione);
    ~TMostraPartitario();
    TMostraPartitario(const TMostraPartitario&) = delete;
    TMostraPartitario& operator=(const TMostraPartitario&) = delete;

    QDate DataInizio;
    QDate DataFine;
    bool TotaliIniziali = false;
    // "Calcolo partitario in corso" and its percentage.
    std::function<void(const QString& messaggio, int percentuale)> Avanzamento;

    // Computes the account's ledger into a new session; throws
    // ErroreOperazione with the operator's text. The lines are written as
    // they are computed, in one transaction.
    void CalcolaEScrivi(const QString& conto);
    // The ledger's account, kind and totals (no lines).
    const TPartitario& testata() const { return partitario_; }
    // The whole ledger, lines read back from the session.
    TPartitario LeggiPartitario() const;
    QString CodiceSessione() const { return codice_ ? QString::number(codice_) : QString(); }
    void CancellaSessione();
    // The ledger grid of the user sorted by NRIGA.
    void ImpostaOrdinamento(int situazione, db::Transaction& transazione);

private:
    TTabXForm& sessione_;
    TPartitario partitario_;
    int codice_ = 0;
};

// The ledger's ";"-separated export, a heading and one line per ledger
// line, written whole or not at all under its name.
class EsportazioneCsvPartitario {
public:
    explicit EsportazioneCsvPartitario(const QString& percorso);
    ~EsportazioneCsvPartitario();
    // False when the file cannot be created.
    bool apri();
    void riga(const TPartitario_Riga& riga);
    bool chiudi();

    // The CSV file turned into a spreadsheet by the converter library; the
    // operator's text of the failure, empty on success.
    static QString convertiInFoglio(const QString& fileCsv, const QString& fileXls);

    static QString intestazione();
    static QString testo(const TPartitario_Riga& riga);
    // The numeric columns of the converter: key, number, debit, credit,
    // balance, protocol.
    static constexpr const char* kColonneNumeriche = "0;2;5;6;7;10;";

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
