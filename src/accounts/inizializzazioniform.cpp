#include "accounts/inizializzazioniform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "duedates/core/flussosdd.h"
#include "framework/core/azioneprotetta.h"
#include "framework/windows/rigapulsanti.h"

#include "accounts/impostazionimodulo.h"
#include "masterdata/core/datamodulevartem.h"
#include "session/core/messageservice.h"
#include "session/core/tabxform.h"

using impostazioni::Chiave;
using impostazioni::Tipo;

namespace {

const QString kInfo7Fornitori = QStringLiteral("For_Info7");
const QString kDisabilitaValuta = QStringLiteral("ForDisabilitaAssValutaDoc");

} // namespace

TInizializzazioniForm::TInizializzazioniForm(TDataModuleVartem& dataModule, QWidget* parent)
    : TFinestraModulo(dataModule.sessione(), TDataModuleVartem::CodiceProgetto,
                      TDataModuleVartem::Situazione::FinestraInizializzazioni, QStringLiteral("Inizializzazioni "), parent)
    , TabSet(new QTabWidget(this))
    , GrigliaPercorsi(new QTableWidget(0, 4, this))
    , BtnAggiungiPercorso(new QPushButton(QStringLiteral("&Aggiungi riga"), this))
    , BtnEliminaPercorso(new QPushButton(QStringLiteral("&Elimina riga"), this))
    , ButtonOk(new QPushButton(QStringLiteral("Ok"), this))
    , ButtonCancel(new QPushButton(QStringLiteral("Cancel"), this))
    , dataModule_(dataModule)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TabSet);
    for (int page = 1; page <= 3; ++page)
        TabSet->addTab(costruisciPagina(page), QStringLiteral("Pagina %1").arg(page));
    TabSet->addTab(paginaPercorsi(), QStringLiteral("Percorsi programmi"));
    layout->addLayout(rigaPulsanti({ButtonOk, ButtonCancel}));
    connect(ButtonOk, &QPushButton::clicked, this, protetta(this, &TInizializzazioniForm::ButtonOkClick));
    connect(ButtonCancel, &QPushButton::clicked, this, protetta(this, &QWidget::close));
    connect(qobject_cast<QCheckBox*>(controls_.value(kDisabilitaValuta)), &QCheckBox::toggled, this,
            &TInizializzazioniForm::aggiornaInfo7Fornitori);
    CaricaParametri();
}

// The three pages differ in layout, but all of them create their controls through makeControl, so
// that each control shown for a key can be found again by name.
QWidget* TInizializzazioniForm::costruisciPagina(int pagina)
{
    auto* page = new QWidget(TabSet);
    auto* layout = new QVBoxLayout(page);
    // The control enforces what it can while the user types: the spin box keeps to 2 to 10 and the
    // alert texts to 32 characters. The other texts can be typed freely.
    auto makeControl = [&](const Chiave& chiave) -> QWidget* {
        QWidget* control = nullptr;
        switch (chiave.tipo) {
        case Tipo::Larghezza: {
            auto* spin = new QSpinBox(page);
            spin->setRange(2, 10);
            spin->setMaximumWidth(spin->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 40);
            control = spin;
            break;
        }
        case Tipo::Casella:
        case Tipo::CasellaNumerica:
            control = new QCheckBox(chiave.etichetta, page);
            break;
        default: {
            auto* edit = new QLineEdit(page);
            if (chiave.tipo == Tipo::Testo32)
                edit->setMaxLength(32);
            control = edit;
        }
        }
        control->setObjectName(chiave.nome);
        controls_.insert(chiave.nome, control);
        return control;
    };
    auto labelled = [&](QFormLayout* form, const Chiave& chiave) {
        QWidget* control = makeControl(chiave);
        // A check box already carries the label as its own text, so it takes the whole row.
        if (qobject_cast<QCheckBox*>(control)) {
            form->addRow(control);
            return;
        }
        auto* label = new QLabel(chiave.etichetta, page);
        label->setBuddy(control);
        form->addRow(label, control);
    };
    // Picks keys by the start of their name, in table order. "For_Info" does not match
    // ForDisabilitaAssValutaDoc, which is why page 3 adds that one by hand.
    auto keysOf = [](const QString& prefix) {
        std::vector<Chiave> keys;
        for (const Chiave& chiave : impostazioni::chiavi()) {
            if (chiave.nome.startsWith(prefix))
                keys.push_back(chiave);
        }
        return keys;
    };

    if (pagina == 1) {
        auto* widths = new QFormLayout;
        labelled(widths, *impostazioni::trova(QStringLiteral("CaratteriRiempimentoClienti")));
        labelled(widths, *impostazioni::trova(QStringLiteral("CaratteriRiempimentoFornitori")));
        labelled(widths, *impostazioni::trova(QStringLiteral("ModoRapidoCarRiempiCliFor")));
        layout->addLayout(widths);
        for (const auto& [kind, title] : {std::pair{"Clienti", " Range clienti "}, std::pair{"Fornitori", " Range fornitori "}}) {
            auto* box = new QGroupBox(QString::fromLatin1(title), page);
            auto* grid = new QGridLayout(box);
            for (int range = 1; range <= 3; ++range) {
                grid->addWidget(new QLabel(QStringLiteral("Range %1").arg(range), box), range - 1, 0);
                // Column 0 holds the range's title; the three pairs of label and control take
                // columns 1 to 6.
                int column = 1;
                for (const char* part : {"NomeRange", "InizioRange", "FineRange"}) {
                    // "InizioRange", "Fornitori" and 2 give InizioRangeFornitori2. The pieces must
                    // match those joined in build, since the answer of trova is used at once.
                    const Chiave& chiave = *impostazioni::trova(QString::fromLatin1(part) + kind + QString::number(range));
                    QWidget* control = makeControl(chiave);
                    auto* label = new QLabel(chiave.etichetta, box);
                    label->setBuddy(control);
                    grid->addWidget(label, range - 1, column++);
                    grid->addWidget(control, range - 1, column++);
                }
            }
            layout->addWidget(box);
        }
    } else if (pagina == 2) {
        auto* texts = new QGroupBox(QStringLiteral(" Testi di segnalazione fisso "), page);
        auto* textsLayout = new QHBoxLayout(texts);
        for (const auto& [prefix, title] : {std::pair{"TestoClienti", " Clienti "}, std::pair{"TestoFornitori", " Fornitori "}}) {
            auto* box = new QGroupBox(QString::fromLatin1(title), texts);
            auto* form = new QFormLayout(box);
            for (const Chiave& chiave : keysOf(QString::fromLatin1(prefix)))
                labelled(form, chiave);
            textsLayout->addWidget(box);
        }
        layout->addWidget(texts);
        auto* form = new QFormLayout;
        labelled(form, *impostazioni::trova(QStringLiteral("BloccoPICFCliConFatt")));
        const Chiave& creditore = *impostazioni::trova(QString::fromLatin1(sdd::kChiaveIdentificativo));
        labelled(form, creditore);
        // checked when typed: the warning as soon as the field is left
        auto* identificativo = qobject_cast<QLineEdit*>(controls_.value(creditore.nome));
        connect(identificativo, &QLineEdit::editingFinished, this, [this, identificativo, creditore] {
            const QString errore = impostazioni::controllaValore(creditore, identificativo->text());
            // isModified becomes true when the user edits the field, so a value just loaded raises
            // no warning. It is cleared before the message opens because editingFinished can be
            // sent again when the focus moves away; the next edit sets it once more.
            if (!errore.isEmpty() && identificativo->isModified()) {
                identificativo->setModified(false);
                sessione().messages().warning(errore);
            }
        });
        layout->addLayout(form);
    } else {
        auto* row = new QHBoxLayout;
        for (const auto& [prefix, title] : {std::pair{"Cli_Info", " Personalizzazione info clienti "},
                                            std::pair{"For_Info", " Personalizzazione info fornitori"}}) {
            auto* box = new QGroupBox(QString::fromLatin1(title), page);
            auto* form = new QFormLayout(box);
            for (const Chiave& chiave : keysOf(QString::fromLatin1(prefix))) {
                labelled(form, chiave);
                // Puts the check box right under the field that it enables.
                if (chiave.nome == kInfo7Fornitori)
                    labelled(form, *impostazioni::trova(kDisabilitaValuta));
            }
            row->addWidget(box);
        }
        layout->addLayout(row);
    }
    layout->addStretch();
    return page;
}

QWidget* TInizializzazioniForm::paginaPercorsi()
{
    auto* page = new QWidget(TabSet);
    auto* layout = new QVBoxLayout(page);
    auto* spiegazione = new QLabel(
        QStringLiteral("Programmi e file dell'utente %1 per le esportazioni. Il partitario usa il programma EXCEL con il contenuto "
                       "STPARTITARIO: senza una riga, la cartella di lavoro va nella cartella Documenti e si apre con il "
                       "programma predefinito del desktop per i file .xlsx. Senza programma, il file si apre allo stesso modo.")
            .arg(sessione().GetNumUser()),
        page);
    spiegazione->setWordWrap(true);
    layout->addWidget(spiegazione);
    GrigliaPercorsi->setHorizontalHeaderLabels({QStringLiteral("Programma"), QStringLiteral("Contenuto"), QStringLiteral("Apri con"),
                                                QStringLiteral("File da scrivere")});
    GrigliaPercorsi->horizontalHeaderItem(2)->setToolTip(QStringLiteral("Il programma che apre il file; vuoto: quello del desktop"));
    // the four columns share the page's width: nothing to scroll
    QHeaderView* intestazione = GrigliaPercorsi->horizontalHeader();
    intestazione->setSectionResizeMode(QHeaderView::Stretch);
    intestazione->setStretchLastSection(true);
    layout->addWidget(GrigliaPercorsi, 1);
    layout->addLayout(rigaPulsanti({BtnAggiungiPercorso, BtnEliminaPercorso}));
    connect(BtnAggiungiPercorso, &QPushButton::clicked, this, [this] {
        aggiungiPercorso();
        GrigliaPercorsi->setCurrentCell(GrigliaPercorsi->rowCount() - 1, 1);
        GrigliaPercorsi->setFocus();
    });
    connect(BtnEliminaPercorso, &QPushButton::clicked, this, [this] {
        if (GrigliaPercorsi->currentRow() >= 0)
            GrigliaPercorsi->removeRow(GrigliaPercorsi->currentRow());
    });
    return page;
}

void TInizializzazioniForm::aggiungiPercorso(const QString& programma, const QString& contenuto, const QString& percorsoProgramma,
                                             const QString& percorsoContenuto)
{
    const int riga = GrigliaPercorsi->rowCount();
    GrigliaPercorsi->insertRow(riga);
    auto* tipo = new QComboBox(GrigliaPercorsi);
    tipo->addItems(percorsi_programmi::tipi());
    tipo->setCurrentText(programma);
    GrigliaPercorsi->setCellWidget(riga, 0, tipo);
    GrigliaPercorsi->setItem(riga, 1, new QTableWidgetItem(contenuto));
    GrigliaPercorsi->setItem(riga, 2, new QTableWidgetItem(percorsoProgramma));
    GrigliaPercorsi->setItem(riga, 3, new QTableWidgetItem(percorsoContenuto));
}

std::vector<PercorsoProgrammaUtente> TInizializzazioniForm::percorsiMostrati() const
{
    std::vector<PercorsoProgrammaUtente> righe;
    auto testo = [this](int riga, int colonna) {
        const QTableWidgetItem* cella = GrigliaPercorsi->item(riga, colonna);
        return cella ? cella->text().trimmed() : QString();
    };
    for (int riga = 0; riga < GrigliaPercorsi->rowCount(); ++riga) {
        const auto* tipo = qobject_cast<const QComboBox*>(GrigliaPercorsi->cellWidget(riga, 0));
        righe.push_back({tipo ? tipo->currentText() : QString(), testo(riga, 1), testo(riga, 2), testo(riga, 3)});
    }
    return righe;
}

// Gives one text form for checking and saving: the spin's number, "1" or "0" for a box, the text
// as typed for a field. The casts give null for a missing control, so an unknown key yields an
// empty text.
QString TInizializzazioniForm::valoreControllo(const QString& chiave) const
{
    QWidget* control = controls_.value(chiave);
    if (auto* spin = qobject_cast<QSpinBox*>(control))
        return QString::number(spin->value());
    if (auto* check = qobject_cast<QCheckBox*>(control))
        return check->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        return edit->text();
    return {};
}

void TInizializzazioniForm::CaricaParametri()
{
    for (const Chiave& chiave : impostazioni::chiavi()) {
        const QString stored = dataModule_.ValoreTabX(chiave.nome, false);
        QWidget* control = controls_.value(chiave.nome);
        if (auto* spin = qobject_cast<QSpinBox*>(control)) {
            const int width = impostazioni::larghezzaMostrata(stored);
            // A width stored outside the spin's limits is shown as it is,
            // not silently changed on the next save.
            spin->setRange(std::min(2, width), std::max(10, width));
            spin->setValue(width);
        } else if (auto* check = qobject_cast<QCheckBox*>(control)) {
            check->setChecked(impostazioni::casellaSpuntata(chiave, stored));
        } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            edit->setText(impostazioni::valoreMostrato(chiave, stored));
        }
    }
    aggiornaInfo7Fornitori();
    GrigliaPercorsi->setRowCount(0);
    for (const PercorsoProgrammaUtente& riga : percorsi_programmi::leggi(sessione().IBDatabase1(), sessione().GetNumUser()))
        aggiungiPercorso(riga.programma, riga.contenuto, riga.percorsoProgramma, riga.percorsoContenuto);
    TabSet->setCurrentIndex(0);
}

// For_Info7 can be edited only while the box is checked. When disabled it keeps its text, which is
// still saved.
void TInizializzazioniForm::aggiornaInfo7Fornitori()
{
    controls_.value(kInfo7Fornitori)->setEnabled(valoreControllo(kDisabilitaValuta) == QLatin1String("1"));
}

QString TInizializzazioniForm::ControlloParametri() const
{
    const QString errore = impostazioni::controllaValori([this](const QString& chiave) { return valoreControllo(chiave); });
    return errore.isEmpty() ? percorsi_programmi::controlla(percorsiMostrati()) : errore;
}

void TInizializzazioniForm::SalvaParametri()
{
    // the paths first: a refusal of the archive leaves the settings as they were
    percorsi_programmi::scrivi(sessione().IBDatabase1(), sessione().GetNumUser(), percorsiMostrati());
    for (const Chiave& chiave : impostazioni::chiavi())
        dataModule_.SettaValoreTabX(chiave.nome, valoreControllo(chiave.nome), false);
}

// Nothing is written until the checks pass; a warning leaves the window open with the input in
// place.
void TInizializzazioniForm::ButtonOkClick()
{
    const QString error = ControlloParametri();
    if (!error.isEmpty()) {
        sessione().messages().warning(error);
        return;
    }
    SalvaParametri();
    close();
}
