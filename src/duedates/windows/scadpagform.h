#pragma once

#include <memory>

#include <QDialog>

#include "duedates/core/scadenzedocumento.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTimer;
class TDataModuleScadPagF;
class TEditData;
class TTabXForm;

// The instalment schedule of one document: the stored instalments,
// generated from the terms, edited row by row, and saved with "Ok" as a
// whole in place of the stored ones.
class TScadPagForm : public QDialog {
    Q_OBJECT
public:
    TScadPagForm(TScadPagInfo documento, TTabXForm& session, QWidget* parent = nullptr);
    ~TScadPagForm() override;

    QLabel* LabelDocumento;
    QLabel* LabelSoggetto;
    QLabel* LabelAlternativo;      // "CLI. SCAD. ALT.:"
    QLabel* LabelPagamento;
    QLabel* LabelBanca;
    QLabel* LabelTotali;
    QComboBox* ComboTipoDoc;       // "Fattura", "Nota cred."
    QLabel* EtichettaNsBancaTestata;
    QLineEdit* EditNsBancaTestata;
    QPushButton* BtnNsBancaTestata;
    QLabel* DescrNsBancaTestata;
    QTableWidget* Griglia;
    TEditData* EditDataScadenza;
    QLineEdit* EditImporto;
    QLineEdit* EditNsBancaRiga;
    QPushButton* BtnNsBancaRiga;
    QLabel* DescrNsBancaRiga;
    QLineEdit* EditNote;
    QCheckBox* CheckRichPag;
    QComboBox* ComboPagato;
    QPushButton* BtnGenera;
    QPushButton* BtnNuovo;
    QPushButton* BtnElimina;
    QPushButton* BtnAzzera;
    QPushButton* BtnMemorizza;
    QPushButton* BtnAnnulla;
    QPushButton* BtnOk;
    QPushButton* BtnCancel;

    const ScadenzeDocumento& scheda() const { return *scheda_; }

    void genera();
    // The generation a caller asks for, without the operator's question.
    void generaScadenze();
    void nuovo();
    void elimina();
    void azzera();
    void memorizzaRiga();
    void annullaRiga();
    void ok();

private:
    void riempiTestata();
    void aggiornaGriglia();
    void aggiornaModo();
    void mostraRiga();
    int rigaCorrente() const;
    // The own bank typed in that field: its description beside it, the
    // warning on leaving when it does not exist.
    void decodificaNsBanca(QLineEdit* campo, QLabel* descrizione, bool avvisa);
    bool nsBancaEsiste(int codice);

    TTabXForm& session_;
    std::unique_ptr<TDataModuleScadPagF> dati_;
    std::unique_ptr<ScadenzeDocumento> scheda_;
    DatiSoggettoScadenze soggetto_;
    QTimer* timerBanche_;
};
