#pragma once

#include <array>
#include <functional>
#include <memory>

#include <QHash>

#include "masterdata/core/datamodulevartem.h"
#include "masterdata/windows/finestraanagrafica.h"
#include "masterdata/windows/schedacampi.h"
#include "session/core/richiestakzr.h"

class QLabel;
class QMenu;
class QTimer;
class TDataModuleContabF;
class TDataModulePraxet;

// What tells the customer window from the supplier window beyond their
// pages: the table's words, the QR prefix, the table to acquire from and
// the settings of the info captions.
struct ProfiloSoggetto {
    TDataModuleVartem::Soggetto soggetto;
    QString nome;                   // "cliente", "fornitore"
    QString prefissoQr;             // "CLI", "FOR"
    QString didascaliaFile;         // "File Cliente"
    QString situazioneFile;         // the base-folder situation of the person's files
    QString didascaliaAcquisisci;   // "&Acq. da &Forn."
    QString tabellaAcquisizione;    // "FORNITO"
    int situazioneAcquisizione = 0;
    int grigliaAcquisizione = 0;
    QString prefissoInfo;           // "Cli_Info"
    int ultimaInfo = 0;
    QStringList colonneIncolla;     // inserted by a paste, after CODICE
    QStringList decimaliIncolla;
    QStringList dateIncolla;
    // Classification tables of page 2 with their lookup situations.
    std::array<QString, 2> tabelleClassificazione;
    std::array<std::pair<int, int>, 2> situazioniClassificazione;
};

// The customer and supplier windows: four data pages, each shown as a
// read-only view of the current row and as an edit page, the buttons that
// act on the whole person (QR code, folder, account, acquire, duplicate),
// the field checks of the identification numbers and bank data, the
// return of a code to a calling window and the clipboard copy and paste.
class TFinestraSoggetto : public TFinestraAnagrafica {
    Q_OBJECT
public:
    enum Pagina { Pagina1 = 0, Pagina2 = 1, Progressivi = 2, Info = 3 };

    ~TFinestraSoggetto() override;

    // The pages by number: the view and the edit frame.
    std::array<TSchedaCampi*, 4> Vista{};
    std::array<TSchedaCampi*, 4> Edit{};
    QStackedWidget* NoteBookConsultazione;
    QStackedWidget* NoteBookEditazione;
    QPushButton* BtnRitornaZ;
    QPushButton* BtnRefresh;
    QPushButton* BtnQrCode;
    QPushButton* BtnFile;
    QPushButton* BtnAcquisisci;
    QPushButton* BtnConto;
    QPushButton* BtnDuplica;
    QPushButton* BtnPlenPhoto;
    QLabel* ImmagineQr;
    QAction* AzioneCopia;
    QAction* AzioneIncolla;

    const ProfiloSoggetto& profilo() const { return profilo_; }
    TDataModulePraxet& datiDitta() { return *datiDitta_; }
    bool modoRitorno() const { return ritorno_; }

    // Operations offered to other windows and to the exports.
    void SettaPerRicerca();
    bool SettaPerEditazione(const QString& codice);
    bool SettaPerInserimento(QString& codice);
    bool SettaPerConsultazione(const QString& codice);
    void AbilitaRitorno(bool mostra);
    void AbilitaRefresh(bool mostra);
    void DisabilitaEditazione();
    bool AttivaEditazione() { return modifica(); }
    bool Memorizzazione() { return memorizza(); }
    void SettaggioInterfaccia(GestoreAnagrafica::Stato stato) { impostaStato(stato); }

    // Buttons.
    void ritornaZ();
    void acquisisci();
    void acquisisciDa(const QString& codice);
    void conto();
    void duplica();
    void apriCartella();
    void qrCode();
    void plenPhoto();
    void copiaInRitaglio();
    void incollaDaRitaglio();
    // The clipboard text of the current row.
    QString testoRitaglio() const;

    // The folder opener (the desktop's file manager); tests replace it.
    static std::function<int(const QString& cartella)>& apriConFileManager();

protected:
    TFinestraSoggetto(TDataModuleVartem& dataModule, Configurazione configurazione, ProfiloSoggetto profilo,
                      QWidget* parent);
    // Builds the frames and the pages (called by the window's constructor).
    void costruisciSoggetto();

    // The fields of a page, in writing order.
    virtual std::vector<CampoScheda> campiPagina(Pagina pagina) const = 0;
    // Lists, buttons and checks of the pages, once built.
    virtual void preparaPagine() {}
    // The page's own checks and its save list; nothing refuses the save.
    virtual std::optional<GestoreAnagrafica::Assegnazioni> memorizzaPagina(Pagina pagina) = 0;
    // Whether the search "Ritorna" may hand the current row back.
    virtual bool puoRitornare() { return true; }
    virtual bool offreNuovoDaPartitaIva() const { return false; }
    // The code of a new record asked to the operator (dialog and input box),
    // empty when cancelled or in use.
    QString chiediCodice(bool offriPartitaIva, bool fermaSeAnnullato, bool* daPartitaIva);
    // Saves, then locks the record again for the work that follows (a
    // modal run does not end on this save).
    void salvaERiprendi(const std::function<void()>& poi);
    // Description of a code beside its field (view and edit pages).
    virtual QString descrizioneCodice(const QString& colonna, const QString& valore);
    // Fills page 1 of a new record (after every field is emptied).
    virtual void riempiNuovo();
    // The edit pages were filled from the current row.
    virtual void dopoRiempimento(bool /*nuovo*/) {}
    // A field of an edit page was left.
    virtual bool controllaCampo(Pagina pagina, const QString& colonna);
    // Columns copied by "Acquisisci".
    virtual QStringList colonneAcquisite() const;

    QWidget* creaConsultazione() override;
    QWidget* creaEditazione() override;
    std::optional<QString> chiediNuovoCodice() override;
    GestoreAnagrafica::Assegnazioni valoriIniziali() const override;
    void riempiEditazione(bool nuovo) override;
    std::optional<GestoreAnagrafica::Assegnazioni> assegnazioni() override;
    void rigaCambiata() override;
    void statoCambiato() override;
    void schedaCambiata(int scheda) override;
    bool verificaEliminazione(const QString& codice) override;
    bool ritornaAlChiamante() override;
    bool ricercheAmmesse() const override { return !soloConsultazione_; }
    bool scrittureAmmesse() const override { return !soloConsultazione_ && !solaLettura_; }
    void chiudiRicerca() override;
    void keyPressEvent(QKeyEvent* event) override;
    // The parts of the window's description that follow from the person:
    // table, list condition, messages, tabs and layout.
    static Configurazione completa(Configurazione configurazione, const ProfiloSoggetto& profilo);

    // Texts with the person's noun.
    QString testo(const QString& modello) const;
    QString nomeUtente(const QVariant& numero);
    // Lookup window of the suite; the chosen return columns, empty when none.
    QString cerca(const struct RichiestaKZR& richiesta);
    // Whether the company hands that work to an outside function.
    bool usaFunzioneEsterna(int numero);
    // The journal module, made at its first use.
    TDataModuleContabF& contabilita();
    // Normalizes an account code typed in a field.
    QString normalizzaConto(const QString& conto);
    void decodificaBanca(TSchedaCampi& pagina);
    void aggiornaDescrizioni();
    // A code list read from the archive, after an empty item: column 0 is
    // the stored value, column 1 the text (with detail, column 1 padded to
    // 10 + " - " + column 2).
    TSchedaCampi::Elenco leggiElenco(const QString& sql, bool conDettaglio = false);
    // The list of that column on every page that has it.
    void impostaElenco(const QString& colonna, const TSchedaCampi::Elenco& voci);
    // VAT number, tax code (a VAT number passes), the number used by
    // another person (a warning only) and IBAN, as a save checks them.
    bool controllaIdentificativi(TSchedaCampi& pagina);
    // A lookup window on a table of the archive, positioned on the field's
    // value, its choice written into the field.
    void collegaRicerca(TSchedaCampi& pagina, const QString& colonna, std::function<RichiestaKZR()> richiesta,
                        std::function<void()> dopo = {});
    // The lookup of the VAT codes (usual and priority codes).
    static RichiestaKZR richiestaCodiceIva();
    // Fields of page 1 that both persons have, in their order: name,
    // address and contacts with account and payment; the bank; who
    // created and last updated the row.
    static std::vector<CampoScheda> campiRecapitoEConto();
    static std::vector<CampoScheda> campiBanca();
    static std::vector<CampoScheda> campiCreazione();
    void aggiornaQr();
    void impostaDidascalieInfo();
    TSchedaCampi* paginaCon(const QString& colonna) const;
    // Sets the field of whichever edit page holds that column.
    void impostaEdit(const QString& colonna, const QVariant& valore);

private:
    QWidget* creaFrame(bool editabile, QStackedWidget* notebook, std::array<TSchedaCampi*, 4>& pagine,
                       std::initializer_list<QPushButton*> pulsanti);
    TSchedaCampi::Lettore lettoreRiga() const;
    void collegaControlli();
    void collegaPulsantiComuni();
    void riempiElenchiComuni();
    void mostraAiutoNoteTecniche();
    void finisciModale(bool ok);

    ProfiloSoggetto profilo_;
    std::unique_ptr<TDataModulePraxet> datiDitta_;
    bool ritorno_ = false;
    bool soloConsultazione_ = false;
    bool solaLettura_ = false;
    QTimer* timerDescrizioni_;
    QHash<QString, QString> nomiUtenti_;
    bool codiceFiscaleAvvisato_ = false;
    QHash<int, bool> funzioniEsterne_;
    std::unique_ptr<TDataModuleContabF> contabilita_;
    bool nomiUtentiLetti_ = false;
};
