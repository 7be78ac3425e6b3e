#include "accounts/generaconti.h"

#include <cmath>
#include <optional>
#include <vector>

#include "accounts/sottoconti.h"
#include "db/database.h"
#include "db/dberror.h"
#include "db/query.h"
#include "db/transaction.h"
#include "session/core/messageservice.h"

namespace {

// What differs between customers and suppliers: tabella is pasted into the SQL, natura is stored
// in the account's NATURA, and the two nouns serve the messages.
struct Testi {
    QString tabella;
    QString plurale;      // "clienti"
    QString singolare;    // "cliente"
    QString natura;
};

Testi testiDi(GeneraConti::Soggetti soggetti)
{
    if (soggetti == GeneraConti::Soggetti::Clienti)
        return {QStringLiteral("CLIENTI"), QStringLiteral("clienti"), QStringLiteral("cliente"), QStringLiteral("PA")};
    return {QStringLiteral("FORNITO"), QStringLiteral("fornitori"), QStringLiteral("fornitore"), QStringLiteral("PP")};
}

// %1 takes the verb, INSERT INTO or UPDATE OR INSERT INTO. With the second, a row that already
// exists has its progressives, totals and opening balances set back to 0.
const QString kScriviConto = QStringLiteral(
    "%1 PCONTI (CODICE, MASTRO, CONTO, SOTTOCONTO, DESCRIZIONE, NATURA, TIPO, DATAULTIMOAGGIORNAMENTO, PROGRDARE, PROGRAVERE, "
    "TOTALEAPDARE, TOTALEAPAVERE, SALDOAPERTURADARE, SALDOAPERTURAAVERE) VALUES (:CODICE, :MASTRO, :CONTO, :SOTTOCONTO, "
    ":DESCRIZIONE, :NATURA, 3, CURRENT_DATE, 0, 0, 0, 0, 0, 0)");

// The person's sub-account, in the table of customers or suppliers.
const QString kAssegnaConto = QStringLiteral("UPDATE %1 SET CONTO=:CONTO WHERE CODICE=:CODICE");

// A sub-account's row of the chart: the code's parts and the description
// as the chart keeps them.
struct RigaConto {
    QString codice;
    QString mastro;
    QString conto;
    QString sottoconto;
    QString descrizione;
};

RigaConto rigaConto(const QString& codice, const QString& descrizione)
{
    return {codice, codice.left(2), codice.mid(2, 3), codice.mid(5, 6), descrizione.left(30)};
}

void scriviConto(db::Query& query, const QString& codice, const QString& descrizione, const QString& natura)
{
    const RigaConto riga = rigaConto(codice, descrizione);
    query.setParam(QStringLiteral("CODICE"), riga.codice);
    query.setParam(QStringLiteral("MASTRO"), riga.mastro);
    query.setParam(QStringLiteral("CONTO"), riga.conto);
    query.setParam(QStringLiteral("SOTTOCONTO"), riga.sottoconto);
    query.setParam(QStringLiteral("DESCRIZIONE"), riga.descrizione);
    query.setParam(QStringLiteral("NATURA"), natura);
    query.execute();
}

// The person `persona` gets the sub-account `conto`.
void assegnaConto(db::Query& assegna, const QString& conto, const QString& persona)
{
    assegna.setParam(QStringLiteral("CONTO"), conto);
    assegna.setParam(QStringLiteral("CODICE"), persona);
    assegna.execute();
}

// The sub-accounts of a run of every person, written and assigned a block
// of people at a time: one statement does for a block what the single
// statements do for one person, in the same order (the chart's row, then
// the person's account), so a block fails as a whole inside the run's
// transaction just as its rows would one by one.
class ContiABlocchi {
public:
    // `assegna` the run's own assignment of a sub-account to a person
    ContiABlocchi(db::Transaction& transaction, const QString& tabella, const QString& natura, db::Query& assegna)
        : transaction_(transaction)
        , tabella_(tabella)
        , natura_(natura)
        , conto_(transaction, kScriviConto.arg(QStringLiteral("UPDATE OR INSERT INTO")))
        , assegna_(assegna)
    {
    }

    void aggiungi(const QString& codice, const QString& descrizione, const QString& persona)
    {
        attesa_.push_back({codice, descrizione, persona});
        if (attesa_.size() < kPersone)
            return;
        // prepared when a first block is full: a short run needs none
        if (!blocco_)
            blocco_.emplace(transaction_, istruzioneBlocco(tabella_));
        for (size_t i = 0; i < attesa_.size(); ++i) {
            const Persona& p = attesa_[i];
            const RigaConto riga = rigaConto(p.codice, p.descrizione);
            const int base = static_cast<int>(i) * kParametri;
            blocco_->setParam(base, riga.codice);
            blocco_->setParam(base + 1, riga.mastro);
            blocco_->setParam(base + 2, riga.conto);
            blocco_->setParam(base + 3, riga.sottoconto);
            blocco_->setParam(base + 4, riga.descrizione);
            blocco_->setParam(base + 5, p.persona);
        }
        blocco_->setParam(static_cast<int>(kPersone) * kParametri, natura_);
        blocco_->execute();
        attesa_.clear();
    }

    // The people of a last block not filled, one by one.
    void fine()
    {
        for (const Persona& p : attesa_) {
            scriviConto(conto_, p.codice, p.descrizione, natura_);
            assegnaConto(assegna_, p.codice, p.persona);
        }
        attesa_.clear();
    }

private:
    // each person takes about four of the statement's 256 table contexts
    static constexpr size_t kPersone = 50;
    static constexpr int kParametri = 6;
    struct Persona {
        QString codice;
        QString descrizione;
        QString persona;
    };

    static QString istruzioneBlocco(const QString& tabella)
    {
        QStringList parametri;
        QString corpo;
        for (size_t i = 0; i < kPersone; ++i) {
            parametri << QStringLiteral("C%1 TYPE OF COLUMN PCONTI.CODICE = ?, M%1 TYPE OF COLUMN PCONTI.MASTRO = ?, "
                                        "K%1 TYPE OF COLUMN PCONTI.CONTO = ?, S%1 TYPE OF COLUMN PCONTI.SOTTOCONTO = ?, "
                                        "D%1 TYPE OF COLUMN PCONTI.DESCRIZIONE = ?, P%1 TYPE OF COLUMN %2.CODICE = ?")
                             .arg(i)
                             .arg(tabella);
            corpo += QString(kScriviConto)
                         .arg(QStringLiteral("UPDATE OR INSERT INTO"))
                         .replace(QLatin1String(":CODICE"), QStringLiteral(":C%1").arg(i))
                         .replace(QLatin1String(":MASTRO"), QStringLiteral(":M%1").arg(i))
                         .replace(QLatin1String(":CONTO"), QStringLiteral(":K%1").arg(i))
                         .replace(QLatin1String(":SOTTOCONTO"), QStringLiteral(":S%1").arg(i))
                         .replace(QLatin1String(":DESCRIZIONE"), QStringLiteral(":D%1").arg(i));
            corpo += QStringLiteral("; ") +
                QString(kAssegnaConto)
                    .arg(tabella)
                    .replace(QLatin1String(":CONTO"), QStringLiteral(":C%1").arg(i))
                    .replace(QLatin1String(":CODICE"), QStringLiteral(":P%1").arg(i)) +
                QStringLiteral("; ");
        }
        parametri << QStringLiteral("NATURA TYPE OF COLUMN PCONTI.NATURA = ?");
        return QStringLiteral("EXECUTE BLOCK (") + parametri.join(QStringLiteral(", ")) + QStringLiteral(") AS BEGIN ") + corpo +
            QStringLiteral("END");
    }

    db::Transaction& transaction_;
    QString tabella_;
    QString natura_;
    std::optional<db::Query> blocco_;
    db::Query conto_;
    db::Query& assegna_;
    std::vector<Persona> attesa_;
};

} // namespace

GeneraConti::GeneraConti(db::Database& archive, MessageService& messages)
    : archive_(archive)
    , messages_(messages)
{
}

bool GeneraConti::esegui(Soggetti soggetti, const QString& mastroEConto, Opzione opzione, const Avanzamento& avanzamento)
{
    riepilogo_.clear();
    switch (opzione) {
    case Opzione::Tutti:
        return run(soggetti, mastroEConto, Run::A, avanzamento);
    case Opzione::Mancanti:
        return run(soggetti, mastroEConto, Run::B, avanzamento);
    case Opzione::Verifica:
        return run(soggetti, mastroEConto, Run::C, avanzamento);
    // B goes first so that C already finds the codes it assigned. Each pass has its own
    // transaction, so what B committed stays even when C is cancelled.
    case Opzione::MancantiEVerifica: {
        // the check runs whatever the first run answered; its answer is the run's
        run(soggetti, mastroEConto, Run::B, avanzamento);
        return run(soggetti, mastroEConto, Run::C, avanzamento);
    }
    }
    // Reached only by a value outside the enum, such as one cast from a number.
    return false;
}

bool GeneraConti::run(Soggetti soggetti, const QString& mastroEConto, Run run, const Avanzamento& avanzamento)
{
    const Testi testi = testiDi(soggetti);
    QString condizione = soggetti == Soggetti::Clienti
        ? QStringLiteral(" WHERE COALESCE(BLOCCO,0)=0 AND INTESTATARIOFATTURA IS NULL")
        : QStringLiteral(" WHERE 1=1");
    if (run == Run::B)
        condizione += QStringLiteral(" AND CONTO IS NULL");
    else if (run == Run::C)
        condizione += QStringLiteral(" AND CONTO IS NOT NULL");

    db::Transaction transaction(archive_, db::TransactionOptions::concurrencyNoWait());
    transaction.start();
    try {
        const int totale = db::Query::selectValue(transaction, QStringLiteral("SELECT COUNT(*) FROM ") + testi.tabella + condizione)
                               .toInt();
        if (totale < 1) {
            messages_.warning(run == Run::C ? QStringLiteral("Nessun %1 con conto assegnato trovato").arg(testi.singolare)
                                            : QStringLiteral("Nessun %1 trovato").arg(testi.singolare));
            transaction.rollback();
            return false;
        }
        riepilogo_ << QStringLiteral("Individuati %1 %2").arg(totale).arg(testi.plurale)
                          + (run == Run::C ? QStringLiteral(" con conto assegnato") : QString());
        riepilogo_ << (run == Run::C ? QStringLiteral("Inizio verifica conti") : QStringLiteral("Inizio generazione conti"));
        if (avanzamento.inizio)
            avanzamento.inizio(QStringLiteral("Generazione conti ") + testi.plurale);

        db::Query persone(transaction, QStringLiteral("SELECT CODICE, RAGSOC, CONTO FROM ") + testi.tabella + condizione
                                           + QStringLiteral(" ORDER BY CODICE"));
        db::Query esiste(transaction, QStringLiteral("SELECT 1 FROM PCONTI WHERE CODICE = :CODICE"));
        db::Query inserisci(transaction, kScriviConto.arg(QStringLiteral("INSERT INTO")));
        db::Query assegna(transaction, kAssegnaConto.arg(testi.tabella));
        std::optional<ContiABlocchi> tutti;
        if (run == Run::A)
            tutti.emplace(transaction, testi.tabella, testi.natura, assegna);
        int elaborati = 0;
        int esistenti = 0;
        int creati = 0;
        bool annullata = false;
        persone.execute();
        while (persone.next()) {
            const QString codicePersona = persone.field(0).asString();
            const QString nome = persone.field(1).asString();
            ++elaborati;
            if (avanzamento.record
                && !avanzamento.record(elaborati, totale, codicePersona + QLatin1Char(' ') + nome)) {
                annullata = true;
                break;
            }
            if (run == Run::C) {
                const QString conto = persone.field(2).asString();
                esiste.setParam(QStringLiteral("CODICE"), conto);
                const bool presente = esiste.open();
                esiste.close();
                if (!presente) {
                    scriviConto(inserisci, conto, sottoconti::PrimaRigaDiTesto(nome, 32), testi.natura);
                    ++creati;
                }
                continue;
            }
            const sottoconti::Sottoconto sottoconto = sottoconti::ComponiConto(codicePersona, nome, mastroEConto);
            if (run == Run::A) {
                tutti->aggiungi(sottoconto.codice, sottoconto.descrizione, codicePersona);
                continue;
            }
            esiste.setParam(QStringLiteral("CODICE"), sottoconto.codice);
            const bool presente = esiste.open();
            esiste.close();
            if (presente) {
                riepilogo_ << QStringLiteral("Conto %1 %2 già esistente").arg(sottoconto.codice, sottoconto.descrizione);
                ++esistenti;
            } else {
                scriviConto(inserisci, sottoconto.codice, sottoconto.descrizione, testi.natura);
            }
            assegnaConto(assegna, sottoconto.codice, codicePersona);
        }
        if (tutti && !annullata)
            tutti->fine();
        if (annullata) {
            riepilogo_ << QStringLiteral("Elaborazione interrotta");
            transaction.rollback();
            return false;
        }
        riepilogo_ << QStringLiteral("Elaborazione completata");
        transaction.commit();
        switch (run) {
        case Run::A:
            riepilogo_ << QStringLiteral("Generati %1 conti").arg(elaborati);
            break;
        case Run::B:
            riepilogo_ << QStringLiteral("Generati %1 conti mancanti").arg(elaborati - esistenti);
            riepilogo_ << QStringLiteral("Assegnati %1 conti già esistenti").arg(esistenti);
            break;
        case Run::C:
            riepilogo_ << (creati == 0 ? QStringLiteral("Tutti i conti sono esistenti")
                                       : QStringLiteral("Generati %1 conti mancanti").arg(creati));
            break;
        }
        return true;
    } catch (const db::DbError& error) {
        if (transaction.isActive())
            transaction.rollback();
        // another run writing the same sub-accounts at once: this one saw
        // them missing and the other wrote them first
        if (error.isLockConflict() || error.isUniqueViolation()) {
            const QString concorrente = QStringLiteral("Elaborazione fallita: i conti sono in aggiornamento da parte di un altro "
                                                       "utente; nessun conto è stato scritto, riprovare");
            riepilogo_ << concorrente;
            messages_.error(concorrente);
            return false;
        }
        riepilogo_ << QStringLiteral("Elaborazione fallita") << error.message();
        messages_.error(QStringLiteral("Elaborazione fallita"));
        return false;
    }
}
