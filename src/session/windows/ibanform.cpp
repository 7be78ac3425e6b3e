#include "session/windows/ibanform.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "framework/core/azioneprotetta.h"
#include "framework/windows/rigapulsanti.h"

#include "session/core/ibancheck.h"
#include "session/core/messageservice.h"

namespace {

// Read-only: nobody types here, so no length limit applies; values derived
// from a foreign IBAN may be longer than an Italian code (a German bank code
// has 8 characters).
QLineEdit* derivedField(QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setReadOnly(true);
    field->setFocusPolicy(Qt::NoFocus);
    return field;
}

} // namespace

TIbanForm::TIbanForm(MessageService& messages, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , EditCodiceBancaABI(derivedField(this))
    , EditCodiceSportelloCAB(derivedField(this))
    , EditCIN(derivedField(this))
    , EditCodIBAN(new QLineEdit(this))
    , ButtonOk(new QPushButton(QStringLiteral("Ok"), this))
    , ButtonCancel(new QPushButton(QStringLiteral("Cancel"), this))
    , messages_(messages)
{
    setWindowTitle(QStringLiteral("IBAN"));
    auto* grid = new QGridLayout(this);
    const std::pair<const char*, QLineEdit*> rows[] = {
        {"ABI", EditCodiceBancaABI}, {"CAB", EditCodiceSportelloCAB}, {"CIN", EditCIN}, {"IBAN", EditCodIBAN}};
    int row = 0;
    for (const auto& [caption, field] : rows) {
        auto* label = new QToolButton(this);
        label->setText(QString::fromLatin1(caption));
        label->setAutoRaise(true);
        label->setFocusPolicy(Qt::NoFocus);
        if (field == EditCodIBAN)
            connect(label, &QToolButton::clicked, EditCodIBAN, qOverload<>(&QWidget::setFocus));
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
        ++row;
    }
    EditCodIBAN->setMinimumWidth(EditCodIBAN->fontMetrics().horizontalAdvance(QString(34, QChar(u'W'))));
    grid->addLayout(rigaPulsanti({ButtonOk, ButtonCancel}), row, 0, 1, 2);
    connect(ButtonOk, &QPushButton::clicked, this, protetta(this, &TIbanForm::ButtonOkClick));
    connect(ButtonCancel, &QPushButton::clicked, this, protetta(this, &QDialog::reject));
    connect(EditCodIBAN, &QLineEdit::textEdited, this, protetta(this, [this](const QString& text) {
        const int cursor = EditCodIBAN->cursorPosition();
        EditCodIBAN->setText(text.toUpper());
        EditCodIBAN->setCursorPosition(cursor);
    }));
    EditCodIBAN->installEventFilter(this);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void TIbanForm::setValori(const QString& abi, const QString& cab, const QString& cin, const QString& iban)
{
    EditCodiceBancaABI->setText(abi);
    EditCodiceSportelloCAB->setText(cab);
    EditCIN->setText(cin);
    EditCodIBAN->setText(iban);
}

QString TIbanForm::abi() const
{
    return EditCodiceBancaABI->text();
}

QString TIbanForm::cab() const
{
    return EditCodiceSportelloCAB->text();
}

QString TIbanForm::cin() const
{
    return EditCIN->text();
}

QString TIbanForm::iban() const
{
    return EditCodIBAN->text();
}

bool TIbanForm::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving the IBAN field checks it, except on the way to Cancel.
    if (watched == EditCodIBAN && event->type() == QEvent::FocusOut && !ButtonCancel->hasFocus() && isVisible())
        VerificaIBANFinestra();
    return QDialog::eventFilter(watched, event);
}

void TIbanForm::ButtonOkClick()
{
    if (VerificaIBANFinestra())
        accept();
}

bool TIbanForm::VerificaIBANFinestra()
{
    const IbanWindowCheck check = ::VerificaIBANFinestra(EditCodIBAN->text());
    if (check.outcome == IbanWindowCheck::Outcome::Empty)
        return false;
    EditCodIBAN->setText(check.iban);
    if (check.outcome == IbanWindowCheck::Outcome::Refused) {
        messages_.warning(check.message);
        return false;
    }
    const bool conflict = (!abi().isEmpty() && abi() != check.parts.abi) || (!cab().isEmpty() && cab() != check.parts.cab)
        || (!cin().isEmpty() && cin() != check.parts.cin);
    if (conflict && !messages_.askYesNo(QStringLiteral("Vuoi sostituire i dati di ABI, CAB e CIN ricavati dal codice IBAN inserito?"))) {
        EditCodIBAN->clear();
        return false;
    }
    EditCodiceBancaABI->setText(check.parts.abi);
    EditCodiceSportelloCAB->setText(check.parts.cab);
    EditCIN->setText(check.parts.cin);
    return true;
}

bool TIbanForm::Modifica(QWidget* parent, MessageService& messages, QString& abi, QString& cab, QString& cin, QString& iban)
{
    TIbanForm form(messages, parent);
    form.setValori(abi, cab, cin, iban);
    if (form.exec() != QDialog::Accepted)
        return false;
    abi = form.abi();
    cab = form.cab();
    cin = form.cin();
    iban = form.iban();
    return true;
}
