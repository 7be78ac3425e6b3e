#include "session/core/tabxsettings.h"

#include "common/sqltext.h"
#include "db/query.h"
#include "db/transaction.h"

namespace tabx {

namespace {

QString condition(std::optional<int> utente)
{
    return utente ? QStringLiteral(" WHERE NOME = :NOME AND UTENTE = :UTENTE") : QStringLiteral(" WHERE NOME = :NOME");
}

void bindKey(db::Query& query, const QString& nome, std::optional<int> utente)
{
    query.setParam(QStringLiteral("NOME"), nome);
    if (utente)
        query.setParam(QStringLiteral("UTENTE"), int64_t(*utente));
}

} // namespace

QString valore(db::Transaction& transaction, const QString& nome, std::optional<int> utente)
{
    db::Query query(transaction, QStringLiteral("SELECT FIRST 1 TESTO FROM TABX") + condition(utente));
    bindKey(query, nome, utente);
    if (!query.open())
        return {};
    const QString text = query.field(0).asString();
    query.close();
    return text;
}

void setta(db::Transaction& transaction, const QString& nome, const QString& testo, std::optional<int> utente)
{
    db::Query count(transaction, QStringLiteral("SELECT COUNT(*) FROM TABX") + condition(utente));
    bindKey(count, nome, utente);
    count.open();
    const bool exists = count.field(0).asInt64() > 0;
    count.close();

    const db::ParamValue value = db::textOrNull(sqltext::acuteForApostrophes(testo));
    if (exists) {
        db::Query update(transaction, QStringLiteral("UPDATE TABX SET TESTO = :TESTO") + condition(utente));
        bindKey(update, nome, utente);
        update.setParam(QStringLiteral("TESTO"), value);
        update.execute();
        return;
    }
    db::Query insert(transaction, QStringLiteral("INSERT INTO TABX (CODICE, NOME, TESTO, UTENTE) "
                                                 "VALUES (GEN_ID(CODICETABXCOUNTER, 1), :NOME, :TESTO, :UTENTE)"));
    insert.setParam(QStringLiteral("NOME"), nome);
    insert.setParam(QStringLiteral("TESTO"), value);
    insert.setParam(QStringLiteral("UTENTE"), utente ? db::ParamValue(int64_t(*utente)) : db::nullValue());
    insert.execute();
}

} // namespace tabx
