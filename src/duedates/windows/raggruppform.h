#pragma once

#include <memory>
#include <set>
#include <vector>

#include <QDialog>
#include <QTableWidget>

#include "duedates/core/raggruppamentoscadenze.h"

class QLabel;
class QPushButton;
class TComunicazioneForm;
class TDataModuleScadPagF;

// The preview of the grouping windows: one row per instalment, F3 or a
// double click selecting and deselecting the current row, the selected
// rows painted apart.
class TGrigliaAnteprimaRaggruppamento : public QTableWidget {
    Q_OBJECT
public:
    explicit TGrigliaAnteprimaRaggruppamento(bool larghezzeTutto, QWidget* parent = nullptr);

    void carica(const std::vector<RigaAnteprimaRaggruppamento>& righe);
    const std::vector<RigaAnteprimaRaggruppamento>& righe() const { return righe_; }
    const std::set<int32_t>& selezionate() const { return selezionate_; }
    void invertiSelezione(int riga);
    void selezionaTutto();
    void deselezionaTutto();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void coloraRiga(int riga);

    std::vector<RigaAnteprimaRaggruppamento> righe_;
    std::set<int32_t> selezionate_;
};

// What the two grouping windows share: the caption, the icon, the
// preview with its selection buttons, "Ok" and "Cancel".
class TFinestraRaggruppamento : public QDialog {
    Q_OBJECT
public:
    TFinestraRaggruppamento(QWidget* owner, TDataModuleScadPagF& scadenze, const QString& titolo, bool larghezzeTutto);
    ~TFinestraRaggruppamento() override;

    TGrigliaAnteprimaRaggruppamento* Griglia;
    QLabel* LabelIstruzioni;
    QPushButton* BtnSelezTutto;
    QPushButton* BtnDeselezTutto;
    QPushButton* BtnOk;
    QPushButton* BtnCancel;

protected:
    virtual void ok() = 0;
    TDataModuleScadPagF& scadenze_;
    std::unique_ptr<RaggruppamentoScadenze> raggruppamento_;
};

// "Raggruppa scadenze": the current instalment and its compatible ones,
// grouped by hand.
class TRaggruppForm : public TFinestraRaggruppamento {
    Q_OBJECT
public:
    TRaggruppForm(QWidget* owner, TDataModuleScadPagF& scadenze);

    void CaricaAnteprima(int sessione, int32_t principale, int tipo, const ArrayOfInteger& compatibili);
    // The key of the new grouped instalment after "Ok".
    int32_t chiaveRaggruppata() const { return chiaveRaggruppata_; }
    void ok() override;

private:
    int32_t principale_ = 0;
    int32_t chiaveRaggruppata_ = 0;
};

// "Raggruppa tutte scadenze": every grouping possible in a session,
// proposed, and the chosen ones made with progress.
class TRaggTuttoForm : public TFinestraRaggruppamento {
    Q_OBJECT
public:
    TRaggTuttoForm(QWidget* owner, TDataModuleScadPagF& scadenze);
    ~TRaggTuttoForm() override;

    // True when at least one grouping is proposed.
    bool CaricaAnteprima(int sessione, int tipo);
    const std::vector<TRaggScadenze>& proposte() const { return proposte_; }
    void ok() override;
    TComunicazioneForm& comunicazione() { return *comunicazione_; }

private:
    std::vector<TRaggScadenze> proposte_;
    std::unique_ptr<TComunicazioneForm> comunicazione_;
};
