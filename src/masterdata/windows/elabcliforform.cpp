#include "masterdata/windows/elabcliforform.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "accounts/infoelabform.h"
#include "framework/core/azioneprotetta.h"
#include "masterdata/core/allargamentocodici.h"
#include "masterdata/core/importazionecontropartite.h"
#include "session/core/messageservice.h"
#include "session/core/tabxform.h"

TElabCliForForm::TElabCliForForm(TDataModuleVartem& dataModule, QWidget* parent)
    : TFinestraModulo(dataModule.sessione(), TDataModuleVartem::CodiceProgetto, TDataModuleVartem::Situazione::FinestraElaborazioni,
                      QStringLiteral("Elaborazioni "), parent)
    , Pagine(new QTabWidget(this))
    , BtnBancheClienti(new QPushButton(QStringLiteral("Aggancia Banca da ABI e CAB"), this))
    , BtnBancheFornitori(new QPushButton(QStringLiteral("Aggancia Banca da ABI e CAB"), this))
    , BtnFile(new QPushButton(QStringLiteral("&File"), this))
    , EditFile(new QLineEdit(this))
    , BtnAcquisisci(new QPushButton(QStringLiteral("Acquisisci"), this))
    , MemoRiepilogoContropartite(new QPlainTextEdit(this))
    , SpinCifreOriginali(new QSpinBox(this))
    , SpinCifreNuove(new QSpinBox(this))
    , MemoTabelle(new QPlainTextEdit(this))
    , BtnAggiuntaZero(new QPushButton(QStringLiteral("Aggiunta zero ad anagrafica clienti"), this))
    , MemoRiepilogoCodici(new QPlainTextEdit(this))
    , LabelStato(new QLabel(this))
    , BtnChiudi(new QPushButton(QStringLiteral("Chiudi"), this))
    , InfoElab(new TInfoElabForm(dataModule.sessione().messages(), this))
    , dataModule_(dataModule)
{
    for (QPlainTextEdit* memo : {MemoRiepilogoContropartite, MemoTabelle, MemoRiepilogoCodici})
        memo->setReadOnly(true);
    EditFile->setReadOnly(true);
    Pagine->addTab(paginaBancheEContropartite(), QStringLiteral("Pagina1"));
    Pagine->addTab(paginaCodici(), QStringLiteral("Pagina2"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Pagine, 1);
    auto* piede = new QHBoxLayout;
    piede->addWidget(LabelStato, 1);
    piede->addWidget(BtnChiudi);
    layout->addLayout(piede);
    resize(860, 620);
    InfoElab->hide();

    connect(BtnBancheClienti, &QPushButton::clicked, this, protetta(this, [this] { agganciaBanche(TDataModuleVartem::Soggetto::Cliente); }));
    connect(BtnBancheFornitori, &QPushButton::clicked, this,
            protetta(this, [this] { agganciaBanche(TDataModuleVartem::Soggetto::Fornitore); }));
    connect(BtnFile, &QPushButton::clicked, this, protetta(this, [this] {
        const QString scelto = QFileDialog::getOpenFileName(this, QStringLiteral("File da acquisire"), EditFile->text());
        if (!scelto.isEmpty())
            EditFile->setText(scelto);
    }));
    connect(BtnAcquisisci, &QPushButton::clicked, this, protetta(this, &TElabCliForForm::acquisisciContropartite));
    connect(BtnAggiuntaZero, &QPushButton::clicked, this, protetta(this, &TElabCliForForm::aggiuntaZero));
    connect(BtnChiudi, &QPushButton::clicked, this, protetta(this, &QWidget::close));
}

QWidget* TElabCliForForm::paginaBancheEContropartite()
{
    auto* pagina = new QWidget(this);
    auto* layout = new QVBoxLayout(pagina);
    for (const auto& [titolo, pulsante] : {std::pair{"Clienti", BtnBancheClienti}, std::pair{"Fornitori", BtnBancheFornitori}}) {
        auto* gruppo = new QGroupBox(QString::fromLatin1(titolo), pagina);
        auto* riga = new QHBoxLayout(gruppo);
        riga->addWidget(new QLabel(QStringLiteral("Banche"), gruppo));
        riga->addWidget(pulsante);
        riga->addStretch();
        layout->addWidget(gruppo);
    }
    auto* contropartite = new QGroupBox(QStringLiteral("Acquisizione contropartita fornitori"), pagina);
    auto* interno = new QVBoxLayout(contropartite);
    auto* file = new QHBoxLayout;
    file->addWidget(BtnFile);
    file->addWidget(EditFile, 1);
    file->addWidget(BtnAcquisisci);
    interno->addLayout(file);
    interno->addWidget(new QLabel(QStringLiteral("Riepilogo:"), contropartite));
    interno->addWidget(MemoRiepilogoContropartite, 1);
    layout->addWidget(contropartite, 1);
    return pagina;
}

QWidget* TElabCliForForm::paginaCodici()
{
    auto* pagina = new QWidget(this);
    auto* layout = new QVBoxLayout(pagina);
    bool ok = false;
    int cifre = dataModule_.ValoreTabX(QStringLiteral("CaratteriRiempimentoClienti"), false).trimmed().toInt(&ok);
    if (!ok || cifre < 1 || cifre > 6)
        cifre = 4;
    auto* cifreForm = new QFormLayout;
    for (QSpinBox* spin : {SpinCifreOriginali, SpinCifreNuove}) {
        spin->setRange(1, 6);
        spin->setValue(cifre);
    }
    cifreForm->addRow(QStringLiteral("Numero di cifre originale su cui sa basa il codice:"), SpinCifreOriginali);
    cifreForm->addRow(QStringLiteral("Numero di cifre su cui si dovrà basare il codice:"), SpinCifreNuove);
    layout->addLayout(cifreForm);
    layout->addWidget(new QLabel(QStringLiteral("Tabelle e campi coinvolti:"), pagina));
    MemoTabelle->setPlainText(AllargamentoCodiciClienti::descrizione());
    layout->addWidget(MemoTabelle, 2);
    auto* pulsante = new QHBoxLayout;
    pulsante->addWidget(BtnAggiuntaZero);
    pulsante->addStretch();
    layout->addLayout(pulsante);
    layout->addWidget(new QLabel(QStringLiteral("Riepilogo:"), pagina));
    layout->addWidget(MemoRiepilogoCodici, 1);
    return pagina;
}

void TElabCliForForm::agganciaBanche(TDataModuleVartem::Soggetto soggetto)
{
    LabelStato->setText(QStringLiteral("Elaborazione in corso ..."));
    LabelStato->repaint();
    InfoElab->BtnAnnulla->hide();
    InfoElab->inizio(QStringLiteral("Aggancio banche in corso..."));
    const auto [agganciate, soggetti] = dataModule_.AgganciaBanche(
        soggetto, [this](int i, int n, const QString& codice) { InfoElab->record(i, n, QStringLiteral("Codice %1").arg(codice)); });
    InfoElab->hide();
    InfoElab->BtnAnnulla->show();
    sessione().messages().information(QStringLiteral("Elaborazione completata: banca d'appoggio agganciata per %1 %2 su %3")
                                          .arg(agganciate)
                                          .arg(soggetto == TDataModuleVartem::Soggetto::Cliente ? QStringLiteral("clienti")
                                                                                                 : QStringLiteral("fornitori"))
                                          .arg(soggetti));
    LabelStato->clear();
}

void TElabCliForForm::acquisisciContropartite()
{
    MessageService& messaggi = sessione().messages();
    const QString file = EditFile->text().trimmed();
    if (file.isEmpty()) {
        messaggi.warning(QStringLiteral("Specificare un file da acquisire"));
        return;
    }
    if (!QFileInfo(file).isFile()) {
        messaggi.warning(QStringLiteral("File da acquisire non esistente"));
        return;
    }
    if (!messaggi.askYesNo(QStringLiteral("Acquisire il file?")))
        return;
    MemoRiepilogoContropartite->clear();
    InfoElab->BtnAnnulla->hide();
    InfoElab->inizio(QStringLiteral("Acquisizione in corso..."));
    ImportazioneContropartite importazione(sessione().IBDatabase1(), ImportazioneContropartite::cartellaDelPiano(sessione()));
    const ImportazioneContropartite::Esito esito = importazione.esegui(
        file, [this](int i, int n) { InfoElab->record(i, n, QStringLiteral("Riga %1").arg(i + 1)); },
        [&messaggi](const ImportazioneContropartite::Esito& finora) {
            return messaggi.askYesNo(QStringLiteral("%1 righe su %2 non sono state acquisite (vedere il riepilogo).\rScrivere comunque le "
                                                    "contropartite delle %3 righe corrette?")
                                         .arg(finora.riepilogo.size())
                                         .arg(finora.righe)
                                         .arg(finora.acquisite));
        });
    InfoElab->hide();
    InfoElab->BtnAnnulla->show();
    MemoRiepilogoContropartite->setPlainText(esito.riepilogo.join(u'\n'));
    switch (esito.tipo) {
    case ImportazioneContropartite::Esito::Tipo::Fallita:
        messaggi.error(QStringLiteral("Elaborazione fallita"));
        break;
    case ImportazioneContropartite::Esito::Tipo::NonScritta:
        messaggi.warning(QStringLiteral("Nessuna contropartita è stata scritta"));
        break;
    case ImportazioneContropartite::Esito::Tipo::Completata:
        messaggi.information(QStringLiteral("Elaborazione completata: contropartita scritta per %1 fornitori su %2 righe")
                                 .arg(esito.acquisite)
                                 .arg(esito.righe));
        break;
    }
}

void TElabCliForForm::aggiuntaZero()
{
    MessageService& messaggi = sessione().messages();
    setEnabled(false);
    MemoRiepilogoCodici->clear();
    AllargamentoCodiciClienti allargamento(sessione().IBDatabase1(), SpinCifreOriginali->value(), SpinCifreNuove->value());
    using Fase = AllargamentoCodiciClienti::Fase;
    Fase faseMostrata = Fase::Aggiunta;
    bool primo = true;
    const AllargamentoCodiciClienti::Esito esito = allargamento.esegui(
        [&](Fase fase, int i, int n, const AllargamentoCodiciClienti::Voce& voce) {
            const QString titolo = fase == Fase::Verifica ? QStringLiteral("Verifica in corso") : QStringLiteral("Aggiunta in corso");
            if (primo || fase != faseMostrata) {
                InfoElab->inizio(titolo);
                faseMostrata = fase;
                primo = false;
            }
            return InfoElab->record(i, n, QStringLiteral("%1 (%2.%3)").arg(titolo, QLatin1String(voce.tabella), QLatin1String(voce.colonna)));
        },
        [&] {
            InfoElab->hide();
            return messaggi.askYesNo(QStringLiteral("Avviare l'elaborazione?"));
        });
    InfoElab->hide();
    setEnabled(true);
    MemoRiepilogoCodici->setPlainText(esito.riepilogo.join(u'\n'));
    using Tipo = AllargamentoCodiciClienti::Esito::Tipo;
    switch (esito.tipo) {
    case Tipo::Completata:
        messaggi.information(QStringLiteral("Elaborazione completata: aggiornati %1 record in %2 campi (vedere il riepilogo)")
                                 .arg(esito.recordAggiornati)
                                 .arg(esito.campiAggiornati));
        break;
    case Tipo::Rifiutata:
        messaggi.warning(QStringLiteral("Elaborazione non consentita:\r") + esito.motivo);
        break;
    case Tipo::Interrotta:
        messaggi.error(QStringLiteral("Elaborazione interrotta:\r") + esito.motivo);
        break;
    case Tipo::Annullata:
        break;
    }
}

void TElabCliForForm::closeEvent(QCloseEvent* event)
{
    InfoElab->hide();
    TFinestraModulo::closeEvent(event);
}
