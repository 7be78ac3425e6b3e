#include "session/windows/editdata.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QValidator>

#include "common/formatoitaliano.h"
#include "common/letturacampi.h"
#include "session/core/datecompletion.h"
#include "session/core/messageservice.h"
#include "session/windows/messaggifinestra.h"

namespace {

bool cifra(const QString& testo)
{
    return testo.size() == 1 && testo[0] >= u'0' && testo[0] <= u'9';
}

bool separatoreDigitato(const QString& testo)
{
    return testo == QLatin1String("/") || testo == QLatin1String(".") || testo == QLatin1String("-");
}

bool invio(int tasto)
{
    return tasto == Qt::Key_Return || tasto == Qt::Key_Enter;
}

// A whole date written dd/mm/yyyy is what the field holds when left; the
// rest is still being typed, and fixup() completes it on leaving.
class ValidatoreData : public QValidator {
public:
    explicit ValidatoreData(TEditData* campo)
        : QValidator(campo)
        , campo_(campo)
    {
    }

    State validate(QString& input, int&) const override
    {
        if (input.isEmpty())
            return Acceptable;
        if (input.size() == 10 && input[2] == u'/' && input[5] == u'/' && leggiData(input))
            return Acceptable;
        return Intermediate;
    }

    void fixup(QString& input) const override
    {
        if (input.trimmed().isEmpty()) {
            input.clear();
            return;
        }
        if (const std::optional<QDate> data = leggiDataDigitata(input, oggi()))
            input = formato_italiano::data(*data);
    }

private:
    QDate oggi() const { return campo_->oggi(); }

    const TEditData* campo_;
};

} // namespace

TEditData::TEditData(QWidget* parent)
    : QLineEdit(parent)
{
    setMaxLength(10);
    setValidator(new ValidatoreData(this));
}

QDate TEditData::oggi() const
{
    return oggi_.isValid() ? oggi_ : QDate::currentDate();
}

std::optional<QDate> TEditData::data() const
{
    return leggiDataDigitata(text(), oggi());
}

void TEditData::setData(const QDate& data)
{
    setText(formato_italiano::data(data));
}

void TEditData::keyPressEvent(QKeyEvent* event)
{
    const QString digitato = event->text();
    const bool barra = separatoreDigitato(digitato);
    if (cifra(digitato) || barra) {
        if (hasSelectedText() && selezioneDiCompletamento_) {
            // the completion marked a wrong part: what is typed goes on
            // after it, and leaving the field refuses the date
            setCursorPosition(static_cast<int>(text().size()));
        } else if (!hasSelectedText() && cursorPosition() == text().size() && text().size() == 10 && leggiData(text())) {
            clear();
        }
        selezioneDiCompletamento_ = false;
        if (barra) {
            if (hasSelectedText())
                del();
            if (cursorPosition() == text().size())
                separatore();
            else
                insert(QStringLiteral("/"));
            event->accept();
            return;
        }
    }
    if (invio(event->key())) {
        QLineEdit::keyPressEvent(event);
        if (!hasAcceptableInput()) {
            // the window's default button must not act on an impossible date
            event->accept();
            rifiuta();
        }
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TEditData::separatore()
{
    QString testo = text();
    if (testo.isEmpty() || testo.endsWith(u'/') || testo.count(u'/') >= 2)
        return;
    const qsizetype inizioParte = testo.lastIndexOf(u'/') + 1;
    if (testo.size() - inizioParte == 1)
        testo.insert(inizioParte, u'0');
    testo += u'/';
    setText(testo);
}

void TEditData::keyReleaseEvent(QKeyEvent* event)
{
    QLineEdit::keyReleaseEvent(event);
    if (DateCompletion::isEditingKey(event->key()) || hasSelectedText() || cursorPosition() != text().size())
        return;
    const DateCompletion completion = DateCompletion::apply(text());
    if (completion.selectionStart >= 0) {
        setSelection(completion.selectionStart, completion.selectionLength);
        selezioneDiCompletamento_ = true;
        return;
    }
    if (completion.changed) {
        setText(completion.text);
        setCursorPosition(static_cast<int>(completion.text.size()));
    }
}

void TEditData::focusOutEvent(QFocusEvent* event)
{
    // the base class completes a partly typed date (the validator's fixup)
    // and tells the window the field was left only when the date is whole
    QLineEdit::focusOutEvent(event);
    selezioneDiCompletamento_ = false;
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    if (!hasAcceptableInput())
        rifiuta();
}

void TEditData::rifiuta()
{
    if (rifiutando_)
        return;
    rifiutando_ = true;
    const QString testo = text();
    messaggiDi(this).warning(QStringLiteral("Attenzione: data non valida: ") + testo);
    rifiutando_ = false;
    // the focus is moving to another widget: it comes back once that is done
    QTimer::singleShot(0, this, [this] {
        setFocus(Qt::OtherFocusReason);
        selectAll();
    });
}
