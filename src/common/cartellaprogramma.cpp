/*
 * Resolves the data folder from the environment first, then from the executable's real path; it
 * neither creates the folder nor checks that it exists.
 */
#include "common/cartellaprogramma.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

QString cartellaEseguibile()
{
    // Linux keeps this link pointing at the running binary, so no application object is needed.
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}

QString cartellaProgramma()
{
    const QString configurata = qEnvironmentVariable("VARTEM_CARTELLA_PROGRAMMA");
    if (!configurata.isEmpty())
        return configurata;
    const QString eseguibile = cartellaEseguibile();
    // Cleaning removes doubled or trailing slashes that would defeat the suffix test.
    if (QDir::cleanPath(eseguibile).endsWith(QLatin1String("/lib/vartem/bin"))) {
        const QString dati = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        return QDir(dati.isEmpty() ? QDir::homePath() + QStringLiteral("/.local/share") : dati).filePath(QStringLiteral("vartem"));
    }
    return eseguibile;
}
