#include "framework/windows/impostazionigriglia.h"

#include "db/catalog.h"
#include "db/query.h"
#include "db/transaction.h"

QColor coloreDaCodice(int codice)
{
    return QColor(codice & 0xFF, (codice >> 8) & 0xFF, (codice >> 16) & 0xFF);
}

int codiceDaColore(const QColor& colore)
{
    return colore.red() | (colore.green() << 8) | (colore.blue() << 16);
}

ImpostazioniGriglia ImpostazioniGriglia::leggi(db::Transaction& transaction, const QString& tabella, int utente,
                                               int progetto)
{
    ImpostazioniGriglia impostazioni;
    const QString nome = tabella.trimmed().toUpper();
    if (!db::catalog::isPlainIdentifier(nome) || !db::catalog::relationExists(transaction, nome))
        return impostazioni;
    db::Query query(transaction,
                    QStringLiteral("SELECT COLORERECORDSELEZ, COLORECAMPIINDIC, COLORECAMPOORD, ABILITATIMERRIC, "
                                   "ABILITARICF5SEMPRE FROM \"%1\" WHERE CODICEUTENTE = :U AND CODICEPROGETTO = :P")
                        .arg(nome));
    query.setParam(QStringLiteral("U"), int64_t{utente});
    query.setParam(QStringLiteral("P"), int64_t{progetto});
    if (!query.open())
        return impostazioni;
    if (const int c = query.field(0).asInt())
        impostazioni.coloreRecordSelez = coloreDaCodice(c);
    if (const int c = query.field(1).asInt())
        impostazioni.coloreCampiIndic = coloreDaCodice(c);
    if (const int c = query.field(2).asInt())
        impostazioni.coloreCampoOrd = coloreDaCodice(c);
    if (!query.field(3).isNull() && query.field(3).asInt() != 0)
        impostazioni.abilitaTimerRic = query.field(3).asInt() == 1;
    if (!query.field(4).isNull() && query.field(4).asInt() != 0)
        impostazioni.abilitaRicF5Sempre = query.field(4).asInt() == 1;
    return impostazioni;
}
