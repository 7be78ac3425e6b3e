#pragma once

#include <functional>

#include <QWidget>

#include "accounting/core/registrazionemanuale.h"

class PartitaDoppia;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TDataModuleContabF;
class TEditData;
class TGrigliaMovimenti;

// Insertion and change of a registration: the header as the causal
// enables it, the two movement grids with the causal's proposal, the VAT
// computations and the balance shown as the operator types.
class TPartitaEdit2Frame : public QWidget {
    Q_OBJECT
public:
    TPartitaEdit2Frame(PartitaDoppia& partita, QWidget* parent = nullptr);

    QLabel* LabelCodice;
    QLabel* LabelData;
    QLabel* LabelNumero;
    QComboBox* ComboEsercizio;          // "CORRENTE", "PRECEDENTE"
    QPushButton* BtnDataNumero;
    QLineEdit* EditCausale;
    QPushButton* BtnCausale;
    QLabel* LabelCausale;
    QLineEdit* EditTipoRegistro;
    QLineEdit* EditNRegistro;
    QPushButton* BtnRegIva;
    QLineEdit* EditProtocollo;
    QPushButton* BtnProtocollo;
    TEditData* EditDataDocumento;
    QLineEdit* EditNDocumento;
    QLineEdit* EditImporto;
    QLineEdit* EditImponibile;
    QLineEdit* EditSoggetto;
    QPushButton* BtnSoggetto;           // "&Cliente" or "&Fornitore"
    QPushButton* BtnEdita;
    QLabel* LabelSoggetto;
    QLineEdit* EditPagamento;
    QPushButton* BtnPagamento;
    QLabel* LabelPagamento;
    QLineEdit* EditDescrizione;         // the first 30 characters
    QPushButton* BtnDescrizione;
    QComboBox* ComboDivisa;
    QLineEdit* EditCambio;
    QLineEdit* EditAnnoLiquidazione;
    QLineEdit* EditMeseLiquidazione;
    QWidget* PanelMovimenti;
    TGrigliaMovimenti* GrigliaPrincipale;
    TGrigliaMovimenti* GrigliaIva;
    QPushButton* BtnMostraMovimenti;
    QLabel* LabelSbilancio;
    QPushButton* BtnSaldo;              // "F7 Calc. saldo"
    QPushButton* BtnMemorizza;
    QPushButton* BtnAnnulla;

    void carica(const RegistrazioneManuale& registrazione);
    RegistrazioneManuale registrazione() const;
    // The whole description (the field shows its first 30 characters).
    const QString& descrizioneCompleta() const { return descrizione_; }
    void impostaDescrizione(const QString& testo);

    void applicaCausale();
    void mostraMovimenti();
    void scegliData();
    void scegliCausale();
    void scegliRegistroIva();
    void impostaProtocollo();
    void scegliSoggetto();
    void editaSoggetto();
    void soggettoCambiato();
    // A supplier payment of a supplier subject to withholding: the typed
    // invoice checked against its withholding record (or chosen from the
    // records not paid yet) and the record's payment date set.
    void CheckRitAcc();
    void scegliPagamento();
    void modificaDescrizione();
    void proponiImponibile();
    void divisaScelta();
    void aggiornaSbilancio();
    void saldoConto(const QString& conto);
    // Tax of a VAT row from its taxable amount and rate, unless rounded
    // by hand.
    void ricalcolaImposta(int riga);
    // F4 in the tax column.
    void modificaImposta(int riga);

    // Whether the due-date button applies (a causal for customers or
    // suppliers) and the decoded causal.
    const TCausale& causale() const { return causale_; }

    // Set by the window: the code chosen in the master opened by "Edita"
    // (empty when none was chosen).
    std::function<QString(bool cliente, const QString& codice)> apriAnagrafica;

private:
    void tastoCella(TGrigliaMovimenti* griglia, int tasto, int riga, int colonna);
    void cellaModificata(TGrigliaMovimenti* griglia, int riga, int colonna);
    void decodificaConto(TGrigliaMovimenti* griglia, int riga);
    void decodificaCodiceIva(int riga);
    void caricaDivise();
    void aggiornaPannelloMovimenti();
    void impostaVisibile(QWidget* contenitore, bool visibile);
    void mostraSoggetto();
    void mostraPagamento();

    PartitaDoppia& partita_;
    TDataModuleContabF& contabilita_;
    TCausale causale_;
    QString descrizione_;
    QString latoPrimoMovimento_;
    int codice_ = 0;
    int nRigaBollato_ = 0;
    bool caricamento_ = false;
    bool movimentiMostrati_ = false;
    QWidget* contenitoreRegistro_ = nullptr;
    QWidget* contenitoreProtocollo_ = nullptr;
    QWidget* contenitoreDataDocumento_ = nullptr;
    QWidget* contenitoreNDocumento_ = nullptr;
    QWidget* contenitoreImponibile_ = nullptr;
    QWidget* contenitoreSoggetto_ = nullptr;
    QWidget* contenitorePagamento_ = nullptr;
    QWidget* contenitoreDescrizione_ = nullptr;
    QWidget* contenitoreDivisa_ = nullptr;
    QWidget* contenitoreLiquidazione_ = nullptr;
};
