// A grid print request for the print host.
#include <cstddef>
#include <cstdint>

#include "common/errors.h"
#include "print/richiestastampagriglia.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t quanti)
{
    const QString testo = QString::fromUtf8(reinterpret_cast<const char*>(dati), static_cast<qsizetype>(quanti));
    (void)RichiestaStampaGriglia::leggi(testo);
    return 0;
}
