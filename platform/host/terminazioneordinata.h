#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM and SIGINT end the host in order: they are blocked in every
// thread (the database engine's too) and read by the event loop, which
// closes every window (their locks and layouts go the usual way) and
// leaves with status 0.
class TerminazioneOrdinata : public QObject {
    Q_OBJECT
public:
    // First thing in main, before any thread starts: threads inherit it.
    static void bloccaSegnali();

    explicit TerminazioneOrdinata(QObject* parent = nullptr);
    ~TerminazioneOrdinata() override;

private:
    void termina();

    int descrittore_ = -1;
    QSocketNotifier* notifier_ = nullptr;
};
