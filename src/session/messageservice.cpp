#include "session/messageservice.h"

#include <QTextStream>

namespace {

// Fallback when nobody installed a service: writes to standard error and
// answers every question with No / Cancel.
class StandardErrorMessages final : public MessageService {
public:
    void warning(const QString& text) override { write(QStringLiteral("Attenzione"), text); }
    void error(const QString& text) override { write(QStringLiteral("Errore"), text); }
    void information(const QString& text) override { write(QStringLiteral("Informazione"), text); }
    bool askYesNo(const QString& text) override
    {
        write(QStringLiteral("Domanda"), text + QStringLiteral(" -> No"));
        return false;
    }
    std::optional<QString> inputBox(const QString& caption, const QString& prompt, const QString&) override
    {
        write(caption, prompt);
        return std::nullopt;
    }
    std::optional<std::pair<QString, QString>> askServerAndDrive(const QString& caption, const QString& label) override
    {
        write(caption, label);
        return std::nullopt;
    }

private:
    static void write(const QString& kind, const QString& text)
    {
        QTextStream(stderr) << kind << ": " << text << Qt::endl;
    }
};

MessageService* installed = nullptr;

} // namespace

MessageService& MessageService::current()
{
    static StandardErrorMessages fallback;
    return installed ? *installed : fallback;
}

void MessageService::setCurrent(MessageService* service)
{
    installed = service;
}
