#include "duedates/windows/expribaform.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "common/errors.h"
#include "common/formatoitaliano.h"
#include "db/dberror.h"
#include "db/query.h"
#include "db/transaction.h"
#include "duedates/core/datamodulescadpagf.h"
#include "framework/core/azioneprotetta.h"
#include "framework/windows/iconafinestra.h"
#include "session/windows/editdata.h"
#include "session/core/messageservice.h"
#include "session/core/tabxform.h"

namespace {

// "File Destinazione": the name of the file to write, chosen in the dialog.
void collegaSceltaFile(QDialog* finestra, QPushButton* pulsante, QLineEdit* campo, const QString& filtro)
{
    QObject::connect(pulsante, &QPushButton::clicked, finestra, protetta(finestra, [finestra, campo, filtro] {
        const QString scelto =
            QFileDialog::getSaveFileName(finestra, QStringLiteral("Selezione nome file da generare"), campo->text(), filtro);
        if (!scelto.isEmpty())
            campo->setText(scelto);
    }));
}

// The foot of an export dialog: the issued mark, then export and close.
QHBoxLayout* piedeEsportazione(QCheckBox* segna, QPushButton* esporta, QPushButton* chiudi)
{
    auto* piede = new QHBoxLayout;
    piede->addWidget(segna);
    piede->addStretch();
    piede->addWidget(esporta);
    piede->addWidget(chiudi);
    return piede;
}

// The folder of the bank files, proposed the next time.
void ricordaCartella(TTabXForm& sessione, const QString& file)
{
    eseguiProtetto(sessione.messages(), [&] {
        sessione.SettaValoreTabX(QStringLiteral("PercorsoExportRIBA"), QFileInfo(file).absolutePath(), false);
    });
}

} // namespace

TSegnalazioniScadForm::TSegnalazioniScadForm(QWidget* owner, TTabXForm& sessione, const QString& titolo, const QString& titoloElenco,
                                             const ArrayOfSegnalazioniScad& segnalazioni, Modo modo, const QString& messaggio,
                                             bool bloccante)
    : QDialog(owner)
    , Griglia(new QTableWidget(static_cast<int>(segnalazioni.size()), 5, this))
    , LabelMessaggio(new QLabel(messaggio, this))
    , BtnOk(new QPushButton(QStringLiteral("Ok"), this))
    , BtnCancel(new QPushButton(QStringLiteral("Cancel"), this))
    , BtnChiudi(new QPushButton(QStringLiteral("Chiudi"), this))
{
    setWindowTitle(titolo + sessione.captionSuffix());
    resize(800, 460);
    Griglia->setHorizontalHeaderLabels({QStringLiteral("Data"), QStringLiteral("Numero"), QStringLiteral("Cod. Cli."),
                                        QStringLiteral("Rata"), QStringLiteral("Avviso")});
    Griglia->horizontalHeader()->setStretchLastSection(true);
    Griglia->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int i = 0; i < static_cast<int>(segnalazioni.size()); ++i) {
        const TSegnalazioniScad& s = segnalazioni[static_cast<size_t>(i)];
        const QStringList valori = {formato_italiano::data(s.dataDocumento), s.numeroDocumento, s.codiceCliente,
                                    QString::number(s.numeroRata), s.messaggio};
        for (int c = 0; c < valori.size(); ++c)
            Griglia->setItem(i, c, new QTableWidgetItem(valori[c]));
    }
    LabelMessaggio->setWordWrap(true);
    LabelMessaggio->setVisible(!messaggio.isEmpty());
    LabelMessaggio->setStyleSheet(bloccante ? QStringLiteral("background-color: #ff6060; padding: 6px;")
                                            : QStringLiteral("background-color: #fff3b0; padding: 6px;"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(titoloElenco, this));
    layout->addWidget(Griglia, 1);
    layout->addWidget(LabelMessaggio);
    auto* pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    for (QPushButton* p : {BtnOk, BtnCancel, BtnChiudi})
        pulsanti->addWidget(p);
    layout->addLayout(pulsanti);
    BtnOk->setVisible(modo == Modo::OkCancel);
    BtnCancel->setVisible(modo == Modo::OkCancel);
    BtnChiudi->setVisible(modo == Modo::Chiudi);
    connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnChiudi, &QPushButton::clicked, this, &QDialog::reject);
}

TExpRibaForm::TExpRibaForm(QWidget* owner, TDataModuleScadPagF& scadenze, const QDate& data)
    : QDialog(owner)
    , EditFile(new QLineEdit(this))
    , BtnFile(new QPushButton(QStringLiteral("File &Destinazione"), this))
    , LabelBanca(new QLabel(this))
    , LabelAbi(new QLabel(this))
    , LabelCab(new QLabel(this))
    , LabelConto(new QLabel(this))
    , MemoAnteprima(new QPlainTextEdit(this))
    , CheckSegnaEmessa(new QCheckBox(QStringLiteral("Segna emessa richiesta pagamento"), this))
    , BtnEsporta(new QPushButton(QStringLiteral("&Esporta"), this))
    , BtnChiudi(new QPushButton(QStringLiteral("&Chiudi"), this))
    , scadenze_(scadenze)
    , impostazioni_(ImpostazioniRiba::leggi(scadenze.sessione()))
    , data_(data)
{
    TTabXForm& sessione = scadenze.sessione();
    setWindowTitle(QStringLiteral("Export Ri.Ba.") + sessione.captionSuffix());
    impostaIconaGrafica(this, QStringLiteral("SCADPAG.ICO"));
    resize(1000, 620);
    EditFile->setReadOnly(true);
    EditFile->setText(FlussoRiba::nomeFilePredefinito(sessione, impostazioni_, data_));
    MemoAnteprima->setReadOnly(true);
    MemoAnteprima->setLineWrapMode(QPlainTextEdit::NoWrap);
    MemoAnteprima->setFont(QFont(QStringLiteral("Monospace")));
    auto* layout = new QVBoxLayout(this);
    auto* file = new QHBoxLayout;
    file->addWidget(BtnFile);
    file->addWidget(EditFile, 1);
    layout->addLayout(file);
    auto* banca = new QFormLayout;
    banca->addRow(QStringLiteral("Banca assuntrice"), LabelBanca);
    banca->addRow(QStringLiteral("ABI"), LabelAbi);
    banca->addRow(QStringLiteral("CAB"), LabelCab);
    banca->addRow(QStringLiteral("C/C"), LabelConto);
    layout->addLayout(banca);
    layout->addWidget(new QLabel(QStringLiteral("Anteprima esportazione:"), this));
    layout->addWidget(MemoAnteprima, 1);
    layout->addLayout(piedeEsportazione(CheckSegnaEmessa, BtnEsporta, BtnChiudi));
    collegaSceltaFile(this, BtnFile, EditFile, QStringLiteral("*.TXT"));
    connect(BtnEsporta, &QPushButton::clicked, this, [this] { eseguiProtetto(scadenze_.sessione().messages(), [this] { esporta(); }); });
    connect(BtnChiudi, &QPushButton::clicked, this, &QDialog::reject);
}

void TExpRibaForm::offriSegnaEmessa(bool offerta)
{
    segnaOfferta_ = offerta;
    CheckSegnaEmessa->setVisible(offerta);
}

void TExpRibaForm::CaricaScadenze(int sessione, const TBanca& nsBanca)
{
    sessione_ = sessione;
    LabelBanca->setText(nsBanca.DESCRIZIONE);
    LabelAbi->setText(nsBanca.CODICEBANCAABI);
    LabelCab->setText(nsBanca.CODICESPORTELLOCAB);
    LabelConto->setText(nsBanca.NSNUMCONTOCORRENTE);
    TTabXForm& s = scadenze_.sessione();
    const std::vector<RicevutaRiba> ricevute = FlussoRiba::leggiRicevute(s, sessione);
    chiavi_ = FlussoRiba::chiavi(ricevute);
    const FlussoRiba flusso(impostazioni_, CedenteRiba::leggi(s), nsBanca, data_);
    records_ = flusso.records(ricevute);
    contenuto_ = flusso.file(ricevute);
    MemoAnteprima->setPlainText(records_.join(u'\n'));
}

void TExpRibaForm::esporta()
{
    MessageService& messaggi = scadenze_.sessione().messages();
    if (chiavi_.empty()) {
        messaggi.warning(QStringLiteral("Nessun dato da esportare"));
        return;
    }
    const QString percorso = EditFile->text();
    if (!QFileInfo(QFileInfo(percorso).absolutePath()).isDir()) {
        messaggi.warning(QStringLiteral("Il percorso impostato non esiste"));
        return;
    }
    if (QFileInfo::exists(percorso) &&
        !messaggi.askYesNo(QStringLiteral("Attenzione: il file di destinazione è già esistente.\rSovrascrivere il file?")))
        return;
    FlussoRiba::scrivi(percorso, contenuto_);
    if (segnaOfferta_ && CheckSegnaEmessa->isChecked()) {
        try {
            FlussoRiba::segnaEmesse(scadenze_.sessione(), sessione_, chiavi_);
        } catch (const ErroreOperazione& errore) {
            messaggi.error(errore.message());
            return;
        }
        segnate_ = true;
    }
    messaggi.information(QStringLiteral("Esportazione file terminata"));
    accept();
}

void TExpRibaForm::done(int risultato)
{
    ricordaCartella(scadenze_.sessione(), EditFile->text());
    QDialog::done(risultato);
}

TExpSddForm::TExpSddForm(QWidget* owner, TDataModuleScadPagF& scadenze, int sessione, const TBanca& nsBanca)
    : QDialog(owner)
    , EditFile(new QLineEdit(this))
    , BtnFile(new QPushButton(QStringLiteral("File &Destinazione"), this))
    , LabelBanca(new QLabel(nsBanca.DESCRIZIONE, this))
    , LabelRiepilogo(new QLabel(this))
    , EditDataAddebito(new TEditData(this))
    , CheckSegnaEmessa(new QCheckBox(QStringLiteral("Segna emessa richiesta pagamento"), this))
    , BtnEsporta(new QPushButton(QStringLiteral("&Esporta"), this))
    , BtnChiudi(new QPushButton(QStringLiteral("&Chiudi"), this))
    , scadenze_(scadenze)
    , nsBanca_(nsBanca)
    , sessione_(sessione)
{
    TTabXForm& s = scadenze.sessione();
    setWindowTitle(QStringLiteral("Export SDD") + s.captionSuffix());
    impostaIconaGrafica(this, QStringLiteral("SCADPAG.ICO"));
    addebiti_ = sdd::leggiAddebiti(s, sessione);
    double totale = 0;
    for (const sdd::Addebito& a : addebiti_)
        totale += a.importo;
    LabelRiepilogo->setText(QStringLiteral("%1 addebiti per %2 euro").arg(addebiti_.size()).arg(formato_italiano::importo(totale, 2)));
    const QDate addebito = sdd::FlussoSdd::primaDataAddebito(QDate::currentDate());
    EditDataAddebito->setData(addebito);
    const QString cartella = QFileInfo(FlussoRiba::nomeFilePredefinito(s, ImpostazioniRiba::leggi(s), addebito)).absolutePath();
    EditFile->setText(QDir(cartella).filePath(QStringLiteral("SDD") + addebito.toString(QStringLiteral("yyMMdd")) + QStringLiteral(".XML")));
    CheckSegnaEmessa->setChecked(true);
    auto* layout = new QVBoxLayout(this);
    auto* file = new QHBoxLayout;
    file->addWidget(BtnFile);
    file->addWidget(EditFile, 1);
    layout->addLayout(file);
    auto* campi = new QFormLayout;
    campi->addRow(QStringLiteral("Banca del creditore"), LabelBanca);
    campi->addRow(QStringLiteral("Addebiti"), LabelRiepilogo);
    campi->addRow(QStringLiteral("Data di addebito"), EditDataAddebito);
    layout->addLayout(campi);
    layout->addLayout(piedeEsportazione(CheckSegnaEmessa, BtnEsporta, BtnChiudi));
    collegaSceltaFile(this, BtnFile, EditFile, QStringLiteral("*.XML"));
    connect(BtnEsporta, &QPushButton::clicked, this, [this] { eseguiProtetto(scadenze_.sessione().messages(), [this] { esporta(); }); });
    connect(BtnChiudi, &QPushButton::clicked, this, &QDialog::reject);
}

void TExpSddForm::offriSegnaEmessa(bool offerta)
{
    segnaOfferta_ = offerta;
    CheckSegnaEmessa->setVisible(offerta);
}

void TExpSddForm::esporta()
{
    TTabXForm& s = scadenze_.sessione();
    MessageService& messaggi = s.messages();
    if (addebiti_.empty()) {
        messaggi.warning(QStringLiteral("Nessun dato da esportare"));
        return;
    }
    const std::optional<QDate> addebito = EditDataAddebito->data();
    if (!addebito) {
        messaggi.warning(QStringLiteral("Impostare la data di addebito"));
        EditDataAddebito->setFocus();
        return;
    }
    const QString percorso = EditFile->text();
    if (!QFileInfo(QFileInfo(percorso).absolutePath()).isDir()) {
        messaggi.warning(QStringLiteral("Il percorso impostato non esiste"));
        return;
    }
    const sdd::FlussoSdd flusso = sdd::flussoDellaSessione(s, nsBanca_, *addebito, QDateTime::currentDateTime());
    const ArrayOfSegnalazioniScad segnalazioni = flusso.controlla(addebiti_, QDate::currentDate());
    if (!segnalazioni.empty()) {
        TSegnalazioniScadForm(this, s, QStringLiteral("Errori SDD"), QStringLiteral("Situazione errori degli addebiti SDD selezionati"),
                              segnalazioni, TSegnalazioniScadForm::Modo::Chiudi,
                              QStringLiteral("E' stato rilevato almeno un errore BLOCCANTE, pertanto non è possibile continuare con "
                                             "l'esportazione. Correggere gli errori riscontrati e rieseguire l'operazione"),
                              true)
            .exec();
        return;
    }
    if (QFileInfo::exists(percorso) &&
        !messaggi.askYesNo(QStringLiteral("Attenzione: il file di destinazione è già esistente.\rSovrascrivere il file?")))
        return;
    flusso.scrivi(addebiti_, percorso);
    sdd::FlussoSdd::registraPrimiIncassi(s, addebiti_);
    if (segnaOfferta_ && CheckSegnaEmessa->isChecked()) {
        FlussoRiba::segnaEmesse(s, sessione_, sdd::chiavi(addebiti_));
        segnate_ = true;
    }
    messaggi.information(QStringLiteral("Esportati %1 addebiti SDD nel file %2").arg(addebiti_.size()).arg(percorso));
    accept();
}

void TExpSddForm::done(int risultato)
{
    ricordaCartella(scadenze_.sessione(), EditFile->text());
    QDialog::done(risultato);
}
