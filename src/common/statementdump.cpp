/*
 * Encodes a statement as Windows-1252 and writes it through QSaveFile, which replaces the target
 * only at commit.
 */
#include "common/statementdump.h"

#include <QDir>
#include <QSaveFile>

#include "common/win1252.h"

bool scriviFileIstruzione(const QString& fileName, const QString& statement)
{
    QSaveFile file(QDir::current().filePath(fileName));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(win1252::encode(statement));
    return file.commit();
}
