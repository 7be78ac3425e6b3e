#pragma once

#include <memory>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QStringList>

class QThread;

namespace testing_support {

// An HTTP server on 127.0.0.1 in a thread of its own (the test's thread may
// be blocked waiting for a program that asks it): each request gets the
// next scripted answer, the last one repeated; requests are recorded.
class ServerHttpFinto {
public:
    struct Risposta {
        int stato = 200;
        QByteArray corpo;
    };
    struct Richiesta {
        QString percorso;
        QByteArray autorizzazione;
    };

    ServerHttpFinto();
    ~ServerHttpFinto();

    QString url(const QString& percorso) const;
    void risposte(std::vector<Risposta> risposte);
    std::vector<Richiesta> richieste() const;

private:
    class Lavoro;
    QThread* thread_;
    Lavoro* lavoro_;
    quint16 porta_ = 0;
};

} // namespace testing_support
