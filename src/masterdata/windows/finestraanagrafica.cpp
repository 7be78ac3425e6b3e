#include "masterdata/windows/finestraanagrafica.h"

#include <QCloseEvent>
#include <QSplitter>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

#include "db/transaction.h"
#include "framework/core/azioneprotetta.h"
#include "framework/windows/kzrgrid.h"
#include "framework/windows/modellogriglia.h"
#include "masterdata/core/datamodulevartem.h"
#include "session/core/messageservice.h"
#include "session/core/tabxform.h"
#include "framework/windows/avvisomodifiche.h"

TFinestraAnagrafica::TFinestraAnagrafica(TDataModuleVartem& dataModule, Configurazione configurazione, QWidget* parent)
    : TFinestraModulo(dataModule.sessione(), TDataModuleVartem::CodiceProgetto, configurazione.situazioneFinestra,
                      configurazione.titolo, parent)
    , TabSet(new QTabBar(this))
    , Pagine(new QStackedWidget(this))
    , Griglia(new TKZRGrid(this))
    , Frame(new QStackedWidget(this))
    , PanelSelezione(new QWidget(this))
    , TestoSelezione(new QLabel(PanelSelezione))
    , BtnAnnullaSelezPanel(new QPushButton(QStringLiteral("Annulla Selez."), PanelSelezione))
    , BtnAttivaSelez(new QPushButton(QStringLiteral("Attiva &Selez."), this))
    , BtnAnnullaSelez(new QPushButton(QStringLiteral("&Annulla Selez."), this))
    , BtnRitornaRicerca(new QPushButton(QStringLiteral("&Ritorna"), this))
    , BtnChiudiRicerca(new QPushButton(QStringLiteral("Ch&iudi"), this))
    , BtnRicerche(new QPushButton(QStringLiteral("&Ricerche"), this))
    , BtnNuovo(new QPushButton(QStringLiteral("&Nuovo"), this))
    , BtnElimina(new QPushButton(QStringLiteral("&Elimina"), this))
    , BtnEdit(new QPushButton(QStringLiteral("Edit &X"), this))
    , BtnChiudi(new QPushButton(QStringLiteral("Ch&iudi"), this))
    , BtnMemorizza(new QPushButton(QStringLiteral("&Memorizza"), this))
    , BtnAnnulla(new QPushButton(QStringLiteral("&Annulla"), this))
    , dataModule_(dataModule)
    , configurazione_(std::move(configurazione))
    , gestore_(dataModule.sessione(), configurazione_.descrizione)
{
}

TFinestraAnagrafica::~TFinestraAnagrafica() = default;

void TFinestraAnagrafica::costruisci()
{
    TTabXForm& session = dataModule_.sessione();
    auto* layout = new QVBoxLayout(this);

    // Selection strip.
    auto* strip = new QHBoxLayout(PanelSelezione);
    strip->setContentsMargins(4, 2, 4, 2);
    strip->addWidget(new QLabel(QStringLiteral("SELEZIONE ATTIVA:"), PanelSelezione));
    strip->addWidget(TestoSelezione, 1);
    strip->addWidget(BtnAnnullaSelezPanel);
    PanelSelezione->setStyleSheet(QStringLiteral("background-color: #fff3b0;"));
    PanelSelezione->hide();
    layout->addWidget(PanelSelezione);
    layout->addWidget(Pagine, 1);

    // Grid page: the list and the consultation or edit frame.
    auto* paginaGriglia = new QWidget(this);
    auto* rigaGriglia = new QVBoxLayout(paginaGriglia);
    rigaGriglia->setContentsMargins(0, 0, 0, 0);
    auto* divisore = new QSplitter(configurazione_.grigliaSopra ? Qt::Vertical : Qt::Horizontal, paginaGriglia);
    rigaGriglia->addWidget(divisore);
    auto* contenitoreGriglia = new QWidget(divisore);
    layoutGrigliaPagina_ = new QVBoxLayout(contenitoreGriglia);
    layoutGrigliaPagina_->setContentsMargins(0, 0, 0, 0);
    divisore->addWidget(contenitoreGriglia);
    resize(configurazione_.grigliaSopra ? 1180 : 1100, configurazione_.grigliaSopra ? 860 : 720);
    auto* consultazione = new QWidget(this);
    auto* consultazioneLayout = new QVBoxLayout(consultazione);
    consultazioneLayout->setContentsMargins(0, 0, 0, 0);
    consultazioneLayout->addWidget(creaConsultazione(), 1);
    auto* pulsantiConsultazione = new QHBoxLayout;
    for (QPushButton* pulsante : {BtnRicerche, BtnNuovo, BtnElimina, BtnEdit, BtnChiudi})
        pulsantiConsultazione->addWidget(pulsante);
    consultazioneLayout->addLayout(pulsantiConsultazione);
    auto* editazione = new QWidget(this);
    auto* editazioneLayout = new QVBoxLayout(editazione);
    editazioneLayout->setContentsMargins(0, 0, 0, 0);
    editazioneLayout->addWidget(creaEditazione(), 1);
    auto* pulsantiEditazione = new QHBoxLayout;
    pulsantiEditazione->addStretch();
    pulsantiEditazione->addWidget(BtnMemorizza);
    pulsantiEditazione->addWidget(BtnAnnulla);
    editazioneLayout->addLayout(pulsantiEditazione);
    Frame->addWidget(consultazione);
    Frame->addWidget(editazione);
    divisore->addWidget(Frame);
    divisore->setStretchFactor(0, configurazione_.grigliaSopra ? 2 : 3);
    divisore->setStretchFactor(1, configurazione_.grigliaSopra ? 3 : 2);
    if (configurazione_.grigliaSopra)
        divisore->setSizes({255, 525});   // the pages fit whole at the default size
    Pagine->addWidget(paginaGriglia);

    // Search page: the criteria, then the list below them.
    auto* paginaRicerca = new QWidget(this);
    auto* ricercaLayout = new QVBoxLayout(paginaRicerca);
    auto* criteri = new QGridLayout;
    for (int i = 0; i < configurazione_.etichetteCriteri.size(); ++i) {
        auto* edit = new QLineEdit(paginaRicerca);
        auto* etichetta = new QLabel(configurazione_.etichetteCriteri[i], paginaRicerca);
        etichetta->setBuddy(edit);
        criteri->addWidget(etichetta, 0, i);
        criteri->addWidget(edit, 1, i);
        connect(edit, &QLineEdit::returnPressed, this, protetta(this, &TFinestraAnagrafica::attivaSelezione));
        Criteri << edit;
    }
    ricercaLayout->addLayout(criteri);
    auto* pulsantiRicerca = new QHBoxLayout;
    for (QPushButton* pulsante : {BtnAttivaSelez, BtnAnnullaSelez, BtnRitornaRicerca, BtnChiudiRicerca})
        pulsantiRicerca->addWidget(pulsante);
    pulsantiRicerca->addStretch();
    ricercaLayout->addLayout(pulsantiRicerca);
    layoutGrigliaRicerca_ = new QVBoxLayout;
    ricercaLayout->addLayout(layoutGrigliaRicerca_, 1);
    Pagine->addWidget(paginaRicerca);
    layoutGrigliaPagina_->addWidget(Griglia);

    for (const QString& scheda : configurazione_.schede)
        TabSet->addTab(scheda);
    TabSet->addTab(QStringLiteral("Ricerche"));
    layout->addWidget(TabSet);

    connect(TabSet, &QTabBar::currentChanged, this, protetta(this, &TFinestraAnagrafica::mostraPagina));
    connect(BtnRicerche, &QPushButton::clicked, this, protetta(this, [this] { mostraPagina(TabSet->count() - 1); }));
    connect(BtnNuovo, &QPushButton::clicked, this, protetta(this, &TFinestraAnagrafica::nuovo));
    connect(BtnEdit, &QPushButton::clicked, this, protetta(this, &TFinestraAnagrafica::modifica));
    connect(BtnElimina, &QPushButton::clicked, this, protetta(this, &TFinestraAnagrafica::elimina));
    connect(BtnChiudi, &QPushButton::clicked, this, protetta(this, &QWidget::close));
    connect(BtnMemorizza, &QPushButton::clicked, this, protetta(this, &TFinestraAnagrafica::memorizza));
    connect(BtnAnnulla, &QPushButton::clicked, this, protetta(this, &TFinestraAnagrafica::annulla));
    connect(BtnAttivaSelez, &QPushButton::clicked, this, protetta(this, &TFinestraAnagrafica::attivaSelezione));
    connect(BtnAnnullaSelez, &QPushButton::clicked, this, protetta(this, &TFinestraAnagrafica::annullaSelezione));
    connect(BtnAnnullaSelezPanel, &QPushButton::clicked, this, protetta(this, &TFinestraAnagrafica::annullaSelezione));
    connect(BtnRitornaRicerca, &QPushButton::clicked, this, protetta(this, &TFinestraAnagrafica::ritornaDaRicerca));
    connect(BtnChiudiRicerca, &QPushButton::clicked, this, protetta(this, &TFinestraAnagrafica::chiudiRicerca));

    // The grid's calling protocol: the window rebuilds the list before each
    // opening unless the grid runs a search of its own.
    Griglia->CodiceProgetto = TDataModuleVartem::CodiceProgetto;
    Griglia->Situazione = configurazione_.situazioneGriglia;
    Griglia->Utente = session.GetNumUser();
    Griglia->NomeTabella = configurazione_.descrizione.tabella;
    // what a query of the list may join: payment terms, zones, agents, accounts
    Griglia->TabelleCollegabili = {QStringLiteral("PAGAMENT"), QStringLiteral("ZONE"), QStringLiteral("AGENTI"),
                                   QStringLiteral("PCONTI")};
    Griglia->SorgenteDati(session.IBTransaction1());
    Griglia->TabellaPiccola = true;
    Griglia->BinDir = session.GetV(QStringLiteral("BinDir"));
    Griglia->NomeDitta = session.ditta();
    Griglia->PrimaDiAprire = [this] {
        if (!ricercaGrigliaInCorso_)
            preparaLista();
    };
    connect(Griglia, &TKZRGrid::OnInizioRicerca, this, protetta(this, [this] { ricercaGrigliaInCorso_ = true; }));
    // the pages beside the list always show its current row, none after a
    // search that found nothing
    connect(Griglia, &TKZRGrid::OnFineRicerca, this, protetta(this, [this] {
        ricercaGrigliaInCorso_ = false;
        rigaCambiata();
    }));
    connect(Griglia->selectionModel(), &QItemSelectionModel::currentRowChanged, this, protetta(this, [this] { rigaCambiata(); }));
    // a record saved by another window of the program shows at once, unless
    // this one is being edited
    Griglia->PuoAggiornare = [this] { return stato() == GestoreAnagrafica::Stato::Consultazione; };
    connect(Griglia, &TKZRGrid::RigheAggiornate, this, protetta(this, [this] {
        rinnovaIstantanea(dataModule_.sessione().IBTransaction1());
        rigaCambiata();
    }));
    aggiorna();
    impostaStato(GestoreAnagrafica::Stato::Consultazione);
}

QStringList TFinestraAnagrafica::valoriCriteri()
{
    QStringList valori;
    for (QLineEdit* edit : Criteri)
        valori << edit->text();
    return valori;
}

void TFinestraAnagrafica::svuotaCriteri()
{
    for (QLineEdit* edit : Criteri)
        edit->clear();
}

QString TFinestraAnagrafica::testoRiepilogo(const QStringList& parti) const
{
    return parti.join(QLatin1Char(';'));
}

void TFinestraAnagrafica::preparaLista()
{
    QStringList parti;
    const IstruzioneGriglia lista =
        gestore_.lista(!PanelSelezione->isHidden() ? valoriCriteri() : QStringList(), &parti);
    TestoSelezione->setText(!PanelSelezione->isHidden() ? testoRiepilogo(parti) : QString());
    Griglia->SQLIniziale = QStringList{lista.sql};
    Griglia->ParametriIniziali = lista.parametri;
}

QVariant TFinestraAnagrafica::valoreCorrente(const QString& colonna) const
{
    return Griglia->valoreCorrente(colonna);
}

QString TFinestraAnagrafica::codiceCorrente() const
{
    return valoreCorrente(QStringLiteral("CODICE")).toString();
}

void TFinestraAnagrafica::aggiorna()
{
    if (stato() == GestoreAnagrafica::Stato::Consultazione)
        rinnovaIstantanea(dataModule_.sessione().IBTransaction1());
    eseguiProtetto(dataModule_.sessione().messages(), [this] { Griglia->Apri(); });
    rigaCambiata();
}

void TFinestraAnagrafica::riapriSu(const QString& codice)
{
    dataModule_.sessione().IBTransaction1().restart();
    aggiorna();
    if (!codice.isEmpty()) {
        // the code as the list holds it: text, or a number for numeric codes
        const ModelloGriglia& modello = Griglia->modello();
        const int colonna = modello.colonna(QStringLiteral("CODICE"));
        const bool numerico = colonna >= 0 && modello.colonne()[static_cast<size_t>(colonna)].kind == db::ColumnKind::Integer;
        Griglia->posiziona(QStringLiteral("CODICE"), numerico ? QVariant(codice.toLongLong()) : QVariant(codice));
    }
    rigaCambiata();
}

void TFinestraAnagrafica::impostaStato(GestoreAnagrafica::Stato stato)
{
    const bool consultazione = stato == GestoreAnagrafica::Stato::Consultazione;
    Frame->setCurrentIndex(consultazione ? 0 : 1);
    Griglia->setEnabled(consultazione);
    statoCambiato();
}

void TFinestraAnagrafica::mostraPagina(int scheda)
{
    const int ricerche = TabSet->count() - 1;
    if (scheda == ricerche && !ricercheAmmesse()) {
        scheda = schedaDati_;
    } else if (scheda == ricerche && stato() != GestoreAnagrafica::Stato::Consultazione) {
        dataModule_.sessione().messages().warning(
            QStringLiteral("Attenzione: è possibile accedere alle ricerche solo in modalità di consultazione"));
        scheda = schedaDati_;
    } else if (scheda != ricerche) {
        schedaDati_ = scheda;
    }
    {
        const QSignalBlocker blocco(TabSet);
        TabSet->setCurrentIndex(scheda);
    }
    Pagine->setCurrentIndex(scheda == ricerche ? 1 : 0);
    spostaGriglia(scheda == ricerche);
    if (scheda == ricerche) {
        if (!Criteri.isEmpty())
            Criteri.first()->setFocus();
    } else {
        schedaCambiata(scheda);
    }
}

void TFinestraAnagrafica::spostaGriglia(bool sottoCriteri)
{
    (sottoCriteri ? layoutGrigliaRicerca_ : layoutGrigliaPagina_)->addWidget(Griglia);
    // once laid out at its new size, the list shows its current row
    QTimer::singleShot(0, Griglia, [griglia = Griglia] {
        if (griglia->currentIndex().isValid())
            griglia->scrollTo(griglia->currentIndex(), QAbstractItemView::PositionAtCenter);
    });
}

void TFinestraAnagrafica::nuovo()
{
    if (!scrittureAmmesse())
        return;
    codiceGiaInserito_ = false;
    const std::optional<QString> codice = chiediNuovoCodice();
    if (!codice || codice->isEmpty())
        return;
    const bool giaInserito = std::exchange(codiceGiaInserito_, false);
    if (giaInserito)
        gestore_.adottaProvvisorio(*codice);
    else if (!gestore_.inserisciProvvisorio(*codice, valoriIniziali()))
        return;
    riapriSu(*codice);
    riempiEditazione(true);
    impostaStato(GestoreAnagrafica::Stato::Inserimento);
}

bool TFinestraAnagrafica::modifica()
{
    if (!scrittureAmmesse())
        return false;
    if (Griglia->modello().rowCount() == 0) {
        dataModule_.sessione().messages().information(QStringLiteral("Premere Nuovo per inserire un nuovo record"));
        return false;
    }
    if (!gestore_.blocca(codiceCorrente()))
        return false;
    riempiEditazione(false);
    impostaStato(GestoreAnagrafica::Stato::Modifica);
    return true;
}

bool TFinestraAnagrafica::memorizza()
{
    const std::optional<GestoreAnagrafica::Assegnazioni> lista = assegnazioni();
    if (!lista)
        return false;
    const QString codice = gestore_.codiceCorrente();
    const bool inserimento = stato() == GestoreAnagrafica::Stato::Inserimento;
    if (!gestore_.memorizza(*lista)) {
        if (inserimento && stato() == GestoreAnagrafica::Stato::Consultazione) {
            riapriSu(QString());
            impostaStato(stato());
        }
        return false;
    }
    riapriSu(codice);
    impostaStato(GestoreAnagrafica::Stato::Consultazione);
    emit memorizzato();
    return true;
}

void TFinestraAnagrafica::annulla()
{
    const bool inserimento = stato() == GestoreAnagrafica::Stato::Inserimento;
    const QString codice = gestore_.codiceCorrente();
    gestore_.annulla();
    if (inserimento)
        riapriSu(QString());
    else
        riapriSu(codice);
    impostaStato(GestoreAnagrafica::Stato::Consultazione);
    emit annullato();
}

void TFinestraAnagrafica::elimina()
{
    if (!scrittureAmmesse())
        return;
    MessageService& messages = dataModule_.sessione().messages();
    if (Griglia->modello().rowCount() == 0) {
        messages.warning(QStringLiteral("La tabella è vuota"));
        return;
    }
    const QString codice = codiceCorrente();
    if (!gestore_.esiste(codice)) {
        messages.warning(QStringLiteral("Il record selezionato è già stato cancellato da un altro utente"));
        return;
    }
    if (!verificaEliminazione(codice))
        return;
    if (const std::optional<QString> rifiuto = gestore_.rifiutoEliminazione(codice)) {
        messages.warning(*rifiuto);
        return;
    }
    if (!messages.askYesNo(QStringLiteral("Eliminare il record selezionato?")))
        return;
    const int riga = Griglia->currentIndex().row();
    if (!gestore_.elimina(codice))
        return;
    dataModule_.sessione().IBTransaction1().restart();
    aggiorna();
    const int righe = Griglia->modello().rowCount();
    if (righe > 0)
        Griglia->setCurrentIndex(Griglia->modello().index(std::min(riga, righe - 1), 0));
    rigaCambiata();
}

void TFinestraAnagrafica::attivaSelezione()
{
    PanelSelezione->show();
    aggiorna();
}

void TFinestraAnagrafica::annullaSelezione()
{
    const QString codice = codiceCorrente();
    svuotaCriteri();
    PanelSelezione->hide();
    riapriSu(codice);
}

void TFinestraAnagrafica::ritornaDaRicerca()
{
    if (Griglia->modello().rowCount() == 0) {
        dataModule_.sessione().messages().warning(QStringLiteral("Nessun record trovato"));
        return;
    }
    if (!ritornaAlChiamante())
        mostraPagina(0);
}

void TFinestraAnagrafica::chiudiRicerca()
{
    annullaSelezione();
    mostraPagina(0);
}

void TFinestraAnagrafica::closeEvent(QCloseEvent* event)
{
    if (stato() != GestoreAnagrafica::Stato::Consultazione) {
        dataModule_.sessione().messages().warning(
            QStringLiteral("Memorizzare o annullare le modifiche in corso prima di chiudere la finestra"));
        event->ignore();
        return;
    }
    eseguiProtetto(dataModule_.sessione().messages(), [this] { Griglia->Chiudi(); });
    TFinestraModulo::closeEvent(event);
}

bool TFinestraAnagrafica::esegui()
{
    esitoModale_ = false;
    codiceModale_.clear();
    eseguiModale();
    return esitoModale_;
}

void TFinestraAnagrafica::terminaModale(bool ok)
{
    if (!inEsecuzioneModale())
        return;
    esitoModale_ = ok;
    codiceModale_ = ok ? codiceCorrente() : QString();
    close();
}

void TFinestraAnagrafica::keyPressEvent(QKeyEvent* event)
{
    if (configurazione_.aggiornaConTastierino && event->key() == Qt::Key_Plus && event->modifiers().testFlag(Qt::AltModifier)
        && event->modifiers().testFlag(Qt::KeypadModifier)) {
        riapriSu(codiceCorrente());
        return;
    }
    TFinestraModulo::keyPressEvent(event);
}
