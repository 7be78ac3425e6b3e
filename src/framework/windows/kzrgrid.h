#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QColor>
#include <QMap>
#include <QStringList>
#include <QTableView>

#include "framework/core/aspettogriglia.h"
#include "framework/windows/impostazionigriglia.h"
#include "framework/core/ordinamentogriglia.h"
#include "framework/core/ricercagriglia.h"

class ModelloGriglia;
class QAction;
class QMenu;
namespace db { class Database; class Transaction; }
class TTabXForm;

// The grid of every list window: the window sets the keys of its layout,
// hands over its transaction and fills SQLIniziale in PrimaDiAprire; the
// grid orders, searches, keeps each user's layout and prints.
class TKZRGrid : public QTableView {
    Q_OBJECT
public:
    explicit TKZRGrid(QWidget* parent = nullptr);
    ~TKZRGrid() override;

    QStringList SQLIniziale;
    bool TabellaPiccola = false;
    QString TabellaAspettoGriglia = QStringLiteral("STOASP1");
    db::Database* DatabaseImpostazioni = nullptr;
    int Situazione = 0;
    int Utente = 0;
    int TipoTabella = 0;                      // 0 query, 1 table, 2 in-memory table
    int CodiceProgetto = 0;
    QString TabellaPosizioneFinestre = QStringLiteral("STOPOS1");
    QString TabellaAspettoGriglie = QStringLiteral("SETGRID");
    QColor ColoreRecordSelezionato() const { return impostazioni_.coloreRecordSelez; }
    QString CampiIndicizzati;                 // "CODICE;RAGSOC"
    bool OrderBy = true;
    QStringList CampiPersonalizzati;
    QStringList CampiPersonalizzatiDecodifica;

    // Values of the ":NAME" parameters of SQLIniziale.
    std::vector<std::pair<QString, db::ParamValue>> ParametriIniziali;
    // The order of a list without a remembered sort (an SQL expression of
    // the list's own columns); the primary key's when empty.
    QString OrdinePredefinito;
    // Captions of the columns without a stored layout, by field name.
    QMap<QString, QString> IntestazioniPredefinite;
    // Without a stored layout: these columns first, in this order, and
    // these hidden (the grid's column settings show them again).
    QStringList ColonneIniziali;
    QStringList ColonneNascoste;
    // Without a stored layout, each column as wide as the first rows'
    // values rather than as its declared size.
    bool LarghezzeDaiValori = false;

    QString NomeTabella;
    // The tables the query window (F8) may join to NomeTabella.
    QStringList TabelleCollegabili;
    QString BinDir;
    QString NomeDitta;
    bool RicercaAbilitata = true;

    // The window's before-open handler: rebuild SQLIniziale unless a search
    // is running (OnInizioRicerca .. OnFineRicerca).
    std::function<void()> PrimaDiAprire;
    // Whether the list may be read again now that another window committed
    // rows of its tables (a window that is editing says no); yes when unset.
    std::function<bool()> PuoAggiornare;
    // Tables besides NomeTabella whose committed changes the list shows.
    QStringList TabelleMostrate;

    // The grid of a window of the session: its project and situation (the
    // key of the stored layouts), the user, the program folder and the
    // company of the session.
    void PerSessione(const TTabXForm& sessione, int codiceProgetto, int situazione);
    // Installs the dataset's transaction and reads the user's settings.
    void SorgenteDati(db::Transaction& transaction);
    // Opens (or re-opens) the list and applies the layout.
    void Apri();
    // Saves the layout and closes the list.
    void Chiudi();
    void SalvaAspetto();
    void ApplicaAspetto();

    bool aperto() const;
    ModelloGriglia& modello() const { return *model_; }
    const OrdinamentoGriglia& ordinamento() const { return ordinamento_; }
    const ImpostazioniGriglia& impostazioni() const { return impostazioni_; }
    bool ricercaAttiva() const { return ricerca_.has_value(); }
    // The statement shown, order included.
    IstruzioneGriglia istruzioneCorrente() const;
    ChiaveAspetto chiaveAspetto() const { return {CodiceProgetto, Situazione, Utente}; }
    std::vector<ColonnaAspetto> aspettoCorrente() const;
    db::Database& databaseImpostazioni() const;

    QVariant valoreCorrente(const QString& campo) const;
    bool posiziona(const QString& campo, const QVariant& valore);
    // The columns of the table's primary key, read once.
    const QStringList& chiavePrimaria() const;
    // The column's SQL expression for searches and sorts.
    QString espressioneColonna(int colonna) const;
    bool colonnaIndicizzata(const QString& campo) const;

    // The window's own pop-up items, shown before the grid's.
    void impostaVociFinestra(const QList<QAction*>& voci);
    QMenu* creaMenu();

    void RicercaSuCampoCorrente();            // F5
    void AnnullaRicerca();                    // F6
    void DimezzaLarghezzaColonna();           // F9
    void PersonalizzaGriglia();
    void StampaGriglia();
    // F8: the query window on the grid's table.
    void Query();
    // A double click on a column title.
    void ordinaColonna(int colonna, bool ctrl);
    // Runs a search as the search dialog asks it.
    void eseguiRicerca(int colonna, const CriterioRicerca& criterio);
    // Back to the base statement and the stored default layout.
    void ripristinaAspettoBase();

    // What the search dialog remembers between searches.
    CriterioRicerca ultimaRicerca;

    // Reads the list again keeping the current row where it still is.
    void RileggiMantenendoRiga();

signals:
    void OnInizioRicerca();
    void OnFineRicerca();
    // The list was read again after another window committed rows it shows.
    void RigheAggiornate();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    struct StatoColonna {
        QString intestazione;
        int colore = 0;
        bool visibile = true;
        int larghezza = 0;
    };
    struct Ricerca {
        IstruzioneGriglia istruzione;
        QString ordine;      // empty: the remembered sort
    };

    QString baseSql() const;
    QString ordineRicordato() const;
    QString ordinePerChiavePrimaria() const;
    QString origineCampo(const QString& campo) const;
    bool puoCercareSu(const QString& campo);
    bool memorizzazioneDisabilitata();
    void caricaAspettoSalvato();
    void leggiAspetto();
    void applicaAspettoLetto();
    void applicaAspettoColonne();
    bool aspettoScrittoValido() const;
    void ricordaAspettoScritto(std::vector<ColonnaAspetto> aspetto);
    void statiPredefiniti();
    void applicaStati(const std::vector<int>& ordine);
    // Logical indexes by visual position before the stored layout moves them.
    std::vector<int> ordinePredefinito() const;
    void coloraIntestazioni();
    void apriConMessaggio();
    std::optional<ColonnaAspetto> colonnaSalvata(const QString& campo) const;

    ModelloGriglia* model_;
    // Rows committed elsewhere, in the same archive, of the list's tables.
    void modificheAltrove(const QString& archivio, const QSet<QString>& tabelle, const db::Transaction* transazione);
    // What the list reads through: the window's transaction while it holds
    // writes not yet committed, else a read-committed one of the grid's own,
    // so that opening, refreshing and searching see what is committed now.
    db::Transaction& transazioneDiLettura();

    db::Transaction* transaction_ = nullptr;
    std::unique_ptr<db::Transaction> lettura_;
    ImpostazioniGriglia impostazioni_;
    OrdinamentoGriglia ordinamento_;
    std::vector<ColonnaAspetto> aspettoSalvato_;
    // the layout the settings hold, as last read or written by this grid
    std::vector<ColonnaAspetto> aspettoScritto_;
    ChiaveAspetto chiaveScritta_;
    bool aspettoScrittoNoto_ = false;
    bool aspettoCaricato_ = false;
    bool memorizzazioneDisabilitata_ = false;   // 'DisabilitaMemPosGriglie' of the user
    std::vector<StatoColonna> stati_;
    // the default states of the columns last opened, by their names
    std::vector<StatoColonna> statiPredefiniti_;
    QStringList nomiPredefiniti_;
    std::optional<Ricerca> ricerca_;
    QList<QAction*> vociFinestra_;
    // read from the catalogue at the first opening
    mutable QStringList chiavePrimaria_;
    mutable bool chiavePrimariaLetta_ = false;
};
