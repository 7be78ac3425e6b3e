#pragma once

#include <QWidget>

#include "accounting/core/registrazionemanuale.h"

class PartitaDoppia;
class QLabel;
class QPushButton;
class TGrigliaMovimenti;

// The stored registration under the list's current row, read only: its
// header with the descriptions of its codes, its two movement lists, its
// balance and whether its document has due dates; the buttons of the
// browse mode.
class TPartitaEdit1Frame : public QWidget {
    Q_OBJECT
public:
    explicit TPartitaEdit1Frame(PartitaDoppia& partita, QWidget* parent = nullptr);

    QLabel* LabelTestata;
    QLabel* LabelCausale;
    QLabel* LabelSoggetto;
    QLabel* LabelDocumento;
    QLabel* LabelImporti;
    QLabel* LabelPagamento;
    QLabel* LabelSbilancio;
    QLabel* LabelScadenze;             // shown when the document has due dates
    QLabel* LabelCausaleBloccata;
    TGrigliaMovimenti* GrigliaPrincipale;
    TGrigliaMovimenti* GrigliaIva;
    QPushButton* BtnNuovo;
    QPushButton* BtnElimina;
    QPushButton* BtnChiudi;
    QPushButton* BtnRicerche;
    QPushButton* BtnAggiorna;
    QPushButton* BtnEdit;
    QPushButton* BtnGrid;              // "Grid &OFF" / "Grid &ON"
    QPushButton* BtnVisualizzaDoc;
    QPushButton* BtnScadenze;
    QPushButton* BtnRitenuta;          // "R"
    QPushButton* BtnSaldo;             // "F7 Calc. saldo"
    QPushButton* BtnPartitarioCorrente;
    QPushButton* BtnPartitarioGenerale;
    QPushButton* BtnConsulta;          // "Cons."
    QPushButton* BtnDescrizione;
    QPushButton* BtnBloccaCausale;
    QPushButton* BtnSbloccaCausale;

    // Shows the registration of that code (0: none).
    void mostra(int codice);
    const RegistrazioneManuale& registrazione() const { return registrazione_; }
    // The whole description: NOTE, or the short one when NOTE is empty.
    const QString& descrizioneCompleta() const { return descrizione_; }
    // The account of the selected movement (main section first).
    QString contoSelezionato() const;

private:
    PartitaDoppia& partita_;
    RegistrazioneManuale registrazione_;
    QString descrizione_;
};
