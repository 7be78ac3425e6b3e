/*
 * Converts a report layout to and from its line-based text. testo and daTesto mirror each other,
 * so a new setting needs a line in both, or it is lost on saving. leggi and scrivi add the UTF-8
 * file access around them, and failures in reading, parsing or writing surface as
 * ErroreOperazione.
 */
#include "print/layoutreport.h"

#include <algorithm>

#include <QFile>
#include <QSaveFile>

#include "common/errors.h"

namespace {

const QString kFirma = QStringLiteral("VARTEM-REPORT 1");

// Each setting takes one line, so a line break inside a value would make its remainder read as a
// separate setting. "A", newline, "B" becomes "A B".
QString unaRiga(QString testo)
{
    testo.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return testo;
}

QString flag(bool value) { return value ? QStringLiteral("1") : QStringLiteral("0"); }

} // namespace

QString LayoutReport::testo() const
{
    QStringList righe{kFirma};
    righe << QStringLiteral("titolo ") + unaRiga(titolo);
    righe << QStringLiteral("pagina ") + (orizzontale ? QStringLiteral("orizzontale") : QStringLiteral("verticale"));
    righe << QStringLiteral("intestazione1 ") + unaRiga(intestazione1);
    righe << QStringLiteral("intestazione2 ") + unaRiga(intestazione2);
    righe << QStringLiteral("allineamento ") + (intestazioniCentrate ? QStringLiteral("centrale") : QStringLiteral("sinistra"));
    righe << QStringLiteral("numerazione ") + flag(numerazione);
    righe << QStringLiteral("tronca ") + flag(tronca);
    righe << QStringLiteral("carattere ") + QString::number(carattere);
    for (const VariabileReport& variabile : variabili)
        righe << QStringLiteral("variabile %1 %2").arg(variabile.nome, unaRiga(variabile.etichetta));
    // The caption comes last because it may contain spaces, which separate the other parts; the
    // field name must have none. The arg call with several texts replaces all the markers in one
    // pass, so a "%1" inside a caption survives.
    for (const ColonnaReport& colonna : colonne)
        righe << QStringLiteral("colonna %1 %2 %3 %4 %5")
                     .arg(colonna.campo, QString::number(colonna.millimetri, 'g', 6),
                          colonna.allineaDestra ? QStringLiteral("destra") : QStringLiteral("sinistra"), flag(colonna.totale),
                          unaRiga(colonna.intestazione));
    return righe.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// Starts from the struct's defaults, so absent settings keep them. A repeated setting takes its
// last value, while variabile and colonna lines add up in file order. Unknown keys are ignored.
LayoutReport LayoutReport::daTesto(const QString& testo)
{
    LayoutReport layout;
    const QStringList righe = testo.split(QLatin1Char('\n'));
    if (righe.isEmpty() || righe.first().trimmed() != kFirma)
        throw ErroreOperazione(QStringLiteral("Il file non è un report valido"));
    for (const QString& grezza : righe.mid(1)) {
        // Trimming also removes the "\r" left by files with Windows line ends.
        const QString riga = grezza.trimmed();
        if (riga.isEmpty() || riga.startsWith(QLatin1Char('#')))
            continue;
        // "titolo Stampa CLIENTI" splits into the key "titolo" and the value "Stampa CLIENTI"; a
        // key alone has an empty value.
        const int spazio = riga.indexOf(QLatin1Char(' '));
        const QString chiave = spazio < 0 ? riga : riga.left(spazio);
        const QString valore = spazio < 0 ? QString() : riga.mid(spazio + 1);
        // Among the settings below, carattere is held between 4 and 36: 50 becomes 36, and a text
        // that is no number reads as 0 and becomes 4.
        if (chiave == QLatin1String("titolo"))
            layout.titolo = valore;
        else if (chiave == QLatin1String("pagina"))
            layout.orizzontale = valore == QLatin1String("orizzontale");
        else if (chiave == QLatin1String("intestazione1"))
            layout.intestazione1 = valore;
        else if (chiave == QLatin1String("intestazione2"))
            layout.intestazione2 = valore;
        else if (chiave == QLatin1String("allineamento"))
            layout.intestazioniCentrate = valore == QLatin1String("centrale");
        else if (chiave == QLatin1String("numerazione"))
            layout.numerazione = valore != QLatin1String("0");
        else if (chiave == QLatin1String("tronca"))
            layout.tronca = valore != QLatin1String("0");
        else if (chiave == QLatin1String("carattere"))
            layout.carattere = std::clamp(valore.toInt(), 4, 36);
        else if (chiave == QLatin1String("variabile")) {
            // The first word is the name and the rest, rejoined with its spaces, the label.
            const QStringList parti = valore.split(QLatin1Char(' '));
            layout.variabili.push_back({parti.value(0), parti.mid(1).join(QLatin1Char(' '))});
        } else if (chiave == QLatin1String("colonna")) {
            const QStringList parti = valore.split(QLatin1Char(' '));
            // Field, width, alignment and total flag are required; only the caption may be
            // missing. "CODICE 30 destra 1 Codice cliente" gives six parts, of which the last two
            // are joined again as the caption.
            if (parti.size() < 4)
                throw ErroreOperazione(QStringLiteral("Colonna del report incompleta: ") + riga);
            ColonnaReport colonna;
            colonna.campo = parti[0];
            bool ok = false;
            colonna.millimetri = parti[1].toDouble(&ok);
            // A width of zero or less is refused along with texts that are not numbers.
            if (!ok || colonna.millimetri <= 0)
                throw ErroreOperazione(QStringLiteral("Larghezza di colonna non valida: ") + riga);
            colonna.allineaDestra = parti[2] == QLatin1String("destra");
            // Only "1" asks for a total, unlike numerazione and tronca, where everything but "0"
            // means on.
            colonna.totale = parti[3] == QLatin1String("1");
            colonna.intestazione = parti.mid(4).join(QLatin1Char(' '));
            layout.colonne.push_back(colonna);
        }
    }
    return layout;
}

LayoutReport LayoutReport::leggi(const QString& percorso)
{
    QFile file(percorso);
    if (!file.open(QIODevice::ReadOnly))
        throw ErroreOperazione(QStringLiteral("Report \"%1\" non trovato").arg(percorso));
    return daTesto(QString::fromUtf8(file.readAll()));
}

void LayoutReport::scrivi(const QString& percorso) const
{
    QSaveFile file(percorso);
    // QSaveFile writes to a temporary file and replaces the target only in commit, which is
    // reached after a successful write. On failure the previous report stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(testo().toUtf8()) < 0 || !file.commit())
        throw ErroreOperazione(QStringLiteral("Impossibile scrivere il report \"%1\"").arg(percorso));
}
