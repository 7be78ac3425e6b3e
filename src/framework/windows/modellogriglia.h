#pragma once

#include <functional>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QMap>

#include "db/query.h"
#include "framework/core/ricercagriglia.h"

namespace db { class Transaction; }

// The rows of a grid, read from Firebird as the view reaches them: windows
// of rows on the statement's order (ROWS n TO m), a bounded cache of
// windows, and the row count taken once the first window is shown.
class ModelloGriglia : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kRigheFinestra = 50;
    static constexpr int kFinestreInCache = 80;
    static constexpr int kRighePerPasso = 20000;

    explicit ModelloGriglia(QObject* parent = nullptr);
    ~ModelloGriglia() override;

    // Opens the statement with its order; reads the first window at once.
    void apri(db::Transaction& transaction, const IstruzioneGriglia& istruzione, const QString& ordine);
    void chiudi();
    bool aperto() const { return query_ != nullptr; }
    // The open statement with its order.
    IstruzioneGriglia istruzioneCorrente() const;
    const IstruzioneGriglia& istruzione() const { return istruzione_; }
    const QString& ordine() const { return ordine_; }

    const std::vector<db::ColumnInfo>& colonne() const { return colonne_; }
    int colonna(const QString& nome) const;   // -1 when absent
    QVariant valore(int riga, int colonna) const;
    QString testo(int riga, int colonna) const;

    // Takes the row count now; after opening the model counts by itself
    // from the event loop, a slice at a time, the rows reaching further
    // at each slice.
    void conta();
    bool contato() const { return contato_; }
    // The first row whose column holds the value, -1 when none.
    int trova(int colonna, const QVariant& valore);
    int finestreInCache() const { return static_cast<int>(cache_.size()); }

    // Numeric columns shown with a fixed number of decimals ("1.234,50"),
    // by column name.
    void impostaDecimali(const QString& colonna, int decimali);
    // Integer codes of a column shown as words ("Sì"/"No" for a flag), by
    // column name; a code without a word is shown as it is.
    void impostaTesti(const QString& colonna, const QMap<int, QString>& testi);
    // Captions and colours set with the model's signals blocked, announced
    // at once.
    void notificaAspetto();

    // The background of a whole row, from its values (an invalid colour:
    // the column's own); the session lists colour their states this way.
    std::function<QColor(const ModelloGriglia& modello, int riga)> coloreRiga;

    void impostaIntestazione(int colonna, const QString& testo);
    void impostaColore(int colonna, const QColor& colore);
    void impostaColoreIntestazione(int colonna, const QColor& colore);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    static QString formatta(const db::ColumnInfo& colonna, const QVariant& valore);

signals:
    void righeContate(int righe);

private:
    // A window's cells, row after row, in one block.
    struct Finestra {
        std::vector<QVariant> celle;
        size_t colonne = 0;
        uint64_t usata = 0;
        size_t righe() const { return colonne == 0 ? 0 : celle.size() / colonne; }
        const QVariant& cella(size_t riga, size_t colonna) const { return celle[riga * colonne + colonna]; }
    };
    // A list ordered by one expression is read by key: the counting pass
    // notes the key at the start of every window (and how many rows with
    // that key come before it), and a window is read from there.
    struct Segnalibro {
        QVariant chiave;
        int salto = 0;
    };
    struct Scorrimento {
        QString espressione;
        bool discendente = false;
        QString daFrom;       // "FROM ..." of the statement
        std::vector<Segnalibro> segnalibri;
    };
    static std::optional<Scorrimento> scorrimentoPer(const QString& sql, const QString& ordine);
    // Reads up to massimo keys of the counting pass; true when it ended.
    bool contaConSegnalibri(int massimo);
    void contaAPassi();
    void aggiornaRighe(int totale);
    // Position of a value of the ordering column; -2 when the column is
    // not the ordering one.
    int posizioneConChiave(int colonna, const QVariant& valore);
    bool daSegnalibro(int indice) const;
    void leggiDaSegnalibro(int indice, Finestra& finestra) const;
    static void leggiRighe(db::Query& query, Finestra& finestra);
    const Finestra* finestra(int indice) const;
    // The cell of a row and column, null where there is none.
    const QVariant* cella(int riga, int colonna) const;
    void leggiFinestra(int indice) const;
    void liberaCache() const;

    db::Transaction* transaction_ = nullptr;
    IstruzioneGriglia istruzione_;
    QString ordine_;
    std::unique_ptr<db::Query> query_;
    mutable std::unique_ptr<db::Query> queryChiave_;
    std::optional<Scorrimento> scorrimento_;
    struct Scansione {
        std::unique_ptr<db::Query> query;
        int righe = 0;
        int corsa = 0;
        QVariant ultima;
    };
    std::unique_ptr<Scansione> scansione_;
    std::vector<db::ColumnInfo> colonne_;
    QHash<QString, int> indiciColonne_;   // by name as read
    std::vector<QString> intestazioni_;
    std::map<QString, int> decimaliFissi_;
    std::vector<int> decimaliColonna_;   // by column, -1: the column's own format
    std::map<QString, QMap<int, QString>> testiFissi_;
    std::vector<const QMap<int, QString>*> testiColonna_;   // by column, null: the value itself
    void assegnaFormatiColonne();
    std::vector<QColor> colori_;
    std::vector<QColor> coloriIntestazione_;
    int righe_ = 0;
    bool contato_ = false;
    mutable std::map<int, Finestra> cache_;
    mutable uint64_t orologio_ = 0;
    // the window asked last, while the cache keeps it
    mutable Finestra* ultima_ = nullptr;
    mutable int indiceUltima_ = -1;
};
