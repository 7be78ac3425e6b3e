#include "framework/windows/avvisomodifiche.h"

#include <QApplication>
#include <QTimer>

#include "db/scrittureconfermate.h"
#include "db/transaction.h"

TAvvisoModifiche& TAvvisoModifiche::istanza()
{
    // an object of the library, not of the heap: unloading the library
    // (the host closing the module) destroys it with the library's code
    static TAvvisoModifiche unica;
    return unica;
}

TAvvisoModifiche::TAvvisoModifiche()
{
    db::impostaAscoltatoreScritture([this](const db::ScrittureConfermate& scritture) {
        accoda(scritture.archivio, scritture.tabelle, scritture.transazione);
    });
}

TAvvisoModifiche::~TAvvisoModifiche()
{
    db::impostaAscoltatoreScritture({});
}

void TAvvisoModifiche::accoda(const QString& archivio, const QSet<QString>& tabelle, const db::Transaction* transazione)
{
    for (InAttesa& attesa : inAttesa_) {
        if (attesa.archivio == archivio && attesa.transazione == transazione) {
            attesa.tabelle.unite(tabelle);
            return;
        }
    }
    if (inAttesa_.isEmpty())
        QTimer::singleShot(0, this, &TAvvisoModifiche::comunica);
    inAttesa_.append({archivio, tabelle, transazione});
}

void TAvvisoModifiche::comunica()
{
    const QList<InAttesa> avvisi = std::exchange(inAttesa_, {});
    for (const InAttesa& avviso : avvisi)
        emit modificate(avviso.archivio, avviso.tabelle, avviso.transazione);
}

void rinnovaIstantanea(db::Transaction& transazione)
{
    if (transazione.haScrittureInSospeso() || QApplication::activeModalWidget())
        return;
    transazione.refresh();
}
