/*
 * Turns the suite's library and program names into paths under one folder:
 * VARTEM_CARTELLA_LIBRERIE when it is set, otherwise the folder of the running program.
 */
#include "common/librerie.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace librerie {

QString percorso(const Libreria& libreria)
{
    return percorsoFile(QString::fromLatin1(libreria.nomeFile));
}

QString percorsoFile(const QString& file)
{
    // A separator or a dot folder would lead out of the searched folders, so such a name gets an
    // empty path before the disk is touched.
    if (file.isEmpty() || file.contains(u'/') || file.contains(u'\\') || file == QLatin1String("..")
        || file == QLatin1String("."))
        return {};
    const QString configured = qEnvironmentVariable("VARTEM_CARTELLA_LIBRERIE");
    const QDir folder(configured.isEmpty() ? QCoreApplication::applicationDirPath() : configured);
    // The order decides: a file directly in the folder wins over one in lib or ../lib.
    for (const QString& candidate : {folder.filePath(file), folder.filePath(QStringLiteral("lib/") + file),
                                     folder.filePath(QStringLiteral("../lib/") + file)}) {
        const QFileInfo info(candidate);
        if (info.isFile())
            return info.canonicalFilePath();
    }
    return {};
}

QString cartellaProgramma(const QString& nome)
{
    const QString configured = qEnvironmentVariable("VARTEM_CARTELLA_LIBRERIE");
    return QDir(configured.isEmpty() ? QCoreApplication::applicationDirPath() : configured).filePath(nome);
}

} // namespace librerie
