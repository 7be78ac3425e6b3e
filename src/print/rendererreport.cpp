#include "print/rendererreport.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <QDate>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QLocale>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>

#include <xlsxwriter.h>

#include "common/errors.h"

namespace {

// Millimetres on each side. The devices get it as their page margin, so painting starts at 0,0
// inside it and only the usable sizes subtract it.
constexpr double kMargine = 10.0;
// Has to cover the two heading bands, 7 + 8 mm, plus the line of column titles: with 8-point text
// that is 15 + 4.23 = 19.23 mm.
constexpr double kAltezzaTestataMm = 22.0;
constexpr double kAltezzaPiedeMm = 8.0;

// Affects only the measuring of wrapped texts, not the resolution of the output.
constexpr int kDpiMisura = 300;

// Height in millimetres of a print line: a point is 25.4 / 72 = 0.3528 mm, with half as much again
// for spacing. 10 points give 5.29 mm.
double rigaMm(int punti)
{
    return punti * 0.3528 * 1.5;
}

// Reads a number in Italian notation, so "12.345,60" gives 12345.6. Empty or non-numeric text
// gives no value rather than zero, which lets xlsx keep it as text while the totals count it as 0.
std::optional<double> numero(const QString& testo)
{
    static const QLocale italiano(QLocale::Italian, QLocale::Italy);
    bool ok = false;
    const double valore = italiano.toDouble(testo.trimmed(), &ok);
    if (ok)
        return valore;
    return std::nullopt;
}

} // namespace

RendererReport::RendererReport(LayoutReport layout, DatiReport dati)
    : layout_(std::move(layout))
    , dati_(std::move(dati))
{
    // Without columns in the layout, each field gets one, headed by its own name, and all share
    // the width inside the margins: 297 - 20 = 277 mm or 210 - 20 = 190 mm. Five fields in
    // portrait get 38 mm each. The minimum of 1 avoids a division by zero when there are no
    // fields.
    if (layout_.colonne.empty()) {
        const double larghezza = (layout_.orizzontale ? 277.0 : 190.0) / std::max<qsizetype>(1, dati_.campi.size());
        for (const QString& campo : dati_.campi)
            layout_.colonne.push_back({campo, larghezza, false, false, campo});
    }
}

// Ignores case and returns the first match when names repeat. On -1 the callers use an empty text,
// so a column with an unknown field stays in place but blank.
int RendererReport::indiceCampo(const QString& campo) const
{
    for (int i = 0; i < dati_.campi.size(); ++i)
        if (dati_.campi[i].compare(campo, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Works in two passes: first the data becomes a flat list of elements with their line counts, then
// these are put on pages in order. Both pagine and disegnaPagine rely on it, so the announced
// count and the painted pages agree as long as they pass the same height.
std::vector<RendererReport::Pagina> RendererReport::impagina(double altezzaUtileMm) const
{
    std::vector<Elemento> elementi;
    std::vector<double> totali(layout_.colonne.size(), 0.0);
    // texts measured at a fixed resolution: a point is 1/72 inch whatever
    // the device, so the count of lines holds for each
    QPdfWriter misura(QStringLiteral("/dev/null"));
    misura.setResolution(kDpiMisura);
    const QFontMetricsF metriche(carattereDati(), &misura);
    const bool conTotali = std::any_of(layout_.colonne.begin(), layout_.colonne.end(), [](const ColonnaReport& c) { return c.totale; });
    for (const DatiReport::Testata& testata : dati_.testate) {
        QStringList variabili;
        // Without a list in the layout, all variables print under their own names. With one, the
        // layout decides the order and the labels, and variables it does not name are left out.
        if (layout_.variabili.empty()) {
            for (const auto& [nome, valore] : testata.variabili)
                variabili << nome + QStringLiteral(": ") + valore;
        } else {
            for (const VariabileReport& variabile : layout_.variabili)
                for (const auto& [nome, valore] : testata.variabili)
                    if (nome.compare(variabile.nome, Qt::CaseInsensitive) == 0)
                        variabili << variabile.etichetta + QStringLiteral(": ") + valore;
        }
        // The variables of a header form one text that counts as a single line, since
        // disegnaPagine draws it without wrapping.
        if (!variabili.isEmpty())
            elementi.push_back({Elemento::Variabili, {variabili.join(QStringLiteral("   "))}});
        for (const QStringList& riga : testata.righe) {
            QStringList testi;
            for (size_t c = 0; c < layout_.colonne.size(); ++c) {
                const int indice = indiceCampo(layout_.colonne[c].campo);
                // value() gives an empty text for an index past the end, so rows shorter than the
                // field list are accepted.
                const QString testo = indice >= 0 ? riga.value(indice) : QString();
                testi << testo;
                // Sums the displayed text, so the totals carry the rounding of the rows as
                // printed.
                if (layout_.colonne[c].totale)
                    totali[c] += numero(testo).value_or(0.0);
            }
            // The measuring scale must be that of the device behind metriche: 300 / 25.4 = 11.81
            // dots per mm.
            elementi.push_back({Elemento::Riga, testi, layout_.tronca ? 1 : righeNecessarie(testi, metriche, kDpiMisura / 25.4)});
        }
    }
    // One totals element for the whole report, after the last group. Columns without a total get
    // an empty text to keep the positions aligned; 12345.6 is written "12.345,60".
    if (conTotali) {
        static const QLocale italiano(QLocale::Italian, QLocale::Italy);
        QStringList testi;
        for (size_t c = 0; c < layout_.colonne.size(); ++c)
            testi << (layout_.colonne[c].totale ? italiano.toString(totali[c], 'f', 2) : QString());
        elementi.push_back({Elemento::Totali, testi});
    }
    const double altezzaRiga = rigaMm(layout_.carattere);
    // In portrait 297 - 20 - 22 - 8 leaves 247 mm; with 8-point lines of 4.23 mm that is 58.3, so
    // 58 lines. The minimum of 1 keeps the page filling valid for very large characters.
    const int perPagina = std::max(1, static_cast<int>(std::floor(altezzaUtileMm / altezzaRiga)));
    // Starts with one page, so a report without data still prints its headings.
    std::vector<Pagina> pagine(1);
    int occupate = 0;
    for (Elemento& elemento : elementi) {
        // A row taller than a page is cut to a full page, otherwise it would fit nowhere.
        const int righe = std::min(elemento.righe, perPagina);
        // Elements are not split across pages: with 58 lines per page and 57 taken, a two-line row
        // moves to the next. The test on occupate avoids leaving an empty page before an element.
        if (occupate > 0 && occupate + righe > perPagina) {
            pagine.emplace_back();
            occupate = 0;
        }
        occupate += righe;
        // disegnaPagine advances by this count, so it must be the limited one used for the
        // filling.
        elemento.righe = righe;
        pagine.back().elementi.push_back(std::move(elemento));
    }
    return pagine;
}

// Used for both measuring and painting; a different font in one of them would make the counted
// lines differ from the drawn ones.
QFont RendererReport::carattereDati() const
{
    QFont dati(QStringLiteral("Arial"));
    dati.setPointSizeF(layout_.carattere);
    return dati;
}

// The row is as tall as its tallest cell, and at least one line even when all cells are empty.
int RendererReport::righeNecessarie(const QStringList& testi, const QFontMetricsF& metriche, double mm) const
{
    int righe = 1;
    for (size_t c = 0; c < layout_.colonne.size() && c < static_cast<size_t>(testi.size()); ++c) {
        const QString& testo = testi[static_cast<int>(c)];
        if (testo.isEmpty())
            continue;
        // The 2 mm are the 1 mm inset that disegnaPagine leaves on each side of a cell; the two
        // must change together.
        const double larghezza = (layout_.colonne[c].millimetri - 2) * mm;
        const QRectF ingombro = metriche.boundingRect(QRectF(0, 0, larghezza, 1e6), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, testo);
        // The 0.01 absorbs rounding in the measured height: 2.005 lines count as 2, while 2.4
        // still count as 3.
        righe = std::max(righe, static_cast<int>(std::ceil(ingombro.height() / metriche.lineSpacing() - 0.01)));
    }
    return righe;
}

// The result does not depend on the resolution, because impagina measures at its own. The height
// must be worked out as in disegnaPagine.
int RendererReport::pagine(int) const
{
    const double altezza = (layout_.orizzontale ? 210.0 : 297.0) - 2 * kMargine - kAltezzaTestataMm - kAltezzaPiedeMm;
    return static_cast<int>(impagina(altezza).size());
}

// Needs a painter already active on this device, with page size, orientation and margins set.
// Layout sizes are in millimetres and become dots through mm, 11.81 at 300 dpi.
void RendererReport::disegnaPagine(QPainter& painter, QPagedPaintDevice& device, int dpi) const
{
    const double mm = dpi / 25.4;
    const double larghezzaPagina = (layout_.orizzontale ? 297.0 : 210.0) - 2 * kMargine;
    const double altezzaPagina = (layout_.orizzontale ? 210.0 : 297.0) - 2 * kMargine;
    const auto pagine = impagina(altezzaPagina - kAltezzaTestataMm - kAltezzaPiedeMm);
    const QFont dati = carattereDati();
    QFont grassetto = dati;
    grassetto.setBold(true);
    QFont titolo(QStringLiteral("Arial"));
    titolo.setPointSizeF(12);
    titolo.setBold(true);
    const double altezzaRiga = rigaMm(layout_.carattere) * mm;
    const Qt::Alignment allineamentoTitoli = layout_.intestazioniCentrate ? Qt::AlignHCenter : Qt::AlignLeft;

    // Beginning the painter has already opened the first page, so a new one is asked for only from
    // the second on.
    for (size_t p = 0; p < pagine.size(); ++p) {
        if (p > 0)
            device.newPage();
        // The printer's origin is the printable area; our margins are on top of it.
        double y = 0;
        painter.setFont(titolo);
        const QRectF fascia1(0, y, larghezzaPagina * mm, 7 * mm);
        painter.drawText(fascia1, allineamentoTitoli | Qt::AlignVCenter,
                         conCostanti(layout_.intestazione1.isEmpty() ? layout_.titolo : layout_.intestazione1));
        y += 7 * mm;
        painter.setFont(dati);
        painter.drawText(QRectF(0, y, larghezzaPagina * mm, 6 * mm), allineamentoTitoli | Qt::AlignVCenter, conCostanti(layout_.intestazione2));
        y += 8 * mm;
        painter.setFont(grassetto);
        double x = 0;
        for (const ColonnaReport& colonna : layout_.colonne) {
            const QRectF cella(x, y, colonna.millimetri * mm, altezzaRiga);
            painter.drawText(cella.adjusted(mm, 0, -mm, 0),
                             (colonna.allineaDestra ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, colonna.intestazione);
            // After the loop x is the full width of the columns; the rule below and the one above
            // the totals reuse it.
            x += colonna.millimetri * mm;
        }
        y += altezzaRiga;
        painter.drawLine(QPointF(0, y), QPointF(x, y));
        // Rows start at a fixed height, not where the headings ended, to match the space impagina
        // counted on.
        y = (kAltezzaTestataMm) * mm;
        for (const Elemento& elemento : pagine[p].elementi) {
            if (elemento.tipo == Elemento::Variabili) {
                painter.setFont(grassetto);
                painter.drawText(QRectF(0, y, larghezzaPagina * mm, altezzaRiga), Qt::AlignLeft | Qt::AlignVCenter,
                                 elemento.testi.value(0));
            } else {
                painter.setFont(elemento.tipo == Elemento::Totali ? grassetto : dati);
                if (elemento.tipo == Elemento::Totali)
                    painter.drawLine(QPointF(0, y), QPointF(x, y));
                double cx = 0;
                const double altezza = altezzaRiga * elemento.righe;
                for (size_t c = 0; c < layout_.colonne.size(); ++c) {
                    const ColonnaReport& colonna = layout_.colonne[c];
                    const QRectF cella = QRectF(cx, y, colonna.millimetri * mm, altezza).adjusted(mm, 0, -mm, 0);
                    QString testo = elemento.testi.value(static_cast<int>(c));
                    const Qt::Alignment allineamento = colonna.allineaDestra ? Qt::AlignRight : Qt::AlignLeft;
                    // A cut text ends in an ellipsis and keeps to one line. Otherwise it wraps
                    // from the top of a cell whose height comes from the lines counted by
                    // impagina.
                    if (layout_.tronca) {
                        testo = QFontMetricsF(painter.font(), &device).elidedText(testo, Qt::ElideRight, cella.width());
                        painter.drawText(cella, allineamento | Qt::AlignVCenter, testo);
                    } else {
                        painter.drawText(cella, allineamento | Qt::AlignTop | Qt::TextWordWrap, testo);
                    }
                    cx += colonna.millimetri * mm;
                }
            }
            y += altezzaRiga * elemento.righe;
        }
        if (layout_.numerazione) {
            painter.setFont(dati);
            painter.drawText(QRectF(0, (altezzaPagina - kAltezzaPiedeMm) * mm, larghezzaPagina * mm, kAltezzaPiedeMm * mm),
                             Qt::AlignRight | Qt::AlignVCenter,
                             QStringLiteral("Pagina %1 di %2").arg(p + 1).arg(pagine.size()));
        }
    }
}

void RendererReport::disegna(QPrinter& printer) const
{
    // The page setup and document name come before the painter, because beginning it starts the
    // print job. The painter's destructor ends the job.
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(layout_.orizzontale ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(kMargine, kMargine, kMargine, kMargine), QPageLayout::Millimeter);
    printer.setDocName(layout_.titolo);
    QPainter painter(&printer);
    disegnaPagine(painter, printer, printer.resolution());
}

void RendererReport::pdf(const QString& percorso) const
{
    QPdfWriter writer(percorso);
    writer.setResolution(300);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageOrientation(layout_.orizzontale ? QPageLayout::Landscape : QPageLayout::Portrait);
    writer.setPageMargins(QMarginsF(kMargine, kMargine, kMargine, kMargine), QPageLayout::Millimeter);
    writer.setTitle(layout_.titolo);
    writer.setCreator(QStringLiteral("Pyrel"));
    QPainter painter;
    // The output file is opened here, so a path that cannot be written shows up at this point.
    if (!painter.begin(&writer))
        throw ErroreOperazione(QStringLiteral("Impossibile scrivere il file \"%1\"").arg(percorso));
    disegnaPagine(painter, writer, writer.resolution());
    painter.end();
}

void RendererReport::xlsx(const QString& percorso) const
{
    lxw_workbook* workbook = workbook_new(QFile::encodeName(percorso).constData());
    if (!workbook)
        throw ErroreOperazione(QStringLiteral("Impossibile scrivere il file \"%1\"").arg(percorso));
    lxw_worksheet* foglio = workbook_add_worksheet(workbook, nullptr);
    lxw_format* grassetto = workbook_add_format(workbook);
    format_set_bold(grassetto);
    // amounts stay numbers and show as the print shows them: two decimals
    // and the thousands grouped
    lxw_format* importo = workbook_add_format(workbook);
    format_set_num_format(importo, "#,##0.00");
    // a printed date is a date of the sheet, shown day first
    lxw_format* formatoData = workbook_add_format(workbook);
    format_set_num_format(formatoData, "dd/mm/yyyy");
    for (size_t c = 0; c < layout_.colonne.size(); ++c) {
        worksheet_write_string(foglio, 0, static_cast<lxw_col_t>(c), layout_.colonne[c].intestazione.toUtf8().constData(), grassetto);
        worksheet_set_column(foglio, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), layout_.colonne[c].millimetri / 2.0, nullptr);
    }
    lxw_row_t riga = 1;
    for (const DatiReport::Testata& testata : dati_.testate) {
        for (const QStringList& valori : testata.righe) {
            for (size_t c = 0; c < layout_.colonne.size(); ++c) {
                const int indice = indiceCampo(layout_.colonne[c].campo);
                const QString testo = indice >= 0 ? valori.value(indice) : QString();
                const auto valore = layout_.colonne[c].allineaDestra ? numero(testo) : std::nullopt;
                const QDate giorno = testo.size() == 10 ? QDate::fromString(testo, QStringLiteral("dd/MM/yyyy")) : QDate();
                if (valore) {
                    worksheet_write_number(foglio, riga, static_cast<lxw_col_t>(c), *valore,
                                           testo.contains(u',') ? importo : nullptr);
                } else if (giorno.isValid()) {
                    lxw_datetime quando{giorno.year(), giorno.month(), giorno.day(), 0, 0, 0.0};
                    worksheet_write_datetime(foglio, riga, static_cast<lxw_col_t>(c), &quando, formatoData);
                } else if (!testo.isEmpty())
                    worksheet_write_string(foglio, riga, static_cast<lxw_col_t>(c), testo.toUtf8().constData(), nullptr);
            }
            ++riga;
        }
    }
    if (workbook_close(workbook) != LXW_NO_ERROR)
        throw ErroreOperazione(QStringLiteral("Impossibile scrivere il file \"%1\"").arg(percorso));
}

void RendererReport::csv(const QString& percorso) const
{
    // Quotes a text that holds the separator, a quote or a line feed, doubling the quotes inside.
    // The semicolon separates fields because the comma is the Italian decimal sign.
    auto campo = [](QString testo) {
        if (testo.contains(QLatin1Char(';')) || testo.contains(QLatin1Char('"')) || testo.contains(QLatin1Char('\n')))
            testo = QLatin1Char('"') + testo.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
        return testo;
    };
    QStringList righe;
    QStringList intestazione;
    for (const ColonnaReport& colonna : layout_.colonne)
        intestazione << campo(colonna.intestazione);
    righe << intestazione.join(QLatin1Char(';'));
    for (const DatiReport::Testata& testata : dati_.testate)
        for (const QStringList& valori : testata.righe) {
            QStringList celle;
            for (const ColonnaReport& colonna : layout_.colonne) {
                const int indice = indiceCampo(colonna.campo);
                celle << campo(indice >= 0 ? valori.value(indice) : QString());
            }
            righe << celle.join(QLatin1Char(';'));
        }
    // QSaveFile replaces the target only on commit, so a failed write leaves an earlier file as it
    // was. The three leading bytes are the UTF-8 byte order mark, by which spreadsheets recognise
    // the encoding.
    QSaveFile file(percorso);
    if (!file.open(QIODevice::WriteOnly) || file.write("\xEF\xBB\xBF") < 0
        || file.write((righe.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8()) < 0 || !file.commit())
        throw ErroreOperazione(QStringLiteral("Impossibile scrivere il file \"%1\"").arg(percorso));
}

// Names match in any case, and a placeholder without a constant stays as written. Constants are
// applied in order, so a value that itself contains the placeholder of a later one is expanded
// too.
QString RendererReport::conCostanti(QString testo) const
{
    for (const auto& [nome, valore] : dati_.costanti)
        testo.replace(u'{' + nome + u'}', valore, Qt::CaseInsensitive);
    return testo;
}
