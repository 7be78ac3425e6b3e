#include "accounts/rsottocontoform.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "accounting/core/datamodulecontabf.h"
#include "common/sqltext.h"
#include "db/dberror.h"
#include "framework/core/azioneprotetta.h"
#include "framework/windows/kzrgrid.h"
#include "framework/windows/modellogriglia.h"
#include "masterdata/core/datamodulevartem.h"
#include "session/core/messageservice.h"
#include "session/core/posizioneform.h"
#include "session/core/tabxform.h"

namespace {

// Trimming serves the lookup alone: "CO " finds "CO - Conto d'ordine", while an unknown code comes
// back exactly as it was passed, so the label still shows something for it.
QString naturaEstesa(const QString& natura)
{
    static const QHash<QString, QString> nature = {
        {QStringLiteral("CO"), QStringLiteral("CO - Conto d'ordine")},
        {QStringLiteral("EC"), QStringLiteral("EC - Economico Costo")},
        {QStringLiteral("ER"), QStringLiteral("ER - Economico Ricavo")},
        {QStringLiteral("PA"), QStringLiteral("PA - Patrimoniale Attivo")},
        {QStringLiteral("PP"), QStringLiteral("PP - Patrimoniale Passivo")},
    };
    return nature.value(natura.trimmed(), natura);
}

} // namespace

TRSottoContoForm::TRSottoContoForm(TDataModuleContabF& accounting, const QString& posiziona, QWidget* parent)
    : QDialog(parent)
    , EditCodice(new QLineEdit(this))
    , EditMastro(new QLineEdit(this))
    , EditConto(new QLineEdit(this))
    , EditSottoconto(new QLineEdit(this))
    , EditDescrizione(new QLineEdit(this))
    , LabelNatura(new QLabel(this))
    , Griglia(new TKZRGrid(this))
    , BtnAttivaSelez(new QPushButton(QStringLiteral("Attiva &Selez."), this))
    , BtnAnnullaSelez(new QPushButton(QStringLiteral("&Annulla Selez."), this))
    , BtnRitorna(new QPushButton(QStringLiteral("&Ritorna"), this))
    , BtnChiudi(new QPushButton(QStringLiteral("Ch&iudi"), this))
    , accounting_(accounting)
{
    TTabXForm& session = accounting.sessione();
    setWindowTitle(QStringLiteral("Ricerche sottoconti") + session.captionSuffix());
    EditCodice->setMaxLength(11);
    EditMastro->setMaxLength(2);
    EditConto->setMaxLength(3);
    EditSottoconto->setMaxLength(4);
    EditDescrizione->setMaxLength(30);

    auto* filtri = new QGridLayout;
    const std::pair<const char*, QLineEdit*> campi[] = {{"Codice", EditCodice}, {"Mastro", EditMastro}, {"Conto", EditConto},
                                                        {"Sottoconto", EditSottoconto}, {"Descrizione", EditDescrizione}};
    int colonna = 0;
    for (const auto& [etichetta, edit] : campi) {
        filtri->addWidget(new QLabel(QString::fromUtf8(etichetta), this), 0, colonna);
        // Label and edit share a column, so the counter advances only after both are placed.
        filtri->addWidget(edit, 1, colonna++);
        // Enter in the code completes it first
        if (edit != EditCodice)
            connect(edit, &QLineEdit::returnPressed, this, protetta(this, &TRSottoContoForm::attivaSelezione));
    }
    filtri->addWidget(BtnAttivaSelez, 1, colonna++);
    filtri->addWidget(BtnAnnullaSelez, 1, colonna);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filtri);
    layout->addWidget(Griglia);
    auto* piede = new QHBoxLayout;
    piede->addWidget(new QLabel(QStringLiteral("Natura:"), this));
    piede->addWidget(LabelNatura);
    piede->addStretch();
    piede->addWidget(BtnRitorna);
    piede->addWidget(BtnChiudi);
    layout->addLayout(piede);

    // The code is completed before the query is built, otherwise the search would filter on the
    // text as typed. The editingFinished connection below covers leaving the field without Enter.
    connect(EditCodice, &QLineEdit::returnPressed, this, protetta(this, [this] {
        completaCodice();
        attivaSelezione();
    }));
    connect(EditCodice, &QLineEdit::editingFinished, this, protetta(this, &TRSottoContoForm::completaCodice));
    connect(BtnAttivaSelez, &QPushButton::clicked, this, protetta(this, &TRSottoContoForm::attivaSelezione));
    connect(BtnAnnullaSelez, &QPushButton::clicked, this, protetta(this, &TRSottoContoForm::annullaSelezione));
    connect(BtnRitorna, &QPushButton::clicked, this, protetta(this, &TRSottoContoForm::ritorna));
    connect(BtnChiudi, &QPushButton::clicked, this, protetta(this, &QDialog::reject));
    connect(Griglia, &QTableView::doubleClicked, this, protetta(this, &TRSottoContoForm::ritorna));

    Griglia->CodiceProgetto = TDataModuleVartem::CodiceProgetto;
    Griglia->Situazione = TDataModuleVartem::Situazione::GrigliaRicercaSottoconti;
    Griglia->Utente = session.GetNumUser();
    Griglia->NomeTabella = QStringLiteral("PCONTI");
    Griglia->CampiIndicizzati = QStringLiteral("CODICE");
    Griglia->SorgenteDati(session.IBTransaction1());
    // The hook must be in place before the first attivaSelezione below, because it supplies the
    // statement and its parameters.
    Griglia->PrimaDiAprire = [this] { preparaIstruzione(); };
    // This binds to the selection model the grid has at this point; a later setModel() would
    // create another one and the label would stop following the rows.
    connect(Griglia->selectionModel(), &QItemSelectionModel::currentChanged, this, protetta(this, &TRSottoContoForm::aggiornaNatura));

    // The window's place is kept under a Situazione of its own, apart from the one given to the
    // grid. Without a stored geometry the dialog starts at 860 x 520.
    if (const auto geometry = posizione::carica(session.IBDatabase1(), session.GetNumUser(),
                                                TDataModuleVartem::Situazione::FinestraRicercaSottoconti,
                                                TDataModuleVartem::CodiceProgetto))
        setGeometry(*geometry);
    else
        resize(860, 520);
    // The filters are still empty here, so the first opening asks for all the TIPO = 3 rows.
    // Positioning has to come after it, when there are rows to search.
    attivaSelezione();
    if (!posiziona.isEmpty())
        Griglia->posiziona(QStringLiteral("CODICE"), posiziona);
    // attivaSelezione has already labelled the row it ended on, but positioning may have moved
    // away from it.
    aggiornaNatura();
}

TRSottoContoForm::~TRSottoContoForm() = default;

// Joins the non-empty filters with AND. With "10" in Mastro and "dell'" in Descrizione the
// statement gains " AND MASTRO CONTAINING :F_MASTRO AND (DESCRIZIONE CONTAINING :F_DESCR1 OR
// DESCRIZIONE CONTAINING :F_DESCR2)". CONTAINING matches anywhere in the column and ignores case,
// so "1" in Mastro also finds "21".
void TRSottoContoForm::preparaIstruzione()
{
    QString sql = QStringLiteral("SELECT * FROM PCONTI WHERE TIPO = 3");
    std::vector<std::pair<QString, db::ParamValue>> parametri;
    // Column names are pasted into the SQL and into the parameter names, so they come from this
    // fixed list; the typed text travels as a parameter value.
    const std::pair<const char*, QLineEdit*> campi[] = {
        {"CODICE", EditCodice}, {"MASTRO", EditMastro}, {"CONTO", EditConto}, {"SOTTOCONTO", EditSottoconto}};
    for (const auto& [colonna, edit] : campi) {
        const QString testo = edit->text().trimmed();
        if (testo.isEmpty())
            continue;
        const QString nome = QStringLiteral("F_") + QString::fromUtf8(colonna);
        sql += QStringLiteral(" AND %1 CONTAINING :%2").arg(QString::fromUtf8(colonna), nome);
        parametri.push_back({nome, sqltext::acuteForApostrophes(testo)});
    }
    const QString descrizione = EditDescrizione->text().trimmed();
    if (!descrizione.isEmpty()) {
        // as typed, and with the acute accent the module stores for "'"
        sql += QStringLiteral(" AND (DESCRIZIONE CONTAINING :F_DESCR1");
        parametri.push_back({QStringLiteral("F_DESCR1"), descrizione});
        // The second placeholder and its parameter are added together, which keeps the list in
        // step with the statement. Without an apostrophe the OR branch is not needed.
        if (descrizione.contains(QLatin1Char('\''))) {
            sql += QStringLiteral(" OR DESCRIZIONE CONTAINING :F_DESCR2");
            parametri.push_back({QStringLiteral("F_DESCR2"), sqltext::acuteForApostrophes(descrizione)});
        }
        sql += QLatin1Char(')');
    }
    // Both are replaced as a pair, so no filter of the previous opening lingers.
    Griglia->SQLIniziale = QStringList{sql};
    Griglia->ParametriIniziali = parametri;
}

void TRSottoContoForm::attivaSelezione()
{
    // A database error ends in a message and goes no further, so the dialog stays open and the
    // filters can be corrected. The label is refreshed in either case.
    try {
        Griglia->Apri();
    } catch (const db::DbError& error) {
        accounting_.sessione().messages().error(QStringLiteral("Errore interno: ") + error.message());
    }
    aggiornaNatura();
}

void TRSottoContoForm::annullaSelezione()
{
    // Read before the reload, since the reopened grid need not stand on the same row. An invalid
    // value means there is no row to go back to.
    const QVariant corrente = Griglia->valoreCorrente(QStringLiteral("CODICE"));
    for (QLineEdit* edit : {EditCodice, EditMastro, EditConto, EditSottoconto, EditDescrizione})
        edit->clear();
    attivaSelezione();
    if (corrente.isValid())
        Griglia->posiziona(QStringLiteral("CODICE"), corrente);
    aggiornaNatura();
}

// DecodificaConto may rewrite the code passed to it, and the edit is touched only when the result
// differs from the trimmed text. If decoding fails the typed text stays and works as a partial
// filter.
void TRSottoContoForm::completaCodice()
{
    QString codice = EditCodice->text().trimmed();
    if (codice.isEmpty())
        return;
    QString descrizione;
    if (accounting_.DecodificaConto(codice, descrizione) && codice != EditCodice->text().trimmed())
        EditCodice->setText(codice);
}

void TRSottoContoForm::aggiornaNatura()
{
    LabelNatura->setText(naturaEstesa(Griglia->valoreCorrente(QStringLiteral("NATURA")).toString()));
}

void TRSottoContoForm::ritorna()
{
    // With no rows the dialog stays open after the warning instead of accepting with an empty
    // code.
    if (Griglia->modello().rowCount() == 0) {
        accounting_.sessione().messages().warning(QStringLiteral("Nessun sottoconto selezionato"));
        return;
    }
    // The code must be stored before accept(), which leads straight into done() and the closing of
    // the grid.
    codice_ = Griglia->valoreCorrente(QStringLiteral("CODICE")).toString();
    accept();
}

// Both accept() and reject() end here, and closing the window counts as a reject. Clearing the
// code keeps codice() empty unless a row was really chosen, even if the dialog is shown a second
// time.
void TRSottoContoForm::done(int result)
{
    if (result != QDialog::Accepted)
        codice_.clear();
    TTabXForm& session = accounting_.sessione();
    try {
        posizione::salva(session.IBDatabase1(), session.GetNumUser(), TDataModuleVartem::Situazione::FinestraRicercaSottoconti,
                         TDataModuleVartem::CodiceProgetto, geometry());
    } catch (const db::DbError&) {
        // the answer matters more than the window's place
    }
    Griglia->Chiudi();
    QDialog::done(result);
}
