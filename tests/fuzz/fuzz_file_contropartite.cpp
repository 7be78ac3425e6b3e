// The suppliers' counter-account file: every line after the heading.
#include <cstddef>
#include <cstdint>

#include "masterdata/core/rigacontropartita.h"

// Splits the bytes into lines and parses them one by one from index 1, so an empty or one-line
// input parses nothing.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t quanti)
{
    const QByteArray contenuto(reinterpret_cast<const char*>(dati), static_cast<qsizetype>(quanti));
    const QList<QByteArray> righe = RigaContropartita::righe(contenuto);
    for (qsizetype i = 1; i < righe.size(); ++i)
        (void)RigaContropartita::leggi(righe[i]);
    return 0;
}
