#pragma once

#include <optional>

#include <QString>

// The IBAN window's check: the IBAN against the length of its country and
// the positions of the bank code, branch code and national check character.
struct IbanCountry {
    const char* code;
    int length;
    int bankFrom, bankTo;        // 1-based positions, 0 when none
    int branchFrom, branchTo;
    int checkPosition;
};

// The countries the window knows: the 68 of the original table and those
// that joined the IBAN registry later.
std::optional<IbanCountry> ibanCountry(const QString& code);

struct IbanParts {
    QString abi;  // bank code
    QString cab;  // branch code
    QString cin;  // national check character
};

struct IbanWindowCheck {
    enum class Outcome { Empty, Refused, Valid };
    Outcome outcome = Outcome::Empty;
    QString iban;     // the text without blanks
    QString message;  // the warning of a refused IBAN
    IbanParts parts;  // derived from a valid IBAN
};

// Steps up to the derivation of the parts; the window adds the question
// about the fields already filled.
IbanWindowCheck VerificaIBANFinestra(const QString& fieldText);
// Cuts the bank code, branch code and check character out of an IBAN.
IbanParts ScomponiIBAN(const QString& iban, const IbanCountry& country);
