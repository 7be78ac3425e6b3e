#pragma once

#include "session/core/messageservice.h"

// Messages without windows (command line, programs that nobody watches):
// texts on standard error; questions are answered No unless told otherwise.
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

    // How many errors were told: a program that told one has failed.
    int errori() const { return errori_; }

private:
    bool answerYes_;
    int errori_ = 0;
};
