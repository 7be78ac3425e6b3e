#include "session/core/ibancheck.h"

#include <cstring>

namespace {

constexpr IbanCountry kCountries[] = {
    {"AL", 28, 5, 7, 8, 11, 12}, {"AD", 24, 5, 8, 9, 12, 0},  {"SA", 24, 5, 6, 0, 0, 0},   {"AT", 20, 5, 9, 0, 0, 0},
    {"AZ", 28, 5, 8, 0, 0, 0},   {"BH", 22, 5, 8, 0, 0, 0},   {"BE", 16, 5, 7, 0, 0, 0},   {"BA", 20, 5, 7, 8, 10, 0},
    {"BG", 22, 5, 8, 9, 12, 0},  {"CR", 22, 5, 8, 0, 0, 0},   {"HR", 21, 5, 11, 0, 0, 0},  {"CY", 28, 5, 7, 8, 12, 0},
    {"DK", 18, 5, 8, 0, 0, 0},   {"EE", 20, 5, 6, 7, 8, 0},   {"FI", 18, 5, 10, 0, 0, 0},  {"FR", 27, 5, 9, 10, 14, 0},
    {"GE", 22, 5, 6, 0, 0, 0},   {"DE", 22, 5, 12, 0, 0, 0},  {"GI", 23, 5, 8, 0, 0, 0},   {"GR", 27, 5, 7, 8, 11, 0},
    {"GL", 18, 5, 8, 0, 0, 0},   {"IE", 22, 5, 8, 9, 14, 0},  {"IS", 26, 5, 8, 9, 10, 0},  {"FO", 18, 5, 8, 0, 0, 0},
    {"MU", 30, 5, 8, 9, 10, 0},  {"IL", 23, 5, 7, 8, 10, 0},  {"IT", 27, 6, 10, 11, 15, 5}, {"KZ", 20, 5, 7, 0, 0, 0},
    {"KW", 30, 5, 8, 0, 0, 0},   {"LV", 21, 5, 8, 0, 0, 0},   {"LB", 28, 5, 8, 0, 0, 0},   {"LI", 21, 5, 9, 0, 0, 0},
    {"LT", 20, 5, 9, 0, 0, 0},   {"LU", 20, 5, 7, 0, 0, 0},   {"MK", 19, 5, 7, 0, 0, 0},   {"MT", 31, 5, 8, 9, 13, 0},
    {"MR", 27, 5, 9, 10, 14, 0}, {"MD", 24, 5, 6, 0, 0, 0},   {"ME", 22, 5, 7, 0, 0, 0},   {"NO", 15, 5, 8, 0, 0, 0},
    {"NL", 18, 5, 8, 0, 0, 0},   {"PL", 28, 5, 7, 8, 11, 0},  {"PT", 25, 5, 12, 0, 0, 0},  {"MC", 27, 5, 9, 10, 14, 0},
    {"GB", 22, 5, 8, 9, 14, 0},  {"CZ", 24, 5, 8, 9, 14, 0},  {"DO", 28, 5, 8, 0, 0, 0},   {"SM", 27, 6, 10, 11, 15, 5},
    {"RO", 24, 5, 8, 0, 0, 0},   {"RS", 22, 5, 7, 0, 0, 0},   {"ES", 24, 5, 8, 9, 12, 0},  {"CH", 21, 5, 9, 0, 0, 0},
    {"HU", 28, 5, 7, 8, 11, 0},  {"BR", 29, 5, 12, 13, 17, 0}, {"GT", 28, 5, 8, 0, 0, 0},  {"JO", 30, 5, 8, 0, 0, 0},
    {"XK", 20, 5, 8, 0, 0, 0},   {"PK", 24, 5, 8, 0, 0, 0},   {"PS", 29, 5, 8, 0, 0, 0},   {"QA", 29, 5, 8, 0, 0, 0},
    {"SK", 24, 5, 8, 0, 0, 0},  {"SI", 19, 5, 6, 7, 9, 0},   {"SE", 24, 5, 7, 0, 0, 0},   {"TL", 23, 5, 7, 0, 0, 0},
    {"TN", 24, 5, 6, 7, 9, 0},   {"TR", 26, 5, 9, 0, 0, 0},   {"AE", 23, 5, 7, 0, 0, 0},   {"VG", 24, 5, 8, 0, 0, 0},
    // Countries that joined the IBAN registry later.
    {"UA", 29, 5, 10, 0, 0, 0},  {"VA", 22, 5, 7, 0, 0, 0},   {"SV", 28, 5, 8, 0, 0, 0},   {"EG", 29, 5, 8, 9, 12, 0},
    {"IQ", 23, 5, 8, 9, 11, 0},  {"LY", 25, 5, 7, 8, 10, 0},  {"SD", 18, 5, 6, 0, 0, 0},   {"SC", 31, 5, 10, 11, 12, 0},
    {"LC", 32, 5, 8, 0, 0, 0},   {"ST", 25, 5, 8, 9, 12, 0},  {"BI", 27, 5, 9, 10, 14, 0}, {"DJ", 27, 5, 9, 10, 14, 0},
    {"BY", 28, 5, 8, 0, 0, 0},   {"RU", 33, 5, 13, 14, 18, 0}, {"FK", 18, 5, 6, 0, 0, 0},  {"MN", 20, 5, 8, 0, 0, 0},
    {"NI", 28, 5, 8, 0, 0, 0},   {"OM", 23, 5, 7, 0, 0, 0},   {"SO", 23, 5, 8, 9, 11, 0},  {"YE", 30, 5, 8, 9, 12, 0},
};
static_assert(std::size(kCountries) == 88);

const QString kLetters = QStringLiteral("QWERTYUIOPASDFGHJKLZXCVBNM");

QString cut(const QString& text, int from, int to)
{
    return from > 0 ? text.mid(from - 1, to - from + 1) : QString();
}

// The reduction of the window: nine characters at a time, the remainder's
// text carried in front of the next piece; a piece that is not a number
// gives remainder 0.
int windowRemainder(const QString& iban)
{
    const QString rearranged = iban.mid(4) + iban.left(4);
    QString digits;
    for (const QChar c : rearranged)
        digits += kLetters.contains(c) ? QString::number(c.unicode() - 55) : QString(c);
    QString carried;
    qsizetype position = 0;
    int remainder = 0;
    while (position < digits.size()) {
        const qsizetype take = 9 - carried.size();
        const QString piece = carried + digits.mid(position, take);
        position += take;
        bool ok = false;
        const int value = piece.toInt(&ok);
        if (!ok || piece.startsWith(u'+') || piece.startsWith(u'-'))
            return 0;
        remainder = value % 97;
        carried = QString::number(remainder);
    }
    return remainder;
}

} // namespace

std::optional<IbanCountry> ibanCountry(const QString& code)
{
    for (const IbanCountry& country : kCountries) {
        if (code == QLatin1String(country.code))
            return country;
    }
    return std::nullopt;
}

IbanParts ScomponiIBAN(const QString& iban, const IbanCountry& country)
{
    return {cut(iban, country.bankFrom, country.bankTo), cut(iban, country.branchFrom, country.branchTo),
            cut(iban, country.checkPosition, country.checkPosition)};
}

IbanWindowCheck VerificaIBANFinestra(const QString& fieldText)
{
    IbanWindowCheck check;
    if (fieldText.isEmpty())
        return check;
    check.iban = fieldText;
    check.iban.remove(u' ');
    check.outcome = IbanWindowCheck::Outcome::Refused;
    const QString prefix = check.iban.left(2);
    const std::optional<IbanCountry> country = prefix.size() == 2 && kLetters.contains(prefix[0])
            && kLetters.contains(prefix[1])
        ? ibanCountry(prefix)
        : std::nullopt;
    if (!country) {
        check.message = QStringLiteral("Non riconosciuta la sigla nazione");
        return check;
    }
    if (check.iban.size() != country->length) {
        check.message = QStringLiteral("Non rispettata la lunghezza corretta (%1)").arg(country->length);
        return check;
    }
    if (windowRemainder(check.iban) != 1) {
        check.message = QStringLiteral("Codice non valido");
        return check;
    }
    check.outcome = IbanWindowCheck::Outcome::Valid;
    check.parts = ScomponiIBAN(check.iban, *country);
    return check;
}
