// The dati.ini beside an archive.
#include <cstddef>
#include <cstdint>

#include "common/errors.h"
#include "ingressofile.h"
#include "session/core/inifile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t quanti)
{
    // IniFile is given a path, so the bytes become a file first; an empty path ends the run before
    // parsing.
    const QString file = ingressoSuFile(dati, quanti);
    if (file.isEmpty())
        return 0;
    const IniFile ini(file);
    (void)ini.value(QStringLiteral("CONFIG"), QStringLiteral("Nome Server"));
    return 0;
}
