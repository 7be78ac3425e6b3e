#pragma once

#include <QDialog>

#include "print/layoutreport.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TKZRGrid;

// The print of a grid's visible columns: headings, orientation and
// options, then a preview through the print host.
class TStKZRGridForm : public QDialog {
    Q_OBJECT
public:
    TStKZRGridForm(TKZRGrid& grid, QWidget* parent = nullptr);

    QLineEdit* EditIntestazione1;
    QLineEdit* EditIntestazione2;
    QRadioButton* AllineaSinistra;
    QRadioButton* AllineaCentrale;
    QRadioButton* Verticale;
    QRadioButton* Orizzontale;
    QCheckBox* CheckNumerazione;
    QCheckBox* CheckTronca;
    QCheckBox* CheckForzaUltima;
    QComboBox* ComboCarattere;
    QPushButton* BtnAnteprima;
    QPushButton* BtnChiudi;

    // The report of the grid's visible columns as the options stand.
    LayoutReport layout() const;
    // Writes the report, hands it with the statement to the print host and
    // deletes it afterwards.
    void stampa(bool editaReport);
    // Where the report is written ("report" of the bin folder).
    QString cartellaReport() const;

private:
    TKZRGrid& grid_;
};
