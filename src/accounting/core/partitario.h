#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <QDate>
#include <QString>

namespace db {
class Database;
}

// One line of an account's ledger.
struct TPartitario_Riga {
    int32_t CodiceInternoReg = 0;
    QDate DataRegistrazione;
    int32_t NRegistrazione = 0;
    QString Causale;
    QString DescrizioneSupplementare;   // up to 30 characters
    double Dare = 0;
    double Avere = 0;
    double SaldoProg = 0;
    QString ControPartita;
    QString DescrizioneOperazione;      // up to 60 characters
    int32_t NProtocollo = 0;
    QDate DataDocumento;
    QString NumeroDocumento;
};

// The ledger of one account: element 0 of Righe is the opening line when
// there is one; NumeroRighe counts the movement lines only.
struct TPartitario {
    QString Conto;
    int TipoCliFor = 2;                 // 0 customer, 1 supplier, 2 neither
    double TotDare = 0;
    double TotAvere = 0;
    int32_t NumeroRighe = 0;
    std::vector<TPartitario_Riga> Righe;

    void reset() { *this = TPartitario{}; }
};

// Computes the ledger of an account from the journal: its movements in
// date and number order with the running balance, the counterpart and the
// composed descriptions, and the opening totals when asked.
class TCalcolaPartitario {
public:
    explicit TCalcolaPartitario(db::Database& archivio);

    QDate DataInizio;                   // invalid: open
    QDate DataFine;
    bool TotaliIniziali = false;
    // Percentage of the lines done; when set, the lines are counted first.
    std::function<void(int percentuale)> Avanzamento;

    // Fills the record whose Conto the caller has set.
    void Calcola(TPartitario& partitario);
    // The same lines handed over one at a time and not kept (a long ledger
    // needs no memory for them); the record gets the totals and the kind.
    void Calcola(TPartitario& partitario, const std::function<void(const TPartitario_Riga&)>& riga);

    // The description of a movement: the movement's and the registration's
    // by OrdineDescSupp, "Arrotondata imposta" left out, on one line.
    static QString descrizioneSupplementare(const QString& movimento, const QString& registrazione, int ordine);

private:
    db::Database& archivio_;
};
