// The dati.ini beside an archive.
#include <cstddef>
#include <cstdint>

#include <QFile>
#include <QTemporaryDir>

#include "common/errors.h"
#include "session/inifile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t quanti)
{
    static QTemporaryDir cartella;
    const QString file = cartella.filePath(QStringLiteral("ingresso"));
    QFile scritto(file);
    if (!scritto.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    scritto.write(reinterpret_cast<const char*>(dati), static_cast<qint64>(quanti));
    scritto.close();
    const IniFile ini(file);
    (void)ini.value(QStringLiteral("CONFIG"), QStringLiteral("Nome Server"));
    return 0;
}
