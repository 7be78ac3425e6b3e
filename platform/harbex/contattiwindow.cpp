#include "contattiwindow.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "db/query.h"
#include "db/transaction.h"
#include "session/core/tabxform.h"

ContattiWindow::ContattiWindow(QWidget* parent)
    : QDialog(parent)
    , LabelIntestazione(new QLabel(this))
    , Contatti(new QTableWidget(this))
{
    resize(980, 560);
    Contatti->setObjectName(QStringLiteral("Contatti"));
    Contatti->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Contatti->setSelectionBehavior(QAbstractItemView::SelectRows);
    Contatti->setWordWrap(true);
    Contatti->verticalHeader()->setVisible(false);
    Contatti->horizontalHeader()->setStretchLastSection(true);
    auto* chiudi = new QPushButton(QStringLiteral("&Chiudi"), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LabelIntestazione);
    layout->addWidget(Contatti, 1);
    auto* pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(chiudi);
    layout->addLayout(pulsanti);
    connect(chiudi, &QPushButton::clicked, this, &QDialog::reject);
}

// Runs a query with a single parameter and loads its rows. Fields and labels are matched by
// position: label c heads the c-th selected field, so colonne needs as many entries as the SELECT
// has fields, in the same order. Rows go in from index 0 without clearing the table, so a second
// call would put its rows above the earlier ones.
void ContattiWindow::riempi(TTabXForm& session, const QString& sql, const QString& parametro, const QVariant& valore,
                            const QStringList& colonne)
{
    auto lettura = db::Transaction::startReadOnly(session.IBDatabase1());
    db::Query q(*lettura, sql);
    q.setParam(parametro, db::fromVariant(valore));
    q.execute();
    Contatti->setColumnCount(static_cast<int>(colonne.size()));
    Contatti->setHorizontalHeaderLabels(colonne);
    int riga = 0;
    while (q.next()) {
        // The row must exist before setItem, which has no effect on a row outside the table. The
        // table then owns the items.
        Contatti->insertRow(riga);
        for (int c = 0; c < colonne.size(); ++c)
            Contatti->setItem(riga, c, new QTableWidgetItem(q.field(c).asString()));
        ++riga;
    }
    Contatti->resizeColumnsToContents();
    // The cap follows the fit to contents, which would otherwise undo it: a column fitted to 900
    // pixels drops to 320, one of 120 stays as it is. The last column still stretches over the
    // space left.
    for (int c = 0; c < Contatti->columnCount(); ++c)
        Contatti->setColumnWidth(c, std::min(Contatti->columnWidth(c), 320));
}

ContattiWindow* ContattiWindow::lista(TTabXForm& session, int idLista, QWidget* parent)
{
    auto* finestra = new ContattiWindow(parent);
    auto lettura = db::Transaction::startReadOnly(session.IBDatabase1());
    db::Query testata(*lettura, QStringLiteral("SELECT TITOLO, DATAORA FROM CONTATT_LISTE WHERE ID = :ID"));
    testata.setParam(QStringLiteral("ID"), int64_t(idLista));
    // No header row: the window goes back empty with trovato_ still false.
    if (!testata.open())
        return finestra;
    finestra->trovato_ = true;
    finestra->setWindowTitle(QStringLiteral("Lista contatti") + session.captionSuffix());
    // The inner join leaves out list entries whose contact no longer exists, so they are missing
    // from the count in the heading too. Rows keep the order of the list's entries.
    finestra->riempi(session,
                     QStringLiteral("SELECT C.CODICECLIFOR, C.RAGSOC, C.TITOLO, C.NOTE, C.DATACONTATTO, C.ORACONTATTO FROM "
                                    "CONTATT_LISTE_DETT D JOIN CONTATT C ON C.CODICE = D.CODICECONTATTO WHERE D.IDLISTA = :ID "
                                    "ORDER BY D.ID"),
                     QStringLiteral("ID"), idLista,
                     {QStringLiteral("Cliente"), QStringLiteral("Ragione sociale"), QStringLiteral("Titolo"), QStringLiteral("Note"),
                      QStringLiteral("Data"), QStringLiteral("Ora")});
    // Written after riempi because the count comes from the filled table. The first arg takes %1,
    // the two-string arg takes %2 and %3 together, the last one %4.
    finestra->LabelIntestazione->setText(QStringLiteral("Lista n. %1 \"%2\" del %3: %4 contatti")
                                             .arg(idLista)
                                             .arg(testata.field(0).asString(), testata.field(1).asString())
                                             .arg(finestra->Contatti->rowCount()));
    return finestra;
}

ContattiWindow* ContattiWindow::cliente(TTabXForm& session, const QString& codice, QWidget* parent)
{
    auto* finestra = new ContattiWindow(parent);
    auto lettura = db::Transaction::startReadOnly(session.IBDatabase1());
    db::Query anagrafica(*lettura, QStringLiteral("SELECT RAGSOC FROM CLIENTI WHERE CODICE = :C"));
    anagrafica.setParam(QStringLiteral("C"), codice);
    if (!anagrafica.open())
        return finestra;
    finestra->trovato_ = true;
    finestra->setWindowTitle(QStringLiteral("Storico contatti") + session.captionSuffix());
    // CLIFOR = 'C' keeps out contacts that carry the same code under another kind. Newest first;
    // contacts of the same date and time are ordered by descending CODICE.
    finestra->riempi(session,
                     QStringLiteral("SELECT DATACONTATTO, ORACONTATTO, TITOLO, NOTE, OPERATORE, PRATICA FROM CONTATT WHERE CLIFOR = 'C' "
                                    "AND CODICECLIFOR = :C ORDER BY DATACONTATTO DESC, ORACONTATTO DESC, CODICE DESC"),
                     QStringLiteral("C"), codice,
                     {QStringLiteral("Data"), QStringLiteral("Ora"), QStringLiteral("Titolo"), QStringLiteral("Note"),
                      QStringLiteral("Operatore"), QStringLiteral("Pratica")});
    finestra->LabelIntestazione->setText(QStringLiteral("Cliente %1 %2: %3 contatti")
                                             .arg(codice, anagrafica.field(0).asString())
                                             .arg(finestra->Contatti->rowCount()));
    return finestra;
}
