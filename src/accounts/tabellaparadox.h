#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

struct px_doc;
struct px_val;

// A Paradox table of the work folder, read record by record. Opening a
// file that is missing or not a Paradox table throws
// TabellaParadox::Errore with the reason in Italian.
class TabellaParadox {
public:
    class Errore : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    explicit TabellaParadox(const QString& file);
    ~TabellaParadox();
    TabellaParadox(const TabellaParadox&) = delete;
    TabellaParadox& operator=(const TabellaParadox&) = delete;

    int righe() const;
    // the field's position by name (case ignored); Errore when the table
    // has no such field
    int campo(const QString& nome) const;
    // Moves to record `riga` (0-based); false for a deleted or unreadable one.
    bool leggi(int riga);
    // The current record's fields; empty / nullopt for a NULL value.
    QString testo(int campo) const;
    std::optional<double> numero(int campo) const;

private:
    void liberaRecord();

    px_doc* doc_ = nullptr;
    px_val** record_ = nullptr;
    int campi_ = 0;
    QStringList nomi_;
    QString file_;
};
