#include "accounting/windows/dataregform.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/letturacampi.h"
#include "framework/core/azioneprotetta.h"
#include "session/windows/editdata.h"
#include "session/core/messageservice.h"
#include "session/windows/messaggifinestra.h"

TDataRegForm::TDataRegForm(const QDate& data, const VincoliRegistrazione& vincoli, MessageService& messages,
                           QWidget* parent)
    : QDialog(parent)
    , EditData(new TEditData(this))
    , BtnOk(new QPushButton(QStringLiteral("&Ok"), this))
    , BtnAnnulla(new QPushButton(QStringLiteral("&Annulla"), this))
    , vincoli_(vincoli)
    , messages_(messages)
    , data_(data)
{
    setWindowTitle(QStringLiteral("Imposta data registrazione"));
    associaMessaggi(this, messages);
    auto* layout = new QVBoxLayout(this);
    auto* campi = new QFormLayout;
    campi->addRow(QStringLiteral("&Data registrazione:"), EditData);
    layout->addLayout(campi);
    auto* pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(BtnOk);
    pulsanti->addWidget(BtnAnnulla);
    layout->addLayout(pulsanti);
    EditData->setText(data.isValid() ? data.toString(QStringLiteral("dd/MM/yyyy")) : QString());
    EditData->selectAll();
    BtnOk->setDefault(true);
    connect(BtnOk, &QPushButton::clicked, this, protetta(this, &TDataRegForm::ok));
    connect(BtnAnnulla, &QPushButton::clicked, this, &QDialog::reject);
}

void TDataRegForm::ok()
{
    const QString testo = EditData->text().trimmed();
    if (testo.isEmpty()) {
        messages_.warning(QStringLiteral("Inserire una data registrazione"));
        return;
    }
    const std::optional<QDate> data = leggiData(testo);
    if (!data) {
        messages_.warning(QStringLiteral("Inserire una data registrazione valida"));
        return;
    }
    if (auto blocco = vincoli_.bloccoData(*data)) {
        messages_.warning(*blocco);
        return;
    }
    data_ = *data;
    accept();
}
