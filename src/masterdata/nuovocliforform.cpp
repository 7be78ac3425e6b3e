#include "masterdata/nuovocliforform.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "framework/azioneprotetta.h"
#include "framework/rigapulsanti.h"

#include "common/errors.h"
#include "db/dberror.h"
#include "session/messageservice.h"
#include "session/tabxform.h"

TNuovoCliForForm::TNuovoCliForForm(TDataModuleVartem& dataModule, TDataModuleVartem::Soggetto soggetto,
                                   bool offriPartitaIva, QWidget* parent)
    : QDialog(parent)
    , ButtonOk(new QPushButton(QStringLiteral("&Ok"), this))
    , ButtonCancel(new QPushButton(QStringLiteral("&Cancel"), this))
    , CheckNuovoDaPartitaIva(new QCheckBox(QStringLiteral("Nuovo da Partita IVA"), this))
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
    // The creation from a VAT number is offered only where that route exists.
    CheckNuovoDaPartitaIva->setVisible(false);
    Q_UNUSED(offriPartitaIva);
    layout->addWidget(CheckNuovoDaPartitaIva);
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

// Middle part of the stored setting names: for supplier range 1 the bounds are
// InizioRangeFornitori1 and FineRangeFornitori1. Changing these words would detach the ranges
// already configured.
QString TNuovoCliForForm::prefisso() const
{
    return soggetto_ == TDataModuleVartem::Soggetto::Cliente ? QStringLiteral("Clienti") : QStringLiteral("Fornitori");
}

bool TNuovoCliForForm::nuovoDaPartitaIva() const
{
    return CheckNuovoDaPartitaIva->isVisible() && CheckNuovoDaPartitaIva->isChecked();
}

int TNuovoCliForForm::rangeSelezionato() const
{
    // checkedId gives -1 when no button is checked; the maximum turns that into 0, no range.
    return std::max(0, group_->checkedId());
}

// The range must be 0 to 3. The button group is exclusive by default, so checking one button
// releases the one checked before.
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
    const QString defaultKey = soggetto_ == TDataModuleVartem::Soggetto::Cliente ? QStringLiteral("RangeDefaultCli")
                                                                                  : QStringLiteral("RangeDefaultFor");
    dataModule_.SettaValoreTabX(defaultKey, QString::number(range), true);
    accept();
}

namespace {

// Common to the three public functions that run the dialog. Both output arguments are set on
// either path, so after a cancel the caller does not find old values in them.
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

// Stops at the dialog, with no input box and no in-use check, so the caller receives the code as
// the dialog produced it.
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
    // The pointer may be null when the caller has no interest in it; otherwise it is written
    // before the first return and so is valid on every way out.
    if (daPartitaIva)
        *daPartitaIva = ok && sceltoDaPartitaIva;
    // This record is already stored under the code, so the in-use check further down would refuse
    // a creation that succeeded.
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
    // No value and blank text both count as giving up and end without a message.
    if (!codice || codice->trimmed().isEmpty())
        return {};
    const QString scelto = codice->trimmed();
    // The operator may have replaced the proposal, so the final text is what gets checked, against
    // the chosen kind. A clash returns the same empty string as giving up; only the warning tells
    // them apart.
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
