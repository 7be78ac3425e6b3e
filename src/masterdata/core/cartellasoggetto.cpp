#include "masterdata/core/cartellasoggetto.h"

#include <QDir>

namespace cartellasoggetto {

namespace {

QString codiceRiempito(const QString& codice)
{
    return codice.trimmed().leftJustified(10, QLatin1Char('_'));
}

} // namespace

QString nome(const QString& codice, const QString& ragioneSociale)
{
    QString pulito;
    for (const QChar c : ragioneSociale)
        pulito += c.isLetterOrNumber() ? c : QLatin1Char(' ');
    return codiceRiempito(codice) + pulito.simplified();
}

std::optional<QString> trovaOCrea(const QString& base, const QString& codice, const QString& ragioneSociale, QString* errore)
{
    const QDir cartellaBase(base);
    const QString prefisso = codiceRiempito(codice);
    const QStringList esistenti = cartellaBase.entryList({prefisso + QLatin1Char('*')}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& esistente : esistenti)
        if (esistente.startsWith(prefisso))
            return cartellaBase.filePath(esistente);
    const QString percorso = cartellaBase.filePath(nome(codice, ragioneSociale));
    if (!QDir().mkpath(percorso)) {
        if (errore)
            *errore = QStringLiteral("Fallita creazione directory \"%1\"").arg(percorso);
        return std::nullopt;
    }
    return percorso;
}

} // namespace cartellasoggetto
