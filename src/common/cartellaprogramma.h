#pragma once

#include <QString>

// The folder of the users' database and of what the programs write beside
// it (reports, the demo archive): VARTEM_CARTELLA_PROGRAMMA when set; for a
// program installed by the package (".../lib/vartem/bin", read-only for
// its users) the folder "vartem" in the user's data folder
// (~/.local/share/vartem); otherwise the running program's own folder (a
// build, or a folder the programs were copied to).
QString cartellaProgramma();

// The running executable's folder (a host need not be a Qt program).
QString cartellaEseguibile();
