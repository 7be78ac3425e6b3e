#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class TDataModuleContabF;
class TKZRGrid;

// "Ricerche sottoconti": the sub-accounts of the chart of accounts with
// filters on code, group, account, sub-account and description; "&Ritorna"
// answers the current row's code.
class TRSottoContoForm : public QDialog {
    Q_OBJECT
public:
    TRSottoContoForm(TDataModuleContabF& accounting, const QString& posiziona = {}, QWidget* parent = nullptr);
    ~TRSottoContoForm() override;

    QLineEdit* EditCodice;
    QLineEdit* EditMastro;
    QLineEdit* EditConto;
    QLineEdit* EditSottoconto;
    QLineEdit* EditDescrizione;
    QLabel* LabelNatura;
    TKZRGrid* Griglia;
    QPushButton* BtnAttivaSelez;
    QPushButton* BtnAnnullaSelez;
    QPushButton* BtnRitorna;
    QPushButton* BtnChiudi;

    // The chosen code (empty after "Ch&iudi").
    QString codice() const { return codice_; }
    void attivaSelezione();
    void annullaSelezione();
    void completaCodice();
    void ritorna();

protected:
    void done(int result) override;

private:
    void preparaIstruzione();
    void aggiornaNatura();

    TDataModuleContabF& accounting_;
    QString codice_;
};
