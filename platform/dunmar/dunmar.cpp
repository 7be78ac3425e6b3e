// libDunmar.so: the suite's export library as far as the query window
// calls it: the result written as ";"-separated text (UTF-8) into a
// spreadsheet, numbers as numbers and dates as dates. Both exports write
// an Office Open XML workbook: ExportXlsXAnsi up to 1,048,576 lines,
// ExportXlsAnsi up to the 65,536 lines of the older format, for the
// programs that take the file by its ".xls" name.
#include <set>

#include <QString>
#include <QStringList>

#include "fogliocalcolo/fogliocalcolo.h"

namespace {

constexpr long kRigheXls = 65536;
constexpr long kRigheXlsx = 1048576;

int esporta(const char* fileCsv, const char* fileXls, const char* separatore, const char* colonneNumeriche, long massimo)
{
    try {
        auto testo = [](const char* c) { return c ? QString::fromUtf8(c) : QString(); };
        const std::optional<std::set<int>> colonne = foglio_calcolo::colonneNumeriche(testo(colonneNumeriche));
        if (!colonne)
            return 0;
        return foglio_calcolo::converti(testo(fileCsv), testo(fileXls), testo(separatore), &*colonne, massimo);
    } catch (...) {
        return 0;
    }
}

} // namespace

// CSV file, spreadsheet file, separator, the zero-based numeric columns as
// "0;2;5;"; 1 when the workbook was written.
extern "C" __attribute__((visibility("default"))) int ExportXlsAnsi(const char* fileCsv, const char* fileXls, const char* separatore,
                                                                   const char* colonneNumeriche)
{
    return esporta(fileCsv, fileXls, separatore, colonneNumeriche, kRigheXls);
}

extern "C" __attribute__((visibility("default"))) int ExportXlsXAnsi(const char* fileCsv, const char* fileXlsx, const char* separatore,
                                                                    const char* colonneNumeriche)
{
    return esporta(fileCsv, fileXlsx, separatore, colonneNumeriche, kRigheXlsx);
}
