#pragma once

#include <array>

#include <QHash>

#include "masterdata/windows/finestraanagrafica.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTimer;

// "Gestione Agenti": the sales agents, their zones, commission, web
// credentials and classifications, their warehouses and, in the
// customer-specific variant, the B2B customers they serve.
class TAgentiForm : public TFinestraAnagrafica {
    Q_OBJECT
public:
    explicit TAgentiForm(TDataModuleVartem& dataModule, QWidget* parent = nullptr);
    ~TAgentiForm() override;

    // Edit frame.
    QLineEdit* EditCodice;
    QLineEdit* EditDescrizione;
    QPlainTextEdit* MemoRagSoc;
    QLineEdit* EditIndirizzo;
    QLineEdit* EditCap;
    QLineEdit* EditCitta;
    QLineEdit* EditProvincia;
    std::array<QComboBox*, 3> ComboZona;
    QLineEdit* EditProvvigione;
    QLineEdit* EditRaggruppamento;
    QLineEdit* EditUsername;
    QLineEdit* EditPassword;
    QLineEdit* EditEmail;
    QCheckBox* CheckBlocco;
    std::array<QLabel*, 5> LabelClassificazione;
    std::array<QComboBox*, 5> ComboClassificazione;
    QLineEdit* EditMagazzini;
    QPushButton* BtnClassificazione3;
    QCheckBox* CheckProforma;

    // Consultation frame: one read-only field per column, by column name.
    QHash<QString, QLineEdit*> Consultazione;
    QHash<QString, QCheckBox*> ConsultazioneSiNo;   // flags of the view
    QLineEdit* ConsultazioneMagazzini;

    // B2B customers of the agent (customer-specific variant).
    QWidget* PanelB2B;
    TKZRGrid* GrigliaB2B;
    QPushButton* BtnClientiB2B;

    bool varianteTesp() const { return tesp_; }
    // Links the chosen customer's group to the agent, with the two refusals.
    bool collegaClienteB2B(const QString& codiceCliente);
    void aggiornaMagazzini();
    void aggiornaB2B();

protected:
    QWidget* creaConsultazione() override;
    QWidget* creaEditazione() override;
    std::optional<QString> chiediNuovoCodice() override;
    void riempiEditazione(bool nuovo) override;
    std::optional<GestoreAnagrafica::Assegnazioni> assegnazioni() override;
    QStringList valoriCriteri() override;
    void svuotaCriteri() override;
    void rigaCambiata() override;
    void statoCambiato() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void aggiornaSchema();
    void preparaVarianti();
    void riempiZone();
    int agenteAttivo() const;
    QString valoreCombo(const QComboBox* combo) const;
    void selezionaValore(QComboBox* combo, const QVariant& valore);
    void aggiornaPannelloB2B();
    void scegliClienteB2B();

    bool tesp_ = false;
    bool magMultipli_ = false;
    bool fascePrezzi_ = false;
    QHash<int, QString> descrizioniZone_;   // DESCRIZIONE1 by zone code
    QTimer* timerMagazzini_;
    QTimer* timerB2B_;
};
