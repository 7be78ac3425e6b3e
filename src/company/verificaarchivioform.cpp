#include "company/verificaarchivioform.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "framework/windows/iconafinestra.h"
#include "print/anteprimareport.h"
#include "session/core/tabxform.h"

namespace {

constexpr int kProgetto = 521;
constexpr int kSituazioneFinestra = 1;
const QString kTitolo = QStringLiteral("Verifica archivio");

} // namespace

TVerificaArchivioForm::TVerificaArchivioForm(TTabXForm& sessione, QWidget* parent)
    : TFinestraModulo(sessione, kProgetto, kSituazioneFinestra, kTitolo, parent)
    , LabelEsito(new QLabel(this))
    , Griglia(new QTableWidget(0, 3, this))
    , BtnVerifica(new QPushButton(QStringLiteral("&Verifica"), this))
    , BtnStampa(new QPushButton(QStringLiteral("&Stampa"), this))
    , BtnChiudi(new QPushButton(QStringLiteral("Ch&iudi"), this))
{
    impostaIconaGrafica(this, QStringLiteral("CONTABD.ICO"));
    Griglia->setHorizontalHeaderLabels({QStringLiteral("Controllo"), QStringLiteral("Riga"), QStringLiteral("Dettaglio")});
    Griglia->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Griglia->setSelectionBehavior(QAbstractItemView::SelectRows);
    Griglia->setSortingEnabled(true);
    Griglia->verticalHeader()->setVisible(false);
    Griglia->horizontalHeader()->setStretchLastSection(true);
    Griglia->setColumnWidth(0, 260);
    Griglia->setColumnWidth(1, 340);
    LabelEsito->setWordWrap(true);

    auto* pulsanti = new QHBoxLayout;
    pulsanti->addWidget(BtnVerifica);
    pulsanti->addWidget(BtnStampa);
    pulsanti->addStretch();
    pulsanti->addWidget(BtnChiudi);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LabelEsito);
    layout->addWidget(Griglia, 1);
    layout->addLayout(pulsanti);
    resize(1000, 560);

    connect(BtnVerifica, &QPushButton::clicked, this, &TVerificaArchivioForm::verifica);
    connect(BtnStampa, &QPushButton::clicked, this, [this] {
        // The report is built before the modal preview opens, so it keeps the rows and order the
        // grid had at the click.
        const RendererReport renderer = stampa();
        TAnteprimaReport anteprima(renderer, kTitolo, this);
        anteprima.exec();
    });
    connect(BtnChiudi, &QPushButton::clicked, this, &QWidget::close);
}

void TVerificaArchivioForm::showEvent(QShowEvent* event)
{
    TFinestraModulo::showEvent(event);
    // Show events come again when a hidden window reappears; the flag, set before the run, limits
    // the automatic check to the first one.
    if (!verificata_) {
        verificata_ = true;
        // The zero timer starts the check from the event loop, after this show event has been
        // handled.
        QTimer::singleShot(0, this, &TVerificaArchivioForm::verifica);
    }
}

void TVerificaArchivioForm::verifica()
{
    BtnVerifica->setEnabled(false);
    BtnStampa->setEnabled(false);
    // With sorting on, filling a cell of the sort column can move its row at once, and the
    // breach's remaining cells would land in another row.
    Griglia->setSortingEnabled(false);
    Griglia->setRowCount(0);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::vector<ViolazioneArchivio> trovate;
    try {
        trovate = VerificaArchivio(sessione().IBDatabase1()).esegui([this](const QString& controllo) {
            LabelEsito->setText(QStringLiteral("Controllo in corso: ") + controllo);
            // The check keeps the event loop waiting, so the label repaints only through this
            // call. User input stays queued, so a click cannot close the window in mid-run.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    } catch (...) {
        // Override cursors stack, so this path must also undo the one set above. Stampa stays
        // disabled, as the grid is empty.
        QApplication::restoreOverrideCursor();
        BtnVerifica->setEnabled(true);
        LabelEsito->setText(QStringLiteral("Verifica non completata"));
        throw;
    }
    QApplication::restoreOverrideCursor();
    Griglia->setRowCount(static_cast<int>(trovate.size()));
    for (int i = 0; i < static_cast<int>(trovate.size()); ++i) {
        const ViolazioneArchivio& v = trovate[static_cast<size_t>(i)];
        int colonna = 0;
        for (const QString& testo : {v.controllo, v.riga, v.dettaglio})
            Griglia->setItem(i, colonna++, new QTableWidgetItem(testo));
    }
    Griglia->setSortingEnabled(true);
    LabelEsito->setText(trovate.empty() ? QStringLiteral("Nessuna violazione: i conti dell'archivio sono coerenti")
                        : trovate.size() == 1 ? QStringLiteral("1 violazione trovata")
                                              : QStringLiteral("%1 violazioni trovate").arg(trovate.size()));
    BtnVerifica->setEnabled(true);
    BtnStampa->setEnabled(!trovate.empty());
}

RendererReport TVerificaArchivioForm::stampa() const
{
    LayoutReport layout;
    layout.titolo = kTitolo;
    layout.orizzontale = true;
    layout.intestazione1 = kTitolo;
    layout.intestazione2 = LabelEsito->text();
    layout.tronca = false;
    layout.carattere = 9;
    const QStringList campi{QStringLiteral("CONTROLLO"), QStringLiteral("RIGA"), QStringLiteral("DETTAGLIO")};
    const double larghezze[] = {60, 85, 125};
    // Fields, widths and grid columns are matched by index: column 1 takes RIGA, 85 and the header
    // "Riga". A new column needs an entry in each.
    for (int c = 0; c < campi.size(); ++c)
        layout.colonne.push_back({campi[c], larghezze[c], false, false, Griglia->horizontalHeaderItem(c)->text()});
    DatiReport dati;
    dati.campi = campi;
    DatiReport::Testata testata;
    for (int r = 0; r < Griglia->rowCount(); ++r) {
        QStringList riga;
        // A cell without an item becomes an empty string, so the later values keep their columns.
        for (int c = 0; c < Griglia->columnCount(); ++c)
            riga << (Griglia->item(r, c) ? Griglia->item(r, c)->text() : QString());
        testata.righe.push_back(riga);
    }
    dati.testate.push_back(testata);
    return RendererReport(layout, dati);
}
