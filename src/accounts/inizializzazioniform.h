#pragma once

#include <QHash>

#include <vector>

#include "accounts/percorsiprogrammi.h"
#include "framework/windows/finestramodulo.h"

class QCheckBox;
class QPushButton;
class QTabWidget;
class QTableWidget;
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
    // The user's programs' paths: program, content, program path, file.
    QTableWidget* GrigliaPercorsi;
    QPushButton* BtnAggiungiPercorso;
    QPushButton* BtnEliminaPercorso;
    void aggiungiPercorso(const QString& programma = QStringLiteral("EXCEL"), const QString& contenuto = {},
                          const QString& percorsoProgramma = {}, const QString& percorsoContenuto = {});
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
    QWidget* paginaPercorsi();
    std::vector<PercorsoProgrammaUtente> percorsiMostrati() const;

    // Held by reference, so the data module must outlive the window.
    TDataModuleVartem& dataModule_;
    // A key without an entry makes controllo() answer a null pointer.
    QHash<QString, QWidget*> controls_;
};
