#include "common/librerie.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace librerie {

QString percorso(const Libreria& libreria)
{
    const QString file = QString::fromLatin1(libreria.nomeFile);
    const QString configured = qEnvironmentVariable("VARTEM_CARTELLA_LIBRERIE");
    const QDir folder(configured.isEmpty() ? QCoreApplication::applicationDirPath() : configured);
    for (const QString& candidate : {folder.filePath(file), folder.filePath(QStringLiteral("lib/") + file),
                                     folder.filePath(QStringLiteral("../lib/") + file)}) {
        const QFileInfo info(candidate);
        if (info.isFile())
            return info.canonicalFilePath();
    }
    return {};
}

} // namespace librerie
