#pragma once

#include <functional>

#include <QElapsedTimer>
#include <QObject>
#include <QString>

class QWidget;

// "--misura-avvio": where the time goes from the host's start to the first
// paint of the window it opens, and for the same window opened again in
// the same process. Each phase is printed as it ends ("fase: ms"), from
// the start of main, so that the caller can also time the whole start.
class MisuraAvvio : public QObject {
public:
    MisuraAvvio();

    void segna(const QString& fase);
    // Calls `dopo` once a window other than `escluso` has painted.
    void alPrimoDisegno(const QWidget* escluso, std::function<void()> dopo);
    // Closes the windows but `escluso` (a modal one first, letting its
    // loop end) and calls `dopo` once they are gone.
    void chiudiTutto(const QWidget* escluso, std::function<void()> dopo);

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

private:
    QElapsedTimer orologio_;
    std::function<void()> dopo_;
    const QWidget* escluso_ = nullptr;
};
