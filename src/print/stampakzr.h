#pragma once

#include <vector>

#include <QStringList>
#include <QVariant>

namespace db { class Query; }

// The definition of a value: name, type code (the database field types
// of the suite: 2/3 integer, 6/8 float, 9 date, 10 time, 11 date-time,
// 15/16 blob, others text) and size.
struct TStKZRTipoDato {
    QString nome;
    int tipo = 1;
    int dimensione = 0;
};

struct TStKZRDato {
    TStKZRTipoDato definizione;
    bool nullo = true;
    QVariant valore;

    void imposta(const QVariant& nuovo)
    {
        valore = nuovo;
        nullo = nuovo.isNull() || !nuovo.isValid();
    }
};

using TStKZRListaTipiDati = std::vector<TStKZRTipoDato>;
using TStKZRCostanti = std::vector<TStKZRDato>;

struct TStKZRRiga {
    std::vector<TStKZRDato> valori;
};
using TStKZRRighe = std::vector<TStKZRRiga>;

struct TStKZRTestata {
    std::vector<TStKZRDato> variabili;
    TStKZRRighe righe;
};
using TStKZRTestate = std::vector<TStKZRTestata>;

// Running sums of the direct print; not part of the document.
struct TStKZRSommatorie {
    QStringList campi;
    std::vector<double> parziali;
    std::vector<double> totali;
};

struct TStKZRParametri {
    QString report;
    int modalita = 1;              // 2 label, anything else list
    QString directoryTemp;
    bool mostraPrintDialog = false;
    bool mostraProgressBar = false;
    QString titoloStampa;
    QString mailIndirizzo;
    QString mailOggetto;
    QString mailCorpo;
    bool usaApplicativoMailDefault = false;
    QStringList allegati;
    int tipoFileExport = 0;        // 2 XLS, 3 CSV, 4 RTF, other PDF
    QString nomeFileExport;
    bool generaImplicitamente = false;
    bool mostraSubito = false;
};

// A print described for the print host: parameters, action, typed
// constants, the header variables and row fields, and the data.
class TStKZRStampa {
public:
    enum Azione { Stampa = 2, Anteprima = 3, EditaReport = 4, StampaMultiOpz = 5, InvioMail = 6, Export = 7,
                  MostraFinestra = 0 };

    TStKZRParametri parametri;
    int azione = Anteprima;
    TStKZRCostanti costanti;
    TStKZRListaTipiDati variabiliTestata;
    TStKZRListaTipiDati campiRiga;
    TStKZRTestate testate;
    TStKZRSommatorie sommatorie;

    void aggiungiCostante(const TStKZRTipoDato& definizione, const QVariant& valore);
    // The row fields from a statement's columns.
    void copiaDefinizioniCampi(const db::Query& query);
    TStKZRTestata& aggiungiTestata();
    // A row of the last header (one is added when there is none).
    TStKZRRiga& aggiungiRiga();
    // Appends the statement's remaining rows to the last header.
    void aggiungiRighe(db::Query& query);

    // The "<StampaKZR>" document.
    QString documento() const;
    // Writes the document beside the report (or in the temporary folder),
    // hands it to the print host and deletes it; throws ErroreOperazione
    // when the host cannot be called (the file then stays).
    void esegui() const;

    // The text form of a value in the document.
    static QString testoValore(const TStKZRDato& dato);
    static QString nomeTipo(int tipo);
    static QString escape(const QString& testo);
};
