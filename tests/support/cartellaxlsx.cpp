/*
 * Looks into a workbook by running unzip for each part and matching its XML as plain text. Nothing
 * is cached, so each call reads the file as it then is on disk. A part not extracted within the
 * limit comes back empty, which stileConFormato turns into -1 and cella into an empty string.
 */
#include "support/cartellaxlsx.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

namespace testing_support {

CartellaXlsx::CartellaXlsx(const QString& percorso)
    : percorso_(percorso)
{
}

QString CartellaXlsx::parte(const QString& nome) const
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), percorso_, nome});
    if (!unzip.waitForFinished(30000))
        return {};
    return QString::fromUtf8(unzip.readAllStandardOutput());
}

int CartellaXlsx::stileConFormato(const QString& codice) const
{
    const QString stili = parte(QStringLiteral("xl/styles.xml"));
    // the custom format's id, then the cell style (xf of cellXfs) using it
    const QRegularExpression formato(QStringLiteral("<numFmt numFmtId=\"(\\d+)\" formatCode=\"%1\"/>")
                                         .arg(QRegularExpression::escape(codice)));
    const QRegularExpressionMatch trovato = formato.match(stili);
    if (!trovato.hasMatch())
        return -1;
    // The styles part can hold xf elements outside cellXfs too, and counting those would shift the
    // index.
    const QString xfs = stili.section(QStringLiteral("<cellXfs"), 1, 1).section(QStringLiteral("</cellXfs>"), 0, 0);
    // With two styles the split gives three pieces, the first being the rest of the cellXfs
    // opening tag; dropping it puts the second style at index 1.
    const QStringList elenco = xfs.split(QStringLiteral("<xf "), Qt::SkipEmptyParts).mid(1);
    for (int i = 0; i < elenco.size(); ++i) {
        if (elenco[i].contains(QStringLiteral("numFmtId=\"%1\"").arg(trovato.captured(1))))
            return i;
    }
    return -1;
}

QString CartellaXlsx::cella(const QString& riferimento) const
{
    const QString foglio = parte(QStringLiteral("xl/worksheets/sheet1.xml"));
    const QRegularExpression elemento(QStringLiteral("<c r=\"%1\"[^>]*>.*?</c>").arg(riferimento));
    return elemento.match(foglio).captured(0);
}

} // namespace testing_support
