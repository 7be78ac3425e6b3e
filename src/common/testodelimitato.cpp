/*
 * Reads one delimited text in a single forward pass.
 */
#include "common/testodelimitato.h"

std::optional<QString> leggiTestoDelimitato(const QString& testo, qsizetype inizio, qsizetype& fine)
{
    // inizio must be a valid index of testo; fine is written only on success.
    const QChar delimitatore = testo[inizio];
    QString valore;
    qsizetype j = inizio + 1;
    while (j < testo.size()) {
        if (testo[j] == delimitatore) {
            // 'l''uno' gives l'uno; a doubled acute accent instead closes the text.
            if (delimitatore == u'\'' && j + 1 < testo.size() && testo[j + 1] == u'\'') {
                valore += u'\'';
                j += 2;
                continue;
            }
            fine = j + 1;
            return valore;
        }
        valore += testo[j++];
    }
    return std::nullopt;
}
