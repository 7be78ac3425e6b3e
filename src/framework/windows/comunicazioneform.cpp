#include "framework/windows/comunicazioneform.h"

#include <cmath>

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TComunicazioneForm::TComunicazioneForm(QWidget* parent)
    : QWidget(parent, Qt::Dialog)
    , LabelMessaggio(new QLabel(this))
    , BarraAvanzamento(new QProgressBar(this))
    , BtnAnnulla(new QPushButton(QStringLiteral("&Annulla"), this))
{
    setWindowTitle(QStringLiteral("Comunicazione"));
    setWindowModality(Qt::NonModal);
    BarraAvanzamento->setRange(0, 100);
    LabelMessaggio->setMinimumWidth(360);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LabelMessaggio);
    layout->addWidget(BarraAvanzamento);
    auto* pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(BtnAnnulla);
    layout->addLayout(pulsanti);
    connect(BtnAnnulla, &QPushButton::clicked, this, [this] {
        annullata_ = true;
        emit annullamentoRichiesto();
    });
}

void TComunicazioneForm::mostra(const QString& messaggio)
{
    annullata_ = false;
    impostaMessaggio(messaggio);
    BarraAvanzamento->setValue(0);
    show();
    raise();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TComunicazioneForm::impostaMessaggio(const QString& messaggio)
{
    LabelMessaggio->setText(messaggio);
}

void TComunicazioneForm::impostaAvanzamento(int percentuale)
{
    BarraAvanzamento->setValue(std::clamp(percentuale, 0, 100));
}

void TComunicazioneForm::impostaPasso(qint64 passo, qint64 totale)
{
    impostaAvanzamento(totale > 0 ? static_cast<int>(std::lround(100.0 * static_cast<double>(passo) / static_cast<double>(totale)))
                                  : 100);
}

bool TComunicazioneForm::annullata()
{
    QCoreApplication::processEvents();
    return annullata_;
}

void TComunicazioneForm::chiudi()
{
    hide();
}
