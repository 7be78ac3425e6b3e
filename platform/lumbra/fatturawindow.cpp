#include "fatturawindow.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "db/query.h"
#include "db/transaction.h"
#include "session/core/tabxform.h"

namespace {

QString importo(double valore)
{
    // The locale is named outright, so amounts do not follow the system's settings: 12345.5
    // becomes "12.345,50".
    static const QLocale italiano(QLocale::Italian, QLocale::Italy);
    return italiano.toString(valore, 'f', 2);
}

} // namespace

FatturaWindow::FatturaWindow(TTabXForm& session, bool carico, int id, const QString& linea, QWidget* parent)
    : QDialog(parent)
    , LabelTestata(new QLabel(this))
    , LabelTotali(new QLabel(this))
    , Righe(new QTableWidget(0, 6, this))
{
    setWindowTitle((carico ? QStringLiteral("Fattura di acquisto") : QStringLiteral("Fattura di vendita")) +
                   session.captionSuffix());
    resize(820, 480);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LabelTestata);
    layout->addWidget(Righe, 1);
    layout->addWidget(LabelTotali);
    auto* pulsanti = new QHBoxLayout;
    auto* chiudi = new QPushButton(QStringLiteral("&Chiudi"), this);
    pulsanti->addStretch();
    pulsanti->addWidget(chiudi);
    layout->addLayout(pulsanti);
    connect(chiudi, &QPushButton::clicked, this, &QDialog::accept);
    Righe->setHorizontalHeaderLabels({QStringLiteral("Riga"), QStringLiteral("Articolo"), QStringLiteral("Descrizione"),
                                      QStringLiteral("Quantità"), QStringLiteral("Prezzo"), QStringLiteral("Importo")});
    Righe->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Column 2, the description, takes the spare width.
    Righe->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);

    // These names come from fixed literals chosen by carico, which is why arg() may put them into
    // the SQL; the ID, a value, is bound as a parameter. With carico true the header comes from
    // FATTURECAR joined to FORNITO, and the lines from RIGHEFATTURECAR.
    const QString tabella = carico ? QStringLiteral("FATTURECAR") : QStringLiteral("FATTURE");
    const QString soggetto = carico ? QStringLiteral("FORNITO") : QStringLiteral("CLIENTI");
    const QString codice = carico ? QStringLiteral("CODICEFORNITORE") : QStringLiteral("CODICECLIENTE");
    auto transaction = db::Transaction::startReadOnly(session.IBDatabase1());
    // The LEFT JOIN keeps an invoice whose customer or supplier row is missing: it still opens,
    // with the code shown and the name blank.
    db::Query testata(*transaction, QStringLiteral("SELECT F.NDOCUMENTO, F.DATADOCUMENTO, F.%1, S.RAGSOC, F.TOTALEIMPONIBILE, "
                                                   "F.TOTALEIVA, F.TOTALEDOCUMENTO FROM %2 F LEFT JOIN %3 S ON S.CODICE = "
                                                   "F.%1 WHERE F.ID = :ID")
                                        .arg(codice, tabella, soggetto));
    testata.setParam(QStringLiteral("ID"), int64_t(id));
    if (!testata.open())
        return;
    // Set before the lines are read: an invoice without lines counts as found and shows an empty
    // table.
    trovata_ = true;
    // linea plays no part in the search, it only adds to this text. The five values go into a
    // single arg() call, so a "%2" inside a company name is not taken for a placeholder.
    LabelTestata->setText(QStringLiteral("Documento n. %1 del %2%3\n%4 %5")
                              .arg(testata.field(0).asString(),
                                   testata.field(1).asDate().toString(QStringLiteral("dd/MM/yyyy")),
                                   linea.isEmpty() || linea == QLatin1String("NO LINEA") ? QString()
                                                                                        : QStringLiteral(" - linea ") + linea,
                                   testata.field(2).asString(), testata.field(3).asString()));
    LabelTotali->setText(QStringLiteral("Imponibile: %1   IVA: %2   Totale documento: %3")
                             .arg(importo(testata.field(4).asDouble()), importo(testata.field(5).asDouble()),
                                  importo(testata.field(6).asDouble())));
    db::Query righe(*transaction, QStringLiteral("SELECT NRIGA, CODICEARTICOLO, DESCRIZIONE, QUANTITA, PREZZO, IMPORTO FROM "
                                                 "RIGHE%1 WHERE IDFATTURA = :ID ORDER BY NRIGA")
                                      .arg(tabella));
    righe.setParam(QStringLiteral("ID"), int64_t(id));
    righe.execute();
    while (righe.next()) {
        // The row count before the insertion is the index of the new row.
        const int r = Righe->rowCount();
        Righe->insertRow(r);
        // Quantities show up to ten significant digits and no padding, 2.5 as "2,5" and 3 as "3",
        // while price and amount have two fixed decimals.
        const QStringList valori{righe.field(0).asString(), righe.field(1).asString(), righe.field(2).asString(),
                                 QLocale(QLocale::Italian).toString(righe.field(3).asDouble(), 'g', 10),
                                 importo(righe.field(4).asDouble()), importo(righe.field(5).asDouble())};
        for (int c = 0; c < valori.size(); ++c) {
            auto* cella = new QTableWidgetItem(valori[c]);
            // Columns 3 to 5 are the numeric ones.
            if (c >= 3)
                cella->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The table takes ownership of the item.
            Righe->setItem(r, c, cella);
        }
    }
}
