#include "accounting/windows/ftfornintraform.h"

#include <limits>

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "accounting/windows/campocodicedescritto.h"
#include "accounting/core/datamodulecontabf.h"
#include "accounting/windows/dataregform.h"
#include "accounting/core/partitadoppia.h"
#include "common/formatoitaliano.h"
#include "common/letturacampi.h"
#include "framework/core/azioneprotetta.h"
#include "framework/windows/iconafinestra.h"
#include "framework/windows/virgoladecimale.h"
#include "masterdata/windows/clientiform.h"
#include "masterdata/core/datamodulevartem.h"
#include "masterdata/windows/fornitoform.h"
#include "session/windows/editdata.h"
#include "session/core/tabxform.h"

namespace {

QLineEdit* campoSolaLettura(QWidget* genitore, int larghezza)
{
    auto* campo = new QLineEdit(genitore);
    campo->setReadOnly(true);
    campo->setFocusPolicy(Qt::NoFocus);
    campo->setMaximumWidth(larghezza);
    return campo;
}

} // namespace

TFtFornIntraForm::TFtFornIntraForm(QWidget* owner, const QDate& dataRegistrazione, TDataModuleContabF& contabilita)
    : QDialog(owner)
    , contabilita_(contabilita)
    , partita_(std::make_unique<PartitaDoppia>(contabilita))
    , fattura_(std::make_unique<FatturaIntra>(contabilita))
    , dataRegistrazione_(dataRegistrazione)
{
    setWindowTitle(QStringLiteral("Inserimento fattura fornitore INTRA") + contabilita.sessione().captionSuffix());
    impostaIconaGrafica(this, QStringLiteral("CONTABD.ICO"));
    FatturaIntra& fattura = *fattura_;
    TDataModuleContabF* dm = &contabilita_;

    EditDataRegistrazione = campoSolaLettura(this, 100);
    BtnDataReg = new QPushButton(QStringLiteral("&Data Reg."), this);
    ComboTipo = new QComboBox(this);
    EditFtNc = campoSolaLettura(this, 100);
    CausaleFornitore = creaCampiCausale();
    CausaleCliente = creaCampiCausale();
    EditCausaleGiro = campoSolaLettura(this, 60);
    LabelCausaleGiro = new QLabel(this);
    EditNDocumento = new QLineEdit(this);
    EditNDocumento->setMaxLength(20);
    EditDataDocumento = new TEditData(this);
    EditImporto = new QLineEdit(this);
    EditImponibile = new QLineEdit(this);
    ComboDivisa = new QComboBox(this);
    EditCambio = new QLineEdit(this);
    LabelValutaBase = new QLabel(QStringLiteral("VB: EURO"), this);
    for (QLineEdit* importo : {EditImporto, EditImponibile, EditCambio})
        VirgolaDecimale::installa(importo);
    BtnOk = new QPushButton(QStringLiteral("OK"), this);
    BtnAnnulla = new QPushButton(QStringLiteral("Annulla"), this);
    BtnOk->setDefault(true);

    PartitaDoppia& partita = *partita_;
    auto persona = [&partita](TipoSoggetto soggetto) {
        return [&partita, soggetto](const QString& codice) -> QStringList {
            const std::optional<PartitaDoppia::Soggetto> p = partita.soggetto(soggetto == TipoSoggetto::Cliente, codice);
            return p ? QStringList{p->nome.isEmpty() ? QStringLiteral(" ") : p->nome, p->conto} : QStringList();
        };
    };
    auto pagamento = [&partita](const QString& codice) -> QStringList {
        const std::optional<int64_t> numero = leggiIntero(codice);
        const bool valido = numero && *numero >= 0 && *numero <= std::numeric_limits<int>::max();
        const std::optional<QString> descrizione = valido ? partita.descrizionePagamento(static_cast<int>(*numero)) : std::nullopt;
        return descrizione ? QStringList{descrizione->isEmpty() ? QStringLiteral(" ") : *descrizione} : QStringList();
    };
    auto iva = [&fattura](const QString& codice) -> QStringList {
        const std::optional<FatturaIntra::CodiceIva> c = fattura.codiceIva(codice);
        return c ? QStringList{c->aliquota, c->descrizione} : QStringList();
    };
    MessageService& messaggi = contabilita.sessione().messages();
    EditFornitore = new TCampoCodiceDescritto(messaggi, QStringLiteral("Fornitore"), 2, persona(TipoSoggetto::Fornitore),
                                              [dm](const QString& a) { return dm->RicercaFornitore(a); }, this);
    EditCliente = new TCampoCodiceDescritto(messaggi, QStringLiteral("Cliente"), 2, persona(TipoSoggetto::Cliente),
                                            [dm](const QString& a) { return dm->RicercaCliente(a); }, this);
    EditPagamentoFornitore = new TCampoCodiceDescritto(messaggi, QStringLiteral("Pagamento"), 1, pagamento,
                                                       [dm](const QString& a) { return dm->RicercaPagamento(a); }, this);
    EditPagamentoCliente = new TCampoCodiceDescritto(messaggi, QStringLiteral("Pagamento"), 1, pagamento,
                                                     [dm](const QString& a) { return dm->RicercaPagamento(a); }, this);
    EditIvaFornitore = new TCampoCodiceDescritto(messaggi, QStringLiteral("Cod. IVA"), 2, iva,
                                                 [dm](const QString& a) { return dm->RicercaCodiceIva(a); }, this);
    EditIvaCliente = new TCampoCodiceDescritto(messaggi, QStringLiteral("Cod. IVA"), 2, iva,
                                               [dm](const QString& a) { return dm->RicercaCodiceIva(a); }, this);
    BtnEditFornitore = new QPushButton(QStringLiteral("&3.Edit"), this);
    BtnEditCliente = new QPushButton(QStringLiteral("&5.Edit"), this);
    LabelScadenzeEsistenti = new QLabel(QStringLiteral("Rilevate scadenze già presenti"), this);
    LabelScadenzeEsistenti->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold;"));
    LabelScadenzeEsistenti->hide();

    EditFornitore->controllaInUscita(QStringLiteral("Attenzione: impostato codice fornitore non valido"), BtnAnnulla);
    EditCliente->controllaInUscita(QStringLiteral("Attenzione: impostato codice cliente non valido"), BtnAnnulla);
    EditPagamentoFornitore->controllaInUscita(QStringLiteral("Attenzione: impostato codice pagamento fornitore non valido"),
                                              BtnAnnulla);
    EditPagamentoCliente->controllaInUscita(QStringLiteral("Attenzione: impostato codice pagamento cliente non valido"),
                                            BtnAnnulla);
    EditIvaFornitore->controllaInUscita(QStringLiteral("Attenzione: impostato codice IVA fornitore non valido"), BtnAnnulla, true);
    EditIvaCliente->controllaInUscita(QStringLiteral("Attenzione: impostato codice IVA cliente non valido"), BtnAnnulla, true);
    const int caratteriFornitore = fattura.caratteriCodice(TipoSoggetto::Fornitore);
    const int caratteriCliente = fattura.caratteriCodice(TipoSoggetto::Cliente);
    EditFornitore->adattaCodice = [caratteriFornitore](const QString& t) { return FatturaIntra::riempiCodice(t, caratteriFornitore); };
    EditCliente->adattaCodice = [caratteriCliente](const QString& t) { return FatturaIntra::riempiCodice(t, caratteriCliente); };

    auto* layout = new QVBoxLayout(this);
    auto* testata = new QGridLayout;
    int riga = 0;
    auto etichetta = [this](const char* testo) { return new QLabel(QString::fromUtf8(testo), this); };
    testata->addWidget(etichetta("Data reg.:"), riga, 0);
    testata->addWidget(EditDataRegistrazione, riga, 1);
    testata->addWidget(BtnDataReg, riga, 2);
    testata->addWidget(etichetta("Tipo fatt.:"), riga, 3);
    testata->addWidget(ComboTipo, riga, 4);
    testata->addWidget(EditFtNc, riga, 5);
    ++riga;
    testata->addWidget(etichetta("N° documento:"), riga, 0);
    testata->addWidget(EditNDocumento, riga, 1);
    testata->addWidget(etichetta("Data doc.:"), riga, 3);
    testata->addWidget(EditDataDocumento, riga, 4);
    ++riga;
    testata->addWidget(etichetta("Importo:"), riga, 0);
    testata->addWidget(EditImporto, riga, 1);
    testata->addWidget(etichetta("Imponibile:"), riga, 3);
    testata->addWidget(EditImponibile, riga, 4);
    ++riga;
    testata->addWidget(etichetta("Divisa:"), riga, 0);
    testata->addWidget(ComboDivisa, riga, 1);
    testata->addWidget(etichetta("Cambio:"), riga, 3);
    testata->addWidget(EditCambio, riga, 4);
    testata->addWidget(LabelValutaBase, riga, 5);
    layout->addLayout(testata);

    auto lato = [&](const char* titolo, CampiCausale& causale, TCampoCodiceDescritto* soggetto, QPushButton* edit,
                    TCampoCodiceDescritto* pag, TCampoCodiceDescritto* codIva) {
        auto* gruppo = new QGroupBox(QString::fromUtf8(titolo), this);
        auto* g = new QGridLayout(gruppo);
        g->addWidget(new QLabel(QStringLiteral("Causale:"), gruppo), 0, 0);
        auto* righeCausale = new QHBoxLayout;
        righeCausale->addWidget(causale.Codice);
        righeCausale->addWidget(causale.Descrizione, 1);
        righeCausale->addWidget(new QLabel(QStringLiteral("Reg. IVA:"), gruppo));
        righeCausale->addWidget(causale.TipoRegistro);
        righeCausale->addWidget(causale.NRegistro);
        g->addLayout(righeCausale, 0, 1);
        g->addWidget(causale.AvvisoProtocollo, 1, 1);
        auto* righeSoggetto = new QHBoxLayout;
        righeSoggetto->addWidget(soggetto, 1);
        righeSoggetto->addWidget(edit);
        g->addLayout(righeSoggetto, 2, 1);
        g->addWidget(pag, 3, 1);
        g->addWidget(codIva, 4, 1);
        layout->addWidget(gruppo);
    };
    lato("Fornitore (acquisto)", CausaleFornitore, EditFornitore, BtnEditFornitore, EditPagamentoFornitore, EditIvaFornitore);
    layout->addWidget(LabelScadenzeEsistenti);
    lato("Cliente (vendita integrativa)", CausaleCliente, EditCliente, BtnEditCliente, EditPagamentoCliente, EditIvaCliente);
    auto* giro = new QHBoxLayout;
    giro->addWidget(etichetta("Causale giro:"));
    giro->addWidget(EditCausaleGiro);
    giro->addWidget(LabelCausaleGiro, 1);
    layout->addLayout(giro);
    auto* pulsanti = new QHBoxLayout;
    pulsanti->addStretch(1);
    pulsanti->addWidget(BtnOk);
    pulsanti->addWidget(BtnAnnulla);
    layout->addLayout(pulsanti);
    resize(900, 620);

    EditDataRegistrazione->setText(formato_italiano::data(dataRegistrazione_));
    ComboTipo->addItem(QString());
    for (const TipoFatturaIntra& tipo : fattura.tipi())
        ComboTipo->addItem(tipo.tipo);
    ComboDivisa->addItem(QString());
    codiciDivisa_ << QString();
    cambiDivisa_ << 0;
    for (const PartitaDoppia::Divisa& divisa : partita_->divise()) {
        ComboDivisa->addItem(divisa.descrizione);
        codiciDivisa_ << divisa.codice;
        cambiDivisa_ << divisa.cambio;
    }

    connect(ComboTipo, &QComboBox::currentIndexChanged, this, protetta(this, &TFtFornIntraForm::tipoScelto));
    connect(ComboDivisa, &QComboBox::currentIndexChanged, this, protetta(this, &TFtFornIntraForm::divisaScelta));
    connect(BtnDataReg, &QPushButton::clicked, this, protetta(this, &TFtFornIntraForm::cambiaDataRegistrazione));
    connect(EditFornitore, &TCampoCodiceDescritto::codiceConfermato, this,
            protetta(this, [this] { soggettoConfermato(TipoSoggetto::Fornitore); }));
    connect(EditCliente, &TCampoCodiceDescritto::codiceConfermato, this,
            protetta(this, [this] { soggettoConfermato(TipoSoggetto::Cliente); }));
    connect(BtnEditFornitore, &QPushButton::clicked, this, protetta(this, [this] { apriAnagrafica(TipoSoggetto::Fornitore); }));
    connect(BtnEditCliente, &QPushButton::clicked, this, protetta(this, [this] { apriAnagrafica(TipoSoggetto::Cliente); }));
    // the supplier, the document number or its date changed: the stored
    // due dates are looked for again when they are left
    for (QLineEdit* campo : {EditFornitore->Edit, EditNDocumento, static_cast<QLineEdit*>(EditDataDocumento)})
        connect(campo, &QLineEdit::textEdited, LabelScadenzeEsistenti, &QWidget::hide);
    connect(EditNDocumento, &QLineEdit::editingFinished, this, protetta(this, &TFtFornIntraForm::verificaScadenze));
    connect(EditDataDocumento, &QLineEdit::editingFinished, this, protetta(this, &TFtFornIntraForm::verificaScadenze));
    connect(BtnOk, &QPushButton::clicked, this, protetta(this, &TFtFornIntraForm::ok));
    connect(BtnAnnulla, &QPushButton::clicked, this, &QDialog::reject);
}

TFtFornIntraForm::~TFtFornIntraForm() = default;

TTabXForm& TFtFornIntraForm::sessione() const
{
    return contabilita_.sessione();
}

TFtFornIntraForm::CampiCausale TFtFornIntraForm::creaCampiCausale()
{
    CampiCausale campi{campoSolaLettura(this, 60), new QLabel(this), campoSolaLettura(this, 40), campoSolaLettura(this, 40),
                       new QLabel(QStringLiteral("N° protocollo reg. IVA diverso rispetto a quello calcolato dalle registraz."), this)};
    campi.AvvisoProtocollo->setStyleSheet(QStringLiteral("color: #b00000;"));
    campi.AvvisoProtocollo->hide();
    return campi;
}

DatiFatturaIntra TFtFornIntraForm::dati() const
{
    DatiFatturaIntra d;
    d.tipo = ComboTipo->currentText();
    d.notaCredito = EditFtNc->text() == QLatin1String("NOTA CRED.");
    d.causaleFornitore = CausaleFornitore.Codice->text();
    d.causaleCliente = CausaleCliente.Codice->text();
    d.causaleGiro = EditCausaleGiro->text();
    d.dataDocumento = EditDataDocumento->text();
    d.dataRegistrazione = EditDataRegistrazione->text();
    d.nDocumento = EditNDocumento->text();
    d.importo = EditImporto->text();
    d.imponibile = EditImponibile->text();
    d.cambio = EditCambio->text();
    const int divisa = ComboDivisa->currentIndex();
    d.divisa = divisa > 0 && divisa < codiciDivisa_.size() ? codiciDivisa_[divisa] : QString();
    d.fornitore = EditFornitore->codice();
    d.cliente = EditCliente->codice();
    d.ivaFornitore = EditIvaFornitore->codice();
    d.ivaCliente = EditIvaCliente->codice();
    d.pagamentoFornitore = EditPagamentoFornitore->codice();
    d.pagamentoCliente = EditPagamentoCliente->codice();
    return d;
}

void TFtFornIntraForm::tipoScelto()
{
    EditFtNc->clear();
    for (CampiCausale* campi : {&CausaleFornitore, &CausaleCliente}) {
        campi->Codice->clear();
        campi->Descrizione->clear();
        campi->TipoRegistro->clear();
        campi->NRegistro->clear();
        campi->AvvisoProtocollo->hide();
    }
    EditCausaleGiro->clear();
    LabelCausaleGiro->clear();
    const std::optional<TipoFatturaIntra> tipo = fattura_->tipo(ComboTipo->currentText());
    if (!tipo)
        return;
    EditFtNc->setText(tipo->notaCredito ? QStringLiteral("NOTA CRED.") : QStringLiteral("FATTURA"));
    mostraCausale(tipo->causaleFornitore, CausaleFornitore, EditIvaFornitore);
    mostraCausale(tipo->causaleCliente, CausaleCliente, EditIvaCliente);
    EditCausaleGiro->setText(tipo->causaleGiro);
    TCausale giro;
    if (!tipo->causaleGiro.isEmpty() && contabilita_.DecodificaCausale(tipo->causaleGiro, giro))
        LabelCausaleGiro->setText(giro.DESCRIZIONE);
}

void TFtFornIntraForm::mostraCausale(const QString& codice, CampiCausale& campi, TCampoCodiceDescritto* iva)
{
    campi.Codice->setText(codice);
    TCausale causale;
    if (codice.isEmpty() || !contabilita_.DecodificaCausale(codice, causale))
        return;
    campi.Descrizione->setText(causale.DESCRIZIONE);
    iva->impostaCodice(causale.IVAAUTOMAZIONI);
    campi.TipoRegistro->setText(causale.TIPOREGISTROIVA);
    campi.NRegistro->setText(causale.NREGISTROIVA == 0 ? QString() : QString::number(causale.NREGISTROIVA));
    if (!causale.TIPOREGISTROIVA.trimmed().isEmpty() && causale.NUMEROPROTOCOLLO)
        verificaProtocollo(campi);
}

void TFtFornIntraForm::verificaProtocollo(CampiCausale& campi)
{
    campi.AvvisoProtocollo->hide();
    if (campi.TipoRegistro->text().trimmed().isEmpty())
        return;
    campi.AvvisoProtocollo->setVisible(
        fattura_->protocolloDiverso(campi.TipoRegistro->text(), campi.NRegistro->text().toInt(), dataRegistrazione_));
}

void TFtFornIntraForm::divisaScelta()
{
    const int divisa = ComboDivisa->currentIndex();
    if (divisa > 0 && divisa < cambiDivisa_.size() && EditCambio->text().trimmed().isEmpty())
        EditCambio->setText(formato_italiano::importo(cambiDivisa_[divisa], 4).remove(u'.'));
}

void TFtFornIntraForm::cambiaDataRegistrazione()
{
    TDataRegForm scelta(dataRegistrazione_, partita_->vincoli(), sessione().messages(), this);
    if (scelta.exec() != QDialog::Accepted)
        return;
    dataRegistrazione_ = scelta.data();
    EditDataRegistrazione->setText(formato_italiano::data(dataRegistrazione_));
    verificaProtocollo(CausaleFornitore);
    verificaProtocollo(CausaleCliente);
}

void TFtFornIntraForm::verificaScadenze()
{
    const std::optional<QDate> data = leggiData(EditDataDocumento->text());
    LabelScadenzeEsistenti->setVisible(
        data && fattura_->scadenzeEsistenti(EditFornitore->codice(), EditNDocumento->text(), *data));
}

void TFtFornIntraForm::soggettoConfermato(TipoSoggetto soggetto)
{
    const bool fornitore = soggetto == TipoSoggetto::Fornitore;
    TCampoCodiceDescritto* codice = fornitore ? EditFornitore : EditCliente;
    TCampoCodiceDescritto* pagamento = fornitore ? EditPagamentoFornitore : EditPagamentoCliente;
    if (pagamento->codice().isEmpty()) {
        if (const std::optional<PartitaDoppia::Soggetto> p = partita_->soggetto(!fornitore, codice->codice()))
            pagamento->impostaCodice(p->pagamento);
    }
    if (fornitore)
        verificaScadenze();
}

void TFtFornIntraForm::apriAnagrafica(TipoSoggetto soggetto)
{
    const bool fornitore = soggetto == TipoSoggetto::Fornitore;
    TCampoCodiceDescritto* campo = fornitore ? EditFornitore : EditCliente;
    TDataModuleVartem anagrafiche(sessione());
    std::unique_ptr<TFinestraSoggetto> finestra;
    if (fornitore)
        finestra = std::make_unique<TFornitoForm>(anagrafiche);
    else
        finestra = std::make_unique<TClientiForm>(anagrafiche);
    finestra->AbilitaRitorno(true);
    if (!campo->codice().isEmpty() && !finestra->SettaPerEditazione(campo->codice()))
        sessione().messages().warning(fornitore ? QStringLiteral("Attenzione: codice fornitore inesistente")
                                                : QStringLiteral("Attenzione: codice cliente inesistente"));
    if (!finestra->esegui() || finestra->codiceModale().isEmpty())
        return;
    campo->impostaCodice(finestra->codiceModale());
    soggettoConfermato(soggetto);
}

void TFtFornIntraForm::ok()
{
    const std::optional<FatturaIntraVerificata> verificata = fattura_->verifica(dati());
    if (!verificata)
        return;
    RegistrazioniIntra registrazioni = fattura_->componi(*verificata);
    const std::optional<int> codice = fattura_->scrivi(registrazioni);
    if (!codice)
        return;
    codiceRegistrazione_ = QString::number(*codice);
    accept();
}
