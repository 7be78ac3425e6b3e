/*
 * Turns separated text into a workbook in two passes over the same file. The first pass looks at
 * the decimals of the number cells to find the columns of amounts; the second writes the cells as
 * numbers, dates or text and gathers the column widths. Both passes split lines with the same
 * helper and stop at the same row limit, so they see the same rows. The result is built under a
 * temporary name and takes the target name only when it is complete.
 */
#include "fogliocalcolo/fogliocalcolo.h"

#include <algorithm>
#include <map>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <xlsxwriter.h>

namespace foglio_calcolo {

namespace {

// Accepts a decimal comma and an optional exponent, but no thousands separator: 1220,50 gives
// 1220.5, while 1.220,50 is refused and ends up as text. The value is set only when the pattern
// matches.
bool numero(const QString& cella, double& valore)
{
    static const QRegularExpression forma(QStringLiteral("^-?\\d+(,\\d+)?([eE][-+]?\\d+)?$"));
    if (!forma.match(cella).hasMatch())
        return false;
    bool ok = false;
    valore = QString(cella).replace(u',', u'.').toDouble(&ok);
    return ok;
}

// Digits after the decimal comma of a number cell's text.
int decimali(const QString& cella)
{
    const qsizetype virgola = cella.indexOf(u',');
    if (virgola < 0)
        return 0;
    // Stops at the first character that is not a digit, so an exponent is not counted: 1,5e3 has
    // one decimal, 12,50 has two.
    qsizetype fine = virgola + 1;
    while (fine < cella.size() && cella[fine].isDigit())
        ++fine;
    return static_cast<int>(fine - virgola - 1);
}

// Splits at every separator, with no special meaning for quotes. A blank line in the middle gives
// one empty cell and still counts as a row.
QStringList celleDellaRiga(QFile& ingresso, const QString& separatore, bool& fine)
{
    QByteArray byte = ingresso.readLine();
    while (byte.endsWith('\n') || byte.endsWith('\r'))
        byte.chop(1);
    // Set only for an empty line with nothing after it, so a trailing blank line does not become a
    // row.
    fine = byte.isEmpty() && ingresso.atEnd();
    return QString::fromUtf8(byte).split(separatore);
}

// The columns of amounts: number columns whose values have one or two
// decimals (a whole amount among them shows its decimals too); integers
// (keys, numbers) and values with more decimals keep the general format.
std::set<int> colonneDiImporti(QFile& ingresso, const QString& separatore, const std::set<int>* colonneNumeriche, long massimoRighe)
{
    std::map<int, int> massimiDecimali;
    long riga = 0;
    while (!ingresso.atEnd() && (massimoRighe <= 0 || riga < massimoRighe)) {
        bool fine = false;
        const QStringList celle = celleDellaRiga(ingresso, separatore, fine);
        if (fine)
            break;
        // Row 0 holds the headings and is left out, so a heading made of digits has no say in the
        // format.
        for (int c = 0; riga > 0 && c < celle.size(); ++c) {
            double valore = 0;
            if ((!colonneNumeriche || colonneNumeriche->count(c) > 0) && numero(celle[c], valore)) {
                int& massimo = massimiDecimali[c];
                massimo = std::max(massimo, decimali(celle[c]));
            }
        }
        ++riga;
    }
    std::set<int> importi;
    for (const auto& [colonna, massimo] : massimiDecimali) {
        // The largest count decides for the whole column: 10, 12,5 and 3 give 1, so it is an
        // amount column, but a single 1,234 raises the count to 3 and the column stays general.
        if (massimo >= 1 && massimo <= 2)
            importi.insert(colonna);
    }
    return importi;
}

} // namespace

// An empty list gives an empty set, meaning no numeric columns, whereas one bad or negative entry
// rejects the whole list with nullopt. Duplicates collapse in the set.
std::optional<std::set<int>> colonneNumeriche(const QString& elenco)
{
    std::set<int> colonne;
    for (const QString& pezzo : elenco.split(u';', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int c = pezzo.trimmed().toInt(&ok);
        if (!ok || c < 0)
            return std::nullopt;
        colonne.insert(c);
    }
    return colonne;
}

// Returns 1 on success and 0 on failure. A null colonneNumeriche lets every column be tried as
// numbers, which differs from an empty set. A limit of zero or less means no limit; otherwise the
// heading row counts towards it, so 65,536 leaves room for 65,535 data rows, and further rows are
// dropped while the result is still 1.
int converti(const QString& fileCsv, const QString& fileXls, const QString& separatore, const std::set<int>* colonneNumeriche,
             long massimoRighe)
{
    if (separatore.isEmpty() || fileXls.isEmpty())
        return 0;
    QFile ingresso(fileCsv);
    if (!ingresso.open(QIODevice::ReadOnly))
        return 0;
    const std::set<int> importi = colonneDiImporti(ingresso, separatore, colonneNumeriche, massimoRighe);
    // The first pass has consumed the file, so the second must start again from the beginning.
    if (!ingresso.seek(0))
        return 0;
    // written beside the target, renamed at the end
    const QString temporaneo = fileXls + QStringLiteral(".tmp");
    lxw_workbook* cartella = workbook_new(QFile::encodeName(temporaneo).constData());
    if (!cartella)
        return 0;
    lxw_worksheet* foglio = workbook_add_worksheet(cartella, nullptr);
    lxw_format* grassetto = workbook_add_format(cartella);
    format_set_bold(grassetto);
    lxw_format* formatoData = workbook_add_format(cartella);
    format_set_num_format(formatoData, "dd/mm/yyyy");
    lxw_format* formatoNumero = workbook_add_format(cartella);
    format_set_num_format(formatoNumero, "General");
    lxw_format* formatoImporto = workbook_add_format(cartella);
    format_set_num_format(formatoImporto, "#,##0.00");
    std::vector<int> larghezze;
    lxw_row_t riga = 0;
    static const QRegularExpression formaData(QStringLiteral("^(\\d{2})/(\\d{2})/(\\d{4})$"));
    while (!ingresso.atEnd() && (massimoRighe <= 0 || static_cast<long>(riga) < massimoRighe)) {
        bool fine = false;
        const QStringList celle = celleDellaRiga(ingresso, separatore, fine);
        if (fine)
            break;
        for (int c = 0; c < celle.size(); ++c) {
            const QString& cella = celle[c];
            if (static_cast<int>(larghezze.size()) <= c)
                larghezze.resize(static_cast<size_t>(c) + 1, 8);
            // Width is the text length plus 2, kept between 8 and 60: 3 characters give 8, 20 give
            // 22 and 100 give 60. It is updated before empty cells are skipped, so the vector
            // covers those columns too.
            larghezze[static_cast<size_t>(c)] = std::max(larghezze[static_cast<size_t>(c)], std::min<int>(static_cast<int>(cella.size()) + 2, 60));
            if (cella.isEmpty())
                continue;
            const auto colonna = static_cast<lxw_col_t>(c);
            if (riga == 0) {
                worksheet_write_string(foglio, riga, colonna, cella.toUtf8().constData(), grassetto);
                continue;
            }
            double valore = 0;
            const bool numerica = colonneNumeriche ? colonneNumeriche->count(c) > 0 : true;
            // The pattern checks only the shape; QDate then checks the calendar, so 31/02/2026
            // stays text. A date cannot be taken for a number, because the number pattern allows
            // no slash.
            const QRegularExpressionMatch data = formaData.match(cella);
            if (numerica && numero(cella, valore)) {
                worksheet_write_number(foglio, riga, colonna, valore, importi.count(c) > 0 ? formatoImporto : formatoNumero);
            } else if (data.hasMatch() && QDate(data.captured(3).toInt(), data.captured(2).toInt(), data.captured(1).toInt()).isValid()) {
                lxw_datetime quando = {data.captured(3).toInt(), data.captured(2).toInt(), data.captured(1).toInt(), 0, 0, 0};
                worksheet_write_datetime(foglio, riga, colonna, &quando, formatoData);
            } else {
                worksheet_write_string(foglio, riga, colonna, cella.toUtf8().constData(), nullptr);
            }
        }
        ++riga;
    }
    for (size_t c = 0; c < larghezze.size(); ++c)
        worksheet_set_column(foglio, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), larghezze[c], nullptr);
    // libxlsxwriter assembles the file when the workbook is closed, so write errors show up here.
    // Closing also frees the workbook with its sheet and formats, which must not be used
    // afterwards.
    if (workbook_close(cartella) != LXW_NO_ERROR) {
        QFile::remove(temporaneo);
        return 0;
    }
    // QFile::rename does not overwrite an existing file, so the old target has to go first.
    QFile::remove(fileXls);
    if (!QFile::rename(temporaneo, fileXls)) {
        QFile::remove(temporaneo);
        return 0;
    }
    return 1;
}

} // namespace foglio_calcolo
