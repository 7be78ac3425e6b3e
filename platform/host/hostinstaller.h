#pragma once

#include <QString>

// First-run installation of the host: the user database with its user,
// the demo archive and the user's parameters that point to it.
struct HostInstallation {
    QString cartella;       // host folder
    QString archivio;       // demo archive path
    int utente = 1;
    QString ditta;
};

namespace hostinstaller {

constexpr const char* kDitta = "Demo Distribuzione S.r.l.";

bool installato(const QString& cartella);
// Creates what is missing; returns the installation, or throws
// db::DbError with the database's message.
HostInstallation installa(const QString& cartella, int clientiDemo = 200);

} // namespace hostinstaller
