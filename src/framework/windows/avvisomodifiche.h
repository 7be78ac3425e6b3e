#pragma once

#include <QObject>
#include <QSet>
#include <QString>

namespace db { class Transaction; }

// The notice that a committed operation changed rows of the archive: the
// windows of the program listen and read those rows again. The commits of
// one pass of the event loop are told together, once the operation that
// made them has returned to it.
class TAvvisoModifiche : public QObject {
    Q_OBJECT
public:
    static TAvvisoModifiche& istanza();

signals:
    // transazione: the one that committed (its own window already shows
    // what it wrote).
    void modificate(const QString& archivio, const QSet<QString>& tabelle, const db::Transaction* transazione);

private:
    TAvvisoModifiche();
    ~TAvvisoModifiche() override;
    void accoda(const QString& archivio, const QSet<QString>& tabelle, const db::Transaction* transazione);
    void comunica();

    struct InAttesa {
        QString archivio;
        QSet<QString> tabelle;
        const db::Transaction* transazione;
    };
    QList<InAttesa> inAttesa_;
};

// A window's snapshot made fresh, so that what it reads beside its lists
// (the record shown in its pages) is what is committed now: only when the
// transaction holds no write of its own and no dialog is running inside an
// operation.
void rinnovaIstantanea(db::Transaction& transazione);
