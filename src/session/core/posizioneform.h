#pragma once

#include <optional>

#include <QRect>

namespace db { class Database; }

// Window position and size per project, situation and user (table STOPOS1).
namespace posizione {

std::optional<QRect> carica(db::Database& archive, int user, int situation, int project);
// Writes only when there is no row yet or the geometry changed; returns
// whether it wrote.
bool salva(db::Database& archive, int user, int situation, int project, const QRect& geometry);

} // namespace posizione
