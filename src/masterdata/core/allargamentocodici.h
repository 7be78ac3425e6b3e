#pragma once

#include <functional>
#include <vector>

#include <QString>
#include <QStringList>

namespace db {
class Database;
}

// The widening of every stored customer code by leading zeros, across the
// tables of the suite that hold customer codes: a check of every column,
// then every update in one transaction, committed only at the end.
class AllargamentoCodiciClienti {
public:
    // One column holding customer codes, with the condition that picks the
    // rows where it does ("A" is the table's alias) and the other tables
    // that condition reads.
    struct Voce {
        const char* tabella;
        const char* colonna;
        const char* condizione;
        QStringList tabelleCollegate;
        const char* condizioneAParole;
    };
    static const std::vector<Voce>& voci();
    // The help text of the window: the columns and their conditions, then
    // the fields left out.
    static QString descrizione();

    enum class Fase { Verifica, Aggiunta };
    // Entry i (1-based) of n of the phase; false stops the job (nothing is
    // changed).
    using Avanzamento = std::function<bool(Fase fase, int i, int n, const Voce& voce)>;
    using Conferma = std::function<bool()>;

    struct Esito {
        enum class Tipo { Completata, Rifiutata, Interrotta, Annullata };
        Tipo tipo = Tipo::Completata;
        QString motivo;
        QStringList riepilogo;
        int campiAggiornati = 0;
        qint64 recordAggiornati = 0;
    };

    AllargamentoCodiciClienti(db::Database& archivio, int cifreOriginali, int cifreNuove);

    // The check phase, the question, the update phase.
    Esito esegui(const Avanzamento& avanzamento, const Conferma& conferma);

    static QString istruzioneVerifica(const Voce& voce, int cifreOriginali);
    static QString istruzioneAggiornamento(const Voce& voce, int cifreOriginali, int cifreNuove);

private:
    bool presente(const Voce& voce) const;

    db::Database& archivio_;
    int da_;
    int a_;
    std::vector<bool> presenti_;
};
