#include "misuraavvio.h"

#include <QApplication>
#include <QEvent>
#include <QTextStream>
#include <QTimer>
#include <QWidget>

MisuraAvvio::MisuraAvvio()
{
    orologio_.start();
}

void MisuraAvvio::segna(const QString& fase)
{
    QTextStream(stdout) << fase << ": " << orologio_.nsecsElapsed() / 1000000.0 << Qt::endl;
}

void MisuraAvvio::alPrimoDisegno(const QWidget* escluso, std::function<void()> dopo)
{
    // set before the window opens: it may paint while it is still loading
    escluso_ = escluso;
    dopo_ = std::move(dopo);
    qApp->installEventFilter(this);
}

bool MisuraAvvio::eventFilter(QObject* oggetto, QEvent* evento)
{
    if (evento->type() == QEvent::Paint && dopo_ && oggetto->isWidgetType() &&
        static_cast<QWidget*>(oggetto)->window() != escluso_) {
        qApp->removeEventFilter(this);
        // the paint itself ends before the phase does
        QTimer::singleShot(0, this, [this, dopo = std::exchange(dopo_, {})] { dopo(); });
    }
    return QObject::eventFilter(oggetto, evento);
}

void MisuraAvvio::chiudiTutto(const QWidget* escluso, std::function<void()> dopo)
{
    // a modal window's loop runs below this call: it ends only once this
    // returns, so each step comes back from the event loop
    if (QWidget* modale = QApplication::activeModalWidget(); modale && modale != escluso) {
        modale->close();
        QTimer::singleShot(0, this, [this, escluso, dopo = std::move(dopo)]() mutable { chiudiTutto(escluso, std::move(dopo)); });
        return;
    }
    bool aperte = false;
    for (QWidget* finestra : QApplication::topLevelWidgets())
        if (finestra != escluso && finestra->isVisible()) {
            finestra->close();
            aperte = true;
        }
    if (aperte) {
        // the closed windows go from the event loop
        QTimer::singleShot(0, this, [this, escluso, dopo = std::move(dopo)]() mutable { chiudiTutto(escluso, std::move(dopo)); });
        return;
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    dopo();
}
