/*
 * Talks to the lock-holder process through its standard input and output, in strict turns. The
 * program announces itself with PRONTO before taking commands, so that line must be read first or
 * each reply would be matched to the wrong command.
 */
#include "support/secondprogram.h"

#include <QCoreApplication>
#include <QDir>

namespace testing_support {

SecondProgram::SecondProgram(const QString& databaseName)
{
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QDir(QCoreApplication::applicationDirPath()).filePath("test_lockholder"), {databaseName});
    process_.waitForStarted(10000);
}

SecondProgram::~SecondProgram()
{
    finish();
}

QString SecondProgram::readLine(int timeoutMs)
{
    // A line may arrive in pieces; each new piece restarts the time-out.
    while (!process_.canReadLine()) {
        if (!process_.waitForReadyRead(timeoutMs))
            return {};
    }
    return QString::fromUtf8(process_.readLine()).trimmed();
}

QString SecondProgram::command(const QString& line)
{
    process_.write((line + u'\n').toUtf8());
    process_.waitForBytesWritten(5000);
    return readLine();
}

void SecondProgram::finish()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.write("fine\n");
    if (!process_.waitForFinished(10000)) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

} // namespace testing_support
