#pragma once

#include "session/messageservice.h"

// Messages of the command line: texts on standard error; questions are
// answered No unless the command was told to confirm (--si).
class ConsoleMessageService final : public MessageService {
public:
    explicit ConsoleMessageService(bool answerYes = false)
        : answerYes_(answerYes)
    {
    }

    void warning(const QString& text) override;
    void error(const QString& text) override;
    void information(const QString& text) override;
    bool askYesNo(const QString& text) override;
    std::optional<QString> inputBox(const QString& caption, const QString& prompt, const QString& value) override;
    std::optional<std::pair<QString, QString>> askServerAndDrive(const QString& caption, const QString& label) override;

private:
    bool answerYes_;
};
