// libMarvex.so: the suite's spreadsheet converter as far as the module
// calls it: a ";"-separated text file into a real .xlsx workbook, numbers as
// numbers (decimal comma), dates as dates, the rest as text, the first line
// in bold, columns as wide as their longest value.
#include <algorithm>
#include <set>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <xlsxwriter.h>

namespace {

QString testo(const char* c)
{
    return c ? QString::fromUtf8(c) : QString();
}

bool numero(const QString& cella, double& valore)
{
    static const QRegularExpression forma(QStringLiteral("^-?\\d+(,\\d+)?([eE][-+]?\\d+)?$"));
    if (!forma.match(cella).hasMatch())
        return false;
    bool ok = false;
    valore = QString(cella).replace(u',', u'.').toDouble(&ok);
    return ok;
}

int converti(const QString& fileCsv, const QString& fileXls, const QString& separatore, const std::set<int>* colonneNumeriche)
{
    if (separatore.isEmpty() || fileXls.isEmpty())
        return 0;
    QFile ingresso(fileCsv);
    if (!ingresso.open(QIODevice::ReadOnly))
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
    std::vector<int> larghezze;
    lxw_row_t riga = 0;
    static const QRegularExpression formaData(QStringLiteral("^(\\d{2})/(\\d{2})/(\\d{4})$"));
    while (!ingresso.atEnd()) {
        QByteArray byte = ingresso.readLine();
        while (byte.endsWith('\n') || byte.endsWith('\r'))
            byte.chop(1);
        if (byte.isEmpty() && ingresso.atEnd())
            break;
        const QStringList celle = QString::fromUtf8(byte).split(separatore);
        for (int c = 0; c < celle.size(); ++c) {
            const QString& cella = celle[c];
            if (static_cast<int>(larghezze.size()) <= c)
                larghezze.resize(static_cast<size_t>(c) + 1, 8);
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
            const QRegularExpressionMatch data = formaData.match(cella);
            if (numerica && numero(cella, valore)) {
                worksheet_write_number(foglio, riga, colonna, valore, formatoNumero);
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
    if (workbook_close(cartella) != LXW_NO_ERROR) {
        QFile::remove(temporaneo);
        return 0;
    }
    QFile::remove(fileXls);
    if (!QFile::rename(temporaneo, fileXls)) {
        QFile::remove(temporaneo);
        return 0;
    }
    return 1;
}

} // namespace

// CSV file, spreadsheet file, separator, the zero-based numeric columns as
// "0;2;5;" (UTF-8 paths and texts); 1 when the workbook was written.
extern "C" __attribute__((visibility("default"))) int CSVToXLSNum(const char* fileCsv, const char* fileXls, const char* separatore,
                                                                 const char* colonneNumeriche)
{
    try {
        std::set<int> colonne;
        for (const QString& pezzo : testo(colonneNumeriche).split(u';', Qt::SkipEmptyParts)) {
            bool ok = false;
            const int c = pezzo.trimmed().toInt(&ok);
            if (!ok || c < 0)
                return 0;
            colonne.insert(c);
        }
        return converti(testo(fileCsv), testo(fileXls), testo(separatore), &colonne);
    } catch (...) {
        return 0;
    }
}

// The same with every number-looking cell written as a number.
extern "C" __attribute__((visibility("default"))) int CSVToXLS(const char* fileCsv, const char* fileXls, const char* separatore)
{
    try {
        return converti(testo(fileCsv), testo(fileXls), testo(separatore), nullptr);
    } catch (...) {
        return 0;
    }
}
