#pragma once

#include <QDate>
#include <QString>

#include "accounting/core/partitario.h"

class QWidget;
class TDataModuleContabF;
class TStKZRStampa2;

// The print of a ledger through the direct report print: the report
// "Report/StPartitario.LST" of the program folder with the headings, the
// account's header and one row per ledger line.
class TStampaPartitario {
public:
    TStampaPartitario(QWidget* proprietario, TDataModuleContabF& contabilita);

    int TipoReport = 0;          // 0 causal/description, 1 operation, 2 customers/suppliers
    int TipoNumero = 0;          // 0 internal code, 1 registration number, 2 none
    bool SaldoProgressivo = true;
    QDate DataInizio;
    QDate DataFine;

    bool Anteprima(const TPartitario& partitario);
    bool Stampa(const TPartitario& partitario);
    bool EditaReport(const TPartitario& partitario);
    bool EsportaPdf(const TPartitario& partitario, const QString& file);

    // The report file, written with the default layout when missing.
    QString fileReport() const;
    // Composes the print of the ledger (what the three above hand over).
    void componi(const TPartitario& partitario, TStKZRStampa2& stampa) const;

private:
    QWidget* proprietario_;
    TDataModuleContabF& contabilita_;
};
