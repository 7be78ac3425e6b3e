#pragma once

#include <optional>

#include <QString>

#include "query/ibfquerform.h"

namespace db {
class Database;
class Transaction;
} // namespace db

namespace query {

// The whole result of a query written for another program: a dBase table
// (.dbf), a Paradox table (.db), or a new table of the company archive.
// Each writes all the rows or nothing and returns how many it wrote;
// failures throw ErroreOperazione or db::DbError with the reason.
int EsportaDbf(db::Transaction& lettura, const Istruzione& istruzione, const QString& file);
int EsportaParadox(db::Transaction& lettura, const Istruzione& istruzione, const QString& file);

// The name of an archive table as the catalogue takes it (letters, digits
// and "_", a letter first, 31 characters at most): the refusal, or nothing.
std::optional<QString> RifiutoNomeTabella(const QString& nome);
bool TabellaEsistente(db::Database& archivio, const QString& nome);
// Only a table whose name starts with "TMP" may be written over.
bool TabellaSovrascrivibile(const QString& nome);
// The result as the new table `nome` (its columns those of the result),
// filled with bound values; sostituisci first drops a TMP table of that
// name. A failure while filling drops the new table again.
int EsportaTabella(db::Database& archivio, db::Transaction& lettura, const Istruzione& istruzione, const QString& nome,
                   bool sostituisci);

} // namespace query
