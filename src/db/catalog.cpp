/*
 * Answers questions about a database's structure from Firebird's system tables, tells which
 * columns and settings hold secrets, and draws generator values. The existence checks go through
 * anyRow and the name lists through namesOf, both inside the caller's transaction. Names are
 * upper-cased before the lookup, as Firebird stores unquoted identifiers that way; one created in
 * quotes with lower-case letters is not found.
 */
#include "db/catalog.h"

#include <QRegularExpression>

#include "db/dberror.h"
#include "db/query.h"

namespace db::catalog {

namespace {

bool anyRow(Transaction& transaction, const QString& sql, std::initializer_list<std::pair<QString, ParamValue>> params)
{
    // COUNT(*) yields one row even when nothing matches, so absence arrives as 0 and not as an
    // empty result.
    return Query::selectValue(transaction, sql, params).toLongLong() > 0;
}

// The first column of every row of a catalogue query on one relation.
QStringList namesOf(Transaction& transaction, const QString& relation, const QString& sql)
{
    Query query(transaction, sql);
    // The query passed in must use the parameter :REL and select the name first. An unknown
    // relation gives an empty list.
    query.setParam(QStringLiteral("REL"), relation.toUpper());
    QStringList names;
    query.execute();
    while (query.next())
        names << query.field(0).asString();
    return names;
}

} // namespace

bool relationExists(Transaction& transaction, const QString& relation)
{
    // RDB$RELATIONS also lists views and system tables, so those count as existing here.
    return anyRow(transaction, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :NAME"),
                  {{QStringLiteral("NAME"), relation.toUpper()}});
}

bool userTableExists(Transaction& transaction, const QString& relation)
{
    // A null system flag is read as 0, otherwise the comparison would drop that relation.
    return anyRow(transaction,
                  QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :NAME "
                                 "AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0"),
                  {{QStringLiteral("NAME"), relation.toUpper()}});
}

bool fieldExists(Transaction& transaction, const QString& relation, const QString& field)
{
    return anyRow(transaction,
                  QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS "
                                 "WHERE RDB$RELATION_NAME = :REL AND RDB$FIELD_NAME = :FLD"),
                  {{QStringLiteral("REL"), relation.toUpper()}, {QStringLiteral("FLD"), field.toUpper()}});
}

bool generatorExists(Transaction& transaction, const QString& generator)
{
    return anyRow(transaction, QStringLiteral("SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = :NAME"),
                  {{QStringLiteral("NAME"), generator.toUpper()}});
}

bool indexExists(Transaction& transaction, const QString& index)
{
    return anyRow(transaction, QStringLiteral("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = :NAME"),
                  {{QStringLiteral("NAME"), index.toUpper()}});
}

QStringList fieldNames(Transaction& transaction, const QString& relation)
{
    return namesOf(transaction, relation,
                   QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS "
                                  "WHERE RDB$RELATION_NAME = :REL ORDER BY RDB$FIELD_POSITION"));
}

QStringList primaryKeyColumns(Transaction& transaction, const QString& relation)
{
    // The key's columns are the segments of the index behind the constraint, in key order, which
    // may differ from the table's column order. Without a primary key the list is empty.
    return namesOf(transaction, relation,
                   QStringLiteral("SELECT TRIM(S.RDB$FIELD_NAME) FROM RDB$RELATION_CONSTRAINTS C "
                                  "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME "
                                  "WHERE C.RDB$RELATION_NAME = :REL AND C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' "
                                  "ORDER BY S.RDB$FIELD_POSITION"));
}

bool isPlainIdentifier(const QString& name)
{
    // One letter and up to 62 further characters make 63 at most. An empty name or one starting
    // with a digit, such as "1ABC", does not match.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]{0,62}$"));
    return pattern.match(name).hasMatch();
}

bool isSecretColumn(const QString& relation, const QString& field)
{
    const QString column = field.trimmed().toUpper();
    if (relation.trimmed().toUpper() == QLatin1String("AGENTI") && column == QLatin1String("PASSWORD"))
        return true;
    return column.contains(QLatin1String("PASSWORD")) || column.startsWith(QLatin1String("PWD"));
}

namespace {

// What the name of a secret setting holds, anywhere; and how it may start.
const QStringList kParoleSegrete = {QStringLiteral("TOKEN"), QStringLiteral("PASSWORD"), QStringLiteral("PWD"),
                                    QStringLiteral("SECRET"), QStringLiteral("SEGRET")};
const QString kInizioSegreto = QStringLiteral("CHIAVE");

} // namespace

// CHIAVE counts only at the start of the name, the other words anywhere: "ChiaveApi" and
// "MailToken" are secret, "ParolaChiave" is not.
bool isSecretSetting(const QString& name)
{
    const QString upper = name.trimmed().toUpper();
    if (upper.startsWith(kInizioSegreto))
        return true;
    for (const QString& parola : kParoleSegrete) {
        if (upper.contains(parola))
            return true;
    }
    return false;
}

QString secretSettingsExcluded(const QString& relation, const QString& nameColumn)
{
    // Other relations get an empty string, so the caller must cope with having no condition to
    // add.
    if (relation.trimmed().toUpper() != QLatin1String("TABX"))
        return {};
    // A null name would make the whole NOT (...) null and its row would vanish from the result; as
    // '' it matches no word and is kept. UPPER is needed for STARTING WITH, which is
    // case-sensitive, unlike CONTAINING.
    const QString nome = QStringLiteral("COALESCE(UPPER(%1), '')").arg(nameColumn);
    QStringList segreti;
    for (const QString& parola : kParoleSegrete)
        segreti << QStringLiteral("%1 CONTAINING '%2'").arg(nome, parola);
    segreti << QStringLiteral("%1 STARTING WITH '%2'").arg(nome, kInizioSegreto);
    return QStringLiteral("NOT (") + segreti.join(QStringLiteral(" OR ")) + u')';
}

int64_t nextGeneratorValue(Transaction& transaction, const QString& generator, int64_t increment)
{
    // A generator's name cannot be bound as a parameter and goes into the SQL as text, so its form
    // is checked first.
    if (!isPlainIdentifier(generator))
        throw DbError(QStringLiteral("Nome di generatore non valido: %1").arg(generator));
    // GEN_ID returns the value after the increment: from 100, an increment of 5 gives 105.
    // Generators work outside transaction control, so a rollback does not give the numbers back.
    const QVariant value = Query::selectValue(
        transaction, QStringLiteral("SELECT GEN_ID(%1, %2) FROM RDB$DATABASE").arg(generator.toUpper()).arg(increment));
    return value.toLongLong();
}

} // namespace db::catalog
