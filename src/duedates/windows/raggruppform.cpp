#include "duedates/windows/raggruppform.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/errors.h"
#include "common/formatoitaliano.h"
#include "duedates/core/datamodulescadpagf.h"
#include "framework/core/azioneprotetta.h"
#include "framework/windows/comunicazioneform.h"
#include "framework/windows/iconafinestra.h"
#include "session/core/messageservice.h"
#include "session/core/tabxform.h"

namespace {

const char* const kTitoli[] = {"Data Doc.", "N. Doc.", "Linea", "Tipo", "Data Scad.", "Importo Rata", "Importo Doc.",
                               "N° Rata", "Tot. Rate", "CodiceInterno"};
enum Colonna { CData, CNumero, CLinea, CTipo, CScadenza, CImportoRata, CImportoDoc, CRata, CTotaleRate, CChiave };

const QString kSpiegazione = QStringLiteral(
    "E' possibile raggrupare più scadenze di uno stesso cliente. Devono coincidere: Data scadenza - Banca cliente - Ns. "
    "banca. Nella scadenza somma, vengono adottati pagamento e tipo pag. della 1° scad. Le note credito vengono sommate in "
    "negativo. Se il risultato è positivo il tipo documento sarà una fattura. Se il risultato è negativo il tipo documento "
    "sarà una nota credito. Il risultato viene riportato in importo rata sempre con segno positivo. Le scadenze sommate "
    "devono essere non emesse, non pagate, non contabilizzate.");

} // namespace

// ---- the preview grid --------------------------------------------------------

TGrigliaAnteprimaRaggruppamento::TGrigliaAnteprimaRaggruppamento(bool larghezzeTutto, QWidget* parent)
    : QTableWidget(0, static_cast<int>(std::size(kTitoli)), parent)
{
    QStringList titoli;
    for (const char* titolo : kTitoli)
        titoli << QString::fromUtf8(titolo);
    setHorizontalHeaderLabels(titoli);
    setColumnHidden(CChiave, true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    verticalHeader()->hide();
    if (larghezzeTutto) {
        setColumnWidth(CImportoRata, 120);
        setColumnWidth(CImportoDoc, 120);
        setColumnWidth(CRata, 60);
        setColumnWidth(CTotaleRate, 60);
    }
    connect(this, &QTableWidget::cellDoubleClicked, this, [this](int riga, int) { invertiSelezione(riga); });
}

void TGrigliaAnteprimaRaggruppamento::carica(const std::vector<RigaAnteprimaRaggruppamento>& righe)
{
    righe_ = righe;
    selezionate_.clear();
    setRowCount(static_cast<int>(righe.size()));
    for (int r = 0; r < rowCount(); ++r) {
        const RigaAnteprimaRaggruppamento& riga = righe_[static_cast<size_t>(r)];
        const QString valori[] = {formato_italiano::data(riga.DataDocumento), riga.NumeroDocumento, riga.LineaDocumento,
                                  riga.TipoDoc, formato_italiano::data(riga.DataScadenza),
                                  formato_italiano::importo(riga.ImportoRata, 2),
                                  formato_italiano::importo(riga.ImportoDocumento, 2), QString::number(riga.NumeroRata),
                                  QString::number(riga.TotaleRate), QString::number(riga.CodiceInterno)};
        for (int c = 0; c < columnCount(); ++c) {
            auto* cella = new QTableWidgetItem(valori[c]);
            if (c == CImportoRata || c == CImportoDoc || c == CRata || c == CTotaleRate)
                cella->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            setItem(r, c, cella);
        }
        coloraRiga(r);
    }
    if (rowCount() > 0)
        setCurrentCell(0, 0);
}

void TGrigliaAnteprimaRaggruppamento::coloraRiga(int r)
{
    const bool selezionata = selezionate_.count(righe_[static_cast<size_t>(r)].CodiceInterno) > 0;
    const QPalette tavolozza = palette();
    for (int c = 0; c < columnCount(); ++c) {
        QTableWidgetItem* cella = item(r, c);
        cella->setBackground(selezionata ? tavolozza.color(QPalette::Highlight) : tavolozza.color(QPalette::Base));
        cella->setForeground(selezionata ? tavolozza.color(QPalette::HighlightedText) : QColor(Qt::black));
    }
}

void TGrigliaAnteprimaRaggruppamento::invertiSelezione(int r)
{
    if (r < 0 || r >= rowCount())
        return;
    const int32_t chiave = righe_[static_cast<size_t>(r)].CodiceInterno;
    if (!selezionate_.erase(chiave))
        selezionate_.insert(chiave);
    coloraRiga(r);
}

void TGrigliaAnteprimaRaggruppamento::selezionaTutto()
{
    for (int r = 0; r < rowCount(); ++r) {
        selezionate_.insert(righe_[static_cast<size_t>(r)].CodiceInterno);
        coloraRiga(r);
    }
}

void TGrigliaAnteprimaRaggruppamento::deselezionaTutto()
{
    selezionate_.clear();
    for (int r = 0; r < rowCount(); ++r)
        coloraRiga(r);
}

void TGrigliaAnteprimaRaggruppamento::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F3) {
        invertiSelezione(currentRow());
        return;
    }
    QTableWidget::keyPressEvent(event);
}

// ---- the shared frame of the two windows -----------------------------------------

TFinestraRaggruppamento::TFinestraRaggruppamento(QWidget* owner, TDataModuleScadPagF& scadenze, const QString& titolo,
                                                 bool larghezzeTutto)
    : QDialog(owner)
    , Griglia(new TGrigliaAnteprimaRaggruppamento(larghezzeTutto, this))
    , LabelIstruzioni(new QLabel(QStringLiteral("F3/Doppio click per selezionare/deselezionare"), this))
    , BtnSelezTutto(new QPushButton(QStringLiteral("Selez. tutto"), this))
    , BtnDeselezTutto(new QPushButton(QStringLiteral("Deselez. tutto"), this))
    , BtnOk(new QPushButton(QStringLiteral("Ok"), this))
    , BtnCancel(new QPushButton(QStringLiteral("Cancel"), this))
    , scadenze_(scadenze)
{
    setWindowTitle(titolo + scadenze.sessione().captionSuffix());
    impostaIconaGrafica(this, QStringLiteral("SCADPAG.ICO"));
    resize(900, 520);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LabelIstruzioni);
    layout->addWidget(Griglia, 1);
    auto* pulsanti = new QHBoxLayout;
    pulsanti->addWidget(BtnSelezTutto);
    pulsanti->addWidget(BtnDeselezTutto);
    pulsanti->addStretch();
    pulsanti->addWidget(BtnOk);
    pulsanti->addWidget(BtnCancel);
    layout->addLayout(pulsanti);
    connect(BtnSelezTutto, &QPushButton::clicked, Griglia, &TGrigliaAnteprimaRaggruppamento::selezionaTutto);
    connect(BtnDeselezTutto, &QPushButton::clicked, Griglia, &TGrigliaAnteprimaRaggruppamento::deselezionaTutto);
    connect(BtnOk, &QPushButton::clicked, this, protetta(this, [this] { ok(); }));
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TFinestraRaggruppamento::~TFinestraRaggruppamento() = default;

// ---- grouping by hand ------------------------------------------------------------

TRaggruppForm::TRaggruppForm(QWidget* owner, TDataModuleScadPagF& scadenze)
    : TFinestraRaggruppamento(owner, scadenze, QStringLiteral("Raggruppa scadenze"), false)
{
    auto* spiegazione = new QLabel(kSpiegazione, this);
    spiegazione->setWordWrap(true);
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, spiegazione);
}

void TRaggruppForm::CaricaAnteprima(int sessione, int32_t principale, int tipo, const ArrayOfInteger& compatibili)
{
    raggruppamento_ = std::make_unique<RaggruppamentoScadenze>(scadenze_, sessione, tipo);
    principale_ = principale;
    chiaveRaggruppata_ = 0;
    Griglia->carica(raggruppamento_->anteprima(principale, compatibili));
}

void TRaggruppForm::ok()
{
    MessageService& messages = scadenze_.sessione().messages();
    if (!raggruppamento_)
        return;
    if (auto rifiuto = RaggruppamentoScadenze::rifiutoSelezione(Griglia->righe(), Griglia->selezionate())) {
        messages.warning(*rifiuto);
        return;
    }
    // the main row takes part whether selected or not
    TRaggScadenze gruppo;
    gruppo.principale = principale_;
    for (int32_t chiave : Griglia->selezionate())
        if (chiave != principale_)
            gruppo.altre.push_back(chiave);
    try {
        chiaveRaggruppata_ = raggruppamento_->raggruppa(gruppo);
    } catch (const ErroreOperazione& errore) {
        messages.error(QStringLiteral("Impossibile effettuare il raggruppamento.\r") + errore.message());
        return;
    }
    accept();
}

// ---- grouping the whole session ------------------------------------------------------

TRaggTuttoForm::TRaggTuttoForm(QWidget* owner, TDataModuleScadPagF& scadenze)
    : TFinestraRaggruppamento(owner, scadenze, QStringLiteral("Raggruppa tutte scadenze"), true)
    , comunicazione_(std::make_unique<TComunicazioneForm>(this))
{
}

TRaggTuttoForm::~TRaggTuttoForm() = default;

bool TRaggTuttoForm::CaricaAnteprima(int sessione, int tipo)
{
    raggruppamento_ = std::make_unique<RaggruppamentoScadenze>(scadenze_, sessione, tipo);
    proposte_.clear();
    comunicazione_->mostra(QStringLiteral("Calcolo anteprima in corso"));
    const auto proposta = raggruppamento_->proponi([this](qint64 passo, qint64 totale) {
        if (passo % 256 == 0 || passo == totale)
            comunicazione_->impostaPasso(passo, totale);
        return passo % 256 != 0 || !comunicazione_->annullata();
    });
    comunicazione_->chiudi();
    Griglia->carica(proposta ? proposta->righe : std::vector<RigaAnteprimaRaggruppamento>{});
    if (proposta)
        proposte_ = proposta->gruppi;
    return !proposte_.empty();
}

void TRaggTuttoForm::ok()
{
    MessageService& messages = scadenze_.sessione().messages();
    if (!raggruppamento_)
        return;
    const std::set<int32_t>& selezionate = Griglia->selezionate();
    if (selezionate.empty()) {
        messages.warning(QStringLiteral("Nessuna scadenza selezionata"));
        return;
    }
    const qint64 totale = static_cast<qint64>(proposte_.size());
    comunicazione_->mostra(QStringLiteral("Verifica importi in corso"));
    for (qint64 i = 0; i < totale; ++i) {
        comunicazione_->impostaPasso(i + 1, totale);
        const TRaggScadenze& gruppo = proposte_[static_cast<size_t>(i)];
        if (!selezionate.count(gruppo.principale))
            continue;
        if (raggruppamento_->importoRisultante(gruppo) < 0.01) {
            comunicazione_->chiudi();
            messages.warning(QStringLiteral("Attenzione: il raggruppamento fatto a partire dalla scadenza con CodiceInterno %1 "
                                            "non produce un importo maggiore di 0")
                                 .arg(gruppo.principale));
            return;
        }
        if (comunicazione_->annullata()) {
            comunicazione_->chiudi();
            return;
        }
    }
    comunicazione_->chiudi();
    if (!messages.askYesNo(QStringLiteral("Procedo a raggruppare le scadenze selezionate?")))
        return;
    // the chosen groupings as one unit: all made, or none
    std::vector<TRaggScadenze> scelti;
    for (const TRaggScadenze& gruppo : proposte_)
        if (selezionate.count(gruppo.principale))
            scelti.push_back(gruppo);
    comunicazione_->mostra(QStringLiteral("Raggruppamento in corso"));
    int32_t fallito = 0;
    bool fatto = false;
    try {
        fatto = raggruppamento_->raggruppaTutti(
            scelti,
            [this](qint64 passo, qint64 totale) {
                if (passo % 64 != 0 && passo != totale)
                    return true;
                comunicazione_->impostaPasso(passo, totale);
                return !comunicazione_->annullata();
            },
            &fallito);
    } catch (const ErroreOperazione& errore) {
        comunicazione_->chiudi();
        messages.error(QStringLiteral("Errore durante il raggruppamento fatto a partire dalla scadenza con CodiceInterno %1:")
                           .arg(fallito) +
                       errore.message() + QStringLiteral("\r\r") + QStringLiteral("(Nessun raggruppamento è stato effettuato)"));
        return;
    }
    comunicazione_->chiudi();
    if (fatto)
        accept();
}
