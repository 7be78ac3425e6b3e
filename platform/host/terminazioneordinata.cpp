#include "terminazioneordinata.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>

namespace {

sigset_t segnaliDiFine()
{
    sigset_t segnali;
    sigemptyset(&segnali);
    sigaddset(&segnali, SIGTERM);
    sigaddset(&segnali, SIGINT);
    return segnali;
}

} // namespace

void TerminazioneOrdinata::bloccaSegnali()
{
    const sigset_t segnali = segnaliDiFine();
    pthread_sigmask(SIG_BLOCK, &segnali, nullptr);
}

TerminazioneOrdinata::TerminazioneOrdinata(QObject* parent)
    : QObject(parent)
{
    const sigset_t segnali = segnaliDiFine();
    descrittore_ = signalfd(-1, &segnali, SFD_CLOEXEC | SFD_NONBLOCK);
    if (descrittore_ < 0)
        return;
    notifier_ = new QSocketNotifier(descrittore_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminazioneOrdinata::termina);
}

TerminazioneOrdinata::~TerminazioneOrdinata()
{
    if (descrittore_ >= 0)
        ::close(descrittore_);
}

void TerminazioneOrdinata::termina()
{
    signalfd_siginfo informazioni{};
    [[maybe_unused]] const ssize_t letti = ::read(descrittore_, &informazioni, sizeof informazioni);
    notifier_->setEnabled(false);
    // a window in the middle of an edit refuses to close: its work is not
    // saved and the archive rolls it back when the connection goes
    for (QWidget* finestra : QApplication::topLevelWidgets())
        finestra->close();
    QCoreApplication::exit(0);
}
