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
bool fieldExists(Transaction& transaction, const QString& relation, const QString& field);
bool generatorExists(Transaction& transaction, const QString& generator);
bool indexExists(Transaction& transaction, const QString& index);
QStringList fieldNames(Transaction& transaction, const QString& relation);
QStringList primaryKeyColumns(Transaction& transaction, const QString& relation);

// True when the text is a plain SQL identifier (letters, digits, "_", "$").
bool isPlainIdentifier(const QString& name);

// Columns that hold a secret (a password): never read for a list, a
// lookup or a field request. The agents' web password and any column named
// as a password.
bool isSecretColumn(const QString& relation, const QString& field);

// Next value of a generator, drawn in the given transaction.
int64_t nextGeneratorValue(Transaction& transaction, const QString& generator, int64_t increment = 1);

} // namespace catalog
} // namespace db
