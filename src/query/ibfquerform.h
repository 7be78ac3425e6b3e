#pragma once

#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "query/espressionequery.h"

namespace db {
class Database;
} // namespace db

namespace query {

// The kinds of a row of the condition table.
enum Mostra : int {
    Nascosta = 0,          // not shown; its condition still filters
    Mostrata = 1,
    JoinDestra = 3,        // a RIGHT JOIN of the table named in Nome ("TABELLA = B")
    Precedente = 4,
    Raggruppata = 5,       // shown and grouped (also 6)
    RaggruppataBis = 6,
    Successiva = 7,
    ChiaveJoin = 8,        // Nome = Condizione in the ON of the join row above
    JoinSinistra = 9,      // a LEFT JOIN; Condizione "P": its rows' conditions go into ON
};

struct RigaCondizione {
    int Numero = 0;
    QString Nome;
    int Mostra = query::Mostrata;
    QString Condizione;

    bool operator==(const RigaCondizione&) const = default;
};
using TabellaCondizioni = std::vector<RigaCondizione>;

// The statement a condition table gives, ready to run.
struct Istruzione {
    QString sql;
    Parametri parametri;
    bool raggruppata = false;
    int colonne = 0;           // items of the select list
    // the order its rows are meant to be read in ("1, 2"), when a
    // progressive sum follows it; empty: any
    QString ordine;
};

// How a query of a chain takes the result of the one before it: runs on
// it (a successive query), or is a query of the table whose result is put
// beside it (on the columns both have, every row of either with holes
// where one has none, or only the rows both have), after it, or joined to
// it through UNION (the rows of both, each once).
enum class Collegamento { Successiva, AffiancaConBuchi, AffiancaSenzaBuchi, Appendi, Unione };

// A column of a saved result layout.
struct ColonnaRisultato {
    QString nome;
    int larghezza = 0;
    bool visibile = true;
    int posizione = 0;
    bool raggruppa = false;

    bool operator==(const ColonnaRisultato&) const = default;
};

// The query engine behind the query window: the condition table of a
// table (and of the tables joined to it), the statement built from it, and
// the queries and result layouts kept in the history tables STOINT and
// STOASP under a pair of codes the caller chooses.
//
// Names reach the statement only from the catalogue (the table, its
// columns, the tables the caller allows to join); what the operator types
// reaches it through TraduttoreEspressione, values as parameters.
class TIBFQuerForm {
public:
    explicit TIBFQuerForm(db::Database& archivio);

    // One row per column (Numero from 1, Mostra 1, no condition).
    void RiempiTabIntTmp(TabellaCondizioni& condizioni, const QString& tabella);
    // A joined table: its join row (LEFT JOIN, the next free alias), a key
    // row for a column of the same name in the main table when there is
    // one, and its columns hidden. The alias given.
    QString AggiungiTabella(TabellaCondizioni& condizioni, const QString& tabella);
    // Removes the last joined table and its rows; false when there is none.
    static bool EliminaTabella(TabellaCondizioni& condizioni);
    // The kind of a column of the main table, or "B.CAMPO" of a joined one.
    std::optional<db::ColumnKind> DeterminaTipoCampo(const TabellaCondizioni& condizioni, const QString& tabella,
                                                     const QString& nome);

    // The statement of the condition table on the table; the tables it may
    // join are those named in tabelleCollegabili. Throws
    // ErroreEspressione with the reason a condition or a join is refused.
    Istruzione Interroga(const TabellaCondizioni& condizioni, const QString& tabella, const QStringList& tabelleCollegabili);
    // A successive query: the same on the result of the previous one (its
    // statement as the source, its values kept); livello (1, 2, ...) keeps
    // the parameters of each query of the chain apart.
    Istruzione InterrogaSuccessiva(const TabellaCondizioni& condizioni, const Istruzione& precedente, int livello,
                                   const QStringList& tabelleCollegabili);
    // One row per column of the previous query's result.
    void RiempiDaRisultato(TabellaCondizioni& condizioni, const Istruzione& precedente);
    // A query of the table (its conditions as Interroga takes them) put
    // together with the result of the previous one as collegamento says;
    // livello keeps its parameters apart from the chain's.
    Istruzione InterrogaCollegata(const TabellaCondizioni& condizioni, const Istruzione& precedente, Collegamento collegamento,
                                  int livello, const QString& tabella, const QStringList& tabelleCollegabili);

    // The link of a query of a chain is a row of its condition table:
    // "QUERY PRECEDENTE" (kind Precedente, number 0) whose condition names
    // it ("AFFIANCA CON BUCHI", ...); a table without one runs on the
    // previous result.
    static Collegamento CollegamentoDi(const TabellaCondizioni& condizioni);
    static void ImpostaCollegamento(TabellaCondizioni& condizioni, Collegamento collegamento);
    static QString TestoCollegamento(Collegamento collegamento);

    // The history tables, made when missing.
    void CreaTabelleStorico();
    void SalvaQuerySuStorico(int codice1, double codice2, const TabellaCondizioni& condizioni);
    std::optional<TabellaCondizioni> RecuperaCondizione(int codice1, double codice2);
    void EliminaQueryDaStorico(int codice1, double codice2);
    void SalvaAspettoSuStorico(int codice1, double codice2, const std::vector<ColonnaRisultato>& colonne);
    // A saved query marked locked (STOBLOC) keeps its conditions as they
    // are: the window refuses every change of them and their deletion.
    bool QueryBloccata(int codice1, double codice2);
    void BloccaQuery(int codice1, double codice2, bool bloccata);
    std::vector<ColonnaRisultato> RecuperaAspettodaStorico(int codice1, double codice2);

    // The calculated expression of a condition: the text after "CALC" up to
    // the bracket closing the one opened before it; nothing without CALC.
    static std::optional<QString> EstraiCalc(const QString& condizione);
    // A year/month extraction held by a condition, upper-cased.
    static std::optional<QString> EstraiExtract(const QString& condizione);

private:
    struct ColonnaTabella {
        QString nome;
        db::ColumnKind tipo;
    };
    std::vector<ColonnaTabella> colonneDi(const QString& tabella);
    std::vector<ColonnaTabella> colonneRisultato(const Istruzione& precedente);
    // One shown row per column, numbered from 1.
    static void riempi(TabellaCondizioni& condizioni, const std::vector<ColonnaTabella>& colonne);
    Istruzione costruisci(const TabellaCondizioni& condizioni, const std::vector<ColonnaTabella>& base, const QString& origine,
                          const Parametri& parametriOrigine, const QStringList& tabelleCollegabili, const QString& prefisso);
    Istruzione combina(const Istruzione& precedente, const Istruzione& corrente, Collegamento collegamento);

    db::Database& archivio_;
};

} // namespace query
