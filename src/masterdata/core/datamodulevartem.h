#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QString>

#include "db/query.h"

namespace db {
class Transaction;
} // namespace db
class TTabXForm;

// The non-visual module every window of the customers-and-suppliers library
// is built on: the session, two auxiliary queries, the numbers under which
// windows keep their position and grids their layout, and the operations
// customers and suppliers share.
class TDataModuleVartem {
public:
    static constexpr int CodiceProgetto = 201;

    // Situation numbers of window positions and grid layouts.
    struct Situazione {
        static constexpr int FinestraClienti = 3;
        static constexpr int GrigliaClienti = 4;
        static constexpr int FinestraFornitori = 36;
        static constexpr int GrigliaFornitori = 37;
        static constexpr int FinestraInizializzazioni = 5;
        static constexpr int FinestraElaborazioni = 8;
        static constexpr int FinestraGeneraConti = 25;
        static constexpr int FinestraRicercaSottoconti = 70;
        static constexpr int GrigliaRicercaSottoconti = 71;
        static constexpr int FinestraAgenti = 38;
        static constexpr int GrigliaAgenti = 39;
        static constexpr int GrigliaClientiAgenti = 67;
        static constexpr int FinestraProspettoSconti = 52;
        static constexpr int FinestraContaCodiciSito = 53;
        static constexpr int RicercaCodIva = 6, RicercaCodIvaGriglia = 7;
        static constexpr int RicercaZone = 19, RicercaZoneGriglia = 20;
        static constexpr int RicercaClass1 = 21, RicercaClass1Griglia = 21;
        static constexpr int RicercaClass2 = 23, RicercaClass2Griglia = 23;
        static constexpr int RicercaClassF1 = 32, RicercaClassF1Griglia = 33;
        static constexpr int RicercaClassF2 = 34, RicercaClassF2Griglia = 35;
        static constexpr int RicercaFornitoriDaClienti = 65, RicercaFornitoriDaClientiGriglia = 66;
        static constexpr int RicercaClientiDaFornitori = 46, RicercaClientiDaFornitoriGriglia = 47;
        static constexpr int RicercaClientiAgenti = 68, RicercaClientiAgentiGriglia = 69;
    };

    enum class Soggetto { Cliente, Fornitore };

    explicit TDataModuleVartem(TTabXForm& session);
    ~TDataModuleVartem();
    TDataModuleVartem(const TDataModuleVartem&) = delete;
    TDataModuleVartem& operator=(const TDataModuleVartem&) = delete;

    TTabXForm& sessione() const { return session_; }
    // On the session's transaction IBTransaction1.
    db::Query& QueryAux1() { return *queryAux1_; }
    // On the module's own no-wait transaction.
    db::Query& QueryAux2() { return *queryAux2_; }
    db::Transaction& Transazione2() { return *transazione2_; }

    // Proposed next code of range 0 (no range) or 1..3. Throws
    // ErroreConversione when a customer range's start is not a number.
    QString NuovoCodiceClienteTipo(int range);
    QString NuovoCodiceFornitoreTipo(int range);
    QString NuovoCodiceTipo(Soggetto soggetto, int range);

    bool CodiceClienteGiaInUso(const QString& codice);
    bool CodiceFornitoreGiaInUso(const QString& codice);

    QString ValoreTabX(const QString& nome, bool perUtente);
    bool SettaValoreTabX(const QString& nome, const QString& valore, bool perUtente);

    // Links the bank with those ABI and CAB codes to the customer or supplier
    // (table "CLIENTI" or "FORNITO").
    // (table "CLIENTI" or "FORNITO"); true when a bank matched and was linked.
    bool AgganciaBancaDaAbiECab(const QString& codice, const QString& abi, const QString& tabella, const QString& cab);
    // Every customer's (supplier's) bank from its ABI and CAB; how many
    // were linked, of how many.
    // Progress of the linking: subject i of n, with its code.
    using AvanzamentoBanche = std::function<void(int i, int n, const QString& codice)>;
    std::pair<int, int> AgganciaBanche(Soggetto soggetto, const AvanzamentoBanche& avanzamento = {});

    // The text between <tag> and </tag> of a copied record.
    static QString ValoreTag(const QString& testo, const QString& tag);

    // The value of one column of a customer or supplier, as text; empty for
    // an unknown code, or a column that the table does not have.
    // Whether a field request may read that column: a column of the table
    // that holds no secret.
    bool ColonnaDecodificabile(Soggetto soggetto, const QString& colonna);
    QString DecodificaCampo(Soggetto soggetto, const QString& codice, const QString& colonna);

    // The "Mastro e Conto" choices of customers or suppliers ("Mastro1Cli"..
    // "Mastro5Cli", "Mastro1For".."Mastro5For"): the bare code and the text
    // shown, code + " - " + description when the chart of accounts has it.
    struct MastroEConto {
        QString codice;
        QString testo;
    };
    std::vector<MastroEConto> MastriEConti(Soggetto soggetto);

    static QString tabella(Soggetto soggetto);

private:
    void restartTransazione2();

    TTabXForm& session_;
    std::unique_ptr<db::Transaction> transazione2_;
    std::unique_ptr<db::Query> queryAux1_;
    std::unique_ptr<db::Query> queryAux2_;
};
