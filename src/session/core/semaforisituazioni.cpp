#include "session/core/semaforisituazioni.h"

#include "db/catalog.h"
#include "db/database.h"
#include "db/dberror.h"
#include "db/query.h"
#include "db/transaction.h"

namespace semafori {

std::unique_ptr<db::Transaction> nuovaTransazione(db::Database& database, uint32_t mask)
{
    auto transaction = std::make_unique<db::Transaction>(database, db::TransactionOptions::fromMask(mask));
    transaction->start();
    return transaction;
}

int64_t prossimoValoreGeneratore(db::Database& database, const QString& generator, int64_t increment)
{
    auto transaction = nuovaTransazione(database, 0);
    const int64_t value = db::catalog::nextGeneratorValue(*transaction, generator, increment);
    transaction->commit();
    return value;
}

int64_t contaRighe(db::Transaction& transaction, const QString& statement)
{
    return db::Query::selectValue(transaction, QStringLiteral("SELECT COUNT(*) AS TOT FROM (") + statement + u')')
        .toLongLong();
}

} // namespace semafori

namespace {

constexpr uint32_t kConcurrencyNoWait = 132;

} // namespace

TSemaforiSituazioni::TSemaforiSituazioni(int operatore, db::Database& database)
    : operatore_(operatore)
    , database_(database)
    , transaction_(std::make_unique<db::Transaction>(database, db::TransactionOptions::fromMask(kConcurrencyNoWait)))
{
    locker_.setTransaction(transaction_.get());
    locker_.setTableName(QStringLiteral("SEMAFORI_SITUAZIONI"));
    locker_.setKeyColumns({QStringLiteral("NOMESITUAZIONE")});
}

TSemaforiSituazioni::~TSemaforiSituazioni()
{
    // The lock goes with the transaction; no release time is written.
    try {
        if (transaction_->isActive())
            transaction_->rollback();
    } catch (const db::DbError&) {
    }
}

bool TSemaforiSituazioni::PreparaSemafori(QString& errorText)
{
    struct Step {
        bool isGenerator;
        QString name;
        QString ddl;
        QString failure;
    };
    const Step steps[] = {
        {false, QStringLiteral("SEMAFORI_SITUAZIONI"),
         QStringLiteral("CREATE TABLE SEMAFORI_SITUAZIONI(NOMESITUAZIONE Varchar(30) NOT NULL,"
                        "CONSTRAINT SEMAFORI_SITUAZIONI_PK PRIMARY KEY (NOMESITUAZIONE))"),
         QStringLiteral("Fallita creazione tabella SEMAFORI_SITUAZIONI")},
        {false, QStringLiteral("SEMAFORI_LOG"),
         QStringLiteral("CREATE TABLE SEMAFORI_LOG(ID Integer NOT NULL,DATAORA Timestamp,OPERATORE Smallint,"
                        "SITUAZIONE Varchar(30),DETTAGLIOSITUAZIONE Varchar(30),SITUAZIONEOCCUPATA Smallint,"
                        "DATAORALIBERAZIONE Timestamp,CONSTRAINT SEMAFORI_LOG_PK PRIMARY KEY (ID))"),
         QStringLiteral("Fallita creazione tabella SEMAFORI_LOG")},
        {true, QStringLiteral("ID_SEMAFORI_LOG_COUNTER"), QStringLiteral("CREATE GENERATOR ID_SEMAFORI_LOG_COUNTER"),
         QStringLiteral("Fallita creazione generatore ID_SEMAFORI_LOG_COUNTER")},
    };
    std::unique_ptr<db::Transaction> transaction;
    try {
        transaction = semafori::nuovaTransazione(database_, kConcurrencyNoWait);
    } catch (const db::DbError& error) {
        errorText = steps[0].failure + u'\r' + error.message();
        return false;
    }
    for (const Step& step : steps) {
        try {
            const bool exists = step.isGenerator ? db::catalog::generatorExists(*transaction, step.name)
                                                 : db::catalog::relationExists(*transaction, step.name);
            if (exists)
                continue;
            db::Query::executeImmediate(*transaction, step.ddl);
            transaction->commitRetaining();
        } catch (const db::DbError& error) {
            errorText = step.failure + u'\r' + error.message();
            return false;
        }
    }
    transaction->commit();
    return true;
}

TDBRecordLocker::Result TSemaforiSituazioni::lockRow(const QString& nome)
{
    locker_.setKey(QStringLiteral("NOMESITUAZIONE"), nome);
    return locker_.BloccaRecord();
}

bool TSemaforiSituazioni::insertRow(const QString& nome)
{
    try {
        auto transaction = semafori::nuovaTransazione(database_, kConcurrencyNoWait);
        db::Query::exec(*transaction, QStringLiteral("INSERT INTO SEMAFORI_SITUAZIONI(NOMESITUAZIONE) VALUES(:NOME)"),
                        {{QStringLiteral("NOME"), nome}});
        transaction->commit();
        return true;
    } catch (const db::DbError&) {
        return false;
    }
}

bool TSemaforiSituazioni::OccupaSituazione(const QString& nome, const QString& dettaglio)
{
    if (held_)
        LiberaSituazione();
    bool taken = false;
    try {
        transaction_->restart();
        switch (lockRow(nome)) {
        case TDBRecordLocker::Locked:
            taken = true;
            break;
        case TDBRecordLocker::Busy:
            break;
        case TDBRecordLocker::NoRow:
            // A new name: insert its row, then lock it in this hold's
            // transaction, so that the take really excludes the others.
            // A racing instance that inserted first makes the insert fail;
            // the lock then decides.
            insertRow(nome);
            transaction_->restart();
            taken = lockRow(nome) == TDBRecordLocker::Locked;
            break;
        }
    } catch (const db::DbError&) {
        taken = false;
    }
    if (!taken) {
        writeLog(nome, dettaglio, true);
        return false;
    }
    held_ = true;
    writeLog(nome, dettaglio, false);
    return true;
}

void TSemaforiSituazioni::writeLog(const QString& nome, const QString& dettaglio, bool busy)
{
    int id = 0;
    try {
        id = static_cast<int>(semafori::prossimoValoreGeneratore(database_, QStringLiteral("ID_SEMAFORI_LOG_COUNTER"), 1));
        auto transaction = semafori::nuovaTransazione(database_, kConcurrencyNoWait);
        db::Query::exec(*transaction,
                        QStringLiteral("INSERT INTO SEMAFORI_LOG(ID,DATAORA,OPERATORE,SITUAZIONE,DETTAGLIOSITUAZIONE,"
                                       "SITUAZIONEOCCUPATA) VALUES(:ID,CURRENT_TIMESTAMP,:OPERATORE,:SITUAZIONE,"
                                       ":DETTAGLIO,:OCCUPATA)"),
                        {{QStringLiteral("ID"), int64_t(id)},
                         {QStringLiteral("OPERATORE"), int64_t(operatore_)},
                         {QStringLiteral("SITUAZIONE"), nome},
                         {QStringLiteral("DETTAGLIO"), dettaglio},
                         {QStringLiteral("OCCUPATA"), int64_t(busy ? 1 : 0)}});
        transaction->commit();
    } catch (const db::DbError&) {
        id = 0;
    }
    if (!busy)
        logId_ = id;
}

void TSemaforiSituazioni::LiberaSituazione()
{
    held_ = false;
    try {
        if (transaction_->isActive())
            transaction_->rollback();
    } catch (const db::DbError&) {
    }
    if (logId_ == 0)
        return;
    try {
        auto transaction = semafori::nuovaTransazione(database_, kConcurrencyNoWait);
        db::Query::exec(*transaction, QStringLiteral("UPDATE SEMAFORI_LOG SET DATAORALIBERAZIONE=CURRENT_TIMESTAMP WHERE ID=:ID"),
                        {{QStringLiteral("ID"), int64_t(logId_)}});
        transaction->commit();
    } catch (const db::DbError&) {
    }
}
