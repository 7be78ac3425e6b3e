#pragma once

#include <optional>
#include <utility>
#include <vector>

#include <QString>
#include <QStringList>

#include "db/query.h"

// The filter of a lookup request, "SELECT col FROM table WHERE ...", read
// as the module's own requests write it: one column of one table, and a
// condition that compares column expressions (a column, or a function of
// one such as COALESCE(NSBANCA,0)) with literals, joined by AND, OR, NOT
// and parentheses. The statement run is rebuilt from what was read, every
// literal bound as a parameter: a filter can select rows and nothing more.
struct FiltroLookup {
    QString colonna;      // the selected column
    QString tabella;
    QString condizione;   // rebuilt text with :FILTRO1.. parameters; empty when none
    QStringList colonneUsate;  // every column the condition names
    std::vector<std::pair<QString, db::ParamValue>> parametri;
};

// Nothing when the text is not of that form; `motivo` then says why.
std::optional<FiltroLookup> leggiFiltroLookup(const QString& testo, QString& motivo);
