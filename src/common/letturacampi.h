#pragma once

#include <cstdint>
#include <optional>

#include <QDate>
#include <QString>

// What the operator typed in a date or number field, read the one way the
// module's windows accept: dates as dd/MM/yyyy (days, months and two-digit
// years may be short), numbers with a decimal comma or point and no
// thousands separator.
std::optional<QDate> leggiData(const QString& testo);
std::optional<double> leggiDecimale(const QString& testo);
// A whole number (a code of a numeric column), blanks around allowed.
std::optional<int64_t> leggiIntero(const QString& testo);
// An amount as a window shows it ("1.234,50"): thousands points dropped.
std::optional<double> leggiImporto(const QString& testo);
