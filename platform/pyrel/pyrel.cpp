// libPyrel.so: the suite's print host as far as the module calls it. It
// reads the print document or the grid print request and renders it.
#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

#include "common/errors.h"
#include "common/win1252.h"
#include "db/dberror.h"
#include "db/query.h"
#include "db/transaction.h"
#include "documentopyrel.h"
#include "framework/windows/modellogriglia.h"
#include "framework/core/ricercagriglia.h"
#include "print/anteprimareport.h"
#include "print/editorreport.h"
#include "print/richiestastampagriglia.h"
#include "session/core/sessioneutente.h"
#include "session/core/tabxform.h"

namespace {

// True only under a QApplication. With no application, or a plain QCoreApplication, widgets cannot
// be created, so both entry points return 0 before opening one.
bool finestreDisponibili()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

// Blocks until the user closes the box. It needs a QApplication, which the entry points check
// first.
void errore(const QString& testo)
{
    qWarning("Pyrel: %s", qPrintable(testo));
    QMessageBox::critical(QApplication::activeWindow(), QStringLiteral("Pyrel"), testo);
}

// Only one statement that reads: the request comes from outside.
bool selezioneSingola(const QString& sql)
{
    // SELECT must be followed by a plain space, and a semicolon anywhere refuses the text, even a
    // trailing one or one inside a quoted literal: "SELECT A FROM T;" is turned down.
    const QString testo = sql.trimmed();
    return testo.startsWith(QLatin1String("SELECT "), Qt::CaseInsensitive)
        && ricercagriglia::posizioneParola(testo, QStringLiteral(";")) < 0 && !testo.contains(QLatin1Char(';'));
}

// Copies the whole result into display text under a single testata, so the caller needs neither
// the query nor the transaction afterwards.
DatiReport leggiDati(TTabXForm& session, const QString& sql)
{
    auto transaction = db::Transaction::startReadOnly(session.IBDatabase1());
    db::Query query(*transaction, sql);
    DatiReport dati;
    std::vector<db::ColumnInfo> colonne;
    // The column descriptions are collected once, in field order, because the formatting of every
    // cell below looks them up by the same index.
    for (int i = 0; i < query.fieldCount(); ++i) {
        colonne.push_back(query.columnInfo(i));
        dati.campi << colonne.back().name;
    }
    // Added before the first row is fetched: the loop appends to back(), and an empty result still
    // gives one testata without rows.
    dati.testate.emplace_back();
    query.execute();
    while (query.next()) {
        QStringList riga;
        for (int i = 0; i < query.fieldCount(); ++i)
            riga << ModelloGriglia::formatta(colonne[static_cast<size_t>(i)], query.field(i).value());
        dati.testate.back().righe.push_back(riga);
    }
    transaction->commit();
    return dati;
}

// Returns only when the preview is closed, so the caller's renderer outlives the window that draws
// from it.
void mostra(const RendererReport& renderer, const QString& titolo)
{
    TAnteprimaReport anteprima(renderer, titolo);
    anteprima.exec();
}

// Without the dialog the job goes to the default printer. Cancelling the dialog prints nothing,
// and the entry point still answers 1.
void stampaSubito(const RendererReport& renderer, bool conDialogo)
{
    QPrinter printer(QPrinter::HighResolution);
    if (conDialogo) {
        QPrintDialog dialogo(&printer);
        if (dialogo.exec() != QDialog::Accepted)
            return;
    }
    renderer.disegna(printer);
}

} // namespace

// Path of a print document (UTF-8).
extern "C" __attribute__((visibility("default"))) int ShowPyrel11XMLFormD(const char* percorso)
{
    if (!percorso || !finestreDisponibili())
        return 0;
    // Exceptions must not cross the C interface: the handlers below show the reason and the
    // function answers 0.
    try {
        const DocumentoPyrel documento = DocumentoPyrel::leggi(QString::fromUtf8(percorso));
        // Handled before the existence check, so a missing report file does not keep the editor
        // from opening.
        if (documento.azione == QLatin1String("EditaReport")) {
            EditorReport(documento.report).exec();
            return 1;
        }
        LayoutReport layout;
        if (QFileInfo::exists(documento.report))
            layout = LayoutReport::leggi(documento.report);
        else
            throw ErroreOperazione(QStringLiteral("Report \"%1\" non trovato").arg(documento.report));
        // The layout's own title wins and the document's is the fallback. It is settled before the
        // renderer is built from the layout; the preview window gets the document's title in
        // either case.
        if (layout.titolo.isEmpty())
            layout.titolo = documento.titolo;
        RendererReport renderer(layout, documento.dati);
        if (documento.azione == QLatin1String("Stampa") || documento.azione == QLatin1String("StampaMultiOpz")) {
            stampaSubito(renderer, documento.azione == QLatin1String("StampaMultiOpz"));
        } else if (documento.azione == QLatin1String("Export") && !documento.nomeFile.isEmpty()) {
            // Any type other than XLS and CSV, an empty one included, is written as PDF. An Export
            // without a file name does not get here and falls through to the preview.
            if (documento.tipoFile == QLatin1String("XLS"))
                renderer.xlsx(documento.nomeFile);
            else if (documento.tipoFile == QLatin1String("CSV"))
                renderer.csv(documento.nomeFile);
            else
                renderer.pdf(documento.nomeFile);
        } else {
            mostra(renderer, documento.titolo);
        }
        return 1;
    } catch (const ErroreOperazione& error) {
        errore(error.message());
    } catch (const std::exception& error) {
        errore(QString::fromUtf8(error.what()));
    }
    return 0;
}

// User number, owner window, grid print request (Windows-1252).
extern "C" __attribute__((visibility("default"))) int ShowPyrel11UniFormD(int utente, int finestra, const char* richiesta)
{
    Q_UNUSED(finestra);
    if (!richiesta || !finestreDisponibili())
        return 0;
    const RichiestaStampaGriglia letta = RichiestaStampaGriglia::leggi(win1252::decode(QByteArray(richiesta)));
    try {
        // Editing needs neither a statement nor a session, so it comes before both.
        if (letta.editaReport) {
            EditorReport(letta.nomeReport).exec();
            return 1;
        }
        // Checked before the session is opened, so a refused statement never reaches the archive.
        if (!selezioneSingola(letta.sql))
            throw ErroreOperazione(QStringLiteral("Istruzione di stampa non valida"));
        LayoutReport layout = LayoutReport::leggi(letta.nomeReport);
        if (layout.titolo.isEmpty())
            layout.titolo = letta.titolo;
        const std::unique_ptr<TTabXForm> session = apriSessioneUtente(utente);
        // leggiDati has committed its transaction by the time it returns, so no read stays open
        // while the user looks at the preview.
        RendererReport renderer(layout, leggiDati(*session, letta.sql));
        mostra(renderer, letta.titolo);
        return 1;
    } catch (const ErroreOperazione& error) {
        errore(error.message());
    } catch (const db::DbError& error) {
        errore(error.message());
    } catch (const std::exception& error) {
        errore(QString::fromUtf8(error.what()));
    }
    return 0;
}
