#pragma once

#include <QString>
#include <QStringList>

namespace db { class Transaction; }

// The save of an editing session into the due dates, in one transaction
// of its own. Each session row is compared with the copy the session took
// (EDITASCAORIGINE) and with the due date as it is now: only the columns
// the operator changed are written, and a due date that the archive changed
// meanwhile in a way the session does not know stops the whole save, with
// the due dates named (ErroreOperazione), nothing written. A column that
// the session and the archive both moved to the same value (the window's
// own postings, marked in both) is no conflict.
class SalvataggioSessione {
public:
    SalvataggioSessione(QString tabellaScadenze, QStringList colonne, QStringList colonneIdentita);

    // Copies the session rows as taken, in the transaction that filled them.
    void registraOrigine(db::Transaction& transazione, int sessione) const;
    static void eliminaOrigine(db::Transaction& transazione, int sessione);

    void salva(db::Transaction& unita, int sessione) const;

    // The statements, for the tests that read them.
    QString istruzioneConflitti() const;
    QString istruzioneScrittura() const;

private:
    // Some column of a differs from the same column of b and of c.
    QString diversaDaEntrambe(const QString& a, const QString& b, const QString& c) const;

    QString tabella_;
    QStringList colonne_;
    QStringList modificabili_;
};
