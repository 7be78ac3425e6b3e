#include "framework/windows/virgoladecimale.h"

#include <QCoreApplication>
#include <QKeyEvent>

void VirgolaDecimale::installa(QObject* campo)
{
    campo->installEventFilter(new VirgolaDecimale(campo));
}

bool VirgolaDecimale::eventFilter(QObject* oggetto, QEvent* evento)
{
    if (evento->type() != QEvent::KeyPress)
        return false;
    auto* tasto = static_cast<QKeyEvent*>(evento);
    if (tasto->key() != Qt::Key_Period && tasto->text() != QLatin1String("."))
        return false;
    QKeyEvent virgola(QEvent::KeyPress, Qt::Key_Comma, tasto->modifiers(), QStringLiteral(","));
    QCoreApplication::sendEvent(oggetto, &virgola);
    return true;
}
