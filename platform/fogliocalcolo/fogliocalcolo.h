#pragma once

#include <optional>
#include <set>

#include <QString>

// The spreadsheet writer of the platform's export libraries: a text file
// of separated values into a real .xlsx workbook, numbers as numbers
// (decimal comma), dates (dd/mm/yyyy) as dates, the rest as text, the first
// line in bold, columns as wide as their longest value. Amounts (the number
// columns whose values have one or two decimals) show two decimals and the
// thousands separator ("#,##0.00"), staying numbers.
namespace foglio_calcolo {

// colonneNumeriche: the zero-based columns written as numbers (null: every
// number-looking cell); massimoRighe: the lines written at most, heading
// included (0: all). 1 when the workbook was written (beside the target,
// then renamed), 0 otherwise.
// "0;2;5;": the zero-based numeric columns; nothing when a part is not one.
std::optional<std::set<int>> colonneNumeriche(const QString& elenco);

int converti(const QString& fileCsv, const QString& fileXls, const QString& separatore, const std::set<int>* colonneNumeriche,
             long massimoRighe = 0);

} // namespace foglio_calcolo
