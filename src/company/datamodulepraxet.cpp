#include "company/datamodulepraxet.h"


#include <exception>
#include <vector>

#include <QFile>

#include "common/libreriacaricata.h"
#include "common/librerie.h"
#include "common/win1252.h"
#include "db/database.h"
#include "db/dberror.h"
#include "db/query.h"
#include "db/transaction.h"
#include "session/core/messageservice.h"
#include "session/core/tabxform.h"

// The outside functions take the user number first and answer a 32-bit
// integer; the buffers are Windows-1252 text.
namespace {

using Ricerca = int (*)(int, char*);
using Decodifica = int (*)(int, const char*, char*);
using Proponi = int (*)(int, char*, const char*, const char*);
using Verifica = int (*)(int, char*, const char*);

QByteArray bytes(const QString& text)
{
    return win1252::encode(text);
}

} // namespace

// Filled by position in each wrapper, so the order of the fields matters. numero is the row's ID
// in CHIAMATEESTERNE; dimensione limits both the text passed in and the answer read back.
struct TDataModulePraxet::Chiamata {
    int numero;
    int dimensione;         // buffer size in characters
    const char* soggetto;   // of the messages
    const char* soggettoRilascio;  // of the freeing failure
};

// queryAux1_ works in the session's own transaction, queryAux2_ in a separate one that does not
// wait on locks. The separate one is started here only if the database is already connected.
TDataModulePraxet::TDataModulePraxet(TTabXForm& session)
    : session_(session)
    , transazione2_(std::make_unique<db::Transaction>(session.IBDatabase1(), db::TransactionOptions::concurrencyNoWait()))
    , queryAux1_(std::make_unique<db::Query>(session.IBTransaction1()))
    , queryAux2_(std::make_unique<db::Query>(*transazione2_))
{
    if (session.IBDatabase1().isConnected())
        transazione2_->start();
}

TDataModulePraxet::~TDataModulePraxet()
{
    // The queries go before the transactions they refer to, whatever the order of the members.
    queryAux1_.reset();
    queryAux2_.reset();
}

// Only a STATUS of "1" enables the function; a missing row, another value or a database error all
// count as not enabled.
bool TDataModulePraxet::FunzioneEsternaAbilitata(int numero)
{
    try {
        session_.IBTransaction1().ensureStarted();
        db::Query& query = QueryAux1();
        query.prepare(QStringLiteral("SELECT STATUS FROM CHIAMATEESTERNE WHERE ID = :ID"));
        query.setParam(QStringLiteral("ID"), QString::number(numero));
        const bool enabled = query.open() && query.field(0).asString() == QLatin1String("1");
        query.close();
        return enabled;
    } catch (const db::DbError&) {
        return false;
    }
}

bool TDataModulePraxet::UsaFunzioneEsterna(int numero)
{
    // The setting is tested first, so an archive that keeps its own accounts never queries
    // CHIAMATEESTERNE here.
    return session_.ValoreTabX(QStringLiteral("ModoContabScad"), false) != QLatin1String("1") && FunzioneEsternaAbilitata(numero);
}

// Reads the library and function names of one row. True means both are non-blank after trimming;
// STATUS is not looked at, so callers that care must ask FunzioneEsternaAbilitata first.
bool TDataModulePraxet::GestisciFunzioneEsterna(int numero, QString& libreria, QString& funzione)
{
    libreria.clear();
    funzione.clear();
    try {
        session_.IBTransaction1().ensureStarted();
        db::Query& query = QueryAux1();
        query.prepare(QStringLiteral("SELECT NOMEDLL, NOMEFUNZIONE FROM CHIAMATEESTERNE WHERE ID = :ID"));
        query.setParam(QStringLiteral("ID"), QString::number(numero));
        if (!query.open())
            return false;
        libreria = query.field(0).asString().trimmed();
        funzione = query.field(1).asString().trimmed();
        query.close();
    } catch (const db::DbError&) {
        return false;
    }
    return !libreria.isEmpty() && !funzione.isEmpty();
}

std::optional<QString> TDataModulePraxet::chiama(const Chiamata& chiamata, const QString& ingresso,
                                                 const std::function<int(void*, char*)>& call)
{
    MessageService& messages = session_.messages();
    QString libraryName;
    QString functionName;
    if (!GestisciFunzioneEsterna(chiamata.numero, libraryName, functionName))
        return std::nullopt;
    // Only a plain file name, and only from the program's own folders.
    const QString path = librerie::percorsoFile(libraryName);
    LibreriaCaricata libreria(path);
    if (!libreria.caricata()) {
        messages.error(QStringLiteral("Non trovato il file ") + libraryName);
        return std::nullopt;
    }
    std::optional<QString> result;
    void* function = libreria.simbolo(functionName.toLatin1().constData());
    if (!function) {
        messages.error(QStringLiteral("Non trovata funzione %1 nel file %2").arg(functionName, libraryName));
    } else {
        // One byte beyond the listed size for the terminator: an account of
        // 11 characters fits whole even where the listed buffer has 11.
        std::vector<char> buffer(static_cast<size_t>(chiamata.dimensione) + 1, '\0');
        const QByteArray input = bytes(ingresso).left(chiamata.dimensione);
        std::copy(input.begin(), input.end(), buffer.begin());
        const QString subject = QString::fromUtf8(chiamata.soggetto);
        try {
            // the function may fill the whole buffer without a terminator
            const int written = std::min(call(function, buffer.data()), chiamata.dimensione);
            result = written > 0 ? win1252::decode(buffer.data(), written) : QString();
        } catch (const std::exception& error) {
            messages.error(QStringLiteral("Errore nell'accesso alla DLL esterna per ") + subject + QStringLiteral("\n\n") +
                           QString::fromLocal8Bit(error.what()));
        } catch (...) {
            messages.error(QStringLiteral("Errore nell'accesso alla DLL esterna per ") + subject);
        }
    }
    if (libreria.libera())
        messages.error(QStringLiteral("Errore interno nella DLL esterna per ") + QString::fromUtf8(chiamata.soggettoRilascio));
    return result;
}

// The current code goes in through the buffer and the chosen one comes back in the same place. An
// empty result covers both a failed call and an empty answer, so the caller cannot tell them
// apart.
QString TDataModulePraxet::RicercaPagamentEst(const QString& attuale)
{
    const int user = session_.GetNumUser();
    return chiama({5, 11, "le ricerche pagamenti", "le ricerche pagamenti"}, attuale, [user](void* f, char* buffer) {
               // Nothing checks the cast: the function named in the row must really have this
               // signature.
               return reinterpret_cast<Ricerca>(f)(user, buffer);
           })
        .value_or(QString());
}

QString TDataModulePraxet::DecodificaDescrizionePagamentEst(const QString& codice)
{
    const int user = session_.GetNumUser();
    const QByteArray code = bytes(codice);
    // The code travels as a separate argument here, and the buffer, preloaded with a fixed word,
    // only receives the description. Capturing code by reference works because chiama runs the
    // lambda before it returns.
    return chiama({6, 31, "la decodifica descrizione pagamenti", "la decodifica descrizione pagamenti"},
                  QStringLiteral("Descrizione"),
                  [user, &code](void* f, char* buffer) { return reinterpret_cast<Decodifica>(f)(user, code.constData(), buffer); })
        .value_or(QString());
}

QString TDataModulePraxet::RicercaPContiEst(const QString& attuale)
{
    const int user = session_.GetNumUser();
    return chiama({7, 12, "le ricerche conti", "le ricerche conti"}, attuale,
                  [user](void* f, char* buffer) { return reinterpret_cast<Ricerca>(f)(user, buffer); })
        .value_or(QString());
}

QString TDataModulePraxet::DecodificaDescrizionePContiEst(const QString& codice)
{
    const int user = session_.GetNumUser();
    const QByteArray code = bytes(codice);
    return chiama({8, 31, "la decodifica descrizione conti", "la decodifica descrizione conti"}, QStringLiteral("Descrizione"),
                  [user, &code](void* f, char* buffer) { return reinterpret_cast<Decodifica>(f)(user, code.constData(), buffer); })
        .value_or(QString());
}

// Customers and suppliers share row 9, so one outside function serves both; the last argument, "C"
// here and "F" in ImpostaPContiForEst, tells it which kind of subject the code belongs to.
QString TDataModulePraxet::ImpostaPContiCliEst(const QString& conto, const QString& codiceCliente)
{
    const int user = session_.GetNumUser();
    const QByteArray code = bytes(codiceCliente);
    // the freeing failure of this function speaks of normalising, as it always has
    return chiama({9, 12, "l' assegnazione dei conti", "la normalizzazione dei conti"}, conto,
                  [user, &code](void* f, char* buffer) { return reinterpret_cast<Proponi>(f)(user, buffer, code.constData(), "C"); })
        .value_or(QString());
}

QString TDataModulePraxet::ImpostaPContiForEst(const QString& conto, const QString& codiceFornitore)
{
    const int user = session_.GetNumUser();
    const QByteArray code = bytes(codiceFornitore);
    return chiama({9, 12, "l' assegnazione dei conti", "la normalizzazione dei conti"}, conto,
                  [user, &code](void* f, char* buffer) { return reinterpret_cast<Proponi>(f)(user, buffer, code.constData(), "F"); })
        .value_or(QString());
}

// The account is rewritten in place in the buffer, so the signature of the searches fits this call
// too.
QString TDataModulePraxet::NormalizzaPContiEst(const QString& conto)
{
    const int user = session_.GetNumUser();
    return chiama({10, 12, "la normalizzazione dei conti", "la normalizzazione dei conti"}, conto,
                  [user](void* f, char* buffer) { return reinterpret_cast<Ricerca>(f)(user, buffer); })
        .value_or(QString());
}

bool TDataModulePraxet::VerificaDelPContiCliEst(const QString& conto)
{
    const int user = session_.GetNumUser();
    // a non-zero answer allows the deletion
    return chiama({27, 11, "la verifica del conto cliente", "la verifica del conto cliente"}, conto,
                  [user](void* f, char* buffer) { return reinterpret_cast<Verifica>(f)(user, buffer, "C") != 0 ? 1 : 0; })
               .value_or(QString())
               .size()
        > 0;
}

bool TDataModulePraxet::VerificaDelPContiForEst(const QString& conto)
{
    const int user = session_.GetNumUser();
    return chiama({27, 11, "la verifica del conto fornitore", "la verifica del conto fornitore"}, conto,
                  [user](void* f, char* buffer) { return reinterpret_cast<Verifica>(f)(user, buffer, "F") != 0 ? 1 : 0; })
               .value_or(QString())
               .size()
        > 0;
}
