// A print document handed to the print host (a file).
#include <cstddef>
#include <cstdint>

#include "common/errors.h"
#include "ingressofile.h"
#include "pyrel/documentopyrel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t quanti)
{
    const QString file = ingressoSuFile(dati, quanti);
    if (file.isEmpty())
        return 0;
    try {
        (void)DocumentoPyrel::leggi(file);
    } catch (const ErroreOperazione&) {
    }
    return 0;
}
