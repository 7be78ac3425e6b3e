#pragma once

#include <utility>
#include <vector>

#include <QString>
#include <QStringList>

// The request of the suite's lookup window: which table to browse, where it
// keeps its size and layout, the columns to search and to return, an
// optional filter and the row to start on.
struct RichiestaKZR {
    QString nomeTabella;
    bool ibDatabase = true;
    int codiceProgettoForm = 0;
    int situazioneForm = 0;
    int codiceProgetto = 0;
    int situazioneGriglia = 0;
    std::vector<std::pair<QString, QString>> campiRicerca;  // column, caption
    QString focusIniziale;
    QStringList campiRitorno;
    QString filtroQuery;
    QString filtroCampo;
    QString posizionaCampo;
    QString posizionaValore;
    QStringList valoriCampo;  // bare <ValoreCampo> elements of data-module lookups

    // A window's lookup of one table: window and grid situations under one
    // project, the columns to search (the first one focused) and the one
    // column returned.
    static RichiestaKZR perTabella(const QString& tabella, int progetto, int situazione, int griglia,
                                   std::vector<std::pair<QString, QString>> campi, const QString& ritorno);

    // The "<KZRForm>" text, elements in their fixed order, values as they are.
    QString testo() const;
    // The column the search starts on: the request's own choice, else its
    // first description (typing then finds a name), else its first column.
    QString colonnaDiPartenza() const;
    // Reads a request text back (the lookup window's side); tolerant of
    // values that contain markup-like characters.
    static RichiestaKZR leggi(const QString& testo);
};

// A data module's lookup of one table: window and grid situations under the
// module's project code, the columns to search, the first focus (the first
// column when null) and the return columns (";"-separated).
struct RicercaTabella {
    const char* tabella;
    int situazioneForm;
    int situazioneGriglia;
    std::vector<std::pair<const char*, const char*>> campi;
    const char* focus;
    const char* ritorno;
};

// The request of the lookup of `tabella` among `ricerche`, positioned on the
// current value when there is one and one return column; empty table name
// when the table is not among them.
RichiestaKZR richiestaPerRicerca(const std::vector<RicercaTabella>& ricerche, int codiceProgetto, const QString& tabella,
                                 const QString& attuale);
