#include "masterdata/core/importazionecontropartite.h"

#include <QFile>

#include "db/dberror.h"
#include "db/query.h"
#include "db/transaction.h"
#include "masterdata/core/rigacontropartita.h"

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
    const QList<QByteArray> righe = RigaContropartita::righe(ingresso.readAll());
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
        auto scarta = [&](const QString& motivo) {
            esito.riepilogo << QStringLiteral("Riga %1: ").arg(numero) + motivo;
            ++scartate;
        };
        const RigaContropartita riga = RigaContropartita::leggi(righe[i]);
        if (!riga.erroreFornitore.isEmpty()) {
            scarta(riga.erroreFornitore);
        } else if (!fornitoreEsiste(riga.fornitore)) {
            scarta(QStringLiteral("Fornitore non trovato (%1)").arg(riga.fornitore));
        } else if (!riga.erroreConto.isEmpty()) {
            scarta(riga.erroreConto);
        } else {
            conto.setParam(QStringLiteral("C"), riga.conto);
            conto.setParam(QStringLiteral("S"), riga.sottoconto);
            conto.execute();
            QStringList trovati;
            while (conto.next())
                trovati << conto.field(0).asString();
            conto.close();
            if (trovati.size() > 1) {
                scarta(QStringLiteral("Conto presente con più mastri (%1)").arg(riga.campoConto));
            } else if (trovati.isEmpty()) {
                scarta(QStringLiteral("Conto non trovato (%1)").arg(riga.campoConto));
            } else {
                try {
                    aggiorna.setParam(QStringLiteral("K"), trovati.front());
                    aggiorna.setParam(QStringLiteral("C"), riga.fornitore);
                    aggiorna.execute();
                    ++esito.acquisite;
                } catch (const db::DbError& errore) {
                    unita.rollback();
                    esito.tipo = Esito::Tipo::Fallita;
                    esito.acquisite = 0;
                    esito.riepilogo << QStringLiteral("Errore interno: riga %1, fornitore %2, contropartita %3: ")
                                               .arg(numero)
                                               .arg(riga.fornitore, trovati.front()) +
                            errore.message();
                    return esito;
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
