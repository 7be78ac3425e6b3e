// A report file (.LST).
#include <cstddef>
#include <cstdint>

#include "common/errors.h"
#include "print/layoutreport.h"

// Decodes the bytes as UTF-8 and parses them as a report layout; ErroreOperazione is an accepted
// outcome, other exceptions escape.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t quanti)
{
    const QString testo = QString::fromUtf8(reinterpret_cast<const char*>(dati), static_cast<qsizetype>(quanti));
    try {
        (void)LayoutReport::daTesto(testo);
    } catch (const ErroreOperazione&) {
    }
    return 0;
}
