#pragma once

#include "accounts/generaconti.h"
#include "framework/windows/finestramodulo.h"
#include "masterdata/core/datamodulevartem.h"

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TInfoElabForm;

// "Generazione conti clienti e fornitori": the sub-accounts of all customers
// or all suppliers under a chosen "Mastro e Conto".
class TGeneraContiForm : public TFinestraModulo {
    Q_OBJECT
public:
    explicit TGeneraContiForm(TDataModuleVartem& dataModule, QWidget* parent = nullptr);
    ~TGeneraContiForm() override;

    QComboBox* ComboMastroContoClienti;
    QComboBox* ComboMastroContoFornitori;
    QButtonGroup* OpzioniClienti;
    QButtonGroup* OpzioniFornitori;
    QPushButton* BtnGeneraClienti;
    QPushButton* BtnGeneraFornitori;
    QPlainTextEdit* MemoRiepilogo;
    QPushButton* BtnChiudi;
    TInfoElabForm* InfoElab;

    // A button's work: the checks, the question, the run and its summary.
    bool genera(GeneraConti::Soggetti soggetti);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* gruppo(GeneraConti::Soggetti soggetti);
    void caricaMastri(QComboBox* combo, TDataModuleVartem::Soggetto soggetto);

    TDataModuleVartem& dataModule_;
};
