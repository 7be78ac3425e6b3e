#include <gtest/gtest.h>

#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include "session/core/ibancheck.h"
#include "session/windows/ibanform.h"
#include "session/core/scriptedmessageservice.h"
#include "session/core/verifiche.h"
#include "support/qtprinters.h"

namespace {

// Input and expected outcome shared by three test suites. The message is compared in full, so it
// also fixes which step of a check answers first.
struct Case {
    const char* text;
    bool valid;
    const char* message;
};

// GoogleTest finds this by argument lookup because it sits in the namespace of Case. Failures then
// show the input text instead of the bytes of the struct.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << '"' << c.text << '"';
}

// The expected messages contain accented letters, so the literals are decoded as UTF-8 explicitly.
QString utf8(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

class PartitaIvaTest : public ::testing::TestWithParam<Case> {};

TEST_P(PartitaIvaTest, StepsInOrder)
{
    const Verifica verdict = VerificaPartitaIva(utf8(GetParam().text));
    EXPECT_EQ(verdict.valida, GetParam().valid);
    EXPECT_EQ(verdict.messaggio, utf8(GetParam().message));
}

// In 00743110157 the odd places add up to 12 and the even ones, doubled and with 9 taken off above
// 9, to 11; 23 needs 7 to reach 30, the last digit. The cases beginning with 1234567 all end in a
// correct check digit, so they differ only in digits 8 to 10: 100, 120, 121, 888 and 999 pass,
// while 000, 101 and 122 are refused. With both A and B wrong, the message names B, the later one.
INSTANTIATE_TEST_SUITE_P(
    Cases, PartitaIvaTest,
    ::testing::Values(
        Case{"00743110157", true, "OK"},
        Case{"0074311015", false, "Errore: la partita iva ha lunghezza diversa da 11 caratteri"},
        Case{"", false, "Errore: la partita iva ha lunghezza diversa da 11 caratteri"},
        Case{"00A4311015B", false, "Errore: il carattere 'B' non è corretto nella partita iva."},
        Case{"00743110158", false, "Errore: c'è una cifra errata nella partita iva"},
        Case{"00000000000", false, "C'è un errore nelle ultime quattro cifre della partita iva"},
        Case{"12345671007", true, "OK"}, Case{"12345671205", true, "OK"}, Case{"12345671213", true, "OK"},
        Case{"12345678887", true, "OK"}, Case{"12345679992", true, "OK"},
        Case{"12345671015", false, "C'è un errore nelle ultime quattro cifre della partita iva"},
        Case{"12345671221", false, "C'è un errore nelle ultime quattro cifre della partita iva"},
        Case{"12345670009", false, "C'è un errore nelle ultime quattro cifre della partita iva"},
        Case{"00000000018", false, "Errore: verificare le cifre della partita iva"}));

class CodiceFiscaleTest : public ::testing::TestWithParam<Case> {};

TEST_P(CodiceFiscaleTest, StepsInOrder)
{
    const Verifica verdict = VerificaCodiceFiscale(utf8(GetParam().text));
    EXPECT_EQ(verdict.valida, GetParam().valid);
    EXPECT_EQ(verdict.messaggio, utf8(GetParam().message));
}

// Of several wrong characters the last is named: h, not the r at the start. The sixteenth
// character has its own message, which is the same for a small letter, a digit or a wrong capital.
// A valid VAT number of 11 digits fails on length here.
INSTANTIATE_TEST_SUITE_P(
    Cases, CodiceFiscaleTest,
    ::testing::Values(
        Case{"RSSMRA80A01H501U", true, "OK"}, Case{"MRNLCU75C12F205R", true, "OK"},
        Case{"RSSMRA80A01HR0LT", true, "OK"},  // digits replaced by letters
        Case{"rssmra80a01h501U", false, "Errore: nel codice fiscale il carattere 'h' è errato"},
        Case{"RSSMRA80A01H501u", false, "Errore: c'è un carattere errato nel codice fiscale"},
        Case{"RSSMRA80A01H5019", false, "Errore: c'è un carattere errato nel codice fiscale"},
        Case{"RSSMRA80A01H501V", false, "Errore: c'è un carattere errato nel codice fiscale"},
        Case{"RSS-RA80A01H501U", false, "Errore: nel codice fiscale il carattere '-' è errato"},
        Case{"00743110157", false, "Errore: il codice fiscale ha lunghezza diversa da 16 caratteri"}));

class IbanQuickTest : public ::testing::TestWithParam<Case> {};

TEST_P(IbanQuickTest, StepsInOrder)
{
    const QString message = VerificaIBAN(utf8(GetParam().text));
    // There is no separate flag: an empty message is the sign of a valid code.
    EXPECT_EQ(message.isEmpty(), GetParam().valid);
    EXPECT_EQ(message, utf8(GetParam().message));
}

// Small letters are accepted, but blanks are not. Of several wrong characters the first is named
// here, the hyphen and not the later #, the opposite of the two checks above. IT61 differs from
// the valid code only in its check digits and so fails at the last step.
INSTANTIATE_TEST_SUITE_P(
    Cases, IbanQuickTest,
    ::testing::Values(
        Case{"IT60X0542811101000000123456", true, ""}, Case{"it60x0542811101000000123456", true, ""},
        Case{"DE89370400440532013000", true, ""}, Case{"GB29NWBK60161331926819", true, ""},
        Case{"IT60", false, "Codice IBAN errato: la lunghezza minima è di 5 caratteri"},
        Case{"", false, "Codice IBAN errato: la lunghezza minima è di 5 caratteri"},
        Case{"IT60 X054 2811 1010 0000 0123 456", false, "Codice IBAN errato: il carattere \" \" non èvalido"},
        Case{"IT60-X0542811101000000123#56", false, "Codice IBAN errato: il carattere \"-\" non èvalido"},
        Case{"1T60X0542811101000000123456", false, "Codice IBAN errato: i primi 2 caratteri devono essere lettere"},
        Case{"ITX0X0542811101000000123456", false, "Codice IBAN errato: i caratteri 3 e 4 devono essere numeri"},
        Case{"IT61X0542811101000000123456", false, "Codice IBAN errato"}));

TEST(IbanWindowCheckTest, CountryLengthAndRemainder)
{
    // An empty text has an outcome of its own, neither valid nor wrong, and the window stays
    // silent on it.
    EXPECT_EQ(VerificaIBANFinestra("").outcome, IbanWindowCheck::Outcome::Empty);
    const IbanWindowCheck italian = VerificaIBANFinestra("IT60 X054 2811 1010 0000 0123 456");
    EXPECT_EQ(italian.outcome, IbanWindowCheck::Outcome::Valid);
    EXPECT_EQ(italian.iban, "IT60X0542811101000000123456");
    // After IT60 the fifth character X is the check letter, characters 6 to 10 are the bank 05428
    // and 11 to 15 the branch 11101. San Marino below follows the same layout.
    EXPECT_EQ(italian.parts.cin, "X");
    EXPECT_EQ(italian.parts.abi, "05428");
    EXPECT_EQ(italian.parts.cab, "11101");
    const IbanWindowCheck sanMarino = VerificaIBANFinestra("SM86U0322509800000000270100");
    EXPECT_EQ(sanMarino.parts.abi, "03225");
    EXPECT_EQ(sanMarino.parts.cin, "U");
    const IbanWindowCheck british = VerificaIBANFinestra("GB29NWBK60161331926819");
    EXPECT_EQ(british.parts.abi, "NWBK");
    EXPECT_EQ(british.parts.cab, "601613");
    // A country without a national check character gives an empty part, not an error.
    EXPECT_EQ(british.parts.cin, "");

    EXPECT_EQ(VerificaIBANFinestra("XX60X0542811101000000123456").message, "Non riconosciuta la sigla nazione");
    EXPECT_EQ(VerificaIBANFinestra("1T60X0542811101000000123456").message, "Non riconosciuta la sigla nazione");
    // This code has 26 characters, one too few; the message states the length required for the
    // country.
    EXPECT_EQ(VerificaIBANFinestra("IT60X054281110100000012345").message, "Non rispettata la lunghezza corretta (27)");
    EXPECT_EQ(VerificaIBANFinestra("IT61X0542811101000000123456").message, "Codice non valido");
    // A forbidden character in a code of the right length gets the general message, whereas
    // VerificaIBAN names the character.
    EXPECT_EQ(VerificaIBANFinestra("IT60X05428111010000001234-6").message, "Codice non valido");
}

// One row per country of the window: length, bank, branch and national
// check positions ("" when none). The first 68 rows are the original table
// (Costa Rica has 22 characters since 2017), the rest joined the registry
// later.
struct CountryRow {
    // Also becomes the name of the generated test, so a code may appear only once in the table.
    const char* code;
    int length;
    // Positions count from 1 over the whole IBAN, with both ends included, and 0 means that the
    // part does not exist. For IT the bank is 6 to 10, the branch 11 to 15 and the check character
    // 5.
    int bankFrom, bankTo, branchFrom, branchTo, check;
};

// A country added to ibanCountry needs a row here as well, or the count in
// KnowsExactlyTheListedCountries no longer agrees.
const CountryRow kCountryRows[] = {
    {"AL", 28, 5, 7, 8, 11, 12}, {"AD", 24, 5, 8, 9, 12, 0}, {"SA", 24, 5, 6, 0, 0, 0},  {"AT", 20, 5, 9, 0, 0, 0},
    {"AZ", 28, 5, 8, 0, 0, 0},   {"BH", 22, 5, 8, 0, 0, 0},  {"BE", 16, 5, 7, 0, 0, 0},  {"BA", 20, 5, 7, 8, 10, 0},
    {"BG", 22, 5, 8, 9, 12, 0},  {"CR", 22, 5, 8, 0, 0, 0},  {"HR", 21, 5, 11, 0, 0, 0}, {"CY", 28, 5, 7, 8, 12, 0},
    {"DK", 18, 5, 8, 0, 0, 0},   {"EE", 20, 5, 6, 7, 8, 0},  {"FI", 18, 5, 10, 0, 0, 0}, {"FR", 27, 5, 9, 10, 14, 0},
    {"GE", 22, 5, 6, 0, 0, 0},   {"DE", 22, 5, 12, 0, 0, 0}, {"GI", 23, 5, 8, 0, 0, 0},  {"GR", 27, 5, 7, 8, 11, 0},
    {"GL", 18, 5, 8, 0, 0, 0},   {"IE", 22, 5, 8, 9, 14, 0}, {"IS", 26, 5, 8, 9, 10, 0}, {"FO", 18, 5, 8, 0, 0, 0},
    {"MU", 30, 5, 8, 9, 10, 0},  {"IL", 23, 5, 7, 8, 10, 0}, {"IT", 27, 6, 10, 11, 15, 5}, {"KZ", 20, 5, 7, 0, 0, 0},
    {"KW", 30, 5, 8, 0, 0, 0},   {"LV", 21, 5, 8, 0, 0, 0},  {"LB", 28, 5, 8, 0, 0, 0},  {"LI", 21, 5, 9, 0, 0, 0},
    {"LT", 20, 5, 9, 0, 0, 0},   {"LU", 20, 5, 7, 0, 0, 0},  {"MK", 19, 5, 7, 0, 0, 0},  {"MT", 31, 5, 8, 9, 13, 0},
    {"MR", 27, 5, 9, 10, 14, 0}, {"MD", 24, 5, 6, 0, 0, 0},  {"ME", 22, 5, 7, 0, 0, 0},  {"NO", 15, 5, 8, 0, 0, 0},
    {"NL", 18, 5, 8, 0, 0, 0},   {"PL", 28, 5, 7, 8, 11, 0}, {"PT", 25, 5, 12, 0, 0, 0}, {"MC", 27, 5, 9, 10, 14, 0},
    {"GB", 22, 5, 8, 9, 14, 0},  {"CZ", 24, 5, 8, 9, 14, 0}, {"DO", 28, 5, 8, 0, 0, 0},  {"SM", 27, 6, 10, 11, 15, 5},
    {"RO", 24, 5, 8, 0, 0, 0},   {"RS", 22, 5, 7, 0, 0, 0},  {"ES", 24, 5, 8, 9, 12, 0}, {"CH", 21, 5, 9, 0, 0, 0},
    {"HU", 28, 5, 7, 8, 11, 0},  {"BR", 29, 5, 12, 13, 17, 0}, {"GT", 28, 5, 8, 0, 0, 0}, {"JO", 30, 5, 8, 0, 0, 0},
    {"XK", 20, 5, 8, 0, 0, 0},   {"PK", 24, 5, 8, 0, 0, 0},  {"PS", 29, 5, 8, 0, 0, 0},  {"QA", 29, 5, 8, 0, 0, 0},
    {"SK", 24, 5, 8, 0, 0, 0},   {"SI", 19, 5, 6, 7, 9, 0},  {"SE", 24, 5, 7, 0, 0, 0},  {"TL", 23, 5, 7, 0, 0, 0},
    {"TN", 24, 5, 6, 7, 9, 0},   {"TR", 26, 5, 9, 0, 0, 0},  {"AE", 23, 5, 7, 0, 0, 0},  {"VG", 24, 5, 8, 0, 0, 0},
    {"UA", 29, 5, 10, 0, 0, 0},  {"VA", 22, 5, 7, 0, 0, 0},  {"SV", 28, 5, 8, 0, 0, 0},  {"EG", 29, 5, 8, 9, 12, 0},
    {"IQ", 23, 5, 8, 9, 11, 0},  {"LY", 25, 5, 7, 8, 10, 0}, {"SD", 18, 5, 6, 0, 0, 0},  {"SC", 31, 5, 10, 11, 12, 0},
    {"LC", 32, 5, 8, 0, 0, 0},   {"ST", 25, 5, 8, 9, 12, 0}, {"BI", 27, 5, 9, 10, 14, 0}, {"DJ", 27, 5, 9, 10, 14, 0},
    {"BY", 28, 5, 8, 0, 0, 0},   {"RU", 33, 5, 13, 14, 18, 0}, {"FK", 18, 5, 6, 0, 0, 0}, {"MN", 20, 5, 8, 0, 0, 0},
    {"NI", 28, 5, 8, 0, 0, 0},   {"OM", 23, 5, 7, 0, 0, 0},  {"SO", 23, 5, 8, 9, 11, 0}, {"YE", 30, 5, 8, 9, 12, 0},
};

// An IBAN of that country and length with correct check digits.
QString ibanOf(const CountryRow& row, int length)
{
    // Fills the code after its first four characters with the digits 3074185296, repeated as
    // needed. Ten different digits in a row make a cut that is shifted by one place show up as a
    // different text.
    QString bban;
    for (int i = 0; bban.size() < length - 4; ++i)
        bban += QChar('0' + (i * 7 + 3) % 10);
    // The check digits are computed over the code with the country letters and 00 moved to the
    // end. Letters become numbers from A as 10, so I, with code 73, gives 18.
    QString digits = bban;
    for (QChar c : QString::fromLatin1(row.code) + "00")
        digits += c.isLetter() ? QString::number(c.unicode() - 55) : QString(c);
    int remainder = 0;
    for (QChar c : digits)
        remainder = (remainder * 10 + c.digitValue()) % 97;
    // 98 minus the remainder lies between 2 and 98. A single digit needs the leading zero: a
    // remainder of 95 gives 03.
    return QString::fromLatin1(row.code) + QString::number(98 - remainder).rightJustified(2, '0') + bban;
}

QString cutOf(const QString& iban, int from, int to)
{
    // Turns positions counted from 1 into the start and length that mid expects: 6 to 10 becomes
    // mid(5, 5). A start of 0 gives an empty text, as the check does for a missing part.
    return from > 0 ? iban.mid(from - 1, to - from + 1) : QString();
}

class IbanCountryTest : public ::testing::TestWithParam<CountryRow> {};

TEST_P(IbanCountryTest, LengthAndPartsOfTheCountry)
{
    const CountryRow& row = GetParam();
    const QString iban = ibanOf(row, row.length);
    const IbanWindowCheck check = VerificaIBANFinestra(iban);
    ASSERT_EQ(check.outcome, IbanWindowCheck::Outcome::Valid) << qPrintable(iban) << " " << qPrintable(check.message);
    EXPECT_EQ(check.parts.abi, cutOf(iban, row.bankFrom, row.bankTo));
    EXPECT_EQ(check.parts.cab, cutOf(iban, row.branchFrom, row.branchTo));
    EXPECT_EQ(check.parts.cin, cutOf(iban, row.check, row.check));
    // The codes of the wrong length still have correct check digits, so nothing but the length can
    // cause the refusal.
    for (const int wrong : {row.length - 1, row.length + 1})
        EXPECT_EQ(VerificaIBANFinestra(ibanOf(row, wrong)).message,
                  QString("Non rispettata la lunghezza corretta (%1)").arg(row.length));
}

// Names each test after its country, so a failure shows at once which row is concerned.
INSTANTIATE_TEST_SUITE_P(EveryCountry, IbanCountryTest, ::testing::ValuesIn(kCountryRows),
                         [](const auto& info) { return std::string(info.param.code); });

TEST(IbanCountryTableTest, KnowsExactlyTheListedCountries)
{
    int known = 0;
    // Tries all 676 pairs of capitals. The tests above show that each listed country is known;
    // equal counts then rule out any country beyond the table.
    for (char a = 'A'; a <= 'Z'; ++a)
        for (char b = 'A'; b <= 'Z'; ++b)
            known += ibanCountry(QString(QChar(a)) + QChar(b)).has_value();
    EXPECT_EQ(known, static_cast<int>(std::size(kCountryRows)));
}

class IbanFormTest : public ::testing::Test {
protected:
    ScriptedMessageService messages;
    // Built with the message service, which must therefore be declared before it.
    TIbanForm form{messages};

    // Sends key by key instead of setting the text, so the field reacts as it does to a user, for
    // example by turning letters into capitals. It clears the field first, so calls can be
    // repeated.
    void typeIban(const QString& text)
    {
        form.EditCodIBAN->clear();
        form.EditCodIBAN->setFocus();
        QTest::keyClicks(form.EditCodIBAN, text);
    }
};

TEST_F(IbanFormTest, FillsEmptyFieldsWithoutAsking)
{
    form.show();
    typeIban("it60x0542811101000000123456");
    EXPECT_EQ(form.iban(), "IT60X0542811101000000123456") << "typed text turns to capitals";
    form.ButtonOk->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // With bank, branch and check letter still empty there is nothing to replace, so the window
    // fills them without a question.
    EXPECT_TRUE(messages.entries().empty());
    EXPECT_EQ(form.abi(), "05428");
    EXPECT_EQ(form.cab(), "11101");
    EXPECT_EQ(form.cin(), "X");
}

TEST_F(IbanFormTest, DifferentAbiAsksAndNoEmptiesTheIban)
{
    // The bank 03069 differs from the 05428 contained in the IBAN typed below, which is what
    // brings up the question.
    form.setValori("03069", "", "", "");
    form.show();
    typeIban("IT60X0542811101000000123456");
    // The answer has to be queued before the click, since the question is asked and answered while
    // the click is handled.
    messages.answerNo();
    form.ButtonOk->click();
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_EQ(messages.texts(ScriptedMessageService::Kind::Question),
              QStringList{"Vuoi sostituire i dati di ABI, CAB e CIN ricavati dal codice IBAN inserito?"});
    // Answering no empties the IBAN but keeps the previous bank and leaves the window open, so the
    // code must be typed again below.
    EXPECT_EQ(form.iban(), "");
    EXPECT_EQ(form.abi(), "03069");

    typeIban("IT60X0542811101000000123456");
    messages.answerYes();
    form.ButtonOk->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.abi(), "05428");
}

TEST_F(IbanFormTest, GermanIbanPutsItsBankCodeInAbi)
{
    form.setValori("", "12345", "Z", "");
    form.show();
    typeIban("DE89 3704 0044 0532 0130 00");
    messages.answerYes();
    form.ButtonOk->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.iban(), "DE89370400440532013000");
    // The German bank code has eight characters, positions 5 to 12, and goes whole into the field
    // that holds five for Italy.
    EXPECT_EQ(form.abi(), "37040044");
    // Germany has neither branch nor check character in the table, so after a yes the old 12345
    // and Z are replaced by empty texts rather than kept.
    EXPECT_EQ(form.cab(), "");
    EXPECT_EQ(form.cin(), "");
}

TEST_F(IbanFormTest, RefusalsWarnAndKeepTheWindowOpen)
{
    form.show();
    form.ButtonOk->click();
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_TRUE(messages.entries().empty()) << "Ok with an empty field is silent";

    // Without its blanks this text has 26 characters, one short of the 27 required.
    typeIban("IT60 X054 2811 1010 0000 0123 45");
    form.ButtonOk->click();
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_EQ(messages.texts(ScriptedMessageService::Kind::Warning), QStringList{"Non rispettata la lunghezza corretta (27)"});
    EXPECT_EQ(form.iban(), "IT60X054281110100000012345") << "blanks removed, text kept";
}

TEST(VerificaCommandTest, PrintsVerdictsAndExitStatus)
{
    // The program is expected in the same folder as the test executable.
    const QString vartem = QCoreApplication::applicationDirPath() + "/vartem";
    auto run = [&](const QStringList& arguments, const QByteArray& input = {}) {
        QProcess process;
        process.start(vartem, arguments);
        process.write(input);
        // Closing the input gives the program its end of file; without it, a run reading from
        // standard input would wait for more until the timeout.
        process.closeWriteChannel();
        process.waitForFinished(10000);
        return std::make_pair(process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()));
    };
    EXPECT_EQ(run({"verifica", "piva", "00743110157"}), std::make_pair(0, QString("OK\n")));
    // A refused code gives exit status 1, with the message on standard output like any other
    // verdict.
    EXPECT_EQ(run({"verifica", "cf", "00743110157"}),
              std::make_pair(1, QString("Errore: il codice fiscale ha lunghezza diversa da 16 caratteri\n")));
    EXPECT_EQ(run({"verifica", "iban", "IT60X0542811101000000123456"}), std::make_pair(0, QString("OK\n")));
    // The option accepts blanks and small letters as the window does, and prints bank, branch and
    // check letter separated by semicolons.
    EXPECT_EQ(run({"verifica", "iban", "--finestra", "it60 x0542811101000000123456"}),
              std::make_pair(0, QString("05428;11101;X\n")));
    // There is one line of output per line of input, the empty line included, so results can be
    // matched by position. The remaining lines are still checked after a good one, and a single
    // refusal makes the exit status 1.
    EXPECT_EQ(run({"verifica", "iban", "--finestra", "--file", "-"}, "DE89370400440532013000\n\nIT60\n"),
              std::make_pair(1, QString("37040044;;\n\nNon rispettata la lunghezza corretta (27)\n")));
    // The first line ends in a carriage return and a line feed. The carriage return must be
    // dropped, or it would count as a twelfth character.
    EXPECT_EQ(run({"verifica", "piva", "--file", "-"}, "00743110157\r\n12345671007\n"),
              std::make_pair(0, QString("OK\nOK\n")));
}
