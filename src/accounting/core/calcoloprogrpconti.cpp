#include "accounting/core/calcoloprogrpconti.h"

#include <cmath>

#include "db/query.h"
#include "db/transaction.h"

TCalcoloProgrPConti::TCalcoloProgrPConti(db::Database& database)
    : transaction_(db::Transaction::startReadOnly(database))
{
    const QString importo = importoMovimento(QStringLiteral("A"), QStringLiteral("C"));
    query_ = std::make_unique<db::Query>(
        *transaction_,
        QStringLiteral("SELECT SUM(CASE WHEN A.DAREAVERE = 'D' THEN %1 ELSE 0 END) AS TOT_DARE, "
                       "SUM(CASE WHEN A.DAREAVERE = 'A' THEN %1 ELSE 0 END) AS TOT_AVERE "
                       "FROM PNOTAMOV A JOIN PNOTA B ON A.CODICEREGISTRAZIONE = B.CODICEINTERNO "
                       "LEFT JOIN CODIVA C ON A.CODICEIVA = C.CODICE "
                       "WHERE A.CONTO = :CONTO AND B.DATAREGISTRAZIONE BETWEEN :DATAINIZIO AND :DATAFINE")
            .arg(importo));
}

QString TCalcoloProgrPConti::importoMovimento(const QString& movimento, const QString& codiceIva)
{
    return QStringLiteral("(CASE WHEN %2.CODICE IS NULL THEN CAST(%1.IMPORTOTOTALE AS DECIMAL(18,2)) "
                          "ELSE CAST(%1.IMPOSTA AS DECIMAL(18,2)) END)")
        .arg(movimento, codiceIva);
}

qint64 TCalcoloProgrPConti::centesimiMovimento(bool codiceIvaCodificato, double imposta, double totale)
{
    return std::llround((codiceIvaCodificato ? imposta : totale) * 100.0);
}

TCalcoloProgrPConti::~TCalcoloProgrPConti()
{
    query_.reset();
}

void TCalcoloProgrPConti::Calcola(TProgrPConti& progr, const QDate& dataFine, const QDate& dataInizio)
{
    transaction_->restart();
    query_->setParam(QStringLiteral("CONTO"), progr.Conto);
    query_->setParam(QStringLiteral("DATAINIZIO"), dataInizio.isValid() ? dataInizio : QDate(1900, 1, 1));
    query_->setParam(QStringLiteral("DATAFINE"), dataFine.isValid() ? dataFine : QDate(2100, 12, 31));
    query_->open();
    progr.TotDare = query_->field(0).asDouble();
    progr.TotAvere = query_->field(1).asDouble();
    query_->close();
    progr.SaldoDare = progr.TotDare > progr.TotAvere ? progr.TotDare - progr.TotAvere : 0;
    progr.SaldoAvere = progr.TotAvere > progr.TotDare ? progr.TotAvere - progr.TotDare : 0;
}
