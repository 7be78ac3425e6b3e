#pragma once

#include <functional>
#include <map>
#include <vector>

#include <QSet>
#include <QString>
#include <QStringList>

namespace db {
class Database;
class Transaction;
} // namespace db

// One breach of the books found by the archive check: which rule, the row
// it concerns (table and key, as an operator finds it again) and what is
// wrong with it.
struct ViolazioneArchivio {
    QString controllo;
    QString riga;
    QString dettaglio;
};

// Checks that an archive's books agree with themselves: registrations
// balanced, VAT protocols unique, contiguous and in date order, the
// posting marks of the due dates and the withholding records naming
// registrations that exist (and the due-date postings named by their due
// dates), each document's instalments adding up to its total, bank
// receipts with their bank codes, the subjects' sub-accounts in the chart.
// Reads in one snapshot and writes nothing.
class VerificaArchivio {
public:
    explicit VerificaArchivio(db::Database& archivio);

    // Every breach, rule by rule; `passo` is told the name of each rule as
    // it starts (for the progress of a long check).
    std::vector<ViolazioneArchivio> esegui(const std::function<void(const QString&)>& passo = {});

    // The names of the rules, in the order they run.
    static QStringList controlli();
    // The registrations the last run found named only by the rows of an
    // editing session not saved yet (a program stopped while posting from
    // it): not a breach, they reach their due dates when the session is
    // taken back and saved. Their keys, by session.
    const std::map<int, std::vector<qint64>>& inSessioni() const { return inSessioni_; }

private:
    using Elenco = std::vector<ViolazioneArchivio>;
    void registrazioniQuadrate(db::Transaction& t, Elenco& trovate);
    void protocolli(db::Transaction& t, Elenco& trovate);
    void segniDelleScadenze(db::Transaction& t, Elenco& trovate);
    void registrazioniDelleScadenze(db::Transaction& t, Elenco& trovate);
    void rateDeiDocumenti(db::Transaction& t, Elenco& trovate);
    void bancaDelleRicevute(db::Transaction& t, Elenco& trovate);
    void ritenute(db::Transaction& t, Elenco& trovate);
    void contiDeiSoggetti(db::Transaction& t, Elenco& trovate);

    db::Database& archivio_;
    // read by the first rules for the later ones: the registrations' keys,
    // the keys the due dates name
    QSet<qint64> registrazioni_;
    QSet<qint64> nominate_;
    std::map<int, std::vector<qint64>> inSessioni_;
};
