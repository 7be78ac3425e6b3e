#pragma once

#include <vector>

#include <QStringList>

#include "print/layoutreport.h"

class QFont;
class QFontMetricsF;
class QPagedPaintDevice;
class QPainter;
class QPrinter;

// What a report prints: fields of the rows and, per header, its variables
// and rows (texts as they are to appear).
struct DatiReport {
    struct Testata {
        std::vector<std::pair<QString, QString>> variabili;
        std::vector<QStringList> righe;
    };
    QStringList campi;
    std::vector<Testata> testate;
    // The document's constants, as shown: a heading of the layout names
    // one as "{NOME}".
    std::vector<std::pair<QString, QString>> costanti;
};

// Lays out and paints a report on A4 pages: headings, column titles,
// header variables, rows, totals and page numbers; and writes the same
// rows as a spreadsheet.
class RendererReport {
public:
    RendererReport(LayoutReport layout, DatiReport dati);

    const LayoutReport& layout() const { return layout_; }
    // Number of pages on a device of that resolution.
    int pagine(int dpi) const;
    void disegna(QPrinter& printer) const;
    // Throws ErroreOperazione when the file cannot be written.
    void pdf(const QString& percorso) const;
    void xlsx(const QString& percorso) const;
    void csv(const QString& percorso) const;

private:
    struct Elemento {
        enum Tipo { Variabili, Riga, Totali } tipo;
        QStringList testi;
        int righe = 1;  // lines of print it takes: texts wrap when the layout does not cut them
    };
    struct Pagina {
        std::vector<Elemento> elementi;
    };
    std::vector<Pagina> impagina(double altezzaUtileMm) const;
    QString conCostanti(QString testo) const;
    void disegnaPagine(QPainter& painter, QPagedPaintDevice& device, int dpi) const;
    int indiceCampo(const QString& campo) const;
    // The lines a row's texts take in their columns, wrapped at words.
    int righeNecessarie(const QStringList& testi, const QFontMetricsF& metriche, double puntiPerMm) const;
    QFont carattereDati() const;

    LayoutReport layout_;
    DatiReport dati_;
};
