#pragma once

#include <vector>

#include <QDialog>

#include "framework/core/aspettogriglia.h"

class QPushButton;
class QTableWidget;
class TKZRGrid;

// "Personalizzazione Griglia": the user's layout rows of a grid, with
// captions, widths, visibility and colours to edit, the return to the
// base layout and the copy of another user's layout.
class TPKZRGridForm : public QDialog {
    Q_OBJECT
public:
    enum Colonna { ColCampo, ColIntestazione, ColLarghezza, ColVisibile, ColColore, NumeroColonne };

    TPKZRGridForm(TKZRGrid& grid, QWidget* parent = nullptr);

    QTableWidget* Tabella;
    QPushButton* BtnCambiaColore;
    QPushButton* BtnColoreDefault;
    QPushButton* BtnAspettoBase;
    QPushButton* BtnAcqAspettoDa;
    QPushButton* BtnOk;
    QPushButton* BtnAnnulla;

    // The rows as edited.
    std::vector<ColonnaAspetto> righe() const;
    void impostaColore(int riga, int codice);
    void aspettoBase();
    void acquisisciAspettoDa();
    void conferma();

private:
    void carica();

    TKZRGrid& grid_;
    std::vector<ColonnaAspetto> righe_;
};
