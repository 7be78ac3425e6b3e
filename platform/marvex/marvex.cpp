// libMarvex.so: the suite's spreadsheet converter as far as the module
// calls it: a ";"-separated text file into a real .xlsx workbook.
#include <set>

#include <QString>
#include <QStringList>

#include "fogliocalcolo/fogliocalcolo.h"

namespace {

QString testo(const char* c)
{
    return c ? QString::fromUtf8(c) : QString();
}

} // namespace

// CSV file, spreadsheet file, separator, the zero-based numeric columns as
// "0;2;5;" (UTF-8 paths and texts); 1 when the workbook was written.
extern "C" __attribute__((visibility("default"))) int CSVToXLSNum(const char* fileCsv, const char* fileXls, const char* separatore,
                                                                 const char* colonneNumeriche)
{
    try {
        const std::optional<std::set<int>> colonne = foglio_calcolo::colonneNumeriche(testo(colonneNumeriche));
        if (!colonne)
            return 0;
        return foglio_calcolo::converti(testo(fileCsv), testo(fileXls), testo(separatore), &*colonne);
    } catch (...) {
        return 0;
    }
}

// The same with every number-looking cell written as a number.
extern "C" __attribute__((visibility("default"))) int CSVToXLS(const char* fileCsv, const char* fileXls, const char* separatore)
{
    try {
        return foglio_calcolo::converti(testo(fileCsv), testo(fileXls), testo(separatore), nullptr);
    } catch (...) {
        return 0;
    }
}
