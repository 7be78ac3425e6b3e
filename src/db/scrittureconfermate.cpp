/*
 * Holds the single process-wide listener for committed writes and works out, from a statement's
 * text, which table it writes; with no listener set, publishing does nothing.
 */
#include "db/scrittureconfermate.h"

#include <QRegularExpression>

namespace db {

namespace {

AscoltatoreScritture& ascoltatore()
{
    static AscoltatoreScritture unico;
    return unico;
}

} // namespace

void impostaAscoltatoreScritture(AscoltatoreScritture nuovo)
{
    ascoltatore() = std::move(nuovo);
}

void pubblicaScritture(const ScrittureConfermate& scritture)
{
    if (ascoltatore())
        ascoltatore()(scritture);
}

QString tabellaScritta(const QString& sql)
{
    // UPDATE OR INSERT INTO is tried before plain UPDATE, which would otherwise capture OR as the
    // table.
    static const QRegularExpression scrittura(
        QStringLiteral(R"(^\s*(?:INSERT\s+INTO|UPDATE\s+OR\s+INSERT\s+INTO|MERGE\s+INTO|DELETE\s+FROM|UPDATE)\s+"?([A-Za-z0-9_$]+))"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch trovata = scrittura.match(sql);
    return trovata.hasMatch() ? trovata.captured(1).toUpper() : QString();
}

} // namespace db
