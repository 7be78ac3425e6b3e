#pragma once

#include <optional>

#include "framework/windows/finestramodulo.h"
#include "framework/core/ricercagriglia.h"
#include "masterdata/core/datamodulevartem.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class TKZRGrid;
namespace db {
class Transaction;
}

// "Prospetto sconti per cliente": the discounts of each customer through
// its price band, for one customer or all, without the excluded lists.
class TProspScCliForm : public TFinestraModulo {
    Q_OBJECT
public:
    explicit TProspScCliForm(TDataModuleVartem& dataModule, QWidget* parent = nullptr);
    ~TProspScCliForm() override;

    QLineEdit* EditCliente;
    QPushButton* BtnCliente;
    QLineEdit* EditRagSoc;
    QLineEdit* EditListiniEsclusi;
    QPushButton* BtnListiniEsclusi;
    QPushButton* BtnInterroga;
    QPushButton* BtnChiudi;
    TKZRGrid* Griglia;

    // The statement of "&Interroga", or the reason it cannot be built.
    std::optional<IstruzioneGriglia> istruzione(QString& problema);
    void interroga();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void decodificaCliente();

    TDataModuleVartem& dataModule_;
    QTimer* timerCliente_;
};

// "Conta codici clienti disponibili sito Brulandi": how many codes of the
// web site's pool are still free and how many can be handed out again.
class TContaCodiciClientiSitoBrulandiForm : public TFinestraModulo {
    Q_OBJECT
public:
    explicit TContaCodiciClientiSitoBrulandiForm(TDataModuleVartem& dataModule, QWidget* parent = nullptr);

    QLabel* LabelDisponibili;
    QLabel* LabelRiutilizzabili;
    QPushButton* BtnAggiorna;
    QPushButton* BtnChiudi;

    void aggiorna();

private:
    TDataModuleVartem& dataModule_;
};
