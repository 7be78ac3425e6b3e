#pragma once

#include <vector>

#include <QSaveFile>
#include <QVariant>

#include "common/campitabella.h"

// A dBase III table (.dbf) written record by record, its texts in
// Windows-1252: the file is there, whole, only once chiudi() returned.
// Names are cut to the format's ten characters (made unique), texts to
// their width; a value that does not fit its number column throws
// ErroreOperazione naming it.
class ScritturaDbf {
public:
    ScritturaDbf(const QString& file, std::vector<CampoTabella> campi);
    void aggiungi(const std::vector<QVariant>& valori);
    void chiudi();

    const std::vector<CampoTabella>& campi() const { return campi_; }

private:
    QSaveFile file_;
    std::vector<CampoTabella> campi_;
    uint32_t record_ = 0;
};
