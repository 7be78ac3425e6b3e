#pragma once

#include <memory>

#include <QDate>

#include "framework/windows/finestramodulo.h"

class PartitaDoppia;
class QAction;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTabBar;
class TDataModuleContabF;
class TFramePartitaRicerche;
class TFramePartitario;
class TMostraPartitario;
class TKZRGrid;
class TPartitaEdit1Frame;
class TPartitaEdit2Frame;
struct RegistrazioneManuale;

// "Gestione partita doppia": the list of the journal's registrations, the
// one under the cursor with its movements, and the entry, change and
// deletion of registrations by hand. The special postings of the module
// start from its buttons and pop-up menu.
class TPartitaForm : public TFinestraModulo {
    Q_OBJECT
public:
    enum class Modo { Consultazione = 0, Inserimento = 1, Modifica = 2 };

    // With its own accounting data module.
    explicit TPartitaForm(TTabXForm& session, QWidget* parent = nullptr);
    // On the accounting data module of the calling window.
    explicit TPartitaForm(TDataModuleContabF& contabilita, QWidget* parent = nullptr);
    ~TPartitaForm() override;

    QTabBar* TabSet;                   // "Registrazioni", "Ricerche"
    QStackedWidget* Pagine;
    QWidget* PanelSelezione;           // "SELEZIONE ATTIVA:"
    QLabel* TestoSelezione;
    QPushButton* BtnAnnullaSelezPanel;
    TKZRGrid* GridPNota;
    QStackedWidget* Frame;             // consultation, edit
    TPartitaEdit1Frame* Consultazione;
    TPartitaEdit2Frame* Editazione;
    TFramePartitaRicerche* Ricerche;
    TFramePartitario* Partitario;      // the ledger page
    QAction* AzioneInsoluti;
    QAction* AzionePagamentoFornitore;
    QAction* AzioneIncassoCliente;
    QAction* AzioneReverseCharge;
    QAction* AzioneFattureIntra;
    QAction* AzioneGiroBolla;

    Modo modo() const { return modo_; }
    int codiceCorrente() const;
    PartitaDoppia& partita() { return *partita_; }

    void nuovo();
    void modifica();
    bool memorizza();
    void annulla();
    void elimina();
    void giroBollaDoganale();
    // "R": the withholding record of the selected purchase, made when it
    // is not there yet, in the withholding window.
    void ritenutaDaRegistrazione();
    // "Reverse charge": the compensating sale and transfer of the selected
    // reverse-charge purchase.
    void reverseCharge();
    // "Fatture fornitore INTRA": an intra-EU purchase typed once; the list
    // then shows the purchase written.
    void fatturaFornitoreIntra();
    // F11 supplier payment (tipo 1), F12 customer collection (tipo 0).
    void incassoPagamento(int tipo);
    // "Registrazione insoluti": the customer's RiBa due dates in the
    // due-date management, through a query of the user's own.
    void registrazioneInsoluti();
    // The query of the unpaid bills of a user (ID = - user number) set to a
    // customer and a first due date; its ID.
    static int preparaInterrogazioneInsoluti(TTabXForm& sessione, const QString& cliente, const QDate& dataInizio);
    void scadenze();
    void visualizzaDocumento();
    void consultaSoggetto();
    void mostraDescrizione();
    void saldoMovimento();
    void bloccaCausale(bool blocca);
    void attivaSelezione();
    void annullaSelezione();
    void aggiorna();
    // Another window hands a registration back: the list shows only it.
    void selezionaRegistrazione(int codice);
    // The registrations that move an account (the ledger button of the
    // customer window).
    void mostraConto(const QString& conto);

    // The ledger of the account on the ledger page, with the page's period
    // and opening-totals choice.
    void CaricaPartitario(const QString& conto);
    // F8: the ledger of the selected movement's account.
    void partitarioCorrente();
    // F10: the ledger of an account picked from the chart.
    void partitarioGenerale();
    // "Torna a reg.": the registration of the current ledger line.
    void tornaARegistrazione();
    // "Stampa" of the ledger page: the print window on the ledger shown,
    // computed again first when the page's choices have changed.
    void stampaPartitario();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void costruisci();
    void preparaLista();
    void rigaCambiata();
    // The consultation frame of the current row, now if it is pending.
    void consultazioneAggiornata();
    void impostaModo(Modo modo);
    void riapriSu(int codice);
    void mostraPagina(int pagina);
    void proponiScadenze(const RegistrazioneManuale& registrazione);
    void apriScadenze(const RegistrazioneManuale& registrazione, bool genera);
    QString apriAnagrafica(bool cliente, const QString& codice, bool perModifica);

    std::unique_ptr<TDataModuleContabF> contabilitaPropria_;
    TDataModuleContabF& contabilita_;
    std::unique_ptr<PartitaDoppia> partita_;
    std::unique_ptr<TMostraPartitario> mostraPartitario_;
    QString contoPartitario_;
    Modo modo_ = Modo::Consultazione;
    int codice_ = 0;
    QDate ultimaData_;
    QString causaleBloccata_;
    bool ricercaGrigliaInCorso_ = false;
    // the consultation frame follows the cursor once the list has settled
    class QTimer* seguiCursore_ = nullptr;
};
