#pragma once

#include <QPrintPreviewDialog>
#include <QPrinter>

#include "print/rendererreport.h"

// The preview of a report: pages with zoom and navigation, print, and
// the exports to PDF, Excel and CSV.
class TAnteprimaReport : public QPrintPreviewDialog {
    Q_OBJECT
public:
    TAnteprimaReport(const RendererReport& renderer, const QString& titolo, QWidget* parent = nullptr);

public slots:
    void esportaPdf(const QString& percorso);
    void esportaXlsx(const QString& percorso);
    void esportaCsv(const QString& percorso);

private:
    void esporta(const QString& filtro, const QString& estensione, void (TAnteprimaReport::*scrivi)(const QString&));

    const RendererReport& renderer_;
};
