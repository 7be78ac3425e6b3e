#include "accounting/windows/partitaedit2frame.h"

#include <cmath>

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "accounting/windows/dataregform.h"
#include "accounting/core/datamodulecontabf.h"
#include "accounting/windows/grigliamovimenti.h"
#include "accounting/core/partitadoppia.h"
#include "accounting/core/ritenuteacconto.h"
#include "accounting/windows/ritenutedialoghi.h"
#include "common/arrotonda.h"
#include "common/formatoitaliano.h"
#include "common/letturacampi.h"
#include "db/query.h"
#include "db/transaction.h"
#include "framework/core/azioneprotetta.h"
#include "framework/windows/virgoladecimale.h"
#include "session/windows/editdata.h"
#include "session/core/messageservice.h"
#include "session/core/tabxform.h"

namespace {

const QString kArrotondata = QStringLiteral("Arrotondata imposta");
// a currency's default rate beside its code in the currency list
constexpr int kRuoloCambio = Qt::UserRole + 1;

bool registroIva(const TCausale& causale)
{
    return !causale.TIPOREGISTROIVA.trimmed().isEmpty() && causale.TIPOREGISTROIVA.trimmed() != QLatin1String("0");
}

// "###,###,##0.00"
QString importoConMigliaia(double valore)
{
    static const QLocale italiano(QLocale::Italian, QLocale::Italy);
    return italiano.toString(valore, 'f', 2);
}

// A labelled row of the header: its label, fields and buttons, hidden as
// a whole when the causal does not use it.
QWidget* rigaCampi(QWidget* parent, const QString& etichetta, std::initializer_list<QWidget*> campi)
{
    auto* contenitore = new QWidget(parent);
    auto* layout = new QHBoxLayout(contenitore);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(etichetta, contenitore);
    label->setMinimumWidth(95);
    layout->addWidget(label);
    bool primo = true;
    for (QWidget* campo : campi) {
        campo->setParent(contenitore);
        layout->addWidget(campo, qobject_cast<QLabel*>(campo) ? 1 : 0);
        if (primo)
            label->setBuddy(campo);
        primo = false;
    }
    layout->addStretch();
    return contenitore;
}

} // namespace

TPartitaEdit2Frame::TPartitaEdit2Frame(PartitaDoppia& partita, QWidget* parent)
    : QWidget(parent)
    , LabelCodice(new QLabel(this))
    , LabelData(new QLabel(this))
    , LabelNumero(new QLabel(this))
    , ComboEsercizio(new QComboBox(this))
    , BtnDataNumero(new QPushButton(QStringLiteral("&Data e Numero Reg."), this))
    , EditCausale(new QLineEdit(this))
    , BtnCausale(new QPushButton(QStringLiteral("Ca&usale"), this))
    , LabelCausale(new QLabel(this))
    , EditTipoRegistro(new QLineEdit(this))
    , EditNRegistro(new QLineEdit(this))
    , BtnRegIva(new QPushButton(QStringLiteral("Reg. I&va"), this))
    , EditProtocollo(new QLineEdit(this))
    , BtnProtocollo(new QPushButton(QStringLiteral("N. Pro&t."), this))
    , EditDataDocumento(new TEditData(this))
    , EditNDocumento(new QLineEdit(this))
    , EditImporto(new QLineEdit(this))
    , EditImponibile(new QLineEdit(this))
    , EditSoggetto(new QLineEdit(this))
    , BtnSoggetto(new QPushButton(QStringLiteral("&Cliente"), this))
    , BtnEdita(new QPushButton(QStringLiteral("&Edita"), this))
    , LabelSoggetto(new QLabel(this))
    , EditPagamento(new QLineEdit(this))
    , BtnPagamento(new QPushButton(QStringLiteral("&Pagamento"), this))
    , LabelPagamento(new QLabel(this))
    , EditDescrizione(new QLineEdit(this))
    , BtnDescrizione(new QPushButton(QStringLiteral("Descrizione supplementare"), this))
    , ComboDivisa(new QComboBox(this))
    , EditCambio(new QLineEdit(this))
    , EditAnnoLiquidazione(new QLineEdit(this))
    , EditMeseLiquidazione(new QLineEdit(this))
    , PanelMovimenti(new QWidget(this))
    , GrigliaPrincipale(new TGrigliaMovimenti(false, PanelMovimenti))
    , GrigliaIva(new TGrigliaMovimenti(true, PanelMovimenti))
    , BtnMostraMovimenti(new QPushButton(QStringLiteral("M&ostra movimenti"), this))
    , LabelSbilancio(new QLabel(this))
    , BtnSaldo(new QPushButton(QStringLiteral("F7 Calc. saldo"), this))
    , BtnMemorizza(new QPushButton(QStringLiteral("&Memorizza"), this))
    , BtnAnnulla(new QPushButton(QStringLiteral("&Annulla"), this))
    , partita_(partita)
    , contabilita_(partita.contabilita())
{
    ComboEsercizio->addItems({QStringLiteral("CORRENTE"), QStringLiteral("PRECEDENTE")});
    EditCausale->setMaximumWidth(70);
    EditCausale->setValidator(new QIntValidator(0, 32767, EditCausale));
    EditTipoRegistro->setMaxLength(2);
    EditTipoRegistro->setMaximumWidth(40);
    EditTipoRegistro->setReadOnly(true);
    EditNRegistro->setMaximumWidth(50);
    EditNRegistro->setReadOnly(true);
    EditProtocollo->setMaximumWidth(80);
    EditProtocollo->setReadOnly(true);
    EditDataDocumento->setMaximumWidth(95);
    EditNDocumento->setMaxLength(20);
    EditNDocumento->setMaximumWidth(160);
    for (QLineEdit* importo : {EditImporto, EditImponibile, EditCambio}) {
        importo->setMaximumWidth(120);
        importo->setAlignment(Qt::AlignRight);
        VirgolaDecimale::installa(importo);
    }
    EditSoggetto->setMaxLength(20);
    EditSoggetto->setMaximumWidth(110);
    EditPagamento->setMaximumWidth(60);
    EditPagamento->setValidator(new QIntValidator(0, 32767, EditPagamento));
    EditDescrizione->setMaxLength(30);
    EditAnnoLiquidazione->setMaxLength(4);
    EditAnnoLiquidazione->setMaximumWidth(50);
    EditMeseLiquidazione->setMaxLength(2);
    EditMeseLiquidazione->setMaximumWidth(35);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* testa = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{LabelCodice, LabelData, LabelNumero, BtnDataNumero, ComboEsercizio})
        testa->addWidget(w);
    testa->addStretch();
    layout->addLayout(testa);

    auto* campi = new QGridLayout;
    campi->addWidget(rigaCampi(this, QStringLiteral("Causale"), {EditCausale, BtnCausale, LabelCausale}), 0, 0);
    contenitoreRegistro_ = rigaCampi(this, QStringLiteral("Registro IVA"), {EditTipoRegistro, EditNRegistro, BtnRegIva});
    campi->addWidget(contenitoreRegistro_, 0, 1);
    contenitoreProtocollo_ = rigaCampi(this, QStringLiteral("N. protocollo"), {EditProtocollo, BtnProtocollo});
    campi->addWidget(contenitoreProtocollo_, 1, 1);
    contenitoreDataDocumento_ = rigaCampi(this, QStringLiteral("Data documento"), {EditDataDocumento});
    campi->addWidget(contenitoreDataDocumento_, 1, 0);
    contenitoreNDocumento_ = rigaCampi(this, QStringLiteral("N. documento"), {EditNDocumento});
    campi->addWidget(contenitoreNDocumento_, 2, 0);
    contenitoreLiquidazione_ =
        rigaCampi(this, QStringLiteral("Liq. IVA anno/mese"), {EditAnnoLiquidazione, EditMeseLiquidazione});
    campi->addWidget(contenitoreLiquidazione_, 2, 1);
    contenitoreSoggetto_ = rigaCampi(this, QStringLiteral("Soggetto"), {EditSoggetto, BtnSoggetto, BtnEdita, LabelSoggetto});
    campi->addWidget(contenitoreSoggetto_, 3, 0, 1, 2);
    campi->addWidget(rigaCampi(this, QStringLiteral("Importo"), {EditImporto}), 4, 0);
    contenitoreImponibile_ = rigaCampi(this, QStringLiteral("Imponibile"), {EditImponibile});
    campi->addWidget(contenitoreImponibile_, 4, 1);
    contenitorePagamento_ = rigaCampi(this, QStringLiteral("Pagamento"), {EditPagamento, BtnPagamento, LabelPagamento});
    campi->addWidget(contenitorePagamento_, 5, 0);
    contenitoreDivisa_ = rigaCampi(this, QStringLiteral("Divisa / cambio"), {ComboDivisa, EditCambio});
    campi->addWidget(contenitoreDivisa_, 5, 1);
    contenitoreDescrizione_ = rigaCampi(this, QStringLiteral("Descrizione"), {EditDescrizione, BtnDescrizione});
    campi->addWidget(contenitoreDescrizione_, 6, 0, 1, 2);
    layout->addLayout(campi);

    auto* movimenti = new QVBoxLayout(PanelMovimenti);
    movimenti->setContentsMargins(0, 0, 0, 0);
    movimenti->addWidget(GrigliaPrincipale, 3);
    movimenti->addWidget(new QLabel(QStringLiteral("Sezione IVA"), PanelMovimenti));
    movimenti->addWidget(GrigliaIva, 2);
    layout->addWidget(PanelMovimenti, 1);
    layout->addWidget(BtnMostraMovimenti);
    auto* piede = new QHBoxLayout;
    piede->addWidget(new QLabel(QStringLiteral("Sbilancio:"), this));
    piede->addWidget(LabelSbilancio);
    piede->addWidget(BtnSaldo);
    piede->addStretch();
    piede->addWidget(BtnMemorizza);
    piede->addWidget(BtnAnnulla);
    layout->addLayout(piede);

    connect(BtnDataNumero, &QPushButton::clicked, this, protetta(this, &TPartitaEdit2Frame::scegliData));
    connect(BtnCausale, &QPushButton::clicked, this, protetta(this, &TPartitaEdit2Frame::scegliCausale));
    connect(EditCausale, &QLineEdit::editingFinished, this, protetta(this, [this] {
        if (EditCausale->text().trimmed() != causale_.CODICE)
            applicaCausale();
    }));
    connect(BtnRegIva, &QPushButton::clicked, this, protetta(this, &TPartitaEdit2Frame::scegliRegistroIva));
    connect(BtnProtocollo, &QPushButton::clicked, this, protetta(this, &TPartitaEdit2Frame::impostaProtocollo));
    connect(BtnSoggetto, &QPushButton::clicked, this, protetta(this, &TPartitaEdit2Frame::scegliSoggetto));
    connect(BtnEdita, &QPushButton::clicked, this, protetta(this, &TPartitaEdit2Frame::editaSoggetto));
    connect(EditSoggetto, &QLineEdit::returnPressed, this, protetta(this, [this] {
        const QString riempito = contabilita_.CodiceSoggettoRiempito(EditSoggetto->text());
        if (riempito != EditSoggetto->text())
            EditSoggetto->setText(riempito);
    }));
    connect(EditSoggetto, &QLineEdit::editingFinished, this, protetta(this, &TPartitaEdit2Frame::soggettoCambiato));
    connect(BtnPagamento, &QPushButton::clicked, this, protetta(this, &TPartitaEdit2Frame::scegliPagamento));
    connect(EditPagamento, &QLineEdit::editingFinished, this, protetta(this, &TPartitaEdit2Frame::mostraPagamento));
    connect(BtnDescrizione, &QPushButton::clicked, this, protetta(this, &TPartitaEdit2Frame::modificaDescrizione));
    connect(EditDescrizione, &QLineEdit::textEdited, this, [this](const QString& testo) { descrizione_ = testo; });
    connect(EditImporto, &QLineEdit::editingFinished, this, protetta(this, &TPartitaEdit2Frame::proponiImponibile));
    connect(ComboDivisa, &QComboBox::activated, this, protetta(this, &TPartitaEdit2Frame::divisaScelta));
    connect(BtnMostraMovimenti, &QPushButton::clicked, this, protetta(this, &TPartitaEdit2Frame::mostraMovimenti));
    connect(BtnSaldo, &QPushButton::clicked, this, protetta(this, [this] {
        TGrigliaMovimenti* griglia = GrigliaIva->hasFocus() ? GrigliaIva : GrigliaPrincipale;
        if (griglia->currentRow() >= 0)
            saldoConto(griglia->riga(griglia->currentRow()).conto);
    }));
    for (TGrigliaMovimenti* griglia : {GrigliaPrincipale, GrigliaIva}) {
        connect(griglia, &TGrigliaMovimenti::tastoCella, this,
                protetta(this, [this, griglia](int tasto, int riga, int colonna) { tastoCella(griglia, tasto, riga, colonna); }));
        connect(griglia, &TGrigliaMovimenti::cellaModificata, this,
                protetta(this, [this, griglia](int riga, int colonna) { cellaModificata(griglia, riga, colonna); }));
    }
    // Ctrl+Tab: header, main section, VAT section, and round again
    auto* giro = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), this);
    giro->setContext(Qt::WidgetWithChildrenShortcut);
    connect(giro, &QShortcut::activated, this, [this] {
        if (GrigliaPrincipale->hasFocus() || GrigliaPrincipale->isAncestorOf(QApplication::focusWidget()))
            GrigliaIva->setFocus();
        else if (GrigliaIva->hasFocus() || GrigliaIva->isAncestorOf(QApplication::focusWidget()))
            EditCausale->setFocus();
        else if (!PanelMovimenti->isHidden())
            GrigliaPrincipale->setFocus();
    });
    caricaDivise();
}

// ---- loading -----------------------------------------------------------------

void TPartitaEdit2Frame::caricaDivise()
{
    ComboDivisa->clear();
    ComboDivisa->addItem(QString(), QString());
    ComboDivisa->setMinimumWidth(160);
    for (const PartitaDoppia::Divisa& divisa : partita_.divise()) {
        ComboDivisa->addItem(divisa.descrizione, divisa.codice);
        ComboDivisa->setItemData(ComboDivisa->count() - 1, divisa.cambio, kRuoloCambio);
    }
}

void TPartitaEdit2Frame::carica(const RegistrazioneManuale& r)
{
    caricamento_ = true;
    const TestataRegistrazione& t = r.testata;
    codice_ = r.codice;
    nRigaBollato_ = t.nRigaBollato;
    movimentiMostrati_ = false;
    LabelCodice->setText(QStringLiteral("Codice: %1").arg(r.codice));
    LabelData->setText(t.data.toString(QStringLiteral("dd/MM/yyyy")));
    LabelData->setProperty("data", t.data);
    LabelNumero->setText(QStringLiteral("N. %1").arg(t.numero));
    LabelNumero->setProperty("numero", t.numero);
    ComboEsercizio->setCurrentIndex(t.esercizioPrecedente ? 1 : 0);
    EditCausale->setText(t.causale);
    applicaCausale();
    if (registroIva(causale_)) {
        EditTipoRegistro->setText(t.tipoRegistro);
        EditNRegistro->setText(t.nRegistro);
    }
    EditProtocollo->setText(t.protocollo);
    EditDataDocumento->setText(t.dataDocumento);
    EditNDocumento->setText(t.nDocumento);
    EditImporto->setText(t.importo);
    EditImponibile->setText(t.imponibile);
    EditSoggetto->setText(t.soggetto);
    EditPagamento->setText(t.pagamento);
    impostaDescrizione(t.descrizione);
    ComboDivisa->setCurrentIndex(std::max(0, ComboDivisa->findData(t.divisa)));
    EditCambio->setText(t.cambio);
    EditAnnoLiquidazione->setText(t.annoLiquidazione);
    EditMeseLiquidazione->setText(t.meseLiquidazione);
    GrigliaPrincipale->carica(r.principali);
    GrigliaIva->carica(r.iva);
    latoPrimoMovimento_ = r.principali.empty() ? QString() : r.principali.front().dareAvere;
    mostraSoggetto();
    mostraPagamento();
    aggiornaPannelloMovimenti();
    aggiornaSbilancio();
    caricamento_ = false;
}

RegistrazioneManuale TPartitaEdit2Frame::registrazione() const
{
    RegistrazioneManuale r;
    r.codice = codice_;
    TestataRegistrazione& t = r.testata;
    t.data = LabelData->property("data").toDate();
    t.numero = LabelNumero->property("numero").toInt();
    t.esercizioPrecedente = ComboEsercizio->currentIndex() == 1;
    t.causale = EditCausale->text().trimmed();
    t.nRigaBollato = nRigaBollato_;
    auto se = [](QWidget* contenitore, const QString& testo) { return contenitore->isHidden() ? QString() : testo.trimmed(); };
    t.tipoRegistro = se(contenitoreRegistro_, EditTipoRegistro->text());
    t.nRegistro = se(contenitoreRegistro_, EditNRegistro->text());
    t.protocollo = se(contenitoreProtocollo_, EditProtocollo->text());
    t.dataDocumento = se(contenitoreDataDocumento_, EditDataDocumento->text());
    t.nDocumento = se(contenitoreNDocumento_, EditNDocumento->text());
    t.importo = EditImporto->text().trimmed();
    t.imponibile = se(contenitoreImponibile_, EditImponibile->text());
    t.soggetto = se(contenitoreSoggetto_, EditSoggetto->text());
    t.pagamento = se(contenitorePagamento_, EditPagamento->text());
    t.descrizione = contenitoreDescrizione_->isHidden() ? QString() : descrizione_.trimmed();
    t.divisa = contenitoreDivisa_->isHidden() ? QString() : ComboDivisa->currentData().toString();
    t.cambio = se(contenitoreDivisa_, EditCambio->text());
    t.annoLiquidazione = se(contenitoreLiquidazione_, EditAnnoLiquidazione->text());
    t.meseLiquidazione = se(contenitoreLiquidazione_, EditMeseLiquidazione->text());
    r.principali = GrigliaPrincipale->righe();
    r.iva = GrigliaIva->righe();
    return r;
}

void TPartitaEdit2Frame::impostaDescrizione(const QString& testo)
{
    descrizione_ = testo;
    EditDescrizione->setText(testo.left(30));
}

// ---- the causal ------------------------------------------------------------------

void TPartitaEdit2Frame::impostaVisibile(QWidget* contenitore, bool visibile)
{
    // hidden explicitly, so that the frame knows it even while not shown
    contenitore->setHidden(!visibile);
}

void TPartitaEdit2Frame::applicaCausale()
{
    causale_ = partita_.causale(EditCausale->text());
    LabelCausale->setText(causale_.DESCRIZIONE);
    const bool iva = registroIva(causale_);
    impostaVisibile(contenitoreRegistro_, iva);
    impostaVisibile(contenitoreLiquidazione_, iva);
    if (iva) {
        EditTipoRegistro->setText(causale_.TIPOREGISTROIVA);
        EditNRegistro->setText(causale_.NREGISTROIVA ? QString::number(causale_.NREGISTROIVA) : QString());
    }
    impostaVisibile(contenitoreProtocollo_, iva && causale_.NUMEROPROTOCOLLO);
    impostaVisibile(contenitoreDataDocumento_, causale_.DATADOCUMENTO);
    impostaVisibile(contenitoreNDocumento_, causale_.NUMERODOCUMENTO);
    impostaVisibile(contenitoreImponibile_, causale_.IMPONIBILE);
    impostaVisibile(contenitorePagamento_, causale_.CODICEPAGAMENTO);
    impostaVisibile(contenitoreDescrizione_, causale_.DESCRIZIONEAGGIUNTIVA);
    impostaVisibile(contenitoreDivisa_, causale_.DIVISA);
    impostaVisibile(contenitoreSoggetto_, causale_.tipoSoggetto != TipoSoggetto::Nessuno);
    BtnSoggetto->setText(causale_.tipoSoggetto == TipoSoggetto::Fornitore ? QStringLiteral("&Fornitore")
                                                                           : QStringLiteral("&Cliente"));
    if (!caricamento_)
        mostraSoggetto();
    aggiornaPannelloMovimenti();
}

void TPartitaEdit2Frame::aggiornaPannelloMovimenti()
{
    const bool righe = GrigliaPrincipale->righePiene() > 0 || GrigliaIva->righePiene() > 0;
    const bool pannello = righe || movimentiMostrati_;
    impostaVisibile(PanelMovimenti, pannello);
    impostaVisibile(BtnMostraMovimenti, !pannello);
    BtnMostraMovimenti->setEnabled(!causale_.CODICE.isEmpty());
}

void TPartitaEdit2Frame::mostraMovimenti()
{
    MessageService& messages = contabilita_.sessione().messages();
    if (causale_.CODICE.isEmpty()) {
        messages.warning(QStringLiteral("Impostare prima una causale (esistente)"));
        return;
    }
    if (GrigliaPrincipale->righePiene() == 0 && GrigliaIva->righePiene() == 0) {
        const std::optional<double> importo = leggiDecimale(EditImporto->text());
        if (!EditImporto->text().trimmed().isEmpty() && !importo) {
            messages.warning(QStringLiteral("Inserire un importo valido"));
            return;
        }
        const std::optional<double> imponibile = leggiDecimale(EditImponibile->text());
        if (!contenitoreImponibile_->isHidden() && !EditImponibile->text().trimmed().isEmpty() && !imponibile) {
            messages.warning(QStringLiteral("Inserire un imponibile valido"));
            return;
        }
        const QString soggetto = contenitoreSoggetto_->isHidden() ? QString() : EditSoggetto->text().trimmed();
        if (!soggetto.isEmpty() && !partita_.soggetto(causale_.tipoSoggetto == TipoSoggetto::Cliente, soggetto)) {
            messages.warning(QStringLiteral("Attenzione: il soggetto impostato non è codificato"));
            return;
        }
        TMovimenti proposti;
        contabilita_.GeneraPNotaMovCausale(causale_, soggetto, proposti, imponibile.value_or(0), importo.value_or(0));
        messages.information(QStringLiteral("Generazione movimenti previsti dalla causale"));
        for (const TPNotaMov& m : proposti)
            (m.movimentoIva() ? GrigliaIva : GrigliaPrincipale)->aggiungi(RigaMovimento::daMovimento(m));
        const std::vector<RigaMovimento> principali = GrigliaPrincipale->righe();
        if (latoPrimoMovimento_.isEmpty() && !principali.empty())
            latoPrimoMovimento_ = principali.front().dareAvere;
    }
    movimentiMostrati_ = true;
    aggiornaPannelloMovimenti();
    aggiornaSbilancio();
    GrigliaPrincipale->setFocus();
    GrigliaPrincipale->setCurrentCell(0, TGrigliaMovimenti::PConto);
}

// ---- header fields -----------------------------------------------------------------

void TPartitaEdit2Frame::scegliData()
{
    TDataRegForm dialogo(LabelData->property("data").toDate(), partita_.vincoli(), contabilita_.sessione().messages(), this);
    if (dialogo.exec() != QDialog::Accepted)
        return;
    const QDate data = dialogo.data();
    const int numero = partita_.numeroPerData(data);
    LabelData->setText(data.toString(QStringLiteral("dd/MM/yyyy")));
    LabelData->setProperty("data", data);
    LabelNumero->setText(QStringLiteral("N. %1").arg(numero));
    LabelNumero->setProperty("numero", numero);
}

void TPartitaEdit2Frame::scegliCausale()
{
    const QString scelta = contabilita_.RicercaCausale(EditCausale->text().trimmed());
    if (scelta.isEmpty())
        return;
    EditCausale->setText(scelta);
    applicaCausale();
}

void TPartitaEdit2Frame::scegliRegistroIva()
{
    QString tipo = EditTipoRegistro->text().trimmed();
    QString numero = EditNRegistro->text().trimmed();
    if (!contabilita_.RicercaRegIva(tipo, numero))
        return;
    if (tipo != EditTipoRegistro->text().trimmed() || numero != EditNRegistro->text().trimmed())
        EditProtocollo->clear();
    EditTipoRegistro->setText(tipo);
    EditNRegistro->setText(numero);
}

void TPartitaEdit2Frame::impostaProtocollo()
{
    MessageService& messages = contabilita_.sessione().messages();
    QString valore = EditProtocollo->text();
    for (;;) {
        const std::optional<QString> risposta =
            messages.inputBox(QStringLiteral("Modifica numero protocollo"), QStringLiteral("Impostare il numero di protocollo:"), valore);
        if (!risposta)
            return;
        valore = risposta->trimmed();
        bool numero = false;
        const int protocollo = valore.toInt(&numero);
        if (valore.isEmpty() || !numero || protocollo <= 0) {
            messages.warning(QStringLiteral("Inserire un numero protocollo"));
            continue;
        }
        if (partita_.protocolloAssegnato(codice_, EditTipoRegistro->text(), EditNRegistro->text(), protocollo,
                                         LabelData->property("data").toDate())) {
            messages.warning(QStringLiteral("Attenzione: il numero protocollo inserito è già stato assegnato"));
            continue;
        }
        EditProtocollo->setText(QString::number(protocollo));
        return;
    }
}

void TPartitaEdit2Frame::scegliSoggetto()
{
    const bool cliente = causale_.tipoSoggetto != TipoSoggetto::Fornitore;
    const QString scelto = cliente ? contabilita_.RicercaCliente(EditSoggetto->text().trimmed())
                                   : contabilita_.RicercaFornitore(EditSoggetto->text().trimmed());
    if (scelto.isEmpty())
        return;
    EditSoggetto->setText(scelto);
    soggettoCambiato();
}

void TPartitaEdit2Frame::editaSoggetto()
{
    if (!apriAnagrafica)
        return;
    const QString scelto = apriAnagrafica(causale_.tipoSoggetto != TipoSoggetto::Fornitore, EditSoggetto->text().trimmed());
    if (scelto.isEmpty())
        return;
    EditSoggetto->setText(scelto);
    soggettoCambiato();
}

void TPartitaEdit2Frame::soggettoCambiato()
{
    if (EditSoggetto->property("mostrato").toString() == EditSoggetto->text().trimmed())
        return;
    mostraSoggetto();
    CheckRitAcc();
    const std::optional<PartitaDoppia::Soggetto> soggetto =
        partita_.soggetto(causale_.tipoSoggetto == TipoSoggetto::Cliente, EditSoggetto->text());
    if (soggetto && EditPagamento->text().trimmed().isEmpty() && !soggetto->pagamento.isEmpty()) {
        EditPagamento->setText(soggetto->pagamento);
        mostraPagamento();
    }
}

void TPartitaEdit2Frame::mostraSoggetto()
{
    const QString codice = EditSoggetto->text().trimmed();
    EditSoggetto->setProperty("mostrato", codice);
    const std::optional<PartitaDoppia::Soggetto> soggetto =
        causale_.tipoSoggetto == TipoSoggetto::Nessuno
            ? std::nullopt
            : partita_.soggetto(causale_.tipoSoggetto == TipoSoggetto::Cliente, codice);
    LabelSoggetto->setText(soggetto ? soggetto->nome : QString());
}

void TPartitaEdit2Frame::scegliPagamento()
{
    const QString scelto = contabilita_.RicercaPagamento(EditPagamento->text().trimmed());
    if (scelto.isEmpty())
        return;
    EditPagamento->setText(scelto);
    mostraPagamento();
}

void TPartitaEdit2Frame::mostraPagamento()
{
    QString descrizione;
    bool numero = false;
    const int codice = EditPagamento->text().trimmed().toInt(&numero);
    if (numero)
        descrizione = partita_.descrizionePagamento(codice).value_or(QString());
    LabelPagamento->setText(descrizione);
}

void TPartitaEdit2Frame::modificaDescrizione()
{
    const std::optional<QString> testo = contabilita_.sessione().messages().inputBox(
        QStringLiteral("Descrizione supplementare"), QStringLiteral("Impostare la descrizione supplementare:"), descrizione_);
    if (testo)
        impostaDescrizione(*testo);
}

void TPartitaEdit2Frame::proponiImponibile()
{
    if (contenitoreImponibile_->isHidden() || !EditImponibile->text().trimmed().isEmpty())
        return;
    const auto codice = contabilita_.aliquota(causale_.IVAAUTOMAZIONI.trimmed());
    if (!codice || codice->aliquota <= 0.009)
        return;
    const double importo = leggiDecimale(EditImporto->text()).value_or(0);
    const double imponibile = Arrotonda(importo / (1 + codice->aliquota / 100), 2);
    EditImponibile->setText(QString::number(imponibile, 'f', 2).replace(u'.', u','));
}

void TPartitaEdit2Frame::divisaScelta()
{
    const double cambio = ComboDivisa->currentData(kRuoloCambio).toDouble();
    if (EditCambio->text().trimmed().isEmpty() && cambio != 0)
        EditCambio->setText(QString::number(cambio, 'g', 7).replace(u'.', u','));
}

// ---- the grids ------------------------------------------------------------------

void TPartitaEdit2Frame::tastoCella(TGrigliaMovimenti* griglia, int tasto, int riga, int colonna)
{
    if (tasto == Qt::Key_F7) {
        saldoConto(griglia->riga(riga).conto);
        return;
    }
    if (tasto == Qt::Key_F3 && colonna == griglia->colonnaDescrizione()) {
        RigaMovimento m = griglia->riga(riga);
        m.descrizione = descrizione_.left(30);
        griglia->scriviRiga(riga, m);
        aggiornaSbilancio();
        return;
    }
    if (tasto != Qt::Key_F4 && tasto != Qt::Key_Return && tasto != Qt::Key_Enter)
        return;
    if (colonna == griglia->colonnaConto()) {
        if (tasto == Qt::Key_F4) {
            const QString scelto = contabilita_.RicercaConto(griglia->riga(riga).conto, 3);
            if (scelto.isEmpty())
                return;
            RigaMovimento m = griglia->riga(riga);
            m.conto = scelto;
            griglia->scriviRiga(riga, m);
        }
        decodificaConto(griglia, riga);
    } else if (griglia->iva() && colonna == TGrigliaMovimenti::ICodiceIva) {
        if (tasto == Qt::Key_F4) {
            const QString scelto = contabilita_.RicercaCodiceIva(griglia->riga(riga).codiceIva);
            if (scelto.isEmpty())
                return;
            RigaMovimento m = griglia->riga(riga);
            m.codiceIva = scelto;
            griglia->scriviRiga(riga, m);
        }
        decodificaCodiceIva(riga);
    } else if (griglia->iva() && colonna == TGrigliaMovimenti::IImposta && tasto == Qt::Key_F4) {
        modificaImposta(riga);
    }
}

void TPartitaEdit2Frame::cellaModificata(TGrigliaMovimenti* griglia, int riga, int colonna)
{
    if (colonna == griglia->colonnaConto())
        decodificaConto(griglia, riga);
    else if (griglia->iva() && colonna == TGrigliaMovimenti::ICodiceIva)
        decodificaCodiceIva(riga);
    else if (griglia->iva() && colonna == TGrigliaMovimenti::IImponibile)
        ricalcolaImposta(riga);
    if (!griglia->iva() && riga == 0 && latoPrimoMovimento_.isEmpty())
        latoPrimoMovimento_ = griglia->riga(0).dareAvere;
    aggiornaSbilancio();
}

void TPartitaEdit2Frame::decodificaConto(TGrigliaMovimenti* griglia, int riga)
{
    RigaMovimento m = griglia->riga(riga);
    if (m.conto.isEmpty())
        return;
    QString conto = m.conto;
    QString descrizione;
    if (contabilita_.DecodificaConto(conto, descrizione)) {
        m.conto = conto;
        m.descrizioneConto = descrizione;
    } else {
        m.descrizioneConto = QStringLiteral("CONTO NON RICONOSCIUTO");
    }
    if (m.dareAvere.isEmpty()) {
        const QString primo = riga == 0 && !griglia->iva() ? QString() : latoPrimoMovimento_;
        m.dareAvere = primo == QLatin1String("D") ? QStringLiteral("A") : primo == QLatin1String("A") ? QStringLiteral("D")
                                                                                                   : QStringLiteral("D");
        if (!griglia->iva() && riga == 0 && latoPrimoMovimento_.isEmpty())
            latoPrimoMovimento_ = m.dareAvere;
    }
    if (!griglia->iva())
        griglia->scriviRiga(riga, m);
    else {
        RigaMovimento attuale = griglia->riga(riga);
        attuale.conto = m.conto;
        attuale.dareAvere = m.dareAvere;
        griglia->scriviRiga(riga, attuale);
    }
}

void TPartitaEdit2Frame::decodificaCodiceIva(int riga)
{
    RigaMovimento m = GrigliaIva->riga(riga);
    if (m.codiceIva.isEmpty() || m.codiceIva == QLatin1String("0"))
        return;
    const auto codice = contabilita_.aliquota(m.codiceIva);
    m.descrizioneIva = codice ? codice->descrizione : QStringLiteral("***");
    m.aliquota = codice ? codice->aliquota : 0;
    GrigliaIva->scriviRiga(riga, m);
    ricalcolaImposta(riga);
}

void TPartitaEdit2Frame::ricalcolaImposta(int riga)
{
    RigaMovimento m = GrigliaIva->riga(riga);
    if (m.descrizione == kArrotondata) {
        contabilita_.sessione().messages().warning(QStringLiteral(
            "Attenzione: l'imposta non viene aggiornata in quanto vi sono stati degli arrotondamenti manuali"));
        return;
    }
    m.imposta = Arrotonda(m.imponibile / 100 * m.aliquota, 2);
    GrigliaIva->scriviRiga(riga, m);
    aggiornaSbilancio();
}

void TPartitaEdit2Frame::modificaImposta(int riga)
{
    MessageService& messages = contabilita_.sessione().messages();
    RigaMovimento m = GrigliaIva->riga(riga);
    QString valore = QString::number(m.imposta, 'f', 2);
    for (;;) {
        const std::optional<QString> risposta =
            messages.inputBox(QStringLiteral("Modifica valore imposta"), QStringLiteral("Impostare il valore:"), valore);
        if (!risposta)
            return;
        valore = *risposta;
        const std::optional<double> imposta = leggiDecimale(valore);
        if (!imposta || *imposta < 0) {
            messages.warning(QStringLiteral("Impostare un valore numerico valido (positivo)"));
            continue;
        }
        if (std::fabs(*imposta - m.imposta) < 0.005)
            return;
        if (!messages.askYesNo(QStringLiteral("Confermare modifica imposta?")))
            return;
        const double calcolata = Arrotonda(m.imponibile / 100 * m.aliquota, 2);
        m.imposta = Arrotonda(*imposta, 2);
        m.descrizione = std::fabs(m.imposta - calcolata) >= 0.005 ? kArrotondata : QString();
        GrigliaIva->scriviRiga(riga, m);
        aggiornaSbilancio();
        return;
    }
}

void TPartitaEdit2Frame::aggiornaSbilancio()
{
    LabelSbilancio->setText(registrazione().testoSbilancio());
}

void TPartitaEdit2Frame::saldoConto(const QString& conto)
{
    if (conto.trimmed().isEmpty())
        return;
    double saldo = 0;
    QString segno;
    contabilita_.CalcolaSaldo(conto.trimmed(), saldo, segno);
    BtnSaldo->setText(QStringLiteral("F7 Calc. saldo (") + importoConMigliaia(saldo) +
                      (segno.isEmpty() ? QString() : QStringLiteral(" in ") + segno) + QStringLiteral(")"));
}

void TPartitaEdit2Frame::CheckRitAcc()
{
    const QString fornitore = EditSoggetto->text().trimmed();
    if (causale_.CODICE.isEmpty() || causale_.TIPOMOVIMENTO != 1 || causale_.tipoSoggetto != TipoSoggetto::Fornitore ||
        fornitore.isEmpty())
        return;
    TTabXForm& sessione = contabilita_.sessione();
    MessageService& messaggi = sessione.messages();
    TRitenuteAcconto ritenute(contabilita_);
    if (!ritenute.FornitoreConRitenuta(fornitore).value_or(false))
        return;
    auto lettura = db::Transaction::startReadOnly(sessione.IBDatabase1());
    const QDate dataRegistrazione = registrazione().testata.data;
    // the payment date of the record, in a transaction of its own: the
    // registration being typed is not committed with it
    auto segnaPagamento = [&](int32_t id, const QDate& pagata) {
        if (pagata == dataRegistrazione)
            return;
        db::Transaction aggiornamento(sessione.IBDatabase1());
        try {
            aggiornamento.start();
            ritenute.AggiornaPagamento(id, aggiornamento, dataRegistrazione);
            aggiornamento.commit();
        } catch (const std::exception& errore) {
            if (aggiornamento.isActive())
                aggiornamento.rollback();
            messaggi.error(QStringLiteral("Errore durante l'aggiornamento della scadenza ritenuta d'acconto:\r") +
                           QString::fromUtf8(errore.what()));
        }
    };
    const QDate dataDocumento = leggiData(EditDataDocumento->text().trimmed()).value_or(QDate());
    const QString numero = EditNDocumento->text().trimmed();
    if (dataDocumento.isValid() && !numero.isEmpty()) {
        db::Query fattura(*lettura, QStringLiteral("SELECT ID, DATAPAGAMENTO, (COALESCE(TOTALEFATTURA, 0) - COALESCE(IMPORTORITENUTA, 0) - "
                                                   "COALESCE(IMPORTOENASARCO, 0)) AS IMPORTO FROM FATTRA WHERE DATAFATTURA = :D AND "
                                                   "NUMEROFATTURA = :N AND FORNITORE = :F AND RATA = 1"));
        fattura.setParam(QStringLiteral("D"), dataDocumento);
        fattura.setParam(QStringLiteral("N"), numero);
        fattura.setParam(QStringLiteral("F"), fornitore);
        if (!fattura.open()) {
            messaggi.warning(QStringLiteral("Attenzione: il fornitore selezionato ha la ritenuta d'acconto ma nello scadenzario non è "
                                            "stata trovata la fattura indicata nella registrazione"));
            return;
        }
        const int32_t id = fattura.field(0).asInt();
        const QDate pagata = fattura.field(1).isNull() ? QDate() : fattura.field(1).asDate();
        const double daPagare = fattura.field(2).asDouble();
        const double digitato = leggiImporto(EditImporto->text()).value_or(0.0);
        const QString riferimento = numero + QStringLiteral(" del ") + formato_italiano::data(dataDocumento);
        const QString inizio = QStringLiteral("Attenzione: il fornitore selezionato ha la ritenuta d'acconto, l'importo ");
        if (digitato == 0) {
            messaggi.information(inizio + QStringLiteral("da pagare per la fattura: ") + riferimento + QStringLiteral(" è di ") +
                                 formato_italiano::importo(daPagare, 2) + QStringLiteral(" euro"));
            EditImporto->setText(QString::number(daPagare, 'f', 2).replace(u'.', u','));
        } else if (std::abs(digitato - daPagare) >= 0.005) {
            messaggi.warning(inizio + QStringLiteral("pagato per la fattura: ") + riferimento +
                             QStringLiteral(" NON è corretto; dallo scadenzario risulta essere di ") + formato_italiano::importo(daPagare, 2) +
                             QStringLiteral(" euro"));
        } else {
            messaggi.information(inizio + QStringLiteral("pagato per la fattura: ") + riferimento + QStringLiteral(" è corretto"));
        }
        lettura->commit();
        segnaPagamento(id, pagata);
        return;
    }
    lettura->commit();
    TLisFtRAForm lista(this, fornitore, contabilita_);
    if (!lista.haRighe()) {
        messaggi.warning(QStringLiteral("Attenzione: il fornitore selezionato ha la ritenuta d'acconto ma nello scadenzario non è stata "
                                        "trovata nessuna fattura da pagare"));
        return;
    }
    if (lista.exec() != QDialog::Accepted)
        return;
    EditDataDocumento->setText(formato_italiano::data(lista.dataFattura()));
    EditNDocumento->setText(lista.numeroFattura());
    EditImporto->setText(QString::number(lista.importoDaPagare(), 'f', 2).replace(u'.', u','));
    segnaPagamento(lista.id(), lista.dataPagamento());
}
