#include "accounts/percorsiprogrammi.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include "db/query.h"
#include "db/transaction.h"

namespace percorsi_programmi {

const QStringList& tipi()
{
    static const QStringList elenco{QStringLiteral("EXCEL"), QStringLiteral("WORD"), QStringLiteral("NOTEPAD"),
                                    QStringLiteral("NOTEPADPLUS")};
    return elenco;
}

std::vector<PercorsoProgrammaUtente> leggi(db::Database& archivio, int utente)
{
    auto lettura = db::Transaction::startReadOnly(archivio);
    db::Query righe(*lettura, QStringLiteral("SELECT PROGRAMMA, NOMECONTENUTO, PERCORSOPROGRAMMA, PERCORSOCONTENUTO FROM "
                                             "PERCORSIPROGRAMMI WHERE IDUTENTE = :U ORDER BY PROGRAMMA, NOMECONTENUTO"));
    righe.setParam(QStringLiteral("U"), int64_t(utente));
    righe.execute();
    std::vector<PercorsoProgrammaUtente> letti;
    auto testo = [](const db::Field& campo) { return campo.isNull() ? QString() : campo.asString().trimmed(); };
    while (righe.next())
        letti.push_back({testo(righe.field(0)), testo(righe.field(1)), testo(righe.field(2)), testo(righe.field(3))});
    lettura->commit();
    return letti;
}

QString controlla(const std::vector<PercorsoProgrammaUtente>& righe)
{
    QSet<QString> chiavi;
    for (size_t i = 0; i < righe.size(); ++i) {
        const PercorsoProgrammaUtente& riga = righe[i];
        const QString dove = QStringLiteral("Percorsi programmi, riga %1: ").arg(i + 1);
        if (!tipi().contains(riga.programma))
            return dove + QStringLiteral("scegliere il programma (") + tipi().join(QStringLiteral(", ")) + u')';
        if (riga.contenuto.isEmpty())
            return dove + QStringLiteral("indicare il nome del contenuto (per il partitario: STPARTITARIO)");
        if (riga.contenuto.size() > 40)
            return dove + QStringLiteral("il nome del contenuto non può superare 40 caratteri");
        const QString chiave = riga.programma + u'\n' + riga.contenuto.toUpper();
        if (chiavi.contains(chiave))
            return dove + QStringLiteral("il programma %1 con il contenuto \"%2\" è già indicato").arg(riga.programma, riga.contenuto);
        chiavi.insert(chiave);
        if (riga.percorsoContenuto.isEmpty())
            return dove + QStringLiteral("indicare il file da scrivere");
        if (riga.percorsoProgramma.size() > 255 || riga.percorsoContenuto.size() > 255)
            return dove + QStringLiteral("un percorso non può superare 255 caratteri");
        if (!QDir(QFileInfo(riga.percorsoContenuto).absolutePath()).exists())
            return dove + QStringLiteral("la cartella \"%1\" non esiste").arg(QFileInfo(riga.percorsoContenuto).absolutePath());
        if (!riga.percorsoProgramma.isEmpty() && !QFileInfo(riga.percorsoProgramma).isFile())
            return dove + QStringLiteral("il programma \"%1\" non esiste").arg(riga.percorsoProgramma);
    }
    return {};
}

void scrivi(db::Database& archivio, int utente, const std::vector<PercorsoProgrammaUtente>& righe)
{
    db::Transaction scrittura(archivio);
    scrittura.start();
    try {
        db::Query::exec(scrittura, QStringLiteral("DELETE FROM PERCORSIPROGRAMMI WHERE IDUTENTE = :U"), {{QStringLiteral("U"), int64_t(utente)}});
        for (const PercorsoProgrammaUtente& riga : righe)
            db::Query::exec(scrittura,
                            QStringLiteral("INSERT INTO PERCORSIPROGRAMMI (IDUTENTE, PROGRAMMA, NOMECONTENUTO, PERCORSOPROGRAMMA, "
                                           "PERCORSOCONTENUTO) VALUES (:U, :P, :C, :PP, :PC)"),
                            {{QStringLiteral("U"), int64_t(utente)},
                             {QStringLiteral("P"), riga.programma},
                             {QStringLiteral("C"), riga.contenuto},
                             {QStringLiteral("PP"), db::textOrNull(riga.percorsoProgramma)},
                             {QStringLiteral("PC"), riga.percorsoContenuto}});
        scrittura.commit();
    } catch (...) {
        if (scrittura.isActive())
            scrittura.rollback();
        throw;
    }
}

} // namespace percorsi_programmi
