#pragma once

#include <cstdint>

#include <QDate>
#include <QDialog>

class TEditData;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TCampoCodiceDescritto;
class TDataModuleContabF;
class TKZRGrid;

// "Inserimento nuova fattura con ritenuta d'acconto": invoice date, number,
// instalment and supplier; Ok checks them and inserts the record's stub
// with the supplier's shares (its ID then in id()).
class TFattRaInsForm : public QDialog {
    Q_OBJECT
public:
    TFattRaInsForm(QWidget* owner, TDataModuleContabF& contabilita);

    TEditData* EditDataFattura;
    QLineEdit* EditNumeroFattura;
    QLineEdit* EditRata;
    TCampoCodiceDescritto* Fornitore;
    QPushButton* BtnOk;
    QPushButton* BtnCancel;

    void ok();
    int32_t id() const { return id_; }

private:
    TDataModuleContabF& contabilita_;
    int32_t id_ = 0;
};

// "Conferma": the date the withheld tax is paid, asked before a transfer.
class TConfGiroRitAccForm : public QDialog {
    Q_OBJECT
public:
    TConfGiroRitAccForm(QWidget* owner, TDataModuleContabF& contabilita, const QDate& dataGiro);

    TEditData* EditData;
    QPushButton* BtnOk;
    QPushButton* BtnCancel;

    void ok();
    QDate data() const { return data_; }

private:
    TDataModuleContabF& contabilita_;
    QDate data_;
};

// The report of the bulk transfer's check pass: its title above the lines.
class TRapportoGiroForm : public QDialog {
    Q_OBJECT
public:
    TRapportoGiroForm(QWidget* owner, const QString& titolo, const QStringList& righe);

    QLabel* LabelTitolo;
    QPlainTextEdit* MemoRighe;
};

// "Lista fatture cont ritenute d'acconto": the supplier's records that no
// payment registration names yet; Ok hands the chosen one back.
class TLisFtRAForm : public QDialog {
    Q_OBJECT
public:
    TLisFtRAForm(QWidget* owner, const QString& fornitore, TDataModuleContabF& contabilita);
    ~TLisFtRAForm() override;

    TKZRGrid* Griglia;
    QPushButton* BtnOk;
    QPushButton* BtnCancel;

    bool haRighe() const;
    void ok();
    // the chosen record
    int32_t id() const { return id_; }
    QDate dataFattura() const { return dataFattura_; }
    QString numeroFattura() const { return numeroFattura_; }
    double importoDaPagare() const { return importoDaPagare_; }
    QDate dataPagamento() const { return dataPagamento_; }

private:
    TDataModuleContabF& contabilita_;
    int32_t id_ = 0;
    QDate dataFattura_;
    QString numeroFattura_;
    double importoDaPagare_ = 0;
    QDate dataPagamento_;
};
