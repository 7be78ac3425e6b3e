#pragma once

#include <vector>

#include <QStringList>

#include "company/verificaarchivio.h"

namespace db {
struct ConnectionParams;
} // namespace db

// What the engine's check of an archive's pages found: each part with
// errors is a breach; warnings (pages no longer used by anything: space
// lost, no data) are listed apart.
struct EsitoVerificaPagine {
    std::vector<ViolazioneArchivio> errori;
    QStringList avvisi;
};

// The check of an archive's pages by the Firebird engine itself, beside the
// check of its books. A program killed while writing can leave pages the
// engine has written but not yet listed (a data page of older record
// versions missing from its table's pointer page, an orphan page): the data
// are whole, the structure is not. `ripara` lets the engine mend them
// first, with its own validation. The archive must be closed in every
// other program: db::DbError otherwise.
class VerificaPagine {
public:
    static const QString kControllo;
    static EsitoVerificaPagine esegui(const db::ConnectionParams& archivio, bool ripara);
};
