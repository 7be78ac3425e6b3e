/*
 * Reduces a text to a restricted character set, one output character for each input character.
 */
#include "common/traslitterazione.h"

namespace traslitterazione {

QString caratteriAmmessi(const QString& testo, QStringView punteggiatura)
{
    QString risultato;
    risultato.reserve(testo.size());
    for (const QChar c : testo) {
        QChar base = c;
        if (c.unicode() > 0x7f) {
            // "à" decomposes into "a" and a combining accent; taking only the first keeps the
            // length.
            const QString scomposto = QString(c).normalized(QString::NormalizationForm_D);
            base = scomposto.isEmpty() ? QChar(u' ') : scomposto.at(0);
        }
        const char16_t u = base.unicode();
        // Signs of punteggiatura above 0x7F are ignored, so the result is pure ASCII.
        const bool ammesso = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') ||
            (u < 0x80 && punteggiatura.contains(base));
        risultato += ammesso ? base : QChar(u' ');
    }
    return risultato;
}

} // namespace traslitterazione
