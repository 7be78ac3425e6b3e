#pragma once

#include <QProcess>
#include <QString>

namespace testing_support {

// Waits for a program the test started; when it is still running after
// `ms`, prints where each of its threads stands (through gdb when this
// machine has it) under the name of the step, kills it and returns false,
// so that a stalled step is reported with its cause instead of running
// the test into its time limit.
bool attendiFine(QProcess& processo, int ms, const QString& passo);

// The same diagnosis for a program that is still running: what its
// threads are waiting on, as text.
QString statoDelProcesso(qint64 pid);

} // namespace testing_support
