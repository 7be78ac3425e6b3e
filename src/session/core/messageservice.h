#pragma once

#include <optional>
#include <utility>

#include <QString>
#include <QStringList>

// Every text the module shows to the operator goes through this service,
// so that windows and data modules never open message boxes themselves and
// tests can read what was said and answer the questions.
class MessageService {
public:
    virtual ~MessageService() = default;

    virtual void warning(const QString& text) = 0;
    virtual void error(const QString& text) = 0;
    virtual void information(const QString& text) = 0;
    // A Yes/No confirmation; true for Yes.
    virtual bool askYesNo(const QString& text) = 0;
    // The input box: the typed text on OK, nothing on Cancel.
    virtual std::optional<QString> inputBox(const QString& caption, const QString& prompt, const QString& value) = 0;
    // An OK/Cancel question in a box of that caption; true for OK. By
    // default the Yes/No question answers it.
    virtual bool askOkCancel(const QString& caption, const QString& text)
    {
        Q_UNUSED(caption);
        return askYesNo(text);
    }
    // One of the options, or nothing on Cancel. By default the input box
    // answers it.
    virtual std::optional<QString> choose(const QString& caption, const QString& prompt, const QStringList& options)
    {
        Q_UNUSED(options);
        return inputBox(caption, prompt, {});
    }
    // The two-field dialog that asks for the database server and its drive.
    virtual std::optional<std::pair<QString, QString>> askServerAndDrive(const QString& caption, const QString& label) = 0;

    // The service used by sessions built without an explicit one. The host
    // installs the window one, the command line a console one.
    static MessageService& current();
    static void setCurrent(MessageService* service);
};
