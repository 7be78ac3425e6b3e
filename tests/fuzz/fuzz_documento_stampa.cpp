// A print document handed to the print host (a file).
#include <cstddef>
#include <cstdint>

#include <QFile>
#include <QTemporaryDir>

#include "common/errors.h"
#include "pyrel/documentopyrel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t quanti)
{
    static QTemporaryDir cartella;
    const QString file = cartella.filePath(QStringLiteral("ingresso"));
    QFile scritto(file);
    if (!scritto.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    scritto.write(reinterpret_cast<const char*>(dati), static_cast<qint64>(quanti));
    scritto.close();
    try {
        (void)DocumentoPyrel::leggi(file);
    } catch (const ErroreOperazione&) {
    }
    return 0;
}
