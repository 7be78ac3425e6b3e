#pragma once

#include <memory>

class TTabXForm;

// The session of a user called in by number, as the suite's libraries
// open it: the host's folder (VARTEM_CARTELLA_PROGRAMMA or the program's
// own), the user's archive from the user database, the archive connected.
std::unique_ptr<TTabXForm> apriSessioneUtente(int utente);
