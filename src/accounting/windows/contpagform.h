#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QDialog>

#include "accounting/core/contabilizzazionepagamenti.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;
class TCampoCodiceDescritto;
class TDataModuleContabF;
class TDataModuleScadPagF;

// "Contabilizza pagamenti": the paid (or payment-requested) due dates of
// an editing session, posted in one run as one registration each or as
// one registration for all of a date.
class TContPagForm : public QDialog {
    Q_OBJECT
public:
    TContPagForm(QWidget* owner, int tipo, int codiceSessione, TDataModuleScadPagF& scadenze);
    ~TContPagForm() override;

    void setStorico(bool storico);
    void setEmissione(bool emissione);
    // Fills the preview; true when it holds at least one due date.
    bool CaricaAnteprima();
    bool Contabilizzato() const { return contabilizzato_; }

    TCampoCodiceDescritto* EditCausalePag;
    QPushButton* BtnContabilizza;
    QPushButton* BtnChiudi;
    QCheckBox* CheckUnicaRegistrazione;
    QLabel* LabelSuggerimento;
    QTableWidget* GridAnteprima;

    const std::vector<RigaAnteprimaPagamento>& anteprima() const { return righe_; }
    // Around each posting run: a caller holding the due dates lets them go
    // while the posting marks them, and takes them again after.
    std::function<void()> PrimaDellaContabilizzazione;
    std::function<void()> DopoLaContabilizzazione;
    void contabilizzaTutto();
    // F3 of the preview: one posting date for every row.
    void riassegnaData();

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

private:
    void mostraAnteprima();
    void dataModificata(int riga, int colonna);
    QString didascalia() const;

    TDataModuleScadPagF& scadenze_;
    std::unique_ptr<TDataModuleContabF> contabilita_;
    std::unique_ptr<ContabilizzazionePagamenti> contabilizzazione_;
    TipoSoggetto tipo_;
    std::vector<RigaAnteprimaPagamento> righe_;
    bool contabilizzato_ = false;
    bool riempimento_ = false;
};
