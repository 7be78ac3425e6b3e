#pragma once

#include <optional>

#include <QString>

namespace db { class Transaction; }

// The module's settings in the archive table TABX, for everybody (no user)
// or for one user. The session and the data modules both go through here.
namespace tabx {

// TESTO of the first row with that name (and user); empty when none.
QString valore(db::Transaction& transaction, const QString& nome, std::optional<int> utente);

// Inserts the row, or updates TESTO of every row of that name (and user).
// Apostrophes become "´". Throws db::DbError; the caller commits.
void setta(db::Transaction& transaction, const QString& nome, const QString& testo, std::optional<int> utente);

} // namespace tabx
