#pragma once

#include <optional>

#include <QDate>
#include <QLineEdit>

// The date field of every window of the module. It takes a date typed as
// a bookkeeper types it (dd/mm/yyyy, d/m/yyyy, dd/mm/yy, ddmmyyyy, ddmmyy,
// a day alone or a day and month, completed from today), completes it while
// typing (see DateCompletion) without ever dropping or moving a typed digit,
// starts a new date when typed over a whole one, and on leaving (Tab,
// Enter, a click elsewhere) writes it as dd/mm/yyyy or refuses an impossible
// date with a message, keeping the focus.
class TEditData : public QLineEdit {
    Q_OBJECT
public:
    explicit TEditData(QWidget* parent = nullptr);

    // The date held, read as on leaving the field; nothing when empty or
    // impossible.
    std::optional<QDate> data() const;
    void setData(const QDate& data);

    // The day that completes a day alone or a day and month (today unless
    // set, for tests of a fixed day).
    void setOggi(const QDate& oggi) { oggi_ = oggi; }
    QDate oggi() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // A separator typed at the end: it closes a day or month of one digit
    // ("1/" -> "01/") and is dropped where the completion already wrote it.
    void separatore();
    // The text of a date that cannot be: the message, and the focus back.
    void rifiuta();

    QDate oggi_;
    bool selezioneDiCompletamento_ = false;
    bool rifiutando_ = false;
};
