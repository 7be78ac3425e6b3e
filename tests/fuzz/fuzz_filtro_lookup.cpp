// A lookup window's filter, as a request gives it.
#include <cstddef>
#include <cstdint>

#include "common/errors.h"
#include "praxet/filtrolookup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t quanti)
{
    const QString testo = QString::fromUtf8(reinterpret_cast<const char*>(dati), static_cast<qsizetype>(quanti));
    QString motivo;
    (void)leggiFiltroLookup(testo, motivo);
    return 0;
}
