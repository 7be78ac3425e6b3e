#pragma once

#include <deque>
#include <vector>

#include <QStringList>

#include "session/core/messageservice.h"

// A message service that records every text and answers questions from a
// script given in advance (tests and unattended runs). Questions left
// without an answer get No / Cancel.
class ScriptedMessageService final : public MessageService {
public:
    enum class Kind { Warning, Error, Information, Question, Input, ServerDialog };
    struct Entry {
        Kind kind;
        QString text;
    };

    void warning(const QString& text) override;
    void error(const QString& text) override;
    void information(const QString& text) override;
    bool askYesNo(const QString& text) override;
    std::optional<QString> inputBox(const QString& caption, const QString& prompt, const QString& value) override;
    std::optional<std::pair<QString, QString>> askServerAndDrive(const QString& caption, const QString& label) override;

    void answerYes() { yesNo_.push_back(true); }
    void answerNo() { yesNo_.push_back(false); }
    void answerInput(std::optional<QString> text) { inputs_.push_back(std::move(text)); }
    void answerServer(std::optional<std::pair<QString, QString>> answer) { servers_.push_back(std::move(answer)); }

    const std::vector<Entry>& entries() const { return entries_; }
    // The values the input boxes were opened with, in order.
    const QStringList& offeredInputs() const { return offered_; }
    QStringList texts() const;
    QStringList texts(Kind kind) const;
    void clear()
    {
        entries_.clear();
        offered_.clear();
    }

private:
    std::vector<Entry> entries_;
    QStringList offered_;
    std::deque<bool> yesNo_;
    std::deque<std::optional<QString>> inputs_;
    std::deque<std::optional<std::pair<QString, QString>>> servers_;
};
