#pragma once

#include <optional>

#include <QChar>
#include <QString>

// Check characters of the Italian identification numbers and of IBANs.
namespace checkdigits {

// Last digit of a VAT number from its first ten digits.
QChar partitaIva(const QString& firstTenDigits);
// The control letter of a tax code, or of an Italian bank CIN, from the
// characters it covers (15 for a tax code; ABI + CAB + account for a CIN).
QChar controlLetter(const QString& characters);
// The two IBAN check digits for a country and its BBAN.
QString iban(const QString& country, const QString& bban);

// ISO 7064 MOD 97-10 over an IBAN: the first four characters moved to the
// end, capital letters counted as two digits (A = 10 ... Z = 35). Nothing
// when a character is neither a digit nor a capital letter. A valid IBAN
// gives 1.
std::optional<int> ibanRemainder(const QString& iban);

} // namespace checkdigits
