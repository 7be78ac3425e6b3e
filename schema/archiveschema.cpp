#include "archiveschema.h"

#include <QDir>
#include <QFile>

#include "db/database.h"
#include "db/dberror.h"
#include "db/schemascript.h"

static void initSchemaResources()
{
    Q_INIT_RESOURCE(schema);
}

namespace schema {

namespace {

void applyFolder(db::Database& database, const QString& folder)
{
    initSchemaResources();
    const QDir dir(QStringLiteral(":/schema/") + folder);
    for (const QString& name : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            throw db::DbError(QStringLiteral("Schema mancante: %1").arg(file.fileName()));
        db::SchemaScript(QString::fromUtf8(file.readAll())).apply(database);
    }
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

void createArchive(db::Database& archive, const QString& path)
{
    db::ConnectionParams params;
    params.name = path;
    archive.create(params);
    applyArchiveSchema(archive);
}

} // namespace schema
