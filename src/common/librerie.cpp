#include "common/librerie.h"

#include <QDir>
#include <QFileInfo>

namespace librerie {

QString percorso(const QString& cartellaProgramma, const Libreria& libreria)
{
    const QDir folder(cartellaProgramma);
    const QString file = QString::fromLatin1(libreria.nomeFile);
    for (const QString& candidate : {folder.filePath(file), folder.filePath(QStringLiteral("lib/") + file),
                                     folder.filePath(QStringLiteral("../lib/") + file)}) {
        const QFileInfo info(candidate);
        if (info.isFile())
            return info.canonicalFilePath();
    }
    return {};
}

} // namespace librerie
