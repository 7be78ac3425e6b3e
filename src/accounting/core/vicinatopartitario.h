#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include <QDate>
#include <QString>

#include "db/database.h"
#include "db/query.h"

namespace partitario {

using Parametri = std::vector<std::pair<QString, db::ParamValue>>;

// Binds to `q` those of `parametri` it names.
void lega(db::Query& q, const Parametri& parametri);

// One movement of another account in a registration that moves the
// account, as much of it as the counterpart rule needs; the account by the
// caller's index.
struct Vicino {
    int32_t nriga = 0;
    int32_t conto = 0;
    int32_t codiceIva = 0;
    char dareAvere = 0;
};

// The side of a movement as the rule compares it: "D", "A", or nothing.
inline char lato(const QString& dareAvere)
{
    return dareAvere.isEmpty() ? '\0' : static_cast<char>(dareAvere.at(0).unicode());
}

// Where a registration stands in the ledger's order: by date, number and
// internal code, empty dates and numbers first (as the engine sorts them).
struct PostoNelPartitario {
    QDate data;
    std::optional<int32_t> numero;
    int32_t registrazione = 0;

    bool operator<(const PostoNelPartitario& altro) const;
};

// The movements of the other accounts in the registrations that move an
// account in a period (the account's own are the ledger's lines), read in
// the ledger's own order on an attachment and thread of their own
// while the ledger reads its lines, and handed over a registration at a
// time through a buffer of a fixed size: the memory stays the same however
// long the ledger is.
class VicinatoPartitario {
public:
    // `periodo` the conditions on the registrations (B) bound by
    // `parametri`; `indiceConto` turns an account's code into the caller's
    // index, called on the caller's thread only.
    VicinatoPartitario(const db::ConnectionParams& archivio, const QString& periodo, Parametri parametri,
                       std::function<int32_t(const QString&)> indiceConto);
    ~VicinatoPartitario();
    VicinatoPartitario(const VicinatoPartitario&) = delete;
    VicinatoPartitario& operator=(const VicinatoPartitario&) = delete;

    // The other accounts' movements of the registration at `posto`, each
    // row once and in row order; nothing when the reading does not have it
    // (written after it began, or moving no other account). Asked in the
    // ledger's order, as its lines come.
    const std::vector<Vicino>* movimentiDi(const PostoNelPartitario& posto);

private:
    struct Riga {
        PostoNelPartitario posto;
        Vicino movimento;   // the account by the reading's own index
    };
    struct Blocco {
        std::vector<Riga> righe;
        std::vector<QString> contiNuovi;   // the codes of the indexes first met in it
    };

    void leggi(db::ConnectionParams archivio, QString periodo, Parametri parametri);
    bool consegna(Blocco&& blocco);
    // The next row not yet taken, waiting for it; nothing at the end.
    const Riga* corrente();
    void avanza() { ++posizione_; }

    std::function<int32_t(const QString&)> indiceConto_;
    std::vector<int32_t> contiDelChiamante_;   // by the reading's index
    std::vector<Vicino> gruppo_;

    std::mutex mutex_;
    std::condition_variable cambiato_;
    std::deque<Blocco> pronti_;
    bool finito_ = false;
    bool fermato_ = false;
    std::exception_ptr errore_;

    Blocco inUso_;
    size_t posizione_ = 0;
    std::thread lettore_;
};

} // namespace partitario
