#include "common/formatoitaliano.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace formato_italiano {

QString data(const QDate& data)
{
    if (!data.isValid())
        return {};
    int anno = 0;
    int mese = 0;
    int giorno = 0;
    data.getDate(&anno, &mese, &giorno);   // one calendar conversion for the three
    if (anno < 0 || anno > 9999)
        return data.toString(QStringLiteral("dd/MM/yyyy"));
    const char16_t testo[10] = {
        char16_t(u'0' + giorno / 10), char16_t(u'0' + giorno % 10), u'/',
        char16_t(u'0' + mese / 10),   char16_t(u'0' + mese % 10),   u'/',
        char16_t(u'0' + anno / 1000), char16_t(u'0' + anno / 100 % 10), char16_t(u'0' + anno / 10 % 10), char16_t(u'0' + anno % 10)};
    return QString(reinterpret_cast<const QChar*>(testo), 10);
}

QString importo(double valore, int decimali)
{
    if (!std::isfinite(valore))
        return QString::number(valore);
    // what rounds to zero shows without a sign
    static constexpr double kMezzaUnita[] = {0.5, 0.05, 0.005, 0.0005, 0.00005, 0.000005, 0.0000005};
    const double mezzaUnita = decimali >= 0 && decimali < 7 ? kMezzaUnita[decimali] : 0.5 * std::pow(10.0, -decimali);
    if (std::fabs(valore) < mezzaUnita)
        valore = 0;
    // the C library's rounding of "%.*f", without its formatting machinery
    char cifre[64];
    const std::to_chars_result scritte = std::to_chars(cifre, cifre + sizeof cifre, valore, std::chars_format::fixed, decimali);
    if (scritte.ec != std::errc())
        return QString::number(valore, 'f', decimali);
    const int lunghezza = static_cast<int>(scritte.ptr - cifre);
    const char* punto = static_cast<const char*>(std::memchr(cifre, '.', static_cast<size_t>(lunghezza)));
    const int intere = punto ? static_cast<int>(punto - cifre) : lunghezza;
    const int segno = cifre[0] == '-' ? 1 : 0;
    // the digits with a dot every three and a comma for the point, written
    // once into the text
    char16_t testo[sizeof cifre + sizeof cifre / 3 + 1];
    int scritto = 0;
    for (int i = 0; i < intere; ++i) {
        if (i > segno && (intere - i) % 3 == 0)
            testo[scritto++] = u'.';
        testo[scritto++] = char16_t(cifre[i]);
    }
    if (punto) {
        testo[scritto++] = u',';
        for (int i = intere + 1; i < lunghezza; ++i)
            testo[scritto++] = char16_t(cifre[i]);
    }
    return QString(reinterpret_cast<const QChar*>(testo), scritto);
}

} // namespace formato_italiano
