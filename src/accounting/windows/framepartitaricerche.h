#pragma once

#include <optional>
#include <vector>

#include <QWidget>

#include "framework/core/ricercagriglia.h"

class QLineEdit;
class QPushButton;

// The criteria of the journal list: each one filled adds a condition to
// the list's statement (its value bound) and a "COLUMN=value;" piece to
// the summary shown under "SELEZIONE ATTIVA:".
class TFramePartitaRicerche : public QWidget {
    Q_OBJECT
public:
    enum Criterio {
        DataRegistrazione, NRegistrazione, DataDocumento, NDocumento, TipoRegistroIva, NRegistroIva, NProtocollo,
        Causale, Descrizione, CodiceInterno, Conto, NumeroCriteri
    };

    explicit TFramePartitaRicerche(QWidget* parent = nullptr);

    QLineEdit* campo(Criterio criterio) const { return campi_[static_cast<size_t>(criterio)]; }
    QPushButton* BtnAttivaSelez;
    QPushButton* BtnAnnullaSelez;
    QPushButton* BtnRitorna;

    struct Selezione {
        QString condizioni;   // " AND ..." for each criterion
        std::vector<std::pair<QString, db::ParamValue>> parametri;
        QString riepilogo;
    };
    // The conditions of the filled criteria, or the warning naming the
    // first one that is not a valid value.
    std::optional<Selezione> selezione(QString& errore) const;
    bool vuota() const;
    void svuota();

private:
    std::vector<QLineEdit*> campi_;
};
