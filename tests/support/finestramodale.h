#pragma once

#include <functional>

#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace testing_support {

// How many times, 10 ms apart at least, the window is looked for: an
// unoptimised build under the sanitizers opens windows many times slower.
#ifdef VARTEM_SANITIZED_BUILD
constexpr int kTentativiFinestraModale = 6000;
#else
constexpr int kTentativiFinestraModale = 300;
#endif

// Runs `azione` on the modal window of that type as soon as it is open
// (a modal run blocks the test until the window ends).
template <typename Finestra>
void quandoAperta(std::function<void(Finestra&)> azione, int tentativi = kTentativiFinestraModale)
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
