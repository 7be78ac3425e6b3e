#pragma once

#include <QString>

// The suite's libraries by the names its messages use, and the files this
// platform loads for them.
namespace librerie {

struct Libreria {
    const char* nomeSuite;    // as the operator's messages name it
    const char* nomeFile;     // the file looked for beside the host
};

inline constexpr Libreria Praxet{"Praxet.dll", "libPraxet.so"};
inline constexpr Libreria Pyrel{"Pyrel.dll", "libPyrel.so"};

// Absolute path of a library beside the running program (or in its "lib"
// or "../lib" folder; VARTEM_CARTELLA_LIBRERIE names another folder);
// empty when it is not there. Never a path that a request could choose.
QString percorso(const Libreria& libreria);
// The same for a library named by data (a plain file name only: a name with
// a path in it is never looked for).
QString percorsoFile(const QString& nomeFile);

} // namespace librerie
