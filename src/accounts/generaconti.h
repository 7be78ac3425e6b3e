#pragma once

#include <functional>

#include <QStringList>

class MessageService;
namespace db { class Database; }

// The sub-accounts of all customers or all suppliers under one "Mastro e
// Conto", in one transaction of its own: a cancelled or failed run leaves
// the chart of accounts and the people as they were.
class GeneraConti {
public:
    enum class Soggetti { Clienti, Fornitori };
    enum class Opzione { Tutti = 0, Mancanti = 1, Verifica = 2, MancantiEVerifica = 3 };

    // Progress of a run: what runs, then each record (i from 1 of n) with
    // its code and name; answering false cancels the run.
    struct Avanzamento {
        std::function<void(const QString& titolo)> inizio;
        std::function<bool(int i, int n, const QString& etichetta)> record;
    };

    GeneraConti(db::Database& archive, MessageService& messages);

    // Runs the option; the summary lines go to riepilogo. True when the run
    // came to its end and its work was committed.
    bool esegui(Soggetti soggetti, const QString& mastroEConto, Opzione opzione, const Avanzamento& avanzamento);
    const QStringList& riepilogo() const { return riepilogo_; }

private:
    enum class Run { A, B, C };
    bool run(Soggetti soggetti, const QString& mastroEConto, Run run, const Avanzamento& avanzamento);

    db::Database& archive_;
    MessageService& messages_;
    QStringList riepilogo_;
};
