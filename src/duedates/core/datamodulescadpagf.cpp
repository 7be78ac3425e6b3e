#include "duedates/core/datamodulescadpagf.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <tuple>

#include <QFile>

#include "common/errors.h"
#include "common/formatoitaliano.h"
#include "common/sqltext.h"
#include "db/catalog.h"
#include "db/database.h"
#include "db/dberror.h"
#include "db/query.h"
#include "db/transaction.h"
#include "duedates/core/flussoriba.h"
#include "duedates/core/statoricevuta.h"
#include "session/core/dbrecordlocker.h"
#include "session/core/messageservice.h"
#include "session/core/richiestakzr.h"
#include "session/core/ricercakzr.h"
#include "session/core/tabxform.h"

namespace {

QDate parseDate(const QString& text)
{
    return QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
}

// The no-op updates that hold the rows of each lock.
const char* const kLocks[] = {
    "UPDATE SCADCLI SET CODICEINTERNO=CODICEINTERNO WHERE CODICEINTERNO=:K",
    "UPDATE SCADFOR SET CODICEINTERNO=CODICEINTERNO WHERE CODICEINTERNO=:K",
    "UPDATE SCADCLIO SET CODICEINTERNO=CODICEINTERNO WHERE CODICEINTERNO=:K",
    "UPDATE SCADFORO SET CODICEINTERNO=CODICEINTERNO WHERE CODICEINTERNO=:K",
    "UPDATE INTSCAC SET ID=ID WHERE ID=:K",
    "UPDATE INTSCAF SET ID=ID WHERE ID=:K",
    "UPDATE SCADCLI SET CODICEINTERNO=CODICEINTERNO WHERE CODICEINTERNO IN "
    "(SELECT CODICEINTERNO FROM EDITASCA WHERE CODICESESSIONE=:K)",
    "UPDATE SCADFOR SET CODICEINTERNO=CODICEINTERNO WHERE CODICEINTERNO IN "
    "(SELECT CODICEINTERNO FROM EDITASCA WHERE CODICESESSIONE=:K)",
    "UPDATE FRASISEGNALAZSCAD SET ID=ID WHERE ID=:K",
};

const std::vector<RicercaTabella>& lookups()
{
    static const std::vector<RicercaTabella> list = {
        {"FATTURE", 9, 10, {{"ID", "ID"}, {"LINEA", "Linea"}, {"DATADOCUMENTO", "Data doc."}, {"NDOCUMENTO", "Num. doc."},
                     {"CODICECLIENTE", "Cod. Cli."}}, "DATADOCUMENTO", "ID"},
        {"FATTURECAR", 11, 12, {{"ID", "ID"}, {"LINEA", "Linea"}, {"DATADOCUMENTO", "Data doc."}, {"NDOCUMENTO", "Num. doc."},
                        {"CODICEFORNITORE", "Cod. For."}}, "DATADOCUMENTO", "ID"},
        {"ORDC", 13, 14, {{"ID", "ID"}, {"LINEA", "Linea"}, {"DATADOCUMENTO", "Data doc."}, {"NDOCUMENTO", "Num. doc."},
                  {"CODICECLIENTE", "Cod. Cli."}}, "DATADOCUMENTO", "ID"},
        {"ORDF", 15, 16, {{"ID", "ID"}, {"LINEA", "Linea"}, {"DATADOCUMENTO", "Data doc."}, {"NDOCUMENTO", "Num. doc."},
                  {"CODICEFORNITORE", "Cod. For."}}, "DATADOCUMENTO", "ID"},
        {"CLIENTI", 17, 18, {{"CODICE", "Codice"}, {"RAGSOC", "Rag. Soc."}}, "CODICE", "CODICE"},
        {"FORNITO", 19, 20, {{"CODICE", "Codice"}, {"RAGSOC", "Rag. Soc."}}, "CODICE", "CODICE"},
        {"BANCHE", 21, 22, {{"CODICE", "Codice"}, {"CONTO", "Conto"}, {"DESCRIZIONE", "Descrizione"}, {"CODICEBANCAABI", "ABI"},
                    {"CODICESPORTELLOCAB", "CAB"}}, "CODICE", "CODICE"},
        {"PAGAMENT", 23, 24, {{"CODICE", "Codice"}, {"DESCRIZIONE", "Descrizione"}}, "CODICE", "CODICE"},
        {"FRASISEGNALAZSCAD", 43, 44, {{"TITOLO", "Titolo"}, {"DESCRIZIONE", "Descrizione"}}, "TITOLO", "ID"},
    };
    return list;
}

} // namespace

TDataModuleScadPagF::TDataModuleScadPagF(TTabXForm& session)
    : session_(session)
{
    if (!session_.PreparaArchivio())
        return;
    db::Database& archive = session_.IBDatabase1();
    for (auto& transaction : lockTransactions_)
        transaction = std::make_unique<db::Transaction>(archive, db::TransactionOptions::concurrencyNoWait());
}

TDataModuleScadPagF::~TDataModuleScadPagF() = default;

bool TDataModuleScadPagF::connesso() const
{
    return session_.IBDatabase1().isConnected();
}

// ---- decoding ----------------------------------------------------------------

bool TDataModuleScadPagF::DecodificaCliente(const QString& codice, TCliente& c)
{
    ResetCliente(c);
    if (codice.isEmpty())
        return false;
    auto transaction = db::Transaction::startReadOnly(session_.IBDatabase1());
    db::Query q(*transaction, QStringLiteral("SELECT CODICE, RAGSOC, PI, CF, INDIRIZZO, CITTA, CODICEBANCA, DESCRIZIONEBANCA, "
                                             "CODICEBANCAABI, CODICESPORTELLOCAB, CODICEIBAN, CODICEPAGAMENTO, CIN, INFO10, "
                                             "NCONTOCORRENTE, NSBANCA FROM CLIENTI WHERE CODICE = :C"));
    q.setParam(QStringLiteral("C"), codice);
    if (!q.open())
        return false;
    c = {q.field(0).asString(), q.field(1).asString(), q.field(2).asString(), q.field(3).asString(), q.field(4).asString(),
         q.field(5).asString(), q.field(6).asInt(), q.field(7).asString(), q.field(8).asString(), q.field(9).asString(),
         q.field(10).asString(), q.field(11).asInt(), q.field(12).asString(), q.field(13).asString(), q.field(14).asString(),
         q.field(15).asInt()};
    return true;
}

bool TDataModuleScadPagF::DecodificaFornitore(const QString& codice, TFornitore& f)
{
    ResetFornitore(f);
    if (codice.isEmpty())
        return false;
    auto transaction = db::Transaction::startReadOnly(session_.IBDatabase1());
    db::Query q(*transaction, QStringLiteral("SELECT CODICE, RAGSOC, PI, CF, INDIRIZZO, CITTA, CODICEBANCA, DESCRIZIONEBANCA, "
                                             "CODICEBANCAABI, CODICESPORTELLOCAB, CODICEIBAN, CODICEPAGAMENTO, CIN, "
                                             "NCONTOCORRENTE, NSBANCA FROM FORNITO WHERE CODICE = :C"));
    q.setParam(QStringLiteral("C"), codice);
    if (!q.open())
        return false;
    f = {q.field(0).asString(), q.field(1).asString(), q.field(2).asString(), q.field(3).asString(), q.field(4).asString(),
         q.field(5).asString(), q.field(6).asInt(), q.field(7).asString(), q.field(8).asString(), q.field(9).asString(),
         q.field(10).asString(), q.field(11).asInt(), q.field(12).asString(), q.field(13).asString(), q.field(14).asInt()};
    return true;
}

bool TDataModuleScadPagF::DecodificaBanca(int codice, TBanca& b)
{
    ResetBanca(b);
    if (codice == 0)
        return false;
    auto transaction = db::Transaction::startReadOnly(session_.IBDatabase1());
    db::Query q(*transaction, QStringLiteral("SELECT CODICE, DESCRIZIONE, CODICEBANCAABI, CODICESPORTELLOCAB, AGENZIA, "
                                             "CODICECIN, NSNUMCONTOCORRENTE, CODICESIA FROM BANCHE WHERE CODICE = :C"));
    q.setParam(QStringLiteral("C"), int64_t(codice));
    if (!q.open())
        return false;
    b = {q.field(0).asInt(), q.field(1).asString(), q.field(2).asString(), q.field(3).asString(), q.field(4).asString(),
         q.field(5).asString(), q.field(6).asString(), q.field(7).asString().trimmed()};
    return true;
}

bool TDataModuleScadPagF::DecodificaPagamento(int codice, TPagamento& p)
{
    ResetPagamento(p);
    if (codice == 0)
        return false;
    auto transaction = db::Transaction::startReadOnly(session_.IBDatabase1());
    db::Query q(*transaction, QStringLiteral("SELECT * FROM PAGAMENT WHERE CODICE = :C"));
    q.setParam(QStringLiteral("C"), int64_t(codice));
    if (!q.open())
        return false;
    auto number = [&](const char* name) { return q.field(QString::fromLatin1(name)).asInt(); };
    p.CODICE = number("CODICE");
    p.DESCRIZIONE = q.field(QStringLiteral("DESCRIZIONE")).asString();
    p.TIPOPAGAMENTO = static_cast<int16_t>(number("TIPOPAGAMENTO"));
    p.DECORRENZA = static_cast<int16_t>(number("DECORRENZA"));
    p.GIORNODECORRENZA = static_cast<int16_t>(number("GIORNODECORRENZA"));
    p.RICHIEDENCONTOCORRENTE = number("RICHIEDENCONTOCORRENTE") == 1;
    p.VALOREMINIMORATA = q.field(QStringLiteral("VALOREMINIMORATA")).asDouble();
    p.NUMERORATE = number("NUMERORATE");
    for (int i = 0; i < 3; ++i) {
        const QString n = QString::number(i + 1);
        p.MESEESCLUSO[i] = q.field(QStringLiteral("MESEESCLUSO") + n).asInt();
        p.TIPOESCLUSIONE[i] = q.field(QStringLiteral("TIPOESCLUSIONE") + n).asInt();
        p.GIORNOPOSTICIPO[i] = q.field(QStringLiteral("GIORNOPOSTICIPO") + n).asInt();
    }
    p.DIFFGGRATA1DADECORR = number("DIFFGGRATA1DADECORR");
    p.INTERVALLOMESITRARATE = number("INTERVALLOMESITRARATE");
    p.IVASUPRIMARATA = number("IVASUPRIMARATA") == 1;
    p.PRIMARATASOLOIVA = number("PRIMARATASOLOIVA") == 1;
    p.CONDIZIONIPAGAMENTO = q.field(QStringLiteral("CONDIZIONIPAGAMENTO")).asString();
    p.MODALITAPAGAMENTO = q.field(QStringLiteral("MODALITAPAGAMENTO")).asString();
    return true;
}

// ---- schedules ------------------------------------------------------------------

QDate TDataModuleScadPagF::CalcolaDecorrenzaPagamento(int codicePagamento, const QDate& dataDocumento)
{
    TPagamento terms;
    if (!DecodificaPagamento(codicePagamento, terms))
        return {};
    return calcoloscadenze::decorrenza(terms, dataDocumento);
}

void TDataModuleScadPagF::CalcolaScadenze(int codicePagamento, int nsBanca, double totale, double iva, const QDate& inizio,
                                          ArrayOfScadenze& scadenze)
{
    TPagamento terms;
    if (!DecodificaPagamento(codicePagamento, terms))
        throw ErroreOperazione(QStringLiteral("Pagamento %1 non riconosciuto").arg(codicePagamento));
    scadenze = calcoloscadenze::scadenze(terms, nsBanca, totale, iva, inizio);
}

void TDataModuleScadPagF::CalcolaScadenzeLight(int codicePagamento, ArrayOfScadenze& scadenze, const QDate& dataDocumento,
                                               double totale, double iva, int nsBanca)
{
    scadenze.clear();
    const QDate start = CalcolaDecorrenzaPagamento(codicePagamento, dataDocumento);
    if (start.isValid())
        CalcolaScadenze(codicePagamento, nsBanca, totale, iva, start, scadenze);
}

// ---- stored instalments --------------------------------------------------------

TDataModuleScadPagF::SelezioneDocumento TDataModuleScadPagF::selezioneDocumento(const QDate& dataDocumento,
                                                                             const QString& numero, const QString& linea,
                                                                             const QString* fornitore)
{
    SelezioneDocumento selezione;
    selezione.condizione = QStringLiteral("DATADOCUMENTO = :D AND NUMERODOCUMENTO = :N");
    selezione.parametri = {{QStringLiteral("D"), dataDocumento}, {QStringLiteral("N"), numero}};
    if (linea.isEmpty()) {
        selezione.condizione += QStringLiteral(" AND LINEADOCUMENTO = 'NO LINEA'");
    } else {
        selezione.condizione += QStringLiteral(" AND (LINEADOCUMENTO = :L OR LINEADOCUMENTO = 'NO LINEA')");
        selezione.parametri.push_back({QStringLiteral("L"), linea});
    }
    if (fornitore) {
        selezione.condizione += QStringLiteral(" AND CODICEPERSONA = :P");
        selezione.parametri.push_back({QStringLiteral("P"), *fornitore});
    }
    return selezione;
}

void TDataModuleScadPagF::carica(const QString& tabella, const QString& dataDocumento, const QString& numero,
                                 const QString& linea, const QString* fornitore, bool giroEffetto, ArrayOfScadenze& scadenze)
{
    scadenze.clear();
    const SelezioneDocumento selezione = selezioneDocumento(parseDate(dataDocumento), numero, linea, fornitore);
    auto transaction = db::Transaction::startReadOnly(session_.IBDatabase1());
    db::Query q(*transaction, QStringLiteral("SELECT * FROM ") + tabella + QStringLiteral(" WHERE ") + selezione.condizione
                                  + QStringLiteral(" ORDER BY NUMERORATA"));
    for (const auto& [nome, valore] : selezione.parametri)
        q.setParam(nome, valore);
    q.execute();
    auto flag = [&](const char* name) { return q.field(QString::fromLatin1(name)).asInt() == 1; };
    auto number = [&](const char* name) { return q.field(QString::fromLatin1(name)).asInt(); };
    while (q.next()) {
        TScadenza s;
        s.NUMERORATA = static_cast<int16_t>(number("NUMERORATA"));
        s.DATASCADENZA = q.field(QStringLiteral("DATASCADENZA")).asDate();
        s.IMPORTORATA = q.field(QStringLiteral("IMPORTORATA")).asDouble();
        s.CODICEINTERNO = number("CODICEINTERNO");
        s.CODICENSBANCA = number("CODICENSBANCA");
        s.EMESSARICHIESTAPAGAMENTO = flag("EMESSARICHIESTAPAGAMENTO");
        s.PAGATO = static_cast<int16_t>(number("PAGATO"));
        s.CONTABILIZZATO = flag("CONTABILIZZATO");
        s.ID_CONTABILIZZATO = number("ID_CONTABILIZZATO");
        s.CONTABILIZZATO_INS = flag("CONTABILIZZATO_INS");
        s.ID_CONTABILIZZATO_INS = number("ID_CONTABILIZZATO_INS");
        s.CONTABILIZZATO_PAGINS = flag("CONTABILIZZATO_PAGINS");
        s.ID_CONTABILIZZATO_PAGINS = number("ID_CONTABILIZZATO_PAGINS");
        s.NOTE = q.field(QStringLiteral("NOTE")).asString();
        if (giroEffetto)
            s.ID_GIRO_EFFETTO_A_BANCA = number("ID_GIRO_EFFETTO_A_BANCA");
        scadenze.push_back(s);
    }
}

void TDataModuleScadPagF::CaricaScadCliDocumento(const QString& d, const QString& n, const QString& l, ArrayOfScadenze& s)
{
    carica(QStringLiteral("SCADCLI"), d, n, l, nullptr, true, s);
}

void TDataModuleScadPagF::CaricaScadForDocumento(const QString& d, const QString& n, const QString& l, const QString& f,
                                                 ArrayOfScadenze& s)
{
    carica(QStringLiteral("SCADFOR"), d, n, l, &f, false, s);
}

void TDataModuleScadPagF::CaricaScadCliODocumento(const QString& d, const QString& n, const QString& l, ArrayOfScadenze& s)
{
    carica(QStringLiteral("SCADCLIO"), d, n, l, nullptr, false, s);
}

void TDataModuleScadPagF::CaricaScadForODocumento(const QString& d, const QString& n, const QString& l, const QString& f,
                                                  ArrayOfScadenze& s)
{
    carica(QStringLiteral("SCADFORO"), d, n, l, &f, false, s);
}

// ---- lookups, locks, titles ----------------------------------------------------

RichiestaKZR TDataModuleScadPagF::richiestaRicerca(const QString& tabella, const QString& attuale)
{
    return richiestaPerRicerca(lookups(), CodiceProgettoRicerche, tabella, attuale);
}

QString TDataModuleScadPagF::RicercaKZRForm(const RichiestaKZR& richiesta)
{
    return RicercaKZR::esegui(session_, richiesta, RicercaKZR::Chiamante::DataModule);
}

QString TDataModuleScadPagF::Ricerca(const QString& tabella, const QString& attuale)
{
    return RicercaKZRForm(richiestaRicerca(tabella, attuale));
}

bool TDataModuleScadPagF::CheckLock(Lock lock, const QString& chiave, bool blocca)
{
    const auto index = static_cast<size_t>(lock);
    if (!lockTransactions_[index])
        return false;
    return bloccaRighe(*lockTransactions_[index], QString::fromLatin1(kLocks[index]), {{QStringLiteral("K"), chiave}}, blocca);
}

// The historical snapshots are held through the saved queries' transactions.
bool TDataModuleScadPagF::CheckLockStoScaC(const QString& k, bool b)
{
    auto& transaction = lockTransactions_[static_cast<size_t>(Lock::IntScaC)];
    return transaction && bloccaRighe(*transaction, QStringLiteral("UPDATE STOSCACLIT SET ID=ID WHERE ID=:K"), {{QStringLiteral("K"), k}}, b);
}

bool TDataModuleScadPagF::CheckLockStoScaF(const QString& k, bool b)
{
    auto& transaction = lockTransactions_[static_cast<size_t>(Lock::IntScaF)];
    return transaction && bloccaRighe(*transaction, QStringLiteral("UPDATE STOSCAFORT SET ID=ID WHERE ID=:K"), {{QStringLiteral("K"), k}}, b);
}

int TDataModuleScadPagF::idPerTitolo(const QString& tabella, const QString& titolo)
{
    auto transaction = db::Transaction::startReadOnly(session_.IBDatabase1());
    return db::Query::selectValue(*transaction, QStringLiteral("SELECT ID FROM ") + tabella + QStringLiteral(" WHERE TITOLO = :T"),
                                  {{QStringLiteral("T"), titolo}})
        .toInt();
}

// ---- grouping and checks ---------------------------------------------------------

QString TDataModuleScadPagF::RataRaggruppabile::colonne()
{
    return QStringLiteral("CODICEINTERNO, CODICEPERSONA, DATASCADENZA, COALESCE(CODICEBANCAAPPOGGIO, 0), "
                          "COALESCE(CODICENSBANCA, 0), COALESCE(EMESSARICHIESTAPAGAMENTO, 0), COALESCE(PAGATO, 0), "
                          "COALESCE(CONTABILIZZATO, 0), COALESCE(RAGGRUPPATO, 0), COALESCE(CODICEINTRAGGRUPP, 0), "
                          "COALESCE(TIPODOC, 0)");
}

TDataModuleScadPagF::RataRaggruppabile TDataModuleScadPagF::RataRaggruppabile::leggi(const db::Query& riga)
{
    RataRaggruppabile rata;
    rata.chiave = riga.field(0).asInt();
    rata.persona = riga.field(1).isNull() ? QString() : riga.field(1).asString();
    rata.scadenza = riga.field(2).asDate();
    rata.banca = riga.field(3).asInt64();
    rata.nsBanca = riga.field(4).asInt64();
    const int64_t raggruppato = riga.field(8).asInt64();
    const int64_t unitoA = riga.field(9).asInt64();
    rata.libera = riga.field(5).asInt64() == 0 && riga.field(6).asInt64() == 0 && riga.field(7).asInt64() == 0 &&
                  raggruppato == 0 && unitoA >= 0;
    rata.principale = unitoA == 0 && riga.field(10).asInt64() == 0 && raggruppato <= 0;
    return rata;
}

bool TDataModuleScadPagF::raggruppabili(const RataRaggruppabile& principale, const RataRaggruppabile& altra)
{
    return altra.chiave != principale.chiave && altra.libera && altra.persona == principale.persona &&
           altra.scadenza == principale.scadenza && altra.banca == principale.banca && altra.nsBanca == principale.nsBanca;
}

void TDataModuleScadPagF::TrovaScadenzeRaggruppabili(int sessione, int chiave, ArrayOfInteger& chiavi)
{
    chiavi.clear();
    auto transaction = db::Transaction::startReadOnly(session_.IBDatabase1());
    db::Query reference(*transaction, QStringLiteral("SELECT ") + RataRaggruppabile::colonne() +
                                          QStringLiteral(" FROM EDITASCA WHERE CODICESESSIONE = :S AND CODICEINTERNO = :K"));
    reference.setParam(QStringLiteral("S"), int64_t(sessione));
    reference.setParam(QStringLiteral("K"), int64_t(chiave));
    if (!reference.open())
        return;
    const RataRaggruppabile principale = RataRaggruppabile::leggi(reference);
    reference.close();
    // the subject's rows of that due date, the rule deciding among them
    db::Query others(*transaction, QStringLiteral("SELECT ") + RataRaggruppabile::colonne() +
                                       QStringLiteral(" FROM EDITASCA WHERE CODICESESSIONE = :S AND CODICEPERSONA IS NOT "
                                                      "DISTINCT FROM :P AND DATASCADENZA IS NOT DISTINCT FROM :D ORDER BY "
                                                      "CODICEINTERNO"));
    others.setParam(QStringLiteral("S"), int64_t(sessione));
    others.setParam(QStringLiteral("P"), principale.persona.isNull() ? db::nullValue() : db::ParamValue(principale.persona));
    others.setParam(QStringLiteral("D"), principale.scadenza.isValid() ? db::ParamValue(principale.scadenza) : db::nullValue());
    others.execute();
    while (others.next()) {
        const RataRaggruppabile altra = RataRaggruppabile::leggi(others);
        if (raggruppabili(principale, altra))
            chiavi.push_back(altra.chiave);
    }
}

int TDataModuleScadPagF::RaggruppaScadenze(int tipo, int sessione, int chiavePrincipale, const ArrayOfInteger& altre)
{
    return RaggruppaScadenzeInBlocco(tipo, sessione, {{chiavePrincipale, altre}}).front();
}

namespace {

// A session row as the grouping reads it.
struct RigaSessione {
    QString numero;
    QString linea;
    QDate data;
    int64_t rata = 0;
    QString persona;
    bool notaCredito = false;
    double importo = 0;
};

// The rows that share a document, a line "NO LINEA" and an instalment
// number (and, for suppliers, the subject): how a grouped row numbers its
// instalment among its document's.
using ChiaveRata = std::tuple<QString, QDate, int64_t, QString>;

} // namespace

ArrayOfInteger TDataModuleScadPagF::RaggruppaScadenzeInBlocco(int tipo, int sessione, const std::vector<Raggruppamento>& gruppi,
                                                              const std::function<bool(qint64, qint64)>& avanzamento,
                                                              int32_t* principaleFallito)
{
    db::Transaction& transaction = session_.IBTransaction1();
    ArrayOfInteger nuove;
    int32_t inCorso = 0;
    try {
        transaction.ensureStarted();
        // the session once: the groups' rows and the instalment counts
        std::map<int32_t, RigaSessione> righe;
        std::map<ChiaveRata, int> rate;
        auto chiaveRata = [tipo](const QString& numero, const QDate& data, int64_t rata, const QString& persona) {
            return ChiaveRata{numero, data, rata, tipo == 1 ? persona : QString()};
        };
        {
            db::Query lettura(transaction, QStringLiteral("SELECT CODICEINTERNO, NUMERODOCUMENTO, LINEADOCUMENTO, DATADOCUMENTO, "
                                                          "NUMERORATA, CODICEPERSONA, COALESCE(TIPODOC, 0), IMPORTORATA FROM "
                                                          "EDITASCA WHERE CODICESESSIONE = :S"));
            lettura.setParam(QStringLiteral("S"), int64_t(sessione));
            lettura.execute();
            while (lettura.next()) {
                RigaSessione riga;
                auto testo = [&](int c) { return lettura.field(c).isNull() ? QString() : lettura.field(c).asString(); };
                riga.numero = testo(1);
                riga.linea = testo(2);
                riga.data = lettura.field(3).asDate();
                riga.rata = lettura.field(4).isNull() ? -1 : lettura.field(4).asInt64();
                riga.persona = testo(5);
                riga.notaCredito = lettura.field(6).asInt() == 1;
                riga.importo = lettura.field(7).asDouble();
                if (riga.linea == QLatin1String("NO LINEA"))
                    ++rate[chiaveRata(riga.numero, riga.data, riga.rata, riga.persona)];
                righe.emplace(lettura.field(0).asInt(), std::move(riga));
            }
        }
        const QString generatore =
            tipo == 0 ? QStringLiteral("CODICEINTERNOSCADCLICOUNTER") : QStringLiteral("CODICEINTERNOSCADFORCOUNTER");
        const int64_t ultima = db::catalog::nextGeneratorValue(transaction, generatore, static_cast<int64_t>(gruppi.size()));
        int64_t prossima = ultima - static_cast<int64_t>(gruppi.size()) + 1;
        db::Query inserisci(transaction,
                            QStringLiteral("INSERT INTO EDITASCA (CODICESESSIONE, CODICEINTERNO, DATADOCUMENTO, NUMERODOCUMENTO, "
                                           "LINEADOCUMENTO, CODICEPERSONA, NUMERORATA, TOTALERATE, DATASCADENZA, IMPORTORATA, "
                                           "IMPORTODOCUMENTO, TIPODOC, CODICEPAGAMENTO, TIPOPAGAMENTO, CODICEBANCAAPPOGGIO, "
                                           "DESCRIZIONEBANCA, CODICEBANCAABI, CODICESPORTELLOCAB, CODICENSBANCA, NOTE, "
                                           "EMESSARICHIESTAPAGAMENTO, PAGATO, CONTABILIZZATO, RIEMISSIONE, RAGGRUPPATO, "
                                           "CODICEINTRAGGRUPP) SELECT CODICESESSIONE, :NEWKEY, DATADOCUMENTO, :N, 'NO LINEA', "
                                           "CODICEPERSONA, :RATA, TOTALERATE, DATASCADENZA, :IMPORTO, 0, :TIPODOC, "
                                           "CODICEPAGAMENTO, TIPOPAGAMENTO, CODICEBANCAAPPOGGIO, DESCRIZIONEBANCA, CODICEBANCAABI, "
                                           "CODICESPORTELLOCAB, CODICENSBANCA, :NOTE, 0, 0, 0, RIEMISSIONE, 0, -CODICEINTERNO "
                                           "FROM EDITASCA WHERE CODICESESSIONE = :S AND CODICEINTERNO = :K"));
        db::Query unisci(transaction, QStringLiteral("UPDATE EDITASCA SET RAGGRUPPATO = 1, CODICEINTRAGGRUPP = :NEWKEY WHERE "
                                                     "CODICESESSIONE = :S AND CODICEINTERNO = :K"));
        const qint64 totale = static_cast<qint64>(gruppi.size());
        for (qint64 g = 0; g < totale; ++g) {
            const auto& [principale, altre] = gruppi[static_cast<size_t>(g)];
            inCorso = principale;
            if (avanzamento && !avanzamento(g + 1, totale))
                throw AnnullamentoRaggruppamento();
            const auto principaleRiga = righe.find(principale);
            if (principaleRiga == righe.end())
                throw ErroreOperazione(QStringLiteral("Errore interno: scadenza %1 non trovata nella sessione").arg(principale));
            // the members by document date and number, the main row first among equals
            ArrayOfInteger membri{principale};
            for (int32_t chiave : altre)
                if (righe.count(chiave))
                    membri.push_back(chiave);
            std::stable_sort(membri.begin(), membri.end(), [&](int32_t x, int32_t y) {
                const RigaSessione& a = righe.at(x);
                const RigaSessione& b = righe.at(y);
                return std::tie(a.data, a.numero) < std::tie(b.data, b.numero);
            });
            double somma = 0;
            QString nota = QStringLiteral("Altri doc:");
            for (int32_t chiave : membri) {
                const RigaSessione& riga = righe.at(chiave);
                somma += riga.notaCredito ? -riga.importo : riga.importo;
                if (chiave != principale)
                    nota += (riga.notaCredito ? QStringLiteral(" -NC ") : QStringLiteral(" +FT ")) + riga.numero;
            }
            QString numero = principaleRiga->second.numero;
            const qsizetype stella = numero.indexOf(u'*');
            if (stella < 0 || stella != numero.size() - 1) {
                const qsizetype piu = numero.indexOf(u'+');
                if (piu >= 0 && piu == numero.size() - 1)
                    numero[piu] = u'*';
                else
                    numero += u'+';
            }
            const RigaSessione& base = principaleRiga->second;
            const int rata = 1 + rate[chiaveRata(numero, base.data, base.rata, base.persona)];
            const int64_t nuova = prossima++;
            inserisci.setParam(QStringLiteral("NEWKEY"), nuova);
            inserisci.setParam(QStringLiteral("N"), numero);
            inserisci.setParam(QStringLiteral("RATA"), int64_t(rata));
            inserisci.setParam(QStringLiteral("IMPORTO"), std::fabs(somma));
            inserisci.setParam(QStringLiteral("TIPODOC"), int64_t(somma >= 0 ? 0 : 1));
            inserisci.setParam(QStringLiteral("NOTE"), nota);
            inserisci.setParam(QStringLiteral("S"), int64_t(sessione));
            inserisci.setParam(QStringLiteral("K"), int64_t(principale));
            inserisci.execute();
            ++rate[chiaveRata(numero, base.data, rata, base.persona)];
            for (int32_t chiave : membri) {
                unisci.setParam(QStringLiteral("NEWKEY"), nuova);
                unisci.setParam(QStringLiteral("S"), int64_t(sessione));
                unisci.setParam(QStringLiteral("K"), int64_t(chiave));
                unisci.execute();
            }
            nuove.push_back(static_cast<int32_t>(nuova));
        }
        transaction.commitRetaining();
        return nuove;
    } catch (const db::DbError& error) {
        if (transaction.isActive())
            transaction.rollbackRetaining();
        if (principaleFallito)
            *principaleFallito = inCorso;
        throw ErroreOperazione(QStringLiteral("Errore interno: ") + error.message());
    } catch (...) {
        if (transaction.isActive())
            transaction.rollbackRetaining();
        if (principaleFallito)
            *principaleFallito = inCorso;
        throw;
    }
}

namespace {

// Why a receipt of that amount cannot go into the bank file: the file
// carries a positive charge of at most thirteen digits in cents.
std::optional<QString> importoNonRappresentabile(double importo)
{
    const qint64 centesimi = std::llround(importo * 100.0);
    if (centesimi < 0)
        return QStringLiteral("Importo negativo (%1): una ricevuta Ri.Ba. addebita il cliente, non può accreditarlo")
            .arg(formato_italiano::importo(importo, 2));
    if (centesimi == 0)
        return QStringLiteral("Importo nullo: la ricevuta non ha nulla da incassare");
    if (centesimi > 9999999999999LL)
        return QStringLiteral("Importo %1 oltre le 13 cifre (in centesimi) del record 14")
            .arg(formato_italiano::importo(importo, 2));
    return std::nullopt;
}

} // namespace

void TDataModuleScadPagF::CheckRiBa(int nsBanca, int sessione, const ArrayOfInteger& chiavi, ArrayOfSegnalazioniScad& segnalazioni)
{
    segnalazioni.clear();
    TBanca bank;
    if (!DecodificaBanca(nsBanca, bank))
        throw ErroreOperazione(QStringLiteral("Attenzione: Codice ns. banca \"%1\" non trovato").arg(nsBanca));
    if (bank.CODICEBANCAABI.isEmpty() || bank.CODICESPORTELLOCAB.isEmpty())
        throw ErroreOperazione(QStringLiteral("Attenzione: ABI e/o CAB ns. banca (\"%1\") mancanti").arg(nsBanca));
    const std::pair<const char*, const char*> company[] = {
        {"FTE_RagSocCedente", "Attenzione: Ragione Sociale ditta non impostata"},
        {"FTE_IndirizzoCedente", "Attenzione: Indirizzo ditta non impostato"},
        {"FTE_CapCedente", "Attenzione: Cap ditta non impostato"},
        {"FTE_CittaCedente", "Attenzione: Città ditta non impostata"},
        {"FTE_ProvinciaCedente", "Attenzione: Provincia ditta non impostata"},
    };
    for (const auto& [key, message] : company) {
        if (session_.ValoreTabX(QString::fromLatin1(key), false).isEmpty())
            throw ErroreOperazione(QString::fromUtf8(message));
    }
    if (session_.ValoreTabX(QStringLiteral("FTE_PICedente"), false).isEmpty()
        && session_.ValoreTabX(QStringLiteral("FTE_CFCedente"), false).isEmpty())
        throw ErroreOperazione(QStringLiteral("Attenzione: Partita IVA e Codice Fiscale non impostati"));

    const bool alternative = session_.ValoreTabX(QStringLiteral("AbilitaCodPersAlternativo"), false) == QLatin1String("1");
    auto transaction = db::Transaction::startReadOnly(session_.IBDatabase1());
    // the marks are the live due date's: another window or program may
    // have collected it since the session took its copy
    db::Query row(*transaction, QStringLiteral("SELECT E.DATADOCUMENTO, E.NUMERODOCUMENTO, E.CODICEPERSONA, "
                                               "E.CODICEPERSONAALTERNATIVO, E.NUMERORATA, E.CODICEBANCAABI, "
                                               "E.CODICESPORTELLOCAB, COALESCE(S.DATASCADENZA, E.DATASCADENZA), "
                                               "COALESCE(S.PAGATO, E.PAGATO, 0), COALESCE(S.CONTABILIZZATO, E.CONTABILIZZATO, 0), "
                                               "COALESCE(S.ID_CONTABILIZZATO, E.ID_CONTABILIZZATO), "
                                               "COALESCE(S.CONTABILIZZATO_INS, E.CONTABILIZZATO_INS, 0), "
                                               "COALESCE(B.CRITERI_CONTAB_SCAD_RIBA, 0), E.IMPORTORATA "
                                               "FROM EDITASCA E LEFT JOIN SCADCLI S ON S.CODICEINTERNO = E.CODICEINTERNO "
                                               "LEFT JOIN BANCHE B ON B.CODICE = :NSBANCA "
                                               "WHERE E.CODICESESSIONE = :S AND E.CODICEINTERNO = :K"));
    db::Query customer(*transaction, QStringLiteral("SELECT PI, PIESTERA, CF FROM CLIENTI WHERE CODICE = :C"));
    for (int key : chiavi) {
        row.setParam(QStringLiteral("S"), int64_t(sessione));
        row.setParam(QStringLiteral("K"), int64_t(key));
        row.setParam(QStringLiteral("NSBANCA"), int64_t(nsBanca));
        if (!row.open())
            continue;
        QString subject = row.field(2).asString();
        if (alternative && !row.field(3).isNull())
            subject = row.field(3).asString();
        const TSegnalazioniScad base{row.field(0).asDate(), row.field(1).asString(), subject, row.field(4).asInt(), {}, false};
        const QString abi = row.field(5).asString();
        const QString cab = row.field(6).asString();
        const StatoRicevuta stato{row.field(7).asDate(), row.field(8).asInt(), row.field(9).asInt() == 1,
                                  row.field(10).isNull() ? 0 : row.field(10).asInt(), row.field(11).asInt() == 1,
                                  row.field(12).asInt() == 1};
        const double importo = row.field(13).asDouble();
        row.close();
        auto add = [&](const QString& message, bool blocking) {
            TSegnalazioniScad finding = base;
            finding.messaggio = message;
            finding.bloccante = blocking;
            segnalazioni.push_back(finding);
        };
        if (const std::optional<TSegnalazioniScad> giaIncassata = stato.segnalazione(base)) {
            segnalazioni.push_back(*giaIncassata);
            if (giaIncassata->bloccante)
                continue;
        }
        if (const std::optional<QString> motivo = importoNonRappresentabile(importo))
            add(*motivo, true);
        customer.setParam(QStringLiteral("C"), subject);
        const bool found = !subject.isEmpty() && customer.open();
        if (!found) {
            add(QStringLiteral("Codice cliente \"%1\" non trovato in anagrafica").arg(subject), true);
            continue;
        }
        if (customer.field(0).asString().isEmpty() && customer.field(1).asString().isEmpty() && customer.field(2).asString().isEmpty())
            add(QStringLiteral("Codice cliente \"%1\" privo di identificativi fiscali").arg(subject), true);
        customer.close();
        if (abi.isEmpty())
            add(QStringLiteral("Codice ABI mancante"), true);
        else if (abi.size() == 4)
            add(QStringLiteral("Codice ABI \"%1\" incompleto").arg(abi), false);
        else if (abi.size() != 5)
            add(QStringLiteral("Codice ABI \"%1\" errato").arg(abi), true);
        if (cab.isEmpty())
            add(QStringLiteral("Codice CAB mancante"), true);
        else if (cab.size() != 5)
            add(QStringLiteral("Codice CAB \"%1\" errato").arg(cab), true);
    }
    // the settings that take fields of the file off the standard layout:
    // told, the operator may go on
    for (const QString& avviso : ImpostazioniRiba::leggi(session_).avvisiTracciato(bank)) {
        TSegnalazioniScad finding;
        finding.messaggio = avviso;
        finding.tracciato = true;
        segnalazioni.push_back(finding);
    }
}

void TDataModuleScadPagF::CheckDiscrepanzeDatiBancari(int sessione, const ArrayOfInteger& chiavi,
                                                      ArrayOfSegnalazioniScad& segnalazioni)
{
    segnalazioni.clear();
    auto transaction = db::Transaction::startReadOnly(session_.IBDatabase1());
    db::Query row(*transaction, QStringLiteral("SELECT E.DATADOCUMENTO, E.NUMERODOCUMENTO, E.CODICEPERSONA, E.NUMERORATA, "
                                               "E.DESCRIZIONEBANCA, E.CODICEBANCAABI, E.CODICESPORTELLOCAB, C.CODICE, "
                                               "C.DESCRIZIONEBANCA, C.CODICEBANCAABI, C.CODICESPORTELLOCAB FROM EDITASCA E "
                                               "LEFT JOIN CLIENTI C ON C.CODICE = E.CODICEPERSONA "
                                               "WHERE E.CODICESESSIONE = :S AND E.CODICEINTERNO = :K"));
    for (int key : chiavi) {
        row.setParam(QStringLiteral("S"), int64_t(sessione));
        row.setParam(QStringLiteral("K"), int64_t(key));
        if (!row.open())
            continue;
        const TSegnalazioniScad base{row.field(0).asDate(), row.field(1).asString(), row.field(2).asString(),
                                     row.field(3).asInt(), {}, false};
        auto add = [&](const QString& message) {
            TSegnalazioniScad finding = base;
            finding.messaggio = message;
            segnalazioni.push_back(finding);
        };
        if (row.field(7).isNull()) {
            add(QStringLiteral("Cliente \"%1\" non codificato").arg(base.codiceCliente));
            row.close();
            continue;
        }
        const QString rowBank = sqltext::acuteForApostrophes(row.field(4).asString());
        const QString customerBank = sqltext::acuteForApostrophes(row.field(8).asString());
        if (!customerBank.isEmpty() && customerBank != rowBank)
            add(QStringLiteral("Descrizione banca diversa tra la scadenza (\"%1\") e l'anagrafica cliente (\"%2\")").arg(rowBank, customerBank));
        const QString rowAbi = row.field(5).asString();
        const QString customerAbi = row.field(9).asString();
        if (!customerAbi.isEmpty() && customerAbi != rowAbi)
            add(QStringLiteral("Codice ABI diverso tra la scadenza (\"%1\") e l'anagrafica cliente (\"%2\")").arg(rowAbi, customerAbi));
        const QString rowCab = row.field(6).asString();
        const QString customerCab = row.field(10).asString();
        if (!customerCab.isEmpty() && customerCab != rowCab)
            add(QStringLiteral("Codice CAB diverso tra la scadenza (\"%1\") e l'anagrafica cliente (\"%2\")").arg(rowCab, customerCab));
        row.close();
    }
}
