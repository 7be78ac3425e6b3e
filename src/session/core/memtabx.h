#pragma once

#include <cstdint>
#include <vector>

#include <QDate>
#include <QString>

// The in-memory parameter table of one call: what the entry point loaded
// for the user (archive path, folders, ...), looked up by name.
class MemTabX {
public:
    struct Row {
        int codice = 0;
        QString tipo;    // 10 characters
        QString nome;    // 64
        int64_t numero = 0;
        QString testo;   // 128
        QDate data;
        QString memo;
        int livello1 = 0;
        int livello2 = 0;
        int utente = 0;
    };

    static constexpr int kTipoLength = 10;
    static constexpr int kNomeLength = 64;
    static constexpr int kTestoLength = 128;

    // Upsert keyed on tipo, nome and utente; values arrive as text.
    void Inserisci(const QString& tipo, const QString& nome, const QString& utente, const QString& livello2,
                   const QString& livello1, const QString& memo, const QString& data, const QString& testo,
                   const QString& numero);
    // Testo of the first row with that name; empty when none.
    QString GetV(const QString& nome) const;
    bool contains(const QString& nome) const;

    const std::vector<Row>& rows() const { return rows_; }

private:
    std::vector<Row> rows_;
    int nextCodice_ = 1;
};
