/*
 * Waits for a child process within a limit and, when it overruns, gathers evidence before killing
 * it. The order matters: the wait channel under /proc and the stacks gdb reads exist only while
 * the process lives, so attendiFine calls statoDelProcesso ahead of the kill.
 */
#include "support/attesaprocesso.h"

#include <cstdio>

#include <QFile>
#include <QStandardPaths>

namespace testing_support {

QString statoDelProcesso(qint64 pid)
{
    QString stato;
    QFile canale(QStringLiteral("/proc/%1/wchan").arg(pid));
    if (canale.open(QIODevice::ReadOnly))
        stato += QStringLiteral("wchan: ") + QString::fromLatin1(canale.readAll()) + u'\n';
    const QString gdb = QStandardPaths::findExecutable(QStringLiteral("gdb"));
    if (gdb.isEmpty())
        return stato + QStringLiteral("(gdb assente: nessuno stack)\n");
    QProcess debugger;
    debugger.start(gdb, {QStringLiteral("-p"), QString::number(pid), QStringLiteral("-batch"), QStringLiteral("-nx"),
                         QStringLiteral("-ex"), QStringLiteral("thread apply all bt 25")});
    // A debugger that hangs is killed after a minute, and what it had printed by then is still
    // returned.
    if (!debugger.waitForFinished(60000)) {
        debugger.kill();
        debugger.waitForFinished(5000);
    }
    return stato + QString::fromLocal8Bit(debugger.readAllStandardOutput());
}

bool attendiFine(QProcess& processo, int ms, const QString& passo)
{
    // The state is checked first because waitForFinished also returns false for a process that has
    // already ended.
    if (processo.state() == QProcess::NotRunning || processo.waitForFinished(ms))
        return true;
    const QString stato = statoDelProcesso(processo.processId());
    std::fprintf(stderr, "=== %s: ancora in corso dopo %d ms ===\n%s\n--- uscita finora ---\n%s\n%s\n", qPrintable(passo), ms,
                 qPrintable(stato), processo.readAllStandardOutput().constData(), processo.readAllStandardError().constData());
    std::fflush(stderr);
    processo.kill();
    processo.waitForFinished(10000);
    return false;
}

} // namespace testing_support
