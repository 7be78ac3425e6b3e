/*
 * A small HTTP server on the local machine that gives scripted answers and records the requests it
 * gets. It runs in a thread of its own, so a test that blocks waiting for a reply still gets one.
 * The test side and the worker share the script, the position in it and the recorded requests, all
 * under one mutex.
 */
#include "support/serverhttpfinto.h"

#include <QMutexLocker>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace testing_support {

class ServerHttpFinto::Lavoro : public QObject {
public:
    QTcpServer* server = nullptr;
    mutable QMutex mutex;
    std::vector<Risposta> copione;
    size_t prossima = 0;
    std::vector<Richiesta> ricevute;

    void avvia(quint16& porta, QSemaphore& pronto)
    {
        // Created here, on the worker thread, so that the server and its sockets deliver their
        // signals there.
        server = new QTcpServer(this);
        // Port 0 lets the system pick a free port, which is read back on the next line.
        server->listen(QHostAddress::LocalHost, 0);
        porta = server->serverPort();
        QObject::connect(server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server->nextPendingConnection())
                servi(socket);
        });
        pronto.release();
    }

    void servi(QTcpSocket* socket)
    {
        // One buffer per connection, since the request head may come in several reads; it is freed
        // on disconnection.
        auto* letto = new QByteArray;
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [socket, letto] {
            delete letto;
            socket->deleteLater();
        });
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, letto] {
            letto->append(socket->readAll());
            // The answer goes out as soon as the blank line closing the head arrives; a request
            // body is neither awaited nor recorded.
            const qsizetype fine = letto->indexOf("\r\n\r\n");
            if (fine < 0)
                return;
            const QList<QByteArray> righe = letto->left(fine).split('\n');
            Richiesta richiesta;
            // "GET /a?b=1 HTTP/1.1" gives "/a?b=1", query included.
            richiesta.percorso = QString::fromLatin1(righe.value(0).split(' ').value(1));
            for (const QByteArray& riga : righe)
                if (riga.toLower().startsWith("authorization:"))
                    richiesta.autorizzazione = riga.mid(14).trimmed();
            Risposta risposta;
            {
                QMutexLocker blocco(&mutex);
                ricevute.push_back(richiesta);
                if (!copione.empty()) {
                    // The last answer repeats once the script runs out: with two answers, four
                    // requests get 0, 1, 1, 1. An empty script leaves the default Risposta.
                    risposta = copione[std::min(prossima, copione.size() - 1)];
                    ++prossima;
                }
            }
            letto->clear();
            socket->write("HTTP/1.1 " + QByteArray::number(risposta.stato) + " Risposta\r\nContent-Type: application/json\r\n"
                          "Content-Length: " + QByteArray::number(risposta.corpo.size()) + "\r\nConnection: close\r\n\r\n" +
                          risposta.corpo);
            socket->disconnectFromHost();
        });
    }
};

ServerHttpFinto::ServerHttpFinto()
    : thread_(new QThread)
    , lavoro_(new Lavoro)
{
    lavoro_->moveToThread(thread_);
    thread_->start();
    QSemaphore pronto;
    // The call is queued to the worker thread; waiting on the semaphore keeps the captured local
    // alive and ensures porta_ is set before url() can be used.
    QMetaObject::invokeMethod(lavoro_, [this, &pronto] { lavoro_->avvia(porta_, pronto); });
    pronto.acquire();
}

ServerHttpFinto::~ServerHttpFinto()
{
    // The worker is deleted on its own thread, where its server and sockets live, and before
    // quit(), because the blocking call needs the event loop still running.
    QMetaObject::invokeMethod(lavoro_, [this] { delete lavoro_; }, Qt::BlockingQueuedConnection);
    thread_->quit();
    thread_->wait();
    delete thread_;
}

QString ServerHttpFinto::url(const QString& percorso) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(porta_).arg(percorso);
}

void ServerHttpFinto::risposte(std::vector<Risposta> risposte)
{
    // A new script starts from its first answer and forgets the requests recorded so far.
    QMutexLocker blocco(&lavoro_->mutex);
    lavoro_->copione = std::move(risposte);
    lavoro_->prossima = 0;
    lavoro_->ricevute.clear();
}

std::vector<ServerHttpFinto::Richiesta> ServerHttpFinto::richieste() const
{
    QMutexLocker blocco(&lavoro_->mutex);
    return lavoro_->ricevute;
}

} // namespace testing_support
