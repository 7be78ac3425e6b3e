#pragma once

#include <optional>

#include <QString>

// The text that starts at `inizio` with a delimiter (an apostrophe, an
// acute accent) and runs to the next one; inside an apostrophe-delimited
// text two apostrophes stand for one. `fine` is left after the closing
// delimiter. Nothing when the text is not closed.
std::optional<QString> leggiTestoDelimitato(const QString& testo, qsizetype inizio, qsizetype& fine);
