#pragma once

#include <functional>

#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace testing_support {

// Runs `azione` on the modal window of that type as soon as it is open
// (a modal run blocks the test until the window ends).
template <typename Finestra>
void quandoAperta(std::function<void(Finestra&)> azione, int tentativi = 300)
{
    QTimer::singleShot(10, [azione, tentativi] {
        if (auto* finestra = qobject_cast<Finestra*>(QApplication::activeModalWidget())) {
            azione(*finestra);
            return;
        }
        if (tentativi > 0)
            quandoAperta<Finestra>(azione, tentativi - 1);
    });
}

} // namespace testing_support
