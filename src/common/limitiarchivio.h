#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include <QDate>

// What the archive can keep and add up without losing a cent: amounts are
// doubles, exact to the cent up to far beyond this bound, whose sums stay
// finite; whole numbers are 32-bit columns; dates stop at 31/12/9999.
namespace limitiarchivio {

inline constexpr double kImportoMassimo = 999999999999.99;

inline bool importoAmmesso(double importo)
{
    return std::isfinite(importo) && std::fabs(importo) <= kImportoMassimo;
}

// A double that is a whole number within a 32-bit column.
inline bool interoAmmesso(double valore)
{
    return std::isfinite(valore) && valore == std::trunc(valore)
        && valore >= static_cast<double>(std::numeric_limits<int32_t>::min())
        && valore <= static_cast<double>(std::numeric_limits<int32_t>::max());
}

inline QDate ultimaData()
{
    return QDate(9999, 12, 31);
}

} // namespace limitiarchivio
