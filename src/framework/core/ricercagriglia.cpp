#include "framework/core/ricercagriglia.h"

#include "common/sqltext.h"

namespace {

const QString kTesto = QStringLiteral("RICERCA_TESTO");
const QString kDal = QStringLiteral("RICERCA_DAL");
const QString kAl = QStringLiteral("RICERCA_AL");

// The longest text a search compares: what a text column can hold. A
// longer one cannot stand in any column.
constexpr int kLunghezzaMassima = 8191;
const QString kNessunaRiga = QStringLiteral("(1 = 0)");

// The searched text as a parameter of its own size, whatever the size of the
// column it is compared with.
QString parametroTesto()
{
    return QStringLiteral("CAST(:%1 AS VARCHAR(%2))").arg(kTesto).arg(kLunghezzaMassima);
}

// Typed text as the archive stores it: apostrophes as acute accents.
QString testoCercato(const QString& testo)
{
    return sqltext::acuteForApostrophes(testo);
}

QString congiunzione(const QString& base)
{
    return ricercagriglia::haWhere(base) ? QStringLiteral(" AND") : QStringLiteral(" WHERE");
}

bool maiuscolo(const CampoRicerca& campo, const CriterioRicerca& criterio)
{
    return criterio.upper && campo.tipo == CampoRicerca::Tipo::Testo;
}

QString literal(const db::ParamValue& value)
{
    if (std::holds_alternative<QDate>(value))
        return QLatin1Char('\'') + std::get<QDate>(value).toString(QStringLiteral("MM/dd/yyyy")) + QLatin1Char('\'');
    if (std::holds_alternative<QString>(value)) {
        QString text = std::get<QString>(value);
        text.replace(QLatin1Char('\''), QStringLiteral("''"));
        return QLatin1Char('\'') + text + QLatin1Char('\'');
    }
    if (std::holds_alternative<int64_t>(value))
        return QString::number(std::get<int64_t>(value));
    return QStringLiteral("NULL");
}

} // namespace

QString IstruzioneGriglia::testo() const
{
    QString result = sql;
    for (const auto& [nome, valore] : parametri) {
        result.replace(QStringLiteral("CAST(:%1 AS VARCHAR(%2))").arg(nome).arg(kLunghezzaMassima), literal(valore));
        result.replace(QLatin1Char(':') + nome, literal(valore));
    }
    return result;
}

namespace ricercagriglia {

std::vector<int> posizioniParole(const QString& sql, const QStringList& parole)
{
    std::vector<QString> cercate;
    cercate.reserve(static_cast<size_t>(parole.size()));
    std::vector<int> posizioni(static_cast<size_t>(parole.size()), -1);
    int mancanti = 0;
    for (const QString& parola : parole) {
        cercate.push_back(parola.toUpper());
        mancanti += parola.isEmpty() ? 0 : 1;
    }
    const int fine = static_cast<int>(sql.size());
    auto separatore = [&sql, fine](int i) {
        return i < 0 || i >= fine || !(sql[i].isLetterOrNumber() || sql[i] == QLatin1Char('_'));
    };
    // compared a character at a time, so that the position is the text's own
    auto comincia = [&sql, fine](int i, const QString& cercata) {
        const int n = static_cast<int>(cercata.size());
        if (i + n > fine)
            return false;
        for (int k = 0; k < n; ++k)
            if (sql[i + k].toUpper() != cercata[k])
                return false;
        return true;
    };
    int depth = 0;
    bool quoted = false;
    for (int i = 0; i < fine && mancanti > 0; ++i) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
        } else if (quoted) {
            continue;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            --depth;
        } else if (depth == 0 && separatore(i - 1)) {
            for (size_t k = 0; k < cercate.size(); ++k) {
                const QString& cercata = cercate[k];
                if (posizioni[k] < 0 && !cercata.isEmpty() && comincia(i, cercata)
                    && separatore(i + static_cast<int>(cercata.size()))) {
                    posizioni[k] = i;
                    --mancanti;
                }
            }
        }
    }
    return posizioni;
}

int posizioneParola(const QString& sql, const QString& parola)
{
    return posizioniParole(sql, {parola}).front();
}

bool haWhere(const QString& sql)
{
    return posizioneParola(sql, QStringLiteral("WHERE")) >= 0;
}

IstruzioneGriglia suCampo(const QString& base, const CampoRicerca& campo, const CriterioRicerca& criterio)
{
    IstruzioneGriglia istruzione;
    QString condizione;
    if (campo.tipo == CampoRicerca::Tipo::Data) {
        condizione = QStringLiteral("(%1 >= :%2)").arg(campo.espressione, kDal);
        istruzione.parametri.push_back({kDal, criterio.dal});
        if (criterio.al.isValid()) {
            condizione += QStringLiteral("AND(%1 <= :%2)").arg(campo.espressione, kAl);
            istruzione.parametri.push_back({kAl, criterio.al});
        }
    } else if (criterio.testo.size() > kLunghezzaMassima) {
        condizione = kNessunaRiga;
    } else {
        const bool upper = maiuscolo(campo, criterio);
        const QString expr = upper ? QStringLiteral("UPPER(%1)").arg(campo.espressione) : campo.espressione;
        const QString valore = testoCercato(upper ? criterio.testo.toUpper() : criterio.testo);
        // a number is compared as a number; text patterns take text
        const QString parametro = campo.tipo == CampoRicerca::Tipo::Numero && criterio.tipo == TipoRicerca::MaggioreUguale
            ? QLatin1Char(':') + kTesto
            : parametroTesto();
        switch (criterio.tipo) {
        case TipoRicerca::MaggioreUguale:
            condizione = QStringLiteral("(%1 >= %2)").arg(expr, parametro);
            istruzione.parametri.push_back({kTesto, valore});
            break;
        case TipoRicerca::Contiene:
            condizione = QStringLiteral("(%1 LIKE %2)").arg(expr, parametro);
            istruzione.parametri.push_back({kTesto, QLatin1Char('%') + valore + QLatin1Char('%')});
            break;
        case TipoRicerca::IniziaCon:
            condizione = QStringLiteral("(%1 LIKE %2)").arg(expr, parametro);
            istruzione.parametri.push_back({kTesto, valore + QLatin1Char('%')});
            break;
        }
    }
    istruzione.sql = base + congiunzione(base) + QLatin1Char(' ') + condizione;
    return istruzione;
}

IstruzioneGriglia suTuttiICampi(const QString& base, const QStringList& origini, const QString& testo)
{
    IstruzioneGriglia istruzione;
    if (origini.isEmpty()) {
        istruzione.sql = base;
        return istruzione;
    }
    if (testo.size() > kLunghezzaMassima) {
        istruzione.sql = base + congiunzione(base) + kNessunaRiga;
        return istruzione;
    }
    QString condizioni;
    for (int i = 0; i < origini.size(); ++i)
        condizioni += QStringLiteral("%1(%2 CONTAINING %3)").arg(i == 0 ? QString() : QStringLiteral("OR"), origini[i], parametroTesto());
    istruzione.sql = base + congiunzione(base) + QStringLiteral("(") + condizioni + QStringLiteral(")");
    istruzione.parametri.push_back({kTesto, testoCercato(testo.toUpper())});
    return istruzione;
}

QString ordine(const CampoRicerca& campo, const CriterioRicerca& criterio)
{
    if (criterio.ordine == OrdineRicerca::Nessuno)
        return {};
    const QString expr = maiuscolo(campo, criterio) && campo.tipo != CampoRicerca::Tipo::Data
        ? QStringLiteral("UPPER(%1)").arg(campo.espressione)
        : campo.espressione;
    return QStringLiteral("ORDER BY ") + expr
        + (criterio.ordine == OrdineRicerca::Decrescente ? QStringLiteral(" DESC") : QString());
}

} // namespace ricercagriglia
