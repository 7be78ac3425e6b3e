#include "common/checkdigits.h"

#include <array>

namespace checkdigits {

namespace {

// Values of the characters in odd positions (1-based) for the control letter.
constexpr std::array<int, 26> kOddValues = {1,  0,  5,  7,  9,  13, 15, 17, 19, 21, 2,  4,  18,
                                            20, 11, 3,  6,  8,  12, 14, 16, 10, 22, 25, 24, 23};

int ordinal(QChar c)
{
    if (c.isDigit())
        return c.digitValue();
    return c.toUpper().unicode() - u'A';
}

} // namespace

QChar partitaIva(const QString& firstTenDigits)
{
    int sum = 0;
    for (int i = 0; i < 10 && i < firstTenDigits.size(); ++i) {
        int digit = firstTenDigits[i].digitValue();
        if (i % 2 == 1) {
            digit *= 2;
            if (digit > 9)
                digit -= 9;
        }
        sum += digit;
    }
    return QChar(u'0' + (10 - sum % 10) % 10);
}

QChar controlLetter(const QString& characters)
{
    int sum = 0;
    for (int i = 0; i < characters.size(); ++i) {
        const int value = ordinal(characters[i]);
        if (value < 0 || value > 25)
            continue;
        sum += (i % 2 == 0) ? kOddValues[value] : value;
    }
    return QChar(u'A' + sum % 26);
}

QString iban(const QString& country, const QString& bban)
{
    const QString rearranged = bban + country + QStringLiteral("00");
    int remainder = 0;
    for (const QChar c : rearranged) {
        const QString digits = c.isDigit() ? QString(c) : QString::number(c.toUpper().unicode() - u'A' + 10);
        for (const QChar d : digits)
            remainder = (remainder * 10 + d.digitValue()) % 97;
    }
    return QStringLiteral("%1").arg(98 - remainder, 2, 10, QChar(u'0'));
}

} // namespace checkdigits
