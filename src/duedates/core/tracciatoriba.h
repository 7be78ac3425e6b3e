#pragma once

#include <QByteArray>
#include <QStringList>

// The checks of a Ri.Ba. presentation file against the CBI layout, record
// by record as they are written: 120 characters each; the head, seven
// records a receipt (14, 20, 30, 40, 50, 51, 70) numbered from 1, the
// tail; in record 14 the due date, the fixed causal "30000", the amount in
// cents, the sign and the banks' ABI and CAB in digits, the currency "E";
// in the tail the number of receipts, their total and the number of
// records. Fields that a setting of the module moves off the standard
// (amounts with a separator, the bank's CIN in record 14) are told by
// ImpostazioniRiba::avvisiTracciato and left out of the check here.
class ControlloTracciatoRiba {
public:
    ControlloTracciatoRiba(QByteArray codiceTesta, QByteArray codiceCoda, bool importiInCentesimi, bool cinNelRecord14);

    // One record without its line end.
    void record(const char* dati, qsizetype lunghezza);
    // What the file breaks, one line each, once every record has passed
    // (a file without its tail included); empty when it follows the layout.
    QStringList difetti() const;

private:
    void difetto(const QString& testo);
    bool cifre(const char* dati, int da, int a) const;
    void controllaRicevuta(const char* dati, qint64 numero);
    void controllaCoda(const char* dati);

    QByteArray codiceTesta_;
    QByteArray codiceCoda_;
    bool importiInCentesimi_;
    bool cinNelRecord14_;
    qint64 record_ = 0;
    qint64 ricevute_ = 0;
    qint64 totaleCentesimi_ = 0;
    bool coda_ = false;
    QStringList difetti_;
};
