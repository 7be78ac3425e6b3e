#pragma once

#include <vector>

#include <QTableWidget>

#include "accounting/core/registrazionemanuale.h"

// One of the two movement grids of a registration being entered: rows in
// memory, never a table of the archive. The main section has account,
// side, account description, amount and description; the VAT section VAT
// code, its description and rate, account, side, taxable amount and tax
// (its description column hidden). A last empty row is always there to
// type into; empty rows are ignored.
class TGrigliaMovimenti : public QTableWidget {
    Q_OBJECT
public:
    enum ColonnaPrincipale { PConto, PDareAvere, PDescrizioneConto, PImporto, PDescrizione };
    enum ColonnaIva { ICodiceIva, IDescrizioneIva, IAliquota, IConto, IDareAvere, IImponibile, IImposta, IDescrizione };

    TGrigliaMovimenti(bool iva, QWidget* parent = nullptr);
    // Only to show a stored registration: no editing, no row to type into.
    void impostaSolaLettura();

    bool iva() const { return iva_; }
    void carica(const std::vector<RigaMovimento>& righe);
    void aggiungi(const RigaMovimento& riga);
    void svuota();
    std::vector<RigaMovimento> righe() const;
    RigaMovimento riga(int numero) const;
    void scriviRiga(int numero, const RigaMovimento& riga);
    // Rows that hold something.
    int righePiene() const;

    int colonnaConto() const { return iva_ ? int(IConto) : int(PConto); }
    int colonnaDareAvere() const { return iva_ ? int(IDareAvere) : int(PDareAvere); }
    int colonnaDescrizione() const { return iva_ ? int(IDescrizione) : int(PDescrizione); }
    bool colonnaImporto(int colonna) const;

signals:
    // A key the frame acts on (Enter, F3, F4, F7) in a cell.
    void tastoCella(int tasto, int riga, int colonna);
    // A cell's value was posted by the operator.
    void cellaModificata(int riga, int colonna);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void assicuraRigaVuota();
    QString testo(int riga, int colonna) const;
    void imposta(int riga, int colonna, const QString& testo);

    bool iva_;
    bool caricamento_ = false;
    bool solaLettura_ = false;
};
