#include "accounts/generacontiform.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "accounts/contabilitalocale.h"
#include "accounts/infoelabform.h"
#include "db/query.h"
#include "db/transaction.h"
#include "framework/core/azioneprotetta.h"
#include "masterdata/core/datamodulevartem.h"
#include "session/core/messageservice.h"
#include "session/core/tabxform.h"

namespace {

// The position in this list becomes the radio button's id and is later cast to
// GeneraConti::Opzione, so the texts must follow the enum's order: index 2, for instance, is
// Verifica.
QStringList testiOpzioni(const QString& singolare, const QString& plurale)
{
    return {QStringLiteral("Genera tutti sovrascrivendo conti esistenti"),
            QStringLiteral("Genera dove manca conto in %1 e segnala se conto esiste già in PCONTI").arg(singolare),
            QStringLiteral("Controlla esistenza in PCONTI di tutti i conti %1, genera conto in PCONTI quando manca").arg(plurale),
            QStringLiteral("Genera conti che mancano / controlla esistenza conti assegnati")};
}

} // namespace

TGeneraContiForm::TGeneraContiForm(TDataModuleVartem& dataModule, QWidget* parent)
    : TFinestraModulo(dataModule.sessione(), TDataModuleVartem::CodiceProgetto,
                      TDataModuleVartem::Situazione::FinestraGeneraConti, QStringLiteral("Generazione conti clienti e fornitori"),
                      parent)
    , ComboMastroContoClienti(new QComboBox(this))
    , ComboMastroContoFornitori(new QComboBox(this))
    , OpzioniClienti(new QButtonGroup(this))
    , OpzioniFornitori(new QButtonGroup(this))
    , BtnGeneraClienti(new QPushButton(QStringLiteral("Genera &1"), this))
    , BtnGeneraFornitori(new QPushButton(QStringLiteral("Genera &2"), this))
    , MemoRiepilogo(new QPlainTextEdit(this))
    , BtnChiudi(new QPushButton(QStringLiteral("&Chiudi"), this))
    , InfoElab(new TInfoElabForm(dataModule.sessione().messages(), this))
    , dataModule_(dataModule)
{
    MemoRiepilogo->setReadOnly(true);
    auto* layout = new QVBoxLayout(this);
    auto* gruppi = new QHBoxLayout;
    gruppi->addWidget(gruppo(GeneraConti::Soggetti::Clienti));
    gruppi->addWidget(gruppo(GeneraConti::Soggetti::Fornitori));
    layout->addLayout(gruppi);
    layout->addWidget(new QLabel(QStringLiteral("Riepilogo:"), this));
    layout->addWidget(MemoRiepilogo);
    auto* chiusura = new QHBoxLayout;
    chiusura->addStretch();
    chiusura->addWidget(BtnChiudi);
    layout->addLayout(chiusura);
    resize(900, 520);

    connect(BtnGeneraClienti, &QPushButton::clicked, this, protetta(this, [this] { genera(GeneraConti::Soggetti::Clienti); }));
    connect(BtnGeneraFornitori, &QPushButton::clicked, this, protetta(this, [this] { genera(GeneraConti::Soggetti::Fornitori); }));
    connect(BtnChiudi, &QPushButton::clicked, this, protetta(this, &QWidget::close));

    const bool archivio = contabilita_locale::contabilitaNellArchivio(dataModule.sessione());
    if (archivio) {
        caricaMastri(ComboMastroContoClienti, TDataModuleVartem::Soggetto::Cliente);
        caricaMastri(ComboMastroContoFornitori, TDataModuleVartem::Soggetto::Fornitore);
    } else {
        // The older chart of accounts in the work folder is not kept here.
        for (QPushButton* pulsante : {BtnGeneraClienti, BtnGeneraFornitori})
            pulsante->setEnabled(false);
        MemoRiepilogo->setPlainText(QStringLiteral(
            "Il piano dei conti nelle tabelle della cartella di lavoro non è disponibile: impostare \"ModoContabScad\" a 1 "
            "per generare i conti nell'archivio."));
    }
}

TGeneraContiForm::~TGeneraContiForm() = default;

// Builds one side's box around widgets the form has already created. Adding them to the grid moves
// them under the box, which the form owns in turn.
QWidget* TGeneraContiForm::gruppo(GeneraConti::Soggetti soggetti)
{
    const bool clienti = soggetti == GeneraConti::Soggetti::Clienti;
    auto* box = new QGroupBox(clienti ? QStringLiteral(" Conti clienti ") : QStringLiteral(" Conti fornitori "), this);
    auto* griglia = new QGridLayout(box);
    griglia->addWidget(new QLabel(QStringLiteral("Mastro e Conto"), box), 0, 0);
    QComboBox* combo = clienti ? ComboMastroContoClienti : ComboMastroContoFornitori;
    combo->setMinimumWidth(260);
    griglia->addWidget(combo, 0, 1);
    griglia->addWidget(new QLabel(QStringLiteral("Natura"), box), 1, 0);
    // Display only: the value written to the accounts comes from testiDi in generaconti.cpp, so
    // the two must be changed together.
    auto* natura = new QLineEdit(clienti ? QStringLiteral("PA") : QStringLiteral("PP"), box);
    natura->setReadOnly(true);
    natura->setMaximumWidth(40);
    griglia->addWidget(natura, 1, 1, Qt::AlignLeft);
    auto* opzioni = new QGroupBox(QStringLiteral(" Opzioni "), box);
    auto* opzioniLayout = new QVBoxLayout(opzioni);
    QButtonGroup* gruppoOpzioni = clienti ? OpzioniClienti : OpzioniFornitori;
    const QStringList testi = clienti ? testiOpzioni(QStringLiteral("cliente"), QStringLiteral("clienti"))
                                      : testiOpzioni(QStringLiteral("fornitore"), QStringLiteral("fornitori"));
    for (int i = 0; i < testi.size(); ++i) {
        auto* radio = new QRadioButton(testi[i], opzioni);
        // The first option starts checked and a button group is exclusive by default, so checkedId
        // gives 0 to 3 and not the -1 that stands for no choice.
        radio->setChecked(i == 0);
        gruppoOpzioni->addButton(radio, i);
        opzioniLayout->addWidget(radio);
    }
    griglia->addWidget(opzioni, 2, 0, 1, 2);
    griglia->addWidget(clienti ? BtnGeneraClienti : BtnGeneraFornitori, 3, 1, Qt::AlignRight);
    return box;
}

void TGeneraContiForm::caricaMastri(QComboBox* combo, TDataModuleVartem::Soggetto soggetto)
{
    // The empty first entry is what the combo shows at the start, so the user has to make a
    // choice; genera refuses the empty one.
    combo->addItem(QString());
    for (const TDataModuleVartem::MastroEConto& mastro : dataModule_.MastriEConti(soggetto))
        combo->addItem(mastro.testo);
}

// Answers false for an empty choice, a refused question or a run that did not complete. The first
// two return before the memo is cleared, so the previous summary stays in view.
bool TGeneraContiForm::genera(GeneraConti::Soggetti soggetti)
{
    MessageService& messages = sessione().messages();
    const bool clienti = soggetti == GeneraConti::Soggetti::Clienti;
    QComboBox* combo = clienti ? ComboMastroContoClienti : ComboMastroContoFornitori;
    if (combo->currentText().trimmed().isEmpty()) {
        messages.warning(QStringLiteral("Specificare un Mastro e Conto"));
        combo->setFocus();
        return false;
    }
    if (!messages.askYesNo(QStringLiteral("Avviare l'elaborazione?")))
        return false;
    MemoRiepilogo->clear();
    GeneraConti::Avanzamento avanzamento;
    // The callbacks pass straight on to InfoElab. The false that its record gives after a
    // confirmed "Annulla" is what makes the run stop and roll back.
    avanzamento.inizio = [this](const QString& titolo) { InfoElab->inizio(titolo); };
    avanzamento.record = [this](int i, int n, const QString& etichetta) { return InfoElab->record(i, n, etichetta); };
    GeneraConti genera(sessione().IBDatabase1(), messages);
    const auto opzione = static_cast<GeneraConti::Opzione>((clienti ? OpzioniClienti : OpzioniFornitori)->checkedId());
    // Returns only when the whole job is over. The windows still react in the meantime because
    // InfoElab->record handles the pending events at each person.
    const bool riuscita = genera.esegui(soggetti, combo->currentText(), opzione, avanzamento);
    InfoElab->hide();
    // Shown for failed and cancelled runs too, since the last lines tell how they ended. If no
    // pass found anybody, the summary is empty and so is the memo.
    MemoRiepilogo->setPlainText(genera.riepilogo().join(QLatin1Char('\n')));
    // A failure or an empty selection has already shown its own message from GeneraConti; a
    // cancelled run speaks only through the summary.
    if (riuscita)
        messages.information(QStringLiteral("Elaborazione completata"));
    return riuscita;
}

// InfoElab is a window of its own, so it is hidden explicitly before the base class handles the
// event.
void TGeneraContiForm::closeEvent(QCloseEvent* event)
{
    InfoElab->hide();
    TFinestraModulo::closeEvent(event);
}
