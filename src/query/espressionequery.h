#pragma once

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <QString>

#include "common/errors.h"
#include "db/query.h"

namespace query {

using Parametri = std::vector<std::pair<QString, db::ParamValue>>;

// A column a condition may name: of the main table (alias "XX") or of a
// joined table (its one-letter alias).
struct ColonnaNota {
    QString alias;
    QString nome;
    db::ColumnKind tipo = db::ColumnKind::Text;

    QString riferimento() const { return alias + QLatin1Char('.') + nome; }
};

// The columns of the tables of one query, as the catalogue gives them.
class ColonneQuery {
public:
    static constexpr const char* kAliasPrincipale = "XX";

    void aggiungi(const QString& alias, const QString& nome, db::ColumnKind tipo);
    // A column by alias ("" for the main table) and name, any case.
    std::optional<ColonnaNota> trova(const QString& alias, const QString& nome) const;
    bool aliasNoto(const QString& alias) const;

private:
    std::vector<ColonnaNota> colonne_;
};

// A condition or expression the operator typed that cannot be used: it
// names something outside the query's tables or holds what a condition
// may not hold. The message says what, in Italian.
class ErroreEspressione : public ErroreOperazione {
public:
    using ErroreOperazione::ErroreOperazione;
};

// The words of a condition are read as the condition's tokens: a word
// inside a quoted value ('Calcestruzzi%') is a value, never a keyword.
// Whether the condition holds the word (EXTRACT); a text that is not made
// of tokens holds none.
bool contieneParola(const QString& condizione, const QString& parola);
// The text after the word (CALC) up to the bracket that closes the one
// opened before it (at most 255 characters); nothing without the word.
std::optional<QString> testoDopoParola(const QString& condizione, const QString& parola);

// A piece of the statement: SQL text written only from checked columns,
// operators, functions and digits; every text or date the operator typed is
// a parameter.
struct Frammento {
    QString sql;
    Parametri parametri;
    bool aggregato = false;     // uses COUNT, SUM, MIN, MAX or AVG
};

// Turns what the operator types into statement pieces. Texts between
// apostrophes become parameters (a day/month/year text a date), numbers
// are written as checked digits, names must be columns of the query's
// tables, and only the operators and functions of a filter or a
// calculated column are understood: anything else (a sub-select, a
// statement separator, a comment, a quoted name) is refused.
class TraduttoreEspressione {
public:
    // Parameters are named prefisso + 1, 2, ... across every piece made.
    TraduttoreEspressione(const ColonneQuery& colonne, QString prefisso = QStringLiteral("Q"));

    // A boolean condition ("(IMPORTO > 100) AND (CITTA LIKE 'RO%')").
    Frammento condizione(const QString& testo);
    // A value: a formula, an aggregate, an extraction.
    Frammento valore(const QString& testo);
    // A parameter for a value the window puts in itself (the LIKE of a
    // plain condition).
    QString parametro(db::ParamValue valore, Parametri& parametri);

private:
    Frammento traduci(const QString& testo, bool comeCondizione);

    const ColonneQuery& colonne_;
    QString prefisso_;
    int contatore_ = 0;
};

} // namespace query
