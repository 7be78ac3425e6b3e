#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace testing_support {

// The lock-holder program run as a second instance: one command, one line back.
class SecondProgram {
public:
    explicit SecondProgram(const QString& databaseName);
    ~SecondProgram();

    // The next line it prints (empty after a time-out).
    QString readLine(int timeoutMs = 15000);
    QString command(const QString& line);
    void finish();

private:
    QProcess process_;
};

} // namespace testing_support
