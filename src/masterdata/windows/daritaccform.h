#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class TDataModuleVartem;
class TSchedaCampi;

// "Dati per ritenute d'acconto": a supplier's birth data, fiscal domicile,
// taxable share and withholding reason (table FORNRA).
class TDaRitAccForm : public QDialog {
    Q_OBJECT
public:
    TDaRitAccForm(TDataModuleVartem& dataModule, const QString& codice, QWidget* parent = nullptr);

    TSchedaCampi* Dati;
    QPushButton* BtnRiportaIntestazione;
    QPushButton* BtnOk;
    QPushButton* BtnAnnulla;

    void riportaIntestazione();
    void cercaCausale();
    bool memorizza();

private:
    void aggiornaSchema();

    TDataModuleVartem& dataModule_;
    QString codice_;
    QString indirizzo_, cap_, citta_, provincia_;
};
