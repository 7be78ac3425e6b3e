#pragma once

#include <QDialog>

class TEditData;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QTimer;
class TDataModuleContabF;
class TKZRGrid;

// "Partitario": the account of a general ledger picked from the chart of
// accounts by code or description, with the period and the opening totals.
class TPartitarioGenForm : public QDialog {
    Q_OBJECT
public:
    TPartitarioGenForm(QWidget* owner, TDataModuleContabF& contabilita);
    ~TPartitarioGenForm() override;

    QLineEdit* EditCodice;
    QLineEdit* EditDescrizione;
    TKZRGrid* Griglia;
    TEditData* EditDataInizio;
    TEditData* EditDataFine;
    QCheckBox* CheckTotaliIniziali;
    QPushButton* BtnOk;
    QPushButton* BtnCancel;

    QString conto() const { return conto_; }
    // Enter in the code field: the decoded code, or Ok when it is already.
    void codiceConfermato();
    void ok();
    // The list on the typed code and description.
    void riapri();
    // the size and position are kept per user, whichever way it closes
    void done(int risultato) override;

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

private:
    TDataModuleContabF& contabilita_;
    QTimer* timer_;
    QString conto_;
    bool colonneAdattate_ = false;
    bool codiceDaConfermare_ = false;
};
