/*
 * Builds a print job as an indented XML document and hands it to the print library through a
 * temporary file. Header variables and row fields are defined first, because each new header or
 * row copies the definitions in force at that moment; values are then filled in. documento walks
 * parameters, constants, definitions and data with a small writer that tracks nesting, and esegui
 * saves the result, calls the library and removes the file. Values are turned to text in Italian
 * notation, with free text reduced to ASCII.
 */
#include "print/stampakzr.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>

#include "common/errors.h"
#include "common/win1252.h"
#include "db/query.h"
#include "print/pyrel.h"

namespace {

// Characters that escape lets through unchanged. The XML markup characters, the double quote and
// accented letters are absent, so they become numeric references.
const QString kAmmessi = QStringLiteral(
    "qwertyuiopasdfghjklzxcvbnmQWERTYUIOPASDFGHJKLZXCVBNM1234567890 ,.-;:_\\/()[]=!?^*-+@#|%{}'");

// Collects the document line by line, indenting three spaces per open level. Each apri needs a
// chiudi with the same name; the pairing is not checked.
class Scrittore {
public:
    void apri(const QString& nome)
    {
        riga(QLatin1Char('<') + nome + QLatin1Char('>'));
        ++livello_;
    }
    void chiudi(const QString& nome)
    {
        // Lowered before writing, so the closing tag lines up with its opening one.
        --livello_;
        riga(QStringLiteral("</") + nome + QLatin1Char('>'));
    }
    // Writes the value as it stands: use it for fixed words, numbers and text already escaped, and
    // testo for the rest.
    void foglia(const QString& nome, const QString& valore)
    {
        riga(QLatin1Char('<') + nome + QLatin1Char('>') + valore + QStringLiteral("</") + nome + QLatin1Char('>'));
    }
    void testo(const QString& nome, const QString& valore) { foglia(nome, TStKZRStampa::escape(valore)); }
    void flag(const QString& nome, bool valore) { foglia(nome, valore ? QStringLiteral("1") : QStringLiteral("0")); }
    const QString& risultato() const { return testo_; }

private:
    void riga(const QString& contenuto)
    {
        testo_ += QString(livello_ * 3, QLatin1Char(' ')) + contenuto + QStringLiteral("\r\n");
    }
    QString testo_;
    int livello_ = 0;
};

// An empty list writes nothing, not even the enclosing group.
void definizioni(Scrittore& s, const QString& gruppo, const QString& elemento, const TStKZRListaTipiDati& lista)
{
    if (lista.empty())
        return;
    s.apri(gruppo);
    for (const TStKZRTipoDato& tipo : lista) {
        s.apri(elemento);
        s.testo(QStringLiteral("Nome"), tipo.nome);
        s.foglia(QStringLiteral("Tipo"), TStKZRStampa::nomeTipo(tipo.tipo));
        s.foglia(QStringLiteral("Dimensione"), QString::number(tipo.dimensione));
        s.chiudi(elemento);
    }
    s.chiudi(gruppo);
}

// The field's name becomes the tag itself, unescaped, so it must be a valid element name. A null
// value gives an empty element.
void valori(Scrittore& s, const std::vector<TStKZRDato>& dati)
{
    for (const TStKZRDato& dato : dati)
        s.foglia(dato.definizione.nome, TStKZRStampa::testoValore(dato));
}

QString nomeAzione(int codice)
{
    switch (codice) {
    case TStKZRStampa::Stampa:
        return QStringLiteral("Stampa");
    case TStKZRStampa::Anteprima:
        return QStringLiteral("Anteprima");
    case TStKZRStampa::EditaReport:
        return QStringLiteral("EditaReport");
    case TStKZRStampa::StampaMultiOpz:
        return QStringLiteral("StampaMultiOpz");
    case TStKZRStampa::InvioMail:
        return QStringLiteral("InvioMail");
    case TStKZRStampa::Export:
        return QStringLiteral("Export");
    // Codes without a case of their own show the print window.
    default:
        return QStringLiteral("MostraFinestraPyrel");
    }
}

QString tipoFile(int codice)
{
    switch (codice) {
    case 2:
        return QStringLiteral("XLS");
    case 3:
        return QStringLiteral("CSV");
    case 4:
        return QStringLiteral("RTF");
    // PDF is also the result for unknown codes.
    default:
        return QStringLiteral("PDF");
    }
}

// These codes are the ones nomeTipo and testoValore switch on, so the three must change together.
// A kind not listed becomes 1, which both treat as text.
int codiceTipo(const db::ColumnInfo& colonna)
{
    switch (colonna.kind) {
    case db::ColumnKind::Integer:
        return 3;
    case db::ColumnKind::Decimal:
        return 8;
    case db::ColumnKind::Float:
        return 6;
    case db::ColumnKind::Date:
        return 9;
    case db::ColumnKind::Time:
        return 10;
    case db::ColumnKind::DateTime:
        return 11;
    case db::ColumnKind::TextBlob:
        return 16;
    case db::ColumnKind::Blob:
        return 15;
    default:
        return 1;
    }
}

} // namespace

// Gives text that can stand inside an element on a single line. A character outside kAmmessi
// becomes a numeric reference to its Windows-1252 byte, not its Unicode number: an e with grave
// accent gives 232.
QString TStKZRStampa::escape(const QString& testo)
{
    QString normale = testo;
    normale.replace(QChar(0x00B4), QLatin1Char('\''));
    // The pair is replaced before the single characters, so a Windows line end gives one space and
    // not two.
    normale.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    normale.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    QString risultato;
    risultato.reserve(normale.size());
    for (const QChar c : normale) {
        if (kAmmessi.contains(c)) {
            risultato += c;
            continue;
        }
        const QByteArray codice = win1252::encode(QString(c));
        // A character that encodes to nothing is written as a question mark.
        const int valore = codice.isEmpty() ? '?' : static_cast<unsigned char>(codice[0]);
        risultato += QStringLiteral("&#%1;").arg(valore);
    }
    return risultato;
}

// Several codes share a name: 6 and 8 are both floating point, 15 and 16 both blobs. Unknown codes
// are strings.
QString TStKZRStampa::nomeTipo(int tipo)
{
    switch (tipo) {
    case 2:
    case 3:
        return QStringLiteral("ftInteger");
    case 6:
    case 8:
        return QStringLiteral("ftFloat");
    case 9:
        return QStringLiteral("ftDate");
    case 10:
        return QStringLiteral("ftTime");
    case 11:
        return QStringLiteral("ftDateTime");
    case 15:
    case 16:
        return QStringLiteral("ftBlob");
    default:
        return QStringLiteral("ftString");
    }
}

QString TStKZRStampa::testoValore(const TStKZRDato& dato)
{
    // Null and empty text look the same in the document.
    if (dato.nullo)
        return {};
    static const QLocale italiano(QLocale::Italian, QLocale::Italy);
    switch (dato.definizione.tipo) {
    case 2:
    case 3:
        return QString::number(dato.valore.toLongLong());
    case 6:
    case 8: {
        // Up to 15 significant digits hide binary noise, so 0.1 + 0.2 gives "0,3". The thousands
        // separators are then removed: 12345.5 is written "12345,5".
        QString numero = italiano.toString(dato.valore.toDouble(), 'g', 15);
        return numero.remove(italiano.groupSeparator());
    }
    case 9:
        return dato.valore.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case 10:
        return dato.valore.toTime().toString(QStringLiteral("hh:mm:ss"));
    case 11:
        return dato.valore.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    // Blobs, strings and unknown types come here; it is the only case with free text, hence the
    // only one escaped.
    default:
        return escape(dato.valore.toString());
    }
}

// Does not look for an existing constant, so adding the same name twice writes two entries.
void TStKZRStampa::aggiungiCostante(const TStKZRTipoDato& definizione, const QVariant& valore)
{
    TStKZRDato dato{definizione, true, {}};
    dato.imposta(valore);
    costanti.push_back(dato);
}

// Replaces the earlier fields and reads only column information, no rows. Rows already added keep
// the fields they were made with, so call it before adding any.
void TStKZRStampa::copiaDefinizioniCampi(const db::Query& query)
{
    campiRiga.clear();
    for (int i = 0; i < query.fieldCount(); ++i) {
        const db::ColumnInfo colonna = query.columnInfo(i);
        campiRiga.push_back({colonna.name, codiceTipo(colonna), colonna.size});
    }
}

// The variables start as null, copied from variabiliTestata as it is now. The returned reference
// points into testate: do not rely on it after adding another header.
TStKZRTestata& TStKZRStampa::aggiungiTestata()
{
    TStKZRTestata testata;
    for (const TStKZRTipoDato& definizione : variabiliTestata)
        testata.variabili.push_back({definizione, true, {}});
    testate.push_back(testata);
    return testate.back();
}

// The row goes under the last header, so data must be added one header at a time. If there is none
// yet, one with null variables is created to hold it.
TStKZRRiga& TStKZRStampa::aggiungiRiga()
{
    if (testate.empty())
        aggiungiTestata();
    TStKZRRiga riga;
    for (const TStKZRTipoDato& definizione : campiRiga)
        riga.valori.push_back({definizione, true, {}});
    testate.back().righe.push_back(riga);
    return testate.back().righe.back();
}

// Consumes the query from its current position to the end. Columns are matched by name, so their
// order may differ from that of campiRiga, and a field the query lacks stays null.
void TStKZRStampa::aggiungiRighe(db::Query& query)
{
    while (query.next()) {
        TStKZRRiga& riga = aggiungiRiga();
        for (TStKZRDato& dato : riga.valori) {
            const int indice = query.fieldIndex(dato.definizione.nome);
            if (indice >= 0)
                dato.imposta(query.field(indice).value());
        }
    }
}

// Optional parameters and groups are left out when empty, while switches are always written as 1
// or 0 within their group. Definitions come before the data that use their names.
QString TStKZRStampa::documento() const
{
    Scrittore s;
    s.apri(QStringLiteral("StampaKZR"));
    s.apri(QStringLiteral("Parametri"));
    s.testo(QStringLiteral("Report"), parametri.report);
    // Any mode other than 2 counts as a list.
    s.foglia(QStringLiteral("Modalita"), parametri.modalita == 2 ? QStringLiteral("Etichetta") : QStringLiteral("Lista"));
    if (!parametri.directoryTemp.isEmpty())
        s.testo(QStringLiteral("DirectoryTemp"), parametri.directoryTemp);
    s.flag(QStringLiteral("MostraPrintDialog"), parametri.mostraPrintDialog);
    s.flag(QStringLiteral("MostraProgressBar"), parametri.mostraProgressBar);
    if (!parametri.titoloStampa.isEmpty())
        s.testo(QStringLiteral("TitoloStampa"), parametri.titoloStampa);
    // An address, a subject or a body is enough to open the group; attachments alone do not.
    if (!parametri.mailIndirizzo.isEmpty() || !parametri.mailOggetto.isEmpty() || !parametri.mailCorpo.isEmpty()) {
        s.apri(QStringLiteral("Mail"));
        if (!parametri.mailIndirizzo.isEmpty())
            s.testo(QStringLiteral("Indirizzo"), parametri.mailIndirizzo);
        if (!parametri.mailOggetto.isEmpty())
            s.testo(QStringLiteral("Oggetto"), parametri.mailOggetto);
        if (!parametri.mailCorpo.isEmpty())
            s.testo(QStringLiteral("Corpo"), parametri.mailCorpo);
        s.flag(QStringLiteral("UsaApplicativoMailDefault"), parametri.usaApplicativoMailDefault);
        if (!parametri.allegati.isEmpty()) {
            s.apri(QStringLiteral("Allegati"));
            for (const QString& allegato : parametri.allegati)
                s.testo(QStringLiteral("File"), allegato);
            s.chiudi(QStringLiteral("Allegati"));
        }
        s.chiudi(QStringLiteral("Mail"));
    }
    // The export file name decides whether the group exists; type and switches count only with it.
    if (!parametri.nomeFileExport.isEmpty()) {
        s.apri(QStringLiteral("File"));
        s.foglia(QStringLiteral("Tipo"), tipoFile(parametri.tipoFileExport));
        s.testo(QStringLiteral("Nome"), parametri.nomeFileExport);
        s.flag(QStringLiteral("GeneraImplicitamente"), parametri.generaImplicitamente);
        s.flag(QStringLiteral("MostraSubito"), parametri.mostraSubito);
        s.chiudi(QStringLiteral("File"));
    }
    s.chiudi(QStringLiteral("Parametri"));
    s.foglia(QStringLiteral("Azione"), nomeAzione(azione));
    if (!costanti.empty()) {
        s.apri(QStringLiteral("Costanti"));
        for (const TStKZRDato& costante : costanti) {
            s.apri(QStringLiteral("Costante"));
            s.testo(QStringLiteral("Nome"), costante.definizione.nome);
            s.foglia(QStringLiteral("Tipo"), nomeTipo(costante.definizione.tipo));
            s.foglia(QStringLiteral("Dimensione"), QString::number(costante.definizione.dimensione));
            s.foglia(QStringLiteral("Valore"), testoValore(costante));
            s.chiudi(QStringLiteral("Costante"));
        }
        s.chiudi(QStringLiteral("Costanti"));
    }
    s.apri(QStringLiteral("DefinizioneDati"));
    definizioni(s, QStringLiteral("Variabili"), QStringLiteral("Variabile"), variabiliTestata);
    definizioni(s, QStringLiteral("Campi"), QStringLiteral("Campo"), campiRiga);
    s.chiudi(QStringLiteral("DefinizioneDati"));
    s.apri(QStringLiteral("Dati"));
    for (const TStKZRTestata& testata : testate) {
        s.apri(QStringLiteral("Testata"));
        s.apri(QStringLiteral("Variabili"));
        valori(s, testata.variabili);
        s.chiudi(QStringLiteral("Variabili"));
        // A header without rows keeps its variables but gets no group of rows.
        if (!testata.righe.empty()) {
            s.apri(QStringLiteral("Righe"));
            for (const TStKZRRiga& riga : testata.righe) {
                s.apri(QStringLiteral("Riga"));
                valori(s, riga.valori);
                s.chiudi(QStringLiteral("Riga"));
            }
            s.chiudi(QStringLiteral("Righe"));
        }
        s.chiudi(QStringLiteral("Testata"));
    }
    s.chiudi(QStringLiteral("Dati"));
    s.chiudi(QStringLiteral("StampaKZR"));
    return s.risultato();
}

// Uses the temporary folder when it exists, otherwise the folder of the report. The file name is
// the current time down to the millisecond.
void TStKZRStampa::esegui() const
{
    QString cartella = parametri.directoryTemp;
    if (cartella.isEmpty() || !QFileInfo(cartella).isDir())
        cartella = QFileInfo(parametri.report).absolutePath();
    const QString percorso = QDir(cartella).filePath(
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz")) + QStringLiteral(".xml"));
    // The commit must come before the call, since the library opens the file by its path. Latin-1
    // is enough for the values, which are ASCII after escape; field names used as tags must fit in
    // it too.
    QSaveFile file(percorso);
    if (!file.open(QIODevice::WriteOnly) || file.write(documento().toLatin1()) < 0 || !file.commit())
        throw ErroreOperazione(QStringLiteral("Impossibile scrivere il file di stampa \"%1\"").arg(percorso));
    pyrel::stampaDocumento(percorso);
    // Reached only when the call has returned; an exception from it leaves the file in place.
    QFile::remove(percorso);
}
