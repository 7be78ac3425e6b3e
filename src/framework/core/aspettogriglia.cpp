#include "framework/core/aspettogriglia.h"

#include "common/errors.h"
#include "db/catalog.h"
#include "db/query.h"
#include "db/transaction.h"

namespace {

constexpr int kLunghezzaNomeCampo = 64;
constexpr int kLunghezzaNomeColonna = 64;
constexpr int kLunghezzaOrigine = 128;

db::ParamValue chiaveParam(int value) { return int64_t{value}; }

void legaChiave(db::Query& query, const ChiaveAspetto& chiave)
{
    query.setParam(QStringLiteral("P"), chiaveParam(chiave.progetto));
    query.setParam(QStringLiteral("S"), chiaveParam(chiave.situazione));
    query.setParam(QStringLiteral("U"), chiaveParam(chiave.utente));
}

} // namespace

AspettoGriglia::AspettoGriglia(db::Database& database, const QString& tabella)
    : database_(database)
    , tabella_(tabella.trimmed().toUpper())
{
    if (!db::catalog::isPlainIdentifier(tabella_))
        throw ErroreOperazione(QStringLiteral("Nome tabella aspetto griglia non valido: %1").arg(tabella));
}

QString AspettoGriglia::quoted() const
{
    return QLatin1Char('"') + tabella_ + QLatin1Char('"');
}

std::vector<ColonnaAspetto> AspettoGriglia::leggi(const ChiaveAspetto& chiave)
{
    auto transaction = db::Transaction::startReadOnly(database_);
    db::Query query(*transaction,
                    QStringLiteral("SELECT NOMECAMPO, LARGHEZZA, POSIZIONE, NOMECOLONNA, ORDINAMENTO, VISIBILE, "
                                   "COLORECOLONNA, ORIGINE FROM %1 WHERE CODICEPROGETTO = :P AND CODICESITUAZIONE = :S "
                                   "AND CODICEUTENTE = :U ORDER BY POSIZIONE")
                        .arg(quoted()));
    legaChiave(query, chiave);
    query.execute();
    std::vector<ColonnaAspetto> colonne;
    while (query.next()) {
        ColonnaAspetto colonna;
        colonna.nomeCampo = query.field(0).asString();
        colonna.larghezza = query.field(1).asInt();
        colonna.posizione = query.field(2).asInt();
        colonna.nomeColonna = query.field(3).asString();
        if (!query.field(4).isNull())
            colonna.ordinamento = query.field(4).asInt();
        colonna.visibile = query.field(5).isNull() || query.field(5).asInt() != 0;
        colonna.coloreColonna = query.field(6).asInt();
        colonna.origine = query.field(7).asString();
        colonne.push_back(colonna);
    }
    transaction->commit();
    return colonne;
}

bool AspettoGriglia::stessaDisposizione(const std::vector<ColonnaAspetto>& salvate,
                                        const std::vector<ColonnaAspetto>& correnti)
{
    if (salvate.size() != correnti.size())
        return false;
    for (size_t i = 0; i < salvate.size(); ++i) {
        const ColonnaAspetto& a = salvate[i];
        const ColonnaAspetto& b = correnti[i];
        if (a.nomeCampo != b.nomeCampo.left(kLunghezzaNomeCampo).toUpper() || a.larghezza != b.larghezza
            || a.ordinamento != b.ordinamento)
            return false;
    }
    return true;
}

bool AspettoGriglia::salva(const ChiaveAspetto& chiave, const std::vector<ColonnaAspetto>& colonne)
{
    if (stessaDisposizione(leggi(chiave), colonne))
        return false;
    sostituisci(chiave, colonne);
    return true;
}

void AspettoGriglia::sostituisci(const ChiaveAspetto& chiave, const std::vector<ColonnaAspetto>& colonne)
{
    db::Transaction transaction(database_);
    transaction.start();
    db::Query elimina(transaction,
                      QStringLiteral("DELETE FROM %1 WHERE CODICEPROGETTO = :P AND CODICESITUAZIONE = :S AND CODICEUTENTE = :U")
                          .arg(quoted()));
    legaChiave(elimina, chiave);
    elimina.execute();
    scriviRighe(transaction, chiave, colonne);
    transaction.commit();
}

void AspettoGriglia::scriviRighe(db::Transaction& transaction, const ChiaveAspetto& chiave,
                                 const std::vector<ColonnaAspetto>& colonne)
{
    db::Query insert(transaction,
                     QStringLiteral("INSERT INTO %1 (CODICEPROGETTO, CODICESITUAZIONE, CODICEUTENTE, NOMECAMPO, LARGHEZZA, "
                                    "POSIZIONE, NOMECOLONNA, ORDINAMENTO, VISIBILE, COLORECOLONNA, ORIGINE) VALUES "
                                    "(:P, :S, :U, :CAMPO, :LARGHEZZA, :POSIZIONE, :COLONNA, :ORD, :VIS, :COLORE, :ORIGINE)")
                         .arg(quoted()));
    for (const ColonnaAspetto& colonna : colonne) {
        legaChiave(insert, chiave);
        insert.setParam(QStringLiteral("CAMPO"), colonna.nomeCampo.left(kLunghezzaNomeCampo).toUpper());
        insert.setParam(QStringLiteral("LARGHEZZA"), int64_t{colonna.larghezza});
        insert.setParam(QStringLiteral("POSIZIONE"), int64_t{colonna.posizione});
        insert.setParam(QStringLiteral("COLONNA"), colonna.nomeColonna.left(kLunghezzaNomeColonna));
        insert.setParam(QStringLiteral("ORD"),
                        colonna.ordinamento ? db::ParamValue{int64_t{*colonna.ordinamento}} : db::nullValue());
        insert.setParam(QStringLiteral("VIS"), int64_t{colonna.visibile ? 1 : 0});
        insert.setParam(QStringLiteral("COLORE"), int64_t{colonna.coloreColonna});
        insert.setParam(QStringLiteral("ORIGINE"), colonna.origine.left(kLunghezzaOrigine).toUpper());
        insert.execute();
    }
}

void AspettoGriglia::elimina(const ChiaveAspetto& chiave)
{
    sostituisci(chiave, {});
}

std::vector<int> AspettoGriglia::altriUtenti(const ChiaveAspetto& chiave)
{
    auto transaction = db::Transaction::startReadOnly(database_);
    db::Query query(*transaction,
                    QStringLiteral("SELECT DISTINCT CODICEUTENTE FROM %1 WHERE CODICEPROGETTO = :P AND CODICESITUAZIONE = :S "
                                   "AND CODICEUTENTE <> :U ORDER BY CODICEUTENTE")
                        .arg(quoted()));
    legaChiave(query, chiave);
    query.execute();
    std::vector<int> utenti;
    while (query.next())
        utenti.push_back(query.field(0).asInt());
    transaction->commit();
    return utenti;
}

void AspettoGriglia::copiaDaUtente(const ChiaveAspetto& chiave, int utenteOrigine)
{
    ChiaveAspetto origine = chiave;
    origine.utente = utenteOrigine;
    const std::vector<ColonnaAspetto> colonne = leggi(origine);
    sostituisci(chiave, colonne);
}
