#include "accounting/windows/partitaform.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

#include "accounting/core/datamodulecontabf.h"
#include "accounting/windows/campocodicedescritto.h"
#include "accounting/windows/fattraform.h"
#include "accounting/windows/ftfornintraform.h"
#include "accounting/windows/revcharform.h"
#include "accounting/core/reversecharge.h"
#include "accounting/core/ritenuteacconto.h"
#include "accounting/windows/framepartitaricerche.h"
#include "accounting/windows/framepartitario.h"
#include "session/windows/editdata.h"
#include "framework/windows/avvisomodifiche.h"
#include "accounting/core/mostrapartitario.h"
#include "accounting/windows/partitariogenform.h"
#include "accounting/windows/stpartform.h"
#include "accounting/windows/inccliforform.h"
#include "accounting/windows/insolutidialoghi.h"
#include "accounting/core/partitadoppia.h"
#include "accounting/windows/partitaedit1frame.h"
#include "accounting/windows/partitaedit2frame.h"
#include "accounting/core/scadenzeregistrazione.h"
#include "accounting/core/visualizzadocumento.h"
#include "common/errors.h"
#include "db/dberror.h"
#include "db/query.h"
#include "db/transaction.h"
#include "duedates/core/datamodulescadpagf.h"
#include "duedates/windows/intscadform.h"
#include "duedates/windows/scadpagform.h"
#include "framework/core/azioneprotetta.h"
#include "framework/windows/comunicazioneform.h"
#include "framework/windows/iconafinestra.h"
#include "framework/windows/kzrgrid.h"
#include "framework/windows/modellogriglia.h"
#include "masterdata/windows/clientiform.h"
#include "masterdata/core/datamodulevartem.h"
#include "masterdata/windows/fornitoform.h"
#include "session/core/messageservice.h"
#include "session/core/tabxform.h"

namespace {

const QString kListaBase = QStringLiteral("SELECT * FROM PNOTA WHERE CODICEINTERNO IS NOT NULL");

} // namespace

TPartitaForm::TPartitaForm(TTabXForm& session, QWidget* parent)
    : TFinestraModulo(session, TDataModuleContabF::CodiceProgettoRicerche, TDataModuleContabF::Situazione::FinestraPartita,
                      QStringLiteral("Gestione partita doppia"), parent)
    , contabilitaPropria_(std::make_unique<TDataModuleContabF>(session))
    , contabilita_(*contabilitaPropria_)
{
    costruisci();
}

TPartitaForm::TPartitaForm(TDataModuleContabF& contabilita, QWidget* parent)
    : TFinestraModulo(contabilita.sessione(), TDataModuleContabF::CodiceProgettoRicerche,
                      TDataModuleContabF::Situazione::FinestraPartita, QStringLiteral("Gestione partita doppia"), parent)
    , contabilita_(contabilita)
{
    costruisci();
}

TPartitaForm::~TPartitaForm() = default;

void TPartitaForm::costruisci()
{
    TTabXForm& session = sessione();
    partita_ = std::make_unique<PartitaDoppia>(contabilita_);
    impostaIconaGrafica(this, QStringLiteral("CONTABD.ICO"));

    TabSet = new QTabBar(this);
    Pagine = new QStackedWidget(this);
    PanelSelezione = new QWidget(this);
    TestoSelezione = new QLabel(PanelSelezione);
    BtnAnnullaSelezPanel = new QPushButton(QStringLiteral("Annulla Selez."), PanelSelezione);
    GridPNota = new TKZRGrid(this);
    Frame = new QStackedWidget(this);
    Consultazione = new TPartitaEdit1Frame(*partita_, this);
    Editazione = new TPartitaEdit2Frame(*partita_, this);
    Ricerche = new TFramePartitaRicerche(this);
    Partitario = new TFramePartitario(this);

    auto* layout = new QVBoxLayout(this);
    auto* striscia = new QHBoxLayout(PanelSelezione);
    striscia->setContentsMargins(4, 2, 4, 2);
    striscia->addWidget(new QLabel(QStringLiteral("SELEZIONE ATTIVA:"), PanelSelezione));
    striscia->addWidget(TestoSelezione, 1);
    striscia->addWidget(BtnAnnullaSelezPanel);
    PanelSelezione->setStyleSheet(QStringLiteral("background-color: #fff3b0;"));
    PanelSelezione->hide();
    layout->addWidget(PanelSelezione);
    layout->addWidget(Pagine, 1);
    layout->addWidget(TabSet);

    auto* paginaRegistrazioni = new QWidget(this);
    auto* registrazioni = new QVBoxLayout(paginaRegistrazioni);
    registrazioni->setContentsMargins(0, 0, 0, 0);
    auto* divisore = new QSplitter(Qt::Vertical, paginaRegistrazioni);
    divisore->addWidget(GridPNota);
    Frame->addWidget(Consultazione);
    Frame->addWidget(Editazione);
    divisore->addWidget(Frame);
    divisore->setSizes({260, 560});
    registrazioni->addWidget(divisore);
    Pagine->addWidget(paginaRegistrazioni);
    Pagine->addWidget(Ricerche);
    Pagine->addWidget(Partitario);
    TabSet->addTab(QStringLiteral("Registrazioni"));
    TabSet->addTab(QStringLiteral("Ricerche"));
    TabSet->addTab(QStringLiteral("Partitario"));
    resize(1180, 860);

    // The pop-up menu of the list: the special postings.
    AzioneInsoluti = new QAction(QStringLiteral("Registrazione insoluti"), this);
    AzionePagamentoFornitore = new QAction(QStringLiteral("Pagamento fornitore"), this);
    AzioneIncassoCliente = new QAction(QStringLiteral("Incasso cliente"), this);
    AzioneReverseCharge = new QAction(QStringLiteral("Reverse charge"), this);
    AzioneFattureIntra = new QAction(QStringLiteral("Fatture fornitore INTRA"), this);
    AzioneGiroBolla = new QAction(QStringLiteral("Giro bolla doganale"), this);
    GridPNota->impostaVociFinestra({AzioneInsoluti, AzionePagamentoFornitore, AzioneIncassoCliente, AzioneReverseCharge,
                                    AzioneFattureIntra, AzioneGiroBolla});
    connect(AzioneGiroBolla, &QAction::triggered, this, protetta(this, &TPartitaForm::giroBollaDoganale));
    connect(AzionePagamentoFornitore, &QAction::triggered, this, protetta(this, [this] { incassoPagamento(1); }));
    connect(AzioneIncassoCliente, &QAction::triggered, this, protetta(this, [this] { incassoPagamento(0); }));
    connect(AzioneInsoluti, &QAction::triggered, this, protetta(this, &TPartitaForm::registrazioneInsoluti));
    connect(AzioneReverseCharge, &QAction::triggered, this, protetta(this, &TPartitaForm::reverseCharge));
    connect(AzioneFattureIntra, &QAction::triggered, this, protetta(this, &TPartitaForm::fatturaFornitoreIntra));
    connect(Consultazione->BtnRitenuta, &QPushButton::clicked, this, protetta(this, &TPartitaForm::ritenutaDaRegistrazione));
    connect(Partitario->BtnStampa, &QPushButton::clicked, this, protetta(this, &TPartitaForm::stampaPartitario));
    connect(Consultazione->BtnPartitarioCorrente, &QPushButton::clicked, this, protetta(this, &TPartitaForm::partitarioCorrente));
    connect(Consultazione->BtnPartitarioGenerale, &QPushButton::clicked, this, protetta(this, &TPartitaForm::partitarioGenerale));
    connect(Partitario->BtnRicalcola, &QPushButton::clicked, this, protetta(this, [this] {
        if (!contoPartitario_.isEmpty())
            CaricaPartitario(contoPartitario_);
    }));
    connect(Partitario->BtnTornaReg, &QPushButton::clicked, this, protetta(this, &TPartitaForm::tornaARegistrazione));
    connect(Partitario, &TFramePartitario::registrazioneDigitata, this, protetta(this, &TPartitaForm::selezionaRegistrazione));

    connect(TabSet, &QTabBar::currentChanged, this, protetta(this, &TPartitaForm::mostraPagina));
    connect(Consultazione->BtnNuovo, &QPushButton::clicked, this, protetta(this, &TPartitaForm::nuovo));
    connect(Consultazione->BtnEdit, &QPushButton::clicked, this, protetta(this, &TPartitaForm::modifica));
    connect(Consultazione->BtnElimina, &QPushButton::clicked, this, protetta(this, &TPartitaForm::elimina));
    connect(Consultazione->BtnChiudi, &QPushButton::clicked, this, protetta(this, &QWidget::close));
    connect(Consultazione->BtnRicerche, &QPushButton::clicked, this, protetta(this, [this] { TabSet->setCurrentIndex(1); }));
    connect(Consultazione->BtnAggiorna, &QPushButton::clicked, this, protetta(this, &TPartitaForm::aggiorna));
    connect(Consultazione->BtnGrid, &QPushButton::clicked, this, protetta(this, [this] {
        GridPNota->setVisible(!GridPNota->isVisible());
        Consultazione->BtnGrid->setText(GridPNota->isVisible() ? QStringLiteral("Grid &OFF") : QStringLiteral("Grid &ON"));
    }));
    connect(Consultazione->BtnVisualizzaDoc, &QPushButton::clicked, this, protetta(this, &TPartitaForm::visualizzaDocumento));
    connect(Consultazione->BtnScadenze, &QPushButton::clicked, this, protetta(this, &TPartitaForm::scadenze));
    connect(Consultazione->BtnSaldo, &QPushButton::clicked, this, protetta(this, &TPartitaForm::saldoMovimento));
    connect(Consultazione->BtnConsulta, &QPushButton::clicked, this, protetta(this, &TPartitaForm::consultaSoggetto));
    connect(Consultazione->BtnDescrizione, &QPushButton::clicked, this, protetta(this, &TPartitaForm::mostraDescrizione));
    connect(Consultazione->BtnBloccaCausale, &QPushButton::clicked, this, protetta(this, [this] { bloccaCausale(true); }));
    connect(Consultazione->BtnSbloccaCausale, &QPushButton::clicked, this, protetta(this, [this] { bloccaCausale(false); }));
    connect(Editazione->BtnMemorizza, &QPushButton::clicked, this, protetta(this, &TPartitaForm::memorizza));
    connect(Editazione->BtnAnnulla, &QPushButton::clicked, this, protetta(this, &TPartitaForm::annulla));
    Editazione->apriAnagrafica = [this](bool cliente, const QString& codice) { return apriAnagrafica(cliente, codice, true); };
    connect(Ricerche->BtnAttivaSelez, &QPushButton::clicked, this, protetta(this, &TPartitaForm::attivaSelezione));
    connect(Ricerche->BtnAnnullaSelez, &QPushButton::clicked, this, protetta(this, &TPartitaForm::annullaSelezione));
    connect(Ricerche->BtnRitorna, &QPushButton::clicked, this, protetta(this, [this] { TabSet->setCurrentIndex(0); }));
    connect(BtnAnnullaSelezPanel, &QPushButton::clicked, this, protetta(this, &TPartitaForm::annullaSelezione));
    for (int i = 0; i < TFramePartitaRicerche::NumeroCriteri; ++i)
        connect(Ricerche->campo(static_cast<TFramePartitaRicerche::Criterio>(i)), &QLineEdit::returnPressed, this,
                protetta(this, &TPartitaForm::attivaSelezione));

    GridPNota->PerSessione(session, TDataModuleContabF::CodiceProgettoRicerche, TDataModuleContabF::Situazione::GrigliaPartita);
    GridPNota->NomeTabella = QStringLiteral("PNOTA");
    GridPNota->OrdinePredefinito = QStringLiteral("PNOTA.DATAREGISTRAZIONE DESC, PNOTA.NREGISTRAZIONE DESC");
    GridPNota->modello().impostaDecimali(QStringLiteral("IMPORTO"), 2);
    GridPNota->modello().impostaDecimali(QStringLiteral("IMPONIBILE"), 2);
    GridPNota->modello().impostaDecimali(QStringLiteral("CAMBIO"), 2);
    GridPNota->SorgenteDati(session.IBTransaction1());
    TKZRGrid* ledger = Partitario->Griglia;
    ledger->PerSessione(session, 519, 20);
    ledger->NomeTabella = QStringLiteral("PARTITARI");
    ledger->OrdinePredefinito = QStringLiteral("NRIGA");
    for (const char* colonna : {"DARE", "AVERE", "SALDOPROG"})
        ledger->modello().impostaDecimali(QString::fromLatin1(colonna), 2);
    ledger->SorgenteDati(session.IBTransaction1());
    GridPNota->PrimaDiAprire = [this] {
        if (!ricercaGrigliaInCorso_)
            preparaLista();
    };
    // postings committed by other windows of the program show at once
    GridPNota->TabelleMostrate = {QStringLiteral("PNOTAMOV")};
    GridPNota->PuoAggiornare = [this] { return modo_ == Modo::Consultazione; };
    connect(GridPNota, &TKZRGrid::RigheAggiornate, this, protetta(this, [this] {
        rinnovaIstantanea(sessione().IBTransaction1());
        rigaCambiata();
    }));
    connect(GridPNota, &TKZRGrid::OnInizioRicerca, this, protetta(this, [this] { ricercaGrigliaInCorso_ = true; }));
    connect(GridPNota, &TKZRGrid::OnFineRicerca, this, protetta(this, [this] {
        ricercaGrigliaInCorso_ = false;
        rigaCambiata();
    }));
    // moving along the list (a held arrow key) reads one registration, the
    // one the cursor stops on
    seguiCursore_ = new QTimer(this);
    seguiCursore_->setSingleShot(true);
    seguiCursore_->setInterval(0);
    connect(seguiCursore_, &QTimer::timeout, this, protetta(this, [this] { rigaCambiata(); }));
    connect(GridPNota->selectionModel(), &QItemSelectionModel::currentRowChanged, seguiCursore_,
            qOverload<>(&QTimer::start));
    aggiorna();
    impostaModo(Modo::Consultazione);
}

// ---- the list --------------------------------------------------------------------

void TPartitaForm::preparaLista()
{
    GridPNota->SQLIniziale = QStringList{kListaBase};
    GridPNota->ParametriIniziali.clear();
    TestoSelezione->clear();
    if (PanelSelezione->isHidden())
        return;
    QString errore;
    const auto selezione = Ricerche->selezione(errore);
    if (!selezione)
        return;
    GridPNota->SQLIniziale = QStringList{kListaBase + selezione->condizioni};
    GridPNota->ParametriIniziali = selezione->parametri;
    TestoSelezione->setText(selezione->riepilogo);
}

int TPartitaForm::codiceCorrente() const
{
    return GridPNota->aperto() ? GridPNota->valoreCorrente(QStringLiteral("CODICEINTERNO")).toInt() : 0;
}

void TPartitaForm::aggiorna()
{
    if (modo_ == Modo::Consultazione)
        rinnovaIstantanea(sessione().IBTransaction1());
    eseguiProtetto(sessione().messages(), [this] { GridPNota->Apri(); });
    rigaCambiata();
}

void TPartitaForm::consultazioneAggiornata()
{
    if (seguiCursore_->isActive()) {
        seguiCursore_->stop();
        rigaCambiata();
    }
}

void TPartitaForm::rigaCambiata()
{
    seguiCursore_->stop();
    if (modo_ == Modo::Consultazione)
        Consultazione->mostra(codiceCorrente());
}

void TPartitaForm::riapriSu(int codice)
{
    sessione().IBTransaction1().restart();
    eseguiProtetto(sessione().messages(), [this] { GridPNota->Apri(); });
    if (codice != 0)
        GridPNota->posiziona(QStringLiteral("CODICEINTERNO"), QVariant(qlonglong(codice)));
    rigaCambiata();
}

void TPartitaForm::mostraPagina(int pagina)
{
    if (modo_ != Modo::Consultazione && pagina != 0) {
        TabSet->setCurrentIndex(0);
        return;
    }
    Pagine->setCurrentIndex(pagina);
    if (TabSet->currentIndex() != pagina)
        TabSet->setCurrentIndex(pagina);
}

void TPartitaForm::attivaSelezione()
{
    QString errore;
    if (!Ricerche->selezione(errore)) {
        sessione().messages().warning(errore);
        return;
    }
    if (GridPNota->ricercaAttiva())
        GridPNota->AnnullaRicerca();
    PanelSelezione->setVisible(!Ricerche->vuota());
    aggiorna();
    TabSet->setCurrentIndex(0);
}

void TPartitaForm::annullaSelezione()
{
    Ricerche->svuota();
    PanelSelezione->hide();
    aggiorna();
}

void TPartitaForm::selezionaRegistrazione(int codice)
{
    if (GridPNota->ricercaAttiva())
        GridPNota->AnnullaRicerca();
    Ricerche->svuota();
    Ricerche->campo(TFramePartitaRicerche::CodiceInterno)->setText(QString::number(codice));
    PanelSelezione->show();
    sessione().IBTransaction1().restart();
    aggiorna();
    TabSet->setCurrentIndex(0);
}

void TPartitaForm::CaricaPartitario(const QString& conto)
{
    MessageService& messaggi = sessione().messages();
    const QDate inizio = Partitario->dataInizio();
    if (!inizio.isValid() && !Partitario->EditDataInizio->text().trimmed().isEmpty()) {
        messaggi.error(QStringLiteral("La data inizio nel filtro partitario non è corretta"));
        return;
    }
    const QDate fine = Partitario->dataFine();
    if (!fine.isValid() && !Partitario->EditDataFine->text().trimmed().isEmpty()) {
        messaggi.error(QStringLiteral("La data fine nel filtro partitario non è corretta"));
        return;
    }
    if (!mostraPartitario_)
        mostraPartitario_ = std::make_unique<TMostraPartitario>(sessione());
    mostraPartitario_->DataInizio = inizio;
    mostraPartitario_->DataFine = fine;
    mostraPartitario_->TotaliIniziali = Partitario->CheckTotaliIniziali->isChecked();
    Partitario->Griglia->Chiudi();
    {
        TComunicazioneForm comunicazione(this);
        comunicazione.BtnAnnulla->hide();
        comunicazione.mostra(QStringLiteral("Calcolo partitario in corso"));
        mostraPartitario_->Avanzamento = [&comunicazione](const QString& messaggio, int percentuale) {
            comunicazione.impostaMessaggio(messaggio);
            comunicazione.impostaAvanzamento(percentuale);
            comunicazione.annullata();
        };
        try {
            mostraPartitario_->CalcolaEScrivi(conto);
        } catch (const ErroreOperazione& errore) {
            comunicazione.chiudi();
            messaggi.error(QStringLiteral("Impossibile procedere:\r") + errore.message());
            return;
        }
        comunicazione.chiudi();
    }
    contoPartitario_ = conto;
    TKZRGrid* griglia = Partitario->Griglia;
    try {
        mostraPartitario_->ImpostaOrdinamento(20, sessione().IBTransaction1());
    } catch (const db::DbError& errore) {
        messaggi.warning(QStringLiteral("Errore durante l'ordinamento del partitario:\r") + errore.message() +
                         QStringLiteral("\r\rOrdinare manualmente per la colonna NRIGA"));
    }
    const TPartitario& testata = mostraPartitario_->testata();
    if (testata.NumeroRighe <= 0) {
        messaggi.information(QStringLiteral("Non è stato individuato nessun movimento da mostrare nel partitario"));
        return;
    }
    griglia->SQLIniziale = QStringList{QStringLiteral("SELECT * FROM PARTITARI WHERE CODICESESSIONE = :SESSIONE")};
    griglia->ParametriIniziali = {{QStringLiteral("SESSIONE"), int64_t(mostraPartitario_->CodiceSessione().toInt())}};
    sessione().IBTransaction1().refresh();
    griglia->Apri();
    QString codice = conto;
    QString descrizione;
    contabilita_.DecodificaConto(codice, descrizione);
    double saldo = 0;
    const QString colonna = contabilita_.ColonnaSaldo(testata.TotDare, testata.TotAvere, saldo);
    Partitario->mostraTotali(testata, descrizione, saldo, colonna);
    TabSet->setCurrentIndex(2);
}

void TPartitaForm::partitarioCorrente()
{
    consultazioneAggiornata();
    if (codiceCorrente() == 0) {
        sessione().messages().warning(QStringLiteral("Nessun movimento selezionato"));
        return;
    }
    const QString conto = Consultazione->contoSelezionato();
    if (conto.isEmpty()) {
        sessione().messages().warning(QStringLiteral("Il movimento selezionato non ha il conto"));
        return;
    }
    CaricaPartitario(conto);
}

void TPartitaForm::partitarioGenerale()
{
    TPartitarioGenForm scelta(this, contabilita_);
    if (scelta.exec() != QDialog::Accepted)
        return;
    Partitario->EditDataInizio->setText(scelta.EditDataInizio->text());
    Partitario->EditDataFine->setText(scelta.EditDataFine->text());
    Partitario->CheckTotaliIniziali->setChecked(scelta.CheckTotaliIniziali->isChecked());
    CaricaPartitario(scelta.conto());
}

void TPartitaForm::tornaARegistrazione()
{
    const TKZRGrid* griglia = Partitario->Griglia;
    const int colonna = griglia->aperto() ? griglia->modello().colonna(QStringLiteral("CODICEINTERNOREG")) : -1;
    if (colonna < 0 || griglia->modello().rowCount() == 0) {
        sessione().messages().warning(QStringLiteral("Nessuna riga partitario selezionata"));
        return;
    }
    const int riga = std::max(0, griglia->currentIndex().row());
    const int codice = griglia->modello().valore(riga, colonna).toInt();
    if (codice == 0) {
        // the opening line has no registration
        TabSet->setCurrentIndex(0);
        return;
    }
    selezionaRegistrazione(codice);
}

void TPartitaForm::stampaPartitario()
{
    if (!mostraPartitario_ || contoPartitario_.isEmpty()) {
        sessione().messages().warning(QStringLiteral("Nessuna riga partitario selezionata"));
        return;
    }
    const bool cambiate = Partitario->dataInizio() != mostraPartitario_->DataInizio || Partitario->dataFine() != mostraPartitario_->DataFine ||
        Partitario->CheckTotaliIniziali->isChecked() != mostraPartitario_->TotaliIniziali;
    if (cambiate) {
        if (!sessione().messages().askYesNo(QStringLiteral("Sono cambiate le opzioni di visualizzazione: per avviare la stampa è necessario "
                                                           "ricalcolare il partitario.\rProcedere?")))
            return;
        CaricaPartitario(contoPartitario_);
    }
    TStPartForm stampa(this, mostraPartitario_->LeggiPartitario(), contabilita_);
    stampa.ImpostaDataInizio(mostraPartitario_->DataInizio);
    stampa.ImpostaDataFine(mostraPartitario_->DataFine);
    stampa.exec();
}

void TPartitaForm::mostraConto(const QString& conto)
{
    Ricerche->svuota();
    Ricerche->campo(TFramePartitaRicerche::Conto)->setText(conto);
    PanelSelezione->show();
    aggiorna();
}

// ---- modes -----------------------------------------------------------------------

void TPartitaForm::impostaModo(Modo modo)
{
    modo_ = modo;
    const bool consultazione = modo == Modo::Consultazione;
    Frame->setCurrentIndex(consultazione ? 0 : 1);
    GridPNota->setEnabled(consultazione);
    TabSet->setTabEnabled(1, consultazione);
    setWindowTitle(QStringLiteral("Gestione partita doppia") + sessione().captionSuffix());
}

void TPartitaForm::nuovo()
{
    if (modo_ != Modo::Consultazione)
        return;
    int codice = 0;
    try {
        codice = partita_->creaBozza(ultimaData_, causaleBloccata_);
    } catch (const ErroreOperazione& errore) {
        sessione().messages().error(errore.message());
        return;
    }
    codice_ = codice;
    impostaModo(Modo::Inserimento);
    Editazione->carica(partita_->carica(codice));
    Editazione->EditCausale->setFocus();
}

void TPartitaForm::modifica()
{
    if (modo_ != Modo::Consultazione)
        return;
    const int codice = codiceCorrente();
    if (!partita_->verificaModificabile(codice, true))
        return;
    riapriSu(codice);
    try {
        Editazione->carica(partita_->carica(codice));
    } catch (const ErroreOperazione& errore) {
        partita_->rilasciaBlocco(codice);
        sessione().messages().warning(errore.message());
        return;
    }
    codice_ = codice;
    impostaModo(Modo::Modifica);
    Editazione->EditCausale->setFocus();
}

bool TPartitaForm::memorizza()
{
    if (modo_ == Modo::Consultazione)
        return false;
    // the pending grid edit is posted before anything is read
    setFocus();
    RegistrazioneManuale registrazione = Editazione->registrazione();
    if (!partita_->verifica(registrazione))
        return false;
    const bool inserimento = modo_ == Modo::Inserimento;
    try {
        partita_->scrivi(registrazione, inserimento);
    } catch (const ErroreOperazione& errore) {
        sessione().messages().error(errore.message());
        return false;
    }
    if (inserimento && GridPNota->ricercaAttiva())
        GridPNota->AnnullaRicerca();
    ultimaData_ = registrazione.testata.data;
    impostaModo(Modo::Consultazione);
    riapriSu(codice_);
    proponiScadenze(partita_->carica(codice_));
    return true;
}

void TPartitaForm::annulla()
{
    if (modo_ == Modo::Consultazione)
        return;
    partita_->rilasciaBlocco(codice_);
    const bool inserimento = modo_ == Modo::Inserimento;
    if (inserimento) {
        try {
            partita_->annullaBozza(codice_);
        } catch (const ErroreOperazione& errore) {
            sessione().messages().error(errore.message());
        }
    }
    impostaModo(Modo::Consultazione);
    riapriSu(inserimento ? 0 : codice_);
}

void TPartitaForm::elimina()
{
    if (modo_ != Modo::Consultazione)
        return;
    const int posizione = GridPNota->currentIndex().row();
    if (!partita_->elimina(codiceCorrente()))
        return;
    sessione().IBTransaction1().restart();
    aggiorna();
    const int righe = GridPNota->model()->rowCount();
    if (righe > 0)
        GridPNota->setCurrentIndex(GridPNota->model()->index(std::min(posizione, righe - 1), 0));
    rigaCambiata();
}

void TPartitaForm::giroBollaDoganale()
{
    if (modo_ != Modo::Consultazione)
        return;
    const std::optional<int> giro = partita_->giroBollaDoganale(codiceCorrente());
    if (giro)
        riapriSu(*giro);
}

void TPartitaForm::ritenutaDaRegistrazione()
{
    if (modo_ != Modo::Consultazione)
        return;
    const int codice = codiceCorrente();
    if (codice == 0) {
        sessione().messages().warning(QStringLiteral("Nessuna registrazione selezionata"));
        return;
    }
    // the registration must not be in another user's hands
    if (!contabilita_.CheckLockPNota(QString::number(codice), true)) {
        sessione().messages().warning(
            QStringLiteral("Attenzione: la registrazione selezionata è in uso da parte di un altro utente o è già stata eliminata"));
        return;
    }
    contabilita_.CheckLockPNota(QString::number(codice), false);
    const std::optional<int32_t> id = TRitenuteAcconto(contabilita_).CreaDaRegistrazione(codice);
    if (!id)
        return;
    TFattRaForm ritenute(contabilita_);
    if (!ritenute.SelezionaFattRa(*id)) {
        sessione().messages().warning(QStringLiteral("Ritenuta con ID %1 non trovata").arg(*id));
        return;
    }
    ritenute.eseguiModale();
    riapriSu(codice);
}

void TPartitaForm::reverseCharge()
{
    if (modo_ != Modo::Consultazione)
        return;
    const int codice = codiceCorrente();
    if (!partita_->verificaModificabile(codice, false))
        return;
    if (!ReverseCharge(contabilita_).verifica(codice))
        return;
    TRevCharForm finestra(this, QString::number(codice), contabilita_);
    finestra.exec();
}

void TPartitaForm::fatturaFornitoreIntra()
{
    if (modo_ != Modo::Consultazione)
        return;
    TFtFornIntraForm finestra(this, contabilita_.ProponiDataRegistrazione(ultimaData_), contabilita_);
    if (finestra.exec() == QDialog::Accepted)
        selezionaRegistrazione(finestra.CodiceRegistrazione().toInt());
}

void TPartitaForm::incassoPagamento(int tipo)
{
    if (modo_ != Modo::Consultazione)
        return;
    TIncCliPagForForm finestra(this, tipo, contabilita_);
    // the selected registration's subject of that kind is analysed at once
    if (const int codice = codiceCorrente(); codice != 0) {
        auto lettura = db::Transaction::startReadOnly(sessione().IBDatabase1());
        const QVariant soggetto = db::Query::selectValue(
            *lettura, QStringLiteral("SELECT ") + (tipo == 1 ? QStringLiteral("CODICEFORNITORE") : QStringLiteral("CODICECLIENTE")) +
                          QStringLiteral(" FROM PNOTA WHERE CODICEINTERNO = :K"),
            {{QStringLiteral("K"), int64_t(codice)}});
        if (!soggetto.isNull() && !soggetto.toString().trimmed().isEmpty()) {
            finestra.EditSoggetto->impostaCodice(soggetto.toString().trimmed());
            finestra.analizza();
        }
    }
    if (finestra.exec() == QDialog::Accepted)
        riapriSu(finestra.CodiceRegistrazione().toInt());
}

int TPartitaForm::preparaInterrogazioneInsoluti(TTabXForm& sessione, const QString& cliente, const QDate& dataInizio)
{
    const int id = -sessione.GetNumUser();
    db::Transaction& t = sessione.IBTransaction1();
    t.ensureStarted();
    try {
        const db::ParamValue inizio = dataInizio.isValid() ? db::ParamValue(dataInizio) : db::nullValue();
        const bool presente = db::Query::selectValue(t, QStringLiteral("SELECT COUNT(*) FROM INTSCAC WHERE ID = :ID"),
                                                     {{QStringLiteral("ID"), int64_t(id)}})
                                  .toLongLong() > 0;
        if (presente) {
            db::Query::exec(t, QStringLiteral("UPDATE INTSCAC SET DATASCADENZAINIZIALE = :I, DATASCADENZAFINALE = NULL, "
                                              "CODICECLIFOR = :C WHERE ID = :ID"),
                            {{QStringLiteral("I"), inizio}, {QStringLiteral("C"), cliente}, {QStringLiteral("ID"), int64_t(id)}});
        } else {
            // the bank receipts' payment type, when one is marked so
            const QVariant riba = db::Query::selectValue(
                t, QStringLiteral("SELECT FIRST 1 CODICE FROM TIPIPAG WHERE REGOLE CONTAINING 'TipoPagamentoRiba=SI' ORDER BY DESCRIZIONE"));
            db::Query::exec(t, QStringLiteral("INSERT INTO INTSCAC (ID, TITOLO, DATASCADENZAINIZIALE, CODICECLIFOR, "
                                              "CODICETIPOPAGAMENTO, TIPOREPORT, SELEZIONE, SELEZIONE1, ORDINAMENTO, NOTECREDITODETR) "
                                              "VALUES (:ID, :T, :I, :C, :TP, 1, 2, 0, 0, 0)"),
                            {{QStringLiteral("ID"), int64_t(id)},
                             {QStringLiteral("T"), (QStringLiteral("Insoluti (utente ") + sessione.GetNomeUser() + u')').left(40)},
                             {QStringLiteral("I"), inizio},
                             {QStringLiteral("C"), cliente},
                             {QStringLiteral("TP"), riba.isValid() && !riba.isNull() ? db::ParamValue(int64_t(riba.toInt())) : db::nullValue()}});
        }
        t.commitRetaining();
    } catch (const db::DbError& errore) {
        t.rollbackRetaining();
        throw ErroreOperazione(QStringLiteral("Errore interno durante il settaggio dell'interrogazione scadenze\r") + errore.message());
    }
    return id;
}

void TPartitaForm::registrazioneInsoluti()
{
    if (modo_ != Modo::Consultazione)
        return;
    TInsolutForm scelta(this, contabilita_);
    if (const int codice = codiceCorrente(); codice != 0) {
        auto lettura = db::Transaction::startReadOnly(sessione().IBDatabase1());
        const QVariant cliente = db::Query::selectValue(*lettura, QStringLiteral("SELECT CODICECLIENTE FROM PNOTA WHERE CODICEINTERNO = :K"),
                                                        {{QStringLiteral("K"), int64_t(codice)}});
        if (!cliente.isNull() && !cliente.toString().trimmed().isEmpty())
            scelta.EditCliente->impostaCodice(cliente.toString().trimmed());
    }
    if (scelta.exec() != QDialog::Accepted)
        return;
    int id = 0;
    try {
        id = preparaInterrogazioneInsoluti(sessione(), scelta.cliente(), scelta.dataInizio());
    } catch (const ErroreOperazione& errore) {
        sessione().messages().error(errore.message());
        return;
    }
    TIntScadForm scadenze(sessione(), false, 0, this);
    scadenze.IntScad_InterrogaPerInsoluti(id);
    scadenze.eseguiModale();
    riapriSu(codiceCorrente());
}

// ---- due dates -------------------------------------------------------------------

void TPartitaForm::proponiScadenze(const RegistrazioneManuale& registrazione)
{
    TDataModuleScadPagF scadenze(sessione());
    if (!Consultazione->BtnScadenze->isEnabled() ||
        !scadenze_registrazione::daProporre(*partita_, scadenze, registrazione))
        return;
    apriScadenze(registrazione, true);
}

void TPartitaForm::scadenze()
{
    const int codice = codiceCorrente();
    if (!partita_->verificaModificabile(codice, true))
        return;
    const RegistrazioneManuale registrazione = partita_->carica(codice);
    if (auto rifiuto = scadenze_registrazione::rifiuto(*partita_, registrazione)) {
        partita_->rilasciaBlocco(codice);
        sessione().messages().warning(*rifiuto);
        return;
    }
    apriScadenze(registrazione, false);
    partita_->rilasciaBlocco(codice);
}

void TPartitaForm::apriScadenze(const RegistrazioneManuale& registrazione, bool genera)
{
    TDataModuleScadPagF scadenze(sessione());
    TScadPagForm finestra(scadenze_registrazione::documento(*partita_, scadenze, registrazione), sessione(), this);
    if (genera)
        finestra.generaScadenze();
    finestra.exec();
    rigaCambiata();
}

// ---- the other buttons -----------------------------------------------------------

void TPartitaForm::visualizzaDocumento()
{
    const int codice = codiceCorrente();
    MessageService& messages = sessione().messages();
    if (codice == 0) {
        messages.warning(testi_partita::nessunaSelezione);
        return;
    }
    const RegistrazioneManuale registrazione = partita_->carica(codice, true);
    if (registrazione.testata.tipoRegistro.isEmpty()) {
        messages.warning(QStringLiteral("La registrazione non ha un registro IVA"));
        return;
    }
    const std::optional<QString> tipoIva = partita_->tipoIvaRegistro(registrazione.testata.tipoRegistro);
    if (!tipoIva) {
        messages.warning(QStringLiteral("Registro IVA non riconosciuto"));
        return;
    }
    if (!partita_->verificaModificabile(codice, true))
        return;
    const bool carico = *tipoIva == QLatin1String("C");
    if (const std::optional<DocumentoFattura> documento = trovaFattura(sessione(), codice, carico))
        apriFattura(messages, sessione().GetNumUser(), *documento);
    else
        messages.warning(QStringLiteral("Documento non trovato"));
    partita_->rilasciaBlocco(codice);
}

QString TPartitaForm::apriAnagrafica(bool cliente, const QString& codice, bool perModifica)
{
    TDataModuleVartem anagrafiche(sessione());
    std::unique_ptr<TFinestraSoggetto> finestra;
    if (cliente)
        finestra = std::make_unique<TClientiForm>(anagrafiche);
    else
        finestra = std::make_unique<TFornitoForm>(anagrafiche);
    if (perModifica) {
        if (sessione().ProfiloSicurezzaUtente() > 100)
            finestra->DisabilitaEditazione();
        if (codice.isEmpty() || !finestra->SettaPerEditazione(codice) ||
            finestra->stato() == GestoreAnagrafica::Stato::Consultazione)
            finestra->AbilitaRitorno(true);
    } else {
        finestra->SettaPerConsultazione(codice);
    }
    return finestra->esegui() ? finestra->codiceModale() : QString();
}

void TPartitaForm::consultaSoggetto()
{
    consultazioneAggiornata();
    const RegistrazioneManuale& registrazione = Consultazione->registrazione();
    const TCausale causale = partita_->causale(registrazione.testata.causale);
    if (registrazione.codice == 0 || causale.tipoSoggetto == TipoSoggetto::Nessuno ||
        registrazione.testata.soggetto.isEmpty())
        return;
    apriAnagrafica(causale.tipoSoggetto == TipoSoggetto::Cliente, registrazione.testata.soggetto, false);
}

void TPartitaForm::mostraDescrizione()
{
    consultazioneAggiornata();
    sessione().messages().information(Consultazione->descrizioneCompleta());
}

void TPartitaForm::saldoMovimento()
{
    consultazioneAggiornata();
    const QString conto = Consultazione->contoSelezionato();
    if (conto.isEmpty())
        return;
    double saldo = 0;
    QString segno;
    contabilita_.CalcolaSaldo(conto, saldo, segno);
    static const QLocale italiano(QLocale::Italian, QLocale::Italy);
    Consultazione->BtnSaldo->setText(QStringLiteral("F7 Calc. saldo (") + italiano.toString(saldo, 'f', 2) +
                                     (segno.isEmpty() ? QString() : QStringLiteral(" in ") + segno) + QStringLiteral(")"));
}

void TPartitaForm::bloccaCausale(bool blocca)
{
    consultazioneAggiornata();
    causaleBloccata_ = blocca ? Consultazione->registrazione().testata.causale : QString();
    Consultazione->LabelCausaleBloccata->setText(causaleBloccata_.isEmpty() ? QString()
                                                                            : QStringLiteral("Causale bloccata: ") + causaleBloccata_);
}

// ---- keys and closing ------------------------------------------------------------

void TPartitaForm::keyPressEvent(QKeyEvent* event)
{
    if (modo_ == Modo::Consultazione && Pagine->currentIndex() == 0 && event->key() == Qt::Key_F7) {
        saldoMovimento();
        return;
    }
    if (modo_ == Modo::Consultazione && Pagine->currentIndex() == 0 && (event->key() == Qt::Key_F8 || event->key() == Qt::Key_F10)) {
        event->key() == Qt::Key_F8 ? partitarioCorrente() : partitarioGenerale();
        return;
    }
    if (modo_ == Modo::Consultazione && Pagine->currentIndex() == 0 &&
        (event->key() == Qt::Key_F11 || event->key() == Qt::Key_F12)) {
        incassoPagamento(event->key() == Qt::Key_F11 ? 1 : 0);
        return;
    }
    if (modo_ != Modo::Consultazione && event->key() == Qt::Key_F7) {
        Editazione->BtnSaldo->click();
        return;
    }
    TFinestraModulo::keyPressEvent(event);
}

void TPartitaForm::closeEvent(QCloseEvent* event)
{
    if (modo_ != Modo::Consultazione) {
        sessione().messages().warning(
            QStringLiteral("Memorizzare o annullare le modifiche in corso prima di chiudere la finestra"));
        event->ignore();
        return;
    }
    eseguiProtetto(sessione().messages(), [this] {
        GridPNota->Chiudi();
        Partitario->Griglia->Chiudi();
        mostraPartitario_.reset();
    });
    TFinestraModulo::closeEvent(event);
}

