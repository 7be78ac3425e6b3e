#pragma once

#include <QString>

namespace db { class Database; }

// A company's new archive: the module's tables and the settings a new
// company starts with (those whose old defaults existing archives keep,
// such as the bank file's standard layout).
namespace archivio_nuovo {

void crea(db::Database& archivio, const QString& percorso);

} // namespace archivio_nuovo
