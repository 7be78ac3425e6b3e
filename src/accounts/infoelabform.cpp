#include "accounts/infoelabform.h"

#include <cmath>

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "framework/core/azioneprotetta.h"
#include "session/core/messageservice.h"

TInfoElabForm::TInfoElabForm(MessageService& messages, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , Label1(new QLabel(this))
    , Label2(new QLabel(this))
    , ProgressBar(new QProgressBar(this))
    , BtnAnnulla(new QPushButton(QStringLiteral("Annulla"), this))
    , messages_(messages)
{
    setWindowTitle(QStringLiteral("Elaborazione in corso . . ."));
    ProgressBar->setRange(0, 100);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Label2);
    layout->addWidget(ProgressBar);
    auto* pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(BtnAnnulla);
    layout->addLayout(pulsanti);
    resize(420, 140);
    connect(BtnAnnulla, &QPushButton::clicked, this, protetta(this, &TInfoElabForm::chiediAnnullamento));
}

void TInfoElabForm::chiediAnnullamento()
{
    if (messages_.askYesNo(QStringLiteral("Annullare l'elaborazione?")))
        annullato_ = true;
}

// Clears the flag, so a cancel in one run does not carry over to the next one on this window.
void TInfoElabForm::inizio(const QString& cosa)
{
    Label1->setText(cosa);
    Label2->clear();
    ProgressBar->setValue(0);
    annullato_ = false;
    show();
}

bool TInfoElabForm::record(int i, int n, const QString& etichetta)
{
    // Record 2 of 3 gives 67; an n of 0 gives a full bar instead of a division by zero.
    ProgressBar->setValue(n > 0 ? static_cast<int>(std::lround(100.0 * i / n)) : 100);
    Label2->setText(etichetta);
    // Must come before the flag is read, or a click would count only at the next record.
    QCoreApplication::processEvents();
    return !annullato_;
}
