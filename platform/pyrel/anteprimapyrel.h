#pragma once

#include <QPrintPreviewDialog>
#include <QPrinter>

#include "print/rendererreport.h"

// The print host's preview: pages with zoom and navigation, print, and
// the exports to PDF, Excel and CSV.
class AnteprimaPyrel : public QPrintPreviewDialog {
    Q_OBJECT
public:
    AnteprimaPyrel(const RendererReport& renderer, const QString& titolo, QWidget* parent = nullptr);

public slots:
    void esportaPdf(const QString& percorso);
    void esportaXlsx(const QString& percorso);
    void esportaCsv(const QString& percorso);

private:
    void esporta(const QString& filtro, const QString& estensione, void (AnteprimaPyrel::*scrivi)(const QString&));

    const RendererReport& renderer_;
};
