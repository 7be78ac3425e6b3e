// A condition or a calculated column typed in the query window.
#include <cstddef>
#include <cstdint>

#include "query/espressionequery.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t quanti)
{
    static const query::ColonneQuery colonne = [] {
        query::ColonneQuery c;
        c.aggiungi(QStringLiteral("XX"), QStringLiteral("RAGSOC"), db::ColumnKind::Text);
        c.aggiungi(QStringLiteral("XX"), QStringLiteral("IMPORTO"), db::ColumnKind::Float);
        c.aggiungi(QStringLiteral("XX"), QStringLiteral("DATA"), db::ColumnKind::Date);
        c.aggiungi(QStringLiteral("B"), QStringLiteral("CODICE"), db::ColumnKind::Integer);
        return c;
    }();
    const QString testo = QString::fromUtf8(reinterpret_cast<const char*>(dati), static_cast<qsizetype>(quanti));
    query::TraduttoreEspressione traduttore(colonne);
    for (bool comeCondizione : {true, false}) {
        try {
            const query::Frammento f = comeCondizione ? traduttore.condizione(testo) : traduttore.valore(testo);
            // what reaches the statement holds no text of the operator's
            if (f.sql.contains(QLatin1Char('\'')) || f.sql.contains(QLatin1Char(';')) || f.sql.contains(QLatin1String("--")))
                __builtin_trap();
        } catch (const query::ErroreEspressione&) {
        }
    }
    // the calculated columns' words are found among the tokens, and the
    // text after CALC is a part of the condition
    const std::optional<QString> calc = query::testoDopoParola(testo, QStringLiteral("CALC"));
    if (calc && calc->size() > testo.size())
        __builtin_trap();
    (void)query::contieneParola(testo, QStringLiteral("EXTRACT"));
    return 0;
}
