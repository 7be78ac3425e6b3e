#pragma once

#include <memory>

#include <QDate>
#include <QDialog>
#include <QStringList>

#include "accounting/core/fatturaintra.h"

class PartitaDoppia;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TCampoCodiceDescritto;
class TDataModuleContabF;
class TEditData;

// "Inserimento fattura fornitore INTRA": an intra-EU purchase invoice
// typed once, posted as the purchase, the integrating sale and the
// transfer between them, with the supplier's due dates.
class TFtFornIntraForm : public QDialog {
    Q_OBJECT
public:
    TFtFornIntraForm(QWidget* owner, const QDate& dataRegistrazione, TDataModuleContabF& contabilita);
    ~TFtFornIntraForm() override;

    // One side's causal: code, description, VAT register and the
    // protocol warning.
    struct CampiCausale {
        QLineEdit* Codice;
        QLabel* Descrizione;
        QLineEdit* TipoRegistro;
        QLineEdit* NRegistro;
        QLabel* AvvisoProtocollo;
    };

    QLineEdit* EditDataRegistrazione;
    QPushButton* BtnDataReg;
    QComboBox* ComboTipo;
    QLineEdit* EditFtNc;
    CampiCausale CausaleFornitore;
    CampiCausale CausaleCliente;
    QLineEdit* EditCausaleGiro;
    QLabel* LabelCausaleGiro;
    QLineEdit* EditNDocumento;
    TEditData* EditDataDocumento;
    QLineEdit* EditImporto;
    QLineEdit* EditImponibile;
    QComboBox* ComboDivisa;
    QLineEdit* EditCambio;
    QLabel* LabelValutaBase;
    TCampoCodiceDescritto* EditFornitore;
    QPushButton* BtnEditFornitore;     // "&3.Edit"
    TCampoCodiceDescritto* EditPagamentoFornitore;
    TCampoCodiceDescritto* EditIvaFornitore;
    TCampoCodiceDescritto* EditCliente;
    QPushButton* BtnEditCliente;       // "&5.Edit"
    TCampoCodiceDescritto* EditPagamentoCliente;
    TCampoCodiceDescritto* EditIvaCliente;
    QLabel* LabelScadenzeEsistenti;
    QPushButton* BtnOk;
    QPushButton* BtnAnnulla;

    TTabXForm& sessione() const;
    // What the fields hold, as OK reads it.
    DatiFatturaIntra dati() const;
    void tipoScelto();
    void divisaScelta();
    void cambiaDataRegistrazione();
    void ok();
    // The key of the purchase registration written, as text (after OK).
    QString CodiceRegistrazione() const { return codiceRegistrazione_; }

private:
    CampiCausale creaCampiCausale();
    void mostraCausale(const QString& codice, CampiCausale& campi, TCampoCodiceDescritto* iva);
    void verificaProtocollo(CampiCausale& campi);
    void verificaScadenze();
    void soggettoConfermato(TipoSoggetto soggetto);
    void apriAnagrafica(TipoSoggetto soggetto);

    TDataModuleContabF& contabilita_;
    std::unique_ptr<PartitaDoppia> partita_;
    std::unique_ptr<FatturaIntra> fattura_;
    QDate dataRegistrazione_;
    QStringList codiciDivisa_;
    QList<double> cambiDivisa_;
    QString codiceRegistrazione_;
};
