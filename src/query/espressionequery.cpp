/*
 * Translates conditions and values typed by an operator into SQL text with named parameters,
 * accepting only a small grammar and known columns. The text is first cut into tokens, then a
 * recursive descent reader checks them and writes the statement anew from what it recognised.
 * Quoted texts leave the statement and become parameters, while column names are looked up in
 * ColonneQuery. The reader may try a bracket twice, so the translator lends it a way to take back
 * parameters already issued. Refused input ends in ErroreEspressione, except in the two word
 * searches, which treat text that cannot be cut into tokens as holding no words.
 */
#include "query/espressionequery.h"

#include "common/testodelimitato.h"

#include <QDate>
#include <QRegularExpression>
#include <QSet>

namespace query {

// Alias and name are stored in upper case because the lookups compare exactly; the tokens arrive
// in upper case too.
void ColonneQuery::aggiungi(const QString& alias, const QString& nome, db::ColumnKind tipo)
{
    colonne_.push_back({alias.toUpper(), nome.toUpper(), tipo});
}

// A name without alias is sought under the main alias only, so a field of another table must be
// written with its alias. With duplicates the first one added wins.
std::optional<ColonnaNota> ColonneQuery::trova(const QString& alias, const QString& nome) const
{
    const QString a = alias.isEmpty() ? QString::fromLatin1(kAliasPrincipale) : alias.toUpper();
    const QString n = nome.toUpper();
    for (const ColonnaNota& colonna : colonne_) {
        if (colonna.alias == a && colonna.nome == n)
            return colonna;
    }
    return std::nullopt;
}

// An empty alias is compared as it is here, not replaced by the main one as in trova.
bool ColonneQuery::aliasNoto(const QString& alias) const
{
    for (const ColonnaNota& colonna : colonne_) {
        if (colonna.alias == alias.toUpper())
            return true;
    }
    return false;
}

namespace {

enum class Tipo { Nome, Numero, Testo, Simbolo, Fine };

// The span runs from inizio up to but not including fine, in positions of the original text. For a
// quoted text it includes the apostrophes, so it can be longer than testo.
struct Token {
    Tipo tipo;
    QString testo;     // names upper-cased; texts without their apostrophes
    qsizetype inizio = 0;   // where it stands in the text
    qsizetype fine = 0;
};

// Cuts the text from left to right and throws at the first character that starts no token. The
// list always ends with a Fine token, on which the reader relies to stop.
std::vector<Token> dividi(const QString& testo)
{
    std::vector<Token> token;
    const qsizetype n = testo.size();
    qsizetype i = 0;
    auto errore = [](const QString& cosa) {
        throw ErroreEspressione(QStringLiteral("Condizione non ammessa: ") + cosa);
    };
    while (i < n) {
        const QChar c = testo[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c.isLetter() || c == u'_') {
            qsizetype j = i;
            while (j < n && (testo[j].isLetterOrNumber() || testo[j] == u'_' || testo[j] == u'$'))
                ++j;
            token.push_back({Tipo::Nome, testo.mid(i, j - i).toUpper(), i, j});
            i = j;
            continue;
        }
        if (c.isDigit()) {
            qsizetype j = i;
            while (j < n && testo[j].isDigit())
                ++j;
            // The point joins the number only when a digit follows: "12.5" is one token, "12." is
            // a number and a symbol. A leading point as in ".5" stays a symbol, which primario
            // then refuses as a value.
            if (j + 1 < n && testo[j] == u'.' && testo[j + 1].isDigit()) {
                ++j;
                while (j < n && testo[j].isDigit())
                    ++j;
            }
            // Without this test "12AB" would split into a number and a name; it is refused with
            // "12A" in the message.
            if (j < n && (testo[j].isLetter() || testo[j] == u'_'))
                errore(QStringLiteral("numero non valido \"") + testo.mid(i, j - i + 1) + QStringLiteral("\""));
            token.push_back({Tipo::Numero, testo.mid(i, j - i), i, j});
            i = j;
            continue;
        }
        // The scan resumes at the position handed back in fine, so whatever stands between the
        // apostrophes, even "--" or a bracket, is not read as symbols.
        if (c == u'\'') {
            qsizetype fine = i;
            const std::optional<QString> valore = leggiTestoDelimitato(testo, i, fine);
            if (!valore)
                errore(QStringLiteral("apice non chiuso"));
            token.push_back({Tipo::Testo, *valore, i, fine});
            i = fine;
            continue;
        }
        // Must come before the single symbols, where "--" would pass as two minus signs. As a
        // result "5--3" is refused, while "5 - -3" can be read.
        if (c == u'-' && i + 1 < n && testo[i + 1] == u'-')
            errore(QStringLiteral("commento \"--\""));
        if (c == u'/' && i + 1 < n && testo[i + 1] == u'*')
            errore(QStringLiteral("commento \"/*\""));
        static const QStringList doppi = {QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">="),
                                          QStringLiteral("!="), QStringLiteral("||")};
        // Pairs are tried before single characters, or "<=" would become "<" and "=". "!=" is
        // turned into "<>" here so that the grammar knows one form only. At the last character the
        // pair is one character long and matches nothing.
        const QString coppia = testo.mid(i, 2);
        if (doppi.contains(coppia)) {
            token.push_back({Tipo::Simbolo, coppia == QLatin1String("!=") ? QStringLiteral("<>") : coppia, i, i + 2});
            i += 2;
            continue;
        }
        if (QStringLiteral("()=<>+-*/,.%").contains(c)) {
            token.push_back({Tipo::Simbolo, QString(c), i, i + 1});
            ++i;
            continue;
        }
        errore(QStringLiteral("carattere \"") + QString(c) + QStringLiteral("\""));
    }
    // An empty text still yields this token, so the reader always has a current one and refuses it
    // for lack of a value.
    token.push_back({Tipo::Fine, QString(), n, n});
    return token;
}

// The tokens of a text, none when it cannot be read.
std::vector<Token> tokenSeLeggibile(const QString& testo)
{
    try {
        return dividi(testo);
    } catch (const ErroreEspressione&) {
        return {};
    }
}

bool parentesi(const Token& t, const char* quale)
{
    return t.tipo == Tipo::Simbolo && t.testo == QLatin1String(quale);
}

// These names, like those in kFunzioni, count as functions only when a bracket follows; otherwise
// they are looked up as columns.
const QSet<QString> kAggregati = {QStringLiteral("COUNT"), QStringLiteral("SUM"), QStringLiteral("MIN"), QStringLiteral("MAX"),
                                  QStringLiteral("AVG")};
const QSet<QString> kFunzioni = {QStringLiteral("UPPER"), QStringLiteral("LOWER"), QStringLiteral("COALESCE"),
                                 QStringLiteral("ABS"), QStringLiteral("TRIM"), QStringLiteral("ROUND")};
// Words that may not stand as a bare column name. After an alias they are looked up like other
// names.
const QSet<QString> kParoleRiservate = {QStringLiteral("AND"), QStringLiteral("OR"), QStringLiteral("NOT"),
                                        QStringLiteral("LIKE"), QStringLiteral("IS"), QStringLiteral("NULL"),
                                        QStringLiteral("BETWEEN"), QStringLiteral("IN"), QStringLiteral("AS")};

// How deep brackets, NOT and signs may nest in one condition: far beyond
// what an operator writes, far below what would exhaust the stack.
constexpr int kMassimaProfondita = 64;

// Recursive descent over the tokens, writing the statement text as it goes.
class Lettore {
public:
    using NuovoParametro = std::function<QString(db::ParamValue)>;
    using Ripristino = std::function<void()>;

    // The column list is held by reference and must outlive the reader. segnaParametri marks the
    // present state of the parameters and returns a function that goes back to it.
    Lettore(std::vector<Token> token, const ColonneQuery& colonne, NuovoParametro parametro,
            std::function<Ripristino()> segnaParametri)
        : token_(std::move(token))
        , colonne_(colonne)
        , parametro_(std::move(parametro))
        , segnaParametri_(std::move(segnaParametri))
    {
    }

    // Reading one condition is not enough: fine() demands that every token was used, so "A = 1 B"
    // is refused instead of losing its tail.
    QString condizioneCompleta()
    {
        const QString sql = oppure();
        fine();
        return sql;
    }
    QString valoreCompleto()
    {
        const QString sql = somma();
        fine();
        return sql;
    }
    bool aggregato() const { return aggregato_; }

private:
    // Needs no bounds test: Fine closes the list, and no rule moves on from it.
    const Token& corrente() const { return token_[pos_]; }
    bool simbolo(const char* s) const { return corrente().tipo == Tipo::Simbolo && corrente().testo == QLatin1String(s); }
    bool parola(const char* p) const { return corrente().tipo == Tipo::Nome && corrente().testo == QLatin1String(p); }
    void avanza() { ++pos_; }
    void atteso(const char* s)
    {
        if (!simbolo(s))
            errore(QStringLiteral("atteso \"") + QString::fromLatin1(s) + QStringLiteral("\""));
        avanza();
    }
    void parolaAttesa(const char* p)
    {
        if (!parola(p))
            errore(QStringLiteral("atteso ") + QString::fromLatin1(p));
        avanza();
    }
    // Tells the token being read as the place of the error, so rules should call it before moving
    // on. A missing bracket at the end reads: atteso ")" (alla fine).
    [[noreturn]] void errore(const QString& cosa) const
    {
        const QString dove = corrente().tipo == Tipo::Fine ? QStringLiteral("alla fine")
                                                           : QStringLiteral("a \"") + corrente().testo + QStringLiteral("\"");
        throw ErroreEspressione(QStringLiteral("Condizione non ammessa: ") + cosa + QStringLiteral(" (") + dove + QStringLiteral(")"));
    }
    void fine()
    {
        if (corrente().tipo != Tipo::Fine)
            errore(QStringLiteral("testo in più"));
    }

    // Each level of brackets, NOT and sign passes here once: a deeper text is
    // refused before it can exhaust the stack or the server.
    class Livello {
    public:
        // Counts the rules that are open, not the brackets typed: oppure, non, somma and unario
        // each hold a level while they run. "A = 1" reaches 4 and "(A = 1)" reaches 6, since a
        // bracket around a condition passes through both oppure and non.
        explicit Livello(Lettore& lettore)
            : lettore_(lettore)
        {
            if (++lettore_.profondita_ > kMassimaProfondita)
                lettore_.errore(QStringLiteral("troppi livelli di parentesi o di NOT (al massimo %1)").arg(kMassimaProfondita));
        }
        // Gives the level back on return and also when an exception passes through, which the
        // second attempt in confronto needs.
        ~Livello() { --lettore_.profondita_; }
        Livello(const Livello&) = delete;
        Livello& operator=(const Livello&) = delete;

    private:
        Lettore& lettore_;
    };

    // Lowest rank of the grammar. OR gathers what e() has read and AND gathers what non() has
    // read, so "A = 1 OR B = 2 AND C = 3" keeps the usual SQL precedence without added brackets.
    QString oppure()
    {
        const Livello livello(*this);
        QString sql = e();
        while (parola("OR")) {
            avanza();
            sql += QStringLiteral(" OR ") + e();
        }
        return sql;
    }
    QString e()
    {
        QString sql = non();
        while (parola("AND")) {
            avanza();
            sql += QStringLiteral(" AND ") + non();
        }
        return sql;
    }
    QString non()
    {
        const Livello livello(*this);
        if (parola("NOT")) {
            avanza();
            // NOT calls itself, so each repeated NOT takes a further level.
            return QStringLiteral("NOT ") + non();
        }
        return confronto();
    }
    QString confronto()
    {
        // a bracket may open a condition as well as a value
        if (simbolo("(")) {
            // Everything the attempt can change is noted before the bracket is consumed: position,
            // parameters and the aggregate flag. A new field of the reader that changes while
            // reading would have to be restored here too.
            const size_t inizio = pos_;
            const Ripristino ripristina = segnaParametri_();
            const bool aggregatoPrima = aggregato_;
            avanza();
            std::optional<ErroreEspressione> comeCondizione;
            try {
                const QString dentro = oppure();
                atteso(")");
                // After the closing bracket an operator means that the bracket was an operand. In
                // "(A + 1) * 2 = 4" the attempt fails even earlier, at the bracket's end, because
                // "A + 1" lacks a comparison; both ways lead to the second reading.
                if (!inizioDiConfronto())
                    return QStringLiteral("(") + dentro + QStringLiteral(")");
            } catch (const ErroreEspressione& errore) {
                comeCondizione = errore;
            }
            // read again as a value: what the attempt took is given back;
            // when that fails too, the condition's reason is the one told
            pos_ = inizio;
            // Without this, "('x') = A" would keep a parameter from the failed attempt that the
            // statement never mentions. The second reading issues the same name again.
            ripristina();
            // Goes back to the earlier value and not to false, since a condition further left may
            // already have held an aggregate.
            aggregato_ = aggregatoPrima;
            // An attempt that failed inside SUM( leaves this flag on, and the second reading would
            // then refuse a valid aggregate. False is right because confronto is never reached
            // from inside an aggregate, whose content is read by somma.
            aggregatoAperto_ = false;
            try {
                return confrontoDiValori();
            } catch (const ErroreEspressione&) {
                // Empty when the bracket did read as a condition but an operator followed, as in
                // "(A = 1) + 2"; then the error of the second reading goes out.
                if (comeCondizione)
                    throw *comeCondizione;
                throw;
            }
        }
        return confrontoDiValori();
    }
    // Reads exactly one comparison. In "A = B = C" the second "=" is left over, and whoever called
    // refuses it.
    QString confrontoDiValori()
    {
        const QString sinistra = somma();
        for (const char* op : {"=", "<>", "<=", ">=", "<", ">"}) {
            if (simbolo(op)) {
                avanza();
                return sinistra + QLatin1Char(' ') + QString::fromLatin1(op) + QLatin1Char(' ') + somma();
            }
        }
        bool negato = false;
        if (parola("NOT")) {
            avanza();
            negato = true;
        }
        const QString no = negato ? QStringLiteral(" NOT") : QString();
        if (parola("LIKE")) {
            avanza();
            return sinistra + no + QStringLiteral(" LIKE ") + somma();
        }
        if (parola("BETWEEN")) {
            avanza();
            // The bounds are read by somma, which stops at AND. In "A BETWEEN 1 AND 5 AND B = 2"
            // the first AND is therefore taken here and the second is left to e().
            const QString da = somma();
            parolaAttesa("AND");
            return sinistra + no + QStringLiteral(" BETWEEN ") + da + QStringLiteral(" AND ") + somma();
        }
        if (parola("IN")) {
            avanza();
            atteso("(");
            // The first value is read before the loop, so an empty list "IN ()" is refused.
            QStringList valori{somma()};
            while (simbolo(",")) {
                avanza();
                valori << somma();
            }
            atteso(")");
            return sinistra + no + QStringLiteral(" IN (") + valori.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
        // Once NOT has been read only the three forms above may follow; IS takes its NOT after
        // itself, so "A NOT IS NULL" is refused.
        if (negato)
            errore(QStringLiteral("atteso LIKE, BETWEEN o IN"));
        if (parola("IS")) {
            avanza();
            QString is = QStringLiteral(" IS ");
            if (parola("NOT")) {
                avanza();
                is += QStringLiteral("NOT ");
            }
            parolaAttesa("NULL");
            return sinistra + is + QStringLiteral("NULL");
        }
        errore(QStringLiteral("atteso un confronto"));
    }
    // Asked only after a closed bracket. Arithmetic signs count as well as comparisons, because
    // all of them need a value on their left; AND, OR, a closing bracket or the end leave the
    // bracket a condition.
    bool inizioDiConfronto() const
    {
        for (const char* op : {"=", "<>", "<=", ">=", "<", ">", "+", "-", "*", "/", "||"}) {
            if (simbolo(op))
                return true;
        }
        return parola("LIKE") || parola("BETWEEN") || parola("IN") || parola("IS") || parola("NOT");
    }

    // Sums, differences and joined texts share one rank and keep the order typed. Products are
    // read one rank below, so "A + B * 2" needs no added brackets.
    QString somma()
    {
        const Livello livello(*this);
        QString sql = prodotto();
        while (simbolo("+") || simbolo("-") || simbolo("||")) {
            const QString op = corrente().testo;
            avanza();
            sql += QLatin1Char(' ') + op + QLatin1Char(' ') + prodotto();
        }
        return sql;
    }
    QString prodotto()
    {
        QString sql = unario();
        while (simbolo("*") || simbolo("/")) {
            const QString op = corrente().testo;
            avanza();
            sql += QLatin1Char(' ') + op + QLatin1Char(' ') + unario();
        }
        return sql;
    }
    QString unario()
    {
        const Livello livello(*this);
        if (simbolo("-")) {
            avanza();
            return QStringLiteral("-") + unario();
        }
        return primario();
    }
    QString primario()
    {
        // A copy, because the current token changes as soon as the reader moves on.
        const Token t = corrente();
        // Numbers hold only digits and at most one point by now, so they go into the statement as
        // written; only quoted texts become parameters.
        if (t.tipo == Tipo::Numero) {
            avanza();
            return t.testo;
        }
        if (t.tipo == Tipo::Testo) {
            avanza();
            // A text shaped day/month/year is passed as a date: '31/12/2024' becomes the last day
            // of 2024. '31/02/2024' has the shape but is no real day, so it stays a text, as does
            // a year of two digits.
            static const QRegularExpression formaData(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$"));
            const QRegularExpressionMatch data = formaData.match(t.testo);
            if (data.hasMatch()) {
                const QDate giorno(data.captured(3).toInt(), data.captured(2).toInt(), data.captured(1).toInt());
                if (giorno.isValid())
                    return parametro_(giorno);
            }
            return parametro_(t.testo);
        }
        if (simbolo("(")) {
            avanza();
            const QString dentro = somma();
            atteso(")");
            return QStringLiteral("(") + dentro + QStringLiteral(")");
        }
        if (t.tipo != Tipo::Nome)
            errore(QStringLiteral("atteso un valore"));
        if (t.testo == QLatin1String("NULL")) {
            avanza();
            return QStringLiteral("NULL");
        }
        // Taken as the function even with no bracket after it, so a column of this name can be
        // reached only through its alias.
        if (t.testo == QLatin1String("EXTRACT"))
            return estrazione();
        if (kAggregati.contains(t.testo) || kFunzioni.contains(t.testo)) {
            // Looking one token ahead is possible because the current one is a name, so at least
            // Fine follows it.
            if (token_[pos_ + 1].tipo == Tipo::Simbolo && token_[pos_ + 1].testo == QLatin1String("("))
                return funzione();
        }
        return colonna();
    }
    QString estrazione()
    {
        avanza();
        atteso("(");
        if (!(parola("YEAR") || parola("MONTH") || parola("DAY")))
            errore(QStringLiteral("atteso YEAR, MONTH o DAY"));
        // The part is one of the three words just checked, hence it can be written into the
        // statement directly.
        const QString parte = corrente().testo;
        avanza();
        parolaAttesa("FROM");
        const QString da = somma();
        atteso(")");
        return QStringLiteral("EXTRACT(") + parte + QStringLiteral(" FROM ") + da + QLatin1Char(')');
    }
    QString funzione()
    {
        const QString nome = corrente().testo;
        avanza();
        atteso("(");
        if (kAggregati.contains(nome)) {
            // Refuses "SUM(COUNT(A))", also when brackets or a plain function stand in between.
            // "SUM(A) / COUNT(*)" is accepted, because the first aggregate is closed before the
            // second opens.
            if (aggregatoAperto_)
                errore(QStringLiteral("aggregato dentro un aggregato"));
            // Stays on to the end of the reading and reaches the caller as Frammento::aggregato.
            aggregato_ = true;
            aggregatoAperto_ = true;
            QString dentro;
            // The star is read here and only for COUNT; elsewhere it is the product sign, so
            // "SUM(*)" is refused.
            if (nome == QLatin1String("COUNT") && simbolo("*")) {
                avanza();
                dentro = QStringLiteral("*");
            } else {
                if (parola("DISTINCT")) {
                    avanza();
                    dentro = QStringLiteral("DISTINCT ");
                }
                dentro += somma();
            }
            atteso(")");
            aggregatoAperto_ = false;
            return nome + QLatin1Char('(') + dentro + QLatin1Char(')');
        }
        // At least one argument is required; how many each function takes is not checked here.
        QStringList argomenti{somma()};
        while (simbolo(",")) {
            avanza();
            argomenti << somma();
        }
        atteso(")");
        return nome + QLatin1Char('(') + argomenti.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    QString colonna()
    {
        QString alias;
        QString nome = corrente().testo;
        avanza();
        if (simbolo(".")) {
            avanza();
            if (corrente().tipo != Tipo::Nome)
                errore(QStringLiteral("atteso il nome di un campo"));
            // The first name turns out to be an alias only once the point is seen, so it is moved
            // over and the next name becomes the field.
            alias = nome;
            nome = corrente().testo;
            avanza();
        }
        if (kParoleRiservate.contains(nome) && alias.isEmpty())
            errore(QStringLiteral("parola fuori posto"));
        const std::optional<ColonnaNota> trovata = colonne_.trova(alias, nome);
        if (!trovata) {
            // Thrown directly and not through errore, which would give the token after the field
            // as the place.
            throw ErroreEspressione(QStringLiteral("Condizione non ammessa: \"") + (alias.isEmpty() ? nome : alias + QLatin1Char('.') + nome) +
                                    QStringLiteral("\" non è un campo delle tabelle della query"));
        }
        // What enters the statement comes from the known column, not from the typed text.
        return trovata->riferimento();
    }

    std::vector<Token> token_;
    size_t pos_ = 0;
    const ColonneQuery& colonne_;
    NuovoParametro parametro_;
    std::function<Ripristino()> segnaParametri_;
    bool aggregato_ = false;
    bool aggregatoAperto_ = false;
    int profondita_ = 0;
};

} // namespace

// Compares whole names, ignoring case: a word inside apostrophes or within a longer name does not
// count. Text that cannot be split answers false.
bool contieneParola(const QString& condizione, const QString& parola)
{
    const QString cercata = parola.toUpper();
    for (const Token& t : tokenSeLeggibile(condizione)) {
        if (t.tipo == Tipo::Nome && t.testo == cercata)
            return true;
    }
    return false;
}

// Returns what follows the first occurrence of the word, up to the end or to the close of the
// bracket that holds the word. A word with nothing after it gives an empty text, a word not found
// gives no value.
std::optional<QString> testoDopoParola(const QString& condizione, const QString& parola)
{
    const std::vector<Token> token = tokenSeLeggibile(condizione);
    const QString cercata = parola.toUpper();
    int livello = 0;
    for (size_t i = 0; i < token.size(); ++i) {
        const Token& t = token[i];
        if (t.tipo == Tipo::Nome && t.testo == cercata) {
            const int apertiPrima = livello;
            qsizetype fine = condizione.size();
            for (size_t j = i + 1; j < token.size(); ++j) {
                if (parentesi(token[j], "(")) {
                    // Only a bracket that takes the level below the word's own ends the text. In
                    // "(A LIKE UPPER(B)) AND C = 1", LIKE stands at level 1: the bracket after B
                    // goes from 2 to 1 and is passed over, the next reaches 0 and stops, leaving
                    // "UPPER(B)".
                    ++livello;
                } else if (parentesi(token[j], ")") && --livello < apertiPrima) {
                    fine = token[j].inizio;
                    break;
                }
            }
            // Cut from the original text, so case and apostrophes are kept. The limit of 255
            // characters applies before the outer spaces are trimmed.
            return condizione.mid(t.fine, std::min<qsizetype>(fine - t.fine, 255)).trimmed();
        }
        if (parentesi(t, "("))
            ++livello;
        else if (parentesi(t, ")"))
            --livello;
    }
    return std::nullopt;
}

TraduttoreEspressione::TraduttoreEspressione(const ColonneQuery& colonne, QString prefisso)
    : colonne_(colonne)
    , prefisso_(std::move(prefisso))
{
}

// The counter belongs to the translator and runs on from one call to the next, so fragments made
// by the same object do not share names. With prefix P the first is stored as "P1" and written as
// ":P1".
QString TraduttoreEspressione::parametro(db::ParamValue valore, Parametri& parametri)
{
    const QString nome = prefisso_ + QString::number(++contatore_);
    parametri.emplace_back(nome, std::move(valore));
    return QLatin1Char(':') + nome;
}

Frammento TraduttoreEspressione::traduci(const QString& testo, bool comeCondizione)
{
    Frammento f;
    // Both functions refer to the local fragment, which works because the reader holding them does
    // not outlive this call.
    auto aggiungi = [this, &f](db::ParamValue v) { return parametro(std::move(v), f.parametri); };
    auto segna = [this, &f]() -> std::function<void()> {
        const size_t quanti = f.parametri.size();
        const int contatore = contatore_;
        // Drops the parameters added since the mark and winds the counter back with them; doing
        // only one of the two would leave gaps in the names or use a name twice.
        return [this, &f, quanti, contatore] {
            f.parametri.resize(quanti);
            contatore_ = contatore;
        };
    };
    Lettore lettore(dividi(testo), colonne_, aggiungi, segna);
    f.sql = comeCondizione ? lettore.condizioneCompleta() : lettore.valoreCompleto();
    f.aggregato = lettore.aggregato();
    return f;
}

Frammento TraduttoreEspressione::condizione(const QString& testo)
{
    return traduci(testo, true);
}

Frammento TraduttoreEspressione::valore(const QString& testo)
{
    return traduci(testo, false);
}

} // namespace query
