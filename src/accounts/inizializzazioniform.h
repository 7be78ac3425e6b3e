#pragma once

#include <QHash>

#include "framework/windows/finestramodulo.h"

class QCheckBox;
class QPushButton;
class QTabWidget;
class TDataModuleVartem;

// "Inizializzazioni": the company-wide settings of the module.
class TInizializzazioniForm : public TFinestraModulo {
    Q_OBJECT
public:
    explicit TInizializzazioniForm(TDataModuleVartem& dataModule, QWidget* parent = nullptr);

    // The control of a setting (QSpinBox, QCheckBox or QLineEdit).
    QWidget* controllo(const QString& chiave) const { return controls_.value(chiave); }
    QString valoreControllo(const QString& chiave) const;

    QTabWidget* TabSet;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;

public slots:
    void ButtonOkClick();

private:
    void CaricaParametri();
    QString ControlloParametri() const;
    void SalvaParametri();
    void aggiornaInfo7Fornitori();
    QWidget* costruisciPagina(int pagina);

    TDataModuleVartem& dataModule_;
    QHash<QString, QWidget*> controls_;
};
