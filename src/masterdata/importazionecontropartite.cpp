#include "masterdata/importazionecontropartite.h"

#include <QFile>

#include "common/win1252.h"
#include "db/dberror.h"
#include "db/query.h"
#include "db/transaction.h"

ImportazioneContropartite::ImportazioneContropartite(db::Database& archivio)
    : archivio_(archivio)
{
}

ImportazioneContropartite::Esito ImportazioneContropartite::esegui(const QString& file, const Avanzamento& avanzamento,
                                                                   const ScriviParziale& scriviParziale)
{
    Esito esito;
    QFile ingresso(file);
    if (!ingresso.open(QIODevice::ReadOnly)) {
        esito.tipo = Esito::Tipo::Fallita;
        esito.riepilogo << QStringLiteral("Impossibile leggere il file: ") + ingresso.errorString();
        return esito;
    }
    const QByteArray contenuto = ingresso.readAll();
    QList<QByteArray> righe = contenuto.split('\n');
    if (!righe.isEmpty() && righe.last().trimmed().isEmpty())
        righe.removeLast();
    esito.righe = std::max<int>(0, static_cast<int>(righe.size()) - 1);

    db::Transaction unita(archivio_);
    unita.start();
    db::Query fornitore(unita, QStringLiteral("SELECT COUNT(*) FROM FORNITO WHERE CODICE = :C"));
    db::Query conto(unita, QStringLiteral("SELECT CODICE FROM PCONTI WHERE CONTO = :C AND SOTTOCONTO = :S ROWS 2"));
    db::Query aggiorna(unita, QStringLiteral("UPDATE FORNITO SET CONTROPARTITAABITUALE = :K WHERE CODICE = :C"));
    auto fornitoreEsiste = [&fornitore](const QString& codice) {
        fornitore.setParam(QStringLiteral("C"), codice);
        const bool esiste = fornitore.open() && fornitore.field(0).asInt() > 0;
        fornitore.close();
        return esiste;
    };
    int scartate = 0;
    for (int i = 1; i < righe.size(); ++i) {
        const int numero = i + 1;
        QByteArray byte = righe[i];
        if (byte.endsWith('\r'))
            byte.chop(1);
        auto scarta = [&](const QString& motivo) {
            esito.riepilogo << QStringLiteral("Riga %1: ").arg(numero) + motivo;
            ++scartate;
        };
        if (byte.contains('\0')) {
            scarta(QStringLiteral("contenuto non di testo"));
        } else {
            const QStringList campi = win1252::decodeUtf8OrLegacy(byte.constData(), byte.size()).split(u';');
            const QString primo = campi.value(0).trimmed();
            const QString codice = primo.mid(2, 6);
            const QString secondo = campi.value(1).trimmed();
            const QString numeroConto = secondo.left(3);
            const QString resto = secondo.mid(3, 5);
            if (primo.isEmpty()) {
                scarta(QStringLiteral("Codice fornitore mancante"));
            } else if (codice.size() < 6) {
                scarta(QStringLiteral("Codice fornitore non completo (%1)").arg(codice));
            } else if (!fornitoreEsiste(codice)) {
                scarta(QStringLiteral("Fornitore non trovato (%1)").arg(codice));
            } else if (numeroConto.isEmpty() || resto.isEmpty()) {
                scarta(QStringLiteral("Conto non completo (%1)").arg(secondo));
            } else if (numeroConto.size() != 3 || resto.size() != 5) {
                scarta(QStringLiteral("Conto non valido (%1)").arg(secondo));
            } else {
                conto.setParam(QStringLiteral("C"), numeroConto);
                conto.setParam(QStringLiteral("S"), QStringLiteral("0") + resto);
                conto.execute();
                QStringList trovati;
                while (conto.next())
                    trovati << conto.field(0).asString();
                conto.close();
                if (trovati.size() > 1) {
                    scarta(QStringLiteral("Conto presente con più mastri (%1)").arg(secondo));
                } else if (trovati.isEmpty()) {
                    scarta(QStringLiteral("Conto non trovato (%1)").arg(secondo));
                } else {
                    try {
                        aggiorna.setParam(QStringLiteral("K"), trovati.front());
                        aggiorna.setParam(QStringLiteral("C"), codice);
                        aggiorna.execute();
                        ++esito.acquisite;
                    } catch (const db::DbError& errore) {
                        unita.rollback();
                        esito.tipo = Esito::Tipo::Fallita;
                        esito.acquisite = 0;
                        esito.riepilogo << QStringLiteral("Errore interno: riga %1, fornitore %2, contropartita %3: ").arg(numero).arg(codice, trovati.front()) +
                                errore.message();
                        return esito;
                    }
                }
            }
        }
        if (avanzamento)
            avanzamento(i, esito.righe);
    }
    if (scartate > 0 && esito.acquisite > 0 && !(scriviParziale && scriviParziale(esito))) {
        unita.rollback();
        esito.tipo = Esito::Tipo::NonScritta;
        esito.acquisite = 0;
        return esito;
    }
    unita.commit();
    return esito;
}
