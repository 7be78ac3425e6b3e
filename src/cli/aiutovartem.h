#pragma once

#include <QString>

// The command line's options and commands, one table for "vartem --help"
// and for the manual page vartem(1), so the two never tell different
// things.
namespace aiuto_vartem {

// "vartem --help".
QString testoAiuto();
// The manual page, in the roff of man(7).
QString paginaManuale();
// "vartem VERSION".
QString versione();

} // namespace aiuto_vartem
