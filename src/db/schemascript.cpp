/*
 * Brings a database up to a schema written as SQL text, creating what is absent and adding absent
 * columns to existing tables. The text loses its "--" comments, is cut at semicolons, and each
 * statement is matched against patterns for tables, generators and indexes, whose names are looked
 * up in the catalog before anything runs. One transaction object serves both lookups and changes,
 * and it is committed after each executed statement, so it has to be started again before the next
 * use.
 */
#include "db/schemascript.h"

#include <QRegularExpression>

#include "db/catalog.h"
#include "db/database.h"
#include "db/dberror.h"
#include "db/query.h"
#include "db/transaction.h"

namespace db {

namespace {

QString stripComments(const QString& text)
{
    QString out;
    const QStringList lines = text.split(u'\n');
    for (const QString& line : lines) {
        const qsizetype comment = line.indexOf(QLatin1String("--"));
        // split() drops the line ends, so one is put back to keep the words of adjacent lines
        // apart.
        out += (comment >= 0 ? line.left(comment) : line) + u'\n';
    }
    return out;
}

// Top-level comma-separated parts of a parenthesised list.
QStringList splitTopLevel(const QString& body)
{
    QStringList parts;
    int depth = 0;
    QString current;
    for (const QChar c : body) {
        if (c == u'(')
            ++depth;
        else if (c == u')')
            --depth;
        // Only commas at depth 0 separate: "ID INTEGER, PRICE NUMERIC(10,2)" gives two parts, as
        // the comma in "(10,2)" is met at depth 1.
        if (c == u',' && depth == 0) {
            parts << current.trimmed();
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.trimmed().isEmpty())
        parts << current.trimmed();
    return parts;
}

} // namespace

SchemaScript::SchemaScript(QString text)
    : text_(std::move(text))
{
}

QStringList SchemaScript::splitStatements(const QString& text)
{
    QStringList statements;
    QString current;
    bool inQuote = false;
    for (const QChar c : stripComments(text)) {
        // A doubled quote inside a literal flips the flag twice, so the literal stays open and its
        // semicolons do not split.
        if (c == u'\'')
            inQuote = !inQuote;
        if (c == u';' && !inQuote) {
            if (!current.trimmed().isEmpty())
                statements << current.trimmed();
            current.clear();
        } else {
            current += c;
        }
    }
    // The last statement may lack its semicolon.
    if (!current.trimmed().isEmpty())
        statements << current.trimmed();
    return statements;
}

// Returns the statements really run, in order, including the generated ALTER TABLE ones; work
// committed before a failure stays in the database.
QStringList SchemaScript::apply(Database& database) const
{
    // The greedy body runs to the last parenthesis, so nested ones such as "(10,2)" stay inside
    // capture 2.
    static const QRegularExpression createTable(QStringLiteral("^CREATE\\s+TABLE\\s+(\\w+)\\s*\\((.*)\\)\\s*$"),
                                                QRegularExpression::CaseInsensitiveOption
                                                    | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression createGenerator(QStringLiteral("^CREATE\\s+(?:GENERATOR|SEQUENCE)\\s+(\\w+)\\s*$"),
                                                    QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression createIndex(
        QStringLiteral("^CREATE\\s+(?:UNIQUE\\s+)?(?:ASC\\w*\\s+|DESC\\w*\\s+)?INDEX\\s+(\\w+)\\s+ON"),
        QRegularExpression::CaseInsensitiveOption);

    QStringList executed;
    Transaction transaction(database, TransactionOptions::concurrencyWait());
    auto run = [&](const QString& statement) {
        Query::executeImmediate(transaction, statement);
        transaction.commit();
        executed << statement;
    };

    for (const QString& statement : splitStatements(text_)) {
        transaction.ensureStarted();
        if (const auto match = createTable.match(statement); match.hasMatch()) {
            const QString table = match.captured(1).toUpper();
            if (!catalog::relationExists(transaction, table)) {
                run(statement);
                continue;
            }
            const QStringList present = catalog::fieldNames(transaction, table);
            for (const QString& definition : splitTopLevel(match.captured(2))) {
                // The first word of a part is its column name, unless it opens a table constraint.
                const QString column = definition.section(QRegularExpression(QStringLiteral("\\s+")), 0, 0).toUpper();
                if (column == QLatin1String("CONSTRAINT") || column == QLatin1String("PRIMARY") || present.contains(column))
                    continue;
                // NOT NULL cannot be added to a table that already has rows
                QString added = definition;
                added.remove(QRegularExpression(QStringLiteral("\\s+NOT\\s+NULL"), QRegularExpression::CaseInsensitiveOption));
                // For table T, "price NUMERIC(10,2) NOT NULL" becomes "ALTER TABLE T ADD price
                // NUMERIC(10,2)".
                run(QStringLiteral("ALTER TABLE %1 ADD %2").arg(table, added));
                transaction.ensureStarted();
            }
        } else if (const auto generator = createGenerator.match(statement); generator.hasMatch()) {
            if (!catalog::generatorExists(transaction, generator.captured(1)))
                run(statement);
        } else if (const auto index = createIndex.match(statement); index.hasMatch()) {
            if (!catalog::indexExists(transaction, index.captured(1)))
                run(statement);
        } else {
            // Other statements have no existence test and run on every call.
            run(statement);
        }
    }
    // Still active when the last step was only a lookup or followed a column addition.
    if (transaction.isActive())
        transaction.commit();
    return executed;
}

} // namespace db
