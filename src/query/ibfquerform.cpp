#include "query/ibfquerform.h"

#include <algorithm>

#include <QRegularExpression>

#include "common/virgolette.h"
#include "db/catalog.h"
#include "db/database.h"
#include "db/dberror.h"
#include "db/transaction.h"

namespace query {

namespace {

// A name of the catalogue (a table, an alias checked as plain) in a
// statement, quoted.
using db::catalog::quotedIdentifier;

// Being noreturn, it lets a caller test for a bad value, call this and use the value on the next
// line, as the campo lookup in costruisci does with its optional.
[[noreturn]] void rifiuta(const QString& testo)
{
    throw ErroreEspressione(testo);
}

// Takes every whole word `parola` out of the text; whether there was one.
bool togliParola(QString& testo, const QString& parola)
{
    const QRegularExpression parolaIntera(QStringLiteral("\\b") + parola + QStringLiteral("\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    if (!testo.contains(parolaIntera))
        return false;
    testo.remove(parolaIntera);
    return true;
}

// The progressive sums (each row the total of its column up to it, rows
// read in the order of the other columns) and the integer parts the
// markers of the calculated columns ask for, as one statement around the
// query's own.
template <typename Voci>
void riscriviProgressiveEIntere(Istruzione& istruzione, const Voci& voci)
{
    const bool progressive = std::any_of(voci.begin(), voci.end(), [](const auto& v) { return v.progressiva; });
    const bool intere = std::any_of(voci.begin(), voci.end(), [](const auto& v) { return v.intera; });
    if (!progressive && !intere)
        return;
    QStringList ordine;
    QStringList posizioni;
    for (size_t i = 0; i < voci.size(); ++i)
        if (!voci[i].progressiva && voci[i].ordinabile) {
            ordine << QStringLiteral("R.") + quotedIdentifier(voci[i].nome);
            posizioni << QString::number(i + 1);
        }
    QStringList elenco;
    for (const auto& voce : voci) {
        QString valore = QStringLiteral("P.") + quotedIdentifier(voce.nome);
        if (voce.progressiva)
            valore = QStringLiteral("SUM(") + valore + QStringLiteral(") OVER (ORDER BY P.\"KZR_RIGA\")");
        if (voce.intera)
            valore = QStringLiteral("CAST(TRUNC(") + valore + QStringLiteral(") AS BIGINT)");
        elenco << valore + QStringLiteral(" AS ") + quotedIdentifier(voce.nome);
    }
    const QString sorgente = progressive
        ? QStringLiteral("(SELECT R.*, ROW_NUMBER() OVER (") +
            (ordine.isEmpty() ? QString() : QStringLiteral("ORDER BY ") + ordine.join(QStringLiteral(", "))) +
            QStringLiteral(") AS \"KZR_RIGA\" FROM (") + istruzione.sql + QStringLiteral(") R)")
        : QStringLiteral("(") + istruzione.sql + QLatin1Char(')');
    istruzione.sql = QStringLiteral("SELECT ") + elenco.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + sorgente + QStringLiteral(" P");
    if (progressive)
        istruzione.ordine = posizioni.join(QStringLiteral(", "));
}

// "TABELLA = B" of a join row.
std::pair<QString, QString> tabellaEAlias(const QString& nome)
{
    // "clienti = b" gives {"CLIENTI", "B"}. No equals sign gives one part and two signs give
    // three, and both are refused.
    const QStringList parti = nome.split(QLatin1Char('='));
    if (parti.size() != 2)
        rifiuta(QStringLiteral("Attenzione: riga di collegamento non valida: ") + nome);
    return {parti[0].trimmed().toUpper(), parti[1].trimmed().toUpper()};
}

// A "B.CAMPO" name: the dot in second position.
bool conAlias(const QString& nome)
{
    // At least one character must follow the dot, so "B." counts as a plain name.
    return nome.size() > 2 && nome[1] == u'.';
}

// "expression AS NAME", possibly inside one more pair of brackets.
std::pair<QString, QString> separaAlias(QString testo)
{
    // Each pass finds an AS outside brackets, strips one outer pair of brackets and tries again,
    // or gives up. "(SUM(IMPORTO) AS TOTALE)" has its AS at depth 1 in the first pass, so the
    // outer pair is removed; the second pass finds it at depth 0 and returns {"SUM(IMPORTO)",
    // "TOTALE"}. The AS of a CAST stays inside its own brackets and is not mistaken for a column
    // name.
    for (;;) {
        testo = testo.trimmed();
        int profondita = 0;
        qsizetype as = -1;
        for (qsizetype i = 0; i < testo.size(); ++i) {
            const QChar c = testo[i];
            if (c == u'(')
                ++profondita;
            else if (c == u')')
                --profondita;
            else if (c == u'\'') {
                // Jumps to the closing apostrophe, so brackets or an AS inside a quoted value do
                // not count. An unclosed value ends the scan. A doubled apostrophe reads as two
                // quoted values side by side, with the same effect.
                const qsizetype fine = testo.indexOf(u'\'', i + 1);
                i = fine < 0 ? testo.size() : fine;
            } else if (profondita == 0 && i > 0 && testo[i - 1].isSpace() && testo.mid(i, 3).compare(QLatin1String("AS "), Qt::CaseInsensitive) == 0)
                as = i;
        }
        // With several AS at depth 0 the last one wins, since each match overwrites the position.
        // The 3 skips the letters and the space that was matched with them.
        if (as >= 0)
            return {testo.left(as).trimmed(), testo.mid(as + 3).trimmed().toUpper()};
        if (testo.startsWith(u'(') && testo.endsWith(u')')) {
            // unwrap only a bracket that closes at the end
            int livello = 0;
            bool chiudePrima = false;
            // Stops one character short of the end: if the depth is back to 0 before that, the
            // first bracket does not pair with the last. "(A) + (B)" closes at index 2 and is left
            // whole, while "(A + B)" is unwrapped.
            for (qsizetype i = 0; i < testo.size() - 1; ++i) {
                if (testo[i] == u'(')
                    ++livello;
                else if (testo[i] == u')' && --livello == 0) {
                    chiudePrima = true;
                    break;
                }
            }
            if (!chiudePrima) {
                testo = testo.mid(1, testo.size() - 2);
                continue;
            }
        }
        // An empty second part means no name was given; costruisci then makes one from the row
        // number.
        return {testo, QString()};
    }
}

// True for the two blob kinds, not for ordinary text columns. It picks the form of the LIKE in
// costruisci: blobs are compared directly, other kinds are first cast to characters.
bool testuale(db::ColumnKind tipo)
{
    return tipo == db::ColumnKind::Blob || tipo == db::ColumnKind::TextBlob;
}

} // namespace

// Holds a reference, so the database must outlive this object.
TIBFQuerForm::TIBFQuerForm(db::Database& archivio)
    : archivio_(archivio)
{
}

// Only a plain name of a table of the catalogue reaches a statement.
std::vector<TIBFQuerForm::ColonnaTabella> TIBFQuerForm::colonneDi(const QString& tabella)
{
    if (!db::catalog::isPlainIdentifier(tabella))
        rifiuta(QStringLiteral("Attenzione: tabella non valida: ") + tabella);
    auto lettura = db::Transaction::startReadOnly(archivio_);
    if (!db::catalog::relationExists(*lettura, tabella.toUpper()))
        rifiuta(QStringLiteral("Attenzione: la tabella ") + traVirgolette(tabella) + QStringLiteral(" non esiste"));
    db::Query vuota(*lettura, QStringLiteral("SELECT * FROM ") + quotedIdentifier(tabella.toUpper()) + QStringLiteral(" WHERE 1 = 0"));
    std::vector<ColonnaTabella> colonne;
    for (int i = 0; i < vuota.fieldCount(); ++i) {
        const db::ColumnInfo info = vuota.columnInfo(i);
        if (!db::catalog::isSecretColumn(tabella.toUpper(), info.name))
            colonne.push_back({info.name, info.kind});
    }
    return colonne;
}

void TIBFQuerForm::riempi(TabellaCondizioni& condizioni, const std::vector<ColonnaTabella>& colonne)
{
    // Replaces whatever the table held, including joins and conditions.
    condizioni.clear();
    int numero = 0;
    for (const ColonnaTabella& colonna : colonne)
        condizioni.push_back({++numero, colonna.nome, Mostrata, QString()});
}

void TIBFQuerForm::RiempiTabIntTmp(TabellaCondizioni& condizioni, const QString& tabella)
{
    // The columns are read before riempi starts, so a refused table name leaves the caller's rows
    // as they were.
    riempi(condizioni, colonneDi(tabella));
}

QString TIBFQuerForm::AggiungiTabella(TabellaCondizioni& condizioni, const QString& tabella)
{
    // Reading the columns first also checks the table. The refusals in this method come before the
    // first push_back, so a refused join adds no rows.
    const std::vector<ColonnaTabella> colonne = colonneDi(tabella);
    QStringList usati{QStringLiteral("XX")};
    QStringList principali;
    for (const RigaCondizione& riga : condizioni) {
        // Join rows give the aliases in use. Rows without an alias are the main table's columns,
        // kept to find a partner for the key below.
        if (riga.Mostra == JoinSinistra || riga.Mostra == JoinDestra)
            usati << tabellaEAlias(riga.Nome).second;
        else if (!conAlias(riga.Nome) && riga.Mostra != ChiaveJoin)
            principali << riga.Nome.toUpper();
    }
    QString alias;
    // Takes the first free letter from A to W, so with A and B in use the new table gets C.
    // Stopping before X keeps clear of the main table's XX and matches the alias check in
    // costruisci. That allows 23 joined tables; one more is refused.
    for (char c = 'A'; c <= 'W' && alias.isEmpty(); ++c) {
        if (!usati.contains(QString(QChar(c))))
            alias = QString(QChar(c));
    }
    if (alias.isEmpty())
        rifiuta(QStringLiteral("Attenzione: troppe tabelle collegate"));
    QStringList chiave;
    {
        auto lettura = db::Transaction::startReadOnly(archivio_);
        chiave = db::catalog::primaryKeyColumns(*lettura, tabella.toUpper());
    }
    // Numbering goes on from the last row, which must therefore hold the highest Numero:
    // costruisci sorts by it, and the new rows have to stay behind the existing ones.
    int numero = condizioni.empty() ? 0 : condizioni.back().Numero;
    condizioni.push_back({++numero, tabella.toUpper() + QStringLiteral(" = ") + alias, JoinSinistra, QString()});
    // Of a key with several columns the first is proposed; a table without a primary key offers
    // its first column.
    const QString campoChiave = chiave.isEmpty() ? colonne.front().nome : chiave.front();
    // Joining CLIENTI as A on CODICE gives the row "A.CODICE" with condition "CODICE" if the main
    // table has that column. Otherwise the condition stays empty and must be filled in, since
    // costruisci refuses a key row without one.
    condizioni.push_back({++numero, alias + QLatin1Char('.') + campoChiave, ChiaveJoin,
                          principali.contains(campoChiave) ? campoChiave : QString()});
    for (const ColonnaTabella& colonna : colonne)
        condizioni.push_back({++numero, alias + QLatin1Char('.') + colonna.nome, Nascosta, QString()});
    return alias;
}

bool TIBFQuerForm::EliminaTabella(TabellaCondizioni& condizioni)
{
    // The decrement sits in the test, so the unsigned index visits 0 and stops without wrapping
    // round; an empty table skips the loop.
    for (size_t i = condizioni.size(); i-- > 0;) {
        if (condizioni[i].Mostra == JoinSinistra || condizioni[i].Mostra == JoinDestra) {
            // Erases to the end of the table, which relies on a joined table's rows following its
            // join row, as AggiungiTabella appends them.
            condizioni.erase(condizioni.begin() + static_cast<std::ptrdiff_t>(i), condizioni.end());
            return true;
        }
    }
    return false;
}

std::optional<db::ColumnKind> TIBFQuerForm::DeterminaTipoCampo(const TabellaCondizioni& condizioni, const QString& tabella,
                                                                const QString& nome)
{
    QString daLeggere = tabella;
    QString campo = nome.toUpper();
    if (conAlias(nome)) {
        const QString alias = nome.left(1).toUpper();
        campo = nome.mid(2).toUpper();
        // Cleared so that an alias no join row declares gives no result, instead of a search in
        // the main table.
        daLeggere.clear();
        for (const RigaCondizione& riga : condizioni) {
            if ((riga.Mostra == JoinSinistra || riga.Mostra == JoinDestra) && tabellaEAlias(riga.Nome).second == alias)
                daLeggere = tabellaEAlias(riga.Nome).first;
        }
        if (daLeggere.isEmpty())
            return std::nullopt;
    }
    // Goes through colonneDi, so an invalid or absent table throws, while an unknown or secret
    // column just gives nothing.
    for (const ColonnaTabella& colonna : colonneDi(daLeggere)) {
        if (colonna.nome == campo)
            return colonna.tipo;
    }
    return std::nullopt;
}

std::optional<QString> TIBFQuerForm::EstraiCalc(const QString& condizione)
{
    return testoDopoParola(condizione, QStringLiteral("CALC"));
}

std::optional<QString> TIBFQuerForm::EstraiExtract(const QString& condizione)
{
    // EXTRACT is merely detected; what comes back is the whole condition, which costruisci then
    // translates as a value.
    if (!contieneParola(condizione, QStringLiteral("EXTRACT")))
        return std::nullopt;
    return condizione.trimmed().toUpper();
}

Istruzione TIBFQuerForm::Interroga(const TabellaCondizioni& condizioni, const QString& tabella,
                                   const QStringList& tabelleCollegabili)
{
    return costruisci(condizioni, colonneDi(tabella), quotedIdentifier(tabella.toUpper()), {}, tabelleCollegabili,
                      QStringLiteral("Q"));
}

Istruzione TIBFQuerForm::InterrogaSuccessiva(const TabellaCondizioni& condizioni, const Istruzione& precedente, int livello,
                                             const QStringList& tabelleCollegabili)
{
    // The previous statement becomes a bracketed source and brings its parameters along. Names
    // must not clash with those already inside it, hence a prefix for each level: level 1 makes
    // S1Q1, S1Q2 and so on, beside the Q1, Q2 of the first query.
    return costruisci(condizioni, colonneRisultato(precedente), QStringLiteral("(") + precedente.sql + QLatin1Char(')'),
                      precedente.parametri, tabelleCollegabili, QStringLiteral("S%1Q").arg(livello));
}

std::vector<TIBFQuerForm::ColonnaTabella> TIBFQuerForm::colonneRisultato(const Istruzione& precedente)
{
    auto lettura = db::Transaction::startReadOnly(archivio_);
    // Describes the result without executing it, so the parameters of the previous statement need
    // no values here.
    db::Query vuota(*lettura, QStringLiteral("SELECT * FROM (") + precedente.sql + QStringLiteral(") R WHERE 1 = 0"));
    std::vector<ColonnaTabella> colonne;
    for (int i = 0; i < vuota.fieldCount(); ++i) {
        const db::ColumnInfo info = vuota.columnInfo(i);
        // ColonnaNota::riferimento writes names without quotes, so a result column whose name is
        // not a plain identifier could not be referred to in the outer statement.
        if (!db::catalog::isPlainIdentifier(info.name))
            rifiuta(QStringLiteral("Attenzione: la colonna ") + traVirgolette(info.name) +
                    QStringLiteral(" del risultato non può essere usata da una query successiva"));
        colonne.push_back({info.name, info.kind});
    }
    return colonne;
}

void TIBFQuerForm::RiempiDaRisultato(TabellaCondizioni& condizioni, const Istruzione& precedente)
{
    riempi(condizioni, colonneRisultato(precedente));
}

namespace {

const QString kRigaCollegamento = QStringLiteral("QUERY PRECEDENTE");

// The kinds two appended columns may share: numbers with numbers, dates
// with dates, texts with texts.
int famiglia(db::ColumnKind tipo)
{
    switch (tipo) {
    case db::ColumnKind::Integer:
    case db::ColumnKind::Decimal:
    case db::ColumnKind::Float:
    case db::ColumnKind::Boolean:
        return 1;
    case db::ColumnKind::Date:
    case db::ColumnKind::DateTime:
        return 2;
    case db::ColumnKind::Time:
        return 3;
    default:
        return 0;
    }
}

} // namespace

QString TIBFQuerForm::TestoCollegamento(Collegamento collegamento)
{
    switch (collegamento) {
    case Collegamento::AffiancaConBuchi:
        return QStringLiteral("AFFIANCA CON BUCHI");
    case Collegamento::AffiancaSenzaBuchi:
        return QStringLiteral("AFFIANCA SENZA BUCHI");
    case Collegamento::Appendi:
        return QStringLiteral("APPENDI");
    case Collegamento::Unione:
        return QStringLiteral("UNION");
    case Collegamento::Successiva:
        break;
    }
    return QStringLiteral("QUERY SUCCESSIVA");
}

Collegamento TIBFQuerForm::CollegamentoDi(const TabellaCondizioni& condizioni)
{
    for (const RigaCondizione& riga : condizioni) {
        if (riga.Mostra != Precedente || riga.Nome != kRigaCollegamento)
            continue;
        for (Collegamento c : {Collegamento::AffiancaConBuchi, Collegamento::AffiancaSenzaBuchi, Collegamento::Appendi,
                               Collegamento::Unione})
            if (riga.Condizione.trimmed().compare(TestoCollegamento(c), Qt::CaseInsensitive) == 0)
                return c;
    }
    return Collegamento::Successiva;
}

void TIBFQuerForm::ImpostaCollegamento(TabellaCondizioni& condizioni, Collegamento collegamento)
{
    condizioni.erase(std::remove_if(condizioni.begin(), condizioni.end(),
                                    [](const RigaCondizione& r) { return r.Mostra == Precedente && r.Nome == kRigaCollegamento; }),
                     condizioni.end());
    if (collegamento != Collegamento::Successiva)
        condizioni.insert(condizioni.begin(), {0, kRigaCollegamento, Precedente, TestoCollegamento(collegamento)});
}

Istruzione TIBFQuerForm::InterrogaCollegata(const TabellaCondizioni& condizioni, const Istruzione& precedente,
                                            Collegamento collegamento, int livello, const QString& tabella,
                                            const QStringList& tabelleCollegabili)
{
    if (collegamento == Collegamento::Successiva)
        return InterrogaSuccessiva(condizioni, precedente, livello, tabelleCollegabili);
    const Istruzione propria = costruisci(condizioni, colonneDi(tabella), quotedIdentifier(tabella.toUpper()), {}, tabelleCollegabili,
                                          QStringLiteral("C%1Q").arg(livello));
    return combina(precedente, propria, collegamento);
}

Istruzione TIBFQuerForm::combina(const Istruzione& precedente, const Istruzione& corrente, Collegamento collegamento)
{
    const std::vector<ColonnaTabella> prima = colonneRisultato(precedente);
    const std::vector<ColonnaTabella> seconda = colonneRisultato(corrente);
    Istruzione unita;
    unita.parametri = precedente.parametri;
    unita.parametri.insert(unita.parametri.end(), corrente.parametri.begin(), corrente.parametri.end());
    auto colonna = [](const QString& lato, const ColonnaTabella& c) { return lato + QLatin1Char('.') + quotedIdentifier(c.nome); };

    if (collegamento == Collegamento::Appendi || collegamento == Collegamento::Unione) {
        if (prima.size() != seconda.size())
            rifiuta(QStringLiteral("Attenzione: le query da %1 devono avere lo stesso numero di colonne (la precedente %2, questa %3)")
                        .arg(collegamento == Collegamento::Appendi ? QStringLiteral("appendere") : QStringLiteral("unire"))
                        .arg(prima.size())
                        .arg(seconda.size()));
        for (size_t i = 0; i < prima.size(); ++i)
            if (famiglia(prima[i].tipo) != famiglia(seconda[i].tipo))
                rifiuta(QStringLiteral("Attenzione: la colonna %1 di questa query non è dello stesso tipo della colonna %2 della "
                                       "precedente")
                            .arg(seconda[i].nome, prima[i].nome));
        unita.sql = QStringLiteral("SELECT A.* FROM (") + precedente.sql +
            (collegamento == Collegamento::Appendi ? QStringLiteral(") A UNION ALL SELECT B.* FROM (") : QStringLiteral(") A UNION SELECT B.* FROM (")) +
            corrente.sql + QStringLiteral(") B");
        unita.colonne = static_cast<int>(prima.size());
        return unita;
    }

    // side by side: on the columns of the same name, or row by row in the
    // order of their columns when they share none
    const bool conBuchi = collegamento == Collegamento::AffiancaConBuchi;
    const QString join = conBuchi ? QStringLiteral(" FULL JOIN ") : QStringLiteral(" JOIN ");
    auto comune = [&](const ColonnaTabella& c) {
        return std::any_of(seconda.begin(), seconda.end(), [&](const ColonnaTabella& d) { return d.nome == c.nome; });
    };
    QStringList elenco;
    QStringList chiavi;
    for (const ColonnaTabella& c : prima) {
        if (comune(c)) {
            elenco << (conBuchi ? QStringLiteral("COALESCE(") + colonna("A", c) + QStringLiteral(", ") + colonna("B", c) + QLatin1Char(')')
                                : colonna("A", c)) +
                    QStringLiteral(" AS ") + quotedIdentifier(c.nome);
            chiavi << colonna("A", c) + QStringLiteral(" IS NOT DISTINCT FROM ") + colonna("B", c);
        } else {
            elenco << colonna("A", c);
        }
    }
    for (const ColonnaTabella& c : seconda)
        if (std::none_of(prima.begin(), prima.end(), [&](const ColonnaTabella& d) { return d.nome == c.nome; }))
            elenco << colonna("B", c);
    if (!chiavi.isEmpty()) {
        unita.sql = QStringLiteral("SELECT ") + elenco.join(QStringLiteral(", ")) + QStringLiteral(" FROM (") + precedente.sql +
            QStringLiteral(") A") + join + QLatin1Char('(') + corrente.sql + QStringLiteral(") B ON ") + chiavi.join(QStringLiteral(" AND "));
    } else {
        auto numerate = [&](const Istruzione& istruzione, const std::vector<ColonnaTabella>& colonne) {
            QStringList ordine;
            for (const ColonnaTabella& c : colonne)
                if (c.tipo != db::ColumnKind::Blob && c.tipo != db::ColumnKind::TextBlob)
                    ordine << colonna("R", c);
            return QStringLiteral("(SELECT R.*, ROW_NUMBER() OVER (") +
                (ordine.isEmpty() ? QString() : QStringLiteral("ORDER BY ") + ordine.join(QStringLiteral(", "))) +
                QStringLiteral(") AS \"KZR_RIGA\" FROM (") + istruzione.sql + QStringLiteral(") R)");
        };
        unita.sql = QStringLiteral("SELECT ") + elenco.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + numerate(precedente, prima) +
            QStringLiteral(" A") + join + numerate(corrente, seconda) + QStringLiteral(" B ON A.\"KZR_RIGA\" = B.\"KZR_RIGA\"");
    }
    unita.colonne = static_cast<int>(elenco.size());
    return unita;
}

Istruzione TIBFQuerForm::costruisci(const TabellaCondizioni& condizioni, const std::vector<ColonnaTabella>& base,
                                    const QString& origine, const Parametri& parametriOrigine,
                                    const QStringList& tabelleCollegabili, const QString& prefisso)
{
    ColonneQuery colonne;
    for (const ColonnaTabella& c : base)
        colonne.aggiungi(QString::fromLatin1(ColonneQuery::kAliasPrincipale), c.nome, c.tipo);

    struct Join {
        QString tabella;
        QString alias;
        bool destra = false;
        bool condizioniInOn = false;
        QStringList on;
    };
    std::vector<Join> joins;
    std::vector<RigaCondizione> righe = condizioni;
    std::stable_sort(righe.begin(), righe.end(), [](const RigaCondizione& a, const RigaCondizione& b) { return a.Numero < b.Numero; });
    for (const RigaCondizione& riga : righe) {
        if (riga.Mostra != JoinSinistra && riga.Mostra != JoinDestra)
            continue;
        const auto [nomeTabella, alias] = tabellaEAlias(riga.Nome);
        const bool ammessa = std::any_of(tabelleCollegabili.begin(), tabelleCollegabili.end(),
                                         [&](const QString& t) { return t.compare(nomeTabella, Qt::CaseInsensitive) == 0; });
        if (!ammessa)
            rifiuta(QStringLiteral("Attenzione: la tabella ") + traVirgolette(nomeTabella) +
                    QStringLiteral(" non può essere collegata a questa query"));
        if (alias.size() != 1 || !alias[0].isLetter() || alias == QLatin1String("X") || colonne.aliasNoto(alias))
            rifiuta(QStringLiteral("Attenzione: alias non valido per la tabella ") + traVirgolette(nomeTabella));
        for (const ColonnaTabella& c : colonneDi(nomeTabella))
            colonne.aggiungi(alias, c.nome, c.tipo);
        joins.push_back({nomeTabella, alias, riga.Mostra == JoinDestra,
                         riga.Condizione.trimmed().compare(QLatin1String("P"), Qt::CaseInsensitive) == 0, {}});
    }

    TraduttoreEspressione traduttore(colonne, prefisso);
    Istruzione istruzione;
    // the source's own values come first, as its text does
    istruzione.parametri = parametriOrigine;
    auto aggiungiParametri = [&](const Parametri& p) { istruzione.parametri.insert(istruzione.parametri.end(), p.begin(), p.end()); };
    auto campo = [&](const QString& nome) -> ColonnaNota {
        const std::optional<ColonnaNota> c = conAlias(nome) ? colonne.trova(nome.left(1), nome.mid(2)) : colonne.trova(QString(), nome);
        if (!c)
            rifiuta(QStringLiteral("Attenzione: il campo ") + traVirgolette(nome) + QStringLiteral(" non è nelle tabelle della query"));
        return *c;
    };
    auto joinDi = [&](const QString& alias) -> Join* {
        for (Join& j : joins) {
            if (j.alias == alias.toUpper())
                return &j;
        }
        return nullptr;
    };

    QStringList select;
    // what each item of the select list is called in the result, and the
    // passes that rewrite it after
    struct Voce {
        QString nome;
        bool progressiva = false;
        bool intera = false;
        bool ordinabile = true;
    };
    std::vector<Voce> voci;
    QStringList where;
    std::vector<int> daRaggruppare;
    bool aggregati = false;
    Join* joinCorrente = nullptr;
    for (const RigaCondizione& riga : righe) {
        switch (riga.Mostra) {
        case JoinSinistra:
        case JoinDestra:
            joinCorrente = joinDi(tabellaEAlias(riga.Nome).second);
            continue;
        case ChiaveJoin: {
            if (!joinCorrente)
                rifiuta(QStringLiteral("Attenzione: chiave di collegamento senza tabella: ") + riga.Nome);
            if (riga.Condizione.trimmed().isEmpty())
                rifiuta(QStringLiteral("Attenzione: indicare il campo di collegamento per ") + riga.Nome);
            const ColonnaNota sinistra = campo(riga.Nome);
            const ColonnaNota destra = campo(riga.Condizione.trimmed());
            joinCorrente->on << sinistra.riferimento() + QStringLiteral(" = ") + destra.riferimento();
            continue;
        }
        case Nascosta:
        case Mostrata:
        case Raggruppata:
        case RaggruppataBis:
            break;
        default:
            continue;
        }
        const ColonnaNota colonna = campo(riga.Nome);
        const QString testo = riga.Condizione.trimmed();
        const std::optional<QString> calc = EstraiCalc(testo);
        const std::optional<QString> estrazione = calc ? std::nullopt : EstraiExtract(testo);
        if (riga.Mostra != Nascosta) {
            if (calc || estrazione) {
                auto [espressione, alias] = calc ? separaAlias(*calc) : std::pair<QString, QString>{*estrazione, QString()};
                if (alias.isEmpty())
                    alias = (calc ? QStringLiteral("CALC") : QStringLiteral("ESTRAZIONE")) + QString::number(riga.Numero);
                if (!db::catalog::isPlainIdentifier(alias))
                    rifiuta(QStringLiteral("Attenzione: nome non valido per la colonna calcolata: ") + alias);
                Voce voce{alias};
                if (calc) {
                    voce.progressiva = togliParola(espressione, QStringLiteral("SOMMAPROG"));
                    voce.intera = togliParola(espressione, QStringLiteral("INTEROKZR"));
                }
                voci.push_back(voce);
                const Frammento valore = traduttore.valore(espressione);
                aggiungiParametri(valore.parametri);
                select << valore.sql + QStringLiteral(" AS ") + quotedIdentifier(alias);
                aggregati = aggregati || valore.aggregato;
                if (!valore.aggregato)
                    daRaggruppare.push_back(static_cast<int>(select.size()));
            } else {
                const bool principale = colonna.alias == QLatin1String(ColonneQuery::kAliasPrincipale);
                voci.push_back({principale ? colonna.nome : colonna.alias + QLatin1Char('_') + colonna.nome, false, false,
                                colonna.tipo != db::ColumnKind::Blob && colonna.tipo != db::ColumnKind::TextBlob});
                select << (principale ? colonna.riferimento()
                                      : colonna.riferimento() + QStringLiteral(" AS ") + quotedIdentifier(voci.back().nome));
                daRaggruppare.push_back(static_cast<int>(select.size()));
            }
        }
        if (testo.isEmpty() || calc || estrazione)
            continue;
        QString termine;
        if (testo.startsWith(u'(')) {
            const Frammento condizione = traduttore.condizione(testo);
            if (condizione.aggregato)
                rifiuta(QStringLiteral("Attenzione: un filtro non può usare COUNT, SUM, MIN, MAX o AVG: ") + testo);
            aggiungiParametri(condizione.parametri);
            termine = condizione.sql;
        } else {
            const QString valore = traduttore.parametro(QStringLiteral("%") + testo + QStringLiteral("%"), istruzione.parametri);
            termine = testuale(colonna.tipo)
                ? QStringLiteral("UPPER(") + colonna.riferimento() + QStringLiteral(") LIKE UPPER(") + valore + QLatin1Char(')')
                : QStringLiteral("UPPER (CAST(") + colonna.riferimento() + QStringLiteral(" AS CHARACTER(256)) ) LIKE UPPER(") + valore +
                    QLatin1Char(')');
        }
        Join* suo = colonna.alias == QLatin1String(ColonneQuery::kAliasPrincipale) ? nullptr : joinDi(colonna.alias);
        if (suo && suo->condizioniInOn)
            suo->on << termine;
        else
            where << termine;
    }
    if (select.isEmpty())
        rifiuta(QStringLiteral("Attenzione: nessun campo da mostrare"));

    QString from = origine + QStringLiteral(" XX");
    for (const Join& j : joins) {
        if (j.on.isEmpty())
            rifiuta(QStringLiteral("Attenzione: manca il campo di collegamento della tabella ") + traVirgolette(j.tabella));
        from += (j.destra ? QStringLiteral(" RIGHT JOIN ") : QStringLiteral(" LEFT JOIN ")) + quotedIdentifier(j.tabella) +
            QLatin1Char(' ') + j.alias + QStringLiteral(" ON (") + j.on.join(QStringLiteral(") AND (")) + QLatin1Char(')');
    }
    istruzione.sql = QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + from;
    if (!where.isEmpty())
        istruzione.sql += QStringLiteral(" WHERE (") + where.join(QStringLiteral(") AND (")) + QLatin1Char(')');
    if (aggregati && !daRaggruppare.empty()) {
        QStringList posizioni;
        for (int p : daRaggruppare)
            posizioni << QString::number(p);
        istruzione.sql += QStringLiteral(" GROUP BY ") + posizioni.join(QStringLiteral(", "));
        istruzione.raggruppata = true;
    }
    istruzione.colonne = static_cast<int>(select.size());
    riscriviProgressiveEIntere(istruzione, voci);
    return istruzione;
}

// ---- history ----------------------------------------------------------------------

void TIBFQuerForm::CreaTabelleStorico()
{
    db::Transaction ddl(archivio_);
    ddl.start();
    const bool stoint = db::catalog::relationExists(ddl, QStringLiteral("STOINT"));
    const bool stoasp = db::catalog::relationExists(ddl, QStringLiteral("STOASP"));
    if (!stoint)
        db::Query::executeImmediate(ddl, QStringLiteral("CREATE TABLE STOINT (CODICE1 INTEGER NOT NULL, CODICE2 FLOAT NOT NULL, "
                                                        "NUMERO INTEGER NOT NULL, NOME VARCHAR(27), MOSTRA INTEGER, CONDIZIONE "
                                                        "VARCHAR(255), CONSTRAINT STOINT_CHIAVEPRIMARIA PRIMARY KEY (CODICE1, "
                                                        "CODICE2, NUMERO))"));
    if (!stoasp)
        db::Query::executeImmediate(ddl, QStringLiteral("CREATE TABLE STOASP (CODICE1 INTEGER NOT NULL, CODICE2 FLOAT NOT NULL, "
                                                        "NCAMPO INTEGER NOT NULL, NOMECAMPO VARCHAR(27), DIM INTEGER, VIS INTEGER, "
                                                        "POS INTEGER, RAGGRUPPA INTEGER, CONSTRAINT STOASP_CHIAVEPRIMARIA PRIMARY "
                                                        "KEY (CODICE1, CODICE2, NCAMPO))"));
    if (!db::catalog::relationExists(ddl, QStringLiteral("STOBLOC")))
        db::Query::executeImmediate(ddl, QStringLiteral("CREATE TABLE STOBLOC (CODICE1 INTEGER NOT NULL, CODICE2 FLOAT NOT NULL, "
                                                        "CONSTRAINT STOBLOC_CHIAVEPRIMARIA PRIMARY KEY (CODICE1, CODICE2))"));
    ddl.commit();
}

void TIBFQuerForm::SalvaQuerySuStorico(int codice1, double codice2, const TabellaCondizioni& condizioni)
{
    CreaTabelleStorico();
    // Checked before anything is deleted: a condition longer than the CONDIZIONE column is refused
    // whole, since a shortened one would be a different filter.
    for (const RigaCondizione& riga : condizioni) {
        if (riga.Condizione.size() > 255)
            throw ErroreOperazione(QStringLiteral("Attenzione: la condizione della riga %1 supera i 255 caratteri dello storico")
                                       .arg(riga.Numero));
    }
    db::Transaction scrittura(archivio_);
    scrittura.start();
    try {
        // Saving replaces what the pair of codes held. Old rows must go first, both because the
        // new query may have fewer and because the same numbers would break the primary key.
        db::Query::exec(scrittura, QStringLiteral("DELETE FROM STOINT WHERE CODICE1 = :A AND CODICE2 = :B"),
                        {{QStringLiteral("A"), int64_t(codice1)}, {QStringLiteral("B"), codice2}});
        db::Query inserisci(scrittura, QStringLiteral("INSERT INTO STOINT (CODICE1, CODICE2, NUMERO, NOME, MOSTRA, CONDIZIONE) "
                                                      "VALUES (:A, :B, :N, :NOME, :M, :C)"));
        for (const RigaCondizione& riga : condizioni) {
            inserisci.setParam(QStringLiteral("A"), int64_t(codice1));
            inserisci.setParam(QStringLiteral("B"), codice2);
            inserisci.setParam(QStringLiteral("N"), int64_t(riga.Numero));
            inserisci.setParam(QStringLiteral("NOME"), riga.Nome.left(27));
            inserisci.setParam(QStringLiteral("M"), int64_t(riga.Mostra));
            inserisci.setParam(QStringLiteral("C"), db::textOrNull(riga.Condizione));
            inserisci.execute();
        }
        scrittura.commit();
    } catch (const db::DbError&) {
        // Undoes the delete as well, so a failed save leaves the previously stored query in place;
        // the error still reaches the caller.
        scrittura.rollback();
        throw;
    }
}

void TIBFQuerForm::EliminaQueryDaStorico(int codice1, double codice2)
{
    // Makes sure the DELETE finds its table even if nothing was ever saved. Codes without rows are
    // not an error.
    CreaTabelleStorico();
    db::Transaction scrittura(archivio_);
    scrittura.start();
    // Removes the conditions alone; a layout stored in STOASP under the same codes stays.
    db::Query::exec(scrittura, QStringLiteral("DELETE FROM STOINT WHERE CODICE1 = :A AND CODICE2 = :B"),
                    {{QStringLiteral("A"), int64_t(codice1)}, {QStringLiteral("B"), codice2}});
    scrittura.commit();
}

bool TIBFQuerForm::QueryBloccata(int codice1, double codice2)
{
    auto lettura = db::Transaction::startReadOnly(archivio_);
    if (!db::catalog::relationExists(*lettura, QStringLiteral("STOBLOC")))
        return false;
    return db::Query::selectValue(*lettura, QStringLiteral("SELECT COUNT(*) FROM STOBLOC WHERE CODICE1 = :A AND CODICE2 = :B"),
                                  {{QStringLiteral("A"), int64_t(codice1)}, {QStringLiteral("B"), codice2}})
               .toInt() > 0;
}

void TIBFQuerForm::BloccaQuery(int codice1, double codice2, bool bloccata)
{
    CreaTabelleStorico();
    db::Transaction scrittura(archivio_);
    scrittura.start();
    db::Query::exec(scrittura, QStringLiteral("DELETE FROM STOBLOC WHERE CODICE1 = :A AND CODICE2 = :B"),
                    {{QStringLiteral("A"), int64_t(codice1)}, {QStringLiteral("B"), codice2}});
    if (bloccata)
        db::Query::exec(scrittura, QStringLiteral("INSERT INTO STOBLOC (CODICE1, CODICE2) VALUES (:A, :B)"),
                        {{QStringLiteral("A"), int64_t(codice1)}, {QStringLiteral("B"), codice2}});
    scrittura.commit();
}

std::optional<TabellaCondizioni> TIBFQuerForm::RecuperaCondizione(int codice1, double codice2)
{
    auto lettura = db::Transaction::startReadOnly(archivio_);
    // A read does not create the table; its absence just means nothing was saved.
    if (!db::catalog::relationExists(*lettura, QStringLiteral("STOINT")))
        return std::nullopt;
    db::Query righe(*lettura, QStringLiteral("SELECT NUMERO, NOME, MOSTRA, CONDIZIONE FROM STOINT WHERE CODICE1 = :A AND "
                                             "CODICE2 = :B ORDER BY NUMERO"));
    righe.setParam(QStringLiteral("A"), int64_t(codice1));
    righe.setParam(QStringLiteral("B"), codice2);
    righe.execute();
    TabellaCondizioni condizioni;
    while (righe.next())
        condizioni.push_back({righe.field(0).asInt(), righe.field(1).asString(), righe.field(2).asInt(), righe.field(3).asString()});
    // A query saved with no rows cannot be told from one never saved: both give nothing.
    if (condizioni.empty())
        return std::nullopt;
    return condizioni;
}

void TIBFQuerForm::SalvaAspettoSuStorico(int codice1, double codice2, const std::vector<ColonnaRisultato>& colonne)
{
    CreaTabelleStorico();
    db::Transaction scrittura(archivio_);
    scrittura.start();
    try {
        // Same scheme as for the queries: delete and insert share one transaction, so the old
        // layout survives a failure.
        db::Query::exec(scrittura, QStringLiteral("DELETE FROM STOASP WHERE CODICE1 = :A AND CODICE2 = :B"),
                        {{QStringLiteral("A"), int64_t(codice1)}, {QStringLiteral("B"), codice2}});
        db::Query inserisci(scrittura, QStringLiteral("INSERT INTO STOASP (CODICE1, CODICE2, NCAMPO, NOMECAMPO, DIM, VIS, POS, "
                                                      "RAGGRUPPA) VALUES (:A, :B, :N, :NOME, :D, :V, :P, :R)"));
        // NCAMPO records the order of the vector, from 1, and keeps the primary key unique. It is
        // separate from posizione, which is stored as the caller gives it.
        int numero = 0;
        for (const ColonnaRisultato& c : colonne) {
            inserisci.setParam(QStringLiteral("A"), int64_t(codice1));
            inserisci.setParam(QStringLiteral("B"), codice2);
            inserisci.setParam(QStringLiteral("N"), int64_t(++numero));
            inserisci.setParam(QStringLiteral("NOME"), c.nome.left(27));
            inserisci.setParam(QStringLiteral("D"), int64_t(c.larghezza));
            inserisci.setParam(QStringLiteral("V"), int64_t(c.visibile ? 1 : 0));
            inserisci.setParam(QStringLiteral("P"), int64_t(c.posizione));
            inserisci.setParam(QStringLiteral("R"), int64_t(c.raggruppa ? 1 : 0));
            inserisci.execute();
        }
        scrittura.commit();
    } catch (const db::DbError&) {
        scrittura.rollback();
        throw;
    }
}

// An empty result stands for both a missing table and codes with no layout. Columns come back in
// the order they were saved, through NCAMPO, not sorted by posizione.
std::vector<ColonnaRisultato> TIBFQuerForm::RecuperaAspettodaStorico(int codice1, double codice2)
{
    std::vector<ColonnaRisultato> colonne;
    auto lettura = db::Transaction::startReadOnly(archivio_);
    if (!db::catalog::relationExists(*lettura, QStringLiteral("STOASP")))
        return colonne;
    db::Query righe(*lettura, QStringLiteral("SELECT NOMECAMPO, DIM, VIS, POS, RAGGRUPPA FROM STOASP WHERE CODICE1 = :A AND "
                                             "CODICE2 = :B ORDER BY NCAMPO"));
    righe.setParam(QStringLiteral("A"), int64_t(codice1));
    righe.setParam(QStringLiteral("B"), codice2);
    righe.execute();
    while (righe.next())
        colonne.push_back({righe.field(0).asString(), righe.field(1).asInt(), righe.field(2).asInt() != 0, righe.field(3).asInt(),
                           righe.field(4).asInt() != 0});
    return colonne;
}

} // namespace query
