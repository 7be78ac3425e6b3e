#pragma once

#include <functional>

#include <QString>
#include <QStringList>

namespace db {
class Database;
class Query;
}
class TTabXForm;

// The suppliers' usual counter-account read from a text file: a heading
// line, then "xxCCCCCC;AAASSSSS;..." (supplier code in characters 3-8 of
// the first field; account and sub-account without its leading zero in
// the second). Every line is checked; the good ones are written together,
// in one transaction, or none of them.
class ImportazioneContropartite {
public:
    struct Esito {
        enum class Tipo { Completata, NonScritta, Fallita };
        Tipo tipo = Tipo::Completata;
        int righe = 0;        // lines after the heading
        int acquisite = 0;    // counter-accounts written
        QStringList riepilogo;
    };
    // Line i (1-based, heading excluded) of n done.
    using Avanzamento = std::function<void(int i, int n)>;
    // Some lines were refused: true writes the good ones all the same.
    using ScriviParziale = std::function<bool(const Esito& finora)>;

    // The accounts are looked up in the archive's chart, or, with a work
    // folder, in the chart of its tables (books kept outside the archive).
    explicit ImportazioneContropartite(db::Database& archivio, const QString& cartellaLavoro = {});

    // The work folder whose chart holds the accounts for this session's
    // company: empty when the chart is the archive's (ModoContabScad 1).
    static QString cartellaDelPiano(TTabXForm& sessione);

    Esito esegui(const QString& file, const Avanzamento& avanzamento, const ScriviParziale& scriviParziale);

private:
    // The chart's codes with that account and sub-account (none, one, or
    // more when several ledgers have them).
    QStringList contiCon(db::Query& pianoArchivio, const QString& conto, const QString& sottoconto) const;

    db::Database& archivio_;
    QString cartellaLavoro_;
    QStringList pianoLocale_;
};
