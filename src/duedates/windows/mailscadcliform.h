#pragma once

#include <QDialog>

#include "duedates/core/interrogazioniscadenze.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TCampoCodiceDescritto;
class TDataModuleScadPagF;
class TKZRGrid;
namespace db {
class Transaction;
}

// "Segnalazioni mail": the customer due dates of a query turned into
// reminder contacts of one new contact list, from a reminder profile, then
// shown by the contacts library.
class TMailScadCliForm : public QDialog {
    Q_OBJECT
public:
    TMailScadCliForm(QWidget* owner, const IstruzioneScadenze& istruzione, TDataModuleScadPagF& scadenze);
    ~TMailScadCliForm() override;

    TKZRGrid* GridAnteprima;
    QPushButton* BtnTitolo;
    QLineEdit* EditTitolo;
    TCampoCodiceDescritto* Profilo;
    QLineEdit* EditTitoloProfilo;
    QLineEdit* EditDescrizioneProfilo;
    QPlainTextEdit* MemoTestoProfilo;
    QLabel* LabelSegnaposto;
    QPushButton* BtnGenera;
    QPushButton* BtnChiudi;

    // "&Genera segnalaz.": the list's ID when a run was written.
    std::optional<int> genera();

private:
    QStringList decodificaProfilo(const QString& codice);
    void svuotaProfilo();

    TDataModuleScadPagF& scadenze_;
    IstruzioneScadenze istruzione_;
    std::unique_ptr<db::Transaction> anteprima_;
    QStringList colonne_;
};
