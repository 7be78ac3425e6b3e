#pragma once

#include <memory>

#include <QDate>
#include <QDialog>

#include "accounting/core/causalepagamento.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class TCampoCodiceDescritto;
class TDataModuleContabF;
class TDataModuleScadPagF;
class TEditData;
class TTabXForm;

// What the two unpaid-bill confirmations share: the summary the caller
// fills, the registration date, the credit-note notice and "Si"/"No"
// (modal results QDialogButtonBox::Yes / No).
class TConfermaInsoluto : public QDialog {
    Q_OBJECT
public:
    static constexpr int Si = 0x00004000;
    static constexpr int No = 0x00010000;

    QLabel* LabelCliente;
    QPlainTextEdit* MemoRiepilogo;
    TEditData* EditData;
    QLabel* ImmagineNotaCredito;
    QLabel* LabelNotaCredito;
    QPushButton* BtnSi;
    QPushButton* BtnNo;

    void impostaCliente(const QString& codice, const QString& ragioneSociale);
    void impostaRiepilogo(const QString& testo);
    void MostraNotaCredito();
    QDate data() const;
    void impostaData(const QDate& data);
    virtual void si() = 0;

protected:
    TConfermaInsoluto(QWidget* owner, TTabXForm& sessione, const QString& titoloRiepilogo);
    // The date as typed, or the warning already shown.
    std::optional<QDate> dataControllata();
    QLayout* campi_;
    TTabXForm& sessione_;
};

// "Contabilizza pagamento insoluto": the date and the payment causal of
// the later payment of an unpaid bill, resolved on CAUPAGC.
class TContPagInsForm : public TConfermaInsoluto {
    Q_OBJECT
public:
    TContPagInsForm(QWidget* owner, TDataModuleScadPagF& scadenze);
    ~TContPagInsForm() override;

    TCampoCodiceDescritto* EditCausalePag;
    const TCausalePagamento& causale() const { return causale_; }
    void si() override;

private:
    std::unique_ptr<TDataModuleContabF> contabilita_;
    TCausalePagamento causale_;
};

// "Contabilizzazione insoluto": the summary of an unpaid bill and the
// date of its registration.
class TContabInsolutForm : public TConfermaInsoluto {
    Q_OBJECT
public:
    TContabInsolutForm(QWidget* owner, TTabXForm& sessione);

    QLabel* LabelCausale;
    void impostaCausale(const QString& testo);
    void si() override;
};

// "Registrazione insoluti": the customer and the first due date of the
// unpaid-bill query started from the journal window.
class TInsolutForm : public QDialog {
    Q_OBJECT
public:
    TInsolutForm(QWidget* owner, TDataModuleContabF& contabilita);

    TCampoCodiceDescritto* EditCliente;
    TEditData* EditDataInizio;
    QPushButton* BtnOk;
    QPushButton* BtnAnnulla;

    QString cliente() const;
    QDate dataInizio() const;
    void ok();

private:
    TDataModuleContabF& contabilita_;
};
