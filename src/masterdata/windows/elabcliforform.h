#pragma once

#include "framework/windows/finestramodulo.h"
#include "masterdata/core/datamodulevartem.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class TInfoElabForm;

// "Elaborazioni": one-off jobs on the customer and supplier archive: banks
// linked from ABI and CAB, the suppliers' usual counter-account imported
// from a file, customer codes widened with leading zeros everywhere.
class TElabCliForForm : public TFinestraModulo {
    Q_OBJECT
public:
    explicit TElabCliForForm(TDataModuleVartem& dataModule, QWidget* parent = nullptr);

    QTabWidget* Pagine;
    QPushButton* BtnBancheClienti;
    QPushButton* BtnBancheFornitori;
    QPushButton* BtnFile;
    QLineEdit* EditFile;
    QPushButton* BtnAcquisisci;
    QPlainTextEdit* MemoRiepilogoContropartite;
    QSpinBox* SpinCifreOriginali;
    QSpinBox* SpinCifreNuove;
    QPlainTextEdit* MemoTabelle;
    QPushButton* BtnAggiuntaZero;
    QPlainTextEdit* MemoRiepilogoCodici;
    QLabel* LabelStato;
    QPushButton* BtnChiudi;
    TInfoElabForm* InfoElab;

    void agganciaBanche(TDataModuleVartem::Soggetto soggetto);
    void acquisisciContropartite();
    void aggiuntaZero();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* paginaBancheEContropartite();
    QWidget* paginaCodici();

    TDataModuleVartem& dataModule_;
};
