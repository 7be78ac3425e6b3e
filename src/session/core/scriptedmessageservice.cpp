#include "session/core/scriptedmessageservice.h"

void ScriptedMessageService::warning(const QString& text)
{
    entries_.push_back({Kind::Warning, text});
}

void ScriptedMessageService::error(const QString& text)
{
    entries_.push_back({Kind::Error, text});
}

void ScriptedMessageService::information(const QString& text)
{
    entries_.push_back({Kind::Information, text});
}

bool ScriptedMessageService::askYesNo(const QString& text)
{
    entries_.push_back({Kind::Question, text});
    if (yesNo_.empty())
        return false;
    const bool answer = yesNo_.front();
    yesNo_.pop_front();
    return answer;
}

std::optional<QString> ScriptedMessageService::inputBox(const QString& caption, const QString& prompt, const QString& value)
{
    entries_.push_back({Kind::Input, caption + u'\n' + prompt});
    offered_ << value;
    if (inputs_.empty())
        return std::nullopt;
    std::optional<QString> answer;
    answer.swap(inputs_.front());
    inputs_.pop_front();
    return answer;
}

std::optional<std::pair<QString, QString>> ScriptedMessageService::askServerAndDrive(const QString& caption,
                                                                                     const QString& label)
{
    entries_.push_back({Kind::ServerDialog, caption});
    if (servers_.empty())
        return std::nullopt;
    std::optional<std::pair<QString, QString>> answer;
    answer.swap(servers_.front());
    servers_.pop_front();
    return answer;
}

QStringList ScriptedMessageService::texts() const
{
    QStringList out;
    for (const Entry& entry : entries_)
        out << entry.text;
    return out;
}

QStringList ScriptedMessageService::texts(Kind kind) const
{
    QStringList out;
    for (const Entry& entry : entries_) {
        if (entry.kind == kind)
            out << entry.text;
    }
    return out;
}
