#include "masterdata/windows/finestrasoggetto.h"

#include <QAction>
#include <QClipboard>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

#include "accounting/core/datamodulecontabf.h"
#include "accounts/contoform.h"
#include "accounts/rsottocontoform.h"
#include "common/sqltext.h"
#include "company/datamodulepraxet.h"
#include "db/catalog.h"
#include "db/dberror.h"
#include "db/query.h"
#include "db/transaction.h"
#include "entry/callchain.h"
#include "framework/core/azioneprotetta.h"
#include "framework/windows/iconafinestra.h"
#include "framework/windows/kzrgrid.h"
#include "framework/windows/modellogriglia.h"
#include "masterdata/core/cartellasoggetto.h"
#include "masterdata/windows/codiceqr.h"
#include "masterdata/windows/nuovocliforform.h"
#include "masterdata/windows/qrcodeform.h"
#include "session/windows/ibanform.h"
#include "session/core/messageservice.h"
#include "session/core/ricercakzr.h"
#include "session/core/richiestakzr.h"
#include "session/core/tabxform.h"
#include "session/core/verifiche.h"

namespace {

const QStringList kColonneIndirizzoFattura{QStringLiteral("RAGSOC"),   QStringLiteral("INDIRIZZO"),
                                           QStringLiteral("CAP"),      QStringLiteral("CITTA"),
                                           QStringLiteral("PROVINCIA"), QStringLiteral("NAZIONE"),
                                           QStringLiteral("CODICEPAESE"), QStringLiteral("TIPOPAESE")};
const QStringList kColonneDestinatario1{QStringLiteral("DRAGSOC1"),   QStringLiteral("DINDIRIZZO1"),
                                        QStringLiteral("DCAP1"),      QStringLiteral("DCITTA1"),
                                        QStringLiteral("DPROVINCIA1"), QStringLiteral("DNAZIONE1"),
                                        QStringLiteral("DCODICEPAESE1"), QStringLiteral("DTIPOPAESE1")};

// A message with the person's noun ("cliente", "fornitore") in place of %s.
QString conNomeSoggetto(QString modello, const QString& nome)
{
    return modello.replace(QStringLiteral("%s"), nome);
}

QScrollArea* scorrevole(QWidget* contenuto)
{
    auto* area = new QScrollArea;
    area->setWidget(contenuto);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    return area;
}

} // namespace

std::function<int(const QString&)>& TFinestraSoggetto::apriConFileManager()
{
    static std::function<int(const QString&)> apri = [](const QString& cartella) {
        return QProcess::execute(QStringLiteral("xdg-open"), {cartella});
    };
    return apri;
}

TFinestraSoggetto::TFinestraSoggetto(TDataModuleVartem& dataModule, Configurazione configurazione, ProfiloSoggetto profilo,
                                     QWidget* parent)
    : TFinestraAnagrafica(dataModule, completa(std::move(configurazione), profilo), parent)
    , NoteBookConsultazione(new QStackedWidget(this))
    , NoteBookEditazione(new QStackedWidget(this))
    , BtnRitornaZ(new QPushButton(QStringLiteral("Ritorna &Z"), this))
    , BtnRefresh(new QPushButton(QStringLiteral("Refresh"), this))
    , BtnQrCode(new QPushButton(QStringLiteral("Qr Code"), this))
    , BtnFile(new QPushButton(profilo.didascaliaFile, this))
    , BtnAcquisisci(new QPushButton(profilo.didascaliaAcquisisci, this))
    , BtnConto(new QPushButton(QStringLiteral("Conto"), this))
    , BtnDuplica(new QPushButton(QStringLiteral("D&uplica"), this))
    , BtnPlenPhoto(new QPushButton(QStringLiteral("PlenPhoto"), this))
    , ImmagineQr(new QLabel(this))
    , AzioneCopia(new QAction(QStringLiteral("Copia %1 in ritaglio").arg(profilo.nome), this))
    , AzioneIncolla(new QAction(QStringLiteral("Incolla %1 da ritaglio").arg(profilo.nome), this))
    , profilo_(std::move(profilo))
    , datiDitta_(std::make_unique<TDataModulePraxet>(dataModule.sessione()))
    , timerDescrizioni_(new QTimer(this))
{
    impostaIconaGrafica(this, QStringLiteral("CONTACFX.ICO"));
    timerDescrizioni_->setSingleShot(true);
    timerDescrizioni_->setInterval(200);
    connect(timerDescrizioni_, &QTimer::timeout, this, protetta(this, &TFinestraSoggetto::aggiornaDescrizioni));
}

TFinestraSoggetto::~TFinestraSoggetto() = default;

TFinestraAnagrafica::Configurazione TFinestraSoggetto::completa(Configurazione c, const ProfiloSoggetto& profilo)
{
    const auto conNome = [&profilo](const char* modello) { return conNomeSoggetto(QString::fromUtf8(modello), profilo.nome); };
    c.descrizione.tabella = TDataModuleVartem::tabella(profilo.soggetto);
    c.descrizione.condizioneBase = QStringLiteral("(CODICE IS NOT NULL)");
    c.descrizione.messaggioInUso = conNome("Attenzione: il %s corrente è in uso da un'altro utente");
    c.descrizione.messaggioContoConMovimenti =
        conNome("Attenzione: Il %s non si può eliminare perchè associato ad un conto con movimenti");
    c.descrizione.domandaContoSenzaMovimenti =
        conNome("Attenzione: Il %s è associato ad un conto senza movimenti. Elimino tale conto?");
    c.schede = {QStringLiteral("Pagina 1"), QStringLiteral("Pagina 2"), QStringLiteral("Progressivi"), QStringLiteral("Info")};
    c.grigliaSopra = true;
    return c;
}

void TFinestraSoggetto::costruisciSoggetto()
{
    costruisci();
    Edit[Pagina1]->aggiungiAccanto(QStringLiteral("CONTO"), BtnConto);
    BtnConto->setFixedWidth(BtnConto->sizeHint().width());
    BtnDuplica->setFixedWidth(BtnDuplica->sizeHint().width());
    if (Edit[Pagina2]->ha(QStringLiteral("DRAGSOC1")))
        Edit[Pagina2]->aggiungiAccanto(QStringLiteral("DRAGSOC1"), BtnDuplica);
    const std::vector<db::ColumnInfo>& colonne = Griglia->modello().colonne();
    for (TSchedaCampi* pagina : Edit)
        pagina->impostaLimiti(colonne);
    riempiElenchiComuni();
    preparaPagine();
    collegaControlli();
    impostaDidascalieInfo();
    BtnRitornaZ->hide();
    BtnRefresh->hide();
    BtnAcquisisci->hide();
    const bool qr = dataModule().ValoreTabX(QStringLiteral("AbilitaQRCliFor"), false).trimmed() == QLatin1String("1");
    ImmagineQr->setVisible(qr);
    BtnPlenPhoto->setVisible(qr);
    rigaCambiata();
}

QWidget* TFinestraSoggetto::creaFrame(bool editabile, QStackedWidget* notebook, std::array<TSchedaCampi*, 4>& pagine,
                                      std::initializer_list<QPushButton*> pulsanti)
{
    for (int p = 0; p < 4; ++p) {
        const auto pagina = static_cast<Pagina>(p);
        const bool modificabile = editabile && pagina != Progressivi;
        pagine[static_cast<size_t>(p)] = new TSchedaCampi(campiPagina(pagina), modificabile, 3, this);
        QWidget* contenuto = pagine[static_cast<size_t>(p)];
        if (pagina == Pagina1 && !editabile) {
            auto* conQr = new QWidget(this);
            auto* riga = new QHBoxLayout(conQr);
            riga->setContentsMargins(0, 0, 0, 0);
            riga->addWidget(contenuto, 1);
            auto* colonna = new QVBoxLayout;
            ImmagineQr->setFixedSize(120, 120);
            ImmagineQr->setAlignment(Qt::AlignCenter);
            colonna->addWidget(ImmagineQr);
            colonna->addWidget(BtnPlenPhoto);
            colonna->addStretch();
            riga->addLayout(colonna);
            contenuto->setContextMenuPolicy(Qt::ActionsContextMenu);
            contenuto->addAction(AzioneCopia);
            contenuto->addAction(AzioneIncolla);
            contenuto = conQr;
        }
        notebook->addWidget(scorrevole(contenuto));
    }
    auto* frame = new QWidget(this);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(notebook, 1);
    auto* riga = new QHBoxLayout;
    for (QPushButton* pulsante : pulsanti)
        riga->addWidget(pulsante);
    riga->addStretch();
    layout->addLayout(riga);
    return frame;
}

QWidget* TFinestraSoggetto::creaConsultazione()
{
    return creaFrame(false, NoteBookConsultazione, Vista, {BtnQrCode, BtnFile, BtnRefresh, BtnRitornaZ});
}

QWidget* TFinestraSoggetto::creaEditazione()
{
    return creaFrame(true, NoteBookEditazione, Edit, {BtnAcquisisci});
}

void TFinestraSoggetto::collegaControlli()
{
    connect(BtnRitornaZ, &QPushButton::clicked, this, protetta(this, &TFinestraSoggetto::ritornaZ));
    connect(BtnRefresh, &QPushButton::clicked, this, protetta(this, [this] { riapriSu(codiceCorrente()); }));
    connect(BtnQrCode, &QPushButton::clicked, this, protetta(this, &TFinestraSoggetto::qrCode));
    connect(BtnFile, &QPushButton::clicked, this, protetta(this, &TFinestraSoggetto::apriCartella));
    connect(BtnAcquisisci, &QPushButton::clicked, this, protetta(this, &TFinestraSoggetto::acquisisci));
    connect(BtnConto, &QPushButton::clicked, this, protetta(this, &TFinestraSoggetto::conto));
    connect(BtnDuplica, &QPushButton::clicked, this, protetta(this, &TFinestraSoggetto::duplica));
    connect(BtnPlenPhoto, &QPushButton::clicked, this, protetta(this, &TFinestraSoggetto::plenPhoto));
    connect(AzioneCopia, &QAction::triggered, this, protetta(this, &TFinestraSoggetto::copiaInRitaglio));
    connect(AzioneIncolla, &QAction::triggered, this, protetta(this, &TFinestraSoggetto::incollaDaRitaglio));
    connect(this, &TFinestraAnagrafica::memorizzato, this, protetta(this, [this] { finisciModale(true); }));
    connect(this, &TFinestraAnagrafica::annullato, this, protetta(this, [this] { finisciModale(false); }));
    for (int p = 0; p < 4; ++p) {
        TSchedaCampi* pagina = Edit[static_cast<size_t>(p)];
        connect(pagina, &TSchedaCampi::campoLasciato, this, protetta(this, [this, p](const QString& colonna) {
            if (stato() != GestoreAnagrafica::Stato::Consultazione)
                controllaCampo(static_cast<Pagina>(p), colonna);
        }));
        connect(pagina, &TSchedaCampi::testoCambiato, timerDescrizioni_, qOverload<>(&QTimer::start));
    }
    collegaPulsantiComuni();
    // Enter in the bank code moves to its description.
    TSchedaCampi& pagina1 = *Edit[Pagina1];
    if (QLineEdit* banca = pagina1.edit(QStringLiteral("CODICEBANCA")))
        connect(banca, &QLineEdit::returnPressed, this, protetta(this, [this] {
            if (QWidget* descrizione = Edit[Pagina1]->controllo(QStringLiteral("DESCRIZIONEBANCA")))
                descrizione->setFocus();
        }));
}

void TFinestraSoggetto::finisciModale(bool ok)
{
    if (ritorno_ && inEsecuzioneModale())
        terminaModale(ok);
}

QString TFinestraSoggetto::testo(const QString& modello) const
{
    return conNomeSoggetto(modello, profilo_.nome);
}

// ---------------------------------------------------------------------------
// Modes asked by other windows

void TFinestraSoggetto::SettaPerRicerca()
{
    ritorno_ = true;
    mostraPagina(TabSet->count() - 1);
    TabSet->hide();
}

bool TFinestraSoggetto::SettaPerEditazione(const QString& codice)
{
    svuotaCriteri();
    Criteri[0]->setText(codice);
    attivaSelezione();
    if (Griglia->modello().rowCount() == 0)
        return false;
    ritorno_ = true;
    ritornaDaRicerca();
    AttivaEditazione();
    return true;
}

bool TFinestraSoggetto::SettaPerInserimento(QString& codice)
{
    ritorno_ = true;
    nuovo();
    if (stato() != GestoreAnagrafica::Stato::Inserimento)
        return false;
    codice = gestore().codiceCorrente();
    return true;
}

bool TFinestraSoggetto::SettaPerConsultazione(const QString& codice)
{
    ritorno_ = true;
    soloConsultazione_ = true;
    statoCambiato();
    const bool trovato = Griglia->posiziona(QStringLiteral("CODICE"), codice);
    rigaCambiata();
    return trovato;
}

void TFinestraSoggetto::AbilitaRitorno(bool mostra)
{
    ritorno_ = true;
    BtnRitornaZ->setVisible(mostra);
}

void TFinestraSoggetto::AbilitaRefresh(bool mostra)
{
    BtnRefresh->setVisible(mostra);
}

void TFinestraSoggetto::DisabilitaEditazione()
{
    solaLettura_ = true;
    statoCambiato();
}

void TFinestraSoggetto::ritornaZ()
{
    if (inEsecuzioneModale())
        terminaModale(true);
}

bool TFinestraSoggetto::ritornaAlChiamante()
{
    if (!ritorno_)
        return false;
    if (puoRitornare() && inEsecuzioneModale())
        terminaModale(true);
    return true;
}

// ---------------------------------------------------------------------------
// Pages

void TFinestraSoggetto::schedaCambiata(int scheda)
{
    if (scheda < 0 || scheda > 3)
        return;
    NoteBookConsultazione->setCurrentIndex(scheda);
    NoteBookEditazione->setCurrentIndex(scheda);
}

void TFinestraSoggetto::statoCambiato()
{
    const bool consultazione = stato() == GestoreAnagrafica::Stato::Consultazione;
    const bool modificabile = consultazione && scrittureAmmesse();
    BtnAcquisisci->setVisible(stato() == GestoreAnagrafica::Stato::Inserimento);
    for (QPushButton* pulsante : {BtnNuovo, BtnEdit, BtnElimina, BtnQrCode})
        pulsante->setEnabled(modificabile);
    BtnRicerche->setEnabled(!soloConsultazione_);
    AzioneCopia->setEnabled(!soloConsultazione_);
    AzioneIncolla->setEnabled(scrittureAmmesse());
}

QString TFinestraSoggetto::nomeUtente(const QVariant& numero)
{
    if (!nomiUtentiLetti_) {
        nomiUtentiLetti_ = true;
        db::Transaction lettura(sessione().IBDatabaseUser());
        lettura.start();
        db::Query query(lettura, QStringLiteral("SELECT CODICE, NOMEUTENTE FROM UTENTI ORDER BY CODICE"));
        query.execute();
        while (query.next())
            nomiUtenti_.insert(query.field(0).value().toString().trimmed(), query.field(1).value().toString());
    }
    return nomiUtenti_.value(numero.toString().trimmed());
}

TSchedaCampi::Lettore TFinestraSoggetto::lettoreRiga() const
{
    return [this](const QString& colonna) { return valoreCorrente(colonna); };
}

void TFinestraSoggetto::rigaCambiata()
{
    if (!Vista[Pagina1])
        return;
    for (TSchedaCampi* pagina : Vista)
        pagina->riempi(lettoreRiga());
    // descriptions a moment later: moving along the list reads them once
    if (stato() == GestoreAnagrafica::Stato::Consultazione)
        timerDescrizioni_->start();
    aggiornaQr();
}

void TFinestraSoggetto::riempiEditazione(bool nuovo)
{
    for (TSchedaCampi* pagina : Edit) {
        if (nuovo)
            pagina->svuota();
        else
            pagina->riempi(lettoreRiga());
    }
    if (nuovo)
        riempiNuovo();
    dopoRiempimento(nuovo);
    aggiornaDescrizioni();
    mostraPagina(0);
    if (QWidget* primo = Edit[Pagina1]->controllo(QStringLiteral("RAGSOC")))
        primo->setFocus();
}

void TFinestraSoggetto::riempiNuovo()
{
    TSchedaCampi& pagina = *Edit[Pagina1];
    pagina.imposta(QStringLiteral("CODICE"), gestore().codiceCorrente());
    pagina.imposta(QStringLiteral("DATACREAZIONE"), QDate::currentDate());
    pagina.imposta(QStringLiteral("OP1"), valoreCorrente(QStringLiteral("OP1")));
}

std::optional<GestoreAnagrafica::Assegnazioni> TFinestraSoggetto::assegnazioni()
{
    GestoreAnagrafica::Assegnazioni tutte;
    for (const Pagina pagina : {Pagina1, Pagina2, Info}) {
        std::optional<GestoreAnagrafica::Assegnazioni> parte = memorizzaPagina(pagina);
        if (!parte)
            return std::nullopt;
        tutte.insert(tutte.end(), parte->begin(), parte->end());
    }
    return tutte;
}

TSchedaCampi* TFinestraSoggetto::paginaCon(const QString& colonna) const
{
    for (TSchedaCampi* pagina : Edit)
        if (pagina->ha(colonna) && pagina->editabile())
            return pagina;
    return nullptr;
}

void TFinestraSoggetto::impostaEdit(const QString& colonna, const QVariant& valore)
{
    if (TSchedaCampi* pagina = paginaCon(colonna))
        pagina->imposta(colonna, valore);
}

QString TFinestraSoggetto::descrizioneCodice(const QString& colonna, const QString& valore)
{
    // code columns: the table that describes them, whether the code is a
    // number, and the outside function that decodes it instead
    struct Decodifica {
        const char* colonna;
        const char* istruzione;
        bool numerico;
        int funzioneEsterna;
    };
    static const Decodifica decodifiche[] = {
        {"NATURAGIURIDICA", "SELECT DESCRIZIONE FROM NATGIU WHERE CODICE = :C", false, 0},
        {"CONTO", "SELECT DESCRIZIONE FROM PCONTI WHERE CODICE = :C", false, 8},
        {"CONTROPARTITAABITUALE", "SELECT DESCRIZIONE FROM PCONTI WHERE CODICE = :C", false, 8},
        {"CODICEPAGAMENTO", "SELECT DESCRIZIONE FROM PAGAMENT WHERE CODICE = :C", true, 6},
        {"NSBANCA", "SELECT DESCRIZIONE FROM BANCHE WHERE CODICE = :C", true, 0},
    };
    const QString codice = valore.trimmed();
    if (codice.isEmpty())
        return {};
    if (colonna == QLatin1String("OP1") || colonna == QLatin1String("OP2"))
        return nomeUtente(codice);
    for (const Decodifica& d : decodifiche) {
        if (colonna != QLatin1String(d.colonna))
            continue;
        if (d.funzioneEsterna == 8 && usaFunzioneEsterna(8))
            return datiDitta_->DecodificaDescrizionePContiEst(codice);
        if (d.funzioneEsterna == 6 && usaFunzioneEsterna(6))
            return datiDitta_->DecodificaDescrizionePagamentEst(codice);
        bool ok = true;
        const qint64 numero = codice.toLongLong(&ok);
        if (d.numerico && !ok)
            return {};
        return db::Query::selectValue(sessione().IBTransaction1(), QString::fromLatin1(d.istruzione),
                                      {{QStringLiteral("C"), d.numerico ? db::ParamValue{numero} : db::ParamValue{codice}}})
            .toString();
    }
    return {};
}

bool TFinestraSoggetto::usaFunzioneEsterna(int numero)
{
    // read once per window, like its code lists
    const auto trovata = funzioniEsterne_.constFind(numero);
    if (trovata != funzioniEsterne_.constEnd())
        return *trovata;
    const bool usa = datiDitta_->UsaFunzioneEsterna(numero);
    funzioniEsterne_.insert(numero, usa);
    return usa;
}

TDataModuleContabF& TFinestraSoggetto::contabilita()
{
    if (!contabilita_)
        contabilita_ = std::make_unique<TDataModuleContabF>(sessione());
    return *contabilita_;
}

void TFinestraSoggetto::aggiornaDescrizioni()
{
    const bool consultazione = stato() == GestoreAnagrafica::Stato::Consultazione;
    const std::array<TSchedaCampi*, 4>& pagine = consultazione ? Vista : Edit;
    for (TSchedaCampi* pagina : pagine) {
        for (const CampoScheda& campo : pagina->campi()) {
            QLabel* etichetta = pagina->descrizione(campo.colonna);
            if (!etichetta)
                continue;
            const QString valore = pagina->testo(campo.colonna);
            try {
                const QString descrizione = descrizioneCodice(campo.colonna, valore);
                etichetta->setText(descrizione);
                // the whole description under the mouse when the row cuts it
                etichetta->setToolTip(descrizione);
            } catch (const db::DbError& error) {
                etichetta->clear();
                sessione().messages().error(testoErrore(error));
                return;
            }
        }
    }
}

void TFinestraSoggetto::impostaDidascalieInfo()
{
    for (int i = 3; i <= profilo_.ultimaInfo; ++i) {
        const QString colonna = QStringLiteral("INFO%1").arg(i);
        const QString didascalia = dataModule().ValoreTabX(profilo_.prefissoInfo + QString::number(i), false).trimmed();
        if (didascalia.isEmpty())
            continue;
        for (TSchedaCampi* pagina : {Vista[Info], Edit[Info]})
            if (QPushButton* pulsante = pagina->pulsante(colonna))
                pulsante->setText(didascalia);
    }
}

void TFinestraSoggetto::aggiornaQr()
{
    if (!ImmagineQr->isVisibleTo(this) && !BtnPlenPhoto->isVisibleTo(this))
        return;
    const QString codice = codiceCorrente();
    ImmagineQr->setPixmap(codice.isEmpty() ? QPixmap() : codiceqr::immagine(profilo_.prefissoQr + codice, ImmagineQr->width()));
}

// ---------------------------------------------------------------------------
// Field checks

QString TFinestraSoggetto::normalizzaConto(const QString& conto)
{
    if (usaFunzioneEsterna(10))
        return datiDitta_->NormalizzaPContiEst(conto);
    QString canonico = conto;
    QString descrizione;
    return contabilita().DecodificaConto(canonico, descrizione) ? canonico : conto;
}

void TFinestraSoggetto::decodificaBanca(TSchedaCampi& pagina)
{
    bool ok = false;
    const qint64 codice = pagina.testo(QStringLiteral("CODICEBANCA")).trimmed().toLongLong(&ok);
    if (!ok)
        return;
    db::Query query(sessione().IBTransaction1(),
                    QStringLiteral("SELECT DESCRIZIONE, AGENZIA, CODICEBANCAABI, CODICESPORTELLOCAB, CONTO, CODICENSBANCACOLL "
                                   "FROM BANCHE WHERE CODICE = :C"));
    query.setParam(QStringLiteral("C"), codice);
    if (!query.open())
        return;
    QString descrizione = query.field(0).value().toString();
    if (!query.field(1).value().toString().trimmed().isEmpty())
        descrizione += QStringLiteral(" Ag. ") + query.field(1).value().toString();
    const std::pair<const char*, QVariant> valori[] = {{"DESCRIZIONEBANCA", descrizione.left(55)},
                                                        {"CODICEBANCAABI", query.field(2).value()},
                                                        {"CODICESPORTELLOCAB", query.field(3).value()},
                                                        {"NCONTOCORRENTE", query.field(4).value()},
                                                        {"NSBANCA", query.field(5).value()}};
    for (const auto& [colonna, valore] : valori) {
        const QString nome = QString::fromLatin1(colonna);
        if (pagina.ha(nome) && pagina.testo(nome).trimmed().isEmpty())
            pagina.imposta(nome, valore);
    }
}

bool TFinestraSoggetto::controllaCampo(Pagina pagina, const QString& colonna)
{
    TSchedaCampi& scheda = *Edit[pagina];
    const QString valore = scheda.testo(colonna).trimmed();
    if (valore.isEmpty())
        return true;
    MessageService& messages = sessione().messages();
    QWidget* controllo = scheda.controllo(colonna);
    const auto rifiuta = [&](const QString& messaggio) {
        messages.warning(messaggio);
        QTimer::singleShot(0, controllo, [controllo] { controllo->setFocus(); });
        return false;
    };
    if (colonna == QLatin1String("PI")) {
        const Verifica verifica = VerificaPartitaIva(valore);
        if (!verifica.valida)
            return rifiuta(verifica.messaggio);
    } else if (colonna == QLatin1String("CF")) {
        const Verifica verifica = VerificaCodiceFiscale(valore);
        if (verifica.valida) {
            codiceFiscaleAvvisato_ = false;
        } else if (VerificaPartitaIva(valore).valida) {
            // a company's tax code is its VAT number: warned once, then accepted
            if (!std::exchange(codiceFiscaleAvvisato_, true))
                return rifiuta(QStringLiteral("Attenzione: il codice fiscale è una partita iva (tab per proseguire)"));
        } else {
            return rifiuta(verifica.messaggio);
        }
    } else if (colonna == QLatin1String("CODICEIBAN")) {
        const QString errore = VerificaIBAN(valore);
        if (!errore.isEmpty())
            return rifiuta(errore);
    } else if (colonna == QLatin1String("CONTO") || colonna == QLatin1String("CONTROPARTITAABITUALE")) {
        const QString normalizzato = normalizzaConto(valore);
        if (normalizzato != scheda.testo(colonna))
            scheda.imposta(colonna, normalizzato);
    } else if (colonna == QLatin1String("CODICEBANCA")) {
        decodificaBanca(scheda);
    }
    return true;
}

// ---------------------------------------------------------------------------
// New record and return

QString TFinestraSoggetto::chiediCodice(bool offriPartitaIva, bool fermaSeAnnullato, bool* daPartitaIva)
{
    return ChiediCodiceNuovoSoggetto(dataModule(), profilo_.soggetto, offriPartitaIva, fermaSeAnnullato, daPartitaIva, this);
}

std::optional<QString> TFinestraSoggetto::chiediNuovoCodice()
{
    bool daPartitaIva = false;
    const QString codice = chiediCodice(offreNuovoDaPartitaIva(), true, &daPartitaIva);
    if (codice.isEmpty())
        return std::nullopt;
    if (daPartitaIva)
        codiceGiaInserito();
    return codice;
}

GestoreAnagrafica::Assegnazioni TFinestraSoggetto::valoriIniziali() const
{
    return {{QStringLiteral("DATACREAZIONE"), QDate::currentDate()}, {QStringLiteral("OP1"), int64_t{sessione().GetNumUser()}}};
}

void TFinestraSoggetto::chiudiRicerca()
{
    if (ritorno_ && inEsecuzioneModale()) {
        terminaModale(false);
        return;
    }
    TFinestraAnagrafica::chiudiRicerca();
}

bool TFinestraSoggetto::verificaEliminazione(const QString& /*codice*/)
{
    const QString conto = valoreCorrente(QStringLiteral("CONTO")).toString().trimmed();
    if (conto.isEmpty())
        return true;
    if (usaFunzioneEsterna(27))
        return profilo_.soggetto == TDataModuleVartem::Soggetto::Cliente ? datiDitta_->VerificaDelPContiCliEst(conto)
                                                                          : datiDitta_->VerificaDelPContiForEst(conto);
    return gestore().verificaContoDaEliminare(conto);
}

// ---------------------------------------------------------------------------
// Buttons acting on the whole person

QString TFinestraSoggetto::cerca(const RichiestaKZR& richiesta)
{
    return RicercaKZR::esegui(sessione(), richiesta, RicercaKZR::Chiamante::Finestra, static_cast<unsigned long long>(winId()));
}

QStringList TFinestraSoggetto::colonneAcquisite() const
{
    QStringList colonne{QStringLiteral("RAGSOC"), QStringLiteral("DESCRIZIONESINTETICA"), QStringLiteral("NATURAGIURIDICA"),
                        QStringLiteral("INDIRIZZO"), QStringLiteral("CAP"), QStringLiteral("CITTA"),
                        QStringLiteral("PROVINCIA"), QStringLiteral("NAZIONE"), QStringLiteral("CODICEPAESE"),
                        QStringLiteral("TIPOPAESE"), QStringLiteral("TELEFONO1"), QStringLiteral("TELEFONO2"),
                        QStringLiteral("FAX"), QStringLiteral("PI"), QStringLiteral("CF"), QStringLiteral("PIESTERA"),
                        QStringLiteral("CODICEPAGAMENTO"), QStringLiteral("CODICEBANCA"), QStringLiteral("DESCRIZIONEBANCA"),
                        QStringLiteral("CODICEBANCAABI"), QStringLiteral("CODICESPORTELLOCAB"),
                        QStringLiteral("NCONTOCORRENTE"), QStringLiteral("CIN"), QStringLiteral("EMAIL"),
                        QStringLiteral("CODICEIBAN")};
    for (const char* destinatario : {"1", "2"})
        for (const char* parte : {"DRAGSOC", "DINDIRIZZO", "DCAP", "DCITTA", "DPROVINCIA", "DNAZIONE", "DCODICEPAESE", "DTIPOPAESE"})
            colonne << QString::fromLatin1(parte) + QString::fromLatin1(destinatario);
    return colonne;
}

void TFinestraSoggetto::acquisisci()
{
    if (stato() != GestoreAnagrafica::Stato::Inserimento)
        return;
    const RichiestaKZR richiesta = RichiestaKZR::perTabella(
        profilo_.tabellaAcquisizione, TDataModuleVartem::CodiceProgetto, profilo_.situazioneAcquisizione,
        profilo_.grigliaAcquisizione,
        {{QStringLiteral("CODICE"), QStringLiteral("Codice ID")}, {QStringLiteral("RAGSOC"), QStringLiteral("Ragione sociale")},
         {QStringLiteral("CITTA"), QStringLiteral("Citta")}},
        QStringLiteral("CODICE"));
    const QString scelto = cerca(richiesta).section(QLatin1Char(';'), 0, 0);
    if (!scelto.isEmpty())
        acquisisciDa(scelto);
}

void TFinestraSoggetto::acquisisciDa(const QString& codice)
{
    db::Query query(sessione().IBTransaction1(),
                    QStringLiteral("SELECT * FROM %1 WHERE CODICE = :C").arg(profilo_.tabellaAcquisizione));
    query.setParam(QStringLiteral("C"), codice);
    if (!query.open())
        return;
    for (const QString& colonna : colonneAcquisite()) {
        const int indice = query.fieldIndex(colonna);
        if (indice >= 0)
            impostaEdit(colonna, query.field(indice).value());
    }
    aggiornaDescrizioni();
}

void TFinestraSoggetto::salvaERiprendi(const std::function<void()>& poi)
{
    const bool ritorno = std::exchange(ritorno_, false);
    const bool ok = memorizza() && modifica();
    ritorno_ = ritorno;
    if (ok)
        poi();
}

void TFinestraSoggetto::conto()
{
    salvaERiprendi([this] {
        TSchedaCampi& pagina = *Edit[Pagina1];
        QWidget* campo = pagina.controllo(QStringLiteral("CONTO"));
        campo->setFocus();
        const QString attuale = pagina.testo(QStringLiteral("CONTO"));
        const QString codice = gestore().codiceCorrente();
        const bool cliente = profilo_.soggetto == TDataModuleVartem::Soggetto::Cliente;
        if (usaFunzioneEsterna(9)) {
            const QString proposto = cliente ? datiDitta_->ImpostaPContiCliEst(attuale, codice)
                                             : datiDitta_->ImpostaPContiForEst(attuale, codice);
            if (!proposto.isEmpty())
                pagina.imposta(QStringLiteral("CONTO"), proposto);
            return;
        }
        TContoForm form(dataModule(), cliente ? TContoForm::Cliente : TContoForm::Fornitore, attuale, codice, this);
        if (form.exec() == QDialog::Accepted)
            pagina.imposta(QStringLiteral("CONTO"), form.codice());
        aggiornaDescrizioni();
    });
}

void TFinestraSoggetto::duplica()
{
    salvaERiprendi([this] {
        if (!sessione().messages().askYesNo(QStringLiteral("Duplico i dati intestatario fattura in destinatario1?")))
            return;
        for (int i = 0; i < kColonneIndirizzoFattura.size(); ++i)
            impostaEdit(kColonneDestinatario1[i], valoreCorrente(kColonneIndirizzoFattura[i]));
    });
}

void TFinestraSoggetto::apriCartella()
{
    MessageService& messages = sessione().messages();
    const QString codice = codiceCorrente();
    if (!Griglia->modello().aperto() || codice.isEmpty()) {
        messages.warning(testo(QStringLiteral("Nessun %s selezionato")));
        return;
    }
    db::Query query(sessione().IBTransaction1(),
                    QStringLiteral("SELECT FIRST 1 B.ID, B.PERCORSO, U.PERCORSO FROM PERCORSIBASE B "
                                   "JOIN PERCORSIBASESITUAZIONI S ON S.IDPERCORSO = B.ID AND S.NOMESITUAZIONE = :S "
                                   "LEFT JOIN PERCORSIUTENTI U ON U.IDPERCORSO = B.ID AND U.IDUTENTE = :U "
                                   "ORDER BY B.ID"));
    query.setParam(QStringLiteral("S"), profilo_.situazioneFile);
    query.setParam(QStringLiteral("U"), int64_t{sessione().GetNumUser()});
    if (!query.open()) {
        messages.warning(QStringLiteral("Nessun percorso base configurato con la situazione \"%1\"").arg(profilo_.situazioneFile));
        return;
    }
    const QString id = query.field(0).value().toString();
    const QString base = query.field(1).value().toString().trimmed();
    const QString utente = query.field(2).value().toString().trimmed();
    if (base.isEmpty()) {
        messages.warning(QStringLiteral("Nessuna directory configurata per il percorso base ID ") + id);
        return;
    }
    const QString cartella = utente.isEmpty() ? base : QDir(base).filePath(utente);
    if (!QFileInfo(cartella).isDir()) {
        messages.warning((utente.isEmpty() ? QStringLiteral("Percorso base ") : QStringLiteral("Percorso personalizzato utente "))
                         + QLatin1Char('"') + cartella + QStringLiteral("\" (ID ") + id + QStringLiteral(") non trovato"));
        return;
    }
    QString errore;
    const std::optional<QString> percorso =
        cartellasoggetto::trovaOCrea(cartella, codice, valoreCorrente(QStringLiteral("RAGSOC")).toString(), &errore);
    if (!percorso) {
        messages.error(errore);
        return;
    }
    const int esito = apriConFileManager()(*percorso);
    if (esito != 0)
        messages.error(QStringLiteral("Operazione fallita (error code di sistema: %1)").arg(esito));
}

void TFinestraSoggetto::qrCode()
{
    if (!scrittureAmmesse())
        return;
    TQrCodeForm form(dataModule(), profilo_.soggetto, this);
    if (form.exec() == QDialog::Accepted)
        riapriSu(form.codice());
}

void TFinestraSoggetto::plenPhoto()
{
    const QString codice = codiceCorrente();
    if (codice.isEmpty())
        return;
    TTabXForm& session = sessione();
    qint64 id = 0;
    try {
        db::Transaction propria(session.IBDatabase1());
        propria.start();
        id = db::catalog::nextGeneratorValue(propria, QStringLiteral("ID_PLENVIEWERCALL_COUNTER"));
        db::Query::exec(propria,
                        QStringLiteral("INSERT INTO PLENVIEWERCALL (ID, DATAORA, OPERATORE, CODICEITEM, ESTENSIONECODICE, "
                                       "IDFOTOSCELTA) VALUES (:ID, CURRENT_TIMESTAMP, :OP, :ITEM, NULL, NULL)"),
                        {{QStringLiteral("ID"), int64_t{id}},
                         {QStringLiteral("OP"), int64_t{session.GetNumUser()}},
                         {QStringLiteral("ITEM"), profilo_.prefissoQr + codice}});
        propria.commit();
    } catch (const db::DbError& error) {
        session.messages().error(QStringLiteral("Fallito inserimento record PLENVIEWERCALL\r") + error.message());
        return;
    }
    const QString visore = QDir(CallChain::cartellaProgramma()).filePath(QStringLiteral("PlenScanViewer"));
    if (!QFileInfo::exists(visore))
        return;
    // the arguments go one by one: nothing in them can change the command
    const int esito = QProcess::execute(visore, {QStringLiteral("Utente=%1").arg(session.GetNumUser()),
                                                 QStringLiteral("Ditta=") + session.captionSuffix().section(QStringLiteral(" - Ditta: "), 1),
                                                 QStringLiteral("PlenViewerCall=%1").arg(id)});
    if (esito < 0)
        session.messages().error(QStringLiteral("Errore indefinito durante l'esecuzione di %1").arg(visore));
}

// ---------------------------------------------------------------------------
// Clipboard

QString TFinestraSoggetto::testoRitaglio() const
{
    const ModelloGriglia& modello = Griglia->modello();
    const int riga = Griglia->currentIndex().row();
    QString testo;
    if (riga < 0)
        return testo;
    const std::vector<db::ColumnInfo>& colonne = modello.colonne();
    for (int c = 0; c < static_cast<int>(colonne.size()); ++c) {
        const QString& nome = colonne[static_cast<size_t>(c)].name;
        testo += QLatin1Char('<') + nome + QLatin1Char('>') + modello.testo(riga, c) + QStringLiteral("</") + nome
            + QStringLiteral(">\r\n");
    }
    return testo;
}

void TFinestraSoggetto::copiaInRitaglio()
{
    if (Griglia->currentIndex().row() < 0)
        return;
    QGuiApplication::clipboard()->setText(testoRitaglio());
}

void TFinestraSoggetto::incollaDaRitaglio()
{
    if (!scrittureAmmesse())
        return;
    MessageService& messages = sessione().messages();
    const QString ritaglio = QGuiApplication::clipboard()->text();
    QHash<QString, QString> valori;
    bool qualcosa = false;
    for (const db::ColumnInfo& colonna : Griglia->modello().colonne()) {
        const QString valore = TDataModuleVartem::ValoreTag(ritaglio, colonna.name);
        valori.insert(colonna.name, valore);
        qualcosa = qualcosa || !valore.isEmpty();
    }
    if (!qualcosa) {
        messages.warning(QStringLiteral("Nessuna informazione rilevata"));
        return;
    }
    const QString codice = chiediCodice(false, false, nullptr);
    if (codice.isEmpty())
        return;
    GestoreAnagrafica::Assegnazioni colonne;
    for (const QString& colonna : profilo_.colonneIncolla) {
        const QString valore = valori.value(colonna);
        db::ParamValue parametro = db::nullValue();
        if (!valore.isEmpty()) {
            if (profilo_.decimaliIncolla.contains(colonna)) {
                parametro = QString(valore).replace(QLatin1Char(','), QLatin1Char('.'));
            } else if (profilo_.dateIncolla.contains(colonna)) {
                const std::optional<QDate> data = TSchedaCampi::leggiData(valore);
                parametro = data ? db::ParamValue{*data} : db::ParamValue{valore};
            } else {
                parametro = sqltext::acuteForApostrophes(valore);
            }
        }
        colonne.emplace_back(colonna, parametro);
    }
    if (!gestore().inserisci(codice, colonne))
        return;
    riapriSu(codice);
}

// ---------------------------------------------------------------------------
// Keyboard and close

void TFinestraSoggetto::keyPressEvent(QKeyEvent* event)
{
    const int dati = TabSet->count() - 1;
    const int corrente = TabSet->currentIndex();
    if (event->key() == Qt::Key_F3 && event->modifiers() == Qt::NoModifier) {
        if (corrente > 0 && corrente < dati)
            mostraPagina(corrente - 1);
        return;
    }
    if (event->key() == Qt::Key_F4 && event->modifiers() == Qt::NoModifier) {
        if (corrente < dati - 1 && Griglia->modello().rowCount() > 0)
            mostraPagina(corrente + 1);
        return;
    }
    TFinestraAnagrafica::keyPressEvent(event);
}

// ---------------------------------------------------------------------------
// Lookups and checks shared by the pages

TSchedaCampi::Elenco TFinestraSoggetto::leggiElenco(const QString& sql, bool conDettaglio)
{
    TSchedaCampi::Elenco voci{{QString(), QVariant()}};
    db::Query query(sessione().IBTransaction1(), sql);
    query.execute();
    while (query.next()) {
        const QString testo = conDettaglio ? query.field(1).asString().leftJustified(10, QLatin1Char(' '), true)
                                                 + QStringLiteral(" - ") + query.field(2).asString()
                                           : query.field(1).asString();
        voci.emplace_back(testo, query.field(0).value());
    }
    return voci;
}

void TFinestraSoggetto::impostaElenco(const QString& colonna, const TSchedaCampi::Elenco& voci)
{
    for (const auto& pagine : {Vista, Edit})
        for (TSchedaCampi* pagina : pagine)
            if (pagina->ha(colonna))
                pagina->impostaElenco(colonna, voci);
}

void TFinestraSoggetto::riempiElenchiComuni()
{
    impostaElenco(QStringLiteral("TIPOPERSONA_RITACC"), {{QString(), QVariant()},
                                                         {QStringLiteral("Persona fisica"), QStringLiteral("RT01")},
                                                         {QStringLiteral("Persona giuridica"), QStringLiteral("RT02")}});
    // classifications are shown with their description, stored by their key
    for (int i = 0; i < 2; ++i)
        impostaElenco(QStringLiteral("CLASSIFICAZIONE%1").arg(i + 1),
                      leggiElenco(QStringLiteral("SELECT CODICE,CODICE,DESCRIZIONE FROM %1 ORDER BY DESCRIZIONE")
                                      .arg(profilo_.tabelleClassificazione[static_cast<size_t>(i)]),
                                  true));
    impostaElenco(QStringLiteral("TIPOPREZZO"), leggiElenco(QStringLiteral("SELECT CODICE,DESCRIZIONE FROM TIPIPR ORDER BY DESCRIZIONE")));
}

void TFinestraSoggetto::collegaRicerca(TSchedaCampi& pagina, const QString& colonna, std::function<RichiestaKZR()> richiesta,
                                       std::function<void()> dopo)
{
    QPushButton* pulsante = pagina.pulsante(colonna);
    if (!pulsante)
        return;
    TSchedaCampi* scheda = &pagina;
    connect(pulsante, &QPushButton::clicked, this, protetta(this, [this, scheda, colonna, richiesta, dopo] {
        RichiestaKZR r = richiesta();
        if (r.nomeTabella.isEmpty())
            return;
        const QString attuale = scheda->testo(colonna).trimmed();
        if (!attuale.isEmpty() && r.campiRitorno.size() == 1) {
            r.posizionaCampo = r.campiRitorno.front();
            r.posizionaValore = attuale;
        }
        const QString scelto = cerca(r).section(QLatin1Char(';'), 0, 0);
        if (scelto.isEmpty())
            return;
        scheda->imposta(colonna, scelto);
        if (dopo)
            dopo();
        timerDescrizioni_->start();
    }));
}

std::vector<CampoScheda> TFinestraSoggetto::campiRecapitoEConto()
{
    using namespace campi;
    using Tipo = CampoScheda::Tipo;
    return {campo("PFCOGNOME", "Cognome"),
            campo("PFNOME", "Nome"),
            campo("DESCRIZIONESINTETICA", "&Desc.Sint."),
            campo("PIESTERA", "P.I. Estera"),
            campo("PI", "P.I."),
            campo("CF", "C.F."),
            campo("INDIRIZZO", "Indirizzo"),
            campo("NUMEROCIVICO", "N. Civico"),
            campo("CAP", "CAP"),
            campo("CITTA", "Città"),
            campo("PROVINCIA", "Prov."),
            campo("CODICEPAESE", "Cod. Paese"),
            campo("TIPOPAESE", "Tipo Paese"),
            campo("NAZIONE", "Nazione"),
            campo("TELEFONO1", "Telefono 1"),
            campo("TELEFONO2", "Telefono 2"),
            campo("FAX", "Fax"),
            campo("EMAIL", "E-mail"),
            conDescrizione(campo("CONTO", "Conto")),
            conDescrizione(campo("CONTROPARTITAABITUALE", "Con&troPart.Abit.")),
            conDescrizione(campo("CODICEPAGAMENTO", "&Pagamento", Tipo::Intero))};
}

std::vector<CampoScheda> TFinestraSoggetto::campiBanca()
{
    using namespace campi;
    using Tipo = CampoScheda::Tipo;
    return {campo("CODICEBANCA", "Banca", Tipo::Intero),
            campo("DESCRIZIONEBANCA", "Descr. Banca"),
            campo("CODICEBANCAABI", "ABI"),
            campo("CODICESPORTELLOCAB", "CAB"),
            campo("CIN", "CIN"),
            campo("NCONTOCORRENTE", "C/C"),
            campo("SWIFT", "Swift"),
            campo("CODICEIBAN", "&IBAN"),
            conDescrizione(campo("NSBANCA", "&Ns. Banca", Tipo::Intero))};
}

std::vector<CampoScheda> TFinestraSoggetto::campiCreazione()
{
    using namespace campi;
    using Tipo = CampoScheda::Tipo;
    return {soloLettura(campo("DATACREAZIONE", "Creato il", Tipo::Data)),
            soloLettura(conDescrizione(campo("OP1", "Creato da", Tipo::Intero))),
            soloLettura(campo("DATAULTIMOAGGIORNAMENTO", "Aggiornato il", Tipo::Data)),
            soloLettura(conDescrizione(campo("OP2", "Aggiornato da", Tipo::Intero)))};
}

RichiestaKZR TFinestraSoggetto::richiestaCodiceIva()
{
    return RichiestaKZR::perTabella(QStringLiteral("CODIVA"), TDataModuleVartem::CodiceProgetto,
                                    TDataModuleVartem::Situazione::RicercaCodIva,
                                    TDataModuleVartem::Situazione::RicercaCodIvaGriglia,
                                    {{QStringLiteral("CODICE"), QStringLiteral("Codice")},
                                     {QStringLiteral("ALIQUOTA"), QStringLiteral("Aliquota")},
                                     {QStringLiteral("DESCRIZIONERIDOTTA"), QStringLiteral("Descr. Ridotta")},
                                     {QStringLiteral("DESCRIZIONEESTESA"), QStringLiteral("Descr. Estesa")}},
                                    QStringLiteral("CODICE"));
}

void TFinestraSoggetto::collegaPulsantiComuni()
{
    TSchedaCampi& p1 = *Edit[Pagina1];
    TSchedaCampi& p2 = *Edit[Pagina2];
    if (QPushButton* sintetica = p1.pulsante(QStringLiteral("DESCRIZIONESINTETICA")))
        connect(sintetica, &QPushButton::clicked, this, protetta(this, [this] {
            TSchedaCampi& p = *Edit[Pagina1];
            if (p.testo(QStringLiteral("DESCRIZIONESINTETICA")).isEmpty())
                p.imposta(QStringLiteral("DESCRIZIONESINTETICA"), p.testo(QStringLiteral("RAGSOC")).left(20));
        }));
    if (QPushButton* contropartita = p1.pulsante(QStringLiteral("CONTROPARTITAABITUALE")))
        connect(contropartita, &QPushButton::clicked, this, protetta(this, [this] {
            TSchedaCampi& p = *Edit[Pagina1];
            const QString attuale = p.testo(QStringLiteral("CONTROPARTITAABITUALE"));
            QString scelto;
            if (usaFunzioneEsterna(7)) {
                scelto = datiDitta_->RicercaPContiEst(attuale);
            } else {
                TRSottoContoForm ricerca(contabilita(), attuale, this);
                if (ricerca.exec() == QDialog::Accepted)
                    scelto = ricerca.codice();
            }
            if (!scelto.isEmpty())
                p.imposta(QStringLiteral("CONTROPARTITAABITUALE"), scelto);
            timerDescrizioni_->start();
        }));
    if (QPushButton* pagamento = p1.pulsante(QStringLiteral("CODICEPAGAMENTO"))) {
        connect(pagamento, &QPushButton::clicked, this, protetta(this, [this] {
            if (!usaFunzioneEsterna(5))
                return;
            TSchedaCampi& p = *Edit[Pagina1];
            const QString scelto = datiDitta_->RicercaPagamentEst(p.testo(QStringLiteral("CODICEPAGAMENTO")));
            if (!scelto.isEmpty())
                p.imposta(QStringLiteral("CODICEPAGAMENTO"), scelto);
        }));
        collegaRicerca(p1, QStringLiteral("CODICEPAGAMENTO"), [this]() -> RichiestaKZR {
            if (usaFunzioneEsterna(5))
                return {};
            return RichiestaKZR::perTabella(QStringLiteral("PAGAMENT"), TDataModulePraxet::CodiceProgetto, 26, 27,
                                    {{QStringLiteral("CODICE"), QStringLiteral("Codice")},
                                     {QStringLiteral("DESCRIZIONE"), QStringLiteral("Descrizione")}},
                                    QStringLiteral("CODICE"));
        });
    }
    const std::vector<std::pair<QString, QString>> campiBanca{{QStringLiteral("CODICE"), QStringLiteral("Codice")},
                                                             {QStringLiteral("CONTO"), QStringLiteral("Conto")},
                                                             {QStringLiteral("DESCRIZIONEESTESA"), QStringLiteral("Descr. Est.")},
                                                             {QStringLiteral("CODICEBANCAABI"), QStringLiteral("Cod. Banca ABI")},
                                                             {QStringLiteral("CODICESPORTELLOCAB"), QStringLiteral("Cod. Sport. CAB")}};
    collegaRicerca(
        p1, QStringLiteral("CODICEBANCA"),
        [campiBanca] { return RichiestaKZR::perTabella(QStringLiteral("BANCHE"), 202, 41, 42, campiBanca, QStringLiteral("CODICE")); },
        [this] { decodificaBanca(*Edit[Pagina1]); });
    collegaRicerca(p1, QStringLiteral("NSBANCA"), [campiBanca] {
        RichiestaKZR r = RichiestaKZR::perTabella(QStringLiteral("BANCHE"), 202, 41, 42, campiBanca, QStringLiteral("CODICE"));
        r.filtroQuery = QStringLiteral("SELECT CODICE FROM BANCHE WHERE COALESCE(NSBANCA,0)>0");
        r.filtroCampo = QStringLiteral("CODICE");
        return r;
    });
    if (QPushButton* iban = p1.pulsante(QStringLiteral("CODICEIBAN")))
        connect(iban, &QPushButton::clicked, this, protetta(this, [this] {
            TSchedaCampi& p = *Edit[Pagina1];
            QString abi = p.testo(QStringLiteral("CODICEBANCAABI"));
            QString cab = p.testo(QStringLiteral("CODICESPORTELLOCAB"));
            QString cin = p.testo(QStringLiteral("CIN"));
            QString codice = p.testo(QStringLiteral("CODICEIBAN"));
            if (!TIbanForm::Modifica(this, sessione().messages(), abi, cab, cin, codice))
                return;
            p.imposta(QStringLiteral("CODICEBANCAABI"), abi);
            p.imposta(QStringLiteral("CODICESPORTELLOCAB"), cab);
            p.imposta(QStringLiteral("CIN"), cin);
            p.imposta(QStringLiteral("CODICEIBAN"), codice);
        }));
    collegaRicerca(p2, QStringLiteral("CODIVAABITUALE"), &TFinestraSoggetto::richiestaCodiceIva);
    for (int i = 0; i < 2; ++i) {
        const QString tabella = profilo_.tabelleClassificazione[static_cast<size_t>(i)];
        const auto [situazione, griglia] = profilo_.situazioniClassificazione[static_cast<size_t>(i)];
        collegaRicerca(p2, QStringLiteral("CLASSIFICAZIONE%1").arg(i + 1), [tabella, situazione, griglia] {
            return RichiestaKZR::perTabella(tabella, TDataModuleVartem::CodiceProgetto, situazione, griglia,
                                    {{QStringLiteral("CODICE"), QStringLiteral("Codice")},
                                     {QStringLiteral("DESCRIZIONE"), QStringLiteral("Descrizione")}},
                                    QStringLiteral("CODICE"));
        });
    }
    if (p2.ha(QStringLiteral("NOTETECNICHE"))) {
        auto* aiuto = new QPushButton(QStringLiteral("?"));
        aiuto->setObjectName(QStringLiteral("ButtonHelpNoteTecniche"));
        aiuto->setFixedWidth(28);
        p2.aggiungiAccanto(QStringLiteral("NOTETECNICHE"), aiuto);
        connect(aiuto, &QPushButton::clicked, this, protetta(this, &TFinestraSoggetto::mostraAiutoNoteTecniche));
    }
}

void TFinestraSoggetto::mostraAiutoNoteTecniche()
{
    QDialog finestra(this);
    finestra.setWindowTitle(QStringLiteral("Help tag note tecniche"));
    auto* layout = new QVBoxLayout(&finestra);
    auto* testo = new QLabel(&finestra);
    testo->setTextFormat(Qt::PlainText);
    testo->setText(QStringLiteral(
        "<PREZZIINDDT=SI>\tpropone i prezzi nella stampa dei DDT\n"
        "<PREZZIINDDT=NO>\tnon stampa i prezzi nei DDT\n"
        "<PARTENZA=Codice>\tpartenza proposta nel DDT\n"
        "<ASPETTOBENI=Codice>\taspetto dei beni proposto nel DDT\n"
        "<CAUSALETRASPORTO=Codice>\tcausale del trasporto proposta nel DDT\n"
        "<TIPODOCUMENTO=TipoDoc>\ttipo di documento proposto\n"
        "<TRASPORTO A CURA DEL=Mittente / Destinatario / Vettore>\n"
        "<NOTECONSEGNA=...>\tnote di consegna riportate nel DDT quando si sceglie il cliente\n"
        "<RIBALT. DDT FATTURE=Tutto / Righe con articoli / Righe con articoli e desc. agg. / Righe con quantità>\n"
        "\topzione della generazione delle fatture\n"
        "<DESCRIZIONE2 NEI DOC=SI>\topzione degli articoli nei documenti\n"
        "<TIPO ESPLOSIONE DISTINTA=1 / 2 / 3 / 4 / 5 / 6 / 7 / 8>\topzione degli articoli nei documenti"));
    layout->addWidget(testo);
    auto* chiudi = new QPushButton(QStringLiteral("Chiudi"), &finestra);
    connect(chiudi, &QPushButton::clicked, &finestra, &QDialog::accept);
    layout->addWidget(chiudi, 0, Qt::AlignRight);
    finestra.exec();
}

bool TFinestraSoggetto::controllaIdentificativi(TSchedaCampi& pagina)
{
    MessageService& messages = sessione().messages();
    const auto rifiuta = [&](const QString& colonna, const QString& messaggio) {
        messages.warning(messaggio);
        if (QWidget* campo = pagina.controllo(colonna))
            campo->setFocus();
        return false;
    };
    const QString pi = pagina.testo(QStringLiteral("PI")).trimmed();
    const QString cf = pagina.testo(QStringLiteral("CF")).trimmed();
    const QString iban = pagina.testo(QStringLiteral("CODICEIBAN")).trimmed();
    if (!pi.isEmpty()) {
        const Verifica verifica = VerificaPartitaIva(pi);
        if (!verifica.valida)
            return rifiuta(QStringLiteral("PI"), verifica.messaggio);
    }
    if (!cf.isEmpty()) {
        const Verifica verifica = VerificaCodiceFiscaleSoggetto(cf);
        if (!verifica.valida)
            return rifiuta(QStringLiteral("CF"), verifica.messaggio);
    }
    if (!pi.isEmpty()) {
        db::Transaction privata(sessione().IBDatabase1(), db::TransactionOptions::concurrencyNoWait());
        privata.start();
        const bool usata = db::Query::selectValue(privata,
                                                  QStringLiteral("SELECT FIRST 1 1 FROM %1 WHERE CODICE <> :C AND PI = :PI")
                                                      .arg(TDataModuleVartem::tabella(profilo_.soggetto)),
                                                  {{QStringLiteral("C"), gestore().codiceCorrente()}, {QStringLiteral("PI"), pi}})
                               .isValid();
        privata.rollback();
        if (usata)
            messages.warning(testo(QStringLiteral("Attenzione si sta inserendo un %s con una Partita IVA appartenente ad un altro %s")));
    }
    if (!iban.isEmpty()) {
        const QString errore = VerificaIBAN(iban);
        if (!errore.isEmpty())
            return rifiuta(QStringLiteral("CODICEIBAN"), errore);
    }
    return true;
}
