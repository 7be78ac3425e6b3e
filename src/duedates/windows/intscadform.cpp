#include "duedates/windows/intscadform.h"

#include <algorithm>

#include <QAction>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "accounting/core/contabilizzazionepagamenti.h"
#include "accounting/windows/contpagform.h"
#include "accounting/core/datamodulecontabf.h"
#include "accounting/windows/insolutidialoghi.h"
#include "common/errors.h"
#include "common/formatoitaliano.h"
#include "db/dberror.h"
#include "db/query.h"
#include "db/transaction.h"
#include "duedates/core/datamodulescadpagf.h"
#include "duedates/windows/edbancform.h"
#include "duedates/windows/expribaform.h"
#include "duedates/core/flussoriba.h"
#include "duedates/windows/insdatagiroeffettiform.h"
#include "duedates/core/interrogazioniscadenze.h"
#include "duedates/windows/intscadframes.h"
#include "duedates/windows/mailscadcliform.h"
#include "duedates/windows/proponinsbancform.h"
#include "duedates/windows/raggruppform.h"
#include "duedates/core/registrazioniscadenze.h"
#include "duedates/core/sessioneeditazionescadenze.h"
#include "duedates/core/stampascadenze.h"
#include "framework/core/azioneprotetta.h"
#include "framework/windows/comunicazioneform.h"
#include "framework/windows/iconafinestra.h"
#include "framework/windows/kzrgrid.h"
#include "framework/windows/modellogriglia.h"
#include "session/windows/editdata.h"
#include "session/windows/ibanform.h"
#include "session/core/messageservice.h"
#include "session/core/tabxform.h"

namespace {

// The colours of a session row's state, in the order they win, and the
// legend under the grid that names them.
const QColor kColoreRaggruppata(Qt::red);
const QColor kColorePagata(Qt::green);
const QColor kColoreInsoluta(Qt::yellow);
const QColor kColoreEmessa(58, 110, 165);

QString legendaColori()
{
    const std::pair<QColor, QString> voci[] = {{kColorePagata, QStringLiteral("Pagata")},
                                               {kColoreInsoluta, QStringLiteral("Insoluta")},
                                               {kColoreEmessa, QStringLiteral("Emessa rich. pag.")},
                                               {kColoreRaggruppata, QStringLiteral("Raggruppata in un'altra scadenza")}};
    QStringList parti;
    for (const auto& [colore, testo] : voci)
        parti << QStringLiteral("<span style=\"background-color:%1\">&nbsp;&nbsp;&nbsp;&nbsp;</span>&nbsp;%2")
                     .arg(colore.name(), testo.toHtmlEscaped());
    return QStringLiteral("Colori delle righe: ") + parti.join(QStringLiteral("&nbsp;&nbsp;&nbsp;"));
}

// The customer's or supplier's name of a session row, beside its code.
QString nomeSoggettoSessione(const ArchivioInterrogazioni& archivio)
{
    return QStringLiteral("(SELECT S.RAGSOC FROM %1 S WHERE S.CODICE = EDITASCA.CODICEPERSONA)").arg(archivio.tabellaSoggetti());
}

// What a bookkeeper works with comes first; the keys and the marks of the
// registrations stay in the grid's column settings.
void impostaColonneSessione(TKZRGrid& griglia, int tipo, const ArchivioInterrogazioni& archivio)
{
    griglia.ColonneIniziali = {QStringLiteral("CODICEPERSONA"),  QStringLiteral("RAGSOC"),
                               QStringLiteral("NUMERODOCUMENTO"), QStringLiteral("DATADOCUMENTO"),
                               QStringLiteral("DATASCADENZA"),    QStringLiteral("IMPORTORATA"),
                               QStringLiteral("PAGATO"),          QStringLiteral("EMESSARICHIESTAPAGAMENTO"),
                               QStringLiteral("CODICENSBANCA"),   QStringLiteral("CONTABILIZZATO")};
    griglia.ColonneNascoste = {QStringLiteral("CODICESESSIONE"),        QStringLiteral("NRIGA"),
                               QStringLiteral("CODICEINTERNO"),         QStringLiteral("IDDOCUMENTO"),
                               QStringLiteral("ID_CONTABILIZZATO"),     QStringLiteral("ID_CONTABILIZZATO_INS"),
                               QStringLiteral("ID_CONTABILIZZATO_PAGINS"), QStringLiteral("CODICEINTRAGGRUPP"),
                               QStringLiteral("ID_GIRO_EFFETTO_A_BANCA")};
    griglia.IntestazioniPredefinite.insert(QStringLiteral("CODICEPERSONA"),
                                           tipo == 1 ? QStringLiteral("Fornitore") : QStringLiteral("Cliente"));
    // the name is searched and ordered by the expression that reads it
    griglia.CampiPersonalizzati = {QStringLiteral("RAGSOC")};
    griglia.CampiPersonalizzatiDecodifica = {nomeSoggettoSessione(archivio)};
    ModelloGriglia& modello = griglia.modello();
    modello.impostaDecimali(QStringLiteral("IMPORTORATA"), 2);
    modello.impostaDecimali(QStringLiteral("IMPORTODOCUMENTO"), 2);
    const QMap<int, QString> siNo{{0, QStringLiteral("No")}, {1, QStringLiteral("Sì")}};
    for (const char* flag : {"EMESSARICHIESTAPAGAMENTO", "CONTABILIZZATO", "CONTABILIZZATO_INS", "CONTABILIZZATO_PAGINS",
                             "RAGGRUPPATO", "RIEMISSIONE"})
        modello.impostaTesti(QString::fromLatin1(flag), siNo);
    modello.impostaTesti(QStringLiteral("PAGATO"), {{0, QStringLiteral("No")},
                                                    {1, QStringLiteral("Sì")},
                                                    {2, QStringLiteral("Insoluto")},
                                                    {3, QStringLiteral("Insoluto pagato")}});
}


// Window, query grid and session grid of the four variants.
struct Situazioni {
    int finestra;
    int interrogazioni;
    int sessione;
};

Situazioni situazioni(int tipo, bool storico)
{
    if (tipo == 1)
        return storico ? Situazioni{28, 29, 30} : Situazioni{34, 35, 36};
    return storico ? Situazioni{25, 26, 27} : Situazioni{31, 32, 33};
}

QString titoloFinestra(int tipo, bool storico)
{
    return (storico ? QStringLiteral("Storico interrogazioni scadenze ") : QStringLiteral("Interrogazioni scadenze ")) +
        (tipo == 1 ? QStringLiteral("fornitori") : QStringLiteral("clienti"));
}

// An operator's refusal is a warning, an archive failure an error.
void mostraErrore(MessageService& messaggi, const QString& testo)
{
    if (testo.startsWith(QLatin1String("Errore")))
        messaggi.error(testo);
    else
        messaggi.warning(testo);
}

// "Errori banche": the differences between the customers' bank data and
// their due dates' before a print.
void mostraDiscrepanze(QWidget* padre, const ArrayOfSegnalazioniScad& segnalazioni)
{
    QDialog finestra(padre);
    finestra.setWindowTitle(QStringLiteral("Errori banche"));
    finestra.resize(760, 420);
    auto* layout = new QVBoxLayout(&finestra);
    layout->addWidget(new QLabel(QStringLiteral("Elenco discrepanze dati banche anagrafica cliente/scadenze"), &finestra));
    auto* griglia = new QTableWidget(static_cast<int>(segnalazioni.size()), 5, &finestra);
    griglia->setHorizontalHeaderLabels({QStringLiteral("Data doc."), QStringLiteral("N. doc."), QStringLiteral("Cliente"),
                                        QStringLiteral("N. rata"), QStringLiteral("Segnalazione")});
    griglia->horizontalHeader()->setStretchLastSection(true);
    griglia->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int i = 0; i < static_cast<int>(segnalazioni.size()); ++i) {
        const TSegnalazioniScad& s = segnalazioni[static_cast<size_t>(i)];
        const QStringList valori = {formato_italiano::data(s.dataDocumento), s.numeroDocumento, s.codiceCliente,
                                    QString::number(s.numeroRata), s.messaggio};
        for (int c = 0; c < valori.size(); ++c)
            griglia->setItem(i, c, new QTableWidgetItem(valori[c]));
    }
    layout->addWidget(griglia, 1);
    auto* chiudi = new QPushButton(QStringLiteral("Chiudi"), &finestra);
    QObject::connect(chiudi, &QPushButton::clicked, &finestra, &QDialog::accept);
    layout->addWidget(chiudi, 0, Qt::AlignRight);
    finestra.exec();
}

} // namespace

TIntScadForm::TIntScadForm(TTabXForm& session, bool storico, int tipo, QWidget* parent)
    : TFinestraModulo(session, TDataModuleScadPagF::CodiceProgettoRicerche, situazioni(tipo, storico).finestra,
                      titoloFinestra(tipo, storico), parent)
    , tipo_(tipo == 1 ? 1 : 0)
    , storico_(storico)
    , scadenze_(std::make_unique<TDataModuleScadPagF>(session))
    , sessione_(std::make_unique<SessioneEditazioneScadenze>(*scadenze_, tipo_, storico))
    , statiCorrenti_(new QTimer(this))
{
    costruisci();
}

TIntScadForm::~TIntScadForm()
{
    eseguiProtetto(sessione().messages(), [this] {
        if (idBloccato_ != 0)
            bloccaInterrogazione(idBloccato_, false);
    });
}

void TIntScadForm::costruisci()
{
    impostaIconaGrafica(this, QStringLiteral("SCADPAG.ICO"));
    Pagine = new QStackedWidget(this);
    GridInterrogazioni = new TKZRGrid(this);
    Interrogazioni = new TIntScadEdit1Frame(this);
    Criteri = new TIntScadEdit2Frame(tipo_, this);
    GridSessione = new TKZRGrid(this);
    FrameSessione = new QStackedWidget(this);
    Sessione = new TEditaScadEdit1Frame(tipo_, storico_, this);
    Scadenza = new TEditaScadEdit2Frame(tipo_, this);

    auto* paginaInterrogazioni = new QWidget(this);
    auto* layoutInterrogazioni = new QVBoxLayout(paginaInterrogazioni);
    layoutInterrogazioni->addWidget(GridInterrogazioni, 1);
    layoutInterrogazioni->addWidget(Interrogazioni);
    layoutInterrogazioni->addWidget(Criteri);
    auto* paginaSessione = new QWidget(this);
    auto* layoutSessione = new QVBoxLayout(paginaSessione);
    layoutSessione->addWidget(GridSessione, 1);
    LegendaSessione = new QLabel(legendaColori(), this);
    layoutSessione->addWidget(LegendaSessione);
    FrameSessione->addWidget(Sessione);
    FrameSessione->addWidget(Scadenza);
    layoutSessione->addWidget(FrameSessione);
    // the frame is as tall as the page it shows, the grid takes the rest
    auto adattaAllaPagina = [this](int corrente) {
        for (int i = 0; i < FrameSessione->count(); ++i)
            FrameSessione->widget(i)->setSizePolicy(QSizePolicy::Preferred,
                                                    i == corrente ? QSizePolicy::Preferred : QSizePolicy::Ignored);
        FrameSessione->updateGeometry();
    };
    connect(FrameSessione, &QStackedWidget::currentChanged, this, adattaAllaPagina);
    adattaAllaPagina(FrameSessione->currentIndex());
    Pagine->addWidget(paginaInterrogazioni);
    Pagine->addWidget(paginaSessione);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Pagine);
    resize(1200, 820);

    if (storico_) {
        for (QPushButton* p : {Interrogazioni->BtnNuovo, Interrogazioni->BtnElimina, Interrogazioni->BtnEdit, Interrogazioni->BtnStoricizza})
            p->setEnabled(false);
    }
    connect(Interrogazioni->BtnNuovo, &QPushButton::clicked, this, protetta(this, &TIntScadForm::nuovo));
    connect(Interrogazioni->BtnEdit, &QPushButton::clicked, this, protetta(this, &TIntScadForm::modifica));
    connect(Interrogazioni->BtnElimina, &QPushButton::clicked, this, protetta(this, &TIntScadForm::elimina));
    connect(Interrogazioni->BtnChiudi, &QPushButton::clicked, this, protetta(this, &QWidget::close));
    connect(Interrogazioni->BtnAggiorna, &QPushButton::clicked, this, protetta(this, &TIntScadForm::aggiorna));
    connect(Interrogazioni->BtnEditaScadenze, &QPushButton::clicked, this, protetta(this, &TIntScadForm::editaScadenze));
    connect(Interrogazioni->BtnStampa, &QPushButton::clicked, this, protetta(this, [this] { stampa(); }));
    connect(Interrogazioni->BtnStoricizza, &QPushButton::clicked, this, protetta(this, &TIntScadForm::storicizza));
    connect(Interrogazioni->BtnEsporta, &QPushButton::clicked, this, protetta(this, &TIntScadForm::esporta));
    connect(Interrogazioni->BtnEsportaSdd, &QPushButton::clicked, this, protetta(this, &TIntScadForm::esportaSdd));
    connect(Interrogazioni->BtnSegnalazMail, &QPushButton::clicked, this, protetta(this, &TIntScadForm::segnalazioniMail));
    connect(Criteri->BtnMemorizza, &QPushButton::clicked, this, protetta(this, &TIntScadForm::memorizza));
    connect(Criteri->BtnAnnulla, &QPushButton::clicked, this, protetta(this, &TIntScadForm::annulla));

    connect(Sessione->BtnChiudi, &QPushButton::clicked, this, protetta(this, &TIntScadForm::chiudiSessione));
    connect(Sessione->BtnEdit, &QPushButton::clicked, this, protetta(this, &TIntScadForm::modificaScadenza));
    connect(Sessione->BtnEditaBanche, &QPushButton::clicked, this, protetta(this, &TIntScadForm::editaBanche));
    connect(Sessione->BtnRaggruppa, &QPushButton::clicked, this, protetta(this, &TIntScadForm::raggruppa));
    connect(Sessione->BtnRaggruppaTutto, &QPushButton::clicked, this, protetta(this, &TIntScadForm::raggruppaTutto));
    connect(Sessione->BtnSegnaTuttoEmessa, &QPushButton::clicked, this, protetta(this, &TIntScadForm::segnaTuttoEmessa));
    connect(Sessione->BtnSegnaTuttoPagato, &QPushButton::clicked, this, protetta(this, &TIntScadForm::segnaTuttoPagato));
    connect(Sessione->BtnContabilizzaTutto, &QPushButton::clicked, this, protetta(this, &TIntScadForm::contabilizzaTutto));
    connect(Sessione->BtnSegnaPagata, &QPushButton::clicked, this, protetta(this, [this] { segnaStato(1); }));
    connect(Sessione->BtnSegnaInsoluto, &QPushButton::clicked, this, protetta(this, [this] { segnaStato(2); }));
    connect(Sessione->BtnSegnaPagInsoluto, &QPushButton::clicked, this, protetta(this, [this] { segnaStato(3); }));
    connect(Sessione->BtnProponiNsBanca, &QPushButton::clicked, this, protetta(this, &TIntScadForm::proponiNsBanca));
    connect(Sessione->BtnContabilizzaDistinta, &QPushButton::clicked, this, protetta(this, &TIntScadForm::contabilizzaDistinta));
    connect(Sessione->BtnContabilizzaInsoluto, &QPushButton::clicked, this, protetta(this, &TIntScadForm::contabilizzaInsoluto));
    connect(Sessione->BtnContabPagInsoluto, &QPushButton::clicked, this, protetta(this, &TIntScadForm::contabilizzaPagamentoInsoluto));
    connect(Sessione->BtnGiroEffetti, &QPushButton::clicked, this, protetta(this, &TIntScadForm::giroEffettiBanca));
    connect(Scadenza->BtnMemorizza, &QPushButton::clicked, this, protetta(this, &TIntScadForm::memorizzaScadenza));
    connect(Scadenza->BtnAnnulla, &QPushButton::clicked, this, protetta(this, &TIntScadForm::annullaScadenza));
    MessageService& messaggi = sessione().messages();
    connect(Scadenza->EditBanca, &QLineEdit::editingFinished, this,
            protetta(this, [this, &messaggi] { Scadenza->bancaUscita(*scadenze_, messaggi, false); }));
    connect(Scadenza->BtnBanca, &QPushButton::clicked, this, protetta(this, [this, &messaggi] {
        const QString scelta = scadenze_->RicercaBanca(Scadenza->EditBanca->text());
        if (!scelta.isEmpty()) {
            Scadenza->EditBanca->setText(scelta);
            Scadenza->bancaUscita(*scadenze_, messaggi, true);
        }
    }));
    connect(Scadenza->EditPagamento, &QLineEdit::editingFinished, this,
            protetta(this, [this, &messaggi] { Scadenza->pagamentoUscita(*scadenze_, messaggi); }));
    connect(Scadenza->EditNsBanca, &QLineEdit::editingFinished, this,
            protetta(this, [this, &messaggi] { Scadenza->nsBancaUscita(*scadenze_, messaggi); }));
    connect(Scadenza->EditIban, &QLineEdit::editingFinished, this, protetta(this, [this, &messaggi] { Scadenza->ibanUscita(messaggi); }));
    connect(Scadenza->BtnIban, &QPushButton::clicked, this, protetta(this, [this, &messaggi] {
        QString abi = Scadenza->EditAbi->text();
        QString cab = Scadenza->EditCab->text();
        QString cin = Scadenza->EditCin->text();
        QString iban = Scadenza->EditIban->text();
        if (TIbanForm::Modifica(this, messaggi, abi, cab, cin, iban)) {
            Scadenza->EditAbi->setText(abi);
            Scadenza->EditCab->setText(cab);
            Scadenza->EditCin->setText(cin);
            Scadenza->EditIban->setText(iban);
        }
    }));

    statiCorrenti_->setSingleShot(true);
    statiCorrenti_->setInterval(200);
    connect(statiCorrenti_, &QTimer::timeout, this, protetta(this, &TIntScadForm::aggiornaStatiCorrenti));

    AzioneStorico = new QAction(QStringLiteral("Storico interrogazioni scadenze"), this);
    AzioneStorico->setEnabled(!storico_);
    GridInterrogazioni->impostaVociFinestra({AzioneStorico});
    connect(AzioneStorico, &QAction::triggered, this, protetta(this, [this] { apriStorico(); }));

    Criteri->caricaTipiPagamento(*scadenze_);
    Scadenza->caricaTipiPagamento(*scadenze_);
    preparaGriglie();
    Pagine->setCurrentIndex(0);
    impostaModoInterrogazione(ModoInterrogazione::Consultazione);
    aggiorna();
}

void TIntScadForm::preparaGriglie()
{
    TTabXForm& session = sessione();
    const Situazioni s = situazioni(tipo_, storico_);
    const ArchivioInterrogazioni& archivio = sessione_->archivio();
    GridInterrogazioni->PerSessione(session, TDataModuleScadPagF::CodiceProgettoRicerche, s.interrogazioni);
    GridSessione->PerSessione(session, TDataModuleScadPagF::CodiceProgettoRicerche, s.sessione);
    GridInterrogazioni->NomeTabella = archivio.tabellaTestate();
    GridInterrogazioni->OrdinePredefinito = QStringLiteral("TITOLO");
    GridInterrogazioni->PrimaDiAprire = [this] {
        GridInterrogazioni->SQLIniziale = QStringList{QStringLiteral("SELECT * FROM ") + sessione_->archivio().tabellaTestate() +
                                                      QStringLiteral(" WHERE ID IS NOT NULL") +
                                                      (idRistretto_ ? QStringLiteral(" AND ID = :RISTRETTO") : QString())};
        GridInterrogazioni->ParametriIniziali.clear();
        if (idRistretto_)
            GridInterrogazioni->ParametriIniziali.emplace_back(QStringLiteral("RISTRETTO"), int64_t(*idRistretto_));
    };
    GridInterrogazioni->SorgenteDati(session.IBTransaction1());
    connect(GridInterrogazioni->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            protetta(this, [this] {
                if (modoInterrogazione_ == ModoInterrogazione::Consultazione)
                    mostraInterrogazioneCorrente();
            }));

    GridSessione->NomeTabella = QStringLiteral("EDITASCA");
    GridSessione->OrdinePredefinito = QStringLiteral("NRIGA");
    impostaColonneSessione(*GridSessione, tipo_, archivio);
    GridSessione->modello().coloreRiga = [](const ModelloGriglia& modello, int riga) -> QColor {
        auto intero = [&](const char* nome) {
            const int colonna = modello.colonna(QString::fromLatin1(nome));
            return colonna < 0 ? 0 : modello.valore(riga, colonna).toInt();
        };
        if (intero("RAGGRUPPATO") > 0)
            return kColoreRaggruppata;
        const int pagato = intero("PAGATO");
        if (pagato == 1 || pagato == 3)
            return kColorePagata;
        if (pagato == 2)
            return kColoreInsoluta;
        if (intero("EMESSARICHIESTAPAGAMENTO") > 0)
            return kColoreEmessa;
        return {};
    };
    GridSessione->PrimaDiAprire = [this] {
        GridSessione->SQLIniziale = QStringList{QStringLiteral("SELECT EDITASCA.*, ") + nomeSoggettoSessione(sessione_->archivio()) +
                                                QStringLiteral(" AS RAGSOC FROM EDITASCA WHERE EDITASCA.CODICESESSIONE = :SESSIONE")};
        GridSessione->ParametriIniziali = {{QStringLiteral("SESSIONE"), int64_t(sessione_->codice())}};
    };
    GridSessione->SorgenteDati(session.IBTransaction1());
    connect(GridSessione->selectionModel(), &QItemSelectionModel::currentRowChanged, statiCorrenti_, qOverload<>(&QTimer::start));
}

// ---- state ------------------------------------------------------------------------

bool TIntScadForm::sessioneAperta() const
{
    return sessione_->aperta();
}

int TIntScadForm::codiceSessione() const
{
    return sessione_->codice();
}

bool TIntScadForm::sessioneModificata() const
{
    return sessione_->modificata;
}

std::optional<int> TIntScadForm::interrogazioneCorrente() const
{
    if (!GridInterrogazioni->aperto())
        return std::nullopt;
    const QVariant id = GridInterrogazioni->valoreCorrente(QStringLiteral("ID"));
    return id.isValid() && !id.isNull() ? std::optional<int>(id.toInt()) : std::nullopt;
}

std::optional<int32_t> TIntScadForm::chiaveCorrente() const
{
    if (!GridSessione->aperto())
        return std::nullopt;
    const QVariant chiave = GridSessione->valoreCorrente(QStringLiteral("CODICEINTERNO"));
    return chiave.isValid() && !chiave.isNull() ? std::optional<int32_t>(chiave.toInt()) : std::nullopt;
}

std::optional<InterrogazioneScadenze> TIntScadForm::leggiInterrogazione(int id)
{
    auto lettura = db::Transaction::startReadOnly(sessione().IBDatabase1());
    return sessione_->archivio().leggi(*lettura, id);
}

QString TIntScadForm::testoInterrogazioneInUso()
{
    return QStringLiteral("Attenzione: l'interrogazione selezionata è in uso da parte di un altro utente o è già stata eliminata");
}

bool TIntScadForm::bloccaInterrogazione(int id, bool blocca)
{
    const QString chiave = QString::number(id);
    bool esito = false;
    if (storico_)
        esito = tipo_ == 1 ? scadenze_->CheckLockStoScaF(chiave, blocca) : scadenze_->CheckLockStoScaC(chiave, blocca);
    else
        esito = tipo_ == 1 ? scadenze_->CheckLockIntScaF(chiave, blocca) : scadenze_->CheckLockIntScaC(chiave, blocca);
    idBloccato_ = blocca && esito ? id : 0;
    return esito;
}

void TIntScadForm::impostaModoInterrogazione(ModoInterrogazione modo)
{
    modoInterrogazione_ = modo;
    const bool consultazione = modo == ModoInterrogazione::Consultazione;
    Criteri->impostaModificabile(!consultazione);
    Interrogazioni->setEnabled(consultazione);
    GridInterrogazioni->setEnabled(consultazione);
}

void TIntScadForm::mostraInterrogazioneCorrente()
{
    const std::optional<int> id = interrogazioneCorrente();
    const std::optional<InterrogazioneScadenze> q = id ? leggiInterrogazione(*id) : std::nullopt;
    if (q)
        Criteri->mostra(*q, *scadenze_);
    else
        Criteri->svuota();
}

// ---- query page -------------------------------------------------------------------

std::optional<InterrogazioneScadenze> TIntScadForm::interrogazioneSelezionata()
{
    aggiorna();
    const std::optional<int> id = interrogazioneCorrente();
    std::optional<InterrogazioneScadenze> q = id ? leggiInterrogazione(*id) : std::nullopt;
    if (!q)
        sessione().messages().warning(QStringLiteral("Nessuna interrogazione selezionata"));
    return q;
}

bool TIntScadForm::bloccaInterrogazioneInUso(int id)
{
    if (bloccaInterrogazione(id, true))
        return true;
    sessione().messages().warning(
        QStringLiteral("Attenzione: l'interrogazione selezionata è in uso da parte di un altro utente o è stata eliminata"));
    return false;
}

void TIntScadForm::mostraSessione()
{
    Pagine->setCurrentIndex(1);
    FrameSessione->setCurrentIndex(0);
    aggiornaSessione();
}

void TIntScadForm::aggiorna()
{
    const std::optional<int> corrente = interrogazioneCorrente();
    sessione().IBTransaction1().restart();
    GridInterrogazioni->Apri();
    if (corrente)
        GridInterrogazioni->posiziona(QStringLiteral("ID"), QVariant(qlonglong(*corrente)));
    mostraInterrogazioneCorrente();
}

void TIntScadForm::IntScad_InterrogaPerInsoluti(int idInterrogazione)
{
    idRistretto_ = idInterrogazione;
    chiudiAFineSessione_ = true;
    aggiorna();
}

std::optional<QString> TIntScadForm::chiediTitolo(const QString& didascalia, const QString& proposto, bool storici)
{
    MessageService& messaggi = sessione().messages();
    const ArchivioInterrogazioni archivio(tipo_, storici);
    QString valore = proposto;
    for (;;) {
        const std::optional<QString> titolo = messaggi.inputBox(didascalia, QStringLiteral("Inserire il titolo"), valore);
        if (!titolo)
            return std::nullopt;
        valore = titolo->trimmed();
        if (valore.isEmpty()) {
            messaggi.warning(QStringLiteral("Attenzione: è necessario inserire un titolo"));
            continue;
        }
        if (valore.size() > 40) {
            messaggi.warning(QStringLiteral("Attenzione: il titolo inserito è troppo lungo (max 40 car.)"));
            continue;
        }
        auto lettura = db::Transaction::startReadOnly(sessione().IBDatabase1());
        if (archivio.titoloUsato(*lettura, valore)) {
            messaggi.warning(QStringLiteral("Attenzione: il titolo inserito è già stato usato"));
            continue;
        }
        return valore;
    }
}

void TIntScadForm::nuovo()
{
    aggiorna();
    const std::optional<QString> titolo = chiediTitolo(QStringLiteral("Nuova interrogazione"), {}, storico_);
    if (!titolo)
        return;
    db::Transaction& t = sessione().IBTransaction1();
    t.ensureStarted();
    try {
        idInModifica_ = sessione_->archivio().inserisci(t, *titolo);
        t.commitRetaining();
    } catch (const db::DbError& errore) {
        t.rollbackRetaining();
        sessione().messages().error(QStringLiteral("Errore interno durante l'inserimento della nuova interrogazione:") + errore.message());
        return;
    }
    GridInterrogazioni->Apri();
    GridInterrogazioni->posiziona(QStringLiteral("ID"), QVariant(qlonglong(idInModifica_)));
    mostraInterrogazioneCorrente();
    impostaModoInterrogazione(ModoInterrogazione::Nuovo);
    Criteri->EditTitolo->setFocus();
}

void TIntScadForm::modifica()
{
    aggiorna();
    const std::optional<int> id = interrogazioneCorrente();
    if (!id) {
        sessione().messages().warning(QStringLiteral("Nessuna interrogazione selezionata"));
        return;
    }
    if (!bloccaInterrogazione(*id, true)) {
        sessione().messages().warning(testoInterrogazioneInUso());
        return;
    }
    idInModifica_ = *id;
    mostraInterrogazioneCorrente();
    impostaModoInterrogazione(ModoInterrogazione::Modifica);
}

void TIntScadForm::memorizza()
{
    if (modoInterrogazione_ == ModoInterrogazione::Consultazione)
        return;
    MessageService& messaggi = sessione().messages();
    std::optional<InterrogazioneScadenze> q = Criteri->leggi(idInModifica_, *scadenze_, messaggi);
    if (!q)
        return;
    db::Transaction& t = sessione().IBTransaction1();
    t.ensureStarted();
    // "Edit X" holds the row with a lock of its own, which the update would
    // meet: the lock is let go for the write and taken again if it fails
    const bool bloccataPerModifica =
        modoInterrogazione_ == ModoInterrogazione::Modifica && idBloccato_ != 0 && idBloccato_ == q->id;
    if (bloccataPerModifica)
        bloccaInterrogazione(q->id, false);
    try {
        if (sessione_->archivio().titoloUsato(t, q->titolo, q->id)) {
            if (bloccataPerModifica)
                bloccaInterrogazione(q->id, true);
            messaggi.warning(QStringLiteral("Attenzione: il titolo inserito è già stato usato"));
            return;
        }
        sessione_->archivio().aggiorna(t, *q);
        t.commitRetaining();
    } catch (const db::DbError& errore) {
        t.rollbackRetaining();
        if (bloccataPerModifica)
            bloccaInterrogazione(q->id, true);
        if (errore.isLockConflict())
            messaggi.warning(testoInterrogazioneInUso());
        else
            messaggi.error(QStringLiteral("Errore interno durante il salvataggio dei dati:") + errore.message());
        return;
    }
    if (idBloccato_ != 0)
        bloccaInterrogazione(idBloccato_, false);
    impostaModoInterrogazione(ModoInterrogazione::Consultazione);
    GridInterrogazioni->Apri();
    GridInterrogazioni->posiziona(QStringLiteral("ID"), QVariant(qlonglong(q->id)));
    mostraInterrogazioneCorrente();
}

void TIntScadForm::annulla()
{
    if (modoInterrogazione_ == ModoInterrogazione::Nuovo) {
        db::Transaction& t = sessione().IBTransaction1();
        t.ensureStarted();
        try {
            db::Query::exec(t, QStringLiteral("DELETE FROM ") + sessione_->archivio().tabellaTestate() + QStringLiteral(" WHERE ID = :ID"),
                            {{QStringLiteral("ID"), int64_t(idInModifica_)}});
            t.commitRetaining();
        } catch (const db::DbError& errore) {
            t.rollbackRetaining();
            sessione().messages().error(QStringLiteral("Errore interno:") + errore.message() +
                                        QStringLiteral("\r\rcancellare manualmente il record con ID ") + QString::number(idInModifica_));
        }
    }
    if (idBloccato_ != 0)
        bloccaInterrogazione(idBloccato_, false);
    impostaModoInterrogazione(ModoInterrogazione::Consultazione);
    aggiorna();
}

void TIntScadForm::elimina()
{
    aggiorna();
    MessageService& messaggi = sessione().messages();
    const std::optional<int> id = interrogazioneCorrente();
    if (!id) {
        messaggi.warning(QStringLiteral("Nessuna interrogazione selezionata"));
        return;
    }
    if (!bloccaInterrogazione(*id, true)) {
        messaggi.warning(testoInterrogazioneInUso());
        return;
    }
    const bool conferma = messaggi.askYesNo(QStringLiteral("Confermare l'eliminazione dell'interrogazione?"));
    bloccaInterrogazione(*id, false);
    if (!conferma)
        return;
    db::Transaction& t = sessione().IBTransaction1();
    t.ensureStarted();
    try {
        db::Query::exec(t, QStringLiteral("DELETE FROM ") + sessione_->archivio().tabellaTestate() + QStringLiteral(" WHERE ID = :ID"),
                        {{QStringLiteral("ID"), int64_t(*id)}});
        t.commitRetaining();
    } catch (const db::DbError& errore) {
        t.rollbackRetaining();
        messaggi.error(QStringLiteral("Errore interno durante l'eliminazione:") + errore.message());
    }
    aggiorna();
}

void TIntScadForm::editaScadenze()
{
    MessageService& messaggi = sessione().messages();
    const std::optional<InterrogazioneScadenze> q = interrogazioneSelezionata();
    if (!q)
        return;
    if (!storico_ && !bloccaInterrogazioneInUso(q->id))
        return;
    // a session this user's program left open when it stopped
    if (const std::optional<SessioneSospesa> sospesa = sessione_->sospesa()) {
        const QString domanda =
            QStringLiteral("Attenzione: è rimasta in sospeso una sessione di editazione scadenze (%1 scadenze, iniziata il %2) "
                           "che non è stata terminata.\rRiprenderla? (No: la sessione in sospeso viene eliminata e le sue "
                           "modifiche non salvate vanno perse)")
                .arg(formato_italiano::importo(static_cast<double>(sospesa->righe), 0),
                     sospesa->inizio.toString(QStringLiteral("dd/MM/yyyy hh:mm")));
        try {
            if (messaggi.askYesNo(domanda)) {
                if (!storico_ && sospesa->idInterrogazione != q->id) {
                    bloccaInterrogazione(q->id, false);
                    bloccaInterrogazione(sospesa->idInterrogazione, true);
                }
                sessione_->riprendi(*sospesa, !storico_);
                Pagine->setCurrentIndex(1);
                FrameSessione->setCurrentIndex(0);
                aggiornaSessione();
                return;
            }
            sessione_->scarta(*sospesa);
        } catch (const ErroreOperazione& errore) {
            if (idBloccato_ != 0)
                bloccaInterrogazione(idBloccato_, false);
            mostraErrore(messaggi, errore.message());
            return;
        }
    }
    const qint64 trovate = sessione_->conta(*q);
    if (trovate == 0) {
        messaggi.information(storico_ ? QStringLiteral("Non sono stati trovati dettagli per questa storicizzazione")
                                      : QStringLiteral("Non sono state trovate scadenze con i criteri impostati nell'interrogazione corrente"));
        if (idBloccato_ != 0)
            bloccaInterrogazione(idBloccato_, false);
        return;
    }
    if (!storico_ &&
        !messaggi.askYesNo(QStringLiteral("Trovate ") + formato_italiano::importo(static_cast<double>(trovate), 0) +
                           QStringLiteral(" scadenze: procedere all'editazione?"))) {
        bloccaInterrogazione(q->id, false);
        return;
    }
    apriSessione(*q);
}

void TIntScadForm::apriSessione(const InterrogazioneScadenze& interrogazione)
{
    TComunicazioneForm comunicazione(this);
    comunicazione.mostra(QStringLiteral("Caricamento scadenze"));
    try {
        sessione_->apri(interrogazione, !storico_);
    } catch (const ErroreOperazione& errore) {
        comunicazione.chiudi();
        if (idBloccato_ != 0)
            bloccaInterrogazione(idBloccato_, false);
        mostraErrore(sessione().messages(), errore.message());
        return;
    }
    comunicazione.chiudi();
    mostraSessione();
}

void TIntScadForm::stampa(const QString& filePdf)
{
    MessageService& messaggi = sessione().messages();
    const std::optional<InterrogazioneScadenze> q = interrogazioneSelezionata();
    if (!q)
        return;
    // nobody is changing it now
    if (!storico_) {
        if (!bloccaInterrogazioneInUso(q->id))
            return;
        bloccaInterrogazione(q->id, false);
    }
    SessioneEditazioneScadenze temporanea(*scadenze_, tipo_, storico_);
    if (temporanea.conta(*q, true) == 0) {
        messaggi.information(QStringLiteral("Non sono state trovate scadenze con i criteri impostati nell'interrogazione corrente"));
        return;
    }
    try {
        temporanea.apri(*q, false);
        if (tipo_ == 0) {
            ArrayOfSegnalazioniScad segnalazioni;
            scadenze_->CheckDiscrepanzeDatiBancari(temporanea.codice(), {}, segnalazioni);
            if (!segnalazioni.empty())
                mostraDiscrepanze(this, segnalazioni);
        }
        StampaScadenze::installaReport(StampaScadenze::cartellaProgramma(sessione()));
        TStKZRStampa documento = StampaScadenze(sessione(), tipo_, temporanea.codice()).componi(*q);
        if (!filePdf.isEmpty()) {
            documento.azione = TStKZRStampa::Export;
            documento.parametri.tipoFileExport = 5;
            documento.parametri.nomeFileExport = filePdf;
        }
        try {
            documento.esegui();
        } catch (const ErroreOperazione& errore) {
            messaggi.error(QStringLiteral("Errore durante la stampa:") + errore.message());
        }
    } catch (const ErroreOperazione& errore) {
        messaggi.error(QStringLiteral("Errore interno durante la preparazione della stampa:") + errore.message());
    } catch (const db::DbError& errore) {
        messaggi.error(QStringLiteral("Errore interno durante la preparazione della stampa:") + errore.message());
    }
    temporanea.termina();
}

void TIntScadForm::storicizza()
{
    if (storico_)
        return;
    MessageService& messaggi = sessione().messages();
    const std::optional<InterrogazioneScadenze> q = interrogazioneSelezionata();
    if (!q)
        return;
    if (sessione_->conta(*q) == 0) {
        messaggi.information(QStringLiteral("Non sono state trovate scadenze con i criteri impostati nell'interrogazione corrente"));
        return;
    }
    const std::optional<QString> titolo = chiediTitolo(QStringLiteral("Storicizzazione"), q->titolo, true);
    if (!titolo)
        return;
    TComunicazioneForm comunicazione(this);
    comunicazione.mostra(QStringLiteral("Storicizzazione in corso"));
    db::Transaction unita(sessione().IBDatabase1(), db::TransactionOptions::concurrencyNoWait());
    try {
        unita.start();
        sessione_->archivio().storicizza(unita, *q, *titolo);
        unita.commit();
    } catch (const db::DbError& errore) {
        if (unita.isActive())
            unita.rollback();
        comunicazione.chiudi();
        messaggi.error(QStringLiteral("Errore interno durante la storicizzazione:") + errore.message());
        return;
    }
    comunicazione.chiudi();
    messaggi.information(QStringLiteral("Storicizzazione effettuata"));
}

void TIntScadForm::segnalazioniMail()
{
    MessageService& messaggi = sessione().messages();
    if (tipo_ == 1) {
        messaggi.information(QStringLiteral("Funzione non disponibile per le scadenze fornitori"));
        return;
    }
    const std::optional<InterrogazioneScadenze> q = interrogazioneSelezionata();
    if (!q)
        return;
    if (sessione_->conta(*q) == 0) {
        messaggi.information(storico_ ? QStringLiteral("Non sono stati trovati dettagli per questa storicizzazione")
                                      : QStringLiteral("Non sono state trovate scadenze con i criteri impostati nell'interrogazione corrente"));
        return;
    }
    TMailScadCliForm finestra(this, sessione_->archivio().ComponiSQLInterrogazione(*q), *scadenze_);
    finestra.exec();
}

std::optional<TBanca> TIntScadForm::apriEsportazione(SessioneEditazioneScadenze& temporanea, const QString& domanda)
{
    MessageService& messaggi = sessione().messages();
    const std::optional<InterrogazioneScadenze> q = interrogazioneSelezionata();
    if (!q)
        return std::nullopt;
    if (!q->nsBanca) {
        messaggi.warning(QStringLiteral("Attenzione: non è possibile effettuare l'esportazione senza indicare il codice ns. banca"));
        return std::nullopt;
    }
    TBanca nsBanca;
    if (!scadenze_->DecodificaBanca(*q->nsBanca, nsBanca)) {
        messaggi.warning(QStringLiteral("Attenzione: ns. banca non codificata"));
        return std::nullopt;
    }
    if (!storico_ && !bloccaInterrogazioneInUso(q->id))
        return std::nullopt;
    if (temporanea.conta(*q, true) == 0) {
        messaggi.information(storico_ ? QStringLiteral("Non sono stati trovati dettagli per questa storicizzazione")
                                      : QStringLiteral("Non sono state trovate scadenze con i criteri impostati nell'interrogazione corrente"));
        rilasciaEsportazione();
        return std::nullopt;
    }
    if (!messaggi.askYesNo(domanda)) {
        rilasciaEsportazione();
        return std::nullopt;
    }
    TComunicazioneForm comunicazione(this);
    comunicazione.mostra(QStringLiteral("Caricamento scadenze"));
    try {
        temporanea.apri(*q, !storico_);
    } catch (const ErroreOperazione& errore) {
        comunicazione.chiudi();
        mostraErrore(messaggi, errore.message());
        rilasciaEsportazione();
        return std::nullopt;
    }
    comunicazione.chiudi();
    return nsBanca;
}

void TIntScadForm::rilasciaEsportazione()
{
    if (idBloccato_ != 0)
        bloccaInterrogazione(idBloccato_, false);
}

void TIntScadForm::chiudiEsportazione(SessioneEditazioneScadenze& temporanea, bool segnate)
{
    MessageService& messaggi = sessione().messages();
    if (segnate) {
        temporanea.modificata = true;
        try {
            temporanea.salva();
        } catch (const ErroreOperazione& errore) {
            messaggi.error(errore.message());
        }
    }
    eseguiProtetto(messaggi, [&] { temporanea.termina(); });
    rilasciaEsportazione();
}

void TIntScadForm::esportaSdd()
{
    if (tipo_ == 1) {
        sessione().messages().warning(QStringLiteral("Gli addebiti diretti SEPA riguardano le scadenze dei clienti"));
        return;
    }
    SessioneEditazioneScadenze temporanea(*scadenze_, tipo_, storico_);
    const std::optional<TBanca> nsBanca =
        apriEsportazione(temporanea, QStringLiteral("Confermare generazione flusso di addebiti diretti SEPA (SDD)?"));
    if (!nsBanca)
        return;
    TExpSddForm finestra(this, *scadenze_, temporanea.codice(), *nsBanca);
    finestra.offriSegnaEmessa(!storico_);
    const bool segnate = finestra.exec() == QDialog::Accepted && finestra.segnate();
    chiudiEsportazione(temporanea, segnate);
}

void TIntScadForm::esporta()
{
    MessageService& messaggi = sessione().messages();
    SessioneEditazioneScadenze temporanea(*scadenze_, tipo_, storico_);
    const std::optional<TBanca> aperta =
        apriEsportazione(temporanea, QStringLiteral("Confermare generazione flusso presentazione RIBA in formato SETIF?"));
    if (!aperta)
        return;
    const TBanca& nsBanca = *aperta;
    const int codiceBanca = nsBanca.CODICE;
    auto termina = [&] { chiudiEsportazione(temporanea, false); };
    const ArrayOfInteger chiavi = LetturaRicevute::chiavi(sessione(), temporanea.codice());
    ArrayOfSegnalazioniScad segnalazioni;
    try {
        scadenze_->CheckRiBa(codiceBanca, temporanea.codice(), chiavi, segnalazioni);
    } catch (const ErroreOperazione& errore) {
        messaggi.warning(errore.message());
        termina();
        return;
    }
    if (!segnalazioni.empty()) {
        const bool bloccante = std::any_of(segnalazioni.begin(), segnalazioni.end(), [](const TSegnalazioniScad& s) { return s.bloccante; });
        const bool avvisiAbi = std::any_of(segnalazioni.begin(), segnalazioni.end(),
                                           [](const TSegnalazioniScad& s) { return s.avvisoAbi(); });
        const bool ripresentate = std::any_of(segnalazioni.begin(), segnalazioni.end(),
                                              [](const TSegnalazioniScad& s) { return s.ripresentazione; });
        const QString messaggio = bloccante
            ? QStringLiteral("E' stato rilevato almeno un errore BLOCCANTE, pertanto non è possibile continuare con l'esportazione. "
                             "Correggere gli errori riscontrati e rieseguire l'operazione")
            : avvisiAbi
            ? QStringLiteral("E' stato rilevato almeno un AVVISO di errore. Sono presenti degli errori che possono essere corretti "
                             "aggiungendo uno zero a sinistra del codice ABI.\rPremere OK per effettuare la correzione in maniera "
                             "automatica\rPremere Cancel per effettuare la correzione a mano")
            : ripresentate
            ? QStringLiteral("Sono presenti ricevute insolute che vengono presentate di nuovo alla banca.\rPremere OK per "
                             "continuare con l'esportazione\rPremere Cancel per annullare")
            : QStringLiteral("Con le impostazioni attuali alcuni campi del flusso non seguono il tracciato standard CBI (vedi "
                             "elenco): la banca potrebbe rifiutarlo.\rPremere OK per continuare con l'esportazione\rPremere "
                             "Cancel per annullare");
        TSegnalazioniScadForm finestra(this, sessione(), QStringLiteral("Errori ABI - CAB"),
                                       QStringLiteral("Situazione Errori presenti in ABI e CAB delle Riba selezionate"), segnalazioni,
                                       bloccante ? TSegnalazioniScadForm::Modo::Chiudi : TSegnalazioniScadForm::Modo::OkCancel,
                                       messaggio, bloccante);
        if (finestra.exec() != QDialog::Accepted || bloccante) {
            termina();
            return;
        }
    }
    ArrayOfSegnalazioniScad discrepanze;
    scadenze_->CheckDiscrepanzeDatiBancari(temporanea.codice(), chiavi, discrepanze);
    if (!discrepanze.empty())
        TSegnalazioniScadForm(this, sessione(), QStringLiteral("Errori banche"),
                              QStringLiteral("Elenco discrepanze dati banche anagrafica cliente/scadenze"), discrepanze,
                              TSegnalazioniScadForm::Modo::Chiudi)
            .exec();
    TExpRibaForm anteprima(this, *scadenze_);
    anteprima.offriSegnaEmessa(!storico_);
    anteprima.CaricaScadenze(temporanea.codice(), nsBanca);
    const bool segnate = anteprima.exec() == QDialog::Accepted && anteprima.segnate();
    chiudiEsportazione(temporanea, segnate);
}

// ---- session page -------------------------------------------------------------------

ContabilizzazionePagamenti TIntScadForm::contabilizzazioneSessione()
{
    ContabilizzazionePagamenti contabilizzazione(sessione(), contabilita(), tipo_ == 1 ? TipoSoggetto::Fornitore : TipoSoggetto::Cliente,
                                                 sessione_->codice());
    contabilizzazione.Storico = storico_;
    contabilizzazione.Emissione = emissione_;
    return contabilizzazione;
}

// The own bank of the session's receipts decides whether "Contab.tutto"
// posts them at issue or once paid; it may change while the session is
// edited, and the button says which it does now.
void TIntScadForm::aggiornaModoContabilizzazione()
{
    emissione_ = tipo_ == 0 && RegistrazioniScadenze(*scadenze_, contabilita(), sessione_->codice()).giroCassaEffetti();
    Sessione->BtnContabilizzaTutto->setText(emissione_ ? QStringLiteral("&Contab.tutto emesso") : QStringLiteral("&Contab.tutto il pag."));
    Sessione->BtnContabilizzaTutto->setToolTip(contabilizzazioneSessione().criterioSpiegato());
}

void TIntScadForm::aggiornaSessione(std::optional<int32_t> posiziona)
{
    aggiornaModoContabilizzazione();
    const std::optional<int32_t> chiave = posiziona ? posiziona : chiaveCorrente();
    sessione().IBTransaction1().restart();
    GridSessione->Apri();
    if (chiave)
        GridSessione->posiziona(QStringLiteral("CODICEINTERNO"), QVariant(qlonglong(*chiave)));
    Sessione->impostaTotale(sessione_->righe());
    statiCorrenti_->start();
}

void TIntScadForm::dopoModifica()
{
    if (!storico_)
        sessione_->modificata = true;
    aggiornaSessione();
}

void TIntScadForm::aggiornaStatiCorrenti()
{
    if (!storico_ || !sessione_->aperta())
        return;
    for (QLabel* etichetta : {Sessione->LabelEmessa, Sessione->LabelPagato, Sessione->LabelContabilizzato, Sessione->LabelGiro})
        etichetta->clear();
    const std::optional<int32_t> chiave = chiaveCorrente();
    if (!chiave)
        return;
    auto lettura = db::Transaction::startReadOnly(sessione().IBDatabase1());
    db::Query viva(*lettura, QStringLiteral("SELECT COALESCE(EMESSARICHIESTAPAGAMENTO,0), COALESCE(PAGATO,0), COALESCE(CONTABILIZZATO,0), ") +
                                 (tipo_ == 1 ? QStringLiteral("0") : QStringLiteral("COALESCE(ID_GIRO_EFFETTO_A_BANCA,0)")) +
                                 QStringLiteral(" FROM ") + sessione_->archivio().tabellaScadenze() +
                                 QStringLiteral(" WHERE CODICEINTERNO = :K"));
    viva.setParam(QStringLiteral("K"), int64_t(*chiave));
    if (!viva.open())
        return;
    auto siNo = [](bool valore) { return valore ? QStringLiteral("SI") : QStringLiteral("NO"); };
    Sessione->LabelEmessa->setText(siNo(viva.field(0).asInt() == 1));
    Sessione->LabelPagato->setText(siNo(viva.field(1).asInt() == 1 || viva.field(1).asInt() == 3));
    Sessione->LabelContabilizzato->setText(siNo(viva.field(2).asInt() == 1));
    Sessione->LabelGiro->setText(siNo(viva.field(3).asInt() > 0));
}

void TIntScadForm::chiudiSessione()
{
    MessageService& messaggi = sessione().messages();
    if (sessione_->modificata && !storico_ &&
        messaggi.askYesNo(QStringLiteral("Durante la sessione di editazione sono state fatte delle modifiche alle scadenze: "
                                         "procedere con l'aggiornamento?"))) {
        try {
            sessione_->salva();
        } catch (const ErroreOperazione& errore) {
            messaggi.error(errore.message());
            return;
        }
    }
    try {
        sessione_->termina();
    } catch (const ErroreOperazione& errore) {
        messaggi.error(errore.message());
        return;
    }
    if (idBloccato_ != 0)
        bloccaInterrogazione(idBloccato_, false);
    Pagine->setCurrentIndex(0);
    aggiorna();
    if (chiudiAFineSessione_)
        close();
}

void TIntScadForm::modificaScadenza()
{
    if (storico_)
        return;
    const std::optional<int32_t> chiave = chiaveCorrente();
    if (!chiave) {
        sessione().messages().warning(QStringLiteral("Nessuna scadenza selezionata"));
        return;
    }
    const bool alternativo = sessione().ValoreTabX(QStringLiteral("AbilitaCodPersAlternativo"), false).trimmed() == QLatin1String("1");
    if (!Scadenza->carica(*scadenze_, sessione_->codice(), *chiave, alternativo))
        return;
    FrameSessione->setCurrentIndex(1);
    GridSessione->setEnabled(false);
    Scadenza->EditDataScadenza->setFocus();
}

void TIntScadForm::memorizzaScadenza()
{
    if (!Scadenza->memorizza(*scadenze_, sessione().messages(), sessione_->codice()))
        return;
    FrameSessione->setCurrentIndex(0);
    GridSessione->setEnabled(true);
    dopoModifica();
}

void TIntScadForm::annullaScadenza()
{
    FrameSessione->setCurrentIndex(0);
    GridSessione->setEnabled(true);
}

void TIntScadForm::raggruppa()
{
    MessageService& messaggi = sessione().messages();
    const std::optional<int32_t> chiave = chiaveCorrente();
    const std::optional<SessioneEditazioneScadenze::Riga> riga = chiave ? sessione_->riga(*chiave) : std::nullopt;
    if (!riga) {
        messaggi.warning(QStringLiteral("Nessuna scadenza selezionata"));
        return;
    }
    if (riga->tipoDoc == 1) {
        messaggi.warning(QStringLiteral("Non è possibile effettuare il raggruppamento a partire dalla scadenza di una nota credito"));
        return;
    }
    if (riga->raggruppato > 0) {
        messaggi.warning(QStringLiteral("La scadenza corrente è già raggruppata"));
        return;
    }
    if (riga->intRagg < 0) {
        messaggi.warning(QStringLiteral("La scadenza corrente è già un raggruppamento"));
        return;
    }
    ArrayOfInteger compatibili;
    scadenze_->TrovaScadenzeRaggruppabili(sessione_->codice(), *chiave, compatibili);
    if (compatibili.empty()) {
        messaggi.information(QStringLiteral("Per la scadenza corrente non sono state individuate scadenze compatibili al raggruppamento"));
        return;
    }
    TRaggruppForm finestra(this, *scadenze_);
    finestra.CaricaAnteprima(sessione_->codice(), *chiave, tipo_, compatibili);
    if (finestra.exec() != QDialog::Accepted)
        return;
    sessione_->modificata = true;
    aggiornaSessione(finestra.chiaveRaggruppata());
}

void TIntScadForm::raggruppaTutto()
{
    TRaggTuttoForm finestra(this, *scadenze_);
    if (!finestra.CaricaAnteprima(sessione_->codice(), tipo_)) {
        sessione().messages().information(QStringLiteral("Non è stata individuata nessuna scadenza raggruppabile"));
        return;
    }
    if (finestra.exec() == QDialog::Accepted)
        dopoModifica();
}

void TIntScadForm::editaBanche()
{
    TEdBancForm finestra(this, *scadenze_, sessione_->codice(), tipo_);
    if (finestra.exec() == QDialog::Accepted)
        dopoModifica();
}

void TIntScadForm::proponiNsBanca()
{
    TProponiNsBancForm finestra(this, *scadenze_, sessione_->codice(), tipo_);
    if (finestra.exec() == QDialog::Accepted)
        dopoModifica();
}

void TIntScadForm::segnaTutto(const QString& domanda, const std::function<int()>& segna)
{
    MessageService& messaggi = sessione().messages();
    if (!messaggi.askYesNo(domanda))
        return;
    int segnate = 0;
    try {
        segnate = segna();
    } catch (const ErroreOperazione& errore) {
        mostraErrore(messaggi, errore.message());
        return;
    }
    aggiornaSessione();
    messaggi.information(QStringLiteral("Settaggio effettuato: %1 scadenze").arg(segnate));
}

void TIntScadForm::segnaTuttoEmessa()
{
    segnaTutto(QStringLiteral("Settare Emessa richiesta pagamento per tutte le scadenze della sessione corrente?"),
               [this] { return sessione_->segnaTuttoEmessa(); });
}

void TIntScadForm::segnaTuttoPagato()
{
    segnaTutto(QStringLiteral("Settare Pagato per tutte le scadenze della sessione corrente?"), [this] { return sessione_->segnaTuttoPagato(); });
}

void TIntScadForm::segnaStato(int pagato)
{
    MessageService& messaggi = sessione().messages();
    const std::optional<int32_t> chiave = chiaveCorrente();
    const std::optional<SessioneEditazioneScadenze::Riga> riga = chiave ? sessione_->riga(*chiave) : std::nullopt;
    if (!riga) {
        messaggi.warning(QStringLiteral("Nessuna scadenza selezionata"));
        return;
    }
    const QString stato = pagato == 1 ? QStringLiteral("pagato") : QStringLiteral("insoluto");
    if (riga->raggruppato > 0 && riga->intRagg > 0) {
        if (!messaggi.askYesNo(QStringLiteral("Scadenza raggruppata: impossibile assegnare ") + stato +
                               QStringLiteral(" alla singola scadenza. Mi posiziono sulla scadenza capogruppo?")))
            return;
        if (GridSessione->ricercaAttiva())
            GridSessione->AnnullaRicerca();
        if (!GridSessione->posiziona(QStringLiteral("CODICEINTERNO"), QVariant(qlonglong(riga->intRagg))))
            messaggi.warning(QStringLiteral("Attenzione: la scadenza raggruppata \"%1\" di riferimento non è stata trovata in questa "
                                            "interrogazione")
                                 .arg(riga->intRagg));
        return;
    }
    if (const std::optional<QString> rifiuto = sessione_->controllaStato(*chiave, pagato)) {
        messaggi.warning(*rifiuto);
        return;
    }
    QString domanda;
    if (riga->intRagg < 0) {
        const QString di = pagato == 1 ? QStringLiteral("di pagato") : pagato == 2 ? QStringLiteral("di insoluto")
                                                                                   : QStringLiteral("di insoluto pagato");
        domanda = QStringLiteral("Scadenza capogruppo: assegnare lo stato ") + di +
            QStringLiteral(" alla scadenza corrente ed anche alle singole scadenze raggruppate?");
    } else {
        domanda = pagato == 1 ? QStringLiteral("Settare pagata la scadenza selezionata?")
            : pagato == 2     ? QStringLiteral("Settare insoluta la scadenza selezionata?")
                              : QStringLiteral("Settare insoluto pagato della scadenza selezionata?");
    }
    if (!messaggi.askYesNo(domanda))
        return;
    const QString scadenza = QStringLiteral("documento n. %1, scadenza %2, %3")
                                 .arg(GridSessione->valoreCorrente(QStringLiteral("NUMERODOCUMENTO")).toString().trimmed(),
                                      formato_italiano::data(GridSessione->valoreCorrente(QStringLiteral("DATASCADENZA")).toDate()),
                                      formato_italiano::importo(GridSessione->valoreCorrente(QStringLiteral("IMPORTORATA")).toDouble(), 2));
    try {
        sessione_->assegnaStato(*chiave, pagato);
    } catch (const ErroreOperazione& errore) {
        mostraErrore(messaggi, errore.message());
        return;
    }
    aggiornaSessione(*chiave);
    const QString segnata = pagato == 1 ? QStringLiteral("Scadenza segnata pagata")
        : pagato == 2                   ? QStringLiteral("Scadenza segnata insoluta")
                                        : QStringLiteral("Scadenza segnata insoluto pagato");
    messaggi.information(segnata + QStringLiteral(": ") + scadenza +
                         (riga->intRagg < 0 ? QStringLiteral(", con le scadenze raggruppate") : QString()));
}

void TIntScadForm::contabilizzaTutto()
{
    MessageService& messaggi = sessione().messages();
    if (storico_ &&
        sessione_->differenze({QStringLiteral("CONTABILIZZATO"), QStringLiteral("CODICEINTRAGGRUPP")},
                              {QStringLiteral("DATADOCUMENTO"), QStringLiteral("NUMERODOCUMENTO"), QStringLiteral("LINEADOCUMENTO"),
                               QStringLiteral("IMPORTORATA"), QStringLiteral("DATASCADENZA"), QStringLiteral("CODICEPAGAMENTO"),
                               QStringLiteral("NUMERORATA"), QStringLiteral("CODICEPERSONA"), QStringLiteral("TIPODOC")}) > 0) {
        messaggi.warning(SessioneEditazioneScadenze::testoDifferenze());
        return;
    }
    TContPagForm finestra(this, tipo_, sessione_->codice(), *scadenze_);
    finestra.setStorico(storico_);
    finestra.setEmissione(emissione_);
    if (!finestra.CaricaAnteprima()) {
        messaggi.information(QStringLiteral("Non è stata individuata nessuna scadenza contabilizzabile nella sessione di editazione corrente") +
                             QStringLiteral("\n\n") + contabilizzazioneSessione().motivoNessunaScadenza());
        return;
    }
    finestra.exec();
    if (finestra.Contabilizzato())
        dopoModifica();
}

TDataModuleContabF& TIntScadForm::contabilita()
{
    if (!contabilita_)
        contabilita_ = std::make_unique<TDataModuleContabF>(sessione());
    return *contabilita_;
}

bool TIntScadForm::rigaDaContabilizzare(const QString& domandaRaggruppata, int32_t& chiave)
{
    MessageService& messaggi = sessione().messages();
    const std::optional<int32_t> corrente = chiaveCorrente();
    const std::optional<SessioneEditazioneScadenze::Riga> riga = corrente ? sessione_->riga(*corrente) : std::nullopt;
    if (!riga) {
        messaggi.warning(QStringLiteral("Nessuna scadenza selezionata"));
        return false;
    }
    if (riga->raggruppato > 0 && riga->intRagg > 0) {
        if (messaggi.askYesNo(domandaRaggruppata)) {
            if (GridSessione->ricercaAttiva())
                GridSessione->AnnullaRicerca();
            if (!GridSessione->posiziona(QStringLiteral("CODICEINTERNO"), QVariant(qlonglong(riga->intRagg))))
                messaggi.warning(QStringLiteral("Attenzione: la scadenza raggruppata \"%1\" di riferimento non è stata trovata in "
                                                "questa interrogazione")
                                     .arg(riga->intRagg));
        }
        return false;
    }
    chiave = *corrente;
    return true;
}

std::optional<RegistrazioniInsoluto> TIntScadForm::preparaInsoluto(RegistrazioniScadenze& registrazioni, RegistrazioniInsoluto::Tipo tipo,
                                                                   const QString& domandaRaggruppata)
{
    int32_t chiave = 0;
    if (!rigaDaContabilizzare(domandaRaggruppata, chiave))
        return std::nullopt;
    auto preparato = tipo == RegistrazioniInsoluto::Tipo::Insoluto ? registrazioni.preparaInsoluto(chiave)
                                                                    : registrazioni.preparaPagamentoInsoluto(chiave);
    if (const QString* rifiuto = std::get_if<QString>(&preparato)) {
        sessione().messages().warning(*rifiuto);
        return std::nullopt;
    }
    return std::get<RegistrazioniInsoluto>(std::move(preparato));
}

void TIntScadForm::scriviInsoluto(RegistrazioniScadenze& registrazioni, RegistrazioniInsoluto& insoluto, const QDate& data)
{
    std::optional<RegistrazioniScritte> scritte;
    try {
        scritte = registrazioni.scrivi(insoluto, data);
    } catch (const ErroreOperazione& errore) {
        sessione().messages().error(errore.message());
    }
    // what was written before a failure stays, with its marks
    dopoModifica();
    if (!scritte)
        return;
    const QString fatto = insoluto.tipo == RegistrazioniInsoluto::Tipo::PagamentoInsoluto
        ? QStringLiteral("Pagamento dell'insoluto contabilizzato")
        : QStringLiteral("Insoluto contabilizzato");
    if (scritte->vuote()) {
        sessione().messages().information(fatto + QStringLiteral(": le rate erano già contabilizzate, segnata la scadenza capogruppo"));
        return;
    }
    const QString rate = insoluto.rate.size() == 1 ? QStringLiteral("la scadenza") : QStringLiteral("%1 rate").arg(insoluto.rate.size());
    const QString cliente = insoluto.ragioneSociale.trimmed().isEmpty() ? insoluto.cliente : insoluto.ragioneSociale.trimmed();
    sessione().messages().information(fatto + QStringLiteral(" per %1 di %2: ").arg(rate, cliente) + scritte->descrizione());
}

void TIntScadForm::contabilizzaInsoluto()
{
    RegistrazioniScadenze registrazioni(*scadenze_, contabilita(), sessione_->codice());
    std::optional<RegistrazioniInsoluto> preparato = preparaInsoluto(
        registrazioni, RegistrazioniInsoluto::Tipo::Insoluto,
        QStringLiteral("Scadenza raggruppata: impossibile contabilizzare l'insoluto della singola scadenza. Mi posiziono sulla "
                       "scadenza capogruppo?"));
    if (!preparato)
        return;
    RegistrazioniInsoluto& insoluto = *preparato;
    TContabInsolutForm conferma(this, sessione());
    conferma.impostaCausale(insoluto.causale);
    conferma.impostaCliente(insoluto.cliente, insoluto.ragioneSociale);
    conferma.impostaRiepilogo(registrazioni.riepilogo(insoluto, true));
    conferma.impostaData(contabilita().ProponiDataRegistrazione(ultimaDataRegistrazione_));
    if (insoluto.notaCredito)
        conferma.MostraNotaCredito();
    if (conferma.exec() != TConfermaInsoluto::Si)
        return;
    ultimaDataRegistrazione_ = conferma.data();
    scriviInsoluto(registrazioni, insoluto, conferma.data());
}

void TIntScadForm::contabilizzaPagamentoInsoluto()
{
    RegistrazioniScadenze registrazioni(*scadenze_, contabilita(), sessione_->codice());
    std::optional<RegistrazioniInsoluto> preparato = preparaInsoluto(
        registrazioni, RegistrazioniInsoluto::Tipo::PagamentoInsoluto,
        QStringLiteral("Scadenza raggruppata: impossibile contabilizzare ilpagamento insoluto della singola scadenza. Mi posiziono "
                       "sulla scadenza capogruppo?"));
    if (!preparato)
        return;
    RegistrazioniInsoluto& insoluto = *preparato;
    TContPagInsForm conferma(this, *scadenze_);
    conferma.impostaCliente(insoluto.cliente, insoluto.ragioneSociale);
    conferma.impostaRiepilogo(registrazioni.riepilogo(insoluto, false));
    if (!insoluto.rate.empty())
        conferma.impostaData(insoluto.rate.front().DATASCADENZA);
    if (insoluto.notaCredito)
        conferma.MostraNotaCredito();
    if (conferma.exec() != TConfermaInsoluto::Si)
        return;
    registrazioni.componiPagamentoInsoluto(insoluto, conferma.causale());
    scriviInsoluto(registrazioni, insoluto, conferma.data());
}

void TIntScadForm::giroEffettiBanca()
{
    MessageService& messaggi = sessione().messages();
    if (storico_ &&
        sessione_->differenze({QStringLiteral("PAGATO"), QStringLiteral("CONTABILIZZATO"), QStringLiteral("ID_GIRO_EFFETTO_A_BANCA"),
                               QStringLiteral("CODICENSBANCA"), QStringLiteral("TIPOPAGAMENTO")},
                              {QStringLiteral("IMPORTORATA"), QStringLiteral("DATASCADENZA")}) > 0) {
        messaggi.warning(SessioneEditazioneScadenze::testoDifferenze());
        return;
    }
    RegistrazioniScadenze registrazioni(*scadenze_, contabilita(), sessione_->codice());
    auto preparato = registrazioni.preparaGiro();
    if (const QString* rifiuto = std::get_if<QString>(&preparato)) {
        messaggi.warning(*rifiuto);
        return;
    }
    const GiroEffetti& giro = std::get<GiroEffetti>(preparato);
    TInsDataGiroEffettiBancaForm data(giro.numero, giro.totale, giro.scadenza, messaggi, this);
    if (data.exec() != QDialog::Accepted)
        return;
    RegistrazioniScritte scritta;
    try {
        scritta.aggiungi(registrazioni.scriviGiro(giro, data.data(), storico_));
    } catch (const ErroreOperazione& errore) {
        messaggi.error(errore.message());
        return;
    }
    dopoModifica();
    messaggi.information(QStringLiteral("Giro effetti a banca effettuato: %1 effetti per %2, ")
                             .arg(giro.numero)
                             .arg(formato_italiano::importo(giro.totale, 2)) +
                         scritta.descrizione());
}

void TIntScadForm::contabilizzaDistinta()
{
    if (!storico_)
        return;
    MessageService& messaggi = sessione().messages();
    const int snapshot = sessione_->idInterrogazione();
    if (!bloccaInterrogazioneInUso(snapshot))
        return;
    const QString chiaveSessione = QString::number(sessione_->codice());
    auto bloccaScadenze = [&](bool blocca) {
        return tipo_ == 1 ? scadenze_->CheckLockEditaScaFor(chiaveSessione, blocca) : scadenze_->CheckLockEditaScaCli(chiaveSessione, blocca);
    };
    auto fine = [&] {
        bloccaScadenze(false);
        bloccaInterrogazione(snapshot, false);
        aggiornaSessione();
    };
    if (!bloccaScadenze(true)) {
        messaggi.warning(TDataModuleScadPagF::testoScadenzeInEditazione());
        bloccaInterrogazione(snapshot, false);
        return;
    }
    const ArchivioInterrogazioni& archivio = sessione_->archivio();
    const bool controlloEmissione = sessione().ValoreTabX(QStringLiteral("TipoControlloContabScad"), false) == QLatin1String("1");
    const QString colonna = controlloEmissione ? QStringLiteral("EMESSARICHIESTAPAGAMENTO") : QStringLiteral("PAGATO");
    const QString daSegnare = QStringLiteral("SELECT CODICEINTERNO FROM EDITASCA WHERE CODICESESSIONE = %1 AND "
                                             "COALESCE(CODICEINTRAGGRUPP,0) <= 0 AND COALESCE(CONTABILIZZATO,0) = 0 AND "
                                             "COALESCE(%2,0) = 0")
                                  .arg(sessione_->codice())
                                  .arg(colonna);
    auto lettura = db::Transaction::startReadOnly(sessione().IBDatabase1());
    const qint64 mancanti = db::Query::selectValue(*lettura, QStringLiteral("SELECT COUNT(*) FROM (") + daSegnare + u')').toLongLong();
    lettura.reset();
    if (mancanti > 0) {
        const QString domanda = controlloEmissione
            ? QStringLiteral("Nella distinta sono state trovate 1 o più scadenze non emesse.\rProcedo a settare emesse tali scadenze?\r"
                             "(Operazione necessaria per procedere alla contabilizzazione)")
            : QStringLiteral("Nella distinta sono state trovate 1 o più scadenze non pagate.\rProcedo a settare pagate tali scadenze?\r"
                             "(Operazione necessaria per procedere alla contabilizzazione)");
        if (!messaggi.askYesNo(domanda)) {
            fine();
            return;
        }
        // the live rows, the snapshot's rows and the session's, together
        bloccaScadenze(false);
        db::Transaction unita(sessione().IBDatabase1(), db::TransactionOptions::concurrencyNoWait());
        try {
            unita.start();
            const QString insieme = QStringLiteral(" WHERE CODICEINTERNO IN (") + daSegnare + u')';
            db::Query::exec(unita, QStringLiteral("UPDATE ") + archivio.tabellaScadenze() + QStringLiteral(" SET %1 = 1").arg(colonna) + insieme);
            db::Query::exec(unita, QStringLiteral("UPDATE ") + archivio.tabellaRigheStorico() + QStringLiteral(" SET %1 = 1").arg(colonna) +
                                       insieme + QStringLiteral(" AND CODICETESTATA = %1").arg(snapshot));
            db::Query::exec(unita, QStringLiteral("UPDATE EDITASCA SET %1 = 1 WHERE CODICESESSIONE = %2 AND CODICEINTERNO IN (SELECT "
                                                  "CODICEINTERNO FROM (")
                                       .arg(colonna)
                                       .arg(sessione_->codice()) +
                                       daSegnare + QStringLiteral("))"));
            unita.commit();
        } catch (const db::DbError& errore) {
            if (unita.isActive())
                unita.rollback();
            messaggi.error(QStringLiteral("Errore interno durante l'aggiornamento delle scadenze:") + errore.message());
            fine();
            return;
        }
        if (!bloccaScadenze(true)) {
            messaggi.error(QStringLiteral("Errore intero il lock delle scadenze:") + TDataModuleScadPagF::testoScadenzeInEditazione());
            fine();
            return;
        }
    }
    TContPagForm finestra(this, tipo_, sessione_->codice(), *scadenze_);
    finestra.setStorico(true);
    finestra.setEmissione(emissione_);
    if (!finestra.CaricaAnteprima()) {
        messaggi.information(QStringLiteral("Non è stata individuata nessuna scadenza contabilizzabile nella distinta corrente"));
        fine();
        return;
    }
    // the posting marks the live due dates itself: the hold lets them go
    // while it writes, and takes them back after
    finestra.PrimaDellaContabilizzazione = [&] { bloccaScadenze(false); };
    finestra.DopoLaContabilizzazione = [&] { bloccaScadenze(true); };
    finestra.exec();
    bloccaScadenze(false);
    if (finestra.Contabilizzato()) {
        db::Transaction& t = sessione().IBTransaction1();
        t.ensureStarted();
        const QString posteInSessione = QStringLiteral("SELECT B.CODICEINTERNO FROM EDITASCA A JOIN ") + archivio.tabellaScadenze() +
            QStringLiteral(" B ON B.CODICEINTERNO = A.CODICEINTERNO WHERE A.CODICESESSIONE = %1 AND B.CONTABILIZZATO = 1").arg(sessione_->codice());
        try {
            // every snapshot holding these due dates, and the session, say they are posted
            db::Query::exec(t, QStringLiteral("UPDATE ") + archivio.tabellaRigheStorico() +
                                   QStringLiteral(" R SET CONTABILIZZATO = 1, ID_CONTABILIZZATO = (SELECT B.ID_CONTABILIZZATO FROM ") +
                                   archivio.tabellaScadenze() + QStringLiteral(" B WHERE B.CODICEINTERNO = R.CODICEINTERNO) WHERE "
                                                                               "R.CODICEINTERNO IN (") + posteInSessione +
                                   QStringLiteral(") AND COALESCE(R.CONTABILIZZATO,0) = 0"));
            db::Query::exec(t, QStringLiteral("UPDATE EDITASCA E SET CONTABILIZZATO = 1, ID_CONTABILIZZATO = (SELECT B.ID_CONTABILIZZATO "
                                              "FROM ") + archivio.tabellaScadenze() +
                                   QStringLiteral(" B WHERE B.CODICEINTERNO = E.CODICEINTERNO) WHERE E.CODICESESSIONE = %1 AND "
                                                  "E.CODICEINTERNO IN (").arg(sessione_->codice()) + posteInSessione + u')');
            t.commitRetaining();
        } catch (const db::DbError& errore) {
            t.rollbackRetaining();
            messaggi.error(QStringLiteral("Errore interno durante l'aggiornamento dello storico:") + errore.message());
        }
    }
    fine();
}

TIntScadForm* TIntScadForm::apriStorico()
{
    auto* storico = new TIntScadForm(sessione(), true, tipo_, this);
    storico->setAttribute(Qt::WA_DeleteOnClose);
    storico->show();
    return storico;
}

void TIntScadForm::closeEvent(QCloseEvent* event)
{
    MessageService& messaggi = sessione().messages();
    if (sessione_->aperta()) {
        messaggi.warning(QStringLiteral("Non è possibile chiudere in questo modo la finestra durante una sessione di editazione: "
                                        "terminare prima la sessione"));
        event->ignore();
        return;
    }
    if (modoInterrogazione_ != ModoInterrogazione::Consultazione) {
        messaggi.warning(QStringLiteral("Memorizzare o annullare le modifiche in corso prima di chiudere la finestra"));
        event->ignore();
        return;
    }
    eseguiProtetto(messaggi, [this] {
        GridInterrogazioni->Chiudi();
        GridSessione->Chiudi();
    });
    TFinestraModulo::closeEvent(event);
}
