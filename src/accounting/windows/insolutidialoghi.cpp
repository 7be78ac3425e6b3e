#include "accounting/windows/insolutidialoghi.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "accounting/windows/campocodicedescritto.h"
#include "accounting/core/datamodulecontabf.h"
#include "common/formatoitaliano.h"
#include "common/letturacampi.h"
#include "duedates/core/datamodulescadpagf.h"
#include "framework/core/azioneprotetta.h"
#include "framework/windows/iconafinestra.h"
#include "session/windows/editdata.h"
#include "session/core/messageservice.h"
#include "session/core/tabxform.h"

TConfermaInsoluto::TConfermaInsoluto(QWidget* owner, TTabXForm& sessione, const QString& titoloRiepilogo)
    : QDialog(owner)
    , LabelCliente(new QLabel(this))
    , MemoRiepilogo(new QPlainTextEdit(this))
    , EditData(new TEditData(this))
    , ImmagineNotaCredito(new QLabel(this))
    , LabelNotaCredito(new QLabel(QStringLiteral("Rilevata nota di credito nel riepilogo"), this))
    , BtnSi(new QPushButton(QStringLiteral("Si"), this))
    , BtnNo(new QPushButton(QStringLiteral("No"), this))
    , sessione_(sessione)
{
    impostaIconaGrafica(this, QStringLiteral("SCADPAG.ICO"));
    resize(640, 440);
    MemoRiepilogo->setReadOnly(true);
    // the summary's amounts stand in columns of characters
    MemoRiepilogo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    MemoRiepilogo->setLineWrapMode(QPlainTextEdit::NoWrap);
    ImmagineNotaCredito->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(24, 24));
    auto* avviso = new QHBoxLayout;
    avviso->addWidget(ImmagineNotaCredito);
    avviso->addWidget(LabelNotaCredito, 1);
    LabelNotaCredito->setVisible(false);
    ImmagineNotaCredito->setVisible(false);

    auto* layout = new QVBoxLayout(this);
    auto* campi = new QFormLayout;
    campi->addRow(QStringLiteral("Cliente:"), LabelCliente);
    layout->addLayout(campi);
    layout->addWidget(new QLabel(titoloRiepilogo, this));
    layout->addWidget(MemoRiepilogo, 1);
    layout->addLayout(avviso);
    auto* data = new QFormLayout;
    data->addRow(QStringLiteral("Data registraz."), EditData);
    layout->addLayout(data);
    campi_ = data;
    layout->addWidget(new QLabel(QStringLiteral("Avviare la contabilizzazione?"), this));
    auto* pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(BtnSi);
    pulsanti->addWidget(BtnNo);
    layout->addLayout(pulsanti);
    connect(BtnSi, &QPushButton::clicked, this, [this] { eseguiProtetto(sessione_.messages(), [this] { si(); }); });
    connect(BtnNo, &QPushButton::clicked, this, [this] { done(No); });
}

void TConfermaInsoluto::impostaCliente(const QString& codice, const QString& ragioneSociale)
{
    LabelCliente->setText(codice + QStringLiteral(" ") + ragioneSociale);
}

void TConfermaInsoluto::impostaRiepilogo(const QString& testo)
{
    MemoRiepilogo->setPlainText(testo);
}

void TConfermaInsoluto::MostraNotaCredito()
{
    LabelNotaCredito->setVisible(true);
    ImmagineNotaCredito->setVisible(true);
}

QDate TConfermaInsoluto::data() const
{
    return leggiData(EditData->text()).value_or(QDate());
}

void TConfermaInsoluto::impostaData(const QDate& data)
{
    EditData->setText(formato_italiano::data(data));
}

std::optional<QDate> TConfermaInsoluto::dataControllata()
{
    if (EditData->text().trimmed().isEmpty()) {
        sessione_.messages().warning(QStringLiteral("E' necessario indicare una data"));
        return std::nullopt;
    }
    const std::optional<QDate> data = leggiData(EditData->text());
    if (!data)
        sessione_.messages().warning(QStringLiteral("E' necessario indicare una data valida"));
    return data;
}

TContPagInsForm::TContPagInsForm(QWidget* owner, TDataModuleScadPagF& scadenze)
    : TConfermaInsoluto(owner, scadenze.sessione(), QStringLiteral("Riepilogo scadenze:"))
    , contabilita_(std::make_unique<TDataModuleContabF>(scadenze.sessione()))
{
    setWindowTitle(QStringLiteral("Contabilizza pagamento insoluto") + scadenze.sessione().captionSuffix());
    EditCausalePag = creaCampoCausalePagamento(*contabilita_, TipoSoggetto::Cliente, QStringLiteral("C&ausale contabilizzazione"), this);
    static_cast<QFormLayout*>(campi_)->addRow(EditCausalePag);
    impostaData(QDate::currentDate());
    TDataModuleContabF::ResetCausale(causale_.Causale);
}

TContPagInsForm::~TContPagInsForm() = default;

void TContPagInsForm::si()
{
    if (!dataControllata())
        return;
    if (const std::optional<QString> avviso =
            RisoluzioneCausalePagamento(*contabilita_, TipoSoggetto::Cliente).risolvi(EditCausalePag->codice(), causale_)) {
        sessione_.messages().warning(*avviso);
        return;
    }
    done(Si);
}

TContabInsolutForm::TContabInsolutForm(QWidget* owner, TTabXForm& sessione)
    : TConfermaInsoluto(owner, sessione, QStringLiteral("Riepilogo scadenze e dati di contabilizzazione:"))
    , LabelCausale(new QLabel(this))
{
    setWindowTitle(QStringLiteral("Contabilizzazione insoluto"));
    static_cast<QFormLayout*>(campi_)->insertRow(0, QStringLiteral("Causale:"), LabelCausale);
}

void TContabInsolutForm::impostaCausale(const QString& testo)
{
    LabelCausale->setText(testo);
}

void TContabInsolutForm::si()
{
    if (dataControllata())
        done(Si);
}

TInsolutForm::TInsolutForm(QWidget* owner, TDataModuleContabF& contabilita)
    : QDialog(owner)
    , EditDataInizio(new TEditData(this))
    , BtnOk(new QPushButton(QStringLiteral("Ok"), this))
    , BtnAnnulla(new QPushButton(QStringLiteral("Annulla"), this))
    , contabilita_(contabilita)
{
    TTabXForm& sessione = contabilita.sessione();
    setWindowTitle(QStringLiteral("Registrazione insoluti") + sessione.captionSuffix());
    impostaIconaGrafica(this, QStringLiteral("CONTABD.ICO"));
    EditCliente = creaCampoSoggetto(contabilita, TipoSoggetto::Cliente, QStringLiteral("&Cliente"), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(EditCliente);
    auto* campi = new QFormLayout;
    campi->addRow(QStringLiteral("Data scad. inizio"), EditDataInizio);
    layout->addLayout(campi);
    auto* pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(BtnOk);
    pulsanti->addWidget(BtnAnnulla);
    layout->addLayout(pulsanti);
    eseguiProtetto(sessione.messages(), [&] { EditDataInizio->setText(sessione.ValoreTabX(QStringLiteral("DataInizioScadInsoluti"), true)); });
    // Enter in the code pads it as the journal does and says once when no
    // customer has it; it does not press "Ok" as well
    BtnOk->setAutoDefault(false);
    BtnAnnulla->setAutoDefault(false);
    connect(EditCliente, &TCampoCodiceDescritto::invioPremuto, this, protetta(this, [this] {
        if (EditCliente->codice().isEmpty())
            return;
        EditCliente->impostaCodice(contabilita_.CodiceSoggettoRiempito(EditCliente->codice()));
        if (!EditCliente->decodificaOra())
            contabilita_.sessione().messages().warning(QStringLiteral("Codice cliente non trovato"));
    }));
    connect(BtnOk, &QPushButton::clicked, this, protetta(this, &TInsolutForm::ok));
    connect(BtnAnnulla, &QPushButton::clicked, this, &QDialog::reject);
}

QString TInsolutForm::cliente() const
{
    return EditCliente->codice();
}

QDate TInsolutForm::dataInizio() const
{
    return leggiData(EditDataInizio->text()).value_or(QDate());
}

void TInsolutForm::ok()
{
    MessageService& messaggi = contabilita_.sessione().messages();
    if (cliente().isEmpty()) {
        messaggi.warning(QStringLiteral("E' necessario impostare un cliente"));
        return;
    }
    EditCliente->impostaCodice(contabilita_.CodiceSoggettoRiempito(cliente()));
    if (!EditCliente->decodificaOra()) {
        messaggi.warning(QStringLiteral("Codice cliente non trovato"));
        return;
    }
    const QString inizio = EditDataInizio->text().trimmed();
    if (!inizio.isEmpty()) {
        const std::optional<QDate> data = leggiData(inizio);
        if (!data) {
            messaggi.warning(QStringLiteral("Data scadenza inizio non valida"));
            return;
        }
        EditDataInizio->setText(formato_italiano::data(*data));
    }
    contabilita_.sessione().SettaValoreTabX(QStringLiteral("DataInizioScadInsoluti"), EditDataInizio->text().trimmed(), true);
    accept();
}
