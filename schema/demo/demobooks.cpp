#include "schema/demo/demobooks.h"

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include <QDir>
#include <QTemporaryDir>

#include "accounting/core/contabilizzazionepagamenti.h"
#include "accounting/core/datamodulecontabf.h"
#include "accounting/core/fatturaintra.h"
#include "accounting/core/giroritenuta.h"
#include "accounting/core/incassoscadenza.h"
#include "accounting/core/partitadoppia.h"
#include "accounting/core/registrazionemanuale.h"
#include "accounting/core/reversecharge.h"
#include "accounting/core/ritenuteacconto.h"
#include "accounting/core/scadenzeregistrazione.h"
#include "accounting/core/scrividbregistrazione.h"
#include "accounts/generaconti.h"
#include "common/errors.h"
#include "common/formatoitaliano.h"
#include "db/database.h"
#include "db/dberror.h"
#include "db/query.h"
#include "db/transaction.h"
#include "db/transactionoptions.h"
#include "duedates/core/datamodulescadpagf.h"
#include "duedates/core/flussoriba.h"
#include "duedates/core/scadenzedaesportare.h"
#include "duedates/core/interrogazioniscadenze.h"
#include "duedates/core/registrazioniscadenze.h"
#include "duedates/core/scadenzedocumento.h"
#include "duedates/core/segnalazioniscadenze.h"
#include "duedates/core/sessioneeditazionescadenze.h"
#include "masterdata/core/datamodulevartem.h"
#include "session/core/messageservice.h"
#include "session/core/tabxform.h"

namespace demo {

namespace {

// The operator of the demo: says yes to every question the operations ask
// and keeps what they tell; an error told stops the demo with its text.
class DemoOperatorMessages final : public MessageService {
public:
    // Warnings and errors share one slot where a later text replaces an earlier one, so stop()
    // quotes whatever was told last.
    void warning(const QString& text) override { told_ = text; }
    void error(const QString& text) override { told_ = text; }
    // Dropped, so that a success notice can't end up as the reason stop() gives for a failure.
    void information(const QString&) override {}
    bool askYesNo(const QString&) override { return true; }
    std::optional<QString> inputBox(const QString&, const QString&, const QString& value) override { return value; }
    std::optional<std::pair<QString, QString>> askServerAndDrive(const QString&, const QString&) override
    {
        return std::nullopt;
    }

    // The last text told since the previous call.
    QString takeTold() { return std::exchange(told_, QString()); }

private:
    // Empty once takeTold() has read it; stop() then falls back on "non riuscita".
    QString told_;
};

// The form in which operations that take a date as text receive it, and in which descriptions show
// it.
QString day(const QDate& date)
{
    return formato_italiano::data(date);
}

// The payment causal of a due date's own bank: 1 Intesa, 3 UniCredit.
QString paymentCausal(int ownBank)
{
    // Banks other than 2 share causal 1, including the bank 1 that dues() puts in place of a
    // missing one.
    return ownBank == 2 ? QStringLiteral("3") : QStringLiteral("1");
}

class Books {
public:
    Books(db::Database& archive, const BooksPlan& plan)
        : plan_(plan)
    {
        // The folder is the session's working place and receives the Ri.Ba. files; it is deleted
        // together with this object.
        if (!host_.isValid())
            throw ErroreOperazione(QStringLiteral("Dati dimostrativi: cartella temporanea non disponibile"));
        session_ = std::make_unique<TTabXForm>(0, SessionEnvironment{host_.path(), &messages_});
        session_->SetUserPerNum(1);
        // The archive reaches the session only by its database name, so what the caller wrote must
        // be committed before this point to be visible to the operations.
        session_->Inserisci(QStringLiteral("SFT"), QStringLiteral("Archivio"), QStringLiteral("1"), {}, {}, {}, {},
                            archive.databaseName(), {});
        session_->ConnettiDatabase1(QStringLiteral("Archivio"));
        // A failed connection is detected from its state, and stop() adds what the session told,
        // if it told something.
        if (!session_->IBDatabase1().isConnected())
            stop(QStringLiteral("apertura dell'archivio"));
        accounting_ = std::make_unique<TDataModuleContabF>(*session_);
        dues_ = std::make_unique<TDataModuleScadPagF>(*session_);
    }

    std::vector<int32_t> run()
    {
        std::vector<TRegistrazione> invoices = writeInvoices();
        std::map<int32_t, const PlannedInvoice*> planned;
        for (size_t i = 0; i < invoices.size(); ++i)
            planned[invoices[i].PNota.CODICEINTERNO] = &plan_.invoices[i];
        for (const auto& [key, invoice] : planned) {
            const double net = invoice->withholding ? withholdingRecord(key) : 0;
            schedule(key, net);
        }
        const std::vector<int32_t> issued = step([&] { return ribaFile(settledReceiptsMonth(plan_.today)); });
        // three receipts come back unpaid: two are posted with the bank's
        // charge, one is left for the operator to post
        std::vector<int32_t> unpaid;
        for (size_t i = 0; i < issued.size() && unpaid.size() < 3; i += std::max<size_t>(1, issued.size() / 3))
            unpaid.push_back(issued[i]);
        for (size_t i = 0; i < unpaid.size(); ++i)
            step([&] { returnedUnpaid(unpaid[i], i < 2); });
        step([&] { collect(TipoSoggetto::Cliente); });
        step([&] { payProfessionals(planned); });
        step([&] { collect(TipoSoggetto::Fornitore); });
        step([&] { transferWithholding(); });
        step([&] { reverseCharge(); });
        step([&] { intraPurchase(); });
        step([&] { reminders(); });
        std::vector<int32_t> keys;
        for (const TRegistrazione& r : invoices)
            keys.push_back(r.PNota.CODICEINTERNO);
        return keys;
    }

private:
    // Each operation starts as a window opened afresh would: on a new
    // snapshot of the archive, which the previous operations wrote to.
    template <typename Operation>
    auto step(Operation operation) -> decltype(operation())
    {
        session_->IBTransaction1().restart();
        return operation();
    }

    // Gives the operator's last text as the reason. Callers empty the slot with takeTold() before
    // an operation where an earlier step's text could be mistaken for its own.
    [[noreturn]] void stop(const QString& step)
    {
        const QString told = messages_.takeTold();
        throw ErroreOperazione(QStringLiteral("Dati dimostrativi, %1: %2").arg(step, told.isEmpty() ? QStringLiteral("non riuscita") : told));
    }

    // Composes the entry in memory as three lines: the subject for the total on one side, the
    // counterpart and the VAT on the other. The key is not set here; it can be read after
    // writeWithProtocols().
    TRegistrazione invoiceRegistration(const PlannedInvoice& p) const
    {
        TRegistrazione r;
        TPNota& t = r.PNota;
        t.DATAREGISTRAZIONE = p.date;
        t.ESERCIZIO = QStringLiteral("C");
        t.CAUSALE = p.customer ? QStringLiteral("1") : QStringLiteral("3");
        t.DESCRIZIONESUPPLEMENTARE = QStringLiteral("Fatt. n. %1 del %2").arg(p.document, day(p.date));
        t.NDOCUMENTO = p.document;
        t.DATADOCUMENTO = p.date;
        t.LINEADOCUMENTO = QStringLiteral("NO LINEA");
        t.TIPOREGISTROIVA = p.customer ? QStringLiteral("V") : QStringLiteral("A");
        t.NREGISTROIVA = 1;
        (p.customer ? t.CODICECLIENTE : t.CODICEFORNITORE) = p.subject;
        // The rate is a percentage, so taxable times rate is already the tax in cents: 1234.56 at
        // 22 gives 27160.32, rounded to 27160, that is 271.60.
        const double tax = std::round(p.taxable * p.rate) / 100.0;
        // Rounded again to drop the binary residue of the sum, so the subject's line matches the
        // other two to the cent: 1234.56 + 271.60 = 1506.16.
        t.IMPORTO = std::round((p.taxable + tax) * 100.0) / 100.0;
        t.IMPONIBILE = p.taxable;
        t.DIVISA = 1;
        t.CAMBIO = 1;
        t.PAGAMENTO = static_cast<int16_t>(p.payment);
        t.FLAGCLIFOR = p.customer ? TipoSoggetto::Cliente : TipoSoggetto::Fornitore;
        t.ANNOCOMPLIQIVA = p.date.year();
        t.MESECOMPLIQIVA = p.date.month();
        // D is debit and A is credit. A sale of 1000 at 22 debits the customer 1220 and credits
        // 1000 and 220; a purchase swaps the sides, and both balance.
        const QString subjectSide = p.customer ? QStringLiteral("D") : QStringLiteral("A");
        const QString otherSide = p.customer ? QStringLiteral("A") : QStringLiteral("D");
        TPNotaMov subject;
        subject.CONTO = p.account;
        subject.DAREAVERE = subjectSide;
        subject.IMPORTOTOTALE = t.IMPORTO;
        TPNotaMov counterpart;
        counterpart.CONTO = p.customer ? QStringLiteral("28001000001") : QStringLiteral("25001000001");
        counterpart.DAREAVERE = otherSide;
        counterpart.IMPORTOTOTALE = p.taxable;
        TPNotaMov vat;
        vat.CONTO = p.customer ? QStringLiteral("13001000001") : QStringLiteral("06001000001");
        vat.DAREAVERE = otherSide;
        vat.IMPONIBILE = p.taxable;
        vat.CODICEIVA = QString::number(p.vatCode);
        // The tax goes in IMPOSTA and IMPORTOTOTALE is left alone: a line with a known VAT code is
        // valued by its tax, as TCalcoloProgrPConti::importoMovimento() does, while the other two
        // lines are valued by their total.
        vat.IMPOSTA = tax;
        r.Movimenti = {subject, counterpart, vat};
        return r;
    }

    // The year's invoices, in date order, so the protocols follow the dates.
    std::vector<TRegistrazione> writeInvoices()
    {
        std::vector<TRegistrazione> registrations;
        for (const PlannedInvoice& p : plan_.invoices)
            registrations.push_back(invoiceRegistration(p));
        // The whole year is written as a single unit. The registrations are updated in place, and
        // run() reads their keys from the returned vector.
        writeWithProtocols(registrations);
        return registrations;
    }

    // Registrations as one unit of the journal writer, each taking the
    // next protocol of its register, as `vartem registrazioni importa
    // --protocollo` writes them.
    void writeWithProtocols(std::vector<TRegistrazione>& registrations)
    {
        // A snapshot that fails at once on a lock held by another transaction instead of waiting
        // for it.
        db::Transaction transaction(session_->IBDatabase1(), db::TransactionOptions::concurrencyNoWait());
        TScriviDBRegistrazione writer(transaction, *accounting_);
        // Gets the whole batch before the first registration is written.
        writer.Prenota(registrations);
        writer.ScriviUnita([&](const TScriviDBRegistrazione::ScritturaNellaUnita& write) {
            for (TRegistrazione& registration : registrations) {
                write(registration);
                // Assigned right after its own registration and before the next, in the same
                // transaction, so the protocols follow the order of the vector.
                accounting_->AssegnaNProtocolloNellaUnita(QString::number(registration.PNota.CODICEINTERNO), true, transaction);
            }
        });
    }

    // The withholding record of a professional's invoice, as the journal
    // window makes it after the save; the amount the schedule pays.
    double withholdingRecord(int32_t key)
    {
        TRitenuteAcconto withholding(*accounting_);
        const std::optional<int32_t> id = withholding.CreaDaRegistrazione(key);
        if (!id)
            stop(QStringLiteral("ritenuta della registrazione %1").arg(key));
        // Kept by registration key for payProfessionals(), which has to date this same record.
        withholdingOf_[key] = *id;
        return withholding.Leggi(*id).value_or(TFattRa{}).IMPORTODAPAGARE;
    }

    // The schedule window's generation from the payment terms, saved as
    // the window saves it; a professional's instalments pay the net amount.
    void schedule(int32_t key, double net)
    {
        // Made at the first schedule, when the invoices are already written, and reused for the
        // following ones.
        if (!journal_)
            journal_ = std::make_unique<PartitaDoppia>(*accounting_);
        PartitaDoppia& journal = *journal_;
        const RegistrazioneManuale registration = journal.carica(key, true);
        // A refusal comes back as text and not through messages_, so it is put in the error here
        // instead of calling stop().
        if (const std::optional<QString> refusal = scadenze_registrazione::rifiuto(journal, registration))
            throw ErroreOperazione(QStringLiteral("Dati dimostrativi, scadenze: ") + *refusal);
        TScadPagInfo document = scadenze_registrazione::documento(journal, *dues_, registration);
        // An invoice of 1220 with 200 withheld is scheduled for 1020, because the professional is
        // paid only that; the withheld part follows its own road in transferWithholding().
        if (net > 0)
            document.totaleDocumento = net;
        ScadenzeDocumento schedule(*dues_, document);
        if (const std::optional<QString> refusal = schedule.genera(document.nsBanca))
            throw ErroreOperazione(QStringLiteral("Dati dimostrativi, scadenze: ") + *refusal);
        DatiSoggettoScadenze subject;
        auto read = db::Transaction::startReadOnly(session_->IBDatabase1());
        // The table name is one of two constants chosen by the kind of subject, while the code is
        // bound as a parameter. If no row is found the coordinates stay unset and the schedule is
        // saved without them.
        db::Query coordinates(*read, QStringLiteral("SELECT CIN, CODICEIBAN FROM %1 WHERE CODICE = :C")
                                         .arg(document.soggetto == QLatin1String("C") ? QStringLiteral("CLIENTI") : QStringLiteral("FORNITO")));
        coordinates.setParam(QStringLiteral("C"), document.CODICEPERSONA);
        if (coordinates.open()) {
            subject.CIN = coordinates.field(0).asString();
            subject.CODICEIBAN = coordinates.field(1).asString();
        }
        // The read ends before memorizza() starts writing.
        read->commit();
        schedule.memorizza(subject);
    }

    // The keys and own banks of a due-date table's rows that meet the condition.
    std::vector<std::pair<int32_t, int>> dues(const QString& condition, const std::vector<std::pair<QString, db::ParamValue>>& values,
                                              const QString& table = QStringLiteral("SCADCLI"))
    {
        auto read = db::Transaction::startReadOnly(session_->IBDatabase1());
        // A due date without an own bank counts as bank 1, so it still lands in a group and gets a
        // causal. The key breaks ties between equal dates, which keeps the order the same from run
        // to run. Condition and table become part of the statement's text, so callers pass
        // literals there and put variable data in the values.
        db::Query q(*read, QStringLiteral("SELECT CODICEINTERNO, COALESCE(CODICENSBANCA, 1) FROM %1 WHERE %2 "
                                          "ORDER BY DATASCADENZA, CODICEINTERNO").arg(table, condition));
        for (const auto& [name, value] : values)
            q.setParam(name, value);
        q.execute();
        std::vector<std::pair<int32_t, int>> dues;
        while (q.next())
            dues.emplace_back(q.field(0).asInt(), q.field(1).asInt());
        return dues;
    }

    // The month of the receipts sent to the bank: the last one whose due
    // dates have all passed more than ten days ago, so that the bank's
    // outcome of each receipt is known (early in a month, the month before
    // last).
    static QDate settledReceiptsMonth(const QDate& today)
    {
        const QDate collectedBefore = today.addDays(-10);
        return QDate(collectedBefore.year(), collectedBefore.month(), 1).addMonths(-1);
    }

    // That month's bank receipts of the customers, one file per own bank
    // as the due-date window exports them, marked issued. Their keys.
    std::vector<int32_t> ribaFile(const QDate& monthStart)
    {
        std::map<int, std::vector<int32_t>> byBank;
        for (const auto& [key, bank] : dues(QStringLiteral("TIPOPAGAMENTO = 3 AND DATASCADENZA BETWEEN :A AND :B"),
                                                    {{QStringLiteral("A"), monthStart},
                                                     {QStringLiteral("B"), monthStart.addMonths(1).addDays(-1)}}))
            byBank[bank].push_back(key);
        std::vector<int32_t> issued;
        for (const auto& [bank, keys] : byBank) {
            ScadenzeDaEsportare receipts(*session_, *dues_);
            if (receipts.apriScadenze(bank, keys))
                continue;
            const int editing = receipts.sessione().codice();
            ArrayOfSegnalazioniScad findings;
            dues_->CheckRiBa(bank, editing, LetturaRicevute::chiavi(*session_, editing), findings);
            for (const TSegnalazioniScad& finding : findings)
                if (finding.bloccante)
                    throw ErroreOperazione(QStringLiteral("Dati dimostrativi, file Ri.Ba.: ") + finding.messaggio);
            LetturaRicevute reading(*session_, editing);
            const QString file = QDir(host_.path()).filePath(QStringLiteral("riba%1.txt").arg(bank));
            const ArrayOfInteger written =
                FlussoRiba(ImpostazioniRiba::leggi(*session_), CedenteRiba::leggi(*session_), receipts.banca(), monthStart)
                    .esporta(reading, file);
            receipts.segnaEmesse(written);
            issued.insert(issued.end(), written.begin(), written.end());
        }
        return issued;
    }

    // A receipt the bank returned: marked unpaid in an editing session,
    // then, when asked, posted with the own bank's unpaid causal and charge.
    void returnedUnpaid(int32_t key, bool post)
    {
        // Done for posted and unposted receipts alike, and before preparaInsoluto() looks at the
        // due date.
        SessioneEditazioneScadenze::assegnaStatoAllaScadenza(*dues_, 0, key, 2);
        if (!post)
            return;
        RegistrazioniScadenze postings(*dues_, *accounting_, 0);
        // Holds either the registrations to write or the text of a refusal, so the refusal is
        // ruled out before std::get.
        auto prepared = postings.preparaInsoluto(key);
        if (const QString* refusal = std::get_if<QString>(&prepared))
            throw ErroreOperazione(QStringLiteral("Dati dimostrativi, insoluto: ") + *refusal);
        auto read = db::Transaction::startReadOnly(session_->IBDatabase1());
        const QDate due = db::Query::selectValue(*read, QStringLiteral("SELECT DATASCADENZA FROM SCADCLI WHERE CODICEINTERNO = :K"),
                                                 {{QStringLiteral("K"), int64_t(key)}}).toDate();
        read->commit();
        // The return is dated a week after the due date, but no later than yesterday: a receipt
        // due on 28 February 2026, with today 3 March, is posted on 2 March and not on 7 March.
        postings.scrivi(std::get<RegistrazioniInsoluto>(prepared), std::min(due.addDays(7), plan_.today.addDays(-1)));
    }

    // Every due date fallen due more than ten days ago and still open,
    // collected (paid) on its day through its own bank, as the due-date
    // window does it: an editing session of them per own bank, "all
    // paid", then the posting of every paid one.
    void collect(TipoSoggetto side)
    {
        const bool customers = side == TipoSoggetto::Cliente;
        std::map<int, std::vector<int32_t>> byBank;
        // The comparison is strict: with today 20 March, what fell due on 9 March is taken and
        // what fell due on 10 March is not. COALESCE makes an unset flag count as still open.
        for (const auto& [key, bank] : dues(QStringLiteral("DATASCADENZA < :D AND COALESCE(PAGATO, 0) = 0 AND "
                                                                   "COALESCE(CONTABILIZZATO, 0) = 0"),
                                                    {{QStringLiteral("D"), plan_.today.addDays(-10)}},
                                                    customers ? QStringLiteral("SCADCLI") : QStringLiteral("SCADFOR")))
            byBank[bank].push_back(key);
        // The editing session tells customers from suppliers by this number, the posting by the
        // TipoSoggetto value; the two must agree.
        const int kind = customers ? 0 : 1;
        for (const auto& [bank, keys] : byBank) {
            // The previous bank's round wrote to the archive, so each round starts on a new
            // snapshot.
            session_->IBTransaction1().restart();
            SessioneEditazioneScadenze editing(*dues_, kind, false);
            editing.apriChiavi(keys, true);
            // Must precede the posting, which takes the paid rows of this editing session.
            editing.segnaTuttoPagato();
            ContabilizzazionePagamenti posting(*session_, *accounting_, side, editing.codice());
            messages_.takeTold();
            // Posted while the editing session is still open, since it is reached by its code;
            // saving and closing follow. Any outcome other than Effettuata stops the demo before
            // the session is saved.
            if (posting.contabilizza(posting.caricaAnteprima(), paymentCausal(bank), false) != ContabilizzazionePagamenti::Esito::Effettuata)
                stop(customers ? QStringLiteral("incassi") : QStringLiteral("pagamenti"));
            editing.modificata = true;
            editing.salva();
            editing.termina();
        }
    }

    // Posts one instalment. One that can't be read, or that leggi() excludes with a reason, is
    // passed over in silence, while a posting that fails stops the demo. Without a valid date the
    // due date is used.
    void post(IncassoScadenza& collection, int32_t key, const QString& causal, const QDate& on)
    {
        QString excluded;
        const std::optional<ScadenzaDaContabilizzare> due = collection.leggi(key, excluded);
        if (!due || !excluded.isEmpty())
            return;
        messages_.takeTold();
        if (!collection.contabilizza(*due, causal, day(on.isValid() ? on : due->DataScad), false))
            stop(QStringLiteral("incasso della scadenza %1").arg(key));
    }

    // The professionals' invoices paid on their day: every instalment, and
    // the withholding record gets the payment date as the journal window
    // gives it.
    void payProfessionals(const std::map<int32_t, const PlannedInvoice*>& planned)
    {
        IncassoScadenza payment(*accounting_, TipoSoggetto::Fornitore);
        TRitenuteAcconto withholding(*accounting_);
        for (const auto& [key, invoice] : planned) {
            // A professional's invoice without a payment date is left to collect(), which pays it
            // by its due dates.
            if (!invoice->withholding || !invoice->paidOn.isValid())
                continue;
            // The instalments are found by supplier, document number and document date rather than
            // by registration key, so the plan must not give one supplier two invoices alike in
            // both.
            const auto instalments = dues(QStringLiteral("CODICEPERSONA = :P AND NUMERODOCUMENTO = :N AND DATADOCUMENTO = :D"),
                                           {{QStringLiteral("P"), invoice->subject}, {QStringLiteral("N"), invoice->document},
                                            {QStringLiteral("D"), invoice->date}},
                                           QStringLiteral("SCADFOR"));
            for (const auto& [due, bank] : instalments)
                post(payment, due, paymentCausal(bank), invoice->paidOn);
            db::Transaction update(session_->IBDatabase1());
            update.start();
            // at() relies on run() having made a record for each invoice with withholding.
            withholding.AggiornaPagamento(withholdingOf_.at(key), update, invoice->paidOn);
            update.commit();
            // A set, so that several payments with the same deadline lead to one transfer.
            paidWithholding_.insert(TRitenuteAcconto::DataScadenzaVersamento(invoice->paidOn));
        }
    }

    // The withheld tax already due moved to the tax office's account, as
    // the withholding window's transfer of a due date does.
    void transferWithholding()
    {
        for (const QDate& due : paidWithholding_) {
            // A deadline of today or later is not yet due and stays for the operator.
            if (due >= plan_.today)
                continue;
            const std::vector<GiroRitenuteMassivo::Riga> rows = GiroRitenuteMassivo::righeDelFiltro(*accounting_, due);
            GiroRitenuteMassivo transfer(*accounting_, due);
            // Whatever the check finds stops the demo before esegui() moves an amount.
            const QStringList findings = transfer.verifica(rows);
            if (!findings.isEmpty())
                throw ErroreOperazione(QStringLiteral("Dati dimostrativi, giro ritenute: ") + findings.join(QStringLiteral("; ")));
            transfer.esegui(rows);
        }
    }

    // A reverse-charge purchase written by the journal writer; its key.
    int32_t reverseChargePurchase(const QString& supplier, const QDate& date, const QString& document, double taxable)
    {
        // VAT code and rate keep the defaults of PlannedInvoice, 22 for both, so a taxable of 1500
        // gives a tax of 330 and a total of 1830.
        PlannedInvoice purchase;
        purchase.customer = false;
        purchase.subject = supplier;
        purchase.date = date;
        purchase.document = document;
        purchase.taxable = taxable;
        auto read = db::Transaction::startReadOnly(session_->IBDatabase1());
        db::Query subject(*read, QStringLiteral("SELECT CONTO, CODICEPAGAMENTO FROM FORNITO WHERE CODICE = :C"));
        subject.setParam(QStringLiteral("C"), supplier);
        // The plan names just the supplier; the account and the payment terms come from its row.
        if (subject.open()) {
            purchase.account = subject.field(0).asString();
            purchase.payment = subject.field(1).asInt();
        }
        read->commit();
        std::vector<TRegistrazione> registration{invoiceRegistration(purchase)};
        // Replaces the ordinary purchase causal set by invoiceRegistration(), and must do so
        // before the write.
        registration.front().PNota.CAUSALE = QStringLiteral("11");
        writeWithProtocols(registration);
        return registration.front().PNota.CODICEINTERNO;
    }

    // One reverse-charge purchase compensated by the window's operation,
    // its transitory customer made as the window makes it; one of
    // yesterday left to compensate.
    void reverseCharge()
    {
        if (!plan_.reverseChargeSupplier.isEmpty()) {
            const QDate date = plan_.today.addDays(-1);
            // In 2026 the number is RC2/26, distinct from the RC/26 of the purchase left open,
            // even if both have the same supplier.
            const int32_t key = reverseChargePurchase(plan_.reverseChargeSupplier, date,
                                                      QStringLiteral("RC2/%1").arg(date.year() % 100), 1500);
            ReverseCharge compensation(*accounting_);
            messages_.takeTold();
            std::optional<AcquistoReverseCharge> checked = compensation.verifica(key);
            if (!checked)
                stop(QStringLiteral("reverse charge"));
            // A compensating customer already in place is reused, and nothing is created.
            if (checked->clienteCompensativo.isEmpty()) {
                // the code the new-customer dialog proposes, its sub-account
                // made by the generation of the missing ones
                TDataModuleVartem masterData(*session_);
                const QString code = masterData.NuovoCodiceTipo(TDataModuleVartem::Soggetto::Cliente, 0);
                compensation.creaClienteTransitorio(*checked, {[&] { return code; }, [](const QString&) { return QString(); }});
                GeneraConti subAccounts(session_->IBDatabase1(), messages_);
                if (!subAccounts.esegui(GeneraConti::Soggetti::Clienti, QStringLiteral("05001"), GeneraConti::Opzione::Mancanti, {}))
                    stop(QStringLiteral("sottoconto del cliente transitorio"));
            }
            // Lets genera() see the customer and the sub-account just written, which the older
            // snapshot would not show.
            session_->IBTransaction1().restart();
            if (!compensation.genera(*checked))
                stop(QStringLiteral("compensazione reverse charge"));
        }
        if (!plan_.openReverseChargeSupplier.isEmpty()) {
            const QDate date = plan_.today.addDays(-1);
            reverseChargePurchase(plan_.openReverseChargeSupplier, date, QStringLiteral("RC/%1").arg(date.year() % 100), 1000);
        }
    }

    // An intra-EU purchase posted by the intra-EU invoice operation: the
    // purchase, the integrating sale and their transfer.
    void intraPurchase()
    {
        // The operation needs both parties, so one missing code is enough to skip it.
        if (plan_.intraSupplier.isEmpty() || plan_.intraCustomer.isEmpty())
            return;
        FatturaIntra intra(*accounting_);
        // Looked up by name in the archive; the three causals below come from it, one for each
        // registration.
        const std::optional<TipoFatturaIntra> type = intra.tipo(QStringLiteral("FATTURA INTRA"));
        if (!type)
            stop(QStringLiteral("tipo di fattura INTRA"));
        const QDate date = plan_.today.addDays(-1);
        DatiFatturaIntra data;
        data.tipo = type->tipo;
        data.notaCredito = type->notaCredito;
        data.causaleFornitore = type->causaleFornitore;
        data.causaleCliente = type->causaleCliente;
        data.causaleGiro = type->causaleGiro;
        data.dataDocumento = day(date);
        data.dataRegistrazione = day(date);
        data.nDocumento = QStringLiteral("EU-%1-7").arg(date.year());
        // Amounts are passed as text, as typed in a form. They have to agree with the rate: 2000
        // plus 22 per cent, 440, makes 2440.
        data.importo = QStringLiteral("2440");
        data.imponibile = QStringLiteral("2000");
        data.fornitore = plan_.intraSupplier;
        data.cliente = plan_.intraCustomer;
        data.ivaFornitore = QStringLiteral("22");
        data.ivaCliente = QStringLiteral("22");
        messages_.takeTold();
        const std::optional<FatturaIntraVerificata> checked = intra.verifica(data);
        if (!checked)
            stop(QStringLiteral("fattura INTRA"));
        // Composed only from verified data, then written together by scrivi().
        RegistrazioniIntra registrations = intra.componi(*checked);
        if (!intra.scrivi(registrations))
            stop(QStringLiteral("fattura INTRA"));
    }

    // The saved query of the customers' overdue instalments and the
    // reminders of its due dates, gathered in one list.
    void reminders()
    {
        const ArchivioInterrogazioni queries(0, false);
        InterrogazioneScadenze overdue;
        overdue.titolo = QStringLiteral("Scadenze non pagate");
        overdue.scadenzaFine = plan_.today.addDays(-1);
        overdue.selezione = 2;
        db::Transaction write(session_->IBDatabase1());
        write.start();
        // The insertion yields the id that aggiorna() needs to store the rest. Both share one
        // transaction, so a query holding just its title is not visible to others.
        overdue.id = queries.inserisci(write, overdue.titolo);
        queries.aggiorna(write, overdue);
        write.commit();
        // Without this profile no reminders are made, but the saved query remains.
        const std::optional<ProfiloSegnalazione> profile = ProfiloSegnalazione::leggi(*session_, 2);
        if (!profile)
            return;
        // Built from the same query just saved, so the reminders and the saved query select by the
        // same criteria.
        GenerazioneSegnalazioni generation(*session_, queries.ComponiSQLInterrogazione(overdue));
        if (generation.conta() > 0)
            generation.genera(QStringLiteral("Solleciti del %1").arg(day(plan_.today)), *profile, {});
    }

    const BooksPlan& plan_;
    // Members are destroyed in reverse order: the journal and the data modules go before the
    // session they use, and the session before the messages and the folder it was given. Keep this
    // order when adding members.
    QTemporaryDir host_;
    DemoOperatorMessages messages_;
    std::unique_ptr<TTabXForm> session_;
    std::unique_ptr<TDataModuleContabF> accounting_;
    std::unique_ptr<TDataModuleScadPagF> dues_;
    std::unique_ptr<PartitaDoppia> journal_;
    // From the key of an invoice's registration to the id of its withholding record.
    std::map<int32_t, int32_t> withholdingOf_;
    // Payment deadlines of the tax withheld on invoices already paid, in date order.
    std::set<QDate> paidWithholding_;
};

} // namespace

// The steps use separate transactions, so a failure leaves in the archive what the earlier ones
// wrote. The session and its folder are gone on return, whether it succeeds or throws.
std::vector<int32_t> keepBooks(db::Database& archive, const BooksPlan& plan)
{
    const QString prefix = QStringLiteral("Dati dimostrativi");
    try {
        return Books(archive, plan).run();
    } catch (const ErroreOperazione& error) {
        // Errors composed in Books already bear the prefix and pass unchanged; those raised inside
        // the operations get it here, and database errors become the same type.
        if (error.message().startsWith(prefix))
            throw;
        throw ErroreOperazione(prefix + QStringLiteral(": ") + error.message());
    } catch (const db::DbError& error) {
        throw ErroreOperazione(prefix + QStringLiteral(": ") + error.message());
    }
}

} // namespace demo
