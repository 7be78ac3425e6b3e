#include "masterdata/windows/agentiagemagform.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "db/dberror.h"
#include "db/query.h"
#include "db/transaction.h"
#include "framework/core/azioneprotetta.h"
#include "session/core/messageservice.h"
#include "session/core/tabxform.h"

namespace {

void riempi(QListWidget* lista, db::Transaction& transaction, const QString& sql, int agente)
{
    db::Query query(transaction, sql);
    query.setParam(QStringLiteral("A"), int64_t{agente});
    query.execute();
    while (query.next()) {
        auto* voce = new QListWidgetItem(query.field(1).asString(), lista);
        voce->setData(Qt::UserRole, query.field(0).asInt());
    }
}

} // namespace

TAgentiAgeMagForm::TAgentiAgeMagForm(TTabXForm& session, int codiceAgente, QWidget* parent)
    : QDialog(parent)
    , ListaCollegati(new QListWidget(this))
    , ListaDisponibili(new QListWidget(this))
    , BtnAggiungi(new QPushButton(QStringLiteral(">"), this))
    , BtnTogli(new QPushButton(QStringLiteral("<"), this))
    , BtnOk(new QPushButton(QStringLiteral("Ok"), this))
    , BtnCancel(new QPushButton(QStringLiteral("Cancel"), this))
    , session_(session)
    , codiceAgente_(codiceAgente)
{
    setWindowTitle(QStringLiteral("Magazzini collegati ad agente"));
    setFixedSize(650, 600);
    auto* griglia = new QGridLayout(this);
    griglia->addWidget(new QLabel(QStringLiteral("Magazzini disponibili"), this), 0, 0);
    griglia->addWidget(new QLabel(QStringLiteral("Magazzini collegati all'agente"), this), 0, 2);
    griglia->addWidget(ListaDisponibili, 1, 0, 3, 1);
    griglia->addWidget(BtnAggiungi, 1, 1);
    griglia->addWidget(BtnTogli, 2, 1);
    griglia->addWidget(ListaCollegati, 1, 2, 3, 1);
    auto* pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(BtnOk);
    pulsanti->addWidget(BtnCancel);
    griglia->addLayout(pulsanti, 4, 0, 1, 3);
    connect(BtnAggiungi, &QPushButton::clicked, this, protetta(this, [this] { sposta(ListaDisponibili, ListaCollegati); }));
    connect(BtnTogli, &QPushButton::clicked, this, protetta(this, [this] { sposta(ListaCollegati, ListaDisponibili); }));
    connect(BtnOk, &QPushButton::clicked, this, protetta(this, [this] {
        if (conferma())
            accept();
    }));
    connect(BtnCancel, &QPushButton::clicked, this, protetta(this, &QDialog::reject));

    auto lettura = db::Transaction::startReadOnly(session.IBDatabase1());
    riempi(ListaCollegati, *lettura,
           QStringLiteral("SELECT B.CODICE, B.DESCRIZIONE FROM AGEMAG A JOIN MAGAZZINI B ON A.CODICEMAGAZZINO = B.CODICE "
                          "WHERE A.CODICEAGENTE = :A ORDER BY B.DESCRIZIONE"),
           codiceAgente);
    riempi(ListaDisponibili, *lettura,
           QStringLiteral("SELECT CODICE, DESCRIZIONE FROM MAGAZZINI WHERE CODICE NOT IN (SELECT CODICEMAGAZZINO FROM AGEMAG "
                          "WHERE CODICEAGENTE = :A) ORDER BY DESCRIZIONE"),
           codiceAgente);
    lettura->commit();
}

void TAgentiAgeMagForm::sposta(QListWidget* da, QListWidget* a)
{
    QListWidgetItem* voce = da->currentItem() ? da->currentItem() : nullptr;
    if (!voce) {
        session_.messages().warning(QStringLiteral("Nessun magazzino selezionato"));
        return;
    }
    a->addItem(da->takeItem(da->row(voce)));
    a->sortItems();
}

bool TAgentiAgeMagForm::conferma()
{
    db::Transaction& transaction = session_.IBTransaction1();
    try {
        transaction.ensureStarted();
        db::Query::exec(transaction, QStringLiteral("DELETE FROM AGEMAG WHERE CODICEAGENTE = :A"),
                        {{QStringLiteral("A"), int64_t{codiceAgente_}}});
        db::Query insert(transaction, QStringLiteral("INSERT INTO AGEMAG (CODICEAGENTE, CODICEMAGAZZINO) VALUES (:A, :M)"));
        for (int i = 0; i < ListaCollegati->count(); ++i) {
            insert.setParam(QStringLiteral("A"), int64_t{codiceAgente_});
            insert.setParam(QStringLiteral("M"), int64_t{ListaCollegati->item(i)->data(Qt::UserRole).toInt()});
            insert.execute();
        }
        transaction.commitRetaining();
        return true;
    } catch (const db::DbError& error) {
        transaction.rollbackRetaining();
        session_.messages().error(QStringLiteral("Errore interno durante il salvataggio delle modifiche:\r") + error.message());
        return false;
    }
}

QString TAgentiAgeMagForm::elenco(TTabXForm& session, int codiceAgente)
{
    auto lettura = db::Transaction::startReadOnly(session.IBDatabase1());
    const QString testo = db::Query::selectValue(*lettura,
                                                 QStringLiteral("SELECT LIST(DISTINCT B.DESCRIZIONE) FROM AGEMAG A JOIN MAGAZZINI B "
                                                                "ON A.CODICEMAGAZZINO = B.CODICE WHERE A.CODICEAGENTE = :A"),
                                                 {{QStringLiteral("A"), int64_t{codiceAgente}}})
                              .toString();
    lettura->commit();
    return QString(testo).replace(QLatin1Char(','), QLatin1Char(';'));
}
