#pragma once

#include <optional>

#include <QDialog>
#include <QStringList>

#include "masterdata/core/datamodulevartem.h"
#include "masterdata/core/datiqr.h"

class QPlainTextEdit;
class QPushButton;

// "QrCode": a customer or supplier from the JSON text of a tax QR code,
// pasted, typed by a scanner or read from a picture. A subject already
// stored is compared with the code; a new one is inserted.
class TQrCodeForm : public QDialog {
    Q_OBJECT
public:
    TQrCodeForm(TDataModuleVartem& dataModule, TDataModuleVartem::Soggetto soggetto, QWidget* parent = nullptr);

    QPlainTextEdit* Memo;
    QPushButton* BtnNuovo;
    QPushButton* BtnDaImmagine;
    QPushButton* BtnChiudi;

    // The code of the subject inserted (after Ok).
    const QString& codice() const { return codice_; }

    void nuovo();
    void daImmagine();

private:
    using DatiQr = datiqr::Dati;

    bool verifica(const DatiQr& dati);
    std::optional<DatiQr> esistente(const DatiQr& dati);
    bool inserisci(const QString& codice, const DatiQr& dati);

    TDataModuleVartem& dataModule_;
    TDataModuleVartem::Soggetto soggetto_;
    QString codice_;
};
