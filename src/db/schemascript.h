#pragma once

#include <QString>
#include <QStringList>

namespace db {

class Database;

// Applies a schema script so that running it again is harmless: a table
// that exists gets only its missing columns added, generators and indexes
// that exist are left alone. Any other statement must be idempotent itself.
class SchemaScript {
public:
    explicit SchemaScript(QString text);

    static QStringList splitStatements(const QString& text);

    // Returns the statements actually executed.
    QStringList apply(Database& database) const;

private:
    QString text_;
};

} // namespace db
