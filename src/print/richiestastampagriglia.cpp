/*
 * Writes a grid print request as tagged text and reads one back. Writing uses a fixed order, while
 * reading searches for each tag and so accepts any order; values pass unescaped both ways.
 */
#include "print/richiestastampagriglia.h"

namespace {

// Takes the first match, ignoring case. Without the opening tag the result is empty; without the
// closing one it is the rest of the text.
QString elemento(const QString& testo, const QString& nome)
{
    const QString apertura = QLatin1Char('<') + nome + QLatin1Char('>');
    const QString chiusura = QStringLiteral("</") + nome + QLatin1Char('>');
    const int inizio = testo.indexOf(apertura, 0, Qt::CaseInsensitive);
    if (inizio < 0)
        return {};
    const int da = inizio + apertura.size();
    const int fine = testo.indexOf(chiusura, da, Qt::CaseInsensitive);
    return fine < 0 ? testo.mid(da) : testo.mid(da, fine - da);
}

} // namespace

QString RichiestaStampaGriglia::testo() const
{
    return QStringLiteral("<KZRForm>") + QStringLiteral("<SQLStampa>") + sql + QStringLiteral("</SQLStampa>")
        + QStringLiteral("<NomeReport>") + nomeReport + QStringLiteral("</NomeReport>") + QStringLiteral("<TitoloStampa>")
        + titolo + QStringLiteral("</TitoloStampa>")
        + (editaReport ? QStringLiteral("<EditaReportDiretto>1</EditaReportDiretto>")
                       : QStringLiteral("<AnteprimaDiretta>1</AnteprimaDiretta>"))
        + QStringLiteral("</KZRForm>");
}

RichiestaStampaGriglia RichiestaStampaGriglia::leggi(const QString& testo)
{
    RichiestaStampaGriglia richiesta;
    richiesta.sql = elemento(testo, QStringLiteral("SQLStampa"));
    richiesta.nomeReport = elemento(testo, QStringLiteral("NomeReport"));
    richiesta.titolo = elemento(testo, QStringLiteral("TitoloStampa"));
    // Only "1" chooses the designer. A missing tag or another value means preview, so the preview
    // tag need not be read.
    richiesta.editaReport = elemento(testo, QStringLiteral("EditaReportDiretto")).trimmed() == QLatin1String("1");
    return richiesta;
}
