#pragma once

#include <utility>
#include <vector>

#include <QDate>
#include <QString>
#include <QStringList>

#include "db/query.h"

// A statement of a grid with its bound values. Typed search text and
// dates are always values, never part of the text.
struct IstruzioneGriglia {
    QString sql;
    std::vector<std::pair<QString, db::ParamValue>> parametri;

    // The statement with the values written in as SQL literals (texts in
    // single quotes with quotes doubled, dates as 'mm/dd/yyyy'): what the
    // print host receives and what the operator sees.
    QString testo() const;
};

enum class TipoRicerca { MaggioreUguale = 0, Contiene = 1, IniziaCon = 2 };
enum class OrdineRicerca { Nessuno = 0, Crescente = 1, Decrescente = 2 };

// What the search dialog asks.
struct CriterioRicerca {
    QString testo;
    TipoRicerca tipo = TipoRicerca::MaggioreUguale;
    bool upper = false;
    OrdineRicerca ordine = OrdineRicerca::Nessuno;
    bool generica = false;
    QDate dal;
    QDate al;     // optional
};

// The column searched: its SQL expression (from the grid's own columns)
// and what kind of value it holds.
struct CampoRicerca {
    enum class Tipo { Testo, Numero, Data };
    QString espressione;
    Tipo tipo = Tipo::Testo;
};

namespace ricercagriglia {

// Where a keyword stands in the statement itself (outside brackets and
// quoted text); -1 when it does not.
int posizioneParola(const QString& sql, const QString& parola);
// The positions of several keywords, in the order asked, read in one pass.
std::vector<int> posizioniParole(const QString& sql, const QStringList& parole);
// True when the statement has a WHERE of its own.
bool haWhere(const QString& sql);

// The base statement with the condition of a search on one column.
IstruzioneGriglia suCampo(const QString& base, const CampoRicerca& campo, const CriterioRicerca& criterio);
// The base statement with the text searched in every column with an origin.
IstruzioneGriglia suTuttiICampi(const QString& base, const QStringList& origini, const QString& testo);
// "ORDER BY expr [DESC]" for a search that asks an order; empty otherwise.
QString ordine(const CampoRicerca& campo, const CriterioRicerca& criterio);

} // namespace ricercagriglia
