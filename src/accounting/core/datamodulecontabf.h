#pragma once

#include <array>
#include <memory>
#include <optional>

#include <QDate>
#include <QString>

#include "accounting/core/registrazione.h"

namespace db {
class Transaction;
} // namespace db
class TTabXForm;
struct RichiestaKZR;

// The one place where the module reads and writes the general journal:
// causals, proposed movements, registration and protocol numbers, balance
// checks, account balances, closing dates, account codes and row locks.
class TDataModuleContabF {
public:
    static constexpr int CodiceProgettoRicerche = 519;
    // Window position and list layout of the journal entry window.
    struct Situazione {
        static constexpr int FinestraPartita = 1;
        static constexpr int GrigliaPartita = 2;
    };

    enum class Lock { PNota, TipoReg, RegIva, Causali, PConti, IniFtInt, CauPagC, CauPagF, CauRita, FattRa };

    explicit TDataModuleContabF(TTabXForm& session);
    ~TDataModuleContabF();
    TDataModuleContabF(const TDataModuleContabF&) = delete;
    TDataModuleContabF& operator=(const TDataModuleContabF&) = delete;

    TTabXForm& sessione() const { return session_; }
    bool connesso() const;

    bool DecodificaCausale(const QString& codice, TCausale& causale);
    static void ResetCausale(TCausale& causale);
    static void ResetPNota(TPNota& pnota);
    static void AggiungiMovimento(TMovimenti& movimenti);
    // A movement of an account, its side and total, appended; the caller
    // fills the rest (a VAT movement's taxable amount, code and tax).
    static TPNotaMov& AggiungiMovimento(TMovimenti& movimenti, const QString& conto, const QString& lato, double importo);
    static void AggiungiMovimentiCausale(TMovimenti& movimenti, const TCausale& causale, double importoTipo6,
                                         double importoTipo3, double importoTipo1);
    void GeneraPNotaMovCausale(const TCausale& causale, const QString& codiceSoggetto, TMovimenti& movimenti,
                               double imponibile, double totale);
    void OttieniMovimentiPNota(const QString& codiceRegistrazione, TMovimenti& movimenti);
    static void OttieniSegnoContoCParCausale(const TCausale& causale, QString& segno, QString& conto);
    static void CalcolaQuadratura(const TMovimenti& movimenti, TQuadratura& quadratura);

    void CalcolaNRegistrazione(QString& nRegistrazione, const QDate& data);
    // MAX + 1 of the registration numbers of the day :D.
    static QString sqlProssimoNumeroRegistrazione();
    int CalcolaNProtocolloDaPNota(const QString& tipoRegistro, const QString& nRegistro, const QString& dataRegistrazione);
    int CalcolaNumProtocolloDaRegistro(const QString& tipoRegistro, const QString& nRegistro);
    // Throws std::runtime_error with the Italian message.
    int AssegnaNProtocolloPNota(const QString& codiceInterno, bool aggiornaRegistro, db::Transaction& transazione);
    // The same inside the caller's unit of work, which commits: the
    // protocol follows both what others committed and what the unit wrote
    // before in the same register.
    int AssegnaNProtocolloNellaUnita(const QString& codiceInterno, bool aggiornaRegistro, db::Transaction& transazione);
    // Takes the rows of the VAT registers (type, number) a unit will number
    // before it writes anything, in one order for every user, so that units
    // of one register queue on its row instead of meeting halfway. Throws
    // RisorsaOccupata when another user held one until now (the unit is to
    // be written again, and will find it free) and ErroreOperazione when the
    // unit's transaction waited its whole lock time-out for it.
    void PrendiRegistriIva(std::vector<std::pair<QString, int>> registri, db::Transaction& transazione);
    static int EstraiNProtocolloDaNDocumento(const QString& nDocumento);
    QDate ProponiDataRegistrazione(const QDate& dataSchermata);

    void CalcolaSaldo(const QString& conto, double& saldo, QString& segno);
    // The balance since the last closing and its own side, "Dare" when the
    // debits are more, "Avere" when the credits are, empty at zero: not the
    // column the ledger print carries it in.
    std::pair<double, QString> SaldoConLato(const QString& conto);
    void LeggiChiusuraApertura(QDate& chiusura, QDate& apertura, const QDate& data = {});
    QDate DataUltimaChiusura(const QDate& data = {});
    // On a read transaction of the caller's, when given (a check of many
    // accounts reads them all in one).
    bool DecodificaConto(QString& codice, QString& descrizione, db::Transaction* lettura = nullptr);
    // A VAT code of CODIVA; nothing for an unknown or non-numeric code.
    struct Aliquota {
        double aliquota = 0;
        double indetraibile = 0;
        QString descrizione;
    };
    std::optional<Aliquota> aliquota(const QString& codiceIva);

    // Lookups through the suite's lookup window (project 519); each answers
    // the chosen code, empty when nothing was chosen.
    QString RicercaKZRForm(const RichiestaKZR& richiesta);
    QString RicercaConto(const QString& attuale, int tipoConto);
    QString RicercaCausale(const QString& attuale);
    QString RicercaPagamento(const QString& attuale);
    QString RicercaCliente(const QString& attuale);
    // A subject's code as typed: all digits, it gets the leading zeros of
    // the customers' code width ("CaratteriRiempimentoClienti", 4 when not
    // set), as the journal pads it; any other code stays as typed.
    QString CodiceSoggettoRiempito(const QString& testo);
    QString RicercaFornitore(const QString& attuale);
    QString RicercaCodiceIva(const QString& attuale);
    QString RicercaCauPagC(const QString& attuale);
    QString RicercaCauPagF(const QString& attuale);
    QString RicercaIvaMesi(const QString& attuale);
    bool RicercaRegIva(QString& tipo, QString& numero);
    // The request of one of the lookups above (for the callers' tests).
    static RichiestaKZR richiestaRicerca(const QString& tabella, const QString& attuale, int tipoConto = 3);

    bool CheckLock(Lock lock, const QString& chiave, bool blocca, const QString& secondaChiave = {});
    bool CheckLockPNota(const QString& chiave, bool blocca) { return CheckLock(Lock::PNota, chiave, blocca); }
    bool CheckLockTipoReg(const QString& chiave, bool blocca) { return CheckLock(Lock::TipoReg, chiave, blocca); }
    bool CheckLockRegIva(const QString& tipo, const QString& numero, bool blocca)
    {
        return CheckLock(Lock::RegIva, tipo, blocca, numero);
    }
    bool CheckLockCausali(const QString& chiave, bool blocca) { return CheckLock(Lock::Causali, chiave, blocca); }
    bool CheckLockPConti(const QString& chiave, bool blocca) { return CheckLock(Lock::PConti, chiave, blocca); }
    bool CheckLockIniFtInt(const QString& chiave, bool blocca) { return CheckLock(Lock::IniFtInt, chiave, blocca); }
    bool CheckLockCauPagC(const QString& chiave, bool blocca) { return CheckLock(Lock::CauPagC, chiave, blocca); }
    bool CheckLockCauPagF(const QString& chiave, bool blocca) { return CheckLock(Lock::CauPagF, chiave, blocca); }
    bool CheckLockCauRita(const QString& chiave, bool blocca) { return CheckLock(Lock::CauRita, chiave, blocca); }
    bool CheckLockFattRa(const QString& chiave, bool blocca) { return CheckLock(Lock::FattRa, chiave, blocca); }

    // The balance of two totals and the column it is shown in ("D" or "A",
    // empty when they are equal): its own side with "ColonnaRiportoSaldo" =
    // "1", the other one otherwise.
    QString ColonnaSaldo(double totDare, double totAvere, double& saldo);

    // Print headings (INTSTMP) of a heading kind 1..6.
    bool LeggiIntestazioneStampa(int tipo, QString& riga1, QString& riga2);
    bool ScriviIntestazioneStampa(const QString& riga1, const QString& riga2, int tipo, QString& errore);

    // Program paths (PERCORSIPROGRAMMI) of the exports; kinds 1 "EXCEL",
    // 2 "WORD", 3 "NOTEPAD", 4 "NOTEPADPLUS". Failures are shown as warnings.
    // Whether PERCORSIPROGRAMMI has a row of the user (or of every user)
    // for the kind and content, whatever it holds; says nothing.
    bool PercorsoProgrammaIndicato(bool perUtente, int tipoProgramma, const QString& nomeContenuto);
    bool CaricaNomeFileExport(bool perUtente, int tipoProgramma, QString& nomeFile, const QString& nomeContenuto);
    bool FileDaAprireDopoExport(bool perUtente, int tipoProgramma, const QString& nomeContenuto);
    bool ApriFile(bool perUtente, int tipoProgramma, const QString& nomeContenuto);

private:
    // Debit and credit totals of the account since the last closing.
    TProgrPConti progressiviDallaChiusura(const QString& conto);

    struct PercorsoProgramma {
        QString programma;
        QString contenuto;
    };
    std::optional<PercorsoProgramma> percorsoProgramma(bool perUtente, int tipoProgramma, const QString& nomeContenuto);
    // The row of PERCORSIPROGRAMMI that holds, unchecked and unsaid.
    std::optional<PercorsoProgramma> rigaPercorso(bool perUtente, int tipoProgramma, const QString& nomeContenuto);
    void appendAccount(TMovimenti& movimenti, const QString& conto, const QString& lato);
    int assegnaProtocollo(const QString& codiceInterno, bool aggiornaRegistro, db::Transaction& transazione, bool conferma);

    TTabXForm& session_;
    std::array<std::unique_ptr<db::Transaction>, 10> lockTransactions_;
};
