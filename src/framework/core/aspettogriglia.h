#pragma once

#include <optional>
#include <vector>

#include <QString>

namespace db { class Database; class Transaction; }

// One column of a grid layout as the layout table stores it.
struct ColonnaAspetto {
    QString nomeCampo;          // upper case
    int larghezza = 64;         // pixels
    int posizione = 0;          // 0-based
    QString nomeColonna;        // caption
    std::optional<int> ordinamento;
    bool visibile = true;
    int coloreColonna = 0;      // 0: the grid's colour
    QString origine;            // "TABLE.FIELD"

    bool operator==(const ColonnaAspetto&) const = default;
};

// Which layout: project, situation and user.
struct ChiaveAspetto {
    int progetto = 0;
    int situazione = 0;
    int utente = 0;
};

// The layouts of the grids, one row per column, in a table named by the
// grid (normally "STOASP1"). The table name is checked and always quoted.
class AspettoGriglia {
public:
    AspettoGriglia(db::Database& database, const QString& tabella);

    const QString& tabella() const { return tabella_; }

    // The rows of one layout by POSIZIONE.
    std::vector<ColonnaAspetto> leggi(const ChiaveAspetto& chiave);
    // Rewrites the layout when it differs from the stored one (count, field
    // at each position, width, sort); true when it wrote.
    bool salva(const ChiaveAspetto& chiave, const std::vector<ColonnaAspetto>& colonne);
    // Rewrites the layout whatever is stored.
    void sostituisci(const ChiaveAspetto& chiave, const std::vector<ColonnaAspetto>& colonne);
    void elimina(const ChiaveAspetto& chiave);
    // The other users with a layout for the same project and situation.
    std::vector<int> altriUtenti(const ChiaveAspetto& chiave);
    // Replaces the layout of chiave with the one of another user.
    void copiaDaUtente(const ChiaveAspetto& chiave, int utenteOrigine);

    static bool stessaDisposizione(const std::vector<ColonnaAspetto>& salvate,
                                   const std::vector<ColonnaAspetto>& correnti);

private:
    void scriviRighe(db::Transaction& transaction, const ChiaveAspetto& chiave,
                     const std::vector<ColonnaAspetto>& colonne);
    QString quoted() const;

    db::Database& database_;
    QString tabella_;
};
