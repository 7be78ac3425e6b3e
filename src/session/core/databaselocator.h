#pragma once

#include <optional>

#include <QString>

namespace db {
class Database;
struct ConnectionParams;
} // namespace db
class MessageService;

// Opens a database the way the suite finds it: "dati.ini" beside the file,
// a server with an alias, a path on the server, network folders, and,
// when all else fails, the question of which computer holds the database.
class DatabaseLocator {
public:
    // The attach and create calls and the reading of "dati.ini",
    // replaceable where no real server or network share exists.
    class Connector {
    public:
        virtual ~Connector() = default;
        virtual void connect(db::Database& database, const db::ConnectionParams& params);
        virtual void create(db::Database& database, const db::ConnectionParams& params);
        // The path of the "dati.ini" that configures a database folder.
        virtual QString configurationPath(const QString& folder) const;
    };

    struct NetworkFolder {
        QString folder;
        bool namedShare = false;
        bool stop = false;
    };

    struct ServerAndDrive {
        QString server;
        QString drive;
    };

    explicit DatabaseLocator(MessageService& messages, Connector* connector = nullptr);

    // How long to wait for a local file that another program holds before
    // saying so (a command is short: the next one waits its turn).
    void setAttesaSeInUso(int millisecondi) { attesaSeInUso_ = millisecondi; }

    // folder ends with a path separator; file empty means "archivio.fdb".
    bool ApriDatabaseDaIni(db::Database& database, const QString& folder, const QString& file,
                           const QString& password = {}, const QString& user = {});
    bool ConnettiOCreaDatabase(db::Database& database, const QString& path, const QString& server,
                               const QString& password, const QString& user, const QString& drive);
    ServerAndDrive ChiediServerDatabase(const QString& iniFolder);
    NetworkFolder ConvertiPercorsoRete(const QString& folder, const QString& serverPath);

    static bool isNetworkFolder(const QString& folder);
    // Splits a full path into its folder (with the separator) and file name.
    static std::pair<QString, QString> splitPath(const QString& path);

    // The last attempt found the archive held by another program (and
    // said so): there is nothing else to try.
    bool archivioInUso() const { return inUso_; }

private:
    int attesaSeInUso_ = 0;
    MessageService& messages_;
    bool inUso_ = false;
    Connector* connector_;
};
