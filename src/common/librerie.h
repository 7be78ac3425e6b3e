#pragma once

#include <QString>

// The suite's libraries: the name the suite gives each one and the file
// this platform loads for it. Messages to the operator name the file, the
// one the operator has to find.
namespace librerie {

struct Libreria {
    const char* nomeSuite;    // as the suite knows it
    const char* nomeFile;     // the file looked for beside the host, named in messages
};

inline constexpr Libreria Praxet{"Praxet.dll", "libPraxet.so"};
inline constexpr Libreria Pyrel{"Pyrel.dll", "libPyrel.so"};
inline constexpr Libreria Harbex{"Harbex.dll", "libHarbex.so"};
inline constexpr Libreria Lumbra{"Lumbra.dll", "libLumbra.so"};
inline constexpr Libreria Marvex{"Marvex.dll", "libMarvex.so"};
inline constexpr Libreria Kolvat{"Kolvat.dll", "libKolvat.so"};
inline constexpr Libreria Dunmar{"Dunmar.dll", "libDunmar.so"};

// Absolute path of a library beside the running program (or in its "lib"
// or "../lib" folder; VARTEM_CARTELLA_LIBRERIE names another folder);
// empty when it is not there. Never a path that a request could choose.
QString percorso(const Libreria& libreria);
// The same for a library named by data (a plain file name only: a name with
// a path in it is never looked for).
QString percorsoFile(const QString& nomeFile);

// A folder of the suite's programs beside the running program ("Sentor"),
// or under VARTEM_CARTELLA_LIBRERIE when set; the path even when the
// folder does not exist.
QString cartellaProgramma(const QString& nome);

} // namespace librerie
