#include "session/core/tabxform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "db/catalog.h"
#include "db/database.h"
#include "db/dberror.h"
#include "db/query.h"
#include "db/transaction.h"
#include "schema/archiveschema.h"
#include "session/core/databaselocator.h"
#include "session/core/messageservice.h"
#include "session/core/tabxsettings.h"

namespace {

QString withTrailingSeparator(QString folder)
{
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

} // namespace

TTabXForm::TTabXForm(int mode, SessionEnvironment environment)
    : mode_(mode)
    , baseFolder_(withTrailingSeparator(environment.baseFolder.isEmpty() ? QCoreApplication::applicationDirPath()
                                                                          : environment.baseFolder))
    , messages_(environment.messages ? environment.messages : &MessageService::current())
    , bitmapVerde_(baseFolder_ + QStringLiteral("Grafica/Verde.bmp"))
    , bitmapRosso_(baseFolder_ + QStringLiteral("Grafica/Rosso.bmp"))
    , archive_(std::make_unique<db::Database>())
    , archiveTransaction_(std::make_unique<db::Transaction>(*archive_, db::TransactionOptions::concurrencyNoWait()))
    , userDatabase_(std::make_unique<db::Database>())
    , userTransaction_(std::make_unique<db::Transaction>(*userDatabase_, db::TransactionOptions::concurrencyWait()))
    , attesaSeInUsoMs_(environment.attesaSeInUsoMs)
{
    const QString userFolder = baseFolder_ + QStringLiteral("user/");
    QDir().mkpath(userFolder);
    DatabaseLocator locator(*messages_);
    locator.setAttesaSeInUso(attesaSeInUsoMs_);
    if (!locator.ApriDatabaseDaIni(*userDatabase_, userFolder, QStringLiteral("user.fdb"))) {
        messages_->error(QStringLiteral("Errore inizializzazione database utenti"));
        return;
    }
    try {
        schema::applyUserSchema(*userDatabase_);
    } catch (const db::DbError&) {
        messages_->error(QStringLiteral("Errore inizializzazione database utenti"));
    }
    ensureTabScript();
}

TTabXForm::~TTabXForm()
{
    // transactions end before their attachments
    archiveTransaction_.reset();
    userTransaction_.reset();
}

void TTabXForm::ensureTabScript()
{
    try {
        userTransaction_->restart();
        if (db::catalog::relationExists(*userTransaction_, QStringLiteral("TABSCRIPT")))
            return;
        db::Query::executeImmediate(
            *userTransaction_,
            QStringLiteral("CREATE TABLE TABSCRIPT (PROGETTO VARCHAR(15) NOT NULL, SCRIPTFORM VARCHAR(15) NOT NULL, "
                           "CONTESTO SMALLINT NOT NULL, UTENTE VARCHAR(15) NOT NULL, DESCRIZIONESITUAZIONE BLOB, "
                           "SCRIPT BLOB, MODIFICATODAUTENTE SMALLINT, DATAULTIMAMODIFICA DATE, STATUS SMALLINT, "
                           "CONSTRAINT YVOTAB_CHIAVEPRIMARIA PRIMARY KEY (PROGETTO, SCRIPTFORM, CONTESTO, UTENTE))"));
        userTransaction_->commit();
    } catch (const db::DbError&) {
        // another program of the machine, sharing the user database, may
        // have made it in the meantime
        try {
            userTransaction_->restart();
            if (db::catalog::relationExists(*userTransaction_, QStringLiteral("TABSCRIPT")))
                return;
        } catch (const db::DbError&) {
        }
        messages_->error(QStringLiteral("Errore interno di CREATE: impossibile creare la tabella TABSCRIPT"));
    }
}

bool TTabXForm::SetUserPerNum(int user)
{
    user_ = user;
    userName_.clear();
    password_.clear();
    ditta_.clear();
    if (!userDatabase_->isConnected())
        return false;
    userTransaction_->restart();
    userName_ = db::Query::selectValue(*userTransaction_, QStringLiteral("SELECT NOMEUTENTE FROM UTENTI WHERE CODICE = :C"),
                                       {{QStringLiteral("C"), QString::number(user)}})
                    .toString();
    password_ = db::Query::selectValue(*userTransaction_,
                                       QStringLiteral("SELECT FIRST 1 PWDUTENTE FROM UTENTI WHERE NOMEUTENTE = :N"),
                                       {{QStringLiteral("N"), userName_}})
                    .toString();
    userTransaction_->restart();
    ditta_ = db::Query::selectValue(*userTransaction_, QStringLiteral("SELECT FIRST 1 DITTA FROM UTENTI WHERE NOMEUTENTE = :N"),
                                    {{QStringLiteral("N"), userName_}})
                 .toString();
    return false;
}

QString TTabXForm::CaricaParametro(const QString& name)
{
    userTransaction_->ensureStarted();
    return db::Query::selectValue(*userTransaction_,
                                  QStringLiteral("SELECT FIRST 1 VALORE FROM TABZENTREL WHERE UTENTE = :U "
                                                 "AND INTESTAZIONE = :I AND PARAMETRO = :P"),
                                  {{QStringLiteral("U"), QString::number(user_)},
                                   {QStringLiteral("I"), ditta_},
                                   {QStringLiteral("P"), name}})
        .toString();
}

void TTabXForm::ScriviParametroZentrel(const QString& heading, const QString& name, const QString& value)
{
    db::Transaction& transaction = *userTransaction_;
    const QString user = QString::number(user_);
    transaction.restart();
    const bool exists = db::Query::selectValue(transaction,
                                               QStringLiteral("SELECT COUNT(*) FROM TABZENTREL WHERE UTENTE = :U "
                                                              "AND INTESTAZIONE = :I AND PARAMETRO = :P"),
                                               {{QStringLiteral("U"), user}, {QStringLiteral("I"), heading}, {QStringLiteral("P"), name}})
                            .toLongLong()
        > 0;
    try {
        if (!exists) {
            const int64_t next = db::Query::selectValue(transaction,
                                                        QStringLiteral("SELECT COALESCE(MAX(PROGRESSIVO), 0) + 1 "
                                                                       "FROM TABZENTREL WHERE UTENTE = :U"),
                                                        {{QStringLiteral("U"), user}})
                                     .toLongLong();
            db::Query::exec(transaction,
                            QStringLiteral("INSERT INTO TABZENTREL (UTENTE, INTESTAZIONE, PARAMETRO, VALORE, PROGRESSIVO) "
                                           "VALUES (:U, :I, :P, :V, :N)"),
                            {{QStringLiteral("U"), user}, {QStringLiteral("I"), heading}, {QStringLiteral("P"), name},
                             {QStringLiteral("V"), db::textOrNull(value)}, {QStringLiteral("N"), next}});
        } else {
            db::Query::exec(transaction,
                            QStringLiteral("UPDATE TABZENTREL SET VALORE = :V WHERE UTENTE = :U "
                                           "AND INTESTAZIONE = :I AND PARAMETRO = :P"),
                            {{QStringLiteral("U"), user}, {QStringLiteral("I"), heading}, {QStringLiteral("P"), name},
                             {QStringLiteral("V"), db::textOrNull(value)}});
        }
        transaction.commit();
    } catch (const db::DbError&) {
        if (transaction.isActive())
            transaction.rollback();
        messages_->error(exists ? QStringLiteral("Errore interno di UPDATE: impossibile aggiornare la tabella dei parametri")
                                : QStringLiteral("Errore interno di INSERT: impossibile aggiornare la tabella dei parametri"));
        return;
    }

    try {
        transaction.start();
        db::Query rows(transaction, QStringLiteral("SELECT INTESTAZIONE, PARAMETRO, VALORE FROM TABZENTREL "
                                                   "WHERE UTENTE = :U AND INTESTAZIONE IS NOT NULL "
                                                   "ORDER BY INTESTAZIONE, PROGRESSIVO, UTENTE"));
        rows.setParam(QStringLiteral("U"), user);
        rows.execute();
        QString text;
        QString lastHeading;
        bool first = true;
        while (rows.next()) {
            const QString rowHeading = rows.field(0).asString();
            if (first || rowHeading != lastHeading)
                text += u'[' + rowHeading + QStringLiteral("]\n");
            first = false;
            lastHeading = rowHeading;
            text += rows.field(1).asString() + u'=' + rows.field(2).asString() + u'\n';
        }
        db::Query::exec(transaction, QStringLiteral("UPDATE UTENTI SET ZENTREL = :Z WHERE CODICE = :C"),
                        {{QStringLiteral("Z"), db::textOrNull(text)}, {QStringLiteral("C"), user}});
        transaction.commit();
    } catch (const db::DbError&) {
        if (transaction.isActive())
            transaction.rollback();
        messages_->error(QStringLiteral("Errore interno di UPDATE: impossibile aggiornare i parametri zentrel dell'utente"));
    }
}

void TTabXForm::Inserisci(const QString& tipo, const QString& nome, const QString& utente, const QString& livello2,
                          const QString& livello1, const QString& memo, const QString& data, const QString& testo,
                          const QString& numero)
{
    memTabX_.Inserisci(tipo, nome, utente, livello2, livello1, memo, data, testo, numero);
}

QString TTabXForm::GetV(const QString& name) const
{
    return memTabX_.GetV(name);
}

void TTabXForm::ConnettiDatabase1(const QString& name)
{
    if (archiveTransaction_->isActive()) {
        try {
            archiveTransaction_->rollback();
        } catch (const db::DbError&) {
        }
    }
    const QString path = GetV(name);
    const auto [folder, file] = DatabaseLocator::splitPath(path);
    DatabaseLocator locator(*messages_);
    locator.setAttesaSeInUso(attesaSeInUsoMs_);
    // Without a path there is no archive to open: never create one in
    // whatever folder the program happens to run from.
    archivioInUso_ = false;
    if (path.trimmed().isEmpty() || !locator.ApriDatabaseDaIni(*archive_, folder, file)) {
        // an archive held by another program has had its one clear message
        archivioInUso_ = locator.archivioInUso();
        if (!archivioInUso_)
            messages_->error(QStringLiteral("Errore apertura archivio"));
        return;
    }
    archiveTransaction_->start();
}

bool TTabXForm::PreparaArchivio()
{
    const std::pair<const char*, const char*> parameters[] = {
        {"Archivio", "Archivio"}, {"Directory bin", "BinDir"}, {"Directory tabelle temporanee", "TabTempDir"}};
    for (const auto& [parameter, name] : parameters) {
        // a value the caller already gave (an archive named on the command line) is kept
        if (memTabX_.contains(QString::fromLatin1(name)) || !userDatabase_->isConnected())
            continue;
        Inserisci(QStringLiteral("SFT"), QString::fromLatin1(name), QString::number(user_), {}, {}, {}, {},
                  CaricaParametro(QString::fromLatin1(parameter)), {});
    }
    if (archive_->isConnected())
        return true;
    const QString path = GetV(QStringLiteral("Archivio"));
    if (path.isEmpty() || !QFile::exists(path)) {
        messages_->warning(QStringLiteral("Attenzione: l'archivio non è stato trovato.\r\nImpossibile procedere"));
        return false;
    }
    ConnettiDatabase1(QStringLiteral("Archivio"));
    return archive_->isConnected();
}

QString TTabXForm::ValoreTabX(const QString& name, bool perUser)
{
    archiveTransaction_->ensureStarted();
    return tabx::valore(*archiveTransaction_, name, perUser ? std::optional<int>(user_) : std::nullopt);
}

bool TTabXForm::SettaValoreTabX(const QString& name, const QString& value, bool perUser)
{
    try {
        archiveTransaction_->ensureStarted();
        tabx::setta(*archiveTransaction_, name, value, perUser ? std::optional<int>(user_) : std::nullopt);
        archiveTransaction_->commitRetaining();
        return true;
    } catch (const db::DbError&) {
        return false;
    }
}

QString TTabXForm::ValoreGeneratore(const QString& generator)
{
    archiveTransaction_->ensureStarted();
    return QString::number(db::catalog::nextGeneratorValue(*archiveTransaction_, generator, 1));
}

bool TTabXForm::ScritturaHandleDiApertura(int idFinestra, qint64 handle)
{
    try {
        userTransaction_->restart();
        db::Query::exec(*userTransaction_, QStringLiteral("UPDATE GOLVLOGFUNZ SET HANDLEFINESTRA = :H WHERE IDFINESTRA = :I"),
                        {{QStringLiteral("H"), QString::number(handle)}, {QStringLiteral("I"), QString::number(idFinestra)}});
        userTransaction_->commitRetaining();
        return true;
    } catch (const db::DbError&) {
        return false;
    }
}

int TTabXForm::ProfiloSicurezzaUtente()
{
    try {
        userTransaction_->restart();
        const QVariant value = db::Query::selectValue(
            *userTransaction_, QStringLiteral("SELECT PROFILOSICUREZZA FROM UTENTI WHERE CODICE = :C"),
            {{QStringLiteral("C"), QString::number(user_)}});
        return value.isValid() ? value.toInt() : 0;
    } catch (const db::DbError&) {
        return 0;
    }
}

QString TTabXForm::captionSuffix() const
{
    return QStringLiteral(" - Utente: ") + userName_ + QStringLiteral(" - Ditta: ") + ditta_;
}
