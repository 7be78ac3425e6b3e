#pragma once

// What every benchmark of the project shares: a stopwatch, the median of
// repeated rounds, and an archive written without a flush at each commit
// (the figures compare two ways of doing the same work, not the disk).
#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

#include <QString>
#include <QtGlobal>

#include "db/database.h"
#include "schema/archiveschema.h"

namespace bench {

inline double seconds(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// How many times its usual sizes a benchmark takes: "bench/run NAME
// --scala 10" (VARTEM_BENCH_SCALA), 1 to 100, 1 when not given.
inline int scala()
{
    return std::clamp(qEnvironmentVariableIntValue("VARTEM_BENCH_SCALA"), 1, 100);
}

// The rounds of a benchmark that repeats a short piece of work: its usual
// count, or VARTEM_BENCH_GIRI when given (more rounds for a profile).
inline int giri(int usuali)
{
    const int dati = qEnvironmentVariableIntValue("VARTEM_BENCH_GIRI");
    return dati > 0 ? dati : usuali;
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

inline void createArchiveWithoutFlush(db::Database& database, const QString& path)
{
    db::ConnectionParams params;
    params.name = path;
    params.forcedWrites = false;
    database.create(params);
    schema::applyArchiveSchema(database);
}

} // namespace bench
