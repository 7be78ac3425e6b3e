// Preloaded into a host that is not a Qt program: once the module makes
// its application object, the first person window shown is handed back
// with "Ritorna Z", as an operator would.
#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

namespace {

void premiRitorna()
{
    for (QWidget* finestra : QApplication::topLevelWidgets()) {
        if (!finestra->isVisible())
            continue;
        for (QPushButton* pulsante : finestra->findChildren<QPushButton*>())
            if (pulsante->text() == QLatin1String("Ritorna &Z") && pulsante->isVisible()) {
                pulsante->click();
                return;
            }
    }
    QTimer::singleShot(50, premiRitorna);
}

void allaCreazione()
{
    QTimer::singleShot(50, premiRitorna);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(allaCreazione)
