/*
 * Reads a lookup's filter against a small grammar and writes it anew, with the values set apart as
 * parameters. dividi cuts the text into tokens closed by an end mark; Lettore then walks them by
 * recursive descent, from OR through AND down to single comparisons, and fills the FiltroLookup it
 * was given. leggiFiltroLookup runs the two in that order and hands the result out only when both
 * succeed, since a failed read can leave it half filled. Names are checked here for their form
 * alone: whether the table and columns exist is for the caller to verify, as LookupWindow does.
 */
#include "filtrolookup.h"

#include "common/testodelimitato.h"

#include <QSet>

namespace {

// Fine stands for the end of the text, so the reader can look at the current token without a
// bounds test.
enum class Tipo { Nome, Numero, Testo, Simbolo, Fine };

// Names are held in capitals and numbers as typed; the end mark has an empty text.
struct Simbolo {
    Tipo tipo;
    QString testo;
};

// Functions a filter may apply to a column.
const QSet<QString> kFunzioni{QStringLiteral("COALESCE"), QStringLiteral("UPPER"), QStringLiteral("LOWER"),
                              QStringLiteral("TRIM"),     QStringLiteral("ABS"),   QStringLiteral("CHAR_LENGTH")};
// Compared with whole tokens, so their order here is free: dividi has already made "<=" a single
// token.
const QStringList kConfronti{QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("!="), QStringLiteral("<="),
                             QStringLiteral(">="), QStringLiteral("<"), QStringLiteral(">")};
// Counted over the whole statement, function arguments included, and not per IN list: the
// fifty-first literal is refused.
constexpr int kMassimoLiterali = 50;
// Levels 0 to 20 are accepted. The limit bounds the recursion, and with it the stack, on a long
// run of parentheses or NOTs.
constexpr int kMassimaProfondita = 20;

// Returns nothing, with the reason in motivo, at the first character that fits no token.
std::optional<std::vector<Simbolo>> dividi(const QString& testo, QString& motivo)
{
    std::vector<Simbolo> simboli;
    int i = 0;
    const int n = static_cast<int>(testo.size());
    while (i < n) {
        const QChar c = testo[i];
        if (c.isSpace()) {
            ++i;
        } else if (c.isLetter() || c == u'_') {
            int j = i;
            while (j < n && (testo[j].isLetterOrNumber() || testo[j] == u'_' || testo[j] == u'$'))
                ++j;
            // Capitals let keywords and function names be compared exactly, and make "nsbanca" and
            // "NSBANCA" one column.
            simboli.push_back({Tipo::Nome, testo.mid(i, j - i).toUpper()});
            // A minus belongs to the number when a digit follows at once: "-5" is one token, while
            // "- 5" is refused as a character not admitted. There is no arithmetic in this
            // grammar.
            i = j;
        } else if (c.isDigit() || (c == u'-' && i + 1 < n && testo[i + 1].isDigit())) {
            int j = i + 1;
            // Points are not counted here: "1.2.3" becomes one token, and literal() refuses it
            // when the conversion fails.
            while (j < n && (testo[j].isDigit() || testo[j] == u'.'))
                ++j;
            simboli.push_back({Tipo::Numero, testo.mid(i, j - i)});
            i = j;
        } else if (c == u'\'' || c == QChar(0x00B4)) {
            // a text between apostrophes (doubled inside) or acute accents
            qsizetype j = i;
            // j comes back as the position from which reading goes on.
            const std::optional<QString> valore = leggiTestoDelimitato(testo, i, j);
            if (!valore) {
                motivo = QStringLiteral("testo non chiuso");
                return std::nullopt;
            }
            simboli.push_back({Tipo::Testo, *valore});
            i = static_cast<int>(j);
        } else {
            // Pairs are tried before single characters, or "<=" would split into "<" and "=".
            const QString due = testo.mid(i, 2);
            if (due == QLatin1String("<>") || due == QLatin1String("!=") || due == QLatin1String("<=") || due == QLatin1String(">=")) {
                simboli.push_back({Tipo::Simbolo, due});
                i += 2;
            } else if (QStringLiteral("=<>(),").contains(c)) {
                simboli.push_back({Tipo::Simbolo, QString(c)});
                ++i;
            } else {
                // Semicolons, double quotes and the "--" of an SQL comment end up here.
                motivo = QStringLiteral("carattere non ammesso: ") + c;
                return std::nullopt;
            }
        }
    }
    simboli.push_back({Tipo::Fine, {}});
    return simboli;
}

// Reads the tokens once, without backtracking. parola, simbolo and nome take nothing when they
// answer false, so alternatives can be tried one after the other; the methods for larger pieces
// may fail after taking tokens and adding to filtro_, so their failure has to end the whole read.
class Lettore {
public:
    // The filter is held by reference and must outlive the reader.
    Lettore(std::vector<Simbolo> simboli, FiltroLookup& filtro)
        : simboli_(std::move(simboli))
        , filtro_(filtro)
    {
    }

    bool leggi(QString& motivo)
    {
        // The short-circuit keeps the order of the words. In "SELECT FROM T" nome() refuses FROM,
        // a reserved word, so it is not mistaken for a column.
        if (!parola(QStringLiteral("SELECT")) || !nome(filtro_.colonna) || !parola(QStringLiteral("FROM"))
            || !nome(filtro_.tabella))
            return fallito(motivo, QStringLiteral("attesa la forma SELECT colonna FROM tabella"));
        if (parola(QStringLiteral("WHERE"))) {
            QString condizione;
            // errore_ is filled where a precise reason is known, such as a function not admitted;
            // otherwise the general text is given.
            if (!condizioneOr(condizione, 0))
                return fallito(motivo, errore_.isEmpty() ? QStringLiteral("condizione non ammessa") : errore_);
            filtro_.condizione = condizione;
        }
        // The text must be used up: "WHERE A = 1 ORDER BY A" reads its condition and then fails on
        // ORDER.
        if (corrente().tipo != Tipo::Fine)
            return fallito(motivo, QStringLiteral("testo non ammesso dopo la condizione: ") + corrente().testo);
        return true;
    }

private:
    const Simbolo& corrente() const { return simboli_[posizione_]; }
    void avanza()
    {
        // The position stops on the end mark, which keeps corrente() inside the vector.
        if (corrente().tipo != Tipo::Fine)
            ++posizione_;
    }
    bool parola(const QString& attesa)
    {
        // The kind is tested along with the text: a quoted 'AND' is a Testo token and does not
        // pass for the keyword.
        if (corrente().tipo == Tipo::Nome && corrente().testo == attesa) {
            avanza();
            return true;
        }
        return false;
    }
    bool simbolo(const QString& atteso)
    {
        if (corrente().tipo == Tipo::Simbolo && corrente().testo == atteso) {
            avanza();
            return true;
        }
        return false;
    }
    static bool riservata(const QString& testo)
    {
        // Some of these words, such as UNION and EXISTS, have no rule in this grammar; listing
        // them keeps them from passing as a table or column name.
        static const QSet<QString> parole{"SELECT", "FROM", "WHERE", "AND", "OR", "NOT", "IS", "NULL", "IN", "LIKE",
                                          "UNION", "JOIN", "ORDER", "GROUP", "HAVING", "GEN_ID", "NEXT", "EXISTS"};
        return parole.contains(testo);
    }
    bool nome(QString& risultato)
    {
        if (corrente().tipo != Tipo::Nome || riservata(corrente().testo))
            return false;
        risultato = corrente().testo;
        avanza();
        return true;
    }
    bool fallito(QString& motivo, const QString& testo)
    {
        motivo = testo;
        return false;
    }

    // Every recursion passes here: parentheses and NOT alike count as a level.
    bool troppoAnnidata(int profondita)
    {
        if (profondita <= kMassimaProfondita)
            return false;
        errore_ = QStringLiteral("condizione troppo annidata");
        return true;
    }
    bool condizioneOr(QString& testo, int profondita)
    {
        if (troppoAnnidata(profondita))
            return false;
        // OR is the outer level and AND the inner one, as in SQL: "A = 1 OR B = 2 AND C = 3" is
        // read as A, or B together with C. The depth stays the same, since joining parts is not
        // nesting.
        return unite(testo, QStringLiteral("OR"), [&](QString& parte) { return condizioneAnd(parte, profondita); });
    }
    bool condizioneAnd(QString& testo, int profondita)
    {
        return unite(testo, QStringLiteral("AND"), [&](QString& parte) { return fattore(parte, profondita); });
    }
    // One or more parts joined by the keyword: "a OR b OR c".
    template <typename Parte>
    bool unite(QString& testo, const QString& chiave, Parte leggiParte)
    {
        QString parte;
        if (!leggiParte(parte))
            return false;
        testo = parte;
        // Once the keyword is taken another part must follow, so "A = 1 OR" fails.
        while (parola(chiave)) {
            if (!leggiParte(parte))
                return false;
            testo += u' ' + chiave + u' ' + parte;
        }
        return true;
    }
    bool fattore(QString& testo, int profondita)
    {
        if (troppoAnnidata(profondita))
            return false;
        if (parola(QStringLiteral("NOT"))) {
            QString parte;
            // NOT binds to the next factor alone: in "NOT A = 1 AND B = 2" it negates A = 1.
            if (!fattore(parte, profondita + 1))
                return false;
            testo = QStringLiteral("NOT ") + parte;
            return true;
        }
        if (simbolo(QStringLiteral("("))) {
            QString parte;
            if (!condizioneOr(parte, profondita + 1) || !simbolo(QStringLiteral(")")))
                return false;
            // The parentheses are written back, so the database groups the parts as they were read
            // here.
            testo = u'(' + parte + u')';
            return true;
        }
        return confronto(testo);
    }
    bool confronto(QString& testo)
    {
        QString sinistra;
        // The left side is a column expression and the right side has to be literals: comparing
        // two columns is refused.
        if (!espressione(sinistra))
            return false;
        if (parola(QStringLiteral("IS"))) {
            const bool negato = parola(QStringLiteral("NOT"));
            if (!parola(QStringLiteral("NULL")))
                return false;
            testo = sinistra + (negato ? QStringLiteral(" IS NOT NULL") : QStringLiteral(" IS NULL"));
            return true;
        }
        for (const QString& operatore : kConfronti) {
            if (simbolo(operatore)) {
                QString destra;
                if (!literal(destra))
                    return false;
                testo = sinistra + u' ' + operatore + u' ' + destra;
                return true;
            }
        }
        // A NOT taken here must be followed by LIKE or IN; otherwise the method falls through to
        // the final false.
        const bool negato = parola(QStringLiteral("NOT"));
        if (parola(QStringLiteral("LIKE"))) {
            QString destra;
            if (!literal(destra))
                return false;
            testo = sinistra + (negato ? QStringLiteral(" NOT LIKE ") : QStringLiteral(" LIKE ")) + destra;
            return true;
        }
        if (parola(QStringLiteral("IN")) && simbolo(QStringLiteral("("))) {
            QStringList valori;
            // At least one value is required, so "IN ()" is refused. "A NOT IN (1,2)" is rebuilt
            // as "A NOT IN (:FILTRO1, :FILTRO2)".
            do {
                QString valore;
                if (!literal(valore))
                    return false;
                valori << valore;
            } while (simbolo(QStringLiteral(",")));
            if (!simbolo(QStringLiteral(")")))
                return false;
            testo = sinistra + (negato ? QStringLiteral(" NOT IN (") : QStringLiteral(" IN (")) + valori.join(QStringLiteral(", ")) + u')';
            return true;
        }
        return false;
    }
    // A column, or an allowed function of one column with literal arguments.
    bool espressione(QString& testo)
    {
        QString primo;
        if (!nome(primo))
            return false;
        if (!simbolo(QStringLiteral("("))) {
            // Collected so that the caller can check the column against the table; a column named
            // twice is listed twice.
            filtro_.colonneUsate << primo;
            testo = primo;
            return true;
        }
        if (!kFunzioni.contains(primo)) {
            errore_ = QStringLiteral("funzione non ammessa: ") + primo;
            return false;
        }
        QString colonna;
        if (!nome(colonna))
            return false;
        filtro_.colonneUsate << colonna;
        // The first argument must be a column and the others literals: COALESCE(NSBANCA,0) becomes
        // COALESCE(NSBANCA, :FILTRO1).
        QStringList argomenti{colonna};
        while (simbolo(QStringLiteral(","))) {
            QString valore;
            if (!literal(valore))
                return false;
            argomenti << valore;
        }
        if (!simbolo(QStringLiteral(")")))
            return false;
        testo = primo + u'(' + argomenti.join(QStringLiteral(", ")) + u')';
        return true;
    }
    bool literal(QString& testo)
    {
        if (static_cast<int>(filtro_.parametri.size()) >= kMassimoLiterali) {
            errore_ = QStringLiteral("troppi valori nella condizione");
            return false;
        }
        const Simbolo s = corrente();
        db::ParamValue valore;
        if (s.tipo == Tipo::Testo) {
            valore = s.testo;
        } else if (s.tipo == Tipo::Numero) {
            // The whole number is preferred: "12" is bound as an integer, "12.5" as a double, and
            // so are digits too many for 64 bits.
            bool intero = false;
            const qlonglong numero = s.testo.toLongLong(&intero);
            bool decimale = false;
            const double reale = s.testo.toDouble(&decimale);
            if (intero)
                valore = int64_t{numero};
            else if (decimale)
                valore = reale;
            else
                return false;
        } else {
            return false;
        }
        avanza();
        // Numbered from the count before the insertion, starting at 1, so names do not repeat and
        // the third literal is :FILTRO3.
        const QString nomeParametro = QStringLiteral("FILTRO%1").arg(filtro_.parametri.size() + 1);
        filtro_.parametri.push_back({nomeParametro, valore});
        testo = u':' + nomeParametro;
        return true;
    }

    std::vector<Simbolo> simboli_;
    size_t posizione_ = 0;
    FiltroLookup& filtro_;
    QString errore_;
};

} // namespace

std::optional<FiltroLookup> leggiFiltroLookup(const QString& testo, QString& motivo)
{
    std::optional<std::vector<Simbolo>> simboli = dividi(testo, motivo);
    if (!simboli)
        return std::nullopt;
    FiltroLookup filtro;
    Lettore lettore(std::move(*simboli), filtro);
    // What was read before the failure is dropped with the local filter.
    if (!lettore.leggi(motivo))
        return std::nullopt;
    return filtro;
}
