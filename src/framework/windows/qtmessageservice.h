#pragma once

#include "session/core/messageservice.h"

#include <QString>

class QWidget;

// Under every question, whose default answer is No.
inline const QString kInvioRispondeNo = QStringLiteral("Invio risponde No. Per confermare premere S o fare clic su \"Sì\".");

// The message service of the windows: standard boxes with Italian buttons.
class QtMessageService final : public MessageService {
public:
    void warning(const QString& text) override;
    void error(const QString& text) override;
    void information(const QString& text) override;
    bool askYesNo(const QString& text) override;
    std::optional<QString> inputBox(const QString& caption, const QString& prompt, const QString& value) override;
    bool askOkCancel(const QString& caption, const QString& text) override;
    std::optional<QString> choose(const QString& caption, const QString& prompt, const QStringList& options) override;
    std::optional<std::pair<QString, QString>> askServerAndDrive(const QString& caption, const QString& label) override;
};
