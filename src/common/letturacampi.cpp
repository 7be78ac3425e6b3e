/*
 * Turns typed text into dates and numbers, returning nullopt instead of a default when the text
 * does not fit. Dates take two steps: partiData splits the text into day, month and year, then
 * dataValida checks them against the calendar. The two date readers differ only in what they do
 * with missing parts: one refuses a missing year, the other fills in from the day it is given.
 */
#include "common/letturacampi.h"

#include <cmath>

#include <QStringList>

namespace {

// Day, month and year as typed; 0 where a part was not typed.
struct PartiData {
    int giorno = 0;
    int mese = 0;
    int anno = 0;
};

// 50 to 99 fall in the 1900s, 0 to 49 in the 2000s: 49 gives 2049, 50 gives 1950.
int annoDaDueCifre(int anno)
{
    return anno >= 50 ? 1900 + anno : 2000 + anno;
}

// Checks each character because toInt alone would also accept a sign.
std::optional<int> numero(const QString& cifre, int minimo, int massimo)
{
    if (cifre.size() < minimo || cifre.size() > massimo)
        return std::nullopt;
    for (const QChar c : cifre)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    return cifre.toInt();
}

// "5", "05/", "5/3", "05/03/26", "5/3/2026", "0503", "050326", "05032026";
// ".", "-" stand for "/".
std::optional<PartiData> partiData(const QString& testo)
{
    QString t = testo.trimmed();
    t.replace(u'.', u'/').replace(u'-', u'/');
    // One closing separator is forgiven, so "05/" reads as "05"; "5/3/2026/" has three, keeps its
    // last one and is refused for having four parts.
    if (t.endsWith(u'/') && t.count(u'/') <= 2)
        t.chop(1);
    QStringList parti = t.split(u'/');
    if (parti.size() == 1 && parti[0].size() > 2) {
        const QString cifre = parti[0];
        // Digits without separators are cut by position: "050326" gives 05, 03 and 26.
        if (cifre.size() != 4 && cifre.size() != 6 && cifre.size() != 8)
            return std::nullopt;
        parti = {cifre.left(2), cifre.mid(2, 2)};
        if (cifre.size() > 4)
            parti << cifre.mid(4);
    }
    if (parti.size() > 3)
        return std::nullopt;
    PartiData risultato;
    const std::optional<int> giorno = numero(parti[0], 1, 2);
    if (!giorno)
        return std::nullopt;
    risultato.giorno = *giorno;
    if (parti.size() > 1) {
        const std::optional<int> mese = numero(parti[1], 1, 2);
        if (!mese)
            return std::nullopt;
        risultato.mese = *mese;
    }
    if (parti.size() > 2) {
        const QString& anno = parti[2];
        // Keeps out three-digit years, which the 2 to 4 range below would let through.
        if (anno.size() != 2 && anno.size() != 4)
            return std::nullopt;
        const std::optional<int> valore = numero(anno, 2, 4);
        if (!valore)
            return std::nullopt;
        risultato.anno = anno.size() == 2 ? annoDaDueCifre(*valore) : *valore;
    }
    return risultato;
}

std::optional<QDate> dataValida(int anno, int mese, int giorno)
{
    const QDate data(anno, mese, giorno);
    return data.isValid() ? std::optional<QDate>(data) : std::nullopt;
}

} // namespace

std::optional<QDate> leggiData(const QString& testo)
{
    const std::optional<PartiData> parti = partiData(testo);
    if (!parti || parti->anno == 0)
        return std::nullopt;
    return dataValida(parti->anno, parti->mese, parti->giorno);
}

std::optional<QDate> leggiDataDigitata(const QString& testo, const QDate& oggi)
{
    const std::optional<PartiData> parti = partiData(testo);
    if (!parti)
        return std::nullopt;
    // With today in March 2026, "5" gives 5 March 2026. A day the filled-in month lacks is
    // refused, not moved.
    return dataValida(parti->anno ? parti->anno : oggi.year(), parti->mese ? parti->mese : oggi.month(),
                      parti->giorno);
}

std::optional<double> leggiDecimale(const QString& testo)
{
    QString t = testo.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double valore = t.toDouble(&ok);
    if (!ok || !std::isfinite(valore))
        return std::nullopt;
    return valore;
}

std::optional<int64_t> leggiIntero(const QString& testo)
{
    bool ok = false;
    const qlonglong valore = testo.trimmed().toLongLong(&ok);
    return ok ? std::optional<int64_t>(valore) : std::nullopt;
}

std::optional<double> leggiImporto(const QString& testo)
{
    // Points count as thousands separators and are dropped: "1.234,50" gives 1234.5, and "12.50"
    // gives 1250.
    return leggiDecimale(QString(testo).remove(QLatin1Char('.')));
}
