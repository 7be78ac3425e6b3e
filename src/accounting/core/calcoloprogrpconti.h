#pragma once

#include <memory>

#include <QDate>

#include "accounting/core/registrazione.h"

namespace db {
class Database;
class Query;
class Transaction;
} // namespace db

// Debit and credit totals of an account between two dates, on a
// transaction and a statement of its own prepared once.
class TCalcoloProgrPConti {
public:
    explicit TCalcoloProgrPConti(db::Database& database);
    ~TCalcoloProgrPConti();

    // The amount a journal movement `movimento` carries on its side: the tax
    // of a VAT line (one whose code `codiceIva` is a CODIVA row, joined by
    // the caller), the total of any other, to the cent.
    static QString importoMovimento(const QString& movimento, const QString& codiceIva);
    // The same rule on a movement read as it is stored, in cents.
    static qint64 centesimiMovimento(bool codiceIvaCodificato, double imposta, double totale);

    // An invalid start means 01/01/1900, an invalid end 31/12/2100.
    void Calcola(TProgrPConti& progr, const QDate& dataFine, const QDate& dataInizio);

private:
    std::unique_ptr<db::Transaction> transaction_;
    std::unique_ptr<db::Query> query_;
};
