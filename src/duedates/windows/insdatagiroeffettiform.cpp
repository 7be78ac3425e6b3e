#include "duedates/windows/insdatagiroeffettiform.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/formatoitaliano.h"
#include "common/letturacampi.h"
#include "framework/core/azioneprotetta.h"
#include "session/windows/editdata.h"
#include "session/core/messageservice.h"
#include "session/windows/messaggifinestra.h"

TInsDataGiroEffettiBancaForm::TInsDataGiroEffettiBancaForm(int effetti, double totale, const QDate& scadenza,
                                                           MessageService& messages, QWidget* parent)
    : QDialog(parent)
    , LabelDomanda(new QLabel(this))
    , EditData(new TEditData(this))
    , BtnOk(new QPushButton(QStringLiteral("Ok"), this))
    , BtnCancel(new QPushButton(QStringLiteral("Cancel"), this))
    , messages_(messages)
{
    setWindowTitle(QStringLiteral("Inserimento data"));
    associaMessaggi(this, messages);
    LabelDomanda->setText(QStringLiteral("Procedo a girare %1 effetti  per un valore di %2 a banca?")
                              .arg(effetti)
                              .arg(formato_italiano::importo(totale, 2)));
    EditData->setText(formato_italiano::data(scadenza));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LabelDomanda);
    auto* campi = new QFormLayout;
    campi->addRow(QStringLiteral("Data giro effetti a banca"), EditData);
    layout->addLayout(campi);
    auto* pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(BtnOk);
    pulsanti->addWidget(BtnCancel);
    layout->addLayout(pulsanti);
    connect(BtnOk, &QPushButton::clicked, this, protetta(this, &TInsDataGiroEffettiBancaForm::ok));
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TInsDataGiroEffettiBancaForm::ok()
{
    const QString testo = EditData->text().trimmed();
    if (testo.isEmpty()) {
        messages_.warning(QStringLiteral("Specificare una data"));
        return;
    }
    const std::optional<QDate> data = leggiData(testo);
    if (!data) {
        messages_.warning(QStringLiteral("Specificare una data valida"));
        return;
    }
    data_ = *data;
    accept();
}
