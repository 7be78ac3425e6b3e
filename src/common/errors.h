#pragma once

#include <stdexcept>

#include <QString>

// A text that should have been a number; raised to the caller, which shows
// the message as an error.
class ErroreConversione : public std::runtime_error {
public:
    explicit ErroreConversione(const QString& text)
        : std::runtime_error(QStringLiteral("'%1' non è un valore intero valido").arg(text).toStdString())
        , message_(QStringLiteral("'%1' non è un valore intero valido").arg(text))
    {
    }
    const QString& message() const { return message_; }

private:
    QString message_;
};

// Strict whole numbers as the suite's settings hold them ("12", "-3").
inline bool leggiIntero(const QString& text, qint64& value)
{
    bool ok = false;
    value = text.trimmed().toLongLong(&ok);
    return ok;
}

// A failure whose Italian text the calling window shows as it is.
class ErroreOperazione : public std::runtime_error {
public:
    explicit ErroreOperazione(const QString& message)
        : std::runtime_error(message.toStdString())
        , message_(message)
    {
    }
    const QString& message() const { return message_; }

private:
    QString message_;
};

// Another user's unit of work holds what this one needs (a VAT register
// numbering its protocols): nothing was written, and the same work can be
// tried again once the other has ended.
class RisorsaOccupata : public ErroreOperazione {
public:
    using ErroreOperazione::ErroreOperazione;
};
