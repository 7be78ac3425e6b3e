#include "accounting/windows/revcharform.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "accounting/core/datamodulecontabf.h"
#include "accounts/contoform.h"
#include "common/formatoitaliano.h"
#include "framework/core/azioneprotetta.h"
#include "framework/windows/iconafinestra.h"
#include "masterdata/core/datamodulevartem.h"
#include "masterdata/windows/nuovocliforform.h"
#include "session/core/tabxform.h"

TRevCharForm::TRevCharForm(QWidget* owner, const QString& codiceInterno, TDataModuleContabF& contabilita)
    : QDialog(owner)
    , contabilita_(contabilita)
    , reverseCharge_(std::make_unique<ReverseCharge>(contabilita))
    , acquisto_(reverseCharge_->carica(codiceInterno.toInt()))
{
    setWindowTitle(QStringLiteral("Reverse charge") + contabilita.sessione().captionSuffix());
    impostaIconaGrafica(this, QStringLiteral("CONTABD.ICO"));
    LabelDocumento = new QLabel(this);
    LabelFornitore = new QLabel(this);
    LabelImporti = new QLabel(this);
    LabelCliente = new QLabel(this);
    BtnClienteTransitorio = new QPushButton(QStringLiteral("Genera &cliente transitorio Rev. Ch."), this);
    BtnGenera = new QPushButton(QStringLiteral("&Genera movimenti integr. Rev. Ch."), this);
    BtnChiudi = new QPushButton(QStringLiteral("Ch&iudi"), this);

    auto* campi = new QFormLayout;
    campi->addRow(QStringLiteral("Documento:"), LabelDocumento);
    campi->addRow(QStringLiteral("Fornitore:"), LabelFornitore);
    campi->addRow(QStringLiteral("Importi:"), LabelImporti);
    campi->addRow(QStringLiteral("Cliente compensativo:"), LabelCliente);
    auto* pulsanti = new QHBoxLayout;
    pulsanti->addWidget(BtnClienteTransitorio);
    pulsanti->addWidget(BtnGenera);
    pulsanti->addStretch(1);
    pulsanti->addWidget(BtnChiudi);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(campi);
    layout->addLayout(pulsanti);

    LabelDocumento->setText(QStringLiteral("n° %1 del %2 (registrata il %3)")
                                .arg(acquisto_.registrazione.NDOCUMENTO, formato_italiano::data(acquisto_.registrazione.DATADOCUMENTO),
                                     formato_italiano::data(acquisto_.registrazione.DATAREGISTRAZIONE)));
    LabelFornitore->setText(acquisto_.registrazione.CODICEFORNITORE);
    LabelImporti->setText(QStringLiteral("Totale %1 - Imponibile %2 - Imposta %3")
                              .arg(formato_italiano::importo(acquisto_.registrazione.IMPORTO, 2), formato_italiano::importo(acquisto_.registrazione.IMPONIBILE, 2),
                                   formato_italiano::importo(acquisto_.registrazione.IMPORTO - acquisto_.registrazione.IMPONIBILE, 2)));
    mostraCliente();

    connect(BtnClienteTransitorio, &QPushButton::clicked, this, protetta(this, &TRevCharForm::creaClienteTransitorio));
    connect(BtnGenera, &QPushButton::clicked, this, protetta(this, &TRevCharForm::genera));
    connect(BtnChiudi, &QPushButton::clicked, this, &QDialog::reject);
}

TRevCharForm::~TRevCharForm() = default;

TTabXForm& TRevCharForm::sessione() const
{
    return contabilita_.sessione();
}

void TRevCharForm::mostraCliente()
{
    LabelCliente->setText(acquisto_.clienteCompensativo.isEmpty() ? QStringLiteral("(nessuno)") : acquisto_.clienteCompensativo);
    BtnClienteTransitorio->setEnabled(acquisto_.clienteCompensativo.isEmpty());
}

void TRevCharForm::creaClienteTransitorio()
{
    TDataModuleVartem anagrafiche(contabilita_.sessione());
    ReverseCharge::SceltaCliente scelta;
    scelta.codice = [&] {
        return ChiediCodiceNuovoSoggetto(anagrafiche, TDataModuleVartem::Soggetto::Cliente, false, true, nullptr, this);
    };
    scelta.conto = [&](const QString& codice) {
        TContoForm conto(anagrafiche, TContoForm::Cliente, QString(), codice, this);
        return conto.exec() == QDialog::Accepted ? conto.codice() : QString();
    };
    if (!reverseCharge_->creaClienteTransitorio(acquisto_, scelta).isEmpty())
        mostraCliente();
}

void TRevCharForm::genera()
{
    if (reverseCharge_->genera(acquisto_))
        accept();
}
