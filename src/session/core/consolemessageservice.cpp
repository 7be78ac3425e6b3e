#include "session/core/consolemessageservice.h"

#include <QTextStream>

namespace {

// A message that already opens with its kind ("Attenzione: ...") is
// printed as it is, not with the kind twice. The messages break their
// lines with a carriage return, as the windows show them: on a terminal it
// becomes a new line, or the next line would overwrite the first.
void write(const QString& kind, const QString& message)
{
    QString text = message;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QTextStream err(stderr);
    if (text.startsWith(kind + u':'))
        err << text << Qt::endl;
    else
        err << kind << ": " << text << Qt::endl;
}

} // namespace

void ConsoleMessageService::warning(const QString& text)
{
    write(QStringLiteral("Attenzione"), text);
}

void ConsoleMessageService::error(const QString& text)
{
    ++errori_;
    write(QStringLiteral("Errore"), text);
}

void ConsoleMessageService::information(const QString& text)
{
    write(QStringLiteral("Informazione"), text);
}

bool ConsoleMessageService::askYesNo(const QString& text)
{
    write(QStringLiteral("Domanda"), text + (answerYes_ ? QStringLiteral(" -> Sì") : QStringLiteral(" -> No")));
    return answerYes_;
}

std::optional<QString> ConsoleMessageService::inputBox(const QString& caption, const QString& prompt, const QString&)
{
    write(caption, prompt);
    return std::nullopt;
}

std::optional<std::pair<QString, QString>> ConsoleMessageService::askServerAndDrive(const QString& caption, const QString& label)
{
    write(caption, label);
    return std::nullopt;
}
