/*
 * Builds the Italian text of dates and amounts with C formatting into fixed buffers, and hands
 * what does not fit them to Qt.
 */
#include "common/formatoitaliano.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace formato_italiano {

QString data(const QDate& data)
{
    if (!data.isValid())
        return {};
    char testo[16];
    const int anno = data.year();
    // The fast path returns exactly ten characters, which holds only for years of up to four
    // digits.
    if (anno < 0 || anno > 9999)
        return data.toString(QStringLiteral("dd/MM/yyyy"));
    std::snprintf(testo, sizeof testo, "%02d/%02d/%04d", data.day(), data.month(), anno);
    return QString::fromLatin1(testo, 10);
}

QString importo(double valore, int decimali)
{
    if (!std::isfinite(valore))
        return QString::number(valore);
    // what rounds to zero shows without a sign
    if (std::fabs(valore) < 0.5 * std::pow(10.0, -decimali))
        valore = 0;
    // After the zeroing above, -0.004 with 2 decimals gives "0,00", not "-0,00".
    char cifre[64];
    const int lunghezza = std::snprintf(cifre, sizeof cifre, "%.*f", decimali, valore);
    if (lunghezza <= 0 || lunghezza >= static_cast<int>(sizeof cifre))
        return QString::number(valore, 'f', decimali);
    const char* punto = static_cast<const char*>(std::memchr(cifre, '.', static_cast<size_t>(lunghezza)));
    const int intere = punto ? static_cast<int>(punto - cifre) : lunghezza;
    const int segno = cifre[0] == '-' ? 1 : 0;
    QString risultato;
    risultato.reserve(lunghezza + lunghezza / 3 + 1);
    for (int i = 0; i < intere; ++i) {
        // A point goes before each group of three counted from the right, but never right after
        // the sign: "-1234567" becomes "-1.234.567" and "-123" stays whole.
        if (i > segno && (intere - i) % 3 == 0)
            risultato += QLatin1Char('.');
        risultato += QLatin1Char(cifre[i]);
    }
    if (punto) {
        risultato += QLatin1Char(',');
        risultato += QLatin1String(punto + 1, lunghezza - intere - 1);
    }
    return risultato;
}

} // namespace formato_italiano
