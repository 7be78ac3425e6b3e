#include "framework/windows/stkzrgridform.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "common/errors.h"
#include "framework/core/azioneprotetta.h"
#include "framework/core/colonnestampa.h"
#include "framework/windows/kzrgrid.h"
#include "framework/windows/modellogriglia.h"
#include "print/pyrel.h"
#include "print/richiestastampagriglia.h"
#include "session/core/messageservice.h"

TStKZRGridForm::TStKZRGridForm(TKZRGrid& grid, QWidget* parent)
    : QDialog(parent)
    , EditIntestazione1(new QLineEdit(this))
    , EditIntestazione2(new QLineEdit(this))
    , AllineaSinistra(new QRadioButton(QStringLiteral("A sinistra"), this))
    , AllineaCentrale(new QRadioButton(QStringLiteral("Centrale"), this))
    , Verticale(new QRadioButton(QStringLiteral("Verticale"), this))
    , Orizzontale(new QRadioButton(QStringLiteral("Orizzontale"), this))
    , CheckNumerazione(new QCheckBox(QStringLiteral("Esponi numerazione pagine"), this))
    , CheckTronca(new QCheckBox(QStringLiteral("Tronca testi che eccedono i bordi in griglia"), this))
    , CheckForzaUltima(new QCheckBox(QStringLiteral("Forza esposizione ultima colonna"), this))
    , ComboCarattere(new QComboBox(this))
    , BtnAnteprima(new QPushButton(QStringLiteral("Anteprima"), this))
    , BtnChiudi(new QPushButton(QStringLiteral("Chiudi"), this))
    , grid_(grid)
{
    setWindowTitle(QStringLiteral("Stampa ") + grid.NomeTabella);
    auto* layout = new QVBoxLayout(this);
    auto* intestazioni = new QGridLayout;
    intestazioni->addWidget(new QLabel(QStringLiteral("Intestazione riga 1"), this), 0, 0);
    intestazioni->addWidget(EditIntestazione1, 0, 1);
    intestazioni->addWidget(new QLabel(QStringLiteral("Intestazione riga 2"), this), 1, 0);
    intestazioni->addWidget(EditIntestazione2, 1, 1);
    layout->addLayout(intestazioni);
    EditIntestazione1->setText(grid.NomeDitta);

    auto* allineamento = new QGroupBox(QStringLiteral("Allineamento intestazione"), this);
    auto* allineamentoLayout = new QHBoxLayout(allineamento);
    allineamentoLayout->addWidget(AllineaSinistra);
    allineamentoLayout->addWidget(AllineaCentrale);
    AllineaSinistra->setChecked(true);
    layout->addWidget(allineamento);

    auto* orientamento = new QGroupBox(QStringLiteral("Orientamento pagina"), this);
    auto* orientamentoLayout = new QHBoxLayout(orientamento);
    orientamentoLayout->addWidget(Verticale);
    orientamentoLayout->addWidget(Orizzontale);
    Verticale->setChecked(true);
    layout->addWidget(orientamento);

    CheckNumerazione->setChecked(true);
    CheckTronca->setChecked(true);
    layout->addWidget(CheckNumerazione);
    layout->addWidget(CheckTronca);
    layout->addWidget(CheckForzaUltima);
    auto* carattere = new QHBoxLayout;
    carattere->addWidget(new QLabel(QStringLiteral("Carattere dati (Arial)"), this));
    ComboCarattere->addItems({QStringLiteral("6"), QStringLiteral("8"), QStringLiteral("10"), QStringLiteral("12")});
    ComboCarattere->setCurrentText(QStringLiteral("10"));
    carattere->addWidget(ComboCarattere);
    carattere->addStretch();
    layout->addLayout(carattere);

    auto* pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(BtnAnteprima);
    pulsanti->addWidget(BtnChiudi);
    layout->addLayout(pulsanti);

    BtnAnteprima->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(BtnAnteprima, &QPushButton::clicked, this, protetta(this, [this] { stampa(false); }));
    connect(BtnAnteprima, &QWidget::customContextMenuRequested, this, protetta(this, [this](const QPoint& punto) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("Apri editazione report (assistenza tecnica)"), this, [this] { stampa(true); });
        menu.exec(BtnAnteprima->mapToGlobal(punto));
    }));
    connect(BtnChiudi, &QPushButton::clicked, this, protetta(this, &QDialog::reject));
}

LayoutReport TStKZRGridForm::layout() const
{
    LayoutReport report;
    report.titolo = QStringLiteral("Stampa ") + grid_.NomeTabella;
    report.orizzontale = Orizzontale->isChecked();
    report.intestazione1 = EditIntestazione1->text();
    report.intestazione2 = EditIntestazione2->text();
    report.intestazioniCentrate = AllineaCentrale->isChecked();
    report.numerazione = CheckNumerazione->isChecked();
    report.tronca = CheckTronca->isChecked();
    report.carattere = ComboCarattere->currentText().toInt();
    const auto aspetto = grid_.aspettoCorrente();
    for (const ColonnaStampa& colonna : colonnestampa::scegli(aspetto, report.orizzontale, CheckForzaUltima->isChecked())) {
        ColonnaReport colonnaReport;
        colonnaReport.campo = colonna.campo;
        colonnaReport.millimetri = colonna.millimetri;
        colonnaReport.intestazione = colonna.intestazione;
        const int logico = grid_.modello().colonna(colonna.campo);
        colonnaReport.allineaDestra = logico >= 0 && grid_.modello().colonne()[static_cast<size_t>(logico)].isNumeric();
        report.colonne.push_back(colonnaReport);
    }
    return report;
}

QString TStKZRGridForm::cartellaReport() const
{
    const QString bin = grid_.BinDir.isEmpty() ? QCoreApplication::applicationDirPath() : grid_.BinDir;
    return QDir(bin).filePath(QStringLiteral("report"));
}

void TStKZRGridForm::stampa(bool editaReport)
{
    MessageService& messages = MessageService::current();
    grid_.SalvaAspetto();
    QDir().mkpath(cartellaReport());
    const QString percorso = QDir(cartellaReport()).filePath(
        QStringLiteral("StKZRGrid_") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz"))
        + QStringLiteral(".LST"));
    QFile::remove(percorso);
    try {
        layout().scrivi(percorso);
        RichiestaStampaGriglia richiesta;
        richiesta.sql = grid_.istruzioneCorrente().testo();
        richiesta.nomeReport = percorso;
        richiesta.titolo = QStringLiteral("Stampa ") + grid_.NomeTabella;
        richiesta.editaReport = editaReport;
        pyrel::stampaGriglia(grid_.Utente, richiesta.testo());
    } catch (const ErroreOperazione& error) {
        messages.error(QStringLiteral("Errore nell'accesso alla DLL Pyrel:\r") + error.message());
    } catch (const std::exception& error) {
        messages.error(QStringLiteral("Errore nell'accesso alla DLL Pyrel:\r") + QString::fromUtf8(error.what()));
    }
    QFile::remove(percorso);
}
