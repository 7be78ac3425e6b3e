#include "masterdata/core/rigacontropartita.h"

#include <QStringList>

#include "common/win1252.h"

RigaContropartita RigaContropartita::leggi(QByteArray riga)
{
    RigaContropartita letta;
    if (riga.endsWith('\r'))
        riga.chop(1);
    if (riga.contains('\0')) {
        letta.erroreFornitore = QStringLiteral("contenuto non di testo");
        return letta;
    }
    const QStringList campi = win1252::decodeUtf8OrLegacy(riga.constData(), riga.size()).split(u';');
    const QString primo = campi.value(0).trimmed();
    letta.fornitore = primo.mid(2, 6);
    letta.campoConto = campi.value(1).trimmed();
    letta.conto = letta.campoConto.left(3);
    const QString resto = letta.campoConto.mid(3, 5);
    letta.sottoconto = QStringLiteral("0") + resto;
    if (primo.isEmpty())
        letta.erroreFornitore = QStringLiteral("Codice fornitore mancante");
    else if (letta.fornitore.size() < 6)
        letta.erroreFornitore = QStringLiteral("Codice fornitore non completo (%1)").arg(letta.fornitore);
    if (letta.conto.isEmpty() || resto.isEmpty())
        letta.erroreConto = QStringLiteral("Conto non completo (%1)").arg(letta.campoConto);
    else if (letta.conto.size() != 3 || resto.size() != 5)
        letta.erroreConto = QStringLiteral("Conto non valido (%1)").arg(letta.campoConto);
    return letta;
}

QList<QByteArray> RigaContropartita::righe(const QByteArray& contenuto)
{
    QList<QByteArray> righe = contenuto.split('\n');
    if (!righe.isEmpty() && righe.last().trimmed().isEmpty())
        righe.removeLast();
    return righe;
}
