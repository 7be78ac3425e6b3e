// A journal import file.
#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include "accounting/core/registrazionejson.h"
#include "common/errors.h"

// Hands the raw bytes undecoded to the journal reader; a thrown ErroreOperazione counts as an
// ordinary refusal, other exceptions escape.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t quanti)
{
    try {
        (void)leggiRegistrazioniJson(QByteArray(reinterpret_cast<const char*>(dati), static_cast<qsizetype>(quanti)));
    } catch (const ErroreOperazione&) {
    }
    return 0;
}
