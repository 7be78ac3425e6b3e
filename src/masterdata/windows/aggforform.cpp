#include "masterdata/windows/aggforform.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "db/catalog.h"
#include "db/dberror.h"
#include "db/query.h"
#include "db/transaction.h"
#include "framework/core/azioneprotetta.h"
#include "session/core/messageservice.h"
#include "session/core/tabxform.h"

TAggForForm::TAggForForm(TTabXForm& session, QWidget* parent)
    : QDialog(parent)
    , BtnAggiorna(new QPushButton(QStringLiteral("Aggiorna"), this))
    , BtnAnnulla(new QPushButton(QStringLiteral("Annulla e chiudi"), this))
    , session_(session)
{
    setWindowTitle(QStringLiteral("Avviso"));
    auto* layout = new QVBoxLayout(this);
    auto* testo = new QLabel(QStringLiteral("Bisogna aggiornare i fornitori: manca un campo (TIPOPREZZO) chiudere tutte le istanze "
                                            "tranne la presente per procedere con l´aggiornamento"),
                             this);
    testo->setWordWrap(true);
    layout->addWidget(testo);
    auto* pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(BtnAggiorna);
    pulsanti->addWidget(BtnAnnulla);
    layout->addLayout(pulsanti);
    resize(420, 140);
    connect(BtnAggiorna, &QPushButton::clicked, this, protetta(this, &TAggForForm::aggiorna));
    connect(BtnAnnulla, &QPushButton::clicked, this, protetta(this, &QDialog::reject));
}

bool TAggForForm::CampiDaAggiornare(TTabXForm& session)
{
    db::Transaction privata(session.IBDatabase1());
    privata.start();
    const bool presente = db::catalog::fieldExists(privata, QStringLiteral("FORNITO"), QStringLiteral("TIPOPREZZO"));
    privata.rollback();
    return !presente;
}

bool TAggForForm::AggiornaSeNecessario(TTabXForm& session)
{
    if (!CampiDaAggiornare(session))
        return true;
    TAggForForm avviso(session);
    if (avviso.exec() != QDialog::Accepted)
        return false;
    session.IBTransaction1().restart();
    return true;
}

void TAggForForm::aggiorna()
{
    try {
        db::Transaction propria(session_.IBDatabase1());
        propria.start();
        db::Query::executeImmediate(propria, QStringLiteral("ALTER TABLE FORNITO ADD TIPOPREZZO SMALLINT"));
        propria.commit();
    } catch (const db::DbError& errore) {
        session_.messages().error(QStringLiteral("Errore interno durante l'aggiornamento del tracciato di FORNITO:\r") + errore.message());
        return;
    }
    accept();
}
