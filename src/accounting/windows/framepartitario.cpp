#include "accounting/windows/framepartitario.h"

#include <limits>

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "accounting/core/partitario.h"
#include "common/formatoitaliano.h"
#include "framework/windows/kzrgrid.h"
#include "framework/windows/modellogriglia.h"
#include "session/windows/editdata.h"

TFramePartitario::TFramePartitario(QWidget* parent)
    : QWidget(parent)
    , EditDataInizio(new TEditData(this))
    , EditDataFine(new TEditData(this))
    , CheckTotaliIniziali(new QCheckBox(QStringLiteral("Riporta tot. da inizio anno"), this))
    , BtnRicalcola(new QPushButton(QStringLiteral("Ricalcola"), this))
    , BtnTornaReg(new QPushButton(QStringLiteral("Torna a reg."), this))
    , BtnStampa(new QPushButton(QStringLiteral("Stampa"), this))
    , LabelConto(new QLabel(QStringLiteral("Partitario:"), this))
    , LabelMovimenti(new QLabel(this))
    , EditTotDare(new QLineEdit(this))
    , EditTotAvere(new QLineEdit(this))
    , EditSaldoDare(new QLineEdit(this))
    , EditSaldoAvere(new QLineEdit(this))
    , Griglia(new TKZRGrid(this))
    , EditCodiceReg(new QLineEdit(this))
    , attesaCodice_(new QTimer(this))
{
    for (QLineEdit* campo : {EditTotDare, EditTotAvere, EditSaldoDare, EditSaldoAvere}) {
        campo->setReadOnly(true);
        campo->setAlignment(Qt::AlignRight);
        campo->setMaximumWidth(140);
    }
    for (QLineEdit* data : {EditDataInizio, EditDataFine}) {
        data->setPlaceholderText(QStringLiteral("gg/mm/aaaa"));
        data->setMaximumWidth(100);
    }
    Griglia->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* layout = new QVBoxLayout(this);
    auto* filtro = new QHBoxLayout;
    filtro->addWidget(new QLabel(QStringLiteral("Dal:"), this));
    filtro->addWidget(EditDataInizio);
    filtro->addWidget(new QLabel(QStringLiteral("Al:"), this));
    filtro->addWidget(EditDataFine);
    filtro->addWidget(CheckTotaliIniziali);
    filtro->addStretch();
    filtro->addWidget(BtnRicalcola);
    filtro->addWidget(BtnTornaReg);
    filtro->addWidget(BtnStampa);
    layout->addLayout(filtro);
    auto* testata = new QHBoxLayout;
    testata->addWidget(LabelConto, 1);
    testata->addWidget(LabelMovimenti);
    testata->addWidget(new QLabel(QStringLiteral("Cod. reg.:"), this));
    testata->addWidget(EditCodiceReg);
    layout->addLayout(testata);
    layout->addWidget(Griglia, 1);
    auto* totali = new QGridLayout;
    totali->addWidget(new QLabel(QStringLiteral("Tot. Dare"), this), 0, 1);
    totali->addWidget(new QLabel(QStringLiteral("Tot. Avere"), this), 0, 2);
    totali->addWidget(EditTotDare, 1, 1);
    totali->addWidget(EditTotAvere, 1, 2);
    totali->addWidget(new QLabel(QStringLiteral("Saldo"), this), 2, 0);
    totali->addWidget(EditSaldoDare, 2, 1);
    totali->addWidget(EditSaldoAvere, 2, 2);
    totali->setColumnStretch(0, 1);
    layout->addLayout(totali);

    EditCodiceReg->setMaximumWidth(100);
    EditCodiceReg->setValidator(new QIntValidator(1, std::numeric_limits<int>::max(), EditCodiceReg));
    attesaCodice_->setSingleShot(true);
    attesaCodice_->setInterval(200);
    connect(EditCodiceReg, &QLineEdit::textEdited, attesaCodice_, qOverload<>(&QTimer::start));
    connect(attesaCodice_, &QTimer::timeout, this, [this] {
        const int codice = EditCodiceReg->text().trimmed().toInt();
        if (codice > 0)
            emit registrazioneDigitata(codice);
    });
    connect(Griglia->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TFramePartitario::seguiRiga);
}

void TFramePartitario::seguiRiga()
{
    if (EditCodiceReg->hasFocus())
        return;   // what the operator is typing stays
    const int colonna = Griglia->aperto() ? Griglia->modello().colonna(QStringLiteral("CODICEINTERNOREG")) : -1;
    const int riga = Griglia->currentIndex().row();
    EditCodiceReg->setText(colonna >= 0 && riga >= 0 ? Griglia->modello().testo(riga, colonna) : QString());
}

QDate TFramePartitario::dataInizio() const
{
    return QDate::fromString(EditDataInizio->text().trimmed(), QStringLiteral("dd/MM/yyyy"));
}

QDate TFramePartitario::dataFine() const
{
    return QDate::fromString(EditDataFine->text().trimmed(), QStringLiteral("dd/MM/yyyy"));
}

QString TFramePartitario::importo14(double valore)
{
    return formato_italiano::importo(valore, 2).rightJustified(14, u' ', true);
}

void TFramePartitario::mostraTotali(const TPartitario& p, const QString& descrizioneConto, double saldo, const QString& colonna)
{
    LabelConto->setText(QStringLiteral("Partitario: ") + p.Conto + u' ' + descrizioneConto);
    LabelMovimenti->setText(formato_italiano::importo(p.NumeroRighe, 0) + QStringLiteral(" mov."));
    EditTotDare->setText(importo14(p.TotDare));
    EditTotAvere->setText(importo14(p.TotAvere));
    EditSaldoDare->setText(colonna == QLatin1String("D") ? importo14(saldo) : QString());
    EditSaldoAvere->setText(colonna == QLatin1String("A") ? importo14(saldo) : QString());
}
