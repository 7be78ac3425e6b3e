#include "session/core/verifiche.h"

#include "common/checkdigits.h"

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isCapital(QChar c)
{
    return c >= u'A' && c <= u'Z';
}

bool validOfficeCode(const QString& code)
{
    return (code >= QLatin1String("001") && code <= QLatin1String("100")) || code == QLatin1String("120")
        || code == QLatin1String("121") || code == QLatin1String("888") || code == QLatin1String("999");
}

} // namespace

Verifica VerificaPartitaIva(const QString& testo)
{
    if (testo.size() != 11)
        return {false, QStringLiteral("Errore: la partita iva ha lunghezza diversa da 11 caratteri")};
    QString message;
    for (const QChar c : testo) {
        if (!isDigit(c))
            message = QStringLiteral("Errore: il carattere '") + c + QStringLiteral("' non è corretto nella partita iva.");
    }
    if (!message.isEmpty())
        return {false, message};
    if (checkdigits::partitaIva(testo.left(10)) != testo[10])
        return {false, QStringLiteral("Errore: c'è una cifra errata nella partita iva")};
    if (!validOfficeCode(testo.mid(7, 3)))
        return {false, QStringLiteral("C'è un errore nelle ultime quattro cifre della partita iva")};
    if (testo.left(7) == QLatin1String("0000000"))
        return {false, QStringLiteral("Errore: verificare le cifre della partita iva")};
    return {true, QStringLiteral("OK")};
}

Verifica VerificaCodiceFiscale(const QString& testo)
{
    if (testo.size() != 16)
        return {false, QStringLiteral("Errore: il codice fiscale ha lunghezza diversa da 16 caratteri")};
    QString message;
    for (const QChar c : testo.left(15)) {
        if (!isDigit(c) && !isCapital(c))
            message = QStringLiteral("Errore: nel codice fiscale il carattere '") + c + QStringLiteral("' è errato");
    }
    if (!message.isEmpty())
        return {false, message};
    if (checkdigits::controlLetter(testo.left(15)) != testo[15])
        return {false, QStringLiteral("Errore: c'è un carattere errato nel codice fiscale")};
    return {true, QStringLiteral("OK")};
}

Verifica VerificaCodiceFiscaleSoggetto(const QString& testo)
{
    const Verifica personale = VerificaCodiceFiscale(testo);
    return personale.valida || !VerificaPartitaIva(testo).valida ? personale : Verifica{true, QStringLiteral("OK")};
}

QString VerificaIBAN(const QString& testo)
{
    QString iban = testo;
    for (QChar& c : iban) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
    }
    if (iban.size() < 5)
        return QStringLiteral("Codice IBAN errato: la lunghezza minima è di 5 caratteri");
    for (const QChar c : iban) {
        if (!isDigit(c) && !isCapital(c))
            return QStringLiteral("Codice IBAN errato: il carattere \"") + c + QStringLiteral("\" non èvalido");
    }
    if (!isCapital(iban[0]) || !isCapital(iban[1]))
        return QStringLiteral("Codice IBAN errato: i primi 2 caratteri devono essere lettere");
    if (!isDigit(iban[2]) || !isDigit(iban[3]))
        return QStringLiteral("Codice IBAN errato: i caratteri 3 e 4 devono essere numeri");
    if (checkdigits::ibanRemainder(iban) != 1)
        return QStringLiteral("Codice IBAN errato");
    return {};
}
