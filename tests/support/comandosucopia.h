/*
 * Detaches a test session from its archive, copies the file into a temporary folder and runs the
 * vartem program on that copy. Successive runs share the copy, so what one command writes the next
 * one finds. Folder and copy disappear with the object, and the fixture is left disconnected.
 */
#pragma once

#include <tuple>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "db/transaction.h"
#include "support/testsession.h"

namespace testing_support {

// The archive of a test session, closed and copied beside a host folder of
// its own, for the command-line program to work on.
class ComandoSuCopia {
public:
    explicit ComandoSuCopia(TestSession& fixture)
    {
        // The open transaction ends first, then both connections close, so the fixture no longer
        // holds the file when it is copied.
        if (fixture.session().IBTransaction1().isActive())
            fixture.session().IBTransaction1().rollback();
        fixture.session().IBDatabase1().disconnect();
        fixture.archive().database().disconnect();
        installTestUserDatabase(host_.path());
        copia_ = host_.filePath(QStringLiteral("copia.fdb"));
        // A failed copy raises nothing here; callers learn of it through copiata().
        copiata_ = QFile::copy(fixture.archive().path(), copia_);
    }

    bool copiata() const { return copiata_; }
    const QString& archivio() const { return copia_; }

    struct Esito {
        int stato;
        QString uscita;
        QString errori;
    };
    // `vartem --archivio COPY arguments...`
    Esito vartem(const QStringList& argomenti) const
    {
        QProcess processo;
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        // Set in the child's environment only; the test's own stays unchanged.
        ambiente.insert(QStringLiteral("VARTEM_CARTELLA_PROGRAMMA"), host_.path());
        processo.setProcessEnvironment(ambiente);
        processo.start(QCoreApplication::applicationDirPath() + QStringLiteral("/vartem"),
                       QStringList{QStringLiteral("--archivio"), copia_} + argomenti);
        processo.waitForFinished(60000);
        return {processo.exitCode(), QString::fromUtf8(processo.readAllStandardOutput()),
                QString::fromUtf8(processo.readAllStandardError())};
    }

private:
    QTemporaryDir host_;
    QString copia_;
    bool copiata_ = false;
};

} // namespace testing_support
