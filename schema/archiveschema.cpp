/*
 * Runs the SQL scripts compiled into the program as Qt resources against an open database, from
 * one folder for company archives and another for user databases. The public functions all read
 * their folder through scripts(), in file-name order, so the names of the scripts decide the order
 * of execution. db::SchemaScript then does the splitting and applying.
 */
#include "archiveschema.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include "db/database.h"
#include "db/dberror.h"
#include "db/schemascript.h"

// Stays outside the namespace because Q_INIT_RESOURCE declares an external function, which inside
// one would get the wrong linkage name.
static void initSchemaResources()
{
    Q_INIT_RESOURCE(schema);
}

namespace schema {

namespace {

QStringList scripts(const QString& folder)
{
    initSchemaResources();
    const QDir dir(QStringLiteral(":/schema/") + folder);
    QStringList texts;
    for (const QString& name : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            throw db::DbError(QStringLiteral("Schema mancante: %1").arg(file.fileName()));
        texts << QString::fromUtf8(file.readAll());
    }
    return texts;
}

void applyFolder(db::Database& database, const QString& folder)
{
    for (const QString& text : scripts(folder))
        db::SchemaScript(text).apply(database);
}

} // namespace

void applyArchiveSchema(db::Database& archive)
{
    applyFolder(archive, QStringLiteral("archive"));
}

void applyUserSchema(db::Database& userDatabase)
{
    applyFolder(userDatabase, QStringLiteral("user"));
}

void ensureArchiveTable(db::Database& archive, const QString& table)
{
    // A match needs this exact spacing, "CREATE TABLE NAME (", though case is ignored; the bracket
    // keeps CLIENTI from matching CLIENTIX. Only that statement is applied, so indexes or triggers
    // written separately are not.
    const QString creazione = QStringLiteral("CREATE TABLE ") + table + QStringLiteral(" (");
    for (const QString& text : scripts(QStringLiteral("archive"))) {
        for (const QString& statement : db::SchemaScript::splitStatements(text)) {
            if (statement.trimmed().startsWith(creazione, Qt::CaseInsensitive)) {
                db::SchemaScript(statement).apply(archive);
                return;
            }
        }
    }
    throw db::DbError(QStringLiteral("Schema mancante: tabella %1").arg(table));
}

QString archiveSchemaFingerprint()
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const QString& text : scripts(QStringLiteral("archive")))
        hash.addData(text.toUtf8());
    // Twelve hex digits are the first 48 bits of the hash.
    return QString::fromLatin1(hash.result().toHex().left(12));
}

void createArchive(db::Database& archive, const QString& path)
{
    db::ConnectionParams params;
    params.name = path;
    archive.create(params);
    applyArchiveSchema(archive);
}

} // namespace schema
