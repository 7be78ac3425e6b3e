#include "accounting/windows/stpartform.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>

#include "accounting/core/datamodulecontabf.h"
#include "accounting/core/mostrapartitario.h"
#include "accounting/core/registrazione.h"
#include "accounting/windows/stampapartitario.h"
#include "framework/core/azioneprotetta.h"
#include "framework/windows/rigapulsanti.h"
#include "session/core/messageservice.h"
#include "session/core/tabxform.h"

namespace {

QGroupBox* gruppo(QWidget* padre, const QString& titolo, QButtonGroup* pulsanti, const QStringList& voci)
{
    auto* box = new QGroupBox(titolo, padre);
    auto* layout = new QVBoxLayout(box);
    for (int i = 0; i < voci.size(); ++i) {
        auto* voce = new QRadioButton(voci[i], box);
        pulsanti->addButton(voce, i);
        layout->addWidget(voce);
    }
    return box;
}

int scelta(TTabXForm& sessione, const char* nome, int predefinita)
{
    bool ok = false;
    const int valore = sessione.ValoreTabX(QString::fromLatin1(nome), true).trimmed().toInt(&ok);
    return ok && valore >= 0 && valore <= 2 ? valore : predefinita;
}

} // namespace

TStPartForm::TStPartForm(QWidget* owner, const TPartitario& partitario, TDataModuleContabF& contabilita)
    : QDialog(owner)
    , TipoReport(new QButtonGroup(this))
    , TipoNumero(new QButtonGroup(this))
    , CheckSaldoProgressivo(new QCheckBox(QStringLiteral("Riporta saldo progressivo"), this))
    , BtnVisualizza(new QPushButton(QStringLiteral("&Visualizza"), this))
    , BtnStampa(new QPushButton(QStringLiteral("&Stampa"), this))
    , BtnEditaReport(new QPushButton(QStringLiteral("&Edita report"), this))
    , BtnIntestazioni(new QPushButton(QStringLiteral("Pers. Intestaz."), this))
    , BtnExport(new QPushButton(QStringLiteral("Export Excel"), this))
    , BtnChiudi(new QPushButton(QStringLiteral("&Chiudi"), this))
    , partitario_(partitario)
    , contabilita_(contabilita)
{
    TTabXForm& sessione = contabilita.sessione();
    setWindowTitle(QStringLiteral("Stampa partitario") + sessione.captionSuffix());
    auto* layout = new QVBoxLayout(this);
    auto* scelte = new QHBoxLayout;
    scelte->addWidget(gruppo(this, QStringLiteral("Tipo report"), TipoReport,
                             {QStringLiteral("Report 1: causale/descr.suppl."), QStringLiteral("Report 2: descr. operazione"),
                              QStringLiteral("Report 3: clienti/fornitori")}));
    QGroupBox* numeri = gruppo(this, QStringLiteral("Tipo numero"), TipoNumero,
                               {QStringLiteral("N = Codice Interno Registraz."), QStringLiteral("N = Numero Registrazione"),
                                QStringLiteral("N = Nessun numero")});
    scelte->addWidget(numeri);
    layout->addLayout(scelte);
    layout->addWidget(CheckSaldoProgressivo);
    layout->addLayout(rigaPulsanti({BtnVisualizza, BtnStampa, BtnEditaReport, BtnIntestazioni, BtnExport, BtnChiudi}));
    TipoReport->button(scelta(sessione, "StPart_TipoReport", 0))->setChecked(true);
    // a bookkeeper reads registration numbers, not the archive's keys
    TipoNumero->button(scelta(sessione, "StPart_TipoNumero", 1))->setChecked(true);
    CheckSaldoProgressivo->setChecked(sessione.ValoreTabX(QStringLiteral("StPart_SaldoProgressivo"), true).trimmed() != QLatin1String("0"));
    auto numeriAttivi = [this, numeri] { numeri->setEnabled(TipoReport->checkedId() != 2); };
    numeriAttivi();
    connect(TipoReport, &QButtonGroup::idClicked, this, numeriAttivi);

    auto stampa = [this](bool (TStampaPartitario::*azione)(const TPartitario&)) {
        return protetta(this, [this, azione] {
            if (!LeggiOpzioni())
                return;
            TStampaPartitario st(this, contabilita_);
            st.TipoReport = TipoReport->checkedId();
            st.TipoNumero = TipoNumero->checkedId();
            st.SaldoProgressivo = CheckSaldoProgressivo->isChecked();
            st.DataInizio = dataInizio_;
            st.DataFine = dataFine_;
            (st.*azione)(partitario_);
        });
    };
    connect(BtnVisualizza, &QPushButton::clicked, this, stampa(&TStampaPartitario::Anteprima));
    connect(BtnStampa, &QPushButton::clicked, this, stampa(&TStampaPartitario::Stampa));
    connect(BtnEditaReport, &QPushButton::clicked, this, stampa(&TStampaPartitario::EditaReport));
    connect(BtnIntestazioni, &QPushButton::clicked, this, protetta(this, [this] {
        TIntStmpForm intestazioni(this, 5, contabilita_);
        intestazioni.exec();
    }));
    connect(BtnExport, &QPushButton::clicked, this, protetta(this, [this] { esporta(); }));
    connect(BtnChiudi, &QPushButton::clicked, this, &QDialog::reject);
}

TStPartForm::~TStPartForm()
{
    TTabXForm& sessione = contabilita_.sessione();
    sessione.SettaValoreTabX(QStringLiteral("StPart_TipoReport"), QString::number(TipoReport->checkedId()), true);
    sessione.SettaValoreTabX(QStringLiteral("StPart_TipoNumero"), QString::number(TipoNumero->checkedId()), true);
    sessione.SettaValoreTabX(QStringLiteral("StPart_SaldoProgressivo"), CheckSaldoProgressivo->isChecked() ? QStringLiteral("1") : QStringLiteral("0"),
                             true);
}

bool TStPartForm::LeggiOpzioni()
{
    if (TipoReport->checkedId() == 2 && partitario_.TipoCliFor == 2) {
        if (!contabilita_.sessione().messages().askYesNo(QStringLiteral("Attenzione: il conto \"%1\" non appartiene ad un cliente o ad un "
                                                                        "fornitore.\rEffettuare la stampa con Tipo Report 1 causale/descr.suppl.?")
                                                             .arg(partitario_.Conto)))
            return false;
        TipoReport->button(0)->setChecked(true);
    }
    return true;
}

QString TStPartForm::esporta()
{
    MessageService& messaggi = contabilita_.sessione().messages();
    const QString contenuto = QStringLiteral("STPARTITARIO");
    // without the user's paths the workbook goes to the documents folder
    // and opens with the desktop's program for .xlsx
    const bool configurato = contabilita_.PercorsoProgrammaIndicato(true, 1, contenuto);
    QString nome;
    if (!configurato) {
        const QString documenti = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (documenti.isEmpty() || !QDir().mkpath(documenti)) {
            messaggi.warning(QStringLiteral("Cartella Documenti non disponibile: indicare il file nella pagina \"Percorsi programmi\" "
                                            "delle Inizializzazioni"));
            return {};
        }
        nome = QDir(documenti).filePath(QStringLiteral("Partitario %1.xlsx").arg(partitario_.Conto.trimmed()));
    } else if (!contabilita_.CaricaNomeFileExport(true, 1, nome, contenuto) || nome.isEmpty()) {
        return {};
    }
    // a real workbook carries the extension that opens it as one
    const QFileInfo base(nome);
    const QString radice = base.dir().filePath(base.completeBaseName());
    const QString xlsx = radice + QStringLiteral(".xlsx");
    const QString csv = radice + QStringLiteral(".csv");
    EsportazioneCsvPartitario esportazione(csv);
    bool scritto = esportazione.apri();
    if (scritto) {
        for (const TPartitario_Riga& riga : partitario_.Righe)
            esportazione.riga(riga);
        scritto = esportazione.chiudi();
    }
    if (!scritto) {
        messaggi.warning(QStringLiteral("Impossibile accedere al file \"%1\" in scrittura").arg(csv));
        return {};
    }
    const QString problema = EsportazioneCsvPartitario::convertiInFoglio(csv, xlsx);
    if (!problema.isEmpty()) {
        messaggi.error(problema);
        return {};
    }
    if (configurato && contabilita_.FileDaAprireDopoExport(true, 1, contenuto)) {
        contabilita_.ApriFile(true, 1, contenuto);
        return xlsx;
    }
    if (!configurato)
        QDesktopServices::openUrl(QUrl::fromLocalFile(xlsx));
    messaggi.information(QStringLiteral("File \"%1\" esportato").arg(xlsx));
    return xlsx;
}

TIntStmpForm::TIntStmpForm(QWidget* owner, int tipo, TDataModuleContabF& contabilita)
    : QDialog(owner)
    , EditRiga1(new QLineEdit(this))
    , EditRiga2(new QLineEdit(this))
    , BtnOk(new QPushButton(QStringLiteral("Ok"), this))
    , BtnCancel(new QPushButton(QStringLiteral("Cancel"), this))
    , tipo_(tipo)
    , contabilita_(contabilita)
{
    setWindowTitle(QStringLiteral("Intestazioni stampa (") + codici::TipoIntestazioneStampaToStr(tipo) + u')' +
                   contabilita.sessione().captionSuffix());
    for (QLineEdit* riga : {EditRiga1, EditRiga2}) {
        riga->setMaxLength(120);
        riga->setMinimumWidth(520);
    }
    QString riga1;
    QString riga2;
    contabilita.LeggiIntestazioneStampa(tipo, riga1, riga2);
    EditRiga1->setText(riga1);
    EditRiga2->setText(riga2);
    auto* layout = new QVBoxLayout(this);
    auto* righe = new QFormLayout;
    righe->addRow(QStringLiteral("Riga 1:"), EditRiga1);
    righe->addRow(QStringLiteral("Riga 2:"), EditRiga2);
    layout->addLayout(righe);
    layout->addLayout(rigaPulsanti({BtnOk, BtnCancel}));
    connect(BtnOk, &QPushButton::clicked, this, protetta(this, &TIntStmpForm::ok));
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TIntStmpForm::ok()
{
    QString errore;
    if (!contabilita_.ScriviIntestazioneStampa(EditRiga1->text(), EditRiga2->text(), tipo_, errore)) {
        contabilita_.sessione().messages().error(QStringLiteral("Errore durante il salvataggio dei dati:\r") + errore);
        return;
    }
    accept();
}
