#pragma once

#include <array>
#include <functional>
#include <utility>
#include <vector>
#include <memory>

#include <QDate>
#include <QString>

#include "db/query.h"
#include "duedates/core/scadenze.h"

namespace db {
class Transaction;
} // namespace db
class TTabXForm;
struct RichiestaKZR;

// The due-date data module: payment terms and schedules, stored
// instalments, grouping, bank-receipt checks and row locks.
class TDataModuleScadPagF {
public:
    static constexpr int CodiceProgettoRicerche = 520;

    enum class Lock { ScadCli, ScadFor, ScadCliO, ScadForO, IntScaC, IntScaF, EditaScaCli, EditaScaFor, FrasiSegnalazScad };

    explicit TDataModuleScadPagF(TTabXForm& session);
    ~TDataModuleScadPagF();

    TTabXForm& sessione() const { return session_; }
    bool connesso() const;
    // Situation number k of the lookup windows and grids (1..48).
    static int situazione(int k) { return k; }

    bool DecodificaCliente(const QString& codice, TCliente& cliente);
    bool DecodificaFornitore(const QString& codice, TFornitore& fornitore);
    bool DecodificaBanca(int codice, TBanca& banca);
    bool DecodificaPagamento(int codice, TPagamento& pagamento);
    static void ResetCliente(TCliente& cliente) { cliente = TCliente{}; }
    static void ResetFornitore(TFornitore& fornitore) { fornitore = TFornitore{}; }
    static void ResetBanca(TBanca& banca) { banca = TBanca{}; }
    static void ResetPagamento(TPagamento& pagamento) { pagamento = TPagamento{}; }

    QDate CalcolaDecorrenzaPagamento(int codicePagamento, const QDate& dataDocumento);
    // Throws ErroreOperazione "Pagamento N non riconosciuto" for unknown terms.
    void CalcolaScadenze(int codicePagamento, int nsBanca, double totale, double iva, const QDate& inizio,
                         ArrayOfScadenze& scadenze);
    void CalcolaScadenzeLight(int codicePagamento, ArrayOfScadenze& scadenze, const QDate& dataDocumento, double totale,
                              double iva, int nsBanca = 0);

    // The stored instalments of one document: the WHERE of its table
    // (series "NO LINEA" when empty; for suppliers also the person) with
    // its parameters.
    struct SelezioneDocumento {
        QString condizione;
        std::vector<std::pair<QString, db::ParamValue>> parametri;
    };
    static SelezioneDocumento selezioneDocumento(const QDate& dataDocumento, const QString& numero, const QString& linea,
                                                 const QString* fornitore);
    void CaricaScadCliDocumento(const QString& dataDocumento, const QString& numero, const QString& linea,
                                ArrayOfScadenze& scadenze);
    void CaricaScadForDocumento(const QString& dataDocumento, const QString& numero, const QString& linea,
                                const QString& fornitore, ArrayOfScadenze& scadenze);
    void CaricaScadCliODocumento(const QString& dataDocumento, const QString& numero, const QString& linea,
                                 ArrayOfScadenze& scadenze);
    void CaricaScadForODocumento(const QString& dataDocumento, const QString& numero, const QString& linea,
                                 const QString& fornitore, ArrayOfScadenze& scadenze);

    // Lookups through the suite's lookup window.
    QString RicercaKZRForm(const RichiestaKZR& richiesta);
    QString Ricerca(const QString& tabella, const QString& attuale);
    static RichiestaKZR richiestaRicerca(const QString& tabella, const QString& attuale);
    QString RicercaFattura(const QString& a) { return Ricerca(QStringLiteral("FATTURE"), a); }
    QString RicercaFatturaCar(const QString& a) { return Ricerca(QStringLiteral("FATTURECAR"), a); }
    QString RicercaOrdineCli(const QString& a) { return Ricerca(QStringLiteral("ORDC"), a); }
    QString RicercaOrdineFor(const QString& a) { return Ricerca(QStringLiteral("ORDF"), a); }
    QString RicercaCliente(const QString& a) { return Ricerca(QStringLiteral("CLIENTI"), a); }
    QString RicercaFornitore(const QString& a) { return Ricerca(QStringLiteral("FORNITO"), a); }
    QString RicercaBanca(const QString& a) { return Ricerca(QStringLiteral("BANCHE"), a); }
    QString RicercaPagamento(const QString& a) { return Ricerca(QStringLiteral("PAGAMENT"), a); }
    QString RicercaFraseSegnalazScad(const QString& a) { return Ricerca(QStringLiteral("FRASISEGNALAZSCAD"), a); }

    bool CheckLock(Lock lock, const QString& chiave, bool blocca);
    // What an operator is told when another one holds the due dates.
    static QString testoScadenzeInEditazione()
    {
        return QStringLiteral("Attenzione: una o più scadenze tra quelle selezionate è già in editazione da parte di un altro utente");
    }
    bool CheckLockScadCli(const QString& k, bool b) { return CheckLock(Lock::ScadCli, k, b); }
    bool CheckLockScadFor(const QString& k, bool b) { return CheckLock(Lock::ScadFor, k, b); }
    bool CheckLockScadCliO(const QString& k, bool b) { return CheckLock(Lock::ScadCliO, k, b); }
    bool CheckLockScadForO(const QString& k, bool b) { return CheckLock(Lock::ScadForO, k, b); }
    bool CheckLockIntScaC(const QString& k, bool b) { return CheckLock(Lock::IntScaC, k, b); }
    bool CheckLockIntScaF(const QString& k, bool b) { return CheckLock(Lock::IntScaF, k, b); }
    bool CheckLockStoScaC(const QString& k, bool b);
    bool CheckLockStoScaF(const QString& k, bool b);
    bool CheckLockFrasiSegnalazScad(const QString& k, bool b) { return CheckLock(Lock::FrasiSegnalazScad, k, b); }
    bool CheckLockEditaScaCli(const QString& k, bool b) { return CheckLock(Lock::EditaScaCli, k, b); }
    bool CheckLockEditaScaFor(const QString& k, bool b) { return CheckLock(Lock::EditaScaFor, k, b); }

    int IDIntScaC(const QString& titolo) { return idPerTitolo(QStringLiteral("INTSCAC"), titolo); }
    int IDIntScaF(const QString& titolo) { return idPerTitolo(QStringLiteral("INTSCAF"), titolo); }
    int IDStoScaCliT(const QString& titolo) { return idPerTitolo(QStringLiteral("STOSCACLIT"), titolo); }
    int IDStoScaForT(const QString& titolo) { return idPerTitolo(QStringLiteral("STOSCAFORT"), titolo); }

    // What decides whether two instalments of a session may be grouped.
    struct RataRaggruppabile {
        int32_t chiave = 0;
        QString persona;
        QDate scadenza;
        int64_t banca = 0;        // the subject's bank, 0 when none
        int64_t nsBanca = 0;      // the own bank, 0 when none
        bool libera = false;      // not issued, paid, posted, grouped nor merged
        bool principale = false;  // an invoice neither grouped nor merged
        static QString colonne();  // the select list leggi() reads, in order
        static RataRaggruppabile leggi(const db::Query& riga);
    };
    // Same subject, due date and banks, the other one free and another row.
    static bool raggruppabili(const RataRaggruppabile& principale, const RataRaggruppabile& altra);
    void TrovaScadenzeRaggruppabili(int sessione, int chiave, ArrayOfInteger& chiavi);
    // Throws ErroreOperazione "Errore interno: ..." on a database failure.
    int RaggruppaScadenze(int tipo, int sessione, int chiavePrincipale, const ArrayOfInteger& altre);
    // A main instalment and those joined to it.
    using Raggruppamento = std::pair<int32_t, ArrayOfInteger>;
    // Stopped by the progress callback: nothing was grouped.
    struct AnnullamentoRaggruppamento {};
    // Several groupings as one unit of work: all made and committed, or
    // none (ErroreOperazione, with the main key of the grouping that failed;
    // AnnullamentoRaggruppamento when the progress callback says stop). The
    // new keys in order.
    ArrayOfInteger RaggruppaScadenzeInBlocco(int tipo, int sessione, const std::vector<Raggruppamento>& gruppi,
                                             const std::function<bool(qint64, qint64)>& avanzamento = {},
                                             int32_t* principaleFallito = nullptr);
    // Throws ErroreOperazione at the first company-level problem.
    void CheckRiBa(int nsBanca, int sessione, const ArrayOfInteger& chiavi, ArrayOfSegnalazioniScad& segnalazioni);
    void CheckDiscrepanzeDatiBancari(int sessione, const ArrayOfInteger& chiavi, ArrayOfSegnalazioniScad& segnalazioni);

private:
    void carica(const QString& tabella, const QString& dataDocumento, const QString& numero, const QString& linea,
                const QString* fornitore, bool giroEffetto, ArrayOfScadenze& scadenze);
    int idPerTitolo(const QString& tabella, const QString& titolo);

    TTabXForm& session_;
    std::array<std::unique_ptr<db::Transaction>, 9> lockTransactions_;
};
