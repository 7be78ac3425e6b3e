#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace db {

// A statement text with ":NAME" parameters turned into "?" markers.
// Names are case-insensitive; one name may stand in several places.
struct NamedParameters {
    QString positionalSql;
    QStringList names;              // distinct names, upper case, in order of first use
    std::vector<int> markerToName;  // for each "?" in order, its index in names (-1: a plain "?")

    static NamedParameters parse(const QString& sql);
};

} // namespace db
