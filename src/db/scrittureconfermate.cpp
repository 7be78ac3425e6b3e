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

QStringList tabelleScritte(const QString& sql)
{
    static const QString kScrittura =
        QStringLiteral(R"((?:INSERT\s+INTO|UPDATE\s+OR\s+INSERT\s+INTO|MERGE\s+INTO|DELETE\s+FROM|UPDATE)\s+"?([A-Za-z0-9_$]+))");
    static const QRegularExpression inTesta(QStringLiteral(R"(^\s*)") + kScrittura, QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression blocco(QStringLiteral(R"(^\s*EXECUTE\s+BLOCK\b)"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression nelBlocco(QStringLiteral(R"(\b)") + kScrittura, QRegularExpression::CaseInsensitiveOption);
    QStringList tabelle;
    if (!blocco.match(sql).hasMatch()) {
        const QRegularExpressionMatch trovata = inTesta.match(sql);
        if (trovata.hasMatch())
            tabelle << trovata.captured(1).toUpper();
        return tabelle;
    }
    // every write of the block's body; the UPDATE of a MERGE's branch and
    // the one of FOR UPDATE OF name no table
    for (QRegularExpressionMatchIterator scritture = nelBlocco.globalMatch(sql); scritture.hasNext();) {
        const QString tabella = scritture.next().captured(1).toUpper();
        if (tabella != QLatin1String("SET") && tabella != QLatin1String("OF") && !tabelle.contains(tabella))
            tabelle << tabella;
    }
    return tabelle;
}

} // namespace db
