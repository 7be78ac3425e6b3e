// Start-up as a user feels it: the host started on one of its windows on
// a fresh demo installation, timed from the start of the process to the
// window's first paint (the host's "--misura-avvio" says when it paints
// and where the time went), and the same window closed and opened again
// in the same process. Then the installation of a new host folder against
// the building of the demo archive it contains.
#include <algorithm>
#include <cstdio>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include "benchutil.h"

using bench::median;

namespace {

constexpr int kRounds = 7;
const char* const kFinestre[] = {"Clienti", "Fornitori", "Agenti", "Prima nota", "Partitario", "Scadenzario clienti",
                                 "Elaborazioni clienti e fornitori", "Inizializzazioni"};

QString programma(const char* nome)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(nome));
}

// One start: seconds from the process start to the line of the first
// paint, and the host's own phases in milliseconds.
struct Avvio {
    double primoDisegno = 0;
    QMap<QString, double> fasi;
};

Avvio avvia(const QString& cartella, const QString& finestra)
{
    QProcess host;
    host.setProgram(programma("vartem-host"));
    host.setArguments({QStringLiteral("--cartella"), cartella, QStringLiteral("--misura-avvio"), finestra});
    host.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer orologio;
    orologio.start();
    host.start();
    Avvio avvio;
    QByteArray letto;
    while (host.state() != QProcess::NotRunning || host.bytesAvailable() > 0) {
        if (!host.canReadLine() && !host.waitForReadyRead(30000) && host.state() != QProcess::NotRunning)
            break;
        while (host.canReadLine()) {
            const QString riga = QString::fromUtf8(host.readLine()).trimmed();
            const QString fase = riga.section(QStringLiteral(": "), 0, 0);
            avvio.fasi[fase] = riga.section(QStringLiteral(": "), 1).toDouble();
            if (fase == QLatin1String("primo disegno"))
                avvio.primoDisegno = static_cast<double>(orologio.nsecsElapsed()) / 1e9;
        }
        if (host.state() == QProcess::NotRunning && !host.canReadLine())
            break;
    }
    host.waitForFinished(30000);
    if (host.exitCode() != 0 || !avvio.fasi.contains(QStringLiteral("riapertura")))
        std::fprintf(stderr, "avvio %s non misurato: %s\n", qPrintable(finestra), host.readAllStandardError().constData());
    return avvio;
}

double secondi(const QString& programmaDaAvviare, const QStringList& argomenti)
{
    return bench::seconds([&] {
        QProcess processo;
        processo.start(programmaDaAvviare, argomenti);
        processo.waitForFinished(120000);
        if (processo.exitCode() != 0)
            std::fprintf(stderr, "%s: %s\n", qPrintable(programmaDaAvviare), processo.readAllStandardError().constData());
    });
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir cartella;

    const double installazione = secondi(programma("vartem-host"), {QStringLiteral("--installa"), cartella.filePath("host")});
    const double demo = secondi(programma("vartem"), {QStringLiteral("archivio"), QStringLiteral("crea"), cartella.filePath("demo.fdb"),
                                                       QStringLiteral("--demo")});
    std::printf("installazione host: %.2f s (target <= %.2f: 5 s + archivio dimostrativo %.2f s)\n", installazione, 5 + demo, demo);

    for (const char* nome : kFinestre) {
        const QString finestra = QString::fromUtf8(nome);
        avvia(cartella.filePath("host"), finestra);   // the first start after the install reads a cold disk cache
        std::vector<double> freddi, caldi, libreria, costruzione, disegno;
        for (int i = 0; i < kRounds; ++i) {
            const Avvio avvio = avvia(cartella.filePath("host"), finestra);
            freddi.push_back(avvio.primoDisegno);
            caldi.push_back((avvio.fasi.value(QStringLiteral("riapertura")) - avvio.fasi.value(QStringLiteral("chiusura"))) / 1000.0);
            libreria.push_back(avvio.fasi.value(QStringLiteral("libreria")) / 1000.0);
            costruzione.push_back((avvio.fasi.value(QStringLiteral("finestra")) - avvio.fasi.value(QStringLiteral("libreria"))) / 1000.0);
            disegno.push_back((avvio.fasi.value(QStringLiteral("primo disegno")) - avvio.fasi.value(QStringLiteral("finestra"))) / 1000.0);
        }
        const auto [minimo, massimo] = std::minmax_element(freddi.begin(), freddi.end());
        const double processo = median(freddi) - median(libreria) - median(costruzione) - median(disegno);
        std::printf("avvio %s: %.3f s (target <= 1) [%.3f-%.3f; avvio del processo %.3f, libreria %.3f, finestra e dati %.3f, disegno %.3f]\n",
                    nome, median(freddi), *minimo, *massimo, processo, median(libreria), median(costruzione), median(disegno));
        std::printf("riapertura %s: %.3f s (target <= 0.3)\n", nome, median(caldi));
    }
    return 0;
}
