#pragma once

#include <optional>

#include "framework/windows/finestramodulo.h"
#include "masterdata/core/gestoreanagrafica.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QVBoxLayout;
class TDataModuleVartem;
class TKZRGrid;

// The master windows' shared machinery (customers, suppliers, agents): the
// grid page with the consultation frame or, while inserting or editing, the
// edit frame; the search page with its criteria and the selection strip;
// the row lock, the states and the close refusal. A window gives its frames,
// its code dialog and its save list.
class TFinestraAnagrafica : public TFinestraModulo {
    Q_OBJECT
public:
    struct Configurazione {
        DescrizioneAnagrafica descrizione;
        int situazioneFinestra = 0;
        int situazioneGriglia = 0;
        QString titolo;
        QStringList schede;            // data tabs; "Ricerche" follows
        QStringList etichetteCriteri;  // one per criterion of the description
        bool grigliaSopra = false;     // the list above the pages instead of beside them
        bool aggiornaConTastierino = true;  // Alt + keypad "+" reopens the list
    };

    TFinestraAnagrafica(TDataModuleVartem& dataModule, Configurazione configurazione, QWidget* parent = nullptr);
    ~TFinestraAnagrafica() override;

    QTabBar* TabSet;
    QStackedWidget* Pagine;           // 0 grid page, 1 search page
    TKZRGrid* Griglia;
    QStackedWidget* Frame;            // 0 consultation, 1 edit
    QWidget* PanelSelezione;
    QLabel* TestoSelezione;
    QPushButton* BtnAnnullaSelezPanel;
    QList<QLineEdit*> Criteri;
    QPushButton* BtnAttivaSelez;
    QPushButton* BtnAnnullaSelez;
    QPushButton* BtnRitornaRicerca;
    QPushButton* BtnChiudiRicerca;
    QPushButton* BtnRicerche;
    QPushButton* BtnNuovo;
    QPushButton* BtnElimina;
    QPushButton* BtnEdit;
    QPushButton* BtnChiudi;
    QPushButton* BtnMemorizza;
    QPushButton* BtnAnnulla;

    GestoreAnagrafica& gestore() { return gestore_; }
    const GestoreAnagrafica& gestore() const { return gestore_; }
    TDataModuleVartem& dataModule() const { return dataModule_; }
    GestoreAnagrafica::Stato stato() const { return gestore_.stato(); }
    // The current row's value of a column of the list.
    QVariant valoreCorrente(const QString& colonna) const;
    QString codiceCorrente() const;

    void nuovo();
    bool modifica();
    bool memorizza();
    void annulla();
    void elimina();
    void attivaSelezione();
    void annullaSelezione();
    void ritornaDaRicerca();
    virtual void chiudiRicerca();
    void aggiorna();
    void mostraPagina(int scheda);

    // A modal run: the window is shown application-modal and the call
    // returns when terminaModale() ends it (true for OK); closing the
    // window ends it with Cancel.
    bool esegui();
    void terminaModale(bool ok);
    // The code of the row current when the modal run ended with OK.
    const QString& codiceModale() const { return codiceModale_; }

signals:
    void memorizzato();
    void annullato();

protected:
    // Builds the frames once the window exists (called by the window's own
    // constructor, after its members are ready).
    void costruisci();
    virtual QWidget* creaConsultazione() = 0;
    virtual QWidget* creaEditazione() = 0;
    // The code of a new record (asked to the operator), or nothing.
    virtual std::optional<QString> chiediNuovoCodice() = 0;
    // Columns a new record starts with besides its code.
    virtual GestoreAnagrafica::Assegnazioni valoriIniziali() const { return {}; }
    virtual void riempiEditazione(bool nuovo) = 0;
    // The save list, or nothing when a check refused it (its message shown).
    virtual std::optional<GestoreAnagrafica::Assegnazioni> assegnazioni() = 0;
    // The criteria as the list uses them (a window may drop bad ones).
    virtual QStringList valoriCriteri();
    virtual void svuotaCriteri();
    virtual QString testoRiepilogo(const QStringList& parti) const;
    // The current row changed (consultation frame, linked panels).
    virtual void rigaCambiata() {}
    virtual void statoCambiato() {}
    // The search "Ritorna" on a row: true when the window handed it back to
    // its caller (otherwise the window goes back to its first page).
    virtual bool ritornaAlChiamante() { return false; }
    // Whether the search tab may open (a window shown only to consult one
    // record keeps it closed).
    virtual bool ricercheAmmesse() const { return true; }
    // Whether the operator may create, change and delete records here (a
    // read-only user or a window opened only to consult may not): nothing
    // that writes a record runs otherwise, whatever reaches it.
    virtual bool scrittureAmmesse() const { return true; }
    // A data tab was chosen (the search tab is the window's own).
    virtual void schedaCambiata(int /*scheda*/) {}
    // Checks of a deletion beyond the linked tables (false refuses).
    virtual bool verificaEliminazione(const QString& /*codice*/) { return true; }
    // The code asked by chiediNuovoCodice() names a row that already exists
    // (created by another program): it becomes the record being inserted.
    void codiceGiaInserito() { codiceGiaInserito_ = true; }

    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    void impostaStato(GestoreAnagrafica::Stato stato);
    void riapriSu(const QString& codice);

private:
    void preparaLista();
    void spostaGriglia(bool sottoCriteri);

    TDataModuleVartem& dataModule_;
    Configurazione configurazione_;
    GestoreAnagrafica gestore_;
    QVBoxLayout* layoutGrigliaPagina_ = nullptr;
    QVBoxLayout* layoutGrigliaRicerca_ = nullptr;
    bool ricercaGrigliaInCorso_ = false;
    bool codiceGiaInserito_ = false;
    int schedaDati_ = 0;
    bool esitoModale_ = false;
    QString codiceModale_;
};
