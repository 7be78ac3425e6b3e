#pragma once

#include <optional>
#include <utility>

#include <QString>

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
    // The two-field dialog that asks for the database server and its drive.
    virtual std::optional<std::pair<QString, QString>> askServerAndDrive(const QString& caption, const QString& label) = 0;

    // The service used by sessions built without an explicit one. The host
    // installs the window one, the command line a console one.
    static MessageService& current();
    static void setCurrent(MessageService* service);
};
