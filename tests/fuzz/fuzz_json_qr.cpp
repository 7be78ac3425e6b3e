// The JSON text of a tax QR code, pasted or read from a picture.
#include <cstddef>
#include <cstdint>

#include "masterdata/core/datiqr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t quanti)
{
    const QString testo = QString::fromUtf8(reinterpret_cast<const char*>(dati), static_cast<qsizetype>(quanti));
    if (const std::optional<datiqr::Dati> letti = datiqr::leggi(testo)) {
        (void)datiqr::differenze(datiqr::Dati{}, *letti);
        (void)datiqr::daValori(datiqr::valori(*letti));
    }
    return 0;
}
