#pragma once

#include <QDate>
#include <QWidget>

class TEditData;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class TKZRGrid;
struct TPartitario;

// The ledger page of the journal window: the period and the opening-totals
// choice, the ledger's grid on its session rows, its account, line count,
// totals and balance, and the way back to the registrations.
class TFramePartitario : public QWidget {
    Q_OBJECT
public:
    explicit TFramePartitario(QWidget* parent = nullptr);

    TEditData* EditDataInizio;
    TEditData* EditDataFine;
    QCheckBox* CheckTotaliIniziali;
    QPushButton* BtnRicalcola;
    QPushButton* BtnTornaReg;
    QPushButton* BtnStampa;
    QLabel* LabelConto;
    QLabel* LabelMovimenti;
    QLineEdit* EditTotDare;
    QLineEdit* EditTotAvere;
    QLineEdit* EditSaldoDare;
    QLineEdit* EditSaldoAvere;
    TKZRGrid* Griglia;
    // The current line's registration; a code typed in it asks, after a
    // short pause, for that registration (registrazioneDigitata).
    QLineEdit* EditCodiceReg;

    // Shows the ledger's heading, totals and balance in its column ("D",
    // "A", or none).
    void mostraTotali(const TPartitario& partitario, const QString& descrizioneConto, double saldo, const QString& colonna);
    // The period typed: an empty or a wrong date gives an invalid one.
    QDate dataInizio() const;
    QDate dataFine() const;
    // "###,###,##0.00" right-aligned in 14 characters.
    static QString importo14(double valore);

signals:
    void registrazioneDigitata(int codice);

private:
    void seguiRiga();
    QTimer* attesaCodice_;
};
