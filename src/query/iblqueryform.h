#pragma once

#include <functional>
#include <memory>

#include <QDialog>
#include <QSet>
#include <QTemporaryDir>
#include <QStringList>

#include "query/ibfquerform.h"

class MessageService;
class QCheckBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class TKZRGrid;
namespace db {
class Database;
class Transaction;
} // namespace db

// "Query": the table behind a grid queried without writing SQL. The upper
// page holds the condition table (one row per column: shown or not, a
// filter, a calculated column), the lower one the result with its count,
// sums, order, chart, print and export.
class TIBLQueryForm : public QDialog {
    Q_OBJECT
public:
    // What the grid hands over.
    struct Apertura {
        db::Database* archivio = nullptr;    // the grid's database: a second attachment is opened on it
        QString tabella;
        QStringList tabelleCollegabili;      // the tables "&Aggiungi tabella" offers
        QString ditta;
        int codice1 = 0;                     // the history key; 0: no history
        double codice2 = 0;
        // the result grid's stored layout
        db::Database* databaseImpostazioni = nullptr;
        int utente = 0;
        int progetto = 0;
        int situazione = 0;
        // the key fields of a caller that wants the chosen record back
        // ("Ritorna"); none: the button is not shown
        QStringList campiChiave;
    };

    // The record "Ritorna" handed back: its key, and the statement that
    // reads it from the table.
    struct RecordScelto {
        std::vector<std::pair<QString, QVariant>> chiave;
        query::Istruzione istruzione;
    };

    TIBLQueryForm(const Apertura& apertura, MessageService& messaggi, QWidget* parent = nullptr);
    ~TIBLQueryForm() override;

    QStackedWidget* Pagine;
    QTableWidget* GridCondizioni;
    QPushButton* BtnSelezionaTutto;
    QPushButton* BtnDeselezionaTutto;
    QPushButton* BtnAggiungiTabella;
    QPushButton* BtnEliminaTabella;
    QPushButton* BtnElabAvanzate;
    QPushButton* BtnEsegui;
    QPushButton* BtnCount;
    QPushButton* BtnSum;
    QPushButton* BtnChiudi;
    QLabel* LabelCatena;               // "Query 2 di 3"
    QCheckBox* CheckBloccata;          // "Query bloccata", with a history only
    TKZRGrid* GridRisultato;
    QPushButton* BtnNRec;
    QPushButton* BtnSomma;
    QPushButton* BtnOrdTot;
    QPushButton* BtnGrafico;
    QPushButton* BtnStampa;
    QPushButton* BtnEsporta;
    QPushButton* BtnRitornaQuery;
    QPushButton* BtnChiudiRisultato;
    QPushButton* BtnRitorna;

    const query::TabellaCondizioni& condizioni() const { return condizioni_; }
    const query::Istruzione& istruzione() const { return istruzione_; }
    int rigaCorrente() const;
    void selezionaRiga(const QString& nome);

    // The keys of the condition grid (F3 .. F10) on the current row.
    void tasto(int tasto);
    void mostraTutte(bool mostra);
    // Asked before a count or sum replaces the current row's condition.
    bool sostituzioneCondizioneConfermata(bool somma);
    // COUNT or SUM of the current column under a result name.
    void contaSomma(bool somma, const QString& nome, bool deselezionaTutti);
    void aggiungiTabella();
    void eliminaTabella();
    // "&Esegui Query": the statement built and shown in the result page;
    // false when a condition was refused or the archive rejected it.
    bool esegui();
    void copiaSql();

    // The chain of successive queries: each runs on the result of the one
    // before. F12 moves to the next one or, from the last one run, makes a
    // new one; F11 goes back.
    void successiva();
    void precedente();
    void eliminaSuccessiva();
    // A new query of the table whose result goes beside, after or through
    // UNION with the current one's (the current query being the last one
    // run of the chain).
    void collega(query::Collegamento collegamento);
    // A locked query refuses every change of its conditions, told.
    bool bloccata() const { return bloccata_; }
    void blocca(bool bloccata);
    int livello() const { return static_cast<int>(livello_); }
    int lunghezzaCatena() const { return static_cast<int>(catena_.size()); }

    // "Ritorna": the current record handed back to the caller, which must
    // find its key fields among the result's columns.
    void ritorna();
    const std::optional<RecordScelto>& recordScelto() const { return recordScelto_; }
    // "Inserisci somma con raggruppamento corrente": the current numeric
    // column of the result summed over the other shown columns, run again.
    void inserisciSommaRaggruppata();

    // The result page's keys on the current column: F3 takes it away, F4
    // gives back the result's own layout, F5 groups the digits of a number
    // column (again: as they came), F6 halves its width.
    void tastoRisultato(int tasto);

    void numeroRecord();
    void somma();
    void ordinaTotali();
    void grafico();
    void stampa();
    // "&Esporta": text, or a spreadsheet through the export library.
    void esporta();
    // Where an export goes (a save dialog; tests answer themselves).
    std::function<QString(const QString& filtro)> sceltaFile;
    // The settings file that names the office program of the LibreOffice
    // exports (section: the company; key "Programma riferimento Excel"):
    // zentrel.ini of the program folder.
    QString fileIni;
    // Hands a print request to the print host (tests look at it instead).
    std::function<void(int utente, const QString& richiesta)> inviaStampa;
    // The query's own report layout: report/QUERY_<codice1>_<level>.LST
    // of the program folder; empty without a history.
    QString fileReportQuery() const;

    // The result's layout (widths, visibility, order) in the history of
    // the query: applied when it runs, kept when the result is left.
    void salvaAspettoRisultato();
    void done(int risultato) override;

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

private:
    void mostraCondizioni();
    void scriviCondizione(int riga, const QString& testo);
    std::optional<db::ColumnKind> tipoRiga(int riga);
    std::optional<QString> valoreTipizzato(int riga, const QString& valore);
    void apriRisultato();
    void applicaAspettoRisultato();
    // The whole result, as the export writes it.
    void scriviCsv(const QString& file, QStringList& numeriche, int massimo);
    int contaRighe();
    // How many rows a workbook of the kind takes: 0 all of them, the
    // format's limit when the operator goes on past it, nothing when not.
    std::optional<int> righeNelFoglio(bool xlsx);
    // The text copy a workbook is made from, in a folder of its own that
    // goes with it, with its number columns; none when the operator stops
    // at the format's limit.
    struct CopiaPerFoglio {
        QTemporaryDir cartella;
        QString testo;
        QStringList numeriche;
    };
    std::unique_ptr<CopiaPerFoglio> copiaPerFoglio(bool xlsx);
    void esportaFoglio(bool xlsx, const QString& file);
    void esportaFoglioMarvex(bool numeri, const QString& file);
    void esportaConLibreOffice(bool xlsx, const QString& file);
    void esportaTabellaArchivio();
    struct Livello {
        query::TabellaCondizioni condizioni;
        query::Istruzione istruzione;
    };
    // the statement of the current query, on its table or on the result of
    // the one before
    query::Istruzione costruisci(const query::TabellaCondizioni& condizioni, size_t livello);
    // vaiA leaves the current query (its conditions and result layout
    // kept) for another; mostraLivello only shows one
    void vaiA(size_t livello);
    void mostraLivello(size_t livello);
    double codice2(size_t livello) const;
    // the later queries built again on a changed one; those no longer
    // valid go, told
    void validaSuccessive();

    Apertura apertura_;
    MessageService& messaggi_;
    std::unique_ptr<db::Database> connessione_;
    std::unique_ptr<db::Transaction> transazione_;
    std::unique_ptr<query::TIBFQuerForm> motore_;
    query::TabellaCondizioni condizioni_;
    query::Istruzione istruzione_;
    std::vector<Livello> catena_;      // the current level's entries live in condizioni_/istruzione_
    size_t livello_ = 0;
    // taken before a step into a successive query; released going back,
    // when no successive query is left and when the window closes
    bool occupaSemaforoSuccessive();
    void liberaSemaforoSuccessive();
    std::unique_ptr<class TSemaforiSituazioni> semaforo_;
    bool aggiornando_ = false;
    bool bloccata_ = false;
    std::optional<RecordScelto> recordScelto_;
    QSet<QString> cifreRaggruppate_;
    // false, told, when the current query is locked
    bool modificabile();
    void leggiBlocco();
};
