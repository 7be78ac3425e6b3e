#pragma once

#include <cstdint>
#include <optional>

#include <QDate>
#include <QString>

// What the operator typed in a date or number field, read the one way the
// module's windows accept: dates as dd/mm/yyyy, d/m/yyyy, dd/mm/yy,
// ddmmyyyy or ddmmyy ("." and "-" for "/"; a two-digit year from 50 is of
// the 1900s), numbers with a decimal comma or point and no thousands
// separator.
std::optional<QDate> leggiData(const QString& testo);
// A date as a date field takes it when the operator leaves it: a whole date
// as leggiData reads it, or a day alone ("5", "05/") of the month and year
// of oggi, or a day and month ("5/3", "0503") of its year. Nothing for an
// impossible date (31/02, month 13).
std::optional<QDate> leggiDataDigitata(const QString& testo, const QDate& oggi);
std::optional<double> leggiDecimale(const QString& testo);
// A whole number (a code of a numeric column), blanks around allowed.
std::optional<int64_t> leggiIntero(const QString& testo);
// An amount as a window shows it ("1.234,50"): thousands points dropped.
std::optional<double> leggiImporto(const QString& testo);
