#pragma once

#include <functional>

#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace testing_support {

// Runs `azione` on the modal window of that type as soon as it is open
// and active (a modal run blocks the test until the window ends). The
// window system activates a new window a moment after showing it; until
// then focus changes in it send no focus events, so an action that moves
// the focus waits for it (on a busy machine the moment is long), and the
// last attempt runs the action on a window open but not active.
template <typename Finestra>
void quandoAperta(std::function<void(Finestra&)> azione, int tentativi = 300)
{
    QTimer::singleShot(10, [azione, tentativi] {
        auto* finestra = qobject_cast<Finestra*>(QApplication::activeModalWidget());
        if (finestra && (finestra->isActiveWindow() || tentativi == 0)) {
            azione(*finestra);
            return;
        }
        if (tentativi > 0)
            quandoAperta<Finestra>(azione, tentativi - 1);
    });
}

} // namespace testing_support
