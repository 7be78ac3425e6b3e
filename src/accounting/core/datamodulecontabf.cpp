#include "accounting/core/datamodulecontabf.h"

#include <algorithm>
#include <limits>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "accounting/core/calcoloprogrpconti.h"
#include "accounts/percorsiprogrammi.h"
#include "common/arrotonda.h"
#include "common/errors.h"
#include "common/letturacampi.h"
#include "common/sqltext.h"
#include "db/catalog.h"
#include "db/database.h"
#include "db/dberror.h"
#include "db/query.h"
#include "db/schemascript.h"
#include "db/transaction.h"
#include "session/core/dbrecordlocker.h"
#include "session/core/messageservice.h"
#include "session/core/richiestakzr.h"
#include "session/core/ricercakzr.h"
#include "session/core/tabxform.h"

namespace {

QString opposite(const QString& side)
{
    if (side == QLatin1String("D"))
        return QStringLiteral("A");
    if (side == QLatin1String("A"))
        return QStringLiteral("D");
    return {};
}

struct LockStatement {
    const char* sql;
};

// The no-op update of each lock, keys bound.
const LockStatement kLocks[] = {
    {"UPDATE PNOTA SET CODICEINTERNO=CODICEINTERNO WHERE CODICEINTERNO=:K1"},
    {"UPDATE TIPOREG SET CODICE=CODICE WHERE CODICE=:K1"},
    {"UPDATE REGIVA SET CODICE=CODICE, NUMERO=NUMERO WHERE CODICE=:K1 AND NUMERO=:K2"},
    {"UPDATE CAUSALI SET CODICE=CODICE WHERE CODICE=:K1"},
    {"UPDATE PCONTI SET CODICE=CODICE WHERE CODICE=:K1"},
    {"UPDATE INIFTINT SET TIPO=TIPO WHERE TIPO=:K1"},
    {"UPDATE CAUPAGC SET ID=ID WHERE ID=:K1"},
    {"UPDATE CAUPAGF SET ID=ID WHERE ID=:K1"},
    {"UPDATE CAURITA SET CODICE=CODICE WHERE CODICE=:K1"},
    {"UPDATE FATTRA SET ID=ID WHERE ID=:K1"},
};


// Older archives get the table that makes registration numbers unique and
// the index that finds a day's last number at once.
const char* const kNumerazioneSchema =
    "CREATE TABLE NUMERAZIONEPNOTA (DATAREGISTRAZIONE DATE NOT NULL, NREGISTRAZIONE INTEGER NOT NULL, "
    "CONSTRAINT NUMERAZIONEPNOTA_PK PRIMARY KEY (DATAREGISTRAZIONE, NREGISTRAZIONE));\n"
    "CREATE DESCENDING INDEX PNOTA_DATAREG_DESC ON PNOTA (DATAREGISTRAZIONE, NREGISTRAZIONE);";

} // namespace

TDataModuleContabF::TDataModuleContabF(TTabXForm& session)
    : session_(session)
{
    if (!session_.PreparaArchivio())
        return;
    db::Database& archive = session_.IBDatabase1();
    for (auto& transaction : lockTransactions_)
        transaction = std::make_unique<db::Transaction>(archive, db::TransactionOptions::concurrencyNoWait());
    try {
        db::SchemaScript(QString::fromLatin1(kNumerazioneSchema)).apply(archive);
    } catch (const db::DbError&) {
        // without it the writer still numbers, as before, from MAX + 1
    }
}

TDataModuleContabF::~TDataModuleContabF() = default;

bool TDataModuleContabF::connesso() const
{
    return session_.IBDatabase1().isConnected();
}

// ---- causals and proposed movements ------------------------------------

void TDataModuleContabF::ResetCausale(TCausale& causale)
{
    causale = TCausale{};
}

void TDataModuleContabF::ResetPNota(TPNota& pnota)
{
    pnota = TPNota{};
}

void TDataModuleContabF::AggiungiMovimento(TMovimenti& movimenti)
{
    movimenti.emplace_back();
}

TPNotaMov& TDataModuleContabF::AggiungiMovimento(TMovimenti& movimenti, const QString& conto, const QString& lato, double importo)
{
    TPNotaMov& movimento = movimenti.emplace_back();
    movimento.CONTO = conto;
    movimento.DAREAVERE = lato;
    movimento.IMPORTOTOTALE = importo;
    return movimento;
}

bool TDataModuleContabF::DecodificaCausale(const QString& codice, TCausale& causale)
{
    ResetCausale(causale);
    // CAUSALI.CODICE is a number: any other text names no causal
    const std::optional<int64_t> numero = leggiIntero(codice);
    if (!numero || *numero < std::numeric_limits<int32_t>::min() || *numero > std::numeric_limits<int32_t>::max())
        return false;
    auto transaction = db::Transaction::startReadOnly(session_.IBDatabase1());
    db::Query query(*transaction, QStringLiteral("SELECT * FROM CAUSALI WHERE CODICE = :CODICE"));
    query.setParam(QStringLiteral("CODICE"), *numero);
    if (!query.open())
        return false;
    auto text = [&](const char* name) { return query.field(QString::fromLatin1(name)).asString(); };
    auto flag = [&](const char* name) { return query.field(QString::fromLatin1(name)).asInt() == 1; };
    auto small = [&](const char* name) { return static_cast<int16_t>(query.field(QString::fromLatin1(name)).asInt()); };
    causale.CODICE = text("CODICE");
    causale.DESCRIZIONE = text("DESCRIZIONE");
    causale.TIPOMOVIMENTO = small("TIPOMOVIMENTO");
    causale.TIPOREGISTROIVA = text("TIPOREGISTROIVA");
    causale.NREGISTROIVA = small("NREGISTROIVA");
    causale.NUMEROPROTOCOLLO = flag("NUMEROPROTOCOLLO");
    causale.DIVISA = flag("DIVISA");
    causale.CODICEPAGAMENTO = flag("CODICEPAGAMENTO");
    causale.DATADOCUMENTO = flag("DATADOCUMENTO");
    causale.NUMERODOCUMENTO = flag("NUMERODOCUMENTO");
    causale.NUMEROFATTURA = flag("NUMEROFATTURA");
    causale.tipoSoggetto = flag("CLIENTE") ? TipoSoggetto::Cliente
        : flag("FORNITORE")                ? TipoSoggetto::Fornitore
                                           : TipoSoggetto::Nessuno;
    causale.IVAAUTOMAZIONI = text("IVAAUTOMAZIONI");
    causale.DACLIFOR = text("DACLIFOR");
    causale.DESCRIZIONEAGGIUNTIVA = flag("DESCRIZIONEAGGIUNTIVA");
    causale.CONTROLLOIMPORTI = flag("CONTROLLOIMPORTI");
    causale.IMPONIBILE = flag("IMPONIBILE");
    for (int n = 1; n <= 7; ++n) {
        const QString suffix = QString::number(n);
        causale.righe[n - 1].CONTO = query.field(QStringLiteral("CONTO") + suffix).asString();
        causale.righe[n - 1].DA = query.field(QStringLiteral("DA") + suffix).asString();
        causale.righe[n - 1].TIPOIMPORTO = static_cast<int16_t>(query.field(QStringLiteral("TIPOIMPORTO") + suffix).asInt());
    }
    causale.MOVIMENTACPARTITA = small("MOVIMENTACPARTITA");
    causale.DESCRIZIONESINTETICA = text("DESCRIZIONESINTETICA");
    causale.CLIFORMOVPRINCIPALE = flag("CLIFORMOVPRINCIPALE");
    causale.PULSANTESCADENZARIO = text("PULSANTESCADENZARIO");
    causale.AUTOCOMPDESCRSINT = flag("AUTOCOMPDESCRSINT");
    causale.AUTOCOMPNUMDOC = flag("AUTOCOMPNUMDOC");
    causale.AUTOCOMPSEPNUMDATA = text("AUTOCOMPSEPNUMDATA");
    causale.AUTOCOMPDATADOC = flag("AUTOCOMPDATADOC");
    return true;
}

void TDataModuleContabF::AggiungiMovimentiCausale(TMovimenti& movimenti, const TCausale& causale, double importoTipo6,
                                                   double importoTipo3, double importoTipo1)
{
    bool firstKindOne = true;
    for (const TRigaCausale& riga : causale.righe) {
        if (riga.CONTO.isEmpty() && riga.TIPOIMPORTO < 1)
            continue;
        if (riga.TIPOIMPORTO != 1 && riga.TIPOIMPORTO != 3 && riga.TIPOIMPORTO != 6)
            continue;
        TPNotaMov movement;
        movement.CONTO = riga.CONTO;
        movement.DAREAVERE = riga.DA;
        if (riga.TIPOIMPORTO == 3)
            movement.IMPORTOTOTALE = importoTipo3;
        else if (riga.TIPOIMPORTO == 6)
            movement.IMPORTOTOTALE = importoTipo6;
        else {
            if (firstKindOne && causale.MOVIMENTACPARTITA == 0)
                movement.IMPORTOTOTALE = importoTipo1;
            firstKindOne = false;
        }
        movimenti.push_back(movement);
    }
}

std::optional<TDataModuleContabF::Aliquota> TDataModuleContabF::aliquota(const QString& codiceIva)
{
    if (codiceIva.isEmpty())
        return std::nullopt;
    auto transaction = db::Transaction::startReadOnly(session_.IBDatabase1());
    db::Query query(*transaction, QStringLiteral("SELECT ALIQUOTA, PERCINDETRAIBILITA, DESCRIZIONERIDOTTA FROM CODIVA WHERE CODICE = :C"));
    query.setParam(QStringLiteral("C"), codiceIva);
    try {
        if (!query.open())
            return std::nullopt;
    } catch (const db::DbError&) {
        return std::nullopt;  // a code that is not even a number is not in CODIVA
    }
    return Aliquota{query.field(0).asDouble(), query.field(1).asDouble(), query.field(2).asString()};
}

void TDataModuleContabF::appendAccount(TMovimenti& movimenti, const QString& conto, const QString& lato)
{
    TPNotaMov movement;
    movement.DAREAVERE = lato;
    if (!conto.isEmpty()) {
        QString code = conto;
        QString description;
        DecodificaConto(code, description);
        movement.CONTO = code;
        movement.CONTO_DESCRIZIONE = description;
    }
    movimenti.push_back(movement);
}

void TDataModuleContabF::GeneraPNotaMovCausale(const TCausale& causale, const QString& codiceSoggetto,
                                               TMovimenti& movimenti, double imponibile, double totale)
{
    movimenti.clear();
    if (causale.CODICE.isEmpty())
        return;

    QString subjectAccount;
    QString counterpart;
    bool pending = false;
    if (causale.tipoSoggetto != TipoSoggetto::Nessuno && !codiceSoggetto.isEmpty()) {
        const QString table = causale.tipoSoggetto == TipoSoggetto::Cliente ? QStringLiteral("CLIENTI") : QStringLiteral("FORNITO");
        auto transaction = db::Transaction::startReadOnly(session_.IBDatabase1());
        db::Query query(*transaction, QStringLiteral("SELECT CONTO, CONTROPARTITAABITUALE FROM ") + table +
                                          QStringLiteral(" WHERE CODICE = :C"));
        query.setParam(QStringLiteral("C"), codiceSoggetto);
        if (query.open()) {
            subjectAccount = query.field(0).asString();
            counterpart = query.field(1).asString();
            pending = true;
        }
    }
    auto appendSubject = [&] {
        appendAccount(movimenti, subjectAccount, causale.DACLIFOR);
        movimenti.back().IMPORTOTOTALE = totale;
        pending = false;
    };

    if (!subjectAccount.isEmpty()) {
        if (causale.CLIFORMOVPRINCIPALE)
            appendSubject();
        if (causale.MOVIMENTACPARTITA >= 1 && !counterpart.isEmpty()) {
            appendAccount(movimenti, counterpart, opposite(causale.DACLIFOR));
            movimenti.back().IMPORTOTOTALE = causale.MOVIMENTACPARTITA == 1 ? imponibile
                : causale.MOVIMENTACPARTITA == 2                            ? totale
                                                                            : 0;
            if (pending)
                appendSubject();
        }
    }

    const std::optional<Aliquota> vat = aliquota(causale.IVAAUTOMAZIONI);
    for (const TRigaCausale& riga : causale.righe) {
        if (riga.CONTO.isEmpty() && riga.TIPOIMPORTO < 1)
            continue;
        const int kind = riga.TIPOIMPORTO;
        if (kind == 0)
            continue;
        if (kind == 2 || kind == 4 || kind == 5) {
            TPNotaMov movement;
            movement.CONTO = riga.CONTO;
            if (!movement.CONTO.isEmpty()) {
                QString description;
                DecodificaConto(movement.CONTO, description);
            }
            movement.DAREAVERE = riga.DA;
            if (vat) {
                movement.CODICEIVA = causale.IVAAUTOMAZIONI;
                movement.IVA_DESCRIZIONE = vat->descrizione;
                movement.IVA_ALIQUOTA = vat->aliquota;
                if (kind == 5) {
                    movement.IMPONIBILE = imponibile;
                    movement.IMPOSTA = Arrotonda(vat->aliquota * imponibile / 100.0, 2);
                }
            }
            movimenti.push_back(movement);
            continue;
        }
        appendAccount(movimenti, riga.CONTO, riga.DA);
        TPNotaMov& movement = movimenti.back();
        switch (kind) {
        case 3:
            movement.IMPORTOTOTALE = imponibile;
            break;
        case 6:
            movement.IMPORTOTOTALE = totale;
            break;
        case 11:
            movement.IMPORTOTOTALE = totale - imponibile;
            break;
        case 7:
        case 8:
        case 9:
        case 10:
            if (vat) {
                const double tax = Arrotonda(vat->aliquota * imponibile / 100.0, 2);
                const double nonDeductible = tax / 100.0 * vat->indetraibile;
                const double deductible = (100.0 - vat->indetraibile) * tax / 100.0;
                movement.IMPORTOTOTALE = kind == 9 ? deductible
                    : kind == 10                   ? imponibile + nonDeductible
                                                   : imponibile / 2.0 + nonDeductible / 2.0;
            }
            break;
        default:
            break;
        }
    }
    if (pending) {
        appendAccount(movimenti, subjectAccount, causale.DACLIFOR);
        movimenti.back().IMPORTOTOTALE = totale;
    }
}

void TDataModuleContabF::OttieniMovimentiPNota(const QString& codiceRegistrazione, TMovimenti& movimenti)
{
    movimenti.clear();
    auto transaction = db::Transaction::startReadOnly(session_.IBDatabase1());
    db::Query query(*transaction,
                    QStringLiteral("SELECT A.CONTO, A.DAREAVERE, A.DESCRIZIONESUPPLEMENTARE, A.CODICEIVA, A.IMPOSTA, "
                                   "A.IMPONIBILE, A.IMPORTOTOTALE, P.CODICE AS PCODICE, P.DESCRIZIONE AS PDESCRIZIONE, "
                                   "C.CODICE AS CCODICE, C.DESCRIZIONERIDOTTA, C.ALIQUOTA FROM PNOTAMOV A "
                                   "LEFT JOIN PCONTI P ON P.CODICE = A.CONTO LEFT JOIN CODIVA C ON C.CODICE = A.CODICEIVA "
                                   "WHERE A.CODICEREGISTRAZIONE = :R ORDER BY A.NRIGA"));
    query.setParam(QStringLiteral("R"), codiceRegistrazione);
    query.execute();
    while (query.next()) {
        TPNotaMov movement;
        movement.CONTO = query.field(QStringLiteral("CONTO")).asString();
        movement.DAREAVERE = query.field(QStringLiteral("DAREAVERE")).asString();
        movement.DESCRIZIONESUPPLEMENTARE = query.field(QStringLiteral("DESCRIZIONESUPPLEMENTARE")).asString();
        if (query.field(QStringLiteral("CODICEIVA")).asInt() != 0) {
            movement.CODICEIVA = query.field(QStringLiteral("CODICEIVA")).asString();
            const bool known = !query.field(QStringLiteral("CCODICE")).isNull();
            movement.IVA_DESCRIZIONE = known ? query.field(QStringLiteral("DESCRIZIONERIDOTTA")).asString()
                                             : QStringLiteral("SCONOSCIUTA");
            movement.IVA_ALIQUOTA = known ? query.field(QStringLiteral("ALIQUOTA")).asDouble() : 0;
            movement.IMPOSTA = query.field(QStringLiteral("IMPOSTA")).asDouble();
            movement.IMPONIBILE = query.field(QStringLiteral("IMPONIBILE")).asDouble();
        } else {
            const bool known = !query.field(QStringLiteral("PCODICE")).isNull();
            movement.CONTO_DESCRIZIONE = known ? query.field(QStringLiteral("PDESCRIZIONE")).asString()
                                               : QStringLiteral("CONTO NON RICONOSCIUTO");
            movement.IMPORTOTOTALE = query.field(QStringLiteral("IMPORTOTOTALE")).asDouble();
        }
        movimenti.push_back(movement);
    }
}

void TDataModuleContabF::OttieniSegnoContoCParCausale(const TCausale& causale, QString& segno, QString& conto)
{
    segno.clear();
    conto.clear();
    for (const TRigaCausale& riga : causale.righe) {
        if (riga.TIPOIMPORTO == 2 || riga.TIPOIMPORTO == 4 || riga.TIPOIMPORTO == 5) {
            segno = riga.DA;
            conto = riga.CONTO;
            return;
        }
    }
}

void TDataModuleContabF::CalcolaQuadratura(const TMovimenti& movimenti, TQuadratura& quadratura)
{
    quadratura = TQuadratura{};
    for (const TPNotaMov& movement : movimenti) {
        const double sign = movement.DAREAVERE == QLatin1String("D") ? 1.0 : -1.0;
        if (movement.movimentoIva()) {
            quadratura.TotaleRigheIva += sign * (movement.IMPONIBILE + movement.IMPOSTA);
            if (!movement.CONTO.isEmpty())
                quadratura.SaldoIva += sign * movement.IMPOSTA;
        } else {
            quadratura.SaldoMovimenti += sign * movement.IMPORTOTOTALE;
        }
    }
    quadratura.Sbilancio = quadratura.SaldoMovimenti + quadratura.SaldoIva;
    quadratura.SegnoSbilancio = quadratura.Sbilancio > 0 ? QStringLiteral("A")
        : quadratura.Sbilancio < 0                       ? QStringLiteral("D")
                                                         : QString();
}

// ---- numbers -------------------------------------------------------------

QString TDataModuleContabF::sqlProssimoNumeroRegistrazione()
{
    // The highest number of the day read from the descending index, not
    // by scanning the whole day.
    return QStringLiteral("SELECT COALESCE((SELECT FIRST 1 NREGISTRAZIONE FROM PNOTA WHERE DATAREGISTRAZIONE = :D "
                          "ORDER BY DATAREGISTRAZIONE DESC, NREGISTRAZIONE DESC), 0) + 1 FROM RDB$DATABASE");
}

QString TDataModuleContabF::CodiceSoggettoRiempito(const QString& testo)
{
    const QString codice = testo.trimmed();
    bool numerico = false;
    codice.toLongLong(&numerico);
    if (!numerico)
        return codice;
    bool ok = false;
    int cifre = session_.ValoreTabX(QStringLiteral("CaratteriRiempimentoClienti"), false).toInt(&ok);
    if (!ok || cifre <= 0)
        cifre = 4;
    return codice.rightJustified(cifre, u'0');
}

namespace {

// The register's last protocol of a year: the year as a range of dates, so
// the index of the dates narrows the rows read beside the register's own.
QString sqlUltimoProtocolloDellAnno(const QString& altraCondizione)
{
    return QStringLiteral("SELECT COALESCE(MAX(NPROTOCOLLO), 0) FROM PNOTA WHERE TIPOREGISTROIVA = :T AND NREGISTROIVA = :N "
                          "AND DATAREGISTRAZIONE BETWEEN :DA AND :A") +
        altraCondizione;
}

} // namespace

void TDataModuleContabF::CalcolaNRegistrazione(QString& nRegistrazione, const QDate& data)
{
    auto transaction = db::Transaction::startReadOnly(session_.IBDatabase1());
    nRegistrazione = db::Query::selectValue(*transaction, sqlProssimoNumeroRegistrazione(), {{QStringLiteral("D"), data}})
                         .toString();
}

int TDataModuleContabF::CalcolaNProtocolloDaPNota(const QString& tipoRegistro, const QString& nRegistro,
                                                  const QString& dataRegistrazione)
{
    const QDate date = QDate::fromString(dataRegistrazione, QStringLiteral("dd/MM/yyyy"));
    const int year = dataRegistrazione.isEmpty() || !date.isValid() ? QDate::currentDate().year() : date.year();
    auto transaction = db::Transaction::startReadOnly(session_.IBDatabase1());
    return db::Query::selectValue(*transaction,
                                  sqlUltimoProtocolloDellAnno(QString()),
                                  {{QStringLiteral("T"), tipoRegistro}, {QStringLiteral("N"), nRegistro},
                                   {QStringLiteral("DA"), QDate(year, 1, 1)}, {QStringLiteral("A"), QDate(year, 12, 31)}})
               .toInt()
        + 1;
}

int TDataModuleContabF::CalcolaNumProtocolloDaRegistro(const QString& tipoRegistro, const QString& nRegistro)
{
    auto transaction = db::Transaction::startReadOnly(session_.IBDatabase1());
    const QVariant last = db::Query::selectValue(*transaction,
                                                 QStringLiteral("SELECT COALESCE(NUMEROULTIMOPROTOCOLLO, 0) FROM REGIVA "
                                                                "WHERE CODICE = :T AND NUMERO = :N"),
                                                 {{QStringLiteral("T"), tipoRegistro}, {QStringLiteral("N"), nRegistro}});
    return last.isValid() ? last.toInt() + 1 : 1;
}

int TDataModuleContabF::AssegnaNProtocolloPNota(const QString& codiceInterno, bool aggiornaRegistro,
                                                db::Transaction& transazione)
{
    return assegnaProtocollo(codiceInterno, aggiornaRegistro, transazione, true);
}

int TDataModuleContabF::AssegnaNProtocolloNellaUnita(const QString& codiceInterno, bool aggiornaRegistro,
                                                    db::Transaction& transazione)
{
    return assegnaProtocollo(codiceInterno, aggiornaRegistro, transazione, false);
}

namespace {

QString registroOccupato(const QString& tipo, const QString& numero)
{
    return QStringLiteral("Il registro IVA %1 %2 sta numerando i protocolli di un altro utente: nessuna registrazione è stata "
                          "scritta, riprovare")
        .arg(tipo.trimmed(), numero.trimmed());
}

} // namespace

void TDataModuleContabF::PrendiRegistriIva(std::vector<std::pair<QString, int>> registri, db::Transaction& transazione)
{
    std::sort(registri.begin(), registri.end());
    registri.erase(std::unique(registri.begin(), registri.end()), registri.end());
    transazione.ensureStarted();
    // A wait for another user's unit ends, when that unit commits, in a
    // conflict of the statement alone: a unit that reads what others
    // committed takes the row again at once, the rest of it untouched; a
    // snapshot unit cannot, and is written again by its caller.
    const bool riprendeIlRigo = transazione.options().isReadCommitted();
    const int attesaMassima = std::max(transazione.options().lockTimeoutSeconds(), 1);
    QElapsedTimer attesa;
    attesa.start();
    for (const auto& [tipo, numero] : registri) {
        for (;;) {
            QElapsedTimer tentativo;
            tentativo.start();
            try {
                db::Query::exec(transazione,
                                QStringLiteral("UPDATE REGIVA SET NUMEROULTIMOPROTOCOLLO = NUMEROULTIMOPROTOCOLLO "
                                               "WHERE CODICE = :T AND NUMERO = :R"),
                                {{QStringLiteral("T"), tipo}, {QStringLiteral("R"), int64_t(numero)}});
                break;
            } catch (const db::DbError& error) {
                // the engine tells the end of its wait as a plain conflict,
                // and measures it coarsely
                const bool scaduta = tentativo.elapsed() >= attesaMassima * 800 ||
                    attesa.elapsed() >= attesaMassima * 1000;
                if (error.isLockConflict() && scaduta)
                    throw ErroreOperazione(QStringLiteral("Il registro IVA %1 %2 è occupato da un altro utente da più di %3 "
                                                          "secondi: nessuna registrazione è stata scritta, riprovare più tardi")
                                               .arg(tipo.trimmed())
                                               .arg(numero)
                                               .arg(attesaMassima));
                if (error.isLockConflict() && riprendeIlRigo)
                    continue;
                if (error.isLockConflict())
                    throw RisorsaOccupata(registroOccupato(tipo, QString::number(numero)));
                throw ErroreOperazione(QStringLiteral("Errore interno durante l'aggiornamento del numero protocollo:\r") +
                                       error.message());
            }
        }
    }
}

// With conferma each write is committed at once; without, the caller's
// unit commits, and the protocol also counts the registrations the unit
// wrote before this one (not yet visible to other transactions).
int TDataModuleContabF::assegnaProtocollo(const QString& codiceInterno, bool aggiornaRegistro, db::Transaction& transazione,
                                          bool conferma)
{
    int giri = 0;
    for (;;) {
        transazione.ensureStarted();
        db::Query row(transazione, QStringLiteral("SELECT DATAREGISTRAZIONE, TIPOREGISTROIVA, NREGISTROIVA FROM PNOTA "
                                                  "WHERE CODICEINTERNO = :C"));
        row.setParam(QStringLiteral("C"), codiceInterno);
        if (!row.open() || row.field(1).asString().isEmpty() || row.field(2).isNull() || row.field(2).asInt() == 0)
            throw ErroreOperazione(QStringLiteral("Registrazione non trovata"));
        const QDate date = row.field(0).asDate();
        const QString type = row.field(1).asString();
        const QString number = row.field(2).asString();
        row.close();

        session_.IBTransaction1().ensureStarted();
        const int64_t before = db::catalog::nextGeneratorValue(session_.IBTransaction1(), QStringLiteral("GENSUPPNPROTOCOLLOPNOTA"), 1);
        // a unit that reads what others committed finds their protocols and
        // its own in one reading; a snapshot unit reads the others' apart
        const bool unitaLeggeICommessi = !conferma && transazione.options().isReadCommitted();
        int protocol = unitaLeggeICommessi ? 1 : CalcolaNProtocolloDaPNota(type, number, date.toString(QStringLiteral("dd/MM/yyyy")));
        if (!conferma) {
            const int inUnit = db::Query::selectValue(
                                   transazione,
                                   sqlUltimoProtocolloDellAnno(QStringLiteral(" AND CODICEINTERNO <> :C")),
                                   {{QStringLiteral("T"), type}, {QStringLiteral("N"), number},
                                    {QStringLiteral("DA"), QDate(date.year(), 1, 1)}, {QStringLiteral("A"), QDate(date.year(), 12, 31)},
                                    {QStringLiteral("C"), codiceInterno}})
                                   .toInt();
            protocol = std::max(protocol, inUnit + 1);
        }
        try {
            db::Query::exec(transazione, QStringLiteral("UPDATE PNOTA SET NPROTOCOLLO = :N WHERE CODICEINTERNO = :C"),
                            {{QStringLiteral("N"), int64_t(protocol)}, {QStringLiteral("C"), codiceInterno}});
            if (conferma)
                transazione.commitRetaining();
        } catch (const db::DbError& error) {
            if (error.isLockConflict())
                throw RisorsaOccupata(registroOccupato(type, number));
            throw ErroreOperazione(QStringLiteral("Errore interno durante l'assegnazione del numero protocollo:\r") + error.message());
        }
        // Another assignment ran meanwhile: read again. The register's row
        // written below already stops a concurrent one of the same register
        // (its update conflicts, and the unit is tried again), so the check
        // is only for an assignment that leaves the register as it is; and
        // it gives up rather than going round while others keep numbering.
        constexpr int kGiriMassimi = 20;
        if (!aggiornaRegistro &&
            db::catalog::nextGeneratorValue(session_.IBTransaction1(), QStringLiteral("GENSUPPNPROTOCOLLOPNOTA"), 0) != before) {
            if (++giri < kGiriMassimi)
                continue;
            throw RisorsaOccupata(registroOccupato(type, number));
        }
        if (aggiornaRegistro) {
            try {
                db::Query::exec(transazione,
                                QStringLiteral("UPDATE REGIVA SET NUMEROULTIMOPROTOCOLLO = :N WHERE CODICE = :T AND NUMERO = :R"),
                                {{QStringLiteral("N"), int64_t(protocol)}, {QStringLiteral("T"), type}, {QStringLiteral("R"), number}});
                if (conferma)
                    transazione.commitRetaining();
            } catch (const db::DbError& error) {
                if (error.isLockConflict())
                    throw RisorsaOccupata(registroOccupato(type, number));
                throw ErroreOperazione(QStringLiteral("Errore interno durante l'aggiornamento del numero protocollo:\r") +
                                       error.message());
            }
        }
        return protocol;
    }
}

int TDataModuleContabF::EstraiNProtocolloDaNDocumento(const QString& nDocumento)
{
    QString digits;
    for (const QChar c : nDocumento) {
        if (c < u'0' || c > u'9')
            break;
        digits += c;
    }
    return digits.isEmpty() ? 0 : digits.left(9).toInt();
}

QDate TDataModuleContabF::ProponiDataRegistrazione(const QDate& dataSchermata)
{
    const QString rule = session_.ValoreTabX(QStringLiteral("DataRegistrazione"), false);
    if (rule == QLatin1String("GiornoCorrente"))
        return QDate::currentDate();
    if (rule == QLatin1String("UltimaRegistrazioneScherm"))
        return dataSchermata;
    const QString sql = rule == QLatin1String("UltimaRegistrazione")
        ? QStringLiteral("SELECT FIRST 1 DATAREGISTRAZIONE FROM PNOTA ORDER BY DATAREGISTRAZIONE DESC NULLS LAST")
        : QStringLiteral("SELECT FIRST 1 DATAREGISTRAZIONE FROM PNOTA ORDER BY CODICEINTERNO DESC");
    auto transaction = db::Transaction::startReadOnly(session_.IBDatabase1());
    db::Query query(*transaction, sql);
    if (!query.open())
        return {};
    const QDate date = query.field(0).asDate();
    return date.isValid() ? date : QDate::currentDate();
}

// ---- balances and closings -----------------------------------------------

TProgrPConti TDataModuleContabF::progressiviDallaChiusura(const QString& conto)
{
    const QDate lastClosing = DataUltimaChiusura();
    TCalcoloProgrPConti calculator(session_.IBDatabase1());
    TProgrPConti totals;
    totals.Conto = conto;
    calculator.Calcola(totals, QDate(), lastClosing.isValid() ? lastClosing.addDays(1) : QDate());
    return totals;
}

void TDataModuleContabF::CalcolaSaldo(const QString& conto, double& saldo, QString& segno)
{
    const TProgrPConti totals = progressiviDallaChiusura(conto);
    segno = ColonnaSaldo(totals.TotDare, totals.TotAvere, saldo);
}

std::pair<double, QString> TDataModuleContabF::SaldoConLato(const QString& conto)
{
    const TProgrPConti totals = progressiviDallaChiusura(conto);
    if (totals.TotDare > totals.TotAvere)
        return {totals.TotDare - totals.TotAvere, QStringLiteral("Dare")};
    if (totals.TotAvere > totals.TotDare)
        return {totals.TotAvere - totals.TotDare, QStringLiteral("Avere")};
    return {0, QString()};
}

QString TDataModuleContabF::ColonnaSaldo(double totDare, double totAvere, double& saldo)
{
    const bool colonnaDelSuoLato = session_.ValoreTabX(QStringLiteral("ColonnaRiportoSaldo"), false).trimmed() == QLatin1String("1");
    if (totDare > totAvere) {
        saldo = totDare - totAvere;
        return colonnaDelSuoLato ? QStringLiteral("D") : QStringLiteral("A");
    }
    if (totAvere > totDare) {
        saldo = totAvere - totDare;
        return colonnaDelSuoLato ? QStringLiteral("A") : QStringLiteral("D");
    }
    saldo = 0;
    return {};
}

void TDataModuleContabF::LeggiChiusuraApertura(QDate& chiusura, QDate& apertura, const QDate& data)
{
    chiusura = QDate();
    apertura = QDate();
    auto transaction = db::Transaction::startReadOnly(session_.IBDatabase1());
    db::Query query(*transaction, QStringLiteral("SELECT FIRST 1 DATACHIUSURA, DATAAPERTURA FROM LOGCHIUAPECONT") +
                                      (data.isValid() ? QStringLiteral(" WHERE DATACHIUSURA < :D") : QString()) +
                                      QStringLiteral(" ORDER BY DATACHIUSURA DESC"));
    if (data.isValid())
        query.setParam(QStringLiteral("D"), data);
    if (!query.open())
        return;
    chiusura = query.field(0).asDate();
    if (chiusura.isValid())
        apertura = query.field(1).asDate();
}

QDate TDataModuleContabF::DataUltimaChiusura(const QDate& data)
{
    QDate chiusura;
    QDate apertura;
    LeggiChiusuraApertura(chiusura, apertura, data);
    return chiusura;
}

bool TDataModuleContabF::DecodificaConto(QString& codice, QString& descrizione, db::Transaction* lettura)
{
    constexpr int lengths[3] = {2, 3, 6};
    QString parts[3];
    int index = 0;
    for (const QChar c : codice) {
        if (index >= 3)
            break;
        if (c == u' ' || c == u'.') {
            if (!parts[index].isEmpty())
                ++index;
            continue;
        }
        parts[index] += c;
        if (parts[index].size() == lengths[index])
            ++index;
    }
    for (int i = 0; i < 3; ++i) {
        if (!parts[i].isEmpty())
            parts[i] = parts[i].rightJustified(lengths[i], u'0');
    }
    descrizione.clear();
    std::unique_ptr<db::Transaction> propria;
    if (!lettura)
        propria = db::Transaction::startReadOnly(session_.IBDatabase1());
    db::Transaction* transaction = lettura ? lettura : propria.get();
    db::Query query(*transaction, QStringLiteral("SELECT TIPO, DESCRIZIONE FROM PCONTI WHERE CODICE = :C"));
    query.setParam(QStringLiteral("C"), parts[0] + parts[1] + parts[2]);
    if (query.open()) {
        switch (query.field(0).asInt()) {
        case 1:
            codice = parts[0] + QStringLiteral("***");
            return true;
        case 2:
            codice = parts[0] + parts[1] + QStringLiteral("******");
            return true;
        case 3:
            codice = parts[0] + parts[1] + parts[2];
            descrizione = query.field(1).asString();
            return true;
        default:
            codice.clear();
            return false;
        }
    }
    auto exists = [&](const QString& code) {
        return db::Query::selectValue(*transaction, QStringLiteral("SELECT COUNT(*) FROM PCONTI WHERE CODICE = :C"),
                                      {{QStringLiteral("C"), code}})
                   .toInt()
            > 0;
    };
    if (exists(parts[0] + parts[1])) {
        codice = parts[0] + parts[1] + QStringLiteral("******");
        return true;
    }
    if (exists(parts[0])) {
        codice = parts[0] + QStringLiteral("***");
        return true;
    }
    codice = QStringLiteral("**");
    return false;
}

// ---- lookups ----------------------------------------------------------------

namespace {

const std::vector<RicercaTabella>& lookups()
{
    static const std::vector<RicercaTabella> list = {
        {"PCONTI", 7, 8, {{"CODICE", "Codice"}, {"MASTRO", "Mastro"}, {"CONTO", "Conto"}, {"SOTTOCONTO", "Sottoconto"},
                          {"DESCRIZIONE", "Descrizione"}, {"NATURA", "Natura"}}, nullptr, "CODICE"},
        {"CAUSALI", 3, 4, {{"CODICE", "Codice"}, {"DESCRIZIONE", "Descrizione"}}, nullptr, "CODICE"},
        {"PAGAMENT", 5, 6, {{"CODICE", "Codice"}, {"DESCRIZIONE", "Descrizione"}}, nullptr, "CODICE"},
        {"CLIENTI", 9, 10, {{"CODICE", "Codice"}, {"RAGSOC", "Rag. Soc."}}, nullptr, "CODICE"},
        {"FORNITO", 11, 12, {{"CODICE", "Codice"}, {"RAGSOC", "Rag. Soc."}}, nullptr, "CODICE"},
        {"REGIVA", 13, 14, {{"CODICE", "Tipo"}, {"NUMERO", "Numero"}, {"DESCRIZIONE", "Descrizione"}}, nullptr, "CODICE;NUMERO"},
        {"CODIVA", 15, 16, {{"CODICE", "Codice"}, {"ALIQUOTA", "Aliquota"}, {"DESCRIZIONERIDOTTA", "Descr. Ridotta"},
                            {"DESCRIZIONEESTESA", "Descr. Estesa"}}, nullptr, "CODICE"},
        {"CAUPAGC", 37, 42, {{"TITOLO", "Titolo"}, {"DESCRIZIONE", "Descrizione"}}, nullptr, "ID"},
        {"CAUPAGF", 39, 44, {{"TITOLO", "Titolo"}, {"DESCRIZIONE", "Descrizione"}}, nullptr, "ID"},
        {"IVAMESI", 50, 51, {{"ANNO", "Anno"}, {"MESE", "Mese"}}, nullptr, "ID"},
    };
    return list;
}

} // namespace

RichiestaKZR TDataModuleContabF::richiestaRicerca(const QString& tabella, const QString& attuale, int tipoConto)
{
    RichiestaKZR request = richiestaPerRicerca(lookups(), CodiceProgettoRicerche, tabella, attuale);
    if (tabella == QLatin1String("PCONTI") && tipoConto != 3) {
        request.filtroQuery = QChar(0x00B4) + QString::number(codici::TipoContoToInt(tipoConto)) + QChar(0x00B4);
        request.filtroCampo = QStringLiteral("TIPO");
    }
    return request;
}

QString TDataModuleContabF::RicercaKZRForm(const RichiestaKZR& richiesta)
{
    return RicercaKZR::esegui(session_, richiesta, RicercaKZR::Chiamante::DataModule);
}

QString TDataModuleContabF::RicercaConto(const QString& attuale, int tipoConto)
{
    return RicercaKZRForm(richiestaRicerca(QStringLiteral("PCONTI"), attuale, tipoConto));
}

QString TDataModuleContabF::RicercaCausale(const QString& attuale)
{
    return RicercaKZRForm(richiestaRicerca(QStringLiteral("CAUSALI"), attuale));
}

QString TDataModuleContabF::RicercaPagamento(const QString& attuale)
{
    return RicercaKZRForm(richiestaRicerca(QStringLiteral("PAGAMENT"), attuale));
}

QString TDataModuleContabF::RicercaCliente(const QString& attuale)
{
    return RicercaKZRForm(richiestaRicerca(QStringLiteral("CLIENTI"), attuale));
}

QString TDataModuleContabF::RicercaFornitore(const QString& attuale)
{
    return RicercaKZRForm(richiestaRicerca(QStringLiteral("FORNITO"), attuale));
}

QString TDataModuleContabF::RicercaCodiceIva(const QString& attuale)
{
    return RicercaKZRForm(richiestaRicerca(QStringLiteral("CODIVA"), attuale));
}

QString TDataModuleContabF::RicercaCauPagC(const QString& attuale)
{
    return RicercaKZRForm(richiestaRicerca(QStringLiteral("CAUPAGC"), attuale));
}

QString TDataModuleContabF::RicercaCauPagF(const QString& attuale)
{
    return RicercaKZRForm(richiestaRicerca(QStringLiteral("CAUPAGF"), attuale));
}

QString TDataModuleContabF::RicercaIvaMesi(const QString& attuale)
{
    return RicercaKZRForm(richiestaRicerca(QStringLiteral("IVAMESI"), attuale));
}

bool TDataModuleContabF::RicercaRegIva(QString& tipo, QString& numero)
{
    RichiestaKZR request = richiestaRicerca(QStringLiteral("REGIVA"), {});
    if (!tipo.isEmpty() && !numero.isEmpty())
        request.valoriCampo = {tipo, numero};
    const QString result = RicercaKZRForm(request);
    if (result.isEmpty()) {
        tipo.clear();
        numero.clear();
        return false;
    }
    tipo = result.section(u';', 0, 0);
    numero = result.section(u';', 1);
    return true;
}

// ---- locks ------------------------------------------------------------------

bool TDataModuleContabF::CheckLock(Lock lock, const QString& chiave, bool blocca, const QString& secondaChiave)
{
    const auto index = static_cast<size_t>(lock);
    if (!lockTransactions_[index])
        return false;
    const QString sql = QString::fromLatin1(kLocks[index].sql);
    if (sql.contains(QLatin1String(":K2")))
        return bloccaRighe(*lockTransactions_[index], sql, {{QStringLiteral("K1"), chiave}, {QStringLiteral("K2"), secondaChiave}},
                           blocca);
    return bloccaRighe(*lockTransactions_[index], sql, {{QStringLiteral("K1"), chiave}}, blocca);
}

// ---- print headings and export paths -------------------------------------

bool TDataModuleContabF::LeggiIntestazioneStampa(int tipo, QString& riga1, QString& riga2)
{
    riga1.clear();
    riga2.clear();
    const QString kind = codici::TipoIntestazioneStampaToStr(tipo);
    if (kind.isEmpty())
        return false;
    auto transaction = db::Transaction::startReadOnly(session_.IBDatabase1());
    db::Query query(*transaction, QStringLiteral("SELECT INTESTAZIONE1, INTESTAZIONE2 FROM INTSTMP WHERE TIPOSTAMPA = :T"));
    query.setParam(QStringLiteral("T"), kind);
    if (!query.open())
        return true;
    riga1 = query.field(0).asString();
    riga2 = query.field(1).asString();
    return true;
}

bool TDataModuleContabF::ScriviIntestazioneStampa(const QString& riga1, const QString& riga2, int tipo, QString& errore)
{
    errore.clear();
    const QString kind = codici::TipoIntestazioneStampaToStr(tipo);
    if (kind.isEmpty())
        return false;
    db::Transaction transaction(session_.IBDatabase1(), db::TransactionOptions::concurrencyNoWait());
    try {
        db::Query::exec(transaction,
                        QStringLiteral("UPDATE OR INSERT INTO INTSTMP (TIPOSTAMPA, INTESTAZIONE1, INTESTAZIONE2) VALUES (:T, :R1, :R2)"),
                        {{QStringLiteral("T"), kind},
                         {QStringLiteral("R1"), db::textOrNull(sqltext::acuteForApostrophes(riga1))},
                         {QStringLiteral("R2"), db::textOrNull(sqltext::acuteForApostrophes(riga2))}});
        transaction.commit();
        return true;
    } catch (const db::DbError& error) {
        errore = QStringLiteral("Errore durante il salvataggio dei dati:\r") + error.message();
        return false;
    }
}

std::optional<TDataModuleContabF::PercorsoProgramma> TDataModuleContabF::rigaPercorso(bool perUtente, int tipoProgramma,
                                                                                    const QString& nomeContenuto)
{
    auto transaction = db::Transaction::startReadOnly(session_.IBDatabase1());
    // The user's own row wins over the one for every user.
    db::Query query(*transaction, QStringLiteral("SELECT IDUTENTE, PERCORSOPROGRAMMA, PERCORSOCONTENUTO FROM PERCORSIPROGRAMMI "
                                                 "WHERE (IDUTENTE = :U OR IDUTENTE = -1) AND PROGRAMMA = :P AND "
                                                 "NOMECONTENUTO = :C ORDER BY IDUTENTE DESC"));
    query.setParam(QStringLiteral("U"), int64_t(perUtente ? session_.GetNumUser() : -1));
    query.setParam(QStringLiteral("P"), percorsi_programmi::tipi().value(tipoProgramma - 1));
    query.setParam(QStringLiteral("C"), nomeContenuto);
    if (!query.open())
        return std::nullopt;
    return PercorsoProgramma{query.field(1).asString(), query.field(2).asString()};
}

std::optional<TDataModuleContabF::PercorsoProgramma> TDataModuleContabF::percorsoProgramma(bool perUtente, int tipoProgramma,
                                                                                         const QString& nomeContenuto)
{
    const QString kind = percorsi_programmi::tipi().value(tipoProgramma - 1);
    const int user = perUtente ? session_.GetNumUser() : -1;
    const QString quoted = u'"' + QString::number(user) + QStringLiteral("\" PROGRAMMMA: \"") + kind +
        QStringLiteral("\" CONTENUTO: \"") + nomeContenuto + u'"';
    MessageService& messages = session_.messages();
    const std::optional<PercorsoProgramma> riga = rigaPercorso(perUtente, tipoProgramma, nomeContenuto);
    if (!riga) {
        messages.warning(QStringLiteral("Si prega di specificare i percorsi su PERCORSIPROGRAMMI per UTENTE: ") + quoted);
        return std::nullopt;
    }
    const PercorsoProgramma& paths = *riga;
    if (!paths.programma.isEmpty() && !QFileInfo(paths.programma).isFile()) {
        messages.warning(QStringLiteral("Informazioni errate su PERCORSIPROGRAMMI per UTENTE: ") + quoted +
                         QStringLiteral("\r(Programma \"") + paths.programma + QStringLiteral("\" non trovato)"));
        return std::nullopt;
    }
    if (paths.contenuto.isEmpty()) {
        messages.warning(QStringLiteral("Informazioni incomplete su PERCORSIPROGRAMMI per UTENTE: ") + quoted);
        return std::nullopt;
    }
    const QString folder = QFileInfo(paths.contenuto).absolutePath();
    if (!QDir(folder).exists()) {
        messages.warning(QStringLiteral("Informazioni errate su PERCORSIPROGRAMMI per UTENTE: ") + quoted +
                         QStringLiteral("\r(Percorso contenuto \"") + folder + QStringLiteral("\" non trovato)"));
        return std::nullopt;
    }
    return paths;
}

bool TDataModuleContabF::PercorsoProgrammaIndicato(bool perUtente, int tipoProgramma, const QString& nomeContenuto)
{
    return rigaPercorso(perUtente, tipoProgramma, nomeContenuto).has_value();
}

bool TDataModuleContabF::CaricaNomeFileExport(bool perUtente, int tipoProgramma, QString& nomeFile, const QString& nomeContenuto)
{
    const auto paths = percorsoProgramma(perUtente, tipoProgramma, nomeContenuto);
    nomeFile = paths ? paths->contenuto : QString();
    return paths.has_value();
}

bool TDataModuleContabF::FileDaAprireDopoExport(bool perUtente, int tipoProgramma, const QString& nomeContenuto)
{
    const auto paths = percorsoProgramma(perUtente, tipoProgramma, nomeContenuto);
    return paths && !paths->programma.isEmpty();
}

bool TDataModuleContabF::ApriFile(bool perUtente, int tipoProgramma, const QString& nomeContenuto)
{
    const auto paths = percorsoProgramma(perUtente, tipoProgramma, nomeContenuto);
    if (!paths || paths->programma.isEmpty())
        return false;
    // The configured program, by its path, with the content as its only
    // argument: no shell.
    return QProcess::startDetached(paths->programma, {paths->contenuto});
}
