#include "masterdata/core/gestoreanagrafica.h"

#include <QDate>

#include "common/sqltext.h"
#include "common/statementdump.h"
#include "db/catalog.h"
#include "db/dberror.h"
#include "db/transaction.h"
#include "session/core/dbrecordlocker.h"
#include "session/core/messageservice.h"
#include "session/core/tabxform.h"

GestoreAnagrafica::GestoreAnagrafica(TTabXForm& session, DescrizioneAnagrafica descrizione)
    : session_(session)
    , descrizione_(std::move(descrizione))
    , transazione2_(std::make_unique<db::Transaction>(session.IBDatabase1(), db::TransactionOptions::concurrencyNoWait()))
{
}

GestoreAnagrafica::~GestoreAnagrafica() = default;

IstruzioneGriglia GestoreAnagrafica::lista(const QStringList& valori, QStringList* riepilogo) const
{
    IstruzioneGriglia istruzione;
    istruzione.sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                         .arg(descrizione_.selezione, descrizione_.tabella, descrizione_.condizioneBase);
    QStringList sommario;
    for (size_t i = 0; i < descrizione_.criteri.size(); ++i) {
        const QString testo = sqltext::acuteForApostrophes(valori.value(static_cast<int>(i)).trimmed());
        if (testo.isEmpty())
            continue;
        const DescrizioneAnagrafica::Criterio& criterio = descrizione_.criteri[i];
        const QString parametro = QStringLiteral("CRITERIO%1").arg(i + 1);
        if (criterio.esatto) {
            istruzione.sql += QStringLiteral(" AND %1 = :%2").arg(criterio.colonna, parametro);
            istruzione.parametri.push_back({parametro, testo});
            sommario << criterio.colonna + QLatin1Char('=') + testo;
        } else {
            istruzione.sql += QStringLiteral(" AND UPPER(%1) LIKE :%2").arg(criterio.colonna, parametro);
            istruzione.parametri.push_back({parametro, QLatin1Char('%') + testo.toUpper() + QLatin1Char('%')});
            sommario << QStringLiteral("UPPER(%1) LIKE %%2%").arg(criterio.colonna, testo);
        }
    }
    if (riepilogo)
        *riepilogo = sommario;
    return istruzione;
}

bool GestoreAnagrafica::blocca(const QString& codice)
{
    const bool ottenuto = bloccaRighe(*transazione2_,
                                      QStringLiteral("UPDATE %1 SET CODICE = CODICE WHERE CODICE = :K1").arg(descrizione_.tabella),
                                      {{QStringLiteral("K1"), codice}}, true);
    if (!ottenuto) {
        transazione2_->restart();
        session_.messages().warning(descrizione_.messaggioInUso);
        return false;
    }
    codice_ = codice;
    stato_ = Stato::Modifica;
    return true;
}

void GestoreAnagrafica::rilascia()
{
    transazione2_->restart();
}

IstruzioneGriglia GestoreAnagrafica::inserimento(const QString& codice, const Assegnazioni& valori) const
{
    QStringList colonne{QStringLiteral("CODICE")};
    IstruzioneGriglia istruzione;
    istruzione.parametri.push_back({QStringLiteral("CODICE"), codice});
    for (const auto& [colonna, valore] : valori) {
        colonne << colonna;
        istruzione.parametri.push_back({colonna, valore});
    }
    istruzione.sql = sqltext::insertWithNamedParameters(descrizione_.tabella, colonne);
    return istruzione;
}

void GestoreAnagrafica::eseguiInserimento(const IstruzioneGriglia& istruzione)
{
    db::Transaction& transaction = session_.IBTransaction1();
    transaction.ensureStarted();
    db::Query insert(transaction, istruzione.sql);
    for (const auto& [nome, valore] : istruzione.parametri)
        insert.setParam(nome, valore);
    insert.execute();
    transaction.commitRetaining();
}

void GestoreAnagrafica::scriviErrore(IstruzioneGriglia istruzione, const db::DbError& errore) const
{
    for (auto& [nome, valore] : istruzione.parametri)
        if (db::catalog::isSecretColumn(descrizione_.tabella, nome))
            valore = QStringLiteral("***");
    scriviFileIstruzione(descrizione_.fileErrore, istruzione.testo() + QStringLiteral("\r\n") + errore.message());
}

bool GestoreAnagrafica::inserisciProvvisorio(const QString& codice, const Assegnazioni& iniziali)
{
    try {
        eseguiInserimento(inserimento(codice, iniziali));
    } catch (const db::DbError& error) {
        session_.IBTransaction1().rollbackRetaining();
        session_.messages().error(QStringLiteral("Errore interno: impossibile inserire un nuovo record")
                                  + (descrizione_.motivoErroreInserimento ? QStringLiteral("\r") + error.message() : QString()));
        return false;
    }
    codice_ = codice;
    stato_ = Stato::Inserimento;
    return true;
}

bool GestoreAnagrafica::inserisci(const QString& codice, const Assegnazioni& valori)
{
    const IstruzioneGriglia istruzione = inserimento(codice, valori);
    try {
        eseguiInserimento(istruzione);
    } catch (const db::DbError& error) {
        session_.IBTransaction1().rollbackRetaining();
        scriviErrore(istruzione, error);
        session_.messages().error(QStringLiteral("Errore interno durante il salvataggio dei dati"));
        return false;
    }
    return true;
}

void GestoreAnagrafica::adottaProvvisorio(const QString& codice)
{
    codice_ = codice;
    stato_ = Stato::Inserimento;
}

bool GestoreAnagrafica::memorizza(const Assegnazioni& assegnazioni)
{
    rilascia();
    QStringList parti;
    for (const auto& [colonna, valore] : assegnazioni)
        parti << QStringLiteral("%1 = :%1").arg(colonna);
    if (descrizione_.registraAggiornamento)
        parti << QStringLiteral("DATAULTIMOAGGIORNAMENTO = CURRENT_DATE") << QStringLiteral("OP2 = :VARTEM_UTENTE");
    const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE CODICE = :VARTEM_CODICE")
                            .arg(descrizione_.tabella, parti.join(QStringLiteral(", ")));
    db::Transaction& transaction = session_.IBTransaction1();
    try {
        transaction.ensureStarted();
        db::Query update(transaction, sql);
        for (const auto& [colonna, valore] : assegnazioni)
            update.setParam(colonna, valore);
        if (descrizione_.registraAggiornamento)
            update.setParam(QStringLiteral("VARTEM_UTENTE"), int64_t{session_.GetNumUser()});
        update.setParam(QStringLiteral("VARTEM_CODICE"), codice_);
        update.execute();
        transaction.commitRetaining();
    } catch (const db::DbError& error) {
        transaction.rollbackRetaining();
        // the statement with its values, for the technician; secrets stay out
        IstruzioneGriglia scritta{sql, assegnazioni};
        scritta.parametri.push_back({QStringLiteral("VARTEM_UTENTE"), int64_t{session_.GetNumUser()}});
        scritta.parametri.push_back({QStringLiteral("VARTEM_CODICE"), codice_});
        scriviErrore(scritta, error);
        session_.messages().error(QStringLiteral("Errore interno: impossibile memorizzare le modifiche"));
        if (stato_ == Stato::Inserimento && eliminaProvvisorio())
            stato_ = Stato::Consultazione;
        return false;
    }
    stato_ = Stato::Consultazione;
    return true;
}

void GestoreAnagrafica::annulla()
{
    rilascia();
    if (stato_ == Stato::Inserimento)
        eliminaProvvisorio();
    stato_ = Stato::Consultazione;
}

bool GestoreAnagrafica::eliminaProvvisorio()
{
    return cancella(codice_, QStringLiteral("Errore interno: cancellare manualmente il record con CODICE ") + codice_);
}

bool GestoreAnagrafica::cancella(const QString& codice, const QString& erroreSeFallisce)
{
    db::Transaction& transaction = session_.IBTransaction1();
    try {
        transaction.ensureStarted();
        db::Query::exec(transaction, QStringLiteral("DELETE FROM %1 WHERE CODICE = :C").arg(descrizione_.tabella),
                        {{QStringLiteral("C"), codice}});
        transaction.commitRetaining();
        return true;
    } catch (const db::DbError&) {
        transaction.rollbackRetaining();
        session_.messages().error(erroreSeFallisce);
        return false;
    }
}

bool GestoreAnagrafica::esiste(const QString& codice)
{
    transazione2_->restart();
    return db::Query::selectValue(*transazione2_, QStringLiteral("SELECT 1 FROM %1 WHERE CODICE = :C").arg(descrizione_.tabella),
                                  {{QStringLiteral("C"), codice}})
        .isValid();
}

std::optional<QString> GestoreAnagrafica::rifiutoEliminazione(const QString& codice) const
{
    auto lettura = db::Transaction::startReadOnly(session_.IBDatabase1());
    for (const DescrizioneAnagrafica::Collegata& collegata : descrizione_.collegate) {
        const int righe = db::Query::selectValue(*lettura,
                                                 QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :C")
                                                     .arg(collegata.tabella, collegata.colonna),
                                                 {{QStringLiteral("C"), codice}})
                              .toInt();
        if (righe > 0)
            return collegata.messaggio;
    }
    return std::nullopt;
}

bool GestoreAnagrafica::elimina(const QString& codice)
{
    return cancella(codice, QStringLiteral("Errore interno: impossibile eliminare il record selezionato"));
}

bool GestoreAnagrafica::verificaContoDaEliminare(const QString& conto)
{
    if (conto.trimmed().isEmpty())
        return true;
    MessageService& messages = session_.messages();
    db::Transaction privata(session_.IBDatabase1());
    privata.start();
    const bool inPianoDeiConti = db::Query::selectValue(privata, QStringLiteral("SELECT COUNT(*) FROM PCONTI WHERE CODICE = :C"),
                                                        {{QStringLiteral("C"), conto}})
                                     .toInt()
        > 0;
    if (!inPianoDeiConti)
        return true;
    const bool conMovimenti = db::Query::selectValue(privata, QStringLiteral("SELECT COUNT(*) FROM PNOTAMOV WHERE CONTO = :C"),
                                                     {{QStringLiteral("C"), conto}})
                                  .toInt()
        > 0;
    if (conMovimenti) {
        messages.warning(descrizione_.messaggioContoConMovimenti);
        return false;
    }
    if (messages.askYesNo(descrizione_.domandaContoSenzaMovimenti)) {
        try {
            db::Query::exec(privata, QStringLiteral("DELETE FROM PCONTI WHERE CODICE = :C"), {{QStringLiteral("C"), conto}});
            privata.commit();
        } catch (const db::DbError& error) {
            // the person's deletion goes on
            messages.error(QStringLiteral("Errore interno durante l'eliminazione del conto:\r") + error.message());
        }
    }
    return true;
}
