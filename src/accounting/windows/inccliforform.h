#pragma once

#include <memory>
#include <vector>

#include <QDialog>

#include "accounting/core/incassoscadenza.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TCampoCodiceDescritto;
class TDataModuleContabF;
class TEditData;

// "Gestione incasso clienti" / "Gestione pagamento fornitori": the
// subject's due dates not yet posted, and the posting of the selected one.
class TIncCliPagForForm : public QDialog {
    Q_OBJECT
public:
    TIncCliPagForForm(QWidget* owner, int tipo, TDataModuleContabF& contabilita);
    ~TIncCliPagForForm() override;

    TCampoCodiceDescritto* EditSoggetto;
    QPushButton* BtnAnalizza;
    QLabel* LabelTotale;
    QLabel* LabelNota;
    TCampoCodiceDescritto* EditCausalePag;
    QCheckBox* CheckNoteCredito;
    QTableWidget* Grid;
    QLineEdit* EditDataScadenza;
    TEditData* EditDataRegistrazione;
    QPushButton* BtnContabilizza;
    QPushButton* BtnChiudi;

    // The subject's due dates in the list (also run by the credit-note box).
    void analizza();
    void contabilizza();
    // The key of the registration written, as text (after OK).
    QString CodiceRegistrazione() const { return codiceRegistrazione_; }
    const std::vector<ScadenzaDaContabilizzare>& scadenze() const { return scadenze_; }

    void done(int risultato) override;

private:
    void rigaCambiata();

    TDataModuleContabF& contabilita_;
    TipoSoggetto tipo_;
    IncassoScadenza incasso_;
    std::vector<ScadenzaDaContabilizzare> scadenze_;
    QString codiceRegistrazione_;
};
