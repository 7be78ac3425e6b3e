#include "framework/windows/rkzrgridform.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include "framework/core/azioneprotetta.h"
#include "framework/windows/kzrgrid.h"
#include "framework/windows/modellogriglia.h"
#include "session/windows/editdata.h"

namespace {

QDate dataCompleta(const QString& testo)
{
    const QString pulito = testo.trimmed();
    if (pulito.size() != 10)
        return {};
    return QDate::fromString(pulito, QStringLiteral("dd/MM/yyyy"));
}

} // namespace

TRKZRGridForm::TRKZRGridForm(TKZRGrid& grid, int colonna, QWidget* parent)
    : QDialog(parent)
    , EditRicerca(new QLineEdit(this))
    , TipoMaggioreUguale(new QRadioButton(QStringLiteral(">="), this))
    , TipoContiene(new QRadioButton(QStringLiteral("LIKE %%"), this))
    , TipoIniziaCon(new QRadioButton(QStringLiteral("LIKE %"), this))
    , CheckUpper(new QCheckBox(QStringLiteral("Upper"), this))
    , OrdineNo(new QRadioButton(QStringLiteral("No"), this))
    , OrdineCrescente(new QRadioButton(QStringLiteral("Cresc."), this))
    , OrdineDecrescente(new QRadioButton(QStringLiteral("Decres."), this))
    , CheckGenerica(new QCheckBox(QStringLiteral("Generica"), this))
    , EditDal(new TEditData(this))
    , EditAl(new TEditData(this))
    , BtnEsegui(new QPushButton(QStringLiteral("Esegui"), this))
    , TimerRicerca(new QTimer(this))
    , grid_(grid)
    , colonna_(colonna)
{
    const ModelloGriglia& modello = grid.modello();
    const db::ColumnInfo& info = modello.colonne()[static_cast<size_t>(colonna)];
    intestazione_ = modello.headerData(colonna, Qt::Horizontal).toString();
    data_ = info.isTemporal();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Stringa di ricerca"), this));
    layout->addWidget(EditRicerca);

    auto* tipo = new QGroupBox(QStringLiteral(" Tipo ricerca "), this);
    auto* tipoLayout = new QHBoxLayout(tipo);
    tipoLayout->addWidget(TipoMaggioreUguale);
    tipoLayout->addWidget(TipoContiene);
    tipoLayout->addWidget(TipoIniziaCon);
    TipoIniziaCon->setVisible(!info.isNumeric());
    auto* gruppoTipo = new QButtonGroup(this);
    gruppoTipo->addButton(TipoMaggioreUguale);
    gruppoTipo->addButton(TipoContiene);
    gruppoTipo->addButton(TipoIniziaCon);
    layout->addWidget(tipo);
    layout->addWidget(CheckUpper);

    auto* ordine = new QGroupBox(QStringLiteral(" Tipo ordinamento "), this);
    auto* ordineLayout = new QHBoxLayout(ordine);
    ordineLayout->addWidget(OrdineNo);
    ordineLayout->addWidget(OrdineCrescente);
    ordineLayout->addWidget(OrdineDecrescente);
    OrdineNo->setChecked(true);
    layout->addWidget(ordine);
    layout->addWidget(CheckGenerica);

    auto* date = new QWidget(this);
    auto* dateLayout = new QHBoxLayout(date);
    dateLayout->setContentsMargins(0, 0, 0, 0);
    dateLayout->addWidget(new QLabel(QStringLiteral("Inserisci una data compresa tra:"), date));
    dateLayout->addWidget(EditDal);
    dateLayout->addWidget(new QLabel(QStringLiteral("e (facoltativo):"), date));
    dateLayout->addWidget(EditAl);
    date->setVisible(data_);
    layout->addWidget(date);

    auto* pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(BtnEsegui);
    layout->addLayout(pulsanti);

    const CriterioRicerca& ultima = grid.ultimaRicerca;
    EditRicerca->setText(ultima.testo);
    EditRicerca->selectAll();
    CheckUpper->setChecked(ultima.upper);
    switch (ultima.tipo) {
    case TipoRicerca::Contiene:
        TipoContiene->setChecked(true);
        break;
    case TipoRicerca::IniziaCon:
        (info.isNumeric() ? TipoMaggioreUguale : TipoIniziaCon)->setChecked(true);
        break;
    default:
        TipoMaggioreUguale->setChecked(true);
    }

    TimerRicerca->setSingleShot(true);
    TimerRicerca->setInterval(1000);
    connect(TimerRicerca, &QTimer::timeout, this, protetta(this, &TRKZRGridForm::esegui));
    connect(EditRicerca, &QLineEdit::textChanged, this, protetta(this, &TRKZRGridForm::testoCambiato));
    connect(EditDal, &QLineEdit::textChanged, this, protetta(this, &TRKZRGridForm::testoCambiato));
    connect(EditAl, &QLineEdit::textChanged, this, protetta(this, &TRKZRGridForm::testoCambiato));
    connect(BtnEsegui, &QPushButton::clicked, this, protetta(this, &TRKZRGridForm::esegui));
    connect(CheckGenerica, &QCheckBox::toggled, this, protetta(this, &TRKZRGridForm::aggiornaTitolo));
    aggiornaTitolo();
    (data_ ? static_cast<QWidget*>(EditDal) : EditRicerca)->setFocus();
}

void TRKZRGridForm::aggiornaTitolo()
{
    setWindowTitle(CheckGenerica->isChecked() ? QStringLiteral("Ricerca su TUTTI i campi")
                                              : QStringLiteral("Ricerca su ") + intestazione_);
}

void TRKZRGridForm::testoCambiato()
{
    if (grid_.impostazioni().abilitaTimerRic)
        TimerRicerca->start();
}

CriterioRicerca TRKZRGridForm::criterio() const
{
    CriterioRicerca criterio;
    criterio.testo = EditRicerca->text();
    criterio.tipo = TipoContiene->isChecked() ? TipoRicerca::Contiene
        : TipoIniziaCon->isChecked()          ? TipoRicerca::IniziaCon
                                              : TipoRicerca::MaggioreUguale;
    criterio.upper = CheckUpper->isChecked();
    criterio.ordine = OrdineCrescente->isChecked() ? OrdineRicerca::Crescente
        : OrdineDecrescente->isChecked()           ? OrdineRicerca::Decrescente
                                                   : OrdineRicerca::Nessuno;
    criterio.generica = CheckGenerica->isChecked();
    if (data_) {
        criterio.dal = dataCompleta(EditDal->text());
        criterio.al = dataCompleta(EditAl->text());
    }
    return criterio;
}

void TRKZRGridForm::esegui()
{
    TimerRicerca->stop();
    const CriterioRicerca richiesta = criterio();
    if (data_ && !richiesta.generica && !richiesta.dal.isValid())
        return;
    grid_.eseguiRicerca(colonna_, richiesta);
}

void TRKZRGridForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        esegui();
        accept();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        TimerRicerca->stop();
        grid_.AnnullaRicerca();
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}
