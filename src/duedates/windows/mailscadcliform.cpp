#include "duedates/windows/mailscadcliform.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "accounting/windows/campocodicedescritto.h"
#include "common/errors.h"
#include "common/formatoitaliano.h"
#include "common/libreriacaricata.h"
#include "common/librerie.h"
#include "db/transaction.h"
#include "duedates/core/datamodulescadpagf.h"
#include "duedates/core/segnalazioniscadenze.h"
#include "framework/core/azioneprotetta.h"
#include "framework/windows/comunicazioneform.h"
#include "framework/windows/iconafinestra.h"
#include "framework/windows/kzrgrid.h"
#include "framework/windows/modellogriglia.h"
#include "session/core/messageservice.h"
#include "session/core/tabxform.h"

namespace {

// Hands the list to the contacts library, which shows it.
void mostraLista(MessageService& messaggi, int utente, int lista)
{
    const QString nomeFile = QString::fromLatin1(librerie::Harbex.nomeFile);
    LibreriaCaricata libreria(librerie::percorso(librerie::Harbex));
    if (!libreria.caricata()) {
        messaggi.warning(QStringLiteral("Attenzione: file \"%1\" mancante").arg(nomeFile));
        return;
    }
    using AnteprimaListaSel = void (*)(int, int);
    auto funzione = reinterpret_cast<AnteprimaListaSel>(libreria.simbolo("AnteprimaListaSel"));
    if (!funzione) {
        messaggi.warning(QStringLiteral("Attenzione: funzione \"AnteprimaListaSel\" non trovata nel file \"%1\"").arg(nomeFile));
        return;
    }
    funzione(utente, lista);
}

} // namespace

TMailScadCliForm::TMailScadCliForm(QWidget* owner, const IstruzioneScadenze& istruzione, TDataModuleScadPagF& scadenze)
    : QDialog(owner)
    , GridAnteprima(new TKZRGrid(this))
    , BtnTitolo(new QPushButton(QStringLiteral("Titolo operaz."), this))
    , EditTitolo(new QLineEdit(this))
    , Profilo(nullptr)
    , EditTitoloProfilo(new QLineEdit(this))
    , EditDescrizioneProfilo(new QLineEdit(this))
    , MemoTestoProfilo(new QPlainTextEdit(this))
    , LabelSegnaposto(new QLabel(this))
    , BtnGenera(new QPushButton(QStringLiteral("&Genera segnalaz."), this))
    , BtnChiudi(new QPushButton(QStringLiteral("&Chiudi"), this))
    , scadenze_(scadenze)
    , istruzione_(istruzione)
{
    TTabXForm& sessione = scadenze.sessione();
    MessageService& messaggi = sessione.messages();
    setWindowTitle(QStringLiteral("Segnalazioni mail") + sessione.captionSuffix());
    impostaIconaGrafica(this, QStringLiteral("SCADPAG.ICO"));
    resize(1100, 720);
    Profilo = new TCampoCodiceDescritto(
        messaggi, QStringLiteral("&Profilo segnalaz."), 0, [this](const QString& codice) { return decodificaProfilo(codice); },
        [&scadenze](const QString& attuale) { return scadenze.RicercaFraseSegnalazScad(attuale); }, this);
    for (QLineEdit* campo : {EditTitoloProfilo, EditDescrizioneProfilo})
        campo->setReadOnly(true);
    MemoTestoProfilo->setReadOnly(true);
    MemoTestoProfilo->setMaximumHeight(90);
    LabelSegnaposto->setWordWrap(true);
    LabelSegnaposto->setStyleSheet(QStringLiteral("color: #a00000"));
    EditTitolo->setMaxLength(255);

    // the query's due dates as the management window selected them
    GridAnteprima->PerSessione(sessione, TDataModuleScadPagF::CodiceProgettoRicerche, 37);
    // "FROM <table> AA ...": the live due dates or a snapshot's rows
    GridAnteprima->NomeTabella = istruzione_.origine.section(u' ', 1, 1);
    GridAnteprima->SQLIniziale = QStringList{QStringLiteral("SELECT AA.* ") + istruzione_.origine};
    GridAnteprima->ParametriIniziali = istruzione_.parametri;
    GridAnteprima->OrdinePredefinito = istruzione_.ordine;
    GridAnteprima->modello().impostaDecimali(QStringLiteral("IMPORTORATA"), 2);
    GridAnteprima->modello().impostaDecimali(QStringLiteral("IMPORTODOCUMENTO"), 2);
    GridAnteprima->setEditTriggers(QAbstractItemView::NoEditTriggers);
    anteprima_ = db::Transaction::startReadOnly(sessione.IBDatabase1());
    GridAnteprima->SorgenteDati(*anteprima_);
    GridAnteprima->Apri();
    colonne_ = GenerazioneSegnalazioni(sessione, istruzione_).colonne();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GridAnteprima, 1);
    auto* titolo = new QHBoxLayout;
    titolo->addWidget(BtnTitolo);
    titolo->addWidget(EditTitolo, 1);
    layout->addLayout(titolo);
    layout->addWidget(Profilo);
    auto* dettagli = new QFormLayout;
    dettagli->addRow(QStringLiteral("Titolo"), EditTitoloProfilo);
    dettagli->addRow(QStringLiteral("Descrizione"), EditDescrizioneProfilo);
    dettagli->addRow(QStringLiteral("Testo"), MemoTestoProfilo);
    layout->addLayout(dettagli);
    layout->addWidget(LabelSegnaposto);
    auto* pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(BtnGenera);
    pulsanti->addWidget(BtnChiudi);
    layout->addLayout(pulsanti);

    connect(BtnTitolo, &QPushButton::clicked, EditTitolo, qOverload<>(&QWidget::setFocus));
    connect(Profilo->Pulsante, &QPushButton::pressed, Profilo->Edit, qOverload<>(&QWidget::setFocus));
    connect(Profilo->Edit, &QLineEdit::textChanged, this, [this] { svuotaProfilo(); });
    connect(BtnGenera, &QPushButton::clicked, this, protetta(this, [this] { genera(); }));
    connect(BtnChiudi, &QPushButton::clicked, this, &QDialog::reject);
}

TMailScadCliForm::~TMailScadCliForm()
{
    GridAnteprima->Chiudi();
}

void TMailScadCliForm::svuotaProfilo()
{
    EditTitoloProfilo->clear();
    EditDescrizioneProfilo->clear();
    MemoTestoProfilo->clear();
    LabelSegnaposto->clear();
}

QStringList TMailScadCliForm::decodificaProfilo(const QString& codice)
{
    svuotaProfilo();
    bool intero = false;
    const int id = codice.toInt(&intero);
    if (!intero)
        return {};
    const std::optional<ProfiloSegnalazione> profilo = ProfiloSegnalazione::leggi(scadenze_.sessione(), id);
    if (!profilo)
        return {};
    EditTitoloProfilo->setText(profilo->titolo);
    EditDescrizioneProfilo->setText(profilo->descrizione);
    MemoTestoProfilo->setPlainText(profilo->testo);
    const QStringList ignoti = segnaposto::nonRiconosciuti(profilo->testo, colonne_);
    if (!ignoti.isEmpty())
        LabelSegnaposto->setText(QStringLiteral("Segnaposto senza colonna corrispondente, lasciati come scritti: ") +
                                 ignoti.join(QStringLiteral(", ")));
    return {profilo->titolo, profilo->descrizione, profilo->testo};
}

std::optional<int> TMailScadCliForm::genera()
{
    TTabXForm& sessione = scadenze_.sessione();
    MessageService& messaggi = sessione.messages();
    const QString titolo = EditTitolo->text().trimmed();
    if (titolo.isEmpty()) {
        messaggi.warning(QStringLiteral("E' necessario inserire un titolo operazione"));
        EditTitolo->setFocus();
        return std::nullopt;
    }
    if (Profilo->codice().isEmpty()) {
        messaggi.warning(QStringLiteral("E' necessario inserire un profilo segnalazione"));
        Profilo->Edit->setFocus();
        return std::nullopt;
    }
    bool intero = false;
    const int id = Profilo->codice().toInt(&intero);
    if (!intero) {
        messaggi.warning(QStringLiteral("E' necessario inserire un profilo segnalazione valido"));
        Profilo->Edit->setFocus();
        return std::nullopt;
    }
    const std::optional<ProfiloSegnalazione> profilo = ProfiloSegnalazione::leggi(sessione, id);
    if (!profilo) {
        messaggi.warning(QStringLiteral("Attenzione: il profilo segnalazione indicato non è codificato"));
        return std::nullopt;
    }
    GenerazioneSegnalazioni generazione(sessione, istruzione_);
    const qint64 scadenze = generazione.conta();
    if (!messaggi.askYesNo(QStringLiteral("Generare i contatti di segnalazione per le ") + formato_italiano::importo(double(scadenze), 0) +
                           QStringLiteral(" scadenze visualizzate in anteprima?")))
        return std::nullopt;
    TComunicazioneForm comunicazione(this);
    comunicazione.mostra(QStringLiteral("Generazione segnalazioni"));
    int lista = 0;
    try {
        lista = generazione.genera(titolo, *profilo, [&](qint64 fatte, qint64 totale) {
            comunicazione.impostaPasso(fatte, totale);
            return !comunicazione.annullata();
        });
    } catch (const ErroreOperazione& errore) {
        comunicazione.chiudi();
        messaggi.error(errore.message());
        return std::nullopt;
    } catch (const GenerazioneSegnalazioni::RunAnnullata&) {
        comunicazione.chiudi();
        messaggi.information(QStringLiteral("Generazione segnalazioni annullata: nessun contatto è stato scritto"));
        return std::nullopt;
    }
    comunicazione.chiudi();
    mostraLista(messaggi, sessione.GetNumUser(), lista);
    return lista;
}
