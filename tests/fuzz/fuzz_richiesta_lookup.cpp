// A lookup request from another program.
#include <cstddef>
#include <cstdint>

#include "common/errors.h"
#include "session/core/richiestakzr.h"

// Decodes the bytes as UTF-8 and parses them as a request; with no catch here, a throw ends the
// run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t quanti)
{
    const QString testo = QString::fromUtf8(reinterpret_cast<const char*>(dati), static_cast<qsizetype>(quanti));
    (void)RichiestaKZR::leggi(testo);
    return 0;
}
