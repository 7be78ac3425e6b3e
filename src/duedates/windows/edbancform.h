#pragma once

#include <array>

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;
class TDataModuleScadPagF;

// "Edita banche": the own bank of a session's instalments, row by row,
// with five preset banks on F1, F2, F3, F6 and F7. Every assignment goes
// into the session's open transaction: "Ok" keeps the visit's work as a
// whole, "Cancel" drops it.
class TEdBancForm : public QDialog {
    Q_OBJECT
public:
    enum Colonna { CData, CNumero, CPersona, CRagSoc, CRata, CVsBanca, CNsBanca, CPagamento, CImporto, CChiave,
                   CDescrizioneBanca, CTipoPagamento, NumeroColonne };

    TEdBancForm(QWidget* owner, TDataModuleScadPagF& scadenze, int sessione, int tipo);

    QTableWidget* GrigliaScadenze;
    QTableWidget* GrigliaTotali;
    QCheckBox* CheckNascondiEmesse;
    QLabel* LabelRiga;
    std::array<QLabel*, 5> LabelPreset{};
    QPushButton* BtnAiuto;
    QPushButton* BtnOk;
    QPushButton* BtnCancel;

    bool modificato() const { return modificato_; }
    // The key of a row, as the operator acts on it: F1, F2, F3, F6, F7,
    // F4 (on the two bank columns) and F5.
    void tasto(int tasto);
    void AssegnaBanca(int chiave, const QString& codice);
    void AggiornaAnteprima();
    void ok();
    void reject() override;

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

private:
    void caricaPreset();
    void mostraRiga();
    int chiaveCorrente() const;

    TDataModuleScadPagF& scadenze_;
    int sessione_;
    int tipo_;
    std::array<QString, 5> preset_;
    bool modificato_ = false;
};
