#pragma once

#include <vector>

#include "company/verificaarchivio.h"
#include "framework/windows/finestramodulo.h"
#include "print/rendererreport.h"

class QLabel;
class QPushButton;
class QTableWidget;
class TTabXForm;

// "Verifica archivio": the check of the archive's books, run when the
// window opens and again on request, its breaches in a grid that the
// report preview prints or exports (PDF, Excel, CSV).
class TVerificaArchivioForm : public TFinestraModulo {
    Q_OBJECT
public:
    explicit TVerificaArchivioForm(TTabXForm& sessione, QWidget* parent = nullptr);

    // Runs the check and shows what it found.
    void verifica();
    // The grid as a report: one row per breach, in the grid's order.
    RendererReport stampa() const;

    QLabel* LabelEsito;
    QTableWidget* Griglia;
    QPushButton* BtnVerifica;
    QPushButton* BtnStampa;
    QPushButton* BtnChiudi;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool verificata_ = false;
};
