#include "accounting/windows/inccliforform.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "accounting/windows/campocodicedescritto.h"
#include "accounting/core/datamodulecontabf.h"
#include "common/formatoitaliano.h"
#include "framework/core/azioneprotetta.h"
#include "framework/windows/iconafinestra.h"
#include "session/windows/editdata.h"
#include "session/core/messageservice.h"
#include "session/core/tabxform.h"

namespace {

QString chiaveCausale(TipoSoggetto tipo)
{
    return tipo == TipoSoggetto::Fornitore ? QStringLiteral("CausalePagPagFor") : QStringLiteral("CausalePagIncCli");
}

QString chiaveNoteCredito(TipoSoggetto tipo)
{
    return tipo == TipoSoggetto::Fornitore ? QStringLiteral("NoteCreditoDetrFor") : QStringLiteral("NoteCreditoDetrCli");
}

} // namespace

TIncCliPagForForm::TIncCliPagForForm(QWidget* owner, int tipo, TDataModuleContabF& contabilita)
    : QDialog(owner)
    , contabilita_(contabilita)
    , tipo_(tipo == 1 ? TipoSoggetto::Fornitore : TipoSoggetto::Cliente)
    , incasso_(contabilita, tipo_)
{
    TTabXForm& sessione = contabilita.sessione();
    const bool fornitori = tipo_ == TipoSoggetto::Fornitore;
    setWindowTitle((fornitori ? QStringLiteral("Gestione pagamento fornitori") : QStringLiteral("Gestione incasso clienti")) +
                   sessione.captionSuffix());
    impostaIconaGrafica(this, QStringLiteral("CONTABD.ICO"));
    resize(1080, 600);

    EditSoggetto = creaCampoSoggetto(contabilita, tipo_, fornitori ? QStringLiteral("Fornitore") : QStringLiteral("Cliente"), this);
    BtnAnalizza = new QPushButton(fornitori ? QStringLiteral("&Analizza scadenze non ancora contabilizzate del fornitore")
                                            : QStringLiteral("&Analizza scadenze non ancora contabilizzate del cliente"),
                                  this);
    LabelTotale = new QLabel(this);
    LabelNota = new QLabel(QStringLiteral("Pagate o da pagare, gli insoluti (pagati e non) sono esclusi"), this);
    EditCausalePag = creaCampoCausalePagamento(contabilita, tipo_, QStringLiteral("Causale contabilizzazione"), this);
    CheckNoteCredito = new QCheckBox(QStringLiteral("Note credito detr."), this);
    Grid = new QTableWidget(this);
    EditDataScadenza = new QLineEdit(this);
    EditDataScadenza->setReadOnly(true);
    EditDataRegistrazione = new TEditData(this);
    BtnContabilizza = new QPushButton(QStringLiteral("Contabili&zza"), this);
    BtnChiudi = new QPushButton(QStringLiteral("&Chiudi"), this);

    const QStringList titoli = {QStringLiteral("Data doc."), QStringLiteral("N° doc."), QStringLiteral("Linea doc."),
                                QStringLiteral("Tipo doc."), QStringLiteral("Importo rata"), QStringLiteral("Data scad."),
                                QStringLiteral("Tipo pagamento"), QStringLiteral("Cod. pag."), QStringLiteral("N° Rata"),
                                QStringLiteral("Pagato"), fornitori ? QStringLiteral("Fornitore") : QStringLiteral("Cliente"),
                                QStringLiteral("Ragione Sociale")};
    Grid->setColumnCount(static_cast<int>(titoli.size()));
    Grid->setHorizontalHeaderLabels(titoli);
    for (const auto& [colonna, larghezza] : {std::pair{0, 70}, {4, 80}, {5, 70}, {7, 60}, {8, 50}})
        Grid->setColumnWidth(colonna, larghezza);
    Grid->setColumnWidth(11, 240);
    Grid->verticalHeader()->hide();
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto* layout = new QVBoxLayout(this);
    auto* soggetto = new QHBoxLayout;
    soggetto->addWidget(EditSoggetto, 1);
    soggetto->addWidget(BtnAnalizza);
    layout->addLayout(soggetto);
    auto* totale = new QHBoxLayout;
    totale->addWidget(new QLabel(QStringLiteral("Importo tot.:"), this));
    totale->addWidget(LabelTotale);
    totale->addSpacing(20);
    totale->addWidget(LabelNota, 1);
    totale->addWidget(CheckNoteCredito);
    layout->addLayout(totale);
    layout->addWidget(Grid, 1);
    auto* piede = new QFormLayout;
    piede->addRow(EditCausalePag);
    piede->addRow(QStringLiteral("Data scadenza"), EditDataScadenza);
    piede->addRow(QStringLiteral("Data scadenza/contabilizz."), EditDataRegistrazione);
    layout->addLayout(piede);
    auto* pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(BtnContabilizza);
    pulsanti->addWidget(BtnChiudi);
    layout->addLayout(pulsanti);

    EditCausalePag->impostaCodice(sessione.ValoreTabX(chiaveCausale(tipo_), false));
    CheckNoteCredito->setChecked(sessione.ValoreTabX(chiaveNoteCredito(tipo_), true) == QLatin1String("1"));

    connect(BtnAnalizza, &QPushButton::clicked, this, protetta(this, &TIncCliPagForForm::analizza));
    connect(CheckNoteCredito, &QCheckBox::clicked, this, protetta(this, &TIncCliPagForForm::analizza));
    connect(BtnContabilizza, &QPushButton::clicked, this, protetta(this, &TIncCliPagForForm::contabilizza));
    connect(BtnChiudi, &QPushButton::clicked, this, &QDialog::reject);
    connect(Grid, &QTableWidget::currentCellChanged, this, protetta(this, &TIncCliPagForForm::rigaCambiata));
}

TIncCliPagForForm::~TIncCliPagForForm() = default;

void TIncCliPagForForm::analizza()
{
    const QString codice = EditSoggetto->codice();
    if (const std::optional<QString> avviso = incasso_.controllaSoggetto(codice)) {
        contabilita_.sessione().messages().warning(*avviso);
        return;
    }
    const bool detratte = CheckNoteCredito->isChecked();
    scadenze_ = incasso_.elenco(codice, detratte);
    Grid->clearContents();
    Grid->setRowCount(static_cast<int>(scadenze_.size()));
    for (int i = 0; i < static_cast<int>(scadenze_.size()); ++i) {
        const ScadenzaDaContabilizzare& s = scadenze_[static_cast<size_t>(i)];
        const QStringList valori = {formato_italiano::data(s.DataDoc), s.NumeroDoc, s.LineaDoc, s.TipoDoc,
                                    formato_italiano::importo(s.ImportoRata, 2), formato_italiano::data(s.DataScad),
                                    s.TipoPagamento, s.CodicePagamento ? QString::number(s.CodicePagamento) : QString(),
                                    QString::number(s.NumeroRata), s.Pagato ? QStringLiteral("SI") : QStringLiteral("NO"),
                                    s.Soggetto, s.RagSoc};
        for (int c = 0; c < valori.size(); ++c) {
            auto* item = new QTableWidgetItem(valori[c]);
            if (c == 4 || c == 7 || c == 8)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            Grid->setItem(i, c, item);
        }
    }
    LabelTotale->setText(formato_italiano::importo(incasso_.totale(codice, detratte), 2));
    if (!scadenze_.empty())
        Grid->setCurrentCell(0, 0);
    else
        EditDataScadenza->clear();
}

void TIncCliPagForForm::rigaCambiata()
{
    const int riga = Grid->currentRow();
    if (riga < 0 || riga >= static_cast<int>(scadenze_.size()))
        return;
    const QString scadenza = formato_italiano::data(scadenze_[static_cast<size_t>(riga)].DataScad);
    EditDataScadenza->setText(scadenza);
    EditDataRegistrazione->setText(scadenza);
}

void TIncCliPagForForm::contabilizza()
{
    const int riga = Grid->currentRow();
    if (scadenze_.empty() || riga < 0) {
        contabilita_.sessione().messages().warning(QStringLiteral("Nessuna scadenza da contabilizzare"));
        return;
    }
    const std::optional<int32_t> registrazione =
        incasso_.contabilizza(scadenze_[static_cast<size_t>(riga)], EditCausalePag->codice(), EditDataRegistrazione->text());
    if (!registrazione) {
        // the due date may have been marked paid, or posted by someone
        // else: the list shows it as it is now, the typed date kept
        const QString data = EditDataRegistrazione->text();
        analizza();
        Grid->setCurrentCell(std::min(riga, Grid->rowCount() - 1), 0);
        EditDataRegistrazione->setText(data);
        return;
    }
    codiceRegistrazione_ = QString::number(*registrazione);
    accept();
}

void TIncCliPagForForm::done(int risultato)
{
    eseguiProtetto(contabilita_.sessione().messages(), [this] {
        TTabXForm& sessione = contabilita_.sessione();
        sessione.SettaValoreTabX(chiaveCausale(tipo_), EditCausalePag->codice(), false);
        sessione.SettaValoreTabX(chiaveNoteCredito(tipo_), CheckNoteCredito->isChecked() ? QStringLiteral("1") : QStringLiteral("0"), true);
    });
    QDialog::done(risultato);
}
