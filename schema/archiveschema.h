#pragma once

#include <QString>

namespace db { class Database; }

// The one routine that lays out a company archive or a user database,
// used by the host, the command line, the tests and the benchmarks.
namespace schema {

void applyArchiveSchema(db::Database& archive);
void applyUserSchema(db::Database& userDatabase);

// Lays out one table of the archive schema (created, or its missing
// columns added) in an archive made before the table was in it.
void ensureArchiveTable(db::Database& archive, const QString& table);

// A short text that changes whenever the archive schema scripts change.
QString archiveSchemaFingerprint();

// Creates a new archive file at path (embedded or "host:path") with the
// whole schema applied; the database stays attached.
void createArchive(db::Database& archive, const QString& path);

} // namespace schema
