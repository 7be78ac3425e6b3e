#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QDate>

#include "duedates/core/registrazioniscadenze.h"
#include "duedates/core/scadenze.h"
#include "framework/windows/finestramodulo.h"

class QLabel;
class QAction;
class QStackedWidget;
class QTimer;
class ContabilizzazionePagamenti;
class SessioneEditazioneScadenze;
class TDataModuleContabF;
class TDataModuleScadPagF;
class TEditaScadEdit1Frame;
class TEditaScadEdit2Frame;
class TIntScadEdit1Frame;
class TIntScadEdit2Frame;
class TKZRGrid;
struct InterrogazioneScadenze;

// "Interrogazioni scadenze clienti/fornitori": the saved due-date queries
// (or their snapshots in historical mode), their prints and snapshots, and
// the editing session in which the due dates of a query are marked,
// grouped, given banks and posted, then merged back.
class TIntScadForm : public TFinestraModulo {
    Q_OBJECT
public:
    enum class ModoInterrogazione { Consultazione = 0, Nuovo = 1, Modifica = 2 };

    TIntScadForm(TTabXForm& session, bool storico, int tipo, QWidget* parent = nullptr);
    ~TIntScadForm() override;

    QStackedWidget* Pagine;            // 0 queries, 1 session
    TKZRGrid* GridInterrogazioni;
    TIntScadEdit1Frame* Interrogazioni;
    TIntScadEdit2Frame* Criteri;
    TKZRGrid* GridSessione;
    QStackedWidget* FrameSessione;
    QLabel* LegendaSessione;
    TEditaScadEdit1Frame* Sessione;
    TEditaScadEdit2Frame* Scadenza;

    // The unpaid-bill query of the journal: the list holds that query only
    // and the end of the next session closes the window.
    void IntScad_InterrogaPerInsoluti(int idInterrogazione);

    int tipo() const { return tipo_; }
    bool storico() const { return storico_; }
    ModoInterrogazione modoInterrogazione() const { return modoInterrogazione_; }
    bool sessioneAperta() const;
    int codiceSessione() const;
    bool sessioneModificata() const;
    std::optional<int> interrogazioneCorrente() const;
    TDataModuleScadPagF& scadenze() { return *scadenze_; }

    // ---- query page --------------------------------------------------------------
    void aggiorna();
    void nuovo();
    void modifica();
    void memorizza();
    void annulla();
    void elimina();
    void editaScadenze();
    void stampa(const QString& filePdf = {});
    void storicizza();
    // "Espor&ta": the bank-receipt file of the query.
    void esporta();
    // "Esporta SDD": the selected query's direct debits in the SEPA file.
    void esportaSdd();
    // "Segnalaz. &mail": the reminder contacts of the query's due dates.
    void segnalazioniMail();

    // ---- session page ------------------------------------------------------------
    void chiudiSessione();
    void modificaScadenza();
    void memorizzaScadenza();
    void annullaScadenza();
    void raggruppa();
    void raggruppaTutto();
    void editaBanche();
    void proponiNsBanca();
    void segnaTuttoEmessa();
    void segnaTuttoPagato();
    // 1 "Segna scad. pagata", 2 "Segna Insoluto", 3 "Segna pag. insoluto".
    void segnaStato(int pagato);
    void contabilizzaTutto();
    void contabilizzaDistinta();
    void contabilizzaInsoluto();
    void contabilizzaPagamentoInsoluto();
    void giroEffettiBanca();
    void aggiornaStatiCorrenti();
    // The bills-in-hand transfer applies to the open session.
    bool emissione() const { return emissione_; }
    // The snapshots of the same kind, in a window of their own.
    TIntScadForm* apriStorico();

    QAction* AzioneStorico;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void costruisci();
    void preparaGriglie();
    void mostraInterrogazioneCorrente();
    void impostaModoInterrogazione(ModoInterrogazione modo);
    void aggiornaSessione(std::optional<int32_t> posiziona = {});
    void aggiornaModoContabilizzazione();
    ContabilizzazionePagamenti contabilizzazioneSessione();
    std::optional<int32_t> chiaveCorrente() const;
    std::optional<InterrogazioneScadenze> leggiInterrogazione(int id);
    // The current query, refreshed; the warning when there is none.
    std::optional<InterrogazioneScadenze> interrogazioneSelezionata();
    bool bloccaInterrogazioneInUso(int id);
    // A bank file's due dates: the selected query's in the temporary
    // session, held, with its own bank, after the operator's yes; nothing
    // when the operator was told why not.
    std::optional<TBanca> apriEsportazione(SessioneEditazioneScadenze& temporanea, const QString& domanda);
    void rilasciaEsportazione();
    void chiudiEsportazione(SessioneEditazioneScadenze& temporanea, bool segnate);
    void mostraSessione();
    // Merged rows move to their grouped instalment; true when the row is one
    // that may be posted.
    bool rigaDaContabilizzare(const QString& domandaRaggruppata, int32_t& chiave);
    TDataModuleContabF& contabilita();
    // The unpaid bill of the current row, or nothing after the refusal.
    std::optional<RegistrazioniInsoluto> preparaInsoluto(RegistrazioniScadenze& registrazioni, RegistrazioniInsoluto::Tipo tipo,
                                                         const QString& domandaRaggruppata);
    void scriviInsoluto(RegistrazioniScadenze& registrazioni, RegistrazioniInsoluto& insoluto, const QDate& data);
    bool bloccaInterrogazione(int id, bool blocca);
    static QString testoInterrogazioneInUso();
    std::optional<QString> chiediTitolo(const QString& didascalia, const QString& proposto, bool storici);
    void apriSessione(const InterrogazioneScadenze& interrogazione);
    void dopoModifica();
    void segnaTutto(const QString& domanda, const std::function<int()>& segna);

    int tipo_;
    bool storico_;
    std::unique_ptr<TDataModuleScadPagF> scadenze_;
    std::unique_ptr<SessioneEditazioneScadenze> sessione_;
    std::unique_ptr<TDataModuleContabF> contabilita_;
    bool emissione_ = false;
    QDate ultimaDataRegistrazione_ = QDate::currentDate();
    ModoInterrogazione modoInterrogazione_ = ModoInterrogazione::Consultazione;
    int idInModifica_ = 0;
    int idBloccato_ = 0;
    std::optional<int> idRistretto_;
    bool chiudiAFineSessione_ = false;
    QTimer* statiCorrenti_;
};

// The current queries of customers and of suppliers, as the host opens
// them; each reaches its snapshots from the list's menu.
class TIntScadClientiForm : public TIntScadForm {
public:
    explicit TIntScadClientiForm(TTabXForm& session)
        : TIntScadForm(session, false, 0)
    {
    }
};

class TIntScadFornitoriForm : public TIntScadForm {
public:
    explicit TIntScadFornitoriForm(TTabXForm& session)
        : TIntScadForm(session, false, 1)
    {
    }
};
