#pragma once

#include <optional>

#include <QWidget>

#include "duedates/core/interrogazioniscadenze.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TDataModuleScadPagF;
class TEditData;
class MessageService;

// The buttons of the query page.
class TIntScadEdit1Frame : public QWidget {
    Q_OBJECT
public:
    explicit TIntScadEdit1Frame(QWidget* parent = nullptr);

    QPushButton* BtnNuovo;
    QPushButton* BtnElimina;
    QPushButton* BtnEdit;
    QPushButton* BtnChiudi;
    QPushButton* BtnAggiorna;
    QPushButton* BtnEditaScadenze;
    QPushButton* BtnStampa;
    QPushButton* BtnStoricizza;
    QPushButton* BtnEsporta;
    QPushButton* BtnEsportaSdd;
    QPushButton* BtnSegnalazMail;
};

// The criteria of a saved query: shown read-only while browsing, edited
// after "&Nuovo" or "Edit &X" and checked by "&Memorizza".
class TIntScadEdit2Frame : public QWidget {
    Q_OBJECT
public:
    TIntScadEdit2Frame(int tipo, QWidget* parent = nullptr);

    QLineEdit* EditTitolo;
    TEditData* EditDataStampa;
    TEditData* EditScadenzaInizio;
    TEditData* EditScadenzaFine;
    TEditData* EditDocumentoInizio;
    TEditData* EditDocumentoFine;
    QLineEdit* EditCliFor;
    QLabel* LabelCliFor;
    QLineEdit* EditBanca;
    QLineEdit* EditPagamento;
    QComboBox* ComboTipoPagamento;
    QLineEdit* EditNsBanca;
    QButtonGroup* GruppoTipoReport;
    QButtonGroup* GruppoOrdinamento;
    QButtonGroup* GruppoSelezione;
    QButtonGroup* GruppoSelezione1;
    QCheckBox* CheckNoteCreditoDetr;
    QPushButton* BtnMemorizza;
    QPushButton* BtnAnnulla;

    void caricaTipiPagamento(TDataModuleScadPagF& scadenze);
    void mostra(const InterrogazioneScadenze& interrogazione, TDataModuleScadPagF& scadenze);
    void svuota();
    void impostaModificabile(bool modificabile);
    // The criteria as typed, checked in the window's order; the warning
    // is shown and nothing returned at the first fault.
    std::optional<InterrogazioneScadenze> leggi(int id, TDataModuleScadPagF& scadenze, MessageService& messaggi) const;

private:
    int tipo_;
    QWidget* campi_;
};

// The buttons of the session page, its row count and, in historical mode,
// the current states of the live due date.
class TEditaScadEdit1Frame : public QWidget {
    Q_OBJECT
public:
    TEditaScadEdit1Frame(int tipo, bool storico, QWidget* parent = nullptr);

    QPushButton* BtnChiudi;
    QPushButton* BtnEdit;
    QPushButton* BtnEditaBanche;
    QPushButton* BtnRaggruppa;
    QPushButton* BtnRaggruppaTutto;
    QPushButton* BtnSegnaTuttoEmessa;
    QPushButton* BtnSegnaTuttoPagato;
    QPushButton* BtnContabilizzaTutto;
    QPushButton* BtnSegnaPagata;
    QPushButton* BtnSegnaInsoluto;
    QPushButton* BtnContabilizzaInsoluto;
    QPushButton* BtnSegnaPagInsoluto;
    QPushButton* BtnContabPagInsoluto;
    QPushButton* BtnContabilizzaDistinta;
    QPushButton* BtnProponiNsBanca;
    QPushButton* BtnGiroEffetti;
    QLabel* LabelTotale;
    QGroupBox* PanelStatiCorrenti;
    QLabel* LabelEmessa;
    QLabel* LabelPagato;
    QLabel* LabelContabilizzato;
    QLabel* LabelGiro;

    void impostaTotale(qint64 righe);
};

// One due date of the session, as "Edit &X" edits it.
class TEditaScadEdit2Frame : public QWidget {
    Q_OBJECT
public:
    TEditaScadEdit2Frame(int tipo, QWidget* parent = nullptr);

    QLabel* LabelCodice;
    QPushButton* BtnCliFor;
    QLabel* LabelCliFor;
    QLabel* LabelDocumento;
    QLabel* LabelRata;
    QLabel* LabelRaggruppamento;
    QLabel* LabelStato;
    QLabel* LabelContabilizzazioni;
    TEditData* EditDataScadenza;
    QLineEdit* EditTotaleRate;
    QLineEdit* EditImportoRata;
    QLineEdit* EditImportoDocumento;
    QComboBox* ComboTipoDoc;
    QCheckBox* CheckEmessa;
    QPushButton* BtnBanca;
    QLineEdit* EditBanca;
    QLineEdit* EditDescrizioneBanca;
    QLineEdit* EditAbi;
    QLineEdit* EditCab;
    QLineEdit* EditCin;
    QLineEdit* EditContoCorrente;
    QPushButton* BtnIban;
    QLineEdit* EditIban;
    QLineEdit* EditPagamento;
    QLabel* LabelPagamento;
    QComboBox* ComboTipoPagamento;
    QLineEdit* EditNsBanca;
    QLabel* LabelNsBanca;
    QLineEdit* EditNote;
    QCheckBox* CheckRaggruppato;
    QLabel* LabelAlternativo;
    QLineEdit* EditAlternativo;
    QLineEdit* EditIdContabilizzato;
    QLineEdit* EditIdContabilizzatoIns;
    QLineEdit* EditIdContabilizzatoPagIns;
    QPushButton* BtnMemorizza;
    QPushButton* BtnAnnulla;

    void caricaTipiPagamento(TDataModuleScadPagF& scadenze);
    // Reads the session row into the fields.
    bool carica(TDataModuleScadPagF& scadenze, int sessione, int32_t chiave, bool alternativoAbilitato);
    // Checks and writes the fields back to the session row.
    bool memorizza(TDataModuleScadPagF& scadenze, MessageService& messaggi, int sessione);

    // Field exits: bank, payment terms, own bank, IBAN.
    void bancaUscita(TDataModuleScadPagF& scadenze, MessageService& messaggi, bool forza);
    void pagamentoUscita(TDataModuleScadPagF& scadenze, MessageService& messaggi);
    void nsBancaUscita(TDataModuleScadPagF& scadenze, MessageService& messaggi);
    bool ibanUscita(MessageService& messaggi);

private:
    int tipo_;
    int32_t chiave_ = 0;
    int32_t intRagg_ = 0;
    int pagato_ = 0;
    QString bancaLetta_;
    QString pagamentoLetto_;
};
