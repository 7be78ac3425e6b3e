#include "masterdata/core/importazionecontropartite.h"

#include <QFile>

#include "accounts/contabilitalocale.h"
#include "accounts/tabellaparadox.h"
#include "db/dberror.h"
#include "db/query.h"
#include "db/transaction.h"
#include "masterdata/core/rigacontropartita.h"
#include "session/core/tabxform.h"

ImportazioneContropartite::ImportazioneContropartite(db::Database& archivio, const QString& cartellaLavoro)
    : archivio_(archivio)
    , cartellaLavoro_(cartellaLavoro)
{
}

QString ImportazioneContropartite::cartellaDelPiano(TTabXForm& sessione)
{
    if (contabilita_locale::contabilitaNellArchivio(sessione))
        return {};
    return sessione.GetV(QStringLiteral("LavoroDir"));
}

QStringList ImportazioneContropartite::contiCon(db::Query& pianoArchivio, const QString& conto, const QString& sottoconto) const
{
    QStringList trovati;
    if (cartellaLavoro_.isEmpty()) {
        pianoArchivio.setParam(QStringLiteral("C"), conto);
        pianoArchivio.setParam(QStringLiteral("S"), sottoconto);
        pianoArchivio.execute();
        while (pianoArchivio.next())
            trovati << pianoArchivio.field(0).asString();
        pianoArchivio.close();
        return trovati;
    }
    // a code of the chart: ledger (2), account (3), sub-account (6)
    for (const QString& codice : pianoLocale_)
        if (codice.size() == 11 && QStringView(codice).mid(2, 3) == conto && QStringView(codice).mid(5, 6) == sottoconto)
            trovati << codice;
    return trovati;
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
    if (!cartellaLavoro_.isEmpty()) {
        try {
            pianoLocale_ = contabilita_locale::contiDelPiano(cartellaLavoro_);
        } catch (const TabellaParadox::Errore& errore) {
            esito.tipo = Esito::Tipo::Fallita;
            esito.riepilogo << QStringLiteral("Impossibile accedere al piano dei conti della cartella di lavoro: ") +
                    QString::fromUtf8(errore.what());
            return esito;
        }
    }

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
            const QStringList trovati = contiCon(conto, riga.conto, riga.sottoconto);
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
