#pragma once

#include <QDialog>

#include "framework/core/ricercagriglia.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;
class TEditData;
class TKZRGrid;

// The search dialog of a grid column (F5): the text, how to compare it,
// the order of the result, or one text over every column; date columns
// take a range.
class TRKZRGridForm : public QDialog {
    Q_OBJECT
public:
    TRKZRGridForm(TKZRGrid& grid, int colonna, QWidget* parent = nullptr);

    QLineEdit* EditRicerca;
    QRadioButton* TipoMaggioreUguale;
    QRadioButton* TipoContiene;
    QRadioButton* TipoIniziaCon;
    QCheckBox* CheckUpper;
    QRadioButton* OrdineNo;
    QRadioButton* OrdineCrescente;
    QRadioButton* OrdineDecrescente;
    QCheckBox* CheckGenerica;
    TEditData* EditDal;
    TEditData* EditAl;
    QPushButton* BtnEsegui;
    QTimer* TimerRicerca;

    CriterioRicerca criterio() const;
    // Runs the search as the dialog stands (a date search needs a whole
    // first date).
    void esegui();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void aggiornaTitolo();
    void testoCambiato();

    TKZRGrid& grid_;
    int colonna_;
    QString intestazione_;
    bool data_ = false;
};
