#include "accounting/windows/contpagform.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "accounting/windows/campocodicedescritto.h"
#include "accounting/core/datamodulecontabf.h"
#include "common/formatoitaliano.h"
#include "common/letturacampi.h"
#include "duedates/core/datamodulescadpagf.h"
#include "duedates/windows/insdataform.h"
#include "framework/core/azioneprotetta.h"
#include "framework/windows/comunicazioneform.h"
#include "framework/windows/iconafinestra.h"
#include "session/core/messageservice.h"
#include "session/core/tabxform.h"

namespace {

enum Colonna { DataDoc, NumeroDoc, LineaDoc, Soggetto, ImportoRata, DataScad, DataContab, TipoPag, CodicePag, NumeroRata,
               CodiceSoggetto, Note, CodiceInterno, NumeroColonne };

const QColor kSfondoDataContabilizzazione(255, 255, 217);

} // namespace

TContPagForm::TContPagForm(QWidget* owner, int tipo, int codiceSessione, TDataModuleScadPagF& scadenze)
    : QDialog(owner)
    , scadenze_(scadenze)
    , contabilita_(std::make_unique<TDataModuleContabF>(scadenze.sessione()))
    , tipo_(tipo == 1 ? TipoSoggetto::Fornitore : TipoSoggetto::Cliente)
{
    TTabXForm& sessione = scadenze.sessione();
    contabilizzazione_ = std::make_unique<ContabilizzazionePagamenti>(sessione, *contabilita_, tipo_, codiceSessione);
    contabilizzazione_->StdContabScad = ContabilizzazionePagamenti::stdContabScad(sessione);
    setWindowTitle(didascalia());
    impostaIconaGrafica(this, QStringLiteral("SCADPAG.ICO"));
    resize(1100, 560);

    EditCausalePag = creaCampoCausalePagamento(*contabilita_, tipo_, QStringLiteral("C&ausale contabilizzazione"), this);
    BtnContabilizza = new QPushButton(QStringLiteral("&Contabilizza tutto"), this);
    BtnChiudi = new QPushButton(QStringLiteral("Ch&iudi"), this);
    CheckUnicaRegistrazione = new QCheckBox(QStringLiteral("Genera unica reg. nella stessa data"), this);
    LabelSuggerimento = new QLabel(QStringLiteral("F3: riassegna data contabilizzazione su tutte le scadenze"), this);
    GridAnteprima = new QTableWidget(this);

    const bool fornitori = tipo_ == TipoSoggetto::Fornitore;
    GridAnteprima->setColumnCount(NumeroColonne);
    GridAnteprima->setHorizontalHeaderLabels({QStringLiteral("Data Doc."), QStringLiteral("N. Doc."), QStringLiteral("Linea"),
                                              fornitori ? QStringLiteral("Fornitore") : QStringLiteral("Cliente"),
                                              QStringLiteral("Importo Rata"), QStringLiteral("Data Scad."),
                                              QStringLiteral("Data Contab."), QStringLiteral("Tipo Pag."),
                                              QStringLiteral("Cod. Pag."), QStringLiteral("N° Rata"),
                                              fornitori ? QStringLiteral("Cod. For.") : QStringLiteral("Cod. Cli."),
                                              QStringLiteral("Note"), QStringLiteral("Cod. Int.")});
    GridAnteprima->setColumnWidth(NumeroDoc, 50);
    GridAnteprima->setColumnWidth(ImportoRata, 100);
    GridAnteprima->setColumnWidth(Soggetto, 220);
    GridAnteprima->verticalHeader()->hide();
    GridAnteprima->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridAnteprima->setSelectionMode(QAbstractItemView::SingleSelection);
    GridAnteprima->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                   QAbstractItemView::AnyKeyPressed);
    GridAnteprima->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    auto* causale = new QHBoxLayout;
    causale->addWidget(EditCausalePag, 1);
    layout->addLayout(causale);
    layout->addWidget(GridAnteprima, 1);
    auto* piede = new QHBoxLayout;
    piede->addWidget(CheckUnicaRegistrazione);
    piede->addWidget(LabelSuggerimento, 1);
    piede->addWidget(BtnContabilizza);
    piede->addWidget(BtnChiudi);
    layout->addLayout(piede);

    connect(BtnContabilizza, &QPushButton::clicked, this, protetta(this, &TContPagForm::contabilizzaTutto));
    connect(BtnChiudi, &QPushButton::clicked, this, &QDialog::reject);
    connect(GridAnteprima, &QTableWidget::cellChanged, this, protetta(this, &TContPagForm::dataModificata));
}

TContPagForm::~TContPagForm() = default;

QString TContPagForm::didascalia() const
{
    return (contabilizzazione_->Emissione ? QStringLiteral("Contabilizza emissione pagamenti") : QStringLiteral("Contabilizza pagamenti")) +
        scadenze_.sessione().captionSuffix();
}

void TContPagForm::setStorico(bool storico)
{
    contabilizzazione_->Storico = storico;
}

void TContPagForm::setEmissione(bool emissione)
{
    contabilizzazione_->Emissione = emissione;
    setWindowTitle(didascalia());
}

bool TContPagForm::CaricaAnteprima()
{
    TComunicazioneForm comunicazione(this);
    comunicazione.mostra(QStringLiteral("Caricamento anteprima in corso"));
    righe_ = contabilizzazione_->caricaAnteprima();
    mostraAnteprima();
    CheckUnicaRegistrazione->setChecked(righe_.size() > 1 && ContabilizzazionePagamenti::stessaDataContabilizzazione(righe_));
    comunicazione.chiudi();
    return !righe_.empty();
}

void TContPagForm::mostraAnteprima()
{
    riempimento_ = true;
    GridAnteprima->clearContents();
    GridAnteprima->setRowCount(static_cast<int>(righe_.size()));
    auto cella = [this](int riga, int colonna, const QString& testo, bool modificabile = false) {
        auto* item = new QTableWidgetItem(testo);
        if (!modificabile)
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        else
            item->setBackground(kSfondoDataContabilizzazione);
        if (colonna == ImportoRata || colonna == CodicePag || colonna == NumeroRata || colonna == CodiceInterno)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        GridAnteprima->setItem(riga, colonna, item);
    };
    for (int i = 0; i < static_cast<int>(righe_.size()); ++i) {
        const RigaAnteprimaPagamento& r = righe_[static_cast<size_t>(i)];
        cella(i, DataDoc, formato_italiano::data(r.DataDoc));
        cella(i, NumeroDoc, r.NumeroDoc);
        cella(i, LineaDoc, r.LineaDoc);
        cella(i, Soggetto, r.Soggetto);
        cella(i, ImportoRata, formato_italiano::importo(r.ImportoRata, 2));
        cella(i, DataScad, formato_italiano::data(r.DataScad));
        cella(i, DataContab, formato_italiano::data(r.DataContabilizzazione), true);
        cella(i, TipoPag, r.TipoPag);
        cella(i, CodicePag, r.CodicePagamento ? QString::number(r.CodicePagamento) : QString());
        cella(i, NumeroRata, QString::number(r.NumeroRata));
        cella(i, CodiceSoggetto, r.CodiceSoggetto);
        cella(i, Note, r.Note);
        cella(i, CodiceInterno, QString::number(r.CodiceInterno));
    }
    riempimento_ = false;
    if (!righe_.empty())
        GridAnteprima->setCurrentCell(0, DataContab);
}

void TContPagForm::dataModificata(int riga, int colonna)
{
    if (riempimento_ || colonna != DataContab || riga < 0 || riga >= static_cast<int>(righe_.size()))
        return;
    RigaAnteprimaPagamento& r = righe_[static_cast<size_t>(riga)];
    const std::optional<QDate> data = leggiData(GridAnteprima->item(riga, colonna)->text());
    riempimento_ = true;
    if (data) {
        r.DataContabilizzazione = *data;
        GridAnteprima->item(riga, colonna)->setText(formato_italiano::data(*data));
    } else {
        GridAnteprima->item(riga, colonna)->setText(formato_italiano::data(r.DataContabilizzazione));
        scadenze_.sessione().messages().warning(QStringLiteral("Attenzione: impostare una data valida per Data Contab."));
    }
    riempimento_ = false;
}

bool TContPagForm::eventFilter(QObject* oggetto, QEvent* evento)
{
    if (oggetto == GridAnteprima && evento->type() == QEvent::KeyRelease &&
        static_cast<QKeyEvent*>(evento)->key() == Qt::Key_F3) {
        eseguiProtetto(scadenze_.sessione().messages(), [this] { riassegnaData(); });
        return true;
    }
    return QDialog::eventFilter(oggetto, evento);
}

void TContPagForm::riassegnaData()
{
    MessageService& messaggi = scadenze_.sessione().messages();
    if (righe_.empty()) {
        messaggi.information(QStringLiteral("Nessuna scadenza in anteprima"));
        return;
    }
    const int corrente = std::max(0, GridAnteprima->currentRow());
    QDate data = righe_[static_cast<size_t>(corrente)].DataContabilizzazione;
    if (!InserisciData(QStringLiteral("Riass. data contab."), QStringLiteral("Inserire la data:"), data, this) || !data.isValid())
        return;
    for (RigaAnteprimaPagamento& riga : righe_)
        riga.DataContabilizzazione = data;
    mostraAnteprima();
    GridAnteprima->setCurrentCell(corrente, DataContab);
    messaggi.information(QStringLiteral("Data riassegnata"));
}

void TContPagForm::contabilizzaTutto()
{
    const bool unica = CheckUnicaRegistrazione->isChecked();
    std::unique_ptr<TComunicazioneForm> comunicazione;
    GridAnteprima->setEnabled(false);
    if (PrimaDellaContabilizzazione)
        PrimaDellaContabilizzazione();
    const ContabilizzazionePagamenti::Esito esito = contabilizzazione_->contabilizza(
        righe_, EditCausalePag->codice(), unica, [&](qint64 fatte, qint64 totale) {
            if (!comunicazione) {
                comunicazione = std::make_unique<TComunicazioneForm>(this);
                comunicazione->mostra(unica ? QStringLiteral("Composizione registrazione") : QStringLiteral("Composizione registrazioni"));
            }
            comunicazione->impostaPasso(fatte, totale);
            return !comunicazione->annullata();
        });
    if (comunicazione)
        comunicazione->chiudi();
    if (DopoLaContabilizzazione)
        DopoLaContabilizzazione();
    GridAnteprima->setEnabled(true);
    // a run stopped half way has posted too: the caller must keep the marks
    // of the session it wrote
    if (esito == ContabilizzazionePagamenti::Esito::Effettuata || contabilizzazione_->registrazioniScritte() > 0)
        contabilizzato_ = true;
    // what was written leaves the preview
    if (contabilizzazione_->registrazioniScritte() > 0)
        CaricaAnteprima();
    if (!righe_.empty())
        GridAnteprima->setCurrentCell(0, DataContab);
}
