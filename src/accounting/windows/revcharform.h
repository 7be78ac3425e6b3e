#pragma once

#include <memory>

#include <QDialog>

#include "accounting/core/reversecharge.h"

class QLabel;
class QPushButton;
class TDataModuleContabF;
class TTabXForm;

// "Reverse charge": the compensating customer of a reverse-charge
// purchase's supplier (created when missing) and the generation of the
// compensating sale and transfer.
class TRevCharForm : public QDialog {
    Q_OBJECT
public:
    TRevCharForm(QWidget* owner, const QString& codiceInterno, TDataModuleContabF& contabilita);
    ~TRevCharForm() override;

    QLabel* LabelDocumento;
    QLabel* LabelFornitore;
    QLabel* LabelImporti;
    QLabel* LabelCliente;
    QPushButton* BtnClienteTransitorio;
    QPushButton* BtnGenera;
    QPushButton* BtnChiudi;

    TTabXForm& sessione() const;
    const AcquistoReverseCharge& acquisto() const { return acquisto_; }
    void creaClienteTransitorio();
    void genera();

private:
    void mostraCliente();

    TDataModuleContabF& contabilita_;
    std::unique_ptr<ReverseCharge> reverseCharge_;
    AcquistoReverseCharge acquisto_;
};
