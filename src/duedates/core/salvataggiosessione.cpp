#include "duedates/core/salvataggiosessione.h"

#include "common/errors.h"
#include "common/formatoitaliano.h"
#include "db/query.h"
#include "db/transaction.h"

namespace {

constexpr int kScadenzeNominate = 20;

} // namespace

SalvataggioSessione::SalvataggioSessione(QString tabellaScadenze, QStringList colonne, QStringList colonneIdentita)
    : tabella_(std::move(tabellaScadenze))
    , colonne_(std::move(colonne))
{
    for (const QString& colonna : colonne_) {
        if (!colonneIdentita.contains(colonna))
            modificabili_ << colonna;
    }
}

void SalvataggioSessione::registraOrigine(db::Transaction& transazione, int sessione) const
{
    db::Query::exec(transazione,
                    QStringLiteral("INSERT INTO EDITASCAORIGINE (CODICESESSIONE, ") + colonne_.join(QStringLiteral(", ")) +
                        QStringLiteral(") SELECT CODICESESSIONE, ") + colonne_.join(QStringLiteral(", ")) +
                        QStringLiteral(" FROM EDITASCA WHERE CODICESESSIONE = :S"),
                    {{QStringLiteral("S"), int64_t(sessione)}});
}

void SalvataggioSessione::eliminaOrigine(db::Transaction& transazione, int sessione)
{
    db::Query::exec(transazione, QStringLiteral("DELETE FROM EDITASCAORIGINE WHERE CODICESESSIONE = :S"),
                    {{QStringLiteral("S"), int64_t(sessione)}});
}

QString SalvataggioSessione::diversaDaEntrambe(const QString& a, const QString& b, const QString& c) const
{
    QStringList termini;
    for (const QString& colonna : modificabili_) {
        termini << QStringLiteral("(%1.%4 IS DISTINCT FROM %2.%4 AND %1.%4 IS DISTINCT FROM %3.%4)").arg(a, b, c, colonna);
    }
    return u'(' + termini.join(QStringLiteral(" OR ")) + u')';
}

QString SalvataggioSessione::istruzioneConflitti() const
{
    // changed by the operator (not as the archive has it now) and changed
    // in the archive (not as the session has it), or gone from the archive
    return QStringLiteral("SELECT E.CODICEINTERNO, E.CODICEPERSONA, E.NUMERODOCUMENTO, E.DATASCADENZA FROM EDITASCA E "
                          "JOIN EDITASCAORIGINE O ON O.CODICESESSIONE = E.CODICESESSIONE AND O.CODICEINTERNO = E.CODICEINTERNO "
                          "LEFT JOIN ") +
        tabella_ + QStringLiteral(" D ON D.CODICEINTERNO = E.CODICEINTERNO WHERE E.CODICESESSIONE = :S AND ") +
        diversaDaEntrambe(QStringLiteral("E"), QStringLiteral("O"), QStringLiteral("D")) +
        QStringLiteral(" AND (D.CODICEINTERNO IS NULL OR ") +
        diversaDaEntrambe(QStringLiteral("D"), QStringLiteral("O"), QStringLiteral("E")) +
        QStringLiteral(") ORDER BY E.DATASCADENZA, E.CODICEINTERNO");
}

QString SalvataggioSessione::istruzioneScrittura() const
{
    // the source: the rows the operator changed (or added: grouped
    // instalments), with the copy they were taken from beside them
    QStringList origine;
    QStringList cambiate;
    QStringList assegnazioni;
    for (const QString& colonna : modificabili_) {
        origine << QStringLiteral("O.%1 AS O_%1").arg(colonna);
        cambiate << QStringLiteral("E.%1 IS DISTINCT FROM O.%1").arg(colonna);
        assegnazioni << QStringLiteral("%1 = CASE WHEN X.O_PRESENTE IS NULL OR X.%1 IS DISTINCT FROM X.O_%1 THEN X.%1 ELSE D.%1 END")
                            .arg(colonna);
    }
    return QStringLiteral("MERGE INTO ") + tabella_ + QStringLiteral(" D USING (SELECT E.") +
        colonne_.join(QStringLiteral(", E.")) + QStringLiteral(", O.CODICEINTERNO AS O_PRESENTE, ") +
        origine.join(QStringLiteral(", ")) +
        QStringLiteral(" FROM EDITASCA E LEFT JOIN EDITASCAORIGINE O ON O.CODICESESSIONE = E.CODICESESSIONE AND "
                       "O.CODICEINTERNO = E.CODICEINTERNO WHERE E.CODICESESSIONE = :S AND (O.CODICEINTERNO IS NULL OR ") +
        cambiate.join(QStringLiteral(" OR ")) +
        QStringLiteral(")) X ON D.CODICEINTERNO = X.CODICEINTERNO WHEN MATCHED THEN UPDATE SET ") +
        assegnazioni.join(QStringLiteral(", ")) + QStringLiteral(" WHEN NOT MATCHED THEN INSERT (") +
        colonne_.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (X.") + colonne_.join(QStringLiteral(", X.")) + u')';
}

void SalvataggioSessione::salva(db::Transaction& unita, int sessione) const
{
    db::Query conflitti(unita, istruzioneConflitti());
    conflitti.setParam(QStringLiteral("S"), int64_t(sessione));
    conflitti.execute();
    QStringList nominate;
    int totale = 0;
    while (conflitti.next()) {
        if (++totale <= kScadenzeNominate) {
            nominate << QStringLiteral("- scadenza del %1, soggetto %2, documento %3 (cod. int. %4)")
                            .arg(formato_italiano::data(conflitti.field(3).asDate()), conflitti.field(1).asString(),
                                 conflitti.field(2).asString(), conflitti.field(0).asString());
        }
    }
    conflitti.close();
    if (totale > 0) {
        if (totale > kScadenzeNominate)
            nominate << QStringLiteral("- e altre %1").arg(totale - kScadenzeNominate);
        throw ErroreOperazione(
            QStringLiteral("Attenzione: dall'apertura della sessione di editazione queste scadenze sono state modificate "
                           "nell'archivio (pagamenti, contabilizzazioni o importi) e la sessione le modificherebbe a sua volta:\r") +
            nominate.join(u'\r') +
            QStringLiteral("\rNessuna scadenza è stata aggiornata: terminare la sessione senza aggiornare e ripetere le "
                           "modifiche su una nuova sessione."));
    }
    db::Query::exec(unita, istruzioneScrittura(), {{QStringLiteral("S"), int64_t(sessione)}});
}
