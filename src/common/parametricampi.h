#pragma once

#include "common/letturacampi.h"
#include "common/sqltext.h"
#include "db/query.h"

// What the operator typed in a field, as the value of a statement's
// parameter: NULL when the field is empty or not of its kind.

// A text, trimmed, stored with the suite's acute accents for apostrophes.
inline db::ParamValue testoONull(const QString& testo)
{
    return db::textOrNull(sqltext::acuteForApostrophes(testo.trimmed()));
}

inline db::ParamValue interoONull(const QString& testo)
{
    const std::optional<int64_t> valore = leggiIntero(testo);
    return valore ? db::ParamValue(*valore) : db::nullValue();
}

inline db::ParamValue decimaleONull(const QString& testo)
{
    const std::optional<double> valore = leggiDecimale(testo);
    return valore ? db::ParamValue(*valore) : db::nullValue();
}

inline db::ParamValue dataONull(const QString& testo)
{
    const std::optional<QDate> valore = leggiData(testo);
    return valore ? db::ParamValue(*valore) : db::nullValue();
}
