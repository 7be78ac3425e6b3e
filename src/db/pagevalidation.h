#pragma once

#include <vector>

#include "db/database.h"

namespace db {

// The parts of a database the engine's validation counts its findings in.
enum class PageArea {
    Pages,             // page types, checksums, pages used twice or used but free
    Records,           // record chains, fragments, lengths, transactions
    BlobPages,
    DataPages,
    IndexPages,
    PointerPages,      // data pages missing from their pointer page among them
    TransactionPages,
    PageInventory,     // the page inventory pages
};

struct PageFinding {
    PageArea area;
    qint64 errors = 0;
    qint64 warnings = 0;  // orphan pages and the like: space lost, no data
};

struct PageValidationResult {
    std::vector<PageFinding> findings;  // the areas with something found
    qint64 errors() const;
    qint64 warnings() const;
};

enum class PageValidationMode {
    ReadOnly,  // reports, changes nothing
    Mend,      // the engine also mends what it can: data pages put back in
               // their pointer page, orphan pages released
};

// The engine's own full validation of every page and record of a database
// (what `gfix -v -full` does, `-n` for ReadOnly). It needs the database to
// itself: DbError when another attachment holds it.
PageValidationResult validatePages(const ConnectionParams& params, PageValidationMode mode);

} // namespace db
