#include "cli/verificacommand.h"

#include <functional>

#include <QFile>
#include <QTextStream>

#include "session/core/ibancheck.h"
#include "session/core/verifiche.h"

namespace {

struct Outcome {
    bool valid;
    QString line;
};

using Check = std::function<Outcome(const QString&)>;

int usage()
{
    QTextStream(stderr) << "Uso: vartem verifica piva|cf|iban [--finestra] (TESTO | --file FILE | --file -)" << Qt::endl;
    return 2;
}

Outcome fromVerdict(const Verifica& verdict)
{
    return {verdict.valida, verdict.messaggio};
}

// The verifier answers with an error text, and an empty one means the IBAN is accepted; "OK" then
// fills the line.
Outcome ibanQuick(const QString& text)
{
    const QString message = VerificaIBAN(text);
    return {message.isEmpty(), message.isEmpty() ? QStringLiteral("OK") : message};
}

// The window's check on the text as its field holds it: typed in capitals.
Outcome ibanWindow(const QString& text)
{
    const IbanWindowCheck check = VerificaIBANFinestra(text.toUpper());
    switch (check.outcome) {
    case IbanWindowCheck::Outcome::Empty:
        // An empty text is not valid but has no message: its output line stays blank, which keeps
        // output and input lines in step.
        return {false, QString()};
    case IbanWindowCheck::Outcome::Refused:
        return {false, check.message};
    case IbanWindowCheck::Outcome::Valid:
        break;
    }
    return {true, check.parts.abi + u';' + check.parts.cab + u';' + check.parts.cin};
}

} // namespace

int runVerificaCommand(const QStringList& arguments)
{
    QStringList rest = arguments;
    if (rest.isEmpty())
        return usage();
    const QString kind = rest.takeFirst();
    const bool window = rest.removeAll(QStringLiteral("--finestra")) > 0;
    Check check;
    // The window variant exists only for IBANs; with the other kinds the flag leads to the usage
    // text.
    if (kind == QLatin1String("piva") && !window)
        check = [](const QString& text) { return fromVerdict(VerificaPartitaIva(text)); };
    else if (kind == QLatin1String("cf") && !window)
        check = [](const QString& text) { return fromVerdict(VerificaCodiceFiscale(text)); };
    else if (kind == QLatin1String("iban"))
        check = window ? Check(ibanWindow) : Check(ibanQuick);
    else
        return usage();

    QStringList inputs;
    if (rest.size() == 2 && rest[0] == QLatin1String("--file")) {
        QFile file(rest[1]);
        const bool opened = rest[1] == QLatin1String("-") ? file.open(stdin, QIODevice::ReadOnly)
                                                          : file.open(QIODevice::ReadOnly);
        if (!opened) {
            QTextStream(stderr) << "Errore: impossibile leggere il file " << rest[1] << Qt::endl;
            return 2;
        }
        QString text = QString::fromUtf8(file.readAll());
        // Carriage returns go first, so that files with CR LF line ends give clean texts.
        text.remove(u'\r');
        inputs = text.split(u'\n');
        // A final newline leaves one empty piece after the split: "A\nB\n" gives two inputs, not
        // three. Blank lines elsewhere stay and are checked.
        if (!inputs.isEmpty() && inputs.last().isEmpty())
            inputs.removeLast();
    } else if (rest.size() == 1) {
        inputs << rest[0];
    } else {
        return usage();
    }

    QTextStream out(stdout);
    bool allValid = true;
    for (const QString& input : inputs) {
        const Outcome outcome = check(input);
        out << outcome.line << Qt::endl;
        // The check has already run above, so a failure does not stop the inputs after it.
        allValid = allValid && outcome.valid;
    }
    return allValid ? 0 : 1;
}
