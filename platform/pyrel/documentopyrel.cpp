/*
 * Reads a print document in one forward pass over its XML and fills a DocumentoPyrel. A stack of
 * open element names gives each start tag its parent and grandparent, and these decide which
 * branch stores the text. The column list must be complete before the first row, because a row is
 * sized and indexed by the columns known at that moment. Two helpers convert character codes and
 * float constants to display text on the way.
 */
#include "documentopyrel.h"

#include <QFile>
#include <QLocale>
#include <QXmlStreamReader>

#include "common/errors.h"
#include "common/win1252.h"

namespace {

// The document writes characters by their Windows-1252 code ("&#150;").
QString daCodici1252(QString testo)
{
    // Only 0x80 to 0xFF is converted: "&#150;" arrives as U+0096 and becomes the dash U+2013,
    // while ASCII and characters already above 0xFF pass unchanged.
    for (QChar& c : testo)
        if (c.unicode() >= 0x80 && c.unicode() <= 0xFF)
            c = win1252::decode(QByteArray(1, static_cast<char>(c.unicode()))).at(0);
    return testo;
}

// Amounts as the lists show them ("1.234,50"); other values as written.
QString testoCostante(const QString& tipo, const QString& valore)
{
    // An empty amount stays empty instead of turning into a zero. "12345,6" is read with the
    // decimal comma and comes out as "12.345,60"; text the Italian locale cannot parse is kept as
    // it is.
    if (tipo != QLatin1String("ftFloat") || valore.isEmpty())
        return valore;
    static const QLocale italiano(QLocale::Italian, QLocale::Italy);
    bool ok = false;
    const double numero = italiano.toDouble(valore, &ok);
    return ok ? italiano.toString(numero, 'f', 2) : valore;
}

} // namespace

DocumentoPyrel DocumentoPyrel::leggi(const QString& percorso)
{
    QFile file(percorso);
    if (!file.open(QIODevice::ReadOnly))
        throw ErroreOperazione(QStringLiteral("Documento di stampa \"%1\" non trovato").arg(percorso));
    DocumentoPyrel documento;
    QXmlStreamReader xml(&file);
    QStringList percorsoElementi;
    // testata and riga point into containers that grow, so each is taken again right after its
    // emplace_back and cleared at the closing tag.
    DatiReport::Testata* testata = nullptr;
    QStringList* riga = nullptr;
    QString nomeCampo;
    QString tipoCampo;
    QString nomeCostante;
    QString tipoCostante;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QString nome = xml.name().toString();
            percorsoElementi << nome;
            // value() answers an empty string for an index out of range, so the root element
            // simply has no parent.
            const QString padre = percorsoElementi.value(percorsoElementi.size() - 2);
            const QString nonno = percorsoElementi.value(percorsoElementi.size() - 3);
            if (nome == QLatin1String("Testata") && padre == QLatin1String("Dati")) {
                documento.dati.testate.emplace_back();
                testata = &documento.dati.testate.back();
            } else if (nome == QLatin1String("Riga") && testata) {
                testata->righe.emplace_back(QStringList());
                riga = &testata->righe.back();
                // One empty cell per column keeps cell and column indexes equal, even when the
                // document leaves a cell out.
                for (int i = 0; i < documento.dati.campi.size(); ++i)
                    riga->append(QString());
            } else if (padre == QLatin1String("Riga") && riga) {
                // A cell is placed by its element name, not by its position. The text of an
                // unknown name is still consumed, then dropped.
                const int indice = documento.dati.campi.indexOf(nome);
                const QString valore = daCodici1252(xml.readElementText());
                // readElementText stops on the end tag, so the end branch below never sees this
                // element. Without the pop here the stack would keep a dead level and every later
                // parent would be wrong.
                percorsoElementi.removeLast();
                if (indice >= 0)
                    (*riga)[indice] = valore;
            } else if (padre == QLatin1String("Variabili") && nonno == QLatin1String("Testata") && testata) {
                testata->variabili.push_back({nome, daCodici1252(xml.readElementText())});
                percorsoElementi.removeLast();
            } else if (padre == QLatin1String("Costante")) {
                const QString valore = daCodici1252(xml.readElementText());
                percorsoElementi.removeLast();
                // Valore stores the constant, so Nome and Tipo have to come before it.
                if (nome == QLatin1String("Nome"))
                    nomeCostante = valore;
                else if (nome == QLatin1String("Tipo"))
                    tipoCostante = valore;
                else if (nome == QLatin1String("Valore"))
                    documento.dati.costanti.push_back({nomeCostante, testoCostante(tipoCostante, valore)});
            } else if (padre == QLatin1String("Campo")) {
                const QString valore = xml.readElementText();
                percorsoElementi.removeLast();
                if (nome == QLatin1String("Nome"))
                    nomeCampo = daCodici1252(valore);
                else if (nome == QLatin1String("Tipo"))
                    tipoCampo = valore;
            } else if (padre == QLatin1String("Parametri") || padre == QLatin1String("File") || padre == QLatin1String("StampaKZR")) {
                // Containers stay on the stack and the loop goes down into them; reading their
                // text here would swallow the whole section.
                if (nome == QLatin1String("Parametri") || nome == QLatin1String("File") || nome == QLatin1String("Mail")
                    || nome == QLatin1String("Costanti") || nome == QLatin1String("DefinizioneDati") || nome == QLatin1String("Dati"))
                    continue;
                // Child elements are included so that an unexpected nested one adds its text
                // instead of raising a parse error.
                const QString valore = daCodici1252(xml.readElementText(QXmlStreamReader::IncludeChildElements));
                percorsoElementi.removeLast();
                if (nome == QLatin1String("Report"))
                    documento.report = valore;
                else if (nome == QLatin1String("TitoloStampa"))
                    documento.titolo = valore;
                else if (nome == QLatin1String("Azione"))
                    documento.azione = valore;
                else if (nome == QLatin1String("Tipo") && padre == QLatin1String("File"))
                    documento.tipoFile = valore;
                else if (nome == QLatin1String("Nome") && padre == QLatin1String("File"))
                    documento.nomeFile = valore;
            }
        } else if (xml.isEndElement()) {
            const QString nome = xml.name().toString();
            if (nome == QLatin1String("Campo")) {
                // The column is added at the closing tag, so Nome and Tipo may come in either
                // order.
                documento.dati.campi << nomeCampo;
                if (tipoCampo == QLatin1String("ftInteger") || tipoCampo == QLatin1String("ftFloat"))
                    documento.campiNumerici << nomeCampo;
            } else if (nome == QLatin1String("Riga")) {
                riga = nullptr;
            } else if (nome == QLatin1String("Testata")) {
                testata = nullptr;
            }
            if (!percorsoElementi.isEmpty())
                percorsoElementi.removeLast();
        }
    }
    // A parse error also makes atEnd() true, so the loop ends quietly and the partly filled
    // document has to be rejected here.
    if (xml.hasError())
        throw ErroreOperazione(QStringLiteral("Documento di stampa non valido: ") + xml.errorString());
    return documento;
}
