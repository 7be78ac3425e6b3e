#pragma once

#include <memory>

#include <QString>

#include "session/core/memtabx.h"

namespace db {
class Database;
class Transaction;
} // namespace db
class MessageService;

// Where a session lives: the host program's folder (the user database is in
// its "user" folder) and the service that talks to the operator.
struct SessionEnvironment {
    QString baseFolder;                  // empty: the running program's folder
    MessageService* messages = nullptr;  // null: MessageService::current()
    // How long a local database that another program holds is waited for
    // (0: not at all, as a window says it at once).
    int attesaSeInUsoMs = 0;
};

// The session of one call: who is working, the user's parameters, the
// company archive and the user database, and the small services every
// window uses. Never shown; it talks only through the message service.
class TTabXForm {
public:
    explicit TTabXForm(int mode = 0, SessionEnvironment environment = {});
    ~TTabXForm();
    TTabXForm(const TTabXForm&) = delete;
    TTabXForm& operator=(const TTabXForm&) = delete;

    bool SetUserPerNum(int user);
    int GetNumUser() const { return user_; }
    QString GetNomeUser() const { return userName_; }
    const QString& ditta() const { return ditta_; }

    QString CaricaParametro(const QString& name);
    void ScriviParametroZentrel(const QString& heading, const QString& name, const QString& value);

    void Inserisci(const QString& tipo, const QString& nome, const QString& utente, const QString& livello2,
                   const QString& livello1, const QString& memo, const QString& data, const QString& testo,
                   const QString& numero);
    QString GetV(const QString& name) const;
    MemTabX& memTabX() { return memTabX_; }

    // Opens IBDatabase1 on the path held in MemTabX under that name.
    void ConnettiDatabase1(const QString& name);
    // after a failed ConnettiDatabase1: the archive was held by another program (told already)
    bool archivioInUso() const { return archivioInUso_; }

    // What the accounting and due-date data modules need before they work:
    // "Archivio", "BinDir" and "TabTempDir" in MemTabX (each loaded from the
    // user's parameters when missing) and the archive connected when its
    // file exists, else the warning that it was not found. True when the
    // archive is connected.
    bool PreparaArchivio();

    QString ValoreTabX(const QString& name, bool perUser);
    bool SettaValoreTabX(const QString& name, const QString& value, bool perUser);
    QString ValoreGeneratore(const QString& generator);
    bool ScritturaHandleDiApertura(int idFinestra, qint64 handle);
    int ProfiloSicurezzaUtente();

    db::Database& IBDatabase1() { return *archive_; }
    db::Transaction& IBTransaction1() { return *archiveTransaction_; }
    db::Database& IBDatabaseUser() { return *userDatabase_; }
    db::Transaction& TransazioneUser() { return *userTransaction_; }

    MessageService& messages() const { return *messages_; }
    const QString& baseFolder() const { return baseFolder_; }
    const QString& bitmapVerde() const { return bitmapVerde_; }
    const QString& bitmapRosso() const { return bitmapRosso_; }
    // The caption every window shows after its title.
    QString captionSuffix() const;

private:
    void ensureTabScript();

    int mode_;
    QString baseFolder_;
    MessageService* messages_;
    QString bitmapVerde_;
    QString bitmapRosso_;
    int user_ = 0;
    QString userName_;
    QString password_;
    QString ditta_;
    MemTabX memTabX_;
    std::unique_ptr<db::Database> archive_;
    std::unique_ptr<db::Transaction> archiveTransaction_;
    std::unique_ptr<db::Database> userDatabase_;
    std::unique_ptr<db::Transaction> userTransaction_;
    int attesaSeInUsoMs_ = 0;
    bool archivioInUso_ = false;
};
