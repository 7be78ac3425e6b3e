#pragma once

#include <memory>
#include <vector>

#include <QTemporaryDir>
#include <QVariant>

#include "common/campitabella.h"

struct px_doc;

// A new Paradox table (.db) written record by record, its texts in
// Windows-1252: built in a folder beside its place and moved there only
// once chiudi() returned, so the file is there whole or not at all. Names
// are cut to the format's 25 characters, texts to 255.
class ScritturaParadox {
public:
    ScritturaParadox(const QString& file, std::vector<CampoTabella> campi);
    ~ScritturaParadox();
    ScritturaParadox(const ScritturaParadox&) = delete;
    ScritturaParadox& operator=(const ScritturaParadox&) = delete;

    void aggiungi(const std::vector<QVariant>& valori);
    void chiudi();

private:
    QString file_;
    std::unique_ptr<QTemporaryDir> cartella_;
    QString provvisorio_;
    std::vector<CampoTabella> campi_;
    px_doc* doc_ = nullptr;
    int dimensioneRecord_ = 0;
};
