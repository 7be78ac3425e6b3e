#pragma once

#include <optional>

#include <QDialog>
#include <QStringList>

#include "masterdata/datamodulevartem.h"

class QPlainTextEdit;
class QPushButton;

// "QrCode": a customer or supplier from the JSON text of a tax QR code,
// pasted, typed by a scanner or read from a picture. A subject already
// stored is compared with the code; a new one is inserted.
class TQrCodeForm : public QDialog {
    Q_OBJECT
public:
    // The ten values of a QR code, in the order of the stored columns.
    struct DatiQr {
        QString cf, pi, ragsoc, provincia, cap, citta, indirizzo, codicePaese, pec, sdi;
    };

    TQrCodeForm(TDataModuleVartem& dataModule, TDataModuleVartem::Soggetto soggetto, QWidget* parent = nullptr);

    QPlainTextEdit* Memo;
    QPushButton* BtnNuovo;
    QPushButton* BtnDaImmagine;
    QPushButton* BtnChiudi;

    // The code of the subject inserted (after Ok).
    const QString& codice() const { return codice_; }

    void nuovo();
    void daImmagine();
    static std::optional<DatiQr> leggi(const QString& testo);
    // The lines that tell a stored subject from the code, empty when equal.
    static QString differenze(const DatiQr& trovato, const DatiQr& qr);

private:
    bool verifica(const DatiQr& dati);
    std::optional<DatiQr> esistente(const DatiQr& dati);
    bool inserisci(const QString& codice, const DatiQr& dati);

    TDataModuleVartem& dataModule_;
    TDataModuleVartem::Soggetto soggetto_;
    QString codice_;
};
