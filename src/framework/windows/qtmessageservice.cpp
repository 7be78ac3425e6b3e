#include "framework/windows/qtmessageservice.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "framework/windows/yvoin2form.h"

namespace {

QWidget* activeWindow()
{
    return QApplication::activeWindow();
}

void showBox(QMessageBox::Icon icon, const QString& title, const QString& text)
{
    QMessageBox box(icon, title, text, QMessageBox::Ok, activeWindow());
    box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    box.exec();
}

} // namespace

void QtMessageService::warning(const QString& text)
{
    showBox(QMessageBox::Warning, QStringLiteral("Attenzione"), text);
}

void QtMessageService::error(const QString& text)
{
    showBox(QMessageBox::Critical, QStringLiteral("Errore"), text);
}

void QtMessageService::information(const QString& text)
{
    showBox(QMessageBox::Information, QStringLiteral("Informazione"), text);
}

bool QtMessageService::askYesNo(const QString& text)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Conferma"), text, QMessageBox::Yes | QMessageBox::No, activeWindow());
    box.button(QMessageBox::Yes)->setText(QStringLiteral("&Sì"));
    box.button(QMessageBox::No)->setText(QStringLiteral("&No"));
    box.setDefaultButton(QMessageBox::No);
    // Enter answers the default: the question says so, so that Enter is
    // not taken for a confirmation that then does nothing
    box.setInformativeText(kInvioRispondeNo);
    return box.exec() == QMessageBox::Yes;
}

bool QtMessageService::askOkCancel(const QString& caption, const QString& text)
{
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Ok | QMessageBox::Cancel, activeWindow());
    box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("Annulla"));
    box.setDefaultButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
}

std::optional<QString> QtMessageService::choose(const QString& caption, const QString& prompt, const QStringList& options)
{
    QInputDialog dialog(activeWindow());
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setComboBoxItems(options);
    dialog.setComboBoxEditable(false);
    dialog.setOkButtonText(QStringLiteral("Conferma"));
    dialog.setCancelButtonText(QStringLiteral("Annulla"));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

std::optional<QString> QtMessageService::inputBox(const QString& caption, const QString& prompt, const QString& value)
{
    QInputDialog dialog(activeWindow());
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(value);
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("Annulla"));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

std::optional<std::pair<QString, QString>> QtMessageService::askServerAndDrive(const QString& caption, const QString& label)
{
    TYvoIn2Form dialog(caption, label, activeWindow());
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return std::make_pair(dialog.primoValore(), dialog.secondoValore());
}
