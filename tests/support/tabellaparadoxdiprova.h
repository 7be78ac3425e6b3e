#pragma once

#include <QString>
#include <QVariant>

#include <vector>

namespace testing_support {

// A field of a Paradox table written for a test: 'A' text of `lunghezza`
// characters, 'N' number, 'I' long integer.
struct CampoParadox {
    const char* nome;
    char tipo;
    int lunghezza = 0;
};

// Writes a Paradox table (folders made as needed); a null QVariant leaves
// the field empty.
void scriviTabellaParadox(const QString& file, const std::vector<CampoParadox>& campi,
                          const std::vector<std::vector<QVariant>>& righe);

} // namespace testing_support
