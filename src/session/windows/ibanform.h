#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class MessageService;

// The "IBAN" window: checks an IBAN against its country and derives the
// bank code, branch code and national check character from it.
class TIbanForm : public QDialog {
    Q_OBJECT
public:
    TIbanForm(MessageService& messages, QWidget* parent = nullptr);

    void setValori(const QString& abi, const QString& cab, const QString& cin, const QString& iban);
    QString abi() const;
    QString cab() const;
    QString cin() const;
    QString iban() const;

    // Runs the window modally on the caller's four texts and writes them
    // back only when it ends with Ok.
    static bool Modifica(QWidget* parent, MessageService& messages, QString& abi, QString& cab, QString& cin,
                         QString& iban);

    QLineEdit* EditCodiceBancaABI;
    QLineEdit* EditCodiceSportelloCAB;
    QLineEdit* EditCIN;
    QLineEdit* EditCodIBAN;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;

public slots:
    void ButtonOkClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool VerificaIBANFinestra();

    MessageService& messages_;
};
