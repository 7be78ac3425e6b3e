#include "masterdata/windows/nuovocliforform.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "framework/core/azioneprotetta.h"
#include "framework/windows/rigapulsanti.h"

#include "common/errors.h"
#include "db/dberror.h"
#include "masterdata/core/nuovodapartitaiva.h"
#include "session/core/messageservice.h"
#include "session/core/tabxform.h"

TNuovoCliForForm::TNuovoCliForForm(TDataModuleVartem& dataModule, TDataModuleVartem::Soggetto soggetto,
                                   bool offriPartitaIva, QWidget* parent)
    : QDialog(parent)
    , ButtonOk(new QPushButton(QStringLiteral("&Ok"), this))
    , ButtonCancel(new QPushButton(QStringLiteral("&Cancel"), this))
    , CheckNuovoDaPartitaIva(new QCheckBox(QStringLiteral("Nuovo da Partita IVA"), this))
    , GroupPartitaIva(new QGroupBox(QStringLiteral(" Nuovo da Partita IVA"), this))
    , EditPartitaIva(new QLineEdit(GroupPartitaIva))
    , BtnVerificaEsistenza(new QPushButton(QStringLiteral("Verifica esistenza P.I."), GroupPartitaIva))
    , CheckForzaNuovo(new QCheckBox(QStringLiteral("Forza nuovo ins. cli. anche se esiste già"), GroupPartitaIva))
    , BtnParametri(new QPushButton(QStringLiteral("Parametri"), GroupPartitaIva))
    , BtnAiuto(new QPushButton(QStringLiteral("?"), GroupPartitaIva))
    , dataModule_(dataModule)
    , soggetto_(soggetto)
    , group_(new QButtonGroup(this))
{
    setWindowTitle(QStringLiteral("Nuovo"));
    auto* layout = new QVBoxLayout(this);
    auto* box = new QGroupBox(QStringLiteral(" Criterio di autocomposizione codice "), this);
    auto* boxLayout = new QVBoxLayout(box);
    for (int range = 0; range <= 3; ++range) {
        QString caption = QStringLiteral("Nessun range");
        if (range > 0) {
            caption = dataModule_.ValoreTabX(QStringLiteral("NomeRange") + prefisso() + QString::number(range), false);
            if (caption.isEmpty())
                caption = QStringLiteral("Range %1").arg(range);
        }
        ranges_[range] = new QRadioButton(caption, box);
        group_->addButton(ranges_[range], range);
        boxLayout->addWidget(ranges_[range]);
    }
    layout->addWidget(box);
    // the creation from a VAT number is offered by the customer window's New
    CheckNuovoDaPartitaIva->setVisible(offriPartitaIva);
    layout->addWidget(CheckNuovoDaPartitaIva);
    EditPartitaIva->setMaxLength(11);
    auto* gruppo = new QGridLayout(GroupPartitaIva);
    gruppo->addWidget(new QLabel(QStringLiteral("P.I.:"), GroupPartitaIva), 0, 0);
    gruppo->addWidget(EditPartitaIva, 0, 1);
    gruppo->addWidget(BtnVerificaEsistenza, 0, 2);
    gruppo->addWidget(CheckForzaNuovo, 1, 0, 1, 3);
    auto* servizio = new QHBoxLayout;
    servizio->addStretch();
    servizio->addWidget(BtnParametri);
    servizio->addWidget(BtnAiuto);
    gruppo->addLayout(servizio, 2, 0, 1, 3);
    GroupPartitaIva->setVisible(false);
    layout->addWidget(GroupPartitaIva);
    connect(CheckNuovoDaPartitaIva, &QCheckBox::toggled, GroupPartitaIva, &QWidget::setVisible);
    connect(BtnVerificaEsistenza, &QPushButton::clicked, this, protetta(this, &TNuovoCliForForm::verificaEsistenza));
    connect(BtnParametri, &QPushButton::clicked, this, protetta(this, [this] {
        TNuovoDaPIParamForm parametri(dataModule_, this);
        parametri.exec();
    }));
    connect(BtnAiuto, &QPushButton::clicked, this, protetta(this, [this] {
        dataModule_.sessione().messages().information(
            QStringLiteral("La funzione NUOVO DA PARTITA IVA funziona attraverso un servizio web che fornisce i dati di un soggetto a "
                           "partire dalla partita iva.\r"
                           "Il servizio predefinito è quello gratuito della Commissione europea (VIES); in alternativa un servizio "
                           "a pagamento di informazioni sulle aziende (per esempio openapi.it) con la sua chiave OpenAPI.\r"
                           "Il collegamento viene attuato dal ns. programma Sentor.exe"));
    }));
    layout->addLayout(rigaPulsanti({ButtonOk, ButtonCancel}));
    connect(ButtonOk, &QPushButton::clicked, this, protetta(this, &TNuovoCliForForm::ButtonOkClick));
    connect(ButtonCancel, &QPushButton::clicked, this, protetta(this, &QDialog::reject));

    const QString defaultKey = soggetto_ == TDataModuleVartem::Soggetto::Cliente ? QStringLiteral("RangeDefaultCli")
                                                                                  : QStringLiteral("RangeDefaultFor");
    qint64 selected = 0;
    if (!leggiIntero(dataModule_.ValoreTabX(defaultKey, true), selected) || selected < 0 || selected > 3)
        selected = 0;
    selezionaRange(static_cast<int>(selected));
}

QString TNuovoCliForForm::prefisso() const
{
    return soggetto_ == TDataModuleVartem::Soggetto::Cliente ? QStringLiteral("Clienti") : QStringLiteral("Fornitori");
}

bool TNuovoCliForForm::nuovoDaPartitaIva() const
{
    return !CheckNuovoDaPartitaIva->isHidden() && CheckNuovoDaPartitaIva->isChecked();
}

int TNuovoCliForForm::rangeSelezionato() const
{
    return std::max(0, group_->checkedId());
}

void TNuovoCliForForm::selezionaRange(int range)
{
    ranges_[range]->setChecked(true);
}

void TNuovoCliForForm::ButtonOkClick()
{
    MessageService& messages = dataModule_.sessione().messages();
    const int range = rangeSelezionato();
    if (range > 0) {
        const QString number = QString::number(range);
        if (dataModule_.ValoreTabX(QStringLiteral("InizioRange") + prefisso() + number, false).isEmpty()
            || dataModule_.ValoreTabX(QStringLiteral("FineRange") + prefisso() + number, false).isEmpty()) {
            messages.warning(QStringLiteral("Attenzione\rIl Range %1 non è configurato correttamente").arg(range));
            return;
        }
    }
    try {
        codice_ = dataModule_.NuovoCodiceTipo(soggetto_, range);
    } catch (const ErroreConversione& error) {
        messages.error(error.message());
        return;
    } catch (const db::DbError& error) {
        messages.error(QStringLiteral("Errore interno: ") + error.message());
        return;
    }
    if (codice_.isEmpty()) {
        messages.warning(QStringLiteral("Operazione fallita (impossibile determinare il nuovo codice)"));
        return;
    }
    if (nuovoDaPartitaIva()) {
        NuovoDaPartitaIva creazione(dataModule_.sessione(), soggetto_ == TDataModuleVartem::Soggetto::Fornitore);
        const NuovoDaPartitaIva::Esito esito = creazione.crea(EditPartitaIva->text().trimmed(), codice_, CheckForzaNuovo->isChecked());
        if (!esito.riuscito()) {
            if (esito.gravita == NuovoDaPartitaIva::Gravita::Errore)
                messages.error(esito.testo);
            else
                messages.warning(esito.testo);
            return;
        }
    }
    const QString defaultKey = soggetto_ == TDataModuleVartem::Soggetto::Cliente ? QStringLiteral("RangeDefaultCli")
                                                                                  : QStringLiteral("RangeDefaultFor");
    dataModule_.SettaValoreTabX(defaultKey, QString::number(range), true);
    accept();
}

void TNuovoCliForForm::verificaEsistenza()
{
    NuovoDaPartitaIva creazione(dataModule_.sessione(), soggetto_ == TDataModuleVartem::Soggetto::Fornitore);
    const NuovoDaPartitaIva::Esito esito = creazione.verifica(EditPartitaIva->text().trimmed());
    MessageService& messages = dataModule_.sessione().messages();
    if (esito.riuscito())
        messages.information(QStringLiteral("Partita IVA non presente in anagrafica"));
    else
        messages.warning(esito.testo);
}

TNuovoDaPIParamForm::TNuovoDaPIParamForm(TDataModuleVartem& dataModule, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , EditChiave(new QLineEdit(this))
    , BtnOk(new QPushButton(QStringLiteral("&Ok"), this))
    , BtnCancel(new QPushButton(QStringLiteral("&Cancel"), this))
    , dataModule_(dataModule)
{
    setWindowTitle(QStringLiteral("Parametri Nuovo da Partita IVA"));
    // a secret: never shown in the clear
    EditChiave->setEchoMode(QLineEdit::Password);
    EditChiave->setText(dataModule_.ValoreTabX(QStringLiteral("ChiaveOpenAPI"), false));
    EditChiave->setMinimumWidth(360);
    auto* layout = new QVBoxLayout(this);
    auto* campi = new QFormLayout;
    campi->addRow(QStringLiteral("Chiave OpenAPI:"), EditChiave);
    layout->addLayout(campi);
    layout->addLayout(rigaPulsanti({BtnOk, BtnCancel}));
    connect(BtnOk, &QPushButton::clicked, this, protetta(this, &TNuovoDaPIParamForm::ok));
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TNuovoDaPIParamForm::ok()
{
    if (!dataModule_.SettaValoreTabX(QStringLiteral("ChiaveOpenAPI"), EditChiave->text().trimmed(), false)) {
        // the message names the setting, never the token itself
        dataModule_.sessione().messages().error(QStringLiteral("Salvataggio fallito:\rFallito salvataggio parametro \"%1\"")
                                                    .arg(QStringLiteral("ChiaveOpenAPI")));
        return;
    }
    accept();
}

namespace {

bool askNewCode(TDataModuleVartem& dataModule, TDataModuleVartem::Soggetto soggetto, bool offriPartitaIva,
                bool& sceltoDaPartitaIva, QString& codice, QWidget* parent)
{
    TNuovoCliForForm dialog(dataModule, soggetto, offriPartitaIva, parent);
    if (dialog.exec() != QDialog::Accepted) {
        codice.clear();
        sceltoDaPartitaIva = false;
        return false;
    }
    codice = dialog.codice();
    sceltoDaPartitaIva = dialog.nuovoDaPartitaIva();
    return true;
}

} // namespace

bool ChiediNuovoCodiceCliente(TDataModuleVartem& dataModule, bool offriPartitaIva, bool& sceltoDaPartitaIva,
                              QString& codice, QWidget* parent)
{
    return askNewCode(dataModule, TDataModuleVartem::Soggetto::Cliente, offriPartitaIva, sceltoDaPartitaIva, codice, parent);
}

bool ChiediNuovoCodiceFornitore(TDataModuleVartem& dataModule, bool offriPartitaIva, bool& sceltoDaPartitaIva,
                                QString& codice, QWidget* parent)
{
    return askNewCode(dataModule, TDataModuleVartem::Soggetto::Fornitore, offriPartitaIva, sceltoDaPartitaIva, codice, parent);
}

QString ChiediCodiceNuovoSoggetto(TDataModuleVartem& dataModule, TDataModuleVartem::Soggetto soggetto, bool offriPartitaIva,
                                  bool fermaSeAnnullato, bool* daPartitaIva, QWidget* parent)
{
    bool sceltoDaPartitaIva = false;
    QString proposto;
    const bool ok = askNewCode(dataModule, soggetto, offriPartitaIva, sceltoDaPartitaIva, proposto, parent);
    if (daPartitaIva)
        *daPartitaIva = ok && sceltoDaPartitaIva;
    if (ok && sceltoDaPartitaIva)
        return proposto;
    if (!ok) {
        if (fermaSeAnnullato)
            return {};
        proposto.clear();
    }
    const bool cliente = soggetto == TDataModuleVartem::Soggetto::Cliente;
    MessageService& messages = dataModule.sessione().messages();
    const std::optional<QString> codice =
        messages.inputBox(cliente ? QStringLiteral("Nuovo cliente") : QStringLiteral("Nuovo fornitore"), QStringLiteral("Codice"), proposto);
    if (!codice || codice->trimmed().isEmpty())
        return {};
    const QString scelto = codice->trimmed();
    if (cliente ? dataModule.CodiceClienteGiaInUso(scelto) : dataModule.CodiceFornitoreGiaInUso(scelto)) {
        messages.warning(QStringLiteral("Attenzione: il codice inserito è già in uso"));
        return {};
    }
    return scelto;
}

QString CopiaValoreDaClipboard(const QString& tag)
{
    return TDataModuleVartem::ValoreTag(QGuiApplication::clipboard()->text(), tag);
}
