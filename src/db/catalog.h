#pragma once

#include <cstdint>

#include <QString>
#include <QStringList>

namespace db {

class Transaction;

// Questions to the database catalogue. Names are compared in upper case,
// as the catalogue stores unquoted identifiers.
namespace catalog {

bool relationExists(Transaction& transaction, const QString& relation);
// A table of the archive's own: it exists and is not one of the engine's
// (RDB$, MON$, SEC$: users, attachments, the catalogue itself).
bool userTableExists(Transaction& transaction, const QString& relation);
bool fieldExists(Transaction& transaction, const QString& relation, const QString& field);
bool generatorExists(Transaction& transaction, const QString& generator);
bool indexExists(Transaction& transaction, const QString& index);
QStringList fieldNames(Transaction& transaction, const QString& relation);
QStringList primaryKeyColumns(Transaction& transaction, const QString& relation);

// True when the text is a plain SQL identifier (letters, digits, "_", "$").
bool isPlainIdentifier(const QString& name);
// A checked name written in a statement, quoted: "NAME".
inline QString quotedIdentifier(const QString& name)
{
    return u'"' + name + u'"';
}

// Columns that hold a secret (a password): never read for a list, a
// lookup or a field request. The agents' web password and any column named
// as a password.
bool isSecretColumn(const QString& relation, const QString& field);

// Settings (rows of TABX by NOME) that hold a secret: a key, a token, a
// password. Like secret columns, never returned, filtered on or shown.
bool isSecretSetting(const QString& name);
// The condition that leaves the secret settings out of rows of relation
// (its NOME column reached as nameColumn); empty for any other table.
QString secretSettingsExcluded(const QString& relation, const QString& nameColumn);

// Next value of a generator, drawn in the given transaction.
int64_t nextGeneratorValue(Transaction& transaction, const QString& generator, int64_t increment = 1);

} // namespace catalog
} // namespace db
