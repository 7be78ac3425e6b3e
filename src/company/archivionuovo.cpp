#include "company/archivionuovo.h"

#include <optional>

#include "db/database.h"
#include "db/transaction.h"
#include "duedates/core/flussoriba.h"
#include "schema/archiveschema.h"
#include "session/core/tabxsettings.h"

namespace archivio_nuovo {

void crea(db::Database& archivio, const QString& percorso)
{
    schema::createArchive(archivio, percorso);
    db::Transaction t(archivio);
    t.start();
    for (const auto& [nome, valore] : ImpostazioniRiba::perNuovoArchivio())
        tabx::setta(t, nome, valore, std::nullopt);
    t.commit();
}

} // namespace archivio_nuovo
