#pragma once

#include <vector>

#include <QString>
#include <QStringList>

namespace db {
class Database;
} // namespace db

// The programs' paths of one user (PERCORSIPROGRAMMI): for a kind of
// program and a content name (the ledger's export is "STPARTITARIO"),
// the file to write and the program that opens it.
struct PercorsoProgrammaUtente {
    QString programma;          // EXCEL, WORD, NOTEPAD, NOTEPADPLUS
    QString contenuto;
    QString percorsoProgramma;  // may be empty: the desktop's program for the file
    QString percorsoContenuto;
};

namespace percorsi_programmi {

// The kinds of program, in the order of their numbers (1 EXCEL ...).
const QStringList& tipi();

// The user's own rows, ordered by program and content.
std::vector<PercorsoProgrammaUtente> leggi(db::Database& archivio, int utente);

// The first fault of the rows, in the operator's words; empty when none.
QString controlla(const std::vector<PercorsoProgrammaUtente>& righe);

// The user's rows replaced by these, in one unit of work.
void scrivi(db::Database& archivio, int utente, const std::vector<PercorsoProgrammaUtente>& righe);

} // namespace percorsi_programmi
