#include <gtest/gtest.h>

#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include "session/ibancheck.h"
#include "session/ibanform.h"
#include "session/scriptedmessageservice.h"
#include "session/verifiche.h"
#include "support/qtprinters.h"

namespace {

struct Case {
    const char* text;
    bool valid;
    const char* message;
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << '"' << c.text << '"';
}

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
    EXPECT_EQ(message.isEmpty(), GetParam().valid);
    EXPECT_EQ(message, utf8(GetParam().message));
}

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
    EXPECT_EQ(VerificaIBANFinestra("").outcome, IbanWindowCheck::Outcome::Empty);
    const IbanWindowCheck italian = VerificaIBANFinestra("IT60 X054 2811 1010 0000 0123 456");
    EXPECT_EQ(italian.outcome, IbanWindowCheck::Outcome::Valid);
    EXPECT_EQ(italian.iban, "IT60X0542811101000000123456");
    EXPECT_EQ(italian.parts.cin, "X");
    EXPECT_EQ(italian.parts.abi, "05428");
    EXPECT_EQ(italian.parts.cab, "11101");
    const IbanWindowCheck sanMarino = VerificaIBANFinestra("SM86U0322509800000000270100");
    EXPECT_EQ(sanMarino.parts.abi, "03225");
    EXPECT_EQ(sanMarino.parts.cin, "U");
    const IbanWindowCheck british = VerificaIBANFinestra("GB29NWBK60161331926819");
    EXPECT_EQ(british.parts.abi, "NWBK");
    EXPECT_EQ(british.parts.cab, "601613");
    EXPECT_EQ(british.parts.cin, "");

    EXPECT_EQ(VerificaIBANFinestra("XX60X0542811101000000123456").message, "Non riconosciuta la sigla nazione");
    EXPECT_EQ(VerificaIBANFinestra("1T60X0542811101000000123456").message, "Non riconosciuta la sigla nazione");
    EXPECT_EQ(VerificaIBANFinestra("IT60X054281110100000012345").message, "Non rispettata la lunghezza corretta (27)");
    EXPECT_EQ(VerificaIBANFinestra("IT61X0542811101000000123456").message, "Codice non valido");
    EXPECT_EQ(VerificaIBANFinestra("IT60X05428111010000001234-6").message, "Codice non valido");
}

class IbanFormTest : public ::testing::Test {
protected:
    ScriptedMessageService messages;
    TIbanForm form{messages};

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
    EXPECT_TRUE(messages.entries().empty());
    EXPECT_EQ(form.abi(), "05428");
    EXPECT_EQ(form.cab(), "11101");
    EXPECT_EQ(form.cin(), "X");
}

TEST_F(IbanFormTest, DifferentAbiAsksAndNoEmptiesTheIban)
{
    form.setValori("03069", "", "", "");
    form.show();
    typeIban("IT60X0542811101000000123456");
    messages.answerNo();
    form.ButtonOk->click();
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_EQ(messages.texts(ScriptedMessageService::Kind::Question),
              QStringList{"Vuoi sostituire i dati di ABI, CAB e CIN ricavati dal codice IBAN inserito?"});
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
    EXPECT_EQ(form.abi(), "37040044");
    EXPECT_EQ(form.cab(), "");
    EXPECT_EQ(form.cin(), "");
}

TEST_F(IbanFormTest, RefusalsWarnAndKeepTheWindowOpen)
{
    form.show();
    form.ButtonOk->click();
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_TRUE(messages.entries().empty()) << "Ok with an empty field is silent";

    typeIban("IT60 X054 2811 1010 0000 0123 45");
    form.ButtonOk->click();
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_EQ(messages.texts(ScriptedMessageService::Kind::Warning), QStringList{"Non rispettata la lunghezza corretta (27)"});
    EXPECT_EQ(form.iban(), "IT60X054281110100000012345") << "blanks removed, text kept";
}

TEST(VerificaCommandTest, PrintsVerdictsAndExitStatus)
{
    const QString vartem = QCoreApplication::applicationDirPath() + "/vartem";
    auto run = [&](const QStringList& arguments, const QByteArray& input = {}) {
        QProcess process;
        process.start(vartem, arguments);
        process.write(input);
        process.closeWriteChannel();
        process.waitForFinished(10000);
        return std::make_pair(process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()));
    };
    EXPECT_EQ(run({"verifica", "piva", "00743110157"}), std::make_pair(0, QString("OK\n")));
    EXPECT_EQ(run({"verifica", "cf", "00743110157"}),
              std::make_pair(1, QString("Errore: il codice fiscale ha lunghezza diversa da 16 caratteri\n")));
    EXPECT_EQ(run({"verifica", "iban", "IT60X0542811101000000123456"}), std::make_pair(0, QString("OK\n")));
    EXPECT_EQ(run({"verifica", "iban", "--finestra", "it60 x0542811101000000123456"}),
              std::make_pair(0, QString("05428;11101;X\n")));
    EXPECT_EQ(run({"verifica", "iban", "--finestra", "--file", "-"}, "DE89370400440532013000\n\nIT60\n"),
              std::make_pair(1, QString("37040044;;\n\nNon rispettata la lunghezza corretta (27)\n")));
    EXPECT_EQ(run({"verifica", "piva", "--file", "-"}, "00743110157\r\n12345671007\n"),
              std::make_pair(0, QString("OK\nOK\n")));
}
