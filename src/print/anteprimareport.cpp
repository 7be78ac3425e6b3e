/*
 * Shows a report in Qt's print preview and adds three exports to its toolbar. Screen pages,
 * printing and exports all come from one renderer, held by reference, so the caller must keep it
 * alive as long as the dialog. The toolbar goes through esporta, which asks for the path and
 * reports an ErroreOperazione; a direct call of an export slot lets it reach the caller.
 */
#include "print/anteprimareport.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QToolBar>

#include "common/errors.h"

TAnteprimaReport::TAnteprimaReport(const RendererReport& renderer, const QString& titolo, QWidget* parent)
    : QPrintPreviewDialog(parent)
    , renderer_(renderer)
{
    setObjectName(QStringLiteral("AnteprimaReport"));
    setWindowTitle(titolo.isEmpty() ? QStringLiteral("Anteprima di stampa") : titolo);
    resize(900, 760);
    // Emitted whenever the preview needs its pages again, such as after a change of orientation,
    // so the report may be drawn many times.
    connect(this, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* printer) { renderer_.disegna(*printer); });
    // The toolbar is created by Qt's own dialog and found by type; without one the preview still
    // works, only without the exports.
    if (QToolBar* barra = findChild<QToolBar*>()) {
        barra->addSeparator();
        barra->addAction(QStringLiteral("Salva PDF"), this, [this] {
            esporta(QStringLiteral("PDF (*.pdf)"), QStringLiteral(".pdf"), &TAnteprimaReport::esportaPdf);
        });
        barra->addAction(QStringLiteral("Esporta Excel"), this, [this] {
            esporta(QStringLiteral("Excel (*.xlsx)"), QStringLiteral(".xlsx"), &TAnteprimaReport::esportaXlsx);
        });
        barra->addAction(QStringLiteral("Esporta CSV"), this, [this] {
            esporta(QStringLiteral("CSV (*.csv)"), QStringLiteral(".csv"), &TAnteprimaReport::esportaCsv);
        });
    }
}

void TAnteprimaReport::esporta(const QString& filtro, const QString& estensione, void (TAnteprimaReport::*scrivi)(const QString&))
{
    QString percorso = QFileDialog::getSaveFileName(this, QStringLiteral("Esporta"), QString(), filtro);
    // An empty path means the user cancelled.
    if (percorso.isEmpty())
        return;
    // "vendite" becomes "vendite.pdf", while "vendite.PDF" stays as typed.
    if (!percorso.endsWith(estensione, Qt::CaseInsensitive))
        percorso += estensione;
    try {
        (this->*scrivi)(percorso);
    } catch (const ErroreOperazione& error) {
        QMessageBox::critical(this, QStringLiteral("Errore"), error.message());
    }
}

void TAnteprimaReport::esportaPdf(const QString& percorso)
{
    renderer_.pdf(percorso);
}

void TAnteprimaReport::esportaXlsx(const QString& percorso)
{
    renderer_.xlsx(percorso);
}

void TAnteprimaReport::esportaCsv(const QString& percorso)
{
    renderer_.csv(percorso);
}
