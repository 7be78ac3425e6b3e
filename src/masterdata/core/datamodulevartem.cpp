#include "masterdata/core/datamodulevartem.h"

#include <array>

#include "common/errors.h"
#include "common/sqltext.h"
#include "common/statementdump.h"
#include "db/catalog.h"
#include "db/database.h"
#include "db/dberror.h"
#include "db/transaction.h"
#include "masterdata/core/recordritaglio.h"
#include "session/core/messageservice.h"
#include "session/core/tabxform.h"
#include "session/core/tabxsettings.h"

namespace {

struct CodeSettings {
    QString width;
    QString rangeStart;
    QString rangeEnd;
};

CodeSettings settingsOf(TDataModuleVartem::Soggetto soggetto)
{
    if (soggetto == TDataModuleVartem::Soggetto::Cliente)
        return {QStringLiteral("CaratteriRiempimentoClienti"), QStringLiteral("InizioRangeClienti"),
                QStringLiteral("FineRangeClienti")};
    return {QStringLiteral("CaratteriRiempimentoFornitori"), QStringLiteral("InizioRangeFornitori"),
            QStringLiteral("FineRangeFornitori")};
}

// Customer codes are cut to the width; supplier codes only ever grow.
QString fitted(const QString& text, int width, QChar filler, bool cut)
{
    if (text.size() > width)
        return cut ? text.left(width) : text;
    QString padded = text.rightJustified(width, u' ');
    return padded.replace(u' ', filler);
}

} // namespace

TDataModuleVartem::TDataModuleVartem(TTabXForm& session)
    : session_(session)
    , transazione2_(std::make_unique<db::Transaction>(session.IBDatabase1(), db::TransactionOptions::concurrencyNoWait()))
    , queryAux1_(std::make_unique<db::Query>(session.IBTransaction1()))
    , queryAux2_(std::make_unique<db::Query>(*transazione2_))
{
    // On an archive that could not be opened the window still opens; its
    // queries then fail with the client's own errors.
    if (session.IBDatabase1().isConnected())
        transazione2_->start();
}

TDataModuleVartem::~TDataModuleVartem()
{
    queryAux1_.reset();
    queryAux2_.reset();
    transazione2_.reset();
}

QString TDataModuleVartem::tabella(Soggetto soggetto)
{
    return soggetto == Soggetto::Cliente ? QStringLiteral("CLIENTI") : QStringLiteral("FORNITO");
}

void TDataModuleVartem::restartTransazione2()
{
    transazione2_->restart();
}

QString TDataModuleVartem::NuovoCodiceClienteTipo(int range)
{
    return NuovoCodiceTipo(Soggetto::Cliente, range);
}

QString TDataModuleVartem::NuovoCodiceFornitoreTipo(int range)
{
    return NuovoCodiceTipo(Soggetto::Fornitore, range);
}

QString TDataModuleVartem::NuovoCodiceTipo(Soggetto soggetto, int range)
{
    const bool customer = soggetto == Soggetto::Cliente;
    const CodeSettings settings = settingsOf(soggetto);
    qint64 number = 0;
    const int width = leggiIntero(ValoreTabX(settings.width, false), number) ? static_cast<int>(number) : 4;

    QString low;
    QString high;
    qint64 start = 1;
    if (range <= 0) {
        low = fitted(QStringLiteral("1"), width, u'0', customer);
        high = fitted(QStringLiteral("9"), width, u'9', customer);
    } else {
        const QString startText = ValoreTabX(settings.rangeStart + QString::number(range), false);
        low = fitted(startText, width, u'0', customer);
        high = fitted(ValoreTabX(settings.rangeEnd + QString::number(range), false), width, u'0', customer);
        if (customer) {
            if (!leggiIntero(startText, start))
                throw ErroreConversione(startText);
        } else if (!leggiIntero(low, start)) {
            start = 1;
        }
    }

    qint64 quick = 0;
    const bool quickMode = leggiIntero(ValoreTabX(QStringLiteral("ModoRapidoCarRiempiCliFor"), false), quick) && quick > 0;
    QString sql = QStringLiteral("SELECT MAX(CODICE) FROM ") + tabella(soggetto) +
        QStringLiteral(" WHERE CODICE >= :LOW AND CODICE <= :HIGH AND CODICE NOT LIKE '%\\_%' ESCAPE '\\'");
    if (quickMode)
        sql += QStringLiteral(" AND CHAR_LENGTH(CODICE) = :WIDTH");

    // Suppliers read in a transaction of their own, rolled back afterwards.
    std::unique_ptr<db::Transaction> privateTransaction;
    db::Transaction* transaction = transazione2_.get();
    if (customer) {
        restartTransazione2();
    } else {
        privateTransaction = std::make_unique<db::Transaction>(session_.IBDatabase1(), db::TransactionOptions::concurrencyNoWait());
        privateTransaction->start();
        transaction = privateTransaction.get();
    }
    db::Query query(*transaction, sql);
    query.setParam(QStringLiteral("LOW"), low);
    query.setParam(QStringLiteral("HIGH"), high);
    if (quickMode)
        query.setParam(QStringLiteral("WIDTH"), int64_t(width));
    query.open();
    const bool found = !query.field(0).isNull();
    const QString maximum = query.field(0).asString();
    query.close();
    if (privateTransaction)
        privateTransaction->rollback();

    qint64 next = start;
    if (found) {
        qint64 value = 0;
        const bool numeric = leggiIntero(maximum, value);
        if (customer)
            next = numeric && value != 0 ? value + 1 : 0;
        else
            next = (numeric ? value : -1) + 1;
    }
    return fitted(QString::number(next), width, u'0', customer);
}

bool TDataModuleVartem::CodiceClienteGiaInUso(const QString& codice)
{
    restartTransazione2();
    return db::Query::selectValue(*transazione2_, QStringLiteral("SELECT COUNT(*) FROM CLIENTI WHERE CODICE = :C"),
                                  {{QStringLiteral("C"), codice}})
               .toLongLong()
        > 0;
}

bool TDataModuleVartem::CodiceFornitoreGiaInUso(const QString& codice)
{
    restartTransazione2();
    return db::Query::selectValue(*transazione2_, QStringLiteral("SELECT COUNT(*) FROM FORNITO WHERE CODICE = :C"),
                                  {{QStringLiteral("C"), codice}})
               .toLongLong()
        > 0;
}

QString TDataModuleVartem::ValoreTabX(const QString& nome, bool perUtente)
{
    session_.IBTransaction1().ensureStarted();
    return tabx::valore(session_.IBTransaction1(), nome,
                        perUtente ? std::optional<int>(session_.GetNumUser()) : std::nullopt);
}

bool TDataModuleVartem::SettaValoreTabX(const QString& nome, const QString& valore, bool perUtente)
{
    return session_.SettaValoreTabX(nome, valore, perUtente);
}

bool TDataModuleVartem::AgganciaBancaDaAbiECab(const QString& codice, const QString& abi, const QString& tabella,
                                               const QString& cab)
{
    if (tabella != QLatin1String("CLIENTI") && tabella != QLatin1String("FORNITO"))
        return false;
    session_.IBTransaction1().ensureStarted();
    db::Query bank(session_.IBTransaction1(),
                   QStringLiteral("SELECT CODICE, DESCRIZIONE FROM BANCHE WHERE CODICEBANCAABI = :ABI AND CODICESPORTELLOCAB = :CAB"));
    bank.setParam(QStringLiteral("ABI"), abi);
    bank.setParam(QStringLiteral("CAB"), cab);
    if (!bank.open())
        return false;
    const QString bankCode = bank.field(0).asString();
    const QString description = sqltext::acuteForApostrophes(bank.field(1).asString());
    bank.close();

    const QString sql = QStringLiteral("UPDATE ") + tabella +
        QStringLiteral(" SET CODICEBANCA = :BANCA, DESCRIZIONEBANCA = :DESCRIZIONE WHERE CODICE = :CODICE");
    try {
        restartTransazione2();
        db::Query update(*transazione2_, sql);
        update.setParam(QStringLiteral("BANCA"), db::textOrNull(bankCode));
        update.setParam(QStringLiteral("DESCRIZIONE"), db::textOrNull(description));
        update.setParam(QStringLiteral("CODICE"), codice);
        update.execute();
        transazione2_->commitRetaining();
        return true;
    } catch (const db::DbError&) {
        // The statement as it ran, with its values, for the support staff.
        const QString literal = QStringLiteral("UPDATE ") + tabella + QStringLiteral(" SET CODICEBANCA=") +
            (bankCode.isEmpty() ? QStringLiteral("NULL") : bankCode) + QStringLiteral(",DESCRIZIONEBANCA=") +
            (description.isEmpty() ? QStringLiteral("NULL") : u'\'' + description + u'\'') +
            QStringLiteral(" WHERE CODICE='") + sqltext::acuteForApostrophes(codice) + u'\'';
        scriviFileIstruzione(QStringLiteral("DMVartem.sql"), literal);
        const QString who = tabella == QLatin1String("CLIENTI") ? QStringLiteral("cliente") : QStringLiteral("fornitore");
        session_.messages().error(QStringLiteral("Errore nell'associazione della banca per il %1 %2, verifica il file DMVartem.sql")
                                      .arg(who, codice));
        return false;
    }
}

std::pair<int, int> TDataModuleVartem::AgganciaBanche(Soggetto soggetto, const AvanzamentoBanche& avanzamento)
{
    const QString tabella = soggetto == Soggetto::Cliente ? QStringLiteral("CLIENTI") : QStringLiteral("FORNITO");
    std::vector<std::array<QString, 3>> persone;
    {
        auto lettura = db::Transaction::startReadOnly(session_.IBDatabase1());
        db::Query righe(*lettura, QStringLiteral("SELECT CODICE, CODICEBANCAABI, CODICESPORTELLOCAB FROM ") + tabella);
        righe.execute();
        while (righe.next())
            persone.push_back({righe.field(0).asString(), righe.field(1).asString(), righe.field(2).asString()});
    }
    session_.IBTransaction1().refresh();
    int agganciate = 0;
    const int n = static_cast<int>(persone.size());
    for (int i = 0; i < n; ++i) {
        const auto& [codice, abi, cab] = persone[static_cast<size_t>(i)];
        if (avanzamento)
            avanzamento(i + 1, n, codice);
        agganciate += AgganciaBancaDaAbiECab(codice, abi, tabella, cab) ? 1 : 0;
    }
    return {agganciate, static_cast<int>(persone.size())};
}

QString TDataModuleVartem::ValoreTag(const QString& testo, const QString& tag)
{
    return recordritaglio::valoreTag(testo, tag);
}

bool TDataModuleVartem::ColonnaDecodificabile(Soggetto soggetto, const QString& colonna)
{
    const QString table = tabella(soggetto);
    session_.IBTransaction1().ensureStarted();
    return db::catalog::isPlainIdentifier(colonna) && !db::catalog::isSecretColumn(table, colonna)
        && db::catalog::fieldExists(session_.IBTransaction1(), table, colonna);
}

QString TDataModuleVartem::DecodificaCampo(Soggetto soggetto, const QString& codice, const QString& colonna)
{
    const QString table = tabella(soggetto);
    // The column name comes from the caller.
    if (!ColonnaDecodificabile(soggetto, colonna))
        return {};
    db::Query& query = QueryAux1();
    query.prepare(QStringLiteral("SELECT ") + colonna.toUpper() + QStringLiteral(" FROM ") + table +
                  QStringLiteral(" WHERE CODICE = :CODICE"));
    query.setParam(QStringLiteral("CODICE"), codice);
    if (!query.open())
        return {};
    const QString value = query.field(0).asString();
    query.close();
    return value;
}

std::vector<TDataModuleVartem::MastroEConto> TDataModuleVartem::MastriEConti(Soggetto soggetto)
{
    std::vector<MastroEConto> mastri;
    const QString suffisso = soggetto == Soggetto::Cliente ? QStringLiteral("Cli") : QStringLiteral("For");
    auto lettura = db::Transaction::startReadOnly(session_.IBDatabase1());
    for (int i = 1; i <= 5; ++i) {
        const QString codice = ValoreTabX(QStringLiteral("Mastro%1%2").arg(i).arg(suffisso), false).trimmed();
        if (codice.isEmpty())
            continue;
        const QVariant descrizione = db::Query::selectValue(
            *lettura, QStringLiteral("SELECT DESCRIZIONE FROM PCONTI WHERE CODICE = :C"), {{QStringLiteral("C"), codice}});
        mastri.push_back({codice, descrizione.isValid() ? codice + QStringLiteral(" - ") + descrizione.toString() : codice});
    }
    lettura->commit();
    return mastri;
}
