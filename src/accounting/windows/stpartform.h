#pragma once

#include <QDate>
#include <QDialog>

#include "accounting/core/partitario.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPushButton;
class TDataModuleContabF;

// "Stampa partitario": the report kind, the number shown and the running
// balance, then preview, print, report design, the print headings and the
// export to a spreadsheet.
class TStPartForm : public QDialog {
    Q_OBJECT
public:
    TStPartForm(QWidget* owner, const TPartitario& partitario, TDataModuleContabF& contabilita);
    ~TStPartForm() override;

    void ImpostaDataInizio(const QDate& data) { dataInizio_ = data; }
    void ImpostaDataFine(const QDate& data) { dataFine_ = data; }

    QButtonGroup* TipoReport;
    QButtonGroup* TipoNumero;
    QCheckBox* CheckSaldoProgressivo;
    QPushButton* BtnVisualizza;
    QPushButton* BtnStampa;
    QPushButton* BtnEditaReport;
    QPushButton* BtnIntestazioni;
    QPushButton* BtnExport;
    QPushButton* BtnChiudi;

    // The choices checked before each print; false when the operator stops.
    bool LeggiOpzioni();
    // "Export Excel": the ';' file and its spreadsheet named by the program
    // paths; the spreadsheet's path, empty when nothing was written.
    QString esporta();

private:
    TPartitario partitario_;
    TDataModuleContabF& contabilita_;
    QDate dataInizio_;
    QDate dataFine_;
};

// "Intestazioni stampa": the two heading lines of a print kind.
class TIntStmpForm : public QDialog {
    Q_OBJECT
public:
    TIntStmpForm(QWidget* owner, int tipo, TDataModuleContabF& contabilita);

    QLineEdit* EditRiga1;
    QLineEdit* EditRiga2;
    QPushButton* BtnOk;
    QPushButton* BtnCancel;

    void ok();

private:
    int tipo_;
    TDataModuleContabF& contabilita_;
};
