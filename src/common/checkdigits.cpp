/*
 * Computes check characters by weighted sums for VAT numbers and control letters, and by a running
 * remainder modulo 97 for IBANs.
 */
#include "common/checkdigits.h"

#include <array>

namespace checkdigits {

namespace {

// Values of the characters in odd positions (1-based) for the control letter.
constexpr std::array<int, 26> kOddValues = {1,  0,  5,  7,  9,  13, 15, 17, 19, 21, 2,  4,  18,
                                            20, 11, 3,  6,  8,  12, 14, 16, 10, 22, 25, 24, 23};

// Digits and letters share one scale: '0' and 'A' both give 0, '9' and 'J' both give 9.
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
        // The index starts at 0, so these are the even positions. A doubled 7 gives 14, then 5,
        // the sum of its digits.
        if (i % 2 == 1) {
            digit *= 2;
            if (digit > 9)
                digit -= 9;
        }
        sum += digit;
    }
    // The outer modulo turns 10 into 0 when the sum is a multiple of ten.
    return QChar(u'0' + (10 - sum % 10) % 10);
}

QChar controlLetter(const QString& characters)
{
    int sum = 0;
    for (int i = 0; i < characters.size(); ++i) {
        const int value = ordinal(characters[i]);
        // A skipped character still takes up its position, so the odd and even weights after it do
        // not shift.
        if (value < 0 || value > 25)
            continue;
        sum += (i % 2 == 0) ? kOddValues[value] : value;
    }
    return QChar(u'A' + sum % 26);
}

std::optional<int> ibanRemainder(const QString& iban)
{
    const QString rearranged = iban.mid(4) + iban.left(4);
    int remainder = 0;
    for (const QChar c : rearranged) {
        if (c >= u'0' && c <= u'9') {
            // Reducing at each step keeps the number small whatever the length.
            remainder = (remainder * 10 + (c.unicode() - u'0')) % 97;
        } else if (c >= u'A' && c <= u'Z') {
            const int value = c.unicode() - u'A' + 10;
            remainder = (remainder * 100 + value) % 97;
        } else {
            return std::nullopt;
        }
    }
    return remainder;
}

QString iban(const QString& country, const QString& bban)
{
    const int remainder = ibanRemainder(country.toUpper() + QStringLiteral("00") + bban.toUpper()).value_or(0);
    // The remainder was taken with "00" as check digits: 90 gives "08", padded to two places.
    return QStringLiteral("%1").arg(98 - remainder, 2, 10, QChar(u'0'));
}

} // namespace checkdigits
