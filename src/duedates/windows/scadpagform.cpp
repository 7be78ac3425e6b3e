#include "duedates/windows/scadpagform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "common/errors.h"
#include "db/query.h"
#include "db/transaction.h"
#include "duedates/core/datamodulescadpagf.h"
#include "entry/callchain.h"
#include "framework/core/azioneprotetta.h"
#include "framework/windows/iconafinestra.h"
#include "session/windows/editdata.h"
#include "session/core/messageservice.h"
#include "session/core/tabxform.h"

namespace {

const QStringList kPagato{QStringLiteral("Da pag."), QStringLiteral("Pagato"), QStringLiteral("Insoluto"),
                          QStringLiteral("Ins. pag.")};

QString siNo(bool valore)
{
    return valore ? QStringLiteral("Sì") : QStringLiteral("No");
}

QString importo(double valore)
{
    return QLocale(QLocale::Italian, QLocale::Italy).toString(valore, 'f', 2);
}

} // namespace

TScadPagForm::TScadPagForm(TScadPagInfo documento, TTabXForm& session, QWidget* parent)
    : QDialog(parent)
    , LabelDocumento(new QLabel(this))
    , LabelSoggetto(new QLabel(this))
    , LabelAlternativo(new QLabel(this))
    , LabelPagamento(new QLabel(this))
    , LabelBanca(new QLabel(this))
    , LabelTotali(new QLabel(this))
    , ComboTipoDoc(new QComboBox(this))
    , EtichettaNsBancaTestata(new QLabel(QStringLiteral("Ns. banca per le scadenze generate"), this))
    , EditNsBancaTestata(new QLineEdit(this))
    , BtnNsBancaTestata(new QPushButton(QStringLiteral("Ns. &Banca"), this))
    , DescrNsBancaTestata(new QLabel(this))
    , Griglia(new QTableWidget(this))
    , EditDataScadenza(new TEditData(this))
    , EditImporto(new QLineEdit(this))
    , EditNsBancaRiga(new QLineEdit(this))
    , BtnNsBancaRiga(new QPushButton(QStringLiteral("Ns. &Banca"), this))
    , DescrNsBancaRiga(new QLabel(this))
    , EditNote(new QLineEdit(this))
    , CheckRichPag(new QCheckBox(QStringLiteral("Rich. Pag."), this))
    , ComboPagato(new QComboBox(this))
    , BtnGenera(new QPushButton(QStringLiteral("&Genera scadenze"), this))
    , BtnNuovo(new QPushButton(QStringLiteral("&Nuovo"), this))
    , BtnElimina(new QPushButton(QStringLiteral("&Elimina"), this))
    , BtnAzzera(new QPushButton(QStringLiteral("A&zzera tutto"), this))
    , BtnMemorizza(new QPushButton(QStringLiteral("&Memorizza"), this))
    , BtnAnnulla(new QPushButton(QStringLiteral("&Annulla"), this))
    , BtnOk(new QPushButton(QStringLiteral("Ok"), this))
    , BtnCancel(new QPushButton(QStringLiteral("Cancel"), this))
    , session_(session)
    , dati_(std::make_unique<TDataModuleScadPagF>(session))
    , timerBanche_(new QTimer(this))
{
    setWindowTitle(QStringLiteral("Scadenze pagamenti") + session.captionSuffix());
    impostaIconaGrafica(this, QStringLiteral("SCADPAG.ICO"));
    scheda_ = std::make_unique<ScadenzeDocumento>(*dati_, std::move(documento));

    ComboTipoDoc->addItems({QStringLiteral("Fattura"), QStringLiteral("Nota cred.")});
    ComboPagato->addItems(kPagato);
    Griglia->setColumnCount(8);
    Griglia->setHorizontalHeaderLabels({QStringLiteral("Rata"), QStringLiteral("Scadenza"), QStringLiteral("Importo"),
                                        QStringLiteral("Ns. Banca"), QStringLiteral("Note"), QStringLiteral("Rich. Pag."),
                                        QStringLiteral("Pagato"), QStringLiteral("Contab.")});
    Griglia->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Griglia->setSelectionBehavior(QAbstractItemView::SelectRows);
    Griglia->setSelectionMode(QAbstractItemView::SingleSelection);
    Griglia->horizontalHeader()->setSectionResizeMode(4, QHeaderView::Stretch);
    Griglia->verticalHeader()->hide();

    auto* layout = new QVBoxLayout(this);
    auto* testata = new QFormLayout;
    testata->addRow(QStringLiteral("Documento"), LabelDocumento);
    testata->addRow(QStringLiteral("Soggetto"), LabelSoggetto);
    testata->addRow(QString(), LabelAlternativo);
    testata->addRow(QStringLiteral("Pagamento"), LabelPagamento);
    testata->addRow(QStringLiteral("Banca d'appoggio"), LabelBanca);
    testata->addRow(QStringLiteral("Totali"), LabelTotali);
    testata->addRow(QStringLiteral("Tipo documento"), ComboTipoDoc);
    auto* bancaTestata = new QHBoxLayout;
    bancaTestata->addWidget(EditNsBancaTestata);
    bancaTestata->addWidget(BtnNsBancaTestata);
    bancaTestata->addWidget(DescrNsBancaTestata, 1);
    testata->addRow(EtichettaNsBancaTestata, bancaTestata);
    layout->addLayout(testata);
    layout->addWidget(Griglia, 1);

    auto* riga = new QHBoxLayout;
    riga->addWidget(new QLabel(QStringLiteral("Scadenza"), this));
    riga->addWidget(EditDataScadenza);
    riga->addWidget(new QLabel(QStringLiteral("Importo"), this));
    riga->addWidget(EditImporto);
    riga->addWidget(EditNsBancaRiga);
    riga->addWidget(BtnNsBancaRiga);
    riga->addWidget(DescrNsBancaRiga, 1);
    layout->addLayout(riga);
    auto* riga2 = new QHBoxLayout;
    riga2->addWidget(new QLabel(QStringLiteral("Note"), this));
    riga2->addWidget(EditNote, 1);
    riga2->addWidget(CheckRichPag);
    riga2->addWidget(new QLabel(QStringLiteral("Pagato"), this));
    riga2->addWidget(ComboPagato);
    riga2->addWidget(BtnMemorizza);
    riga2->addWidget(BtnAnnulla);
    layout->addLayout(riga2);
    auto* pulsanti = new QHBoxLayout;
    for (QPushButton* pulsante : {BtnGenera, BtnNuovo, BtnElimina, BtnAzzera})
        pulsanti->addWidget(pulsante);
    pulsanti->addStretch();
    pulsanti->addWidget(BtnOk);
    pulsanti->addWidget(BtnCancel);
    layout->addLayout(pulsanti);
    resize(900, 620);

    timerBanche_->setSingleShot(true);
    timerBanche_->setInterval(200);
    connect(timerBanche_, &QTimer::timeout, this, protetta(this, [this] {
        decodificaNsBanca(EditNsBancaTestata, DescrNsBancaTestata, false);
        decodificaNsBanca(EditNsBancaRiga, DescrNsBancaRiga, false);
    }));
    for (QLineEdit* campo : {EditNsBancaTestata, EditNsBancaRiga})
        connect(campo, &QLineEdit::textEdited, timerBanche_, qOverload<>(&QTimer::start));
    connect(EditNsBancaTestata, &QLineEdit::editingFinished, this,
            protetta(this, [this] { decodificaNsBanca(EditNsBancaTestata, DescrNsBancaTestata, true); }));
    connect(EditNsBancaRiga, &QLineEdit::editingFinished, this,
            protetta(this, [this] { decodificaNsBanca(EditNsBancaRiga, DescrNsBancaRiga, true); }));
    const auto cercaBanca = [this](QLineEdit* campo, QLabel* descrizione) {
        const QString scelta = dati_->RicercaBanca(campo->text()).section(u';', 0, 0);
        if (!scelta.isEmpty()) {
            campo->setText(scelta);
            decodificaNsBanca(campo, descrizione, true);
        }
    };
    connect(BtnNsBancaTestata, &QPushButton::clicked, this,
            protetta(this, [=, this] { cercaBanca(EditNsBancaTestata, DescrNsBancaTestata); }));
    connect(BtnNsBancaRiga, &QPushButton::clicked, this, protetta(this, [=, this] { cercaBanca(EditNsBancaRiga, DescrNsBancaRiga); }));
    connect(BtnGenera, &QPushButton::clicked, this, protetta(this, &TScadPagForm::genera));
    connect(BtnNuovo, &QPushButton::clicked, this, protetta(this, &TScadPagForm::nuovo));
    connect(BtnElimina, &QPushButton::clicked, this, protetta(this, &TScadPagForm::elimina));
    connect(BtnAzzera, &QPushButton::clicked, this, protetta(this, &TScadPagForm::azzera));
    connect(BtnMemorizza, &QPushButton::clicked, this, protetta(this, &TScadPagForm::memorizzaRiga));
    connect(BtnAnnulla, &QPushButton::clicked, this, protetta(this, &TScadPagForm::annullaRiga));
    connect(BtnOk, &QPushButton::clicked, this, protetta(this, &TScadPagForm::ok));
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Griglia, &QTableWidget::currentCellChanged, this, protetta(this, &TScadPagForm::mostraRiga));

    riempiTestata();
    scheda_->carica();
    aggiornaGriglia();
}

TScadPagForm::~TScadPagForm() = default;

void TScadPagForm::riempiTestata()
{
    const TScadPagInfo& d = scheda_->documento();
    QString documento = QStringLiteral("%1 n. %2 serie %3")
                            .arg(d.DATADOCUMENTO.toString(QStringLiteral("dd/MM/yyyy")), d.NUMERODOCUMENTO,
                                 d.LINEADOCUMENTO.isEmpty() ? QStringLiteral("NO LINEA") : d.LINEADOCUMENTO);
    if (d.IDDOCUMENTO > 0)
        documento += QStringLiteral(" (id %1)").arg(d.IDDOCUMENTO);
    LabelDocumento->setText(documento);
    ComboTipoDoc->setVisible(!d.tipoDocumento.isEmpty());
    ComboTipoDoc->setCurrentIndex(d.tipoDocumento == QLatin1String("NC") ? 1 : 0);

    // the subject's name and coordinates, and for customers the payer of
    // their instalments when the company uses one
    const bool cliente = d.tipo == TScadPagInfo::Tipo::DocumentoCliente || d.tipo == TScadPagInfo::Tipo::OrdineCliente;
    auto lettura = db::Transaction::startReadOnly(session_.IBDatabase1());
    db::Query soggetto(*lettura, QStringLiteral("SELECT RAGSOC, CIN, CODICEIBAN%1 FROM %2 WHERE CODICE = :C")
                                     .arg(cliente ? QStringLiteral(", INFO10") : QString(),
                                          cliente ? QStringLiteral("CLIENTI") : QStringLiteral("FORNITO")));
    soggetto.setParam(QStringLiteral("C"), d.CODICEPERSONA);
    QString ragioneSociale;
    if (soggetto.open()) {
        ragioneSociale = soggetto.field(0).asString();
        soggetto_.CIN = soggetto.field(1).asString();
        soggetto_.CODICEIBAN = soggetto.field(2).asString();
        if (cliente && session_.ValoreTabX(QStringLiteral("AbilitaCodPersAlternativo"), false).trimmed() == QLatin1String("1"))
            soggetto_.codicePersonaAlternativo = soggetto.field(3).asString().trimmed();
    }
    LabelSoggetto->setText(QStringLiteral("%1 %2   CIN %3   IBAN %4").arg(d.CODICEPERSONA, ragioneSociale, soggetto_.CIN,
                                                                          soggetto_.CODICEIBAN));
    LabelAlternativo->setText(soggetto_.codicePersonaAlternativo.isEmpty()
                                  ? QString()
                                  : QStringLiteral("CLI. SCAD. ALT.: ") + soggetto_.codicePersonaAlternativo);
    LabelAlternativo->setVisible(!soggetto_.codicePersonaAlternativo.isEmpty());
    const QString tipoPagamento =
        db::Query::selectValue(*lettura, QStringLiteral("SELECT DESCRIZIONE FROM TIPIPAG WHERE CODICE = :C"),
                               {{QStringLiteral("C"), int64_t{d.TIPOPAGAMENTO}}})
            .toString();
    lettura->commit();
    TPagamento pagamento;
    dati_->DecodificaPagamento(d.CODICEPAGAMENTO, pagamento);
    LabelPagamento->setText(QStringLiteral("%1 %2   tipo %3 %4   Decorrenza pag. %5")
                                .arg(d.CODICEPAGAMENTO)
                                .arg(pagamento.DESCRIZIONE)
                                .arg(d.TIPOPAGAMENTO)
                                .arg(tipoPagamento, d.decorrenza.toString(QStringLiteral("dd/MM/yyyy"))));
    LabelBanca->setText(QStringLiteral("%1 %2   ABI %3   CAB %4   C/C %5")
                            .arg(d.CODICEBANCA > 0 ? QString::number(d.CODICEBANCA) : QString(), d.DESCRIZIONEBANCA,
                                 d.CODICEBANCAABI, d.CODICESPORTELLOCAB, d.NCONTOCORRENTE));
    QStringList totali;
    if (d.totaleIva > 0.009)
        totali << QStringLiteral("Tot. imposta ") + importo(d.totaleIva);
    if (d.totaleDocumento > 0.009)
        totali << QStringLiteral("Tot. doc. ") + importo(d.totaleDocumento);
    LabelTotali->setText(totali.join(QStringLiteral("   ")));
    if (d.nsBanca > 0)
        EditNsBancaTestata->setText(QString::number(d.nsBanca));
    decodificaNsBanca(EditNsBancaTestata, DescrNsBancaTestata, false);
}

void TScadPagForm::aggiornaGriglia()
{
    const ArrayOfScadenze& rate = scheda_->rate();
    const int corrente = std::max(0, Griglia->currentRow());
    Griglia->setRowCount(static_cast<int>(rate.size()));
    for (int r = 0; r < static_cast<int>(rate.size()); ++r) {
        const TScadenza& rata = rate[static_cast<size_t>(r)];
        const QStringList testi{QString::number(rata.NUMERORATA), rata.DATASCADENZA.toString(QStringLiteral("dd/MM/yyyy")),
                                importo(rata.IMPORTORATA),
                                rata.CODICENSBANCA > 0 ? QString::number(rata.CODICENSBANCA) : QString(), rata.NOTE,
                                siNo(rata.EMESSARICHIESTAPAGAMENTO), kPagato.value(rata.PAGATO), siNo(rata.CONTABILIZZATO)};
        for (int c = 0; c < testi.size(); ++c) {
            auto* cella = new QTableWidgetItem(testi[c]);
            if (c == 2)
                cella->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            Griglia->setItem(r, c, cella);
        }
    }
    if (!rate.empty())
        Griglia->setCurrentCell(std::min(corrente, static_cast<int>(rate.size()) - 1), 0);
    aggiornaModo();
    mostraRiga();
}

void TScadPagForm::aggiornaModo()
{
    // with no instalments the header's bank is the one of the generated
    // ones; with instalments each row has its own
    const bool conRate = !scheda_->rate().empty();
    for (QWidget* w : {static_cast<QWidget*>(EtichettaNsBancaTestata), static_cast<QWidget*>(EditNsBancaTestata),
                       static_cast<QWidget*>(BtnNsBancaTestata), static_cast<QWidget*>(DescrNsBancaTestata)})
        w->setVisible(!conRate);
    for (QWidget* w : {static_cast<QWidget*>(EditNsBancaRiga), static_cast<QWidget*>(BtnNsBancaRiga),
                       static_cast<QWidget*>(DescrNsBancaRiga)})
        w->setVisible(conRate);
    for (QLineEdit* campo : {static_cast<QLineEdit*>(EditDataScadenza), EditImporto, EditNsBancaRiga, EditNote})
        campo->setReadOnly(!conRate);
    for (QWidget* w : {static_cast<QWidget*>(CheckRichPag), static_cast<QWidget*>(ComboPagato),
                       static_cast<QWidget*>(BtnMemorizza), static_cast<QWidget*>(BtnAnnulla)})
        w->setEnabled(conRate);
}

int TScadPagForm::rigaCorrente() const
{
    const int riga = Griglia->currentRow();
    return riga >= 0 && riga < static_cast<int>(scheda_->rate().size()) ? riga : -1;
}

void TScadPagForm::mostraRiga()
{
    const int riga = rigaCorrente();
    const TScadenza rata = riga >= 0 ? scheda_->rate()[static_cast<size_t>(riga)] : TScadenza{};
    EditDataScadenza->setText(rata.DATASCADENZA.toString(QStringLiteral("dd/MM/yyyy")));
    EditImporto->setText(riga >= 0 && rata.IMPORTORATA != 0 ? QLocale(QLocale::Italian, QLocale::Italy).toString(rata.IMPORTORATA, 'f', 2)
                                                            : QString());
    EditNsBancaRiga->setText(rata.CODICENSBANCA > 0 ? QString::number(rata.CODICENSBANCA) : QString());
    EditNote->setText(rata.NOTE);
    CheckRichPag->setChecked(rata.EMESSARICHIESTAPAGAMENTO);
    ComboPagato->setCurrentIndex(rata.PAGATO);
    decodificaNsBanca(EditNsBancaRiga, DescrNsBancaRiga, false);
}

bool TScadPagForm::nsBancaEsiste(int codice)
{
    TBanca banca;
    return dati_->DecodificaBanca(codice, banca);
}

void TScadPagForm::decodificaNsBanca(QLineEdit* campo, QLabel* descrizione, bool avvisa)
{
    const QString testo = campo->text().trimmed();
    TBanca banca;
    bool numero = false;
    const int codice = testo.toInt(&numero);
    if (testo.isEmpty()) {
        descrizione->clear();
        return;
    }
    if (numero && dati_->DecodificaBanca(codice, banca)) {
        descrizione->setText(banca.DESCRIZIONE);
        return;
    }
    descrizione->clear();
    if (avvisa)
        session_.messages().warning(QStringLiteral("Attenzione: la ns. banca impostata non esiste"));
}

void TScadPagForm::genera()
{
    MessageService& messaggi = session_.messages();
    if (const std::optional<QString> rifiuto = scheda_->rifiutoGenerazione()) {
        messaggi.warning(*rifiuto);
        return;
    }
    if (messaggi.askYesNo(QStringLiteral("Generare le scadenze?")))
        generaScadenze();
}

void TScadPagForm::generaScadenze()
{
    MessageService& messaggi = session_.messages();
    if (const std::optional<QString> rifiuto = scheda_->rifiutoGenerazione()) {
        messaggi.warning(*rifiuto);
        return;
    }
    bool numero = false;
    const int nsBanca = EditNsBancaTestata->text().trimmed().toInt(&numero);
    if (const std::optional<QString> errore = scheda_->genera(numero ? nsBanca : 0))
        messaggi.warning(*errore);
    aggiornaGriglia();
}

void TScadPagForm::nuovo()
{
    scheda_->aggiungi();
    aggiornaGriglia();
    Griglia->setCurrentCell(static_cast<int>(scheda_->rate().size()) - 1, 1);
    EditDataScadenza->setFocus();
}

void TScadPagForm::elimina()
{
    MessageService& messaggi = session_.messages();
    const int riga = rigaCorrente();
    if (riga < 0) {
        messaggi.warning(QStringLiteral("Nessuna scadenza da eliminare"));
        return;
    }
    if (!messaggi.askYesNo(QStringLiteral("Eliminare la scadenza selezionata?")))
        return;
    scheda_->elimina(static_cast<size_t>(riga));
    aggiornaGriglia();
}

void TScadPagForm::azzera()
{
    MessageService& messaggi = session_.messages();
    if (scheda_->rate().empty()) {
        messaggi.warning(QStringLiteral("Nessuna scadenza da eliminare"));
        return;
    }
    if (!messaggi.askYesNo(QStringLiteral("Cancellare tutte le scadenze?")))
        return;
    scheda_->azzera();
    aggiornaGriglia();
}

void TScadPagForm::memorizzaRiga()
{
    const int riga = rigaCorrente();
    if (riga < 0)
        return;
    TScadenza& rata = scheda_->rate()[static_cast<size_t>(riga)];
    rata.DATASCADENZA = QDate::fromString(EditDataScadenza->text(), QStringLiteral("dd/MM/yyyy"));
    QString testoImporto = EditImporto->text().trimmed();
    testoImporto.remove(u'.').replace(u',', u'.');
    rata.IMPORTORATA = testoImporto.toDouble();
    rata.CODICENSBANCA = EditNsBancaRiga->text().trimmed().toInt();
    rata.NOTE = EditNote->text();
    rata.EMESSARICHIESTAPAGAMENTO = CheckRichPag->isChecked();
    rata.PAGATO = static_cast<int16_t>(ComboPagato->currentIndex());
    aggiornaGriglia();
}

void TScadPagForm::annullaRiga()
{
    mostraRiga();
}

void TScadPagForm::ok()
{
    MessageService& messaggi = session_.messages();
    if (const std::optional<QString> incompleta = scheda_->rigaIncompleta()) {
        messaggi.warning(*incompleta);
        if (!scheda_->rate().empty())
            Griglia->setCurrentCell(0, 0);
        return;
    }
    // an own bank that does not exist is only pointed out
    for (const TScadenza& rata : scheda_->rate())
        if (rata.CODICENSBANCA > 0 && !nsBancaEsiste(rata.CODICENSBANCA))
            messaggi.warning(QStringLiteral("Attenzione: la ns. banca \"%1\" non esiste").arg(rata.CODICENSBANCA));
    if (scheda_->raggruppate()) {
        messaggi.warning(QStringLiteral("Attenzione: esistono delle rate raggruppate. Non è pertanto permesso di procedere con il "
                                        "salvataggio delle modifiche"));
        return;
    }
    if (!messaggi.askYesNo(QStringLiteral("Confermi di voler aggiornare lo scadenzario?")))
        return;
    DatiSoggettoScadenze soggetto = soggetto_;
    soggetto.notaCredito = !ComboTipoDoc->isHidden() && ComboTipoDoc->currentIndex() == 1;
    try {
        scheda_->memorizza(soggetto);
    } catch (const ErroreOperazione& errore) {
        messaggi.error(errore.message());
        return;
    }
    accept();
}
