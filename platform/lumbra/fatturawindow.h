#pragma once

#include <QDialog>

class QLabel;
class QTableWidget;
class TTabXForm;

// One invoice of the archive, read only: its header and its lines. A sales
// invoice (FATTURE, RIGHEFATTURE) or a purchase one (FATTURECAR,
// RIGHEFATTURECAR).
class FatturaWindow : public QDialog {
    Q_OBJECT
public:
    FatturaWindow(TTabXForm& session, bool carico, int id, const QString& linea, QWidget* parent = nullptr);

    bool trovata() const { return trovata_; }
    QLabel* LabelTestata;
    QLabel* LabelTotali;
    QTableWidget* Righe;

private:
    bool trovata_ = false;
};
