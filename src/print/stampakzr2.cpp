/*
 * Builds a report in memory and prints it, previews it, saves it as PDF or opens it for design.
 * Callers first fix the field lists, then call creaDataset, then add headers and their lines,
 * filling cells by name; the order matters because each new row copies the field list as it stands
 * at that moment. Headers and lines sit in two flat lists joined by the number in their first
 * cell. Output goes through esegui, which has dati turn both lists and the constants into visible
 * text and gives the result to the renderer. Design works on the report file alone and leaves the
 * data aside.
 */
#include "print/stampakzr2.h"

#include <QLocale>

#include <cmath>
#include <memory>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QUrl>

#include "common/errors.h"
#include "print/anteprimareport.h"
#include "print/editorreport.h"
#include "print/rendererreport.h"

namespace {

// The link field is recognised by this exact spelling and, when rows are numbered or matched, by
// standing first in the row. It is left out of everything dati hands over.
const QString kIdTestata = QStringLiteral("IDTestata");

// Amounts with two decimals and their thousands grouped, dates and times
// as the document writes them; texts as they are.
QString testoVisibile(const TStKZRDato& dato)
{
    // Tested before the type, so that a null amount shows as an empty cell and not as 0,00.
    if (dato.nullo)
        return {};
    const int tipo = dato.definizione.tipo;
    // Floats follow Italian writing whatever the machine's locale: 1234.5 becomes "1.234,50".
    if (tipo == 6 || tipo == 8) {
        static const QLocale italiano(QLocale::Italian, QLocale::Italy);
        return italiano.toString(dato.valore.toDouble(), 'f', 2);
    }
    if (tipo == 2 || tipo == 3 || tipo == 6 || tipo == 8 || tipo == 9 || tipo == 10 || tipo == 11)
        return TStKZRStampa::testoValore(dato);
    return dato.valore.toString();
}

} // namespace

TStKZRStampa2::TStKZRStampa2(QWidget* proprietario)
    : proprietario_(proprietario)
{
}

void TStKZRStampa2::aggiungiCostanteTesto(const QString& nome, int larghezza, const QString& valore)
{
    TStKZRDato dato{{nome, 1, larghezza}, true, {}};
    dato.imposta(valore);
    costanti.push_back(dato);
}

void TStKZRStampa2::aggiungiCostanteIntera(const QString& nome, qint64 valore)
{
    TStKZRDato dato{{nome, 3, 0}, true, {}};
    dato.imposta(valore);
    costanti.push_back(dato);
}

// Replaces both field lists instead of adding to them, so it must come before the other fields are
// added: called later, it would drop them.
void TStKZRStampa2::preparaCampiCollegamento()
{
    campiTestata_ = {{kIdTestata, 3, 0}};
    campiRiga_ = {{kIdTestata, 3, 0}};
}

void TStKZRStampa2::aggiungiCampoTestata(const TStKZRTipoDato& definizione)
{
    campiTestata_.push_back(definizione);
}

void TStKZRStampa2::aggiungiCampoRiga(const TStKZRTipoDato& definizione)
{
    campiRiga_.push_back(definizione);
}

// Empties the rows but keeps the field lists and constants, so the same object can be filled
// again. The sums get one zero for each name in sommatorie.campi, which must therefore be complete
// by now.
void TStKZRStampa2::creaDataset()
{
    testate_.clear();
    righe_.clear();
    sommatorie.parziali.assign(static_cast<size_t>(sommatorie.campi.size()), 0.0);
    sommatorie.totali.assign(static_cast<size_t>(sommatorie.campi.size()), 0.0);
    creato_ = true;
}

TStKZRRiga TStKZRStampa2::nuovaRiga(const TStKZRListaTipiDati& definizioni, int idTestata) const
{
    TStKZRRiga riga;
    // Every cell carries its own copy of the definition and starts as null, so a field that is
    // never set prints as empty.
    for (const TStKZRTipoDato& definizione : definizioni)
        riga.valori.push_back({definizione, true, {}});
    // Without the link field in first place the row gets no number, and dati then compares
    // whatever value stands first.
    if (!riga.valori.empty() && riga.valori[0].definizione.nome == kIdTestata)
        riga.valori[0].imposta(idTestata);
    return riga;
}

// The number is the count before the insertion plus one, so the first header gets 1. The reference
// lasts only until the next header is added, since the vector may move its rows.
TStKZRRiga& TStKZRStampa2::aggiungiTestata()
{
    testate_.push_back(nuovaRiga(campiTestata_, static_cast<int>(testate_.size()) + 1));
    return testate_.back();
}

// The line takes the number of the latest header: after three headers it gets 3. Headers and lines
// must thus be added in turn, each header before its own lines. The reference ends with the next
// line added.
TStKZRRiga& TStKZRStampa2::aggiungiRiga()
{
    righe_.push_back(nuovaRiga(campiRiga_, testate_.empty() ? 1 : static_cast<int>(testate_.size())));
    return righe_.back();
}

// Sets every cell with this name, ignoring case; an unknown name changes nothing and raises no
// error. Writing to IDTestata this way would move the row to another header.
void TStKZRStampa2::imposta(TStKZRRiga& riga, const QString& campo, const QVariant& valore)
{
    for (TStKZRDato& dato : riga.valori)
        if (dato.definizione.nome.compare(campo, Qt::CaseInsensitive) == 0)
            dato.imposta(valore);
}

DatiReport TStKZRStampa2::dati() const
{
    DatiReport dati;
    // the headings of the report show the constants too
    for (const TStKZRDato& costante : costanti)
        dati.costanti.emplace_back(costante.definizione.nome, testoVisibile(costante));
    // The headings skip the link field just as the cells below do, which keeps each heading over
    // its own column.
    for (const TStKZRTipoDato& campo : campiRiga_)
        if (campo.nome != kIdTestata)
            dati.campi << campo.nome;
    for (const TStKZRRiga& testata : testate_) {
        DatiReport::Testata blocco;
        // The prefix keeps a constant apart from a header field of the same name.
        for (const TStKZRDato& costante : costanti)
            blocco.variabili.push_back({QStringLiteral("Costanti.") + costante.definizione.nome, testoVisibile(costante)});
        for (const TStKZRDato& variabile : testata.valori)
            if (variabile.definizione.nome != kIdTestata)
                blocco.variabili.push_back({variabile.definizione.nome, testoVisibile(variabile)});
        // Lines are reached only through their header: one whose number matches no header is not
        // printed, and with no headers the result holds no lines at all.
        if (tipo == Lista) {
            const QVariant numero = testata.valori.empty() ? QVariant() : testata.valori[0].valore;
            for (const TStKZRRiga& riga : righe_) {
                if (riga.valori.empty() || riga.valori[0].valore != numero)
                    continue;
                QStringList celle;
                for (const TStKZRDato& valore : riga.valori)
                    if (valore.definizione.nome != kIdTestata)
                        celle << testoVisibile(valore);
                blocco.righe.push_back(celle);
            }
        }
        dati.testate.push_back(blocco);
    }
    return dati;
}

bool TStKZRStampa2::esegui(Modo modo, const QString& fileDestinazione, bool mostraRisultato)
{
    if (!QFileInfo::exists(fileReport))
        throw ErroreOperazione(QStringLiteral("Report \"%1\" non trovato").arg(fileReport));
    // Checked before the layout is read and any window opens. A missing folder gives false, while
    // a missing report throws.
    if (modo == Modo::Export && !QFileInfo(QFileInfo(fileDestinazione).absolutePath()).isDir())
        return false;
    LayoutReport layout = LayoutReport::leggi(fileReport);
    // The title stored in the report wins; the one set by the caller only fills the gap.
    if (layout.titolo.isEmpty())
        layout.titolo = titolo;

    // The records are handed over one by one under the message window.
    std::unique_ptr<QProgressDialog> messaggi;
    if (finestraMessaggi) {
        const QString testo = modo == Modo::Stampa ? QStringLiteral("Stampa in corso")
            : modo == Modo::Anteprima             ? QStringLiteral("Anteprima in corso")
                                                  : QStringLiteral("Export in corso");
        messaggi = std::make_unique<QProgressDialog>(titolo + QLatin1Char('\n') + testo, QStringLiteral("Annulla"), 0, 100,
                                                     proprietario_);
        messaggi->setWindowTitle(QStringLiteral("Comunicazione"));
        // Shows the window at once; by default Qt waits some seconds before showing it.
        messaggi->setMinimumDuration(0);
        messaggi->setValue(0);
    }
    const DatiReport contenuto = dati();
    // The bar counts headers for Schede and lines for Lista. Three Schede headers give 33, 67 and
    // 100; an empty total goes straight to 100 and avoids a division by zero.
    const size_t totale = tipo == Schede ? testate_.size() : righe_.size();
    size_t fatti = 0;
    for (const DatiReport::Testata& testata : contenuto.testate) {
        fatti += tipo == Schede ? 1 : testata.righe.size();
        if (messaggi) {
            messaggi->setValue(totale ? static_cast<int>(std::lround(100.0 * fatti / totale)) : 100);
            // Lets the click on "Annulla" arrive. Cancelling here leaves before the renderer
            // exists, so nothing has been written or printed.
            QCoreApplication::processEvents();
            if (messaggi->wasCanceled())
                return false;
        }
    }
    RendererReport renderer(layout, contenuto);
    switch (modo) {
    case Modo::Export:
        renderer.pdf(fileDestinazione);
        // Opening the file is an extra: its outcome does not change the answer.
        if (mostraRisultato)
            QDesktopServices::openUrl(QUrl::fromLocalFile(fileDestinazione));
        return true;
    case Modo::Anteprima: {
        // The progress window must be gone before the preview takes over with its own modal loop.
        messaggi.reset();
        TAnteprimaReport anteprima(renderer, titolo, proprietario_);
        anteprima.exec();
        return true;
    }
    case Modo::Stampa: {
        QPrinter printer(QPrinter::HighResolution);
        if (dialogoStampa) {
            QPrintDialog dialogo(&printer, proprietario_);
            dialogo.setWindowTitle(titolo);
            // Refusing the dialog counts as a job not done. Without the dialog the printer keeps
            // Qt's default settings.
            if (dialogo.exec() != QDialog::Accepted)
                return false;
        }
        renderer.disegna(printer);
        return true;
    }
    }
    return false;
}

bool TStKZRStampa2::stampa()
{
    return esegui(Modo::Stampa);
}

bool TStKZRStampa2::anteprima()
{
    return esegui(Modo::Anteprima);
}

bool TStKZRStampa2::esportaPdf(const QString& fileDestinazione, bool mostraRisultato)
{
    return esegui(Modo::Export, fileDestinazione, mostraRisultato);
}

// Unlike the other jobs, a missing report does not throw here: the user picks a file, which is
// used for this call and not stored in fileReport. The answer is false when the choice is
// cancelled or a side file cannot be deleted.
bool TStKZRStampa2::progetta()
{
    QString file = fileReport;
    if (!QFileInfo::exists(file)) {
        file = QFileDialog::getOpenFileName(proprietario_, titolo, QString(), QStringLiteral("Report (*.LST *.lst)"));
        if (file.isEmpty())
            return false;
    }
    EditorReport editor(file, proprietario_);
    editor.setWindowTitle(titolo);
    editor.exec();
    // Side files some designers leave beside the project.
    bool pulito = true;
    const QFileInfo info(file);
    for (const QString& estensione : {QStringLiteral(".lsp"), QStringLiteral(".lsv"), QStringLiteral(".~lst")}) {
        // Only the last extension is replaced: "fattura.v2.lst" leads to "fattura.v2.lsp".
        const QString laterale = info.absoluteDir().filePath(info.completeBaseName() + estensione);
        if (QFileInfo::exists(laterale) && !QFile::remove(laterale))
            pulito = false;
    }
    return pulito;
}
