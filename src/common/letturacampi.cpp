#include "common/letturacampi.h"

#include <cmath>

std::optional<QDate> leggiData(const QString& testo)
{
    const QString t = testo.trimmed();
    for (const char* formato : {"dd/MM/yyyy", "d/M/yyyy", "dd/MM/yy", "d/M/yy"}) {
        QDate data = QDate::fromString(t, QString::fromLatin1(formato));
        if (data.isValid()) {
            if (QString::fromLatin1(formato).endsWith(QLatin1String("/yy")) && data.year() < 1950)
                data = data.addYears(100);
            return data;
        }
    }
    return std::nullopt;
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
    return leggiDecimale(QString(testo).remove(QLatin1Char('.')));
}
