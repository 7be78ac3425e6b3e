#include "accounts/sottoconti.h"

namespace sottoconti {

// The width counts the leading run of blanks and digits, not what follows it. "12A" with width 6
// and maximum 8 gives "000012A"; with maximum 6 the seven characters don't fit and "12A" comes
// back unchanged.
QString AllineaNumeroConZeri(const QString& codice, int larghezza, int massimo)
{
    qsizetype end = 0;
    bool digit = false;
    while (end < codice.size() && (codice[end] == u' ' || codice[end].isDigit())) {
        digit = digit || codice[end].isDigit();
        ++end;
    }
    const QString rest = codice.mid(end);
    if (!digit || larghezza + rest.size() > massimo)
        return codice;
    QString run = codice.left(end);
    while (run.startsWith(u' '))
        run.remove(0, 1);
    return QString(std::max<qsizetype>(0, larghezza - run.size()), u'0') + run + rest;
}

QString CompletaConSottolineature(const QString& codice, int larghezza)
{
    QString trimmed = codice;
    while (trimmed.startsWith(u' '))
        trimmed.remove(0, 1);
    if (trimmed.size() >= larghezza)
        return codice;
    return trimmed + QString(larghezza - trimmed.size(), u'_');
}

QString PrimaRigaDiTesto(const QString& testo, int larghezza)
{
    qsizetype lineEnd = 0;
    while (lineEnd < testo.size() && testo[lineEnd] != u'\r' && testo[lineEnd] != u'\n')
        ++lineEnd;
    qsizetype position = 0;
    while (position < lineEnd && testo[position] != u' ')
        ++position;
    // a first word longer than the width is cut
    if (position > larghezza)
        return testo.left(larghezza);
    // each blank comes with the word after it, or the line ends before it:
    // what is kept is always the line's beginning
    while (position < lineEnd) {
        qsizetype next = position + 1;
        while (next < lineEnd && testo[next] != u' ')
            ++next;
        if (next > larghezza)
            break;
        position = next;
    }
    return testo.left(position);
}

Sottoconto ComponiConto(const QString& codicePersona, const QString& nomePersona, const QString& mastroEConto)
{
    QString code = codicePersona.size() > 6 ? codicePersona.right(6) : codicePersona;
    // Zeros must precede underscores: "123" becomes "000123", whereas "123___" would no longer be
    // padded. "AB12" has no leading digit and ends as "AB12__".
    code = AllineaNumeroConZeri(code, 6, 6);
    code = CompletaConSottolineature(code, 6);
    return {mastroEConto.left(5) + code, PrimaRigaDiTesto(nomePersona, 32)};
}

} // namespace sottoconti
