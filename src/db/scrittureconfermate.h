#pragma once

#include <functional>

#include <QSet>
#include <QString>
#include <QStringList>

namespace db {

class Transaction;

// What a committed transaction wrote: the archive (as its attachment names
// it) and the tables, told to whoever in the process listens, so that the
// other windows showing those rows read them again.
struct ScrittureConfermate {
    QString archivio;
    QSet<QString> tabelle;
    const Transaction* transazione = nullptr;
};

using AscoltatoreScritture = std::function<void(const ScrittureConfermate&)>;

// One listener per process (the windows' notice); none by default.
void impostaAscoltatoreScritture(AscoltatoreScritture ascoltatore);
void pubblicaScritture(const ScrittureConfermate& scritture);

// The table an INSERT, UPDATE, DELETE, MERGE or UPDATE OR INSERT writes,
// and those every such statement in the body of an EXECUTE BLOCK writes;
// upper-case, none for any other statement.
QStringList tabelleScritte(const QString& sql);

} // namespace db
