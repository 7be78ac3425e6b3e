#include "query/iblqueryform.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "common/cartellaprogramma.h"
#include "common/formatoitaliano.h"
#include "common/letturacampi.h"
#include "db/database.h"
#include "db/dberror.h"
#include "db/transaction.h"
#include "db/transactionoptions.h"
#include "framework/core/aspettogriglia.h"
#include "framework/core/didascaliecolonne.h"
#include "framework/windows/kzrgrid.h"
#include "framework/windows/modellogriglia.h"
#include "print/pyrel.h"
#include "framework/core/ricercagriglia.h"
#include "session/core/erroreoperatore.h"
#include "session/core/messageservice.h"
#include "session/core/semaforisituazioni.h"

namespace {

// The order must match both the header labels set in the constructor and the testi array in
// mostraCondizioni, which is indexed by these values. NumeroColonne stays last, so that it equals
// the number of columns.
enum Colonna { ColNumero = 0, ColNome, ColDescrizione, ColMostra, ColCondizione, NumeroColonne };


// Picks the columns whose values are written as quoted dates and on which F8 may extract a year or
// a month.
bool datata(db::ColumnKind tipo)
{
    return tipo == db::ColumnKind::Date || tipo == db::ColumnKind::DateTime;
}

// What a row names in the operator's words: the column's caption (of a
// joined table's column too); nothing for the join rows.
QString descrizioneRiga(const query::RigaCondizione& riga)
{
    if (riga.Mostra == query::JoinSinistra || riga.Mostra == query::JoinDestra || riga.Mostra == query::ChiaveJoin)
        return {};
    // An alias is one character followed by a dot, so B.CODICE is looked up as CODICE. The size
    // test makes sure that something follows the dot before the first two characters are cut.
    const bool conAlias = riga.Nome.size() > 2 && riga.Nome[1] == u'.';
    return didascaliaColonna(conAlias ? riga.Nome.mid(2) : riga.Nome);
}

// These kinds take a typed value without apostrophes; valoreTipizzato parses it as a number first.
bool numerica(db::ColumnKind tipo)
{
    return tipo == db::ColumnKind::Integer || tipo == db::ColumnKind::Decimal || tipo == db::ColumnKind::Float;
}

} // namespace

TIBLQueryForm::TIBLQueryForm(const Apertura& apertura, MessageService& messaggi, QWidget* parent)
    : QDialog(parent)
    , apertura_(apertura)
    , messaggi_(messaggi)
    , connessione_(std::make_unique<db::Database>())
{
    setWindowTitle(QStringLiteral("Query - Ditta: ") + apertura.ditta);
    // the queries run on an attachment of their own, reading only
    connessione_->connect(apertura.archivio->params());
    transazione_ = std::make_unique<db::Transaction>(*connessione_, db::TransactionOptions::readOnlyReadCommitted());
    motore_ = std::make_unique<query::TIBFQuerForm>(*connessione_);
    sceltaFile = [this](const QString& filtro) { return QFileDialog::getSaveFileName(this, QStringLiteral("Esporta"), QString(), filtro); };
    fileIni = QDir(cartellaProgramma()).filePath(QStringLiteral("zentrel.ini"));
    inviaStampa = [](int utente, const QString& richiesta) { pyrel::stampaGriglia(utente, richiesta); };

    Pagine = new QStackedWidget(this);
    auto* paginaCondizioni = new QWidget(this);
    GridCondizioni = new QTableWidget(0, NumeroColonne, paginaCondizioni);
    GridCondizioni->setHorizontalHeaderLabels({QStringLiteral("N."), QStringLiteral("Campo"), QStringLiteral("Descrizione"),
                                               QStringLiteral("Mostra"),
                                               QStringLiteral("Condizione")});
    GridCondizioni->horizontalHeader()->setStretchLastSection(true);
    GridCondizioni->verticalHeader()->hide();
    GridCondizioni->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridCondizioni->setSelectionMode(QAbstractItemView::SingleSelection);
    GridCondizioni->setColumnWidth(ColNumero, 40);
    GridCondizioni->setColumnWidth(ColNome, 170);
    GridCondizioni->setColumnWidth(ColDescrizione, 190);
    GridCondizioni->setColumnWidth(ColMostra, 60);
    GridCondizioni->installEventFilter(this);
    BtnSelezionaTutto = new QPushButton(QStringLiteral("&Seleziona Tutto"), paginaCondizioni);
    BtnDeselezionaTutto = new QPushButton(QStringLiteral("&Deselez. Tutto"), paginaCondizioni);
    BtnAggiungiTabella = new QPushButton(QStringLiteral("&Aggiungi tabella"), paginaCondizioni);
    BtnEliminaTabella = new QPushButton(QStringLiteral("E&limina tabella "), paginaCondizioni);
    BtnElabAvanzate = new QPushButton(QStringLiteral("Elab. a&vanzate"), paginaCondizioni);
    BtnEsegui = new QPushButton(QStringLiteral("&Esegui Query"), paginaCondizioni);
    BtnCount = new QPushButton(QStringLiteral("COUNT"), paginaCondizioni);
    BtnSum = new QPushButton(QStringLiteral("SUM"), paginaCondizioni);
    BtnChiudi = new QPushButton(QStringLiteral("&Chiudi"), paginaCondizioni);
    auto* aiuto = new QLabel(QStringLiteral("F3 mostra/nascondi   F4 parentesi   F5 nome campo   F6 Range Valori   F7 Inserisci "
                                            "Formule   F8 Estrazione anni e mesi   F9 editor   F10 valore\n"
                                            "OPERATORI: like, IS NULL   <, >, =, <>   AND, OR, NOT   +,-,*,/      FORMATO DATE: "
                                            "'gg/mm/aaaa'"),
                             paginaCondizioni);
    LabelCatena = new QLabel(paginaCondizioni);
    CheckBloccata = new QCheckBox(QStringLiteral("Query bloccata"), paginaCondizioni);
    CheckBloccata->setToolTip(QStringLiteral("Una query bloccata si esegue ma non si modifica né si elimina"));
    CheckBloccata->setVisible(apertura.codice1 != 0);
    auto* latoCondizioni = new QVBoxLayout;
    for (QPushButton* b : {BtnSelezionaTutto, BtnDeselezionaTutto, BtnAggiungiTabella, BtnEliminaTabella, BtnElabAvanzate, BtnCount,
                           BtnSum, BtnEsegui})
        latoCondizioni->addWidget(b);
    latoCondizioni->addStretch(1);
    latoCondizioni->addWidget(CheckBloccata);
    latoCondizioni->addWidget(BtnChiudi);
    auto* corpoCondizioni = new QHBoxLayout;
    corpoCondizioni->addWidget(GridCondizioni, 1);
    corpoCondizioni->addLayout(latoCondizioni);
    auto* layoutCondizioni = new QVBoxLayout(paginaCondizioni);
    layoutCondizioni->addWidget(LabelCatena);
    layoutCondizioni->addLayout(corpoCondizioni, 1);
    layoutCondizioni->addWidget(aiuto);
    // the advanced elaborations are the suite's: not offered here
    BtnElabAvanzate->setVisible(false);

    auto* paginaRisultato = new QWidget(this);
    GridRisultato = new TKZRGrid(paginaRisultato);
    BtnNRec = new QPushButton(QStringLiteral("N.Rec."), paginaRisultato);
    BtnSomma = new QPushButton(QStringLiteral("So&mma"), paginaRisultato);
    BtnOrdTot = new QPushButton(QStringLiteral("&Ord./Tot."), paginaRisultato);
    BtnGrafico = new QPushButton(QStringLiteral("&Grafico"), paginaRisultato);
    BtnStampa = new QPushButton(QStringLiteral("&Stampa"), paginaRisultato);
    BtnEsporta = new QPushButton(QStringLiteral("&Esporta"), paginaRisultato);
    BtnRitornaQuery = new QPushButton(QStringLiteral("&Ritorna a Query"), paginaRisultato);
    BtnChiudiRisultato = new QPushButton(QStringLiteral("&Chiudi"), paginaRisultato);
    BtnRitorna = new QPushButton(QStringLiteral("Ritorna"), paginaRisultato);
    BtnRitorna->setToolTip(QStringLiteral("Chiude la query e torna alla finestra chiamante sul record selezionato"));
    BtnRitorna->setVisible(!apertura.campiChiave.isEmpty());
    auto* pulsantiRisultato = new QHBoxLayout;
    for (QPushButton* b : {BtnNRec, BtnSomma, BtnOrdTot, BtnGrafico, BtnStampa, BtnEsporta, BtnRitornaQuery})
        pulsantiRisultato->addWidget(b);
    pulsantiRisultato->addStretch(1);
    pulsantiRisultato->addWidget(BtnRitorna);
    pulsantiRisultato->addWidget(BtnChiudiRisultato);
    auto* layoutRisultato = new QVBoxLayout(paginaRisultato);
    layoutRisultato->addWidget(GridRisultato, 1);
    layoutRisultato->addWidget(new QLabel(QStringLiteral("F3 togli colonna   F4 aspetto iniziale   F5 raggruppa cifre   F6 dimezza "
                                                         "colonna   tasto destro: query collegate, somma raggruppata, SQL"),
                                          paginaRisultato));
    layoutRisultato->addLayout(pulsantiRisultato);

    Pagine->addWidget(paginaCondizioni);
    Pagine->addWidget(paginaRisultato);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Pagine);
    resize(1000, 700);

    GridRisultato->installEventFilter(this);
    GridRisultato->DatabaseImpostazioni = apertura.databaseImpostazioni;
    GridRisultato->Utente = apertura.utente;
    GridRisultato->CodiceProgetto = apertura.progetto;
    GridRisultato->Situazione = apertura.situazione;
    GridRisultato->NomeDitta = apertura.ditta;
    GridRisultato->NomeTabella = apertura.tabella;
    GridRisultato->RicercaAbilitata = false;
    GridRisultato->OrdinePredefinito = QStringLiteral("1");
    auto* copia = new QAction(QStringLiteral("Copia Sql nel clipboard"), this);
    auto* indietro = new QAction(QStringLiteral("Precedente"), this);
    auto* avanti = new QAction(QStringLiteral("Successiva"), this);
    indietro->setShortcut(Qt::Key_F11);
    avanti->setShortcut(Qt::Key_F12);
    auto* eliminaUltima = new QAction(QStringLiteral("Elimina query successiva"), this);
    QList<QAction*> voci{indietro, avanti, eliminaUltima};
    for (const auto& [testo, collegamento] : {std::pair{"Affianca con buchi", query::Collegamento::AffiancaConBuchi},
                                              std::pair{"Affianca senza buchi", query::Collegamento::AffiancaSenzaBuchi},
                                              std::pair{"Appendi", query::Collegamento::Appendi},
                                              std::pair{"Affiancamento tramite UNION", query::Collegamento::Unione}}) {
        auto* voce = new QAction(QString::fromUtf8(testo), this);
        const query::Collegamento c = collegamento;
        connect(voce, &QAction::triggered, this, [this, c] { eseguiProtetto(messaggi_, [this, c] { collega(c); }); });
        voci << voce;
    }
    auto* sommaRaggruppata = new QAction(QStringLiteral("Inserisci somma con raggruppamento corrente"), this);
    connect(sommaRaggruppata, &QAction::triggered, this, [this] { eseguiProtetto(messaggi_, [this] { inserisciSommaRaggruppata(); }); });
    voci << copia << sommaRaggruppata;
    GridRisultato->impostaVociFinestra(voci);
    connect(eliminaUltima, &QAction::triggered, this, [this] { eseguiProtetto(messaggi_, [this] { eliminaSuccessiva(); }); });
    connect(copia, &QAction::triggered, this, [this] { eseguiProtetto(messaggi_, [this] { copiaSql(); }); });
    connect(indietro, &QAction::triggered, this, [this] { eseguiProtetto(messaggi_, [this] { precedente(); }); });
    connect(avanti, &QAction::triggered, this, [this] { eseguiProtetto(messaggi_, [this] { successiva(); }); });

    auto protetto = [this](auto azione) { return [this, azione] { eseguiProtetto(messaggi_, [&] { azione(); }); }; };
    connect(BtnSelezionaTutto, &QPushButton::clicked, this, protetto([this] { mostraTutte(true); }));
    connect(BtnDeselezionaTutto, &QPushButton::clicked, this, protetto([this] { mostraTutte(false); }));
    connect(BtnAggiungiTabella, &QPushButton::clicked, this, protetto([this] { aggiungiTabella(); }));
    connect(BtnEliminaTabella, &QPushButton::clicked, this, protetto([this] { eliminaTabella(); }));
    connect(BtnEsegui, &QPushButton::clicked, this, protetto([this] { esegui(); }));
    for (const auto& [pulsante, perSomma] : {std::pair{BtnCount, false}, std::pair{BtnSum, true}}) {
        const bool s = perSomma;
        connect(pulsante, &QPushButton::clicked, this, protetto([this, s] {
            if (!sostituzioneCondizioneConfermata(s))
                return;
            const std::optional<QString> nome = messaggi_.inputBox(s ? QStringLiteral("SUM") : QStringLiteral("COUNT"),
                                                                   QStringLiteral("Nome del risultato"), QStringLiteral("TOT"));
            if (nome)
                contaSomma(s, *nome, messaggi_.askYesNo(QStringLiteral("Deseleziona tutti i campi?")));
        }));
    }
    connect(BtnChiudi, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnChiudiRisultato, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnRitornaQuery, &QPushButton::clicked, this, protetto([this] {
        salvaAspettoRisultato();
        Pagine->setCurrentIndex(0);
    }));
    connect(BtnNRec, &QPushButton::clicked, this, protetto([this] { numeroRecord(); }));
    connect(BtnRitorna, &QPushButton::clicked, this, protetto([this] { ritorna(); }));
    connect(BtnSomma, &QPushButton::clicked, this, protetto([this] { somma(); }));
    connect(BtnOrdTot, &QPushButton::clicked, this, protetto([this] { ordinaTotali(); }));
    connect(BtnGrafico, &QPushButton::clicked, this, protetto([this] { grafico(); }));
    connect(BtnStampa, &QPushButton::clicked, this, protetto([this] { stampa(); }));
    connect(BtnEsporta, &QPushButton::clicked, this, protetto([this] { esporta(); }));
    connect(CheckBloccata, &QCheckBox::clicked, this, [this](bool si) { eseguiProtetto(messaggi_, [this, si] { blocca(si); }); });
    connect(GridCondizioni, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!aggiornando_ && item->column() == ColCondizione && item->row() < static_cast<int>(condizioni_.size()))
            condizioni_[static_cast<size_t>(item->row())].Condizione = item->text();
    });

    // the last query of this grid, when the caller keeps a history
    std::optional<query::TabellaCondizioni> salvata;
    if (apertura_.codice1 != 0)
        salvata = motore_->RecuperaCondizione(apertura_.codice1, apertura_.codice2);
    if (salvata)
        condizioni_ = *salvata;
    else
        motore_->RiempiTabIntTmp(condizioni_, apertura_.tabella);
    catena_.push_back({condizioni_, {}});
    // the successive queries kept with it, rebuilt in order
    for (size_t n = 1; salvata && apertura_.codice1 != 0; ++n) {
        const std::optional<query::TabellaCondizioni> seguente = motore_->RecuperaCondizione(apertura_.codice1, codice2(n));
        if (!seguente)
            break;
        try {
            catena_.back().istruzione = costruisci(catena_.back().condizioni, n - 1);
        } catch (const query::ErroreEspressione&) {
            break;
        }
        catena_.push_back({*seguente, {}});
    }
    leggiBlocco();
    mostraCondizioni();
}

// The grid is a child widget, deleted by the QDialog base after this class's own members, so it
// would outlive the transaction it reads from. It is therefore closed here, before the commit. The
// semaphore is released first, while the connection it was created on is still open.
TIBLQueryForm::~TIBLQueryForm()
{
    liberaSemaforoSuccessive();
    GridRisultato->Chiudi();
    if (transazione_->isActive())
        transazione_->commit();
}

// ---- the condition page -------------------------------------------------------------

void TIBLQueryForm::mostraCondizioni()
{
    LabelCatena->setText(catena_.size() > 1 ? QStringLiteral("Query %1 di %2 (F11 precedente, F12 successiva)")
                                                  .arg(livello_ + 1)
                                                  .arg(catena_.size())
                                            : QString());
    const int corrente = rigaCorrente();
    aggiornando_ = true;
    GridCondizioni->setRowCount(static_cast<int>(condizioni_.size()));
    for (int r = 0; r < static_cast<int>(condizioni_.size()); ++r) {
        const query::RigaCondizione& riga = condizioni_[static_cast<size_t>(r)];
        const QString testi[] = {QString::number(riga.Numero), riga.Nome, descrizioneRiga(riga), QString::number(riga.Mostra),
                                 riga.Condizione};
        for (int c = 0; c < NumeroColonne; ++c) {
            auto* item = new QTableWidgetItem(testi[c]);
            // the chain's own rows and a locked query are not typed over
            if (c != ColCondizione || bloccata_ || riga.Mostra == query::Precedente || riga.Mostra == query::Successiva)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            GridCondizioni->setItem(r, c, item);
        }
    }
    aggiornando_ = false;
    if (corrente >= 0 && corrente < GridCondizioni->rowCount())
        GridCondizioni->setCurrentCell(corrente, ColCondizione);
    else if (GridCondizioni->rowCount() > 0)
        GridCondizioni->setCurrentCell(0, ColCondizione);
}

// Gives -1 when no cell is current, so callers have to test it before they index condizioni_.
int TIBLQueryForm::rigaCorrente() const
{
    return GridCondizioni->currentRow();
}

// Selects by exact name. The loop does not stop at the first match, so if several rows bear the
// name the last one stays selected; if none does, the selection is left as it was.
void TIBLQueryForm::selezionaRiga(const QString& nome)
{
    for (int r = 0; r < static_cast<int>(condizioni_.size()); ++r) {
        if (condizioni_[static_cast<size_t>(r)].Nome == nome)
            GridCondizioni->setCurrentCell(r, ColCondizione);
    }
}

// The row must be a valid index of condizioni_, as there is no check here. The vector is written
// first, then the table is redrawn from it.
void TIBLQueryForm::scriviCondizione(int riga, const QString& testo)
{
    condizioni_[static_cast<size_t>(riga)].Condizione = testo;
    mostraCondizioni();
}

// The answer is empty when the engine cannot tell the type. valoreTipizzato then treats the value
// as text, and F8 refuses the column.
std::optional<db::ColumnKind> TIBLQueryForm::tipoRiga(int riga)
{
    return motore_->DeterminaTipoCampo(condizioni_, apertura_.tabella, condizioni_[static_cast<size_t>(riga)].Nome);
}

// A value typed for a column, written as its conditions take it: numbers as
// numbers, dates and texts between apostrophes.
std::optional<QString> TIBLQueryForm::valoreTipizzato(int riga, const QString& valore)
{
    const std::optional<db::ColumnKind> tipo = tipoRiga(riga);
    if (tipo && numerica(*tipo)) {
        const std::optional<double> numero = leggiDecimale(valore);
        if (!numero) {
            messaggi_.warning(QStringLiteral("Attenzione: valore numerico non valido: ") + valore);
            return std::nullopt;
        }
        // QString::number writes a decimal point whatever the locale, as SQL wants, and keeps up
        // to 15 significant digits: 1234.5 gives 1234.5 with no thousands separator.
        return QString::number(*numero, 'g', 15);
    }
    if (tipo && datata(*tipo)) {
        const std::optional<QDate> data = leggiData(valore);
        if (!data) {
            messaggi_.warning(QStringLiteral("Attenzione: data non valida: ") + valore);
            return std::nullopt;
        }
        return QLatin1Char('\'') + data->toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char('\'');
    }
    // Doubling each apostrophe keeps the text one SQL literal: L'Aquila becomes 'L''Aquila'.
    // Columns of unknown type end here too.
    return QLatin1Char('\'') + QString(valore).replace(QLatin1String("'"), QLatin1String("''")) + QLatin1Char('\'');
}

void TIBLQueryForm::tasto(int tasto)
{
    const int r = rigaCorrente();
    if (r < 0 || r >= static_cast<int>(condizioni_.size()))
        return;
    query::RigaCondizione& riga = condizioni_[static_cast<size_t>(r)];
    if (riga.Mostra != query::Nascosta && riga.Mostra != query::Mostrata && riga.Mostra != query::Raggruppata &&
        riga.Mostra != query::RaggruppataBis)
        return;
    if (!modificabile())
        return;
    const QString nome = riga.Nome;
    const QString& c = riga.Condizione;
    switch (tasto) {
    case Qt::Key_F3:
        riga.Mostra = riga.Mostra == query::Nascosta ? query::Mostrata : query::Nascosta;
        mostraCondizioni();
        return;
    case Qt::Key_F4:
        scriviCondizione(r, c.isEmpty() ? QStringLiteral("(") : c.startsWith(u'(') ? c + QLatin1Char(')') : QLatin1Char('(') + c);
        return;
    case Qt::Key_F5:
        scriviCondizione(r, c + nome);
        return;
    case Qt::Key_F6: {
        const std::optional<QString> da = messaggi_.inputBox(QStringLiteral("Range Valori"), QStringLiteral("Dal valore"), QString());
        if (!da)
            return;
        const std::optional<QString> a = messaggi_.inputBox(QStringLiteral("Range Valori"), QStringLiteral("Al valore"), QString());
        if (!a)
            return;
        QStringList parti;
        for (const auto& [estremo, operatore] : {std::pair{*da, ">="}, std::pair{*a, "<="}}) {
            if (estremo.trimmed().isEmpty())
                continue;
            const std::optional<QString> valore = valoreTipizzato(r, estremo.trimmed());
            if (!valore)
                return;
            parti << QLatin1Char('(') + nome + QString::fromLatin1(operatore) + *valore + QLatin1Char(')');
        }
        if (!parti.isEmpty())
            scriviCondizione(r, parti.join(QStringLiteral("AND")));
        return;
    }
    case Qt::Key_F7: {
        const std::optional<QString> formula = messaggi_.inputBox(QStringLiteral("Inserisci Formule"), QStringLiteral("Formula"), nome);
        if (!formula || formula->trimmed().isEmpty())
            return;
        const std::optional<QString> risultato =
            messaggi_.inputBox(QStringLiteral("Inserisci Formule"), QStringLiteral("Nome del risultato"), QString());
        if (!risultato)
            return;
        const QString comeNome = risultato->trimmed().isEmpty() ? QString() : QStringLiteral(" AS ") + risultato->trimmed();
        scriviCondizione(r, QStringLiteral("(CALC (") + formula->trimmed() + comeNome + QStringLiteral("))"));
        return;
    }
    case Qt::Key_F8: {
        const std::optional<db::ColumnKind> tipo = tipoRiga(r);
        if (!tipo || !datata(*tipo)) {
            messaggi_.warning(QStringLiteral("Attenzione: l'estrazione di anni e mesi vale per i campi data"));
            return;
        }
        const std::optional<QString> scelta = messaggi_.choose(QStringLiteral("Estrazione anni e mesi"), QStringLiteral("Estrai"),
                                                               {QStringLiteral("Anno"), QStringLiteral("Mese")});
        if (!scelta)
            return;
        const bool anno = *scelta == QLatin1String("Anno");
        const QString campo = nome.contains(u'.') ? nome.mid(2) : nome;
        scriviCondizione(r, QStringLiteral("(CALC (EXTRACT(") + (anno ? QStringLiteral("YEAR") : QStringLiteral("MONTH")) +
                                QStringLiteral(" FROM ") + nome + QStringLiteral(") AS ") +
                                (anno ? QStringLiteral("ANNO_") : QStringLiteral("MESE_")) + campo + QStringLiteral("))"));
        return;
    }
    case Qt::Key_F9: {
        const std::optional<QString> testo = messaggi_.inputBox(QStringLiteral("Condizione"), nome, c);
        if (testo)
            scriviCondizione(r, *testo);
        return;
    }
    case Qt::Key_F10: {
        const std::optional<QString> valore = messaggi_.inputBox(QStringLiteral("Inserisci valore"), nome, QString());
        if (!valore || valore->trimmed().isEmpty())
            return;
        if (const std::optional<QString> tipizzato = valoreTipizzato(r, valore->trimmed()))
            scriviCondizione(r, c + *tipizzato);
        return;
    }
    default:
        return;
    }
}

bool TIBLQueryForm::eventFilter(QObject* oggetto, QEvent* evento)
{
    if (oggetto == GridRisultato && evento->type() == QEvent::KeyPress) {
        const int t = static_cast<QKeyEvent*>(evento)->key();
        if (t >= Qt::Key_F3 && t <= Qt::Key_F6 && static_cast<QKeyEvent*>(evento)->modifiers() == Qt::NoModifier) {
            eseguiProtetto(messaggi_, [&] { tastoRisultato(t); });
            return true;
        }
    }
    if (oggetto == GridCondizioni && evento->type() == QEvent::KeyPress) {
        const int t = static_cast<QKeyEvent*>(evento)->key();
        if (t >= Qt::Key_F3 && t <= Qt::Key_F10) {
            eseguiProtetto(messaggi_, [&] { tasto(t); });
            return true;
        }
        const QString testo = static_cast<QKeyEvent*>(evento)->text();
        if (bloccata_ && (t == Qt::Key_F2 || t == Qt::Key_Delete || t == Qt::Key_Backspace || (!testo.isEmpty() && testo[0].isPrint()))) {
            modificabile();
            return true;
        }
        if (t == Qt::Key_F11 || t == Qt::Key_F12) {
            eseguiProtetto(messaggi_, [&] { t == Qt::Key_F11 ? precedente() : successiva(); });
            return true;
        }
    }
    return QDialog::eventFilter(oggetto, evento);
}

void TIBLQueryForm::mostraTutte(bool mostra)
{
    if (!modificabile())
        return;
    for (query::RigaCondizione& riga : condizioni_) {
        if (riga.Mostra == query::Nascosta || riga.Mostra == query::Mostrata)
            riga.Mostra = mostra ? query::Mostrata : query::Nascosta;
    }
    mostraCondizioni();
}

bool TIBLQueryForm::sostituzioneCondizioneConfermata(bool somma)
{
    if (!modificabile())
        return false;
    // the count or sum takes the row's place in the statement: a condition
    // typed there would go silently, so the operator decides first
    const int r = rigaCorrente();
    if (r < 0)
        return true;
    const query::RigaCondizione& riga = condizioni_[static_cast<size_t>(r)];
    const QString condizione = riga.Condizione.trimmed();
    if (condizione.isEmpty() || query::TIBFQuerForm::EstraiCalc(condizione))
        return true;
    return messaggi_.askYesNo(QStringLiteral("La colonna %1 ha la condizione \"%2\", che %3 sostituisce.\rSostituire la condizione?")
                                  .arg(riga.Nome, condizione, somma ? QStringLiteral("la somma") : QStringLiteral("il conteggio")));
}

void TIBLQueryForm::contaSomma(bool somma, const QString& nome, bool deselezionaTutti)
{
    const int r = rigaCorrente();
    if (r < 0 || !modificabile())
        return;
    if (deselezionaTutti)
        mostraTutte(false);
    query::RigaCondizione& riga = condizioni_[static_cast<size_t>(r)];
    riga.Mostra = query::Mostrata;
    riga.Condizione = QStringLiteral("(CALC (") + (somma ? QStringLiteral("SUM(") : QStringLiteral("COUNT(")) + riga.Nome +
        QStringLiteral(")) AS ") + (nome.trimmed().isEmpty() ? QStringLiteral("TOT") : nome.trimmed()) + QLatin1Char(')');
    mostraCondizioni();
}

void TIBLQueryForm::aggiungiTabella()
{
    if (!modificabile())
        return;
    if (apertura_.tabelleCollegabili.isEmpty()) {
        messaggi_.information(QStringLiteral("Nessuna tabella collegabile a questa query"));
        return;
    }
    const std::optional<QString> tabella =
        messaggi_.choose(QStringLiteral("Aggiungi tabella"), QStringLiteral("Tabella"), apertura_.tabelleCollegabili);
    if (!tabella)
        return;
    motore_->AggiungiTabella(condizioni_, *tabella);
    mostraCondizioni();
    GridCondizioni->scrollToBottom();
}

void TIBLQueryForm::eliminaTabella()
{
    if (!modificabile())
        return;
    if (!query::TIBFQuerForm::EliminaTabella(condizioni_))
        messaggi_.information(QStringLiteral("Nessuna tabella collegata da eliminare"));
    mostraCondizioni();
}

// ---- running ------------------------------------------------------------------------

bool TIBLQueryForm::esegui()
{
    // Compared before catena_ is overwritten further down, since afterwards the two would be
    // equal.
    const bool cambiata = catena_[livello_].condizioni != condizioni_;
    try {
        istruzione_ = costruisci(condizioni_, livello_);
    } catch (const query::ErroreEspressione& errore) {
        messaggi_.warning(errore.message());
        return false;
    }
    if (apertura_.codice1 != 0) {
        const std::optional<query::TabellaCondizioni> salvata = motore_->RecuperaCondizione(apertura_.codice1, codice2(livello_));
        // The first save of a level is done without asking; later the operator is asked, and only
        // if the conditions differ from the stored ones. Saving comes before running, so a query
        // that then fails in the database has been stored all the same.
        if (!salvata || (*salvata != condizioni_ && messaggi_.askYesNo(QStringLiteral("Aggiornare lo storico interrogazioni?"))))
            motore_->SalvaQuerySuStorico(apertura_.codice1, codice2(livello_), condizioni_);
    }
    // The chain takes the new statement even if the history was not updated, as the levels above
    // are built on it.
    catena_[livello_] = {condizioni_, istruzione_};
    // The question appears only if there are later levels to check; && stops before asking
    // otherwise.
    if (cambiata && livello_ + 1 < catena_.size() &&
        messaggi_.askYesNo(QStringLiteral("La query è stata modificata; Effettuo il controllo di validazione delle query successive ?")))
        validaSuccessive();
    try {
        apriRisultato();
    } catch (const db::DbError& errore) {
        messaggi_.error(QStringLiteral("Errore nell'esecuzione della query:\r") + errore.message());
        return false;
    }
    Pagine->setCurrentIndex(1);
    return true;
}

query::Istruzione TIBLQueryForm::costruisci(const query::TabellaCondizioni& condizioni, size_t livello)
{
    if (livello == 0)
        return motore_->Interroga(condizioni, apertura_.tabella, apertura_.tabelleCollegabili);
    return motore_->InterrogaCollegata(condizioni, catena_[livello - 1].istruzione, query::TIBFQuerForm::CollegamentoDi(condizioni),
                                       static_cast<int>(livello), apertura_.tabella, apertura_.tabelleCollegabili);
}

// Gives each level its own history key by adding thousandths: with codice2 equal to 5, level 0 is
// 5 and level 2 is 5.002. Up to level 999 the key stays below 6. Reading, saving and deleting all
// have to take the key from here to meet the same entry.
double TIBLQueryForm::codice2(size_t livello) const
{
    return apertura_.codice2 + static_cast<double>(livello) / 1000.0;
}

// Rebuilds the later levels in ascending order, so each one sees the fresh statement of the level
// below it.
void TIBLQueryForm::validaSuccessive()
{
    for (size_t n = livello_ + 1; n < catena_.size(); ++n) {
        try {
            catena_[n].istruzione = costruisci(catena_[n].condizioni, n);
        } catch (const query::ErroreEspressione& errore) {
            messaggi_.warning(QStringLiteral("Attenzione: la query successiva %1 non è più valida e viene eliminata:\r").arg(n + 1) +
                              errore.message());
            // Drops level n and everything after it, since those levels were built on it. As n
            // starts at livello_ + 1, the level on screen and the base query remain.
            catena_.resize(n);
            return;
        }
    }
}

// Leaves the current level in order: its layout is saved while livello_ still gives its history
// key and the result page is still showing, and its conditions go back into the chain, so edits
// not yet run are there on return. Needs livello_ to be a valid index of catena_.
void TIBLQueryForm::vaiA(size_t livello)
{
    salvaAspettoRisultato();
    catena_[livello_].condizioni = condizioni_;
    mostraLivello(livello);
}

void TIBLQueryForm::mostraLivello(size_t livello)
{
    livello_ = livello;
    condizioni_ = catena_[livello_].condizioni;
    istruzione_ = catena_[livello_].istruzione;
    Pagine->setCurrentIndex(0);
    leggiBlocco();
    mostraCondizioni();
}

void TIBLQueryForm::precedente()
{
    if (livello_ > 0) {
        vaiA(livello_ - 1);
        liberaSemaforoSuccessive();
    }
}

// One user works on chained queries in one program at a time on an archive:
// their temporary tables are named after the user.
bool TIBLQueryForm::occupaSemaforoSuccessive()
{
    if (!semaforo_) {
        // The new object goes into semaforo_ only once PreparaSemafori has succeeded; after a
        // failure the member stays empty and the next attempt starts again from scratch.
        auto semaforo = std::make_unique<TSemaforiSituazioni>(apertura_.utente, *connessione_);
        QString errore;
        if (!semaforo->PreparaSemafori(errore)) {
            messaggi_.error(errore);
            return false;
        }
        semaforo_ = std::move(semaforo);
    }
    // Already held by this form, so moving between later levels does not try to take it twice.
    if (semaforo_->occupato())
        return true;
    // The user number is padded to four digits, so user 7 gives QUERY_SUCC_0007. The name depends
    // on the user alone, which is what makes two programs of the same user meet on it.
    const QString nome = QStringLiteral("QUERY_SUCC_%1").arg(apertura_.utente, 4, 10, QChar(u'0'));
    if (semaforo_->OccupaSituazione(nome, nome))
        return true;
    messaggi_.warning(QStringLiteral("ATTENZIONE: SI STA PROVANDO AD OPERARE CON LE QUERY SUCCESSIVE CON LO STESSO UTENTE SUGLI "
                                     "STESSI ARCHIVI.\rQUESTA OPERATIVITA' NON E' AMMESSA E PROVOCA UN BLOCCO DI TUTTE LE "
                                     "SESSIONI COINVOLTE.\rSI PREGA DI CHIUDERE TUTTE LE ISTANZE DEL GESTIONALE APERTE CON "
                                     "L'UTENTE CORRENTE E POI DOPO AVERLE RIAPERTE DI OPERARE CON UNA SOLA DI ESSE CON LE QUERY "
                                     "SUCCESSIVE."));
    return false;
}

// Does nothing when the semaphore was not created or is not held, so callers need no check of
// their own.
void TIBLQueryForm::liberaSemaforoSuccessive()
{
    if (semaforo_ && semaforo_->occupato())
        semaforo_->LiberaSituazione();
}

// Moves to the next level if there is one, otherwise offers to create it on the result of the
// current query. The semaphore is taken in both cases before the chain or the page changes, so a
// refusal leaves everything as it was.
void TIBLQueryForm::successiva()
{
    if (livello_ + 1 < catena_.size()) {
        if (!occupaSemaforoSuccessive())
            return;
        vaiA(livello_ + 1);
        return;
    }
    if (istruzione_.sql.isEmpty() || catena_[livello_].condizioni != condizioni_) {
        messaggi_.warning(QStringLiteral("Attenzione: eseguire la query prima di crearne una successiva"));
        return;
    }
    if (!messaggi_.askYesNo(QStringLiteral("Creare una query successiva sul risultato della query corrente?")))
        return;
    if (!occupaSemaforoSuccessive())
        return;
    Livello nuovo;
    // The rows of the new level are the columns of the current result, read from istruzione_. Its
    // own statement starts empty and it enters the history when esegui runs it, not now.
    motore_->RiempiDaRisultato(nuovo.condizioni, istruzione_);
    catena_.push_back(nuovo);
    vaiA(catena_.size() - 1);
}

void TIBLQueryForm::eliminaSuccessiva()
{
    if (livello_ == 0 || livello_ + 1 != catena_.size()) {
        messaggi_.warning(QStringLiteral("Attenzione: Si può eliminare soltanto l'ultima query successiva!"));
        return;
    }
    if (!modificabile())
        return;
    const bool affiancata = query::TIBFQuerForm::CollegamentoDi(condizioni_) != query::Collegamento::Successiva;
    if (!messaggi_.askYesNo(affiancata ? QStringLiteral("Elimino l'ultima query affiancata?") : QStringLiteral("Elimino la query successiva?")))
        return;
    if (apertura_.codice1 != 0)
        motore_->EliminaQueryDaStorico(apertura_.codice1, codice2(livello_));
    // nothing of the deleted query is kept
    catena_.pop_back();
    mostraLivello(catena_.size() - 1);
    if (catena_.size() == 1)
        liberaSemaforoSuccessive();
}

void TIBLQueryForm::collega(query::Collegamento collegamento)
{
    if (livello_ + 1 != catena_.size() || istruzione_.sql.isEmpty() || catena_[livello_].condizioni != condizioni_) {
        messaggi_.warning(QStringLiteral("Attenzione: eseguire l'ultima query della catena prima di collegarne un'altra"));
        return;
    }
    if (!messaggi_.askYesNo(QStringLiteral("Creare una nuova query della tabella %1 collegata al risultato corrente (%2)?")
                                .arg(apertura_.tabella, query::TIBFQuerForm::TestoCollegamento(collegamento))))
        return;
    if (!occupaSemaforoSuccessive())
        return;
    Livello nuovo;
    motore_->RiempiTabIntTmp(nuovo.condizioni, apertura_.tabella);
    query::TIBFQuerForm::ImpostaCollegamento(nuovo.condizioni, collegamento);
    catena_.push_back(nuovo);
    vaiA(catena_.size() - 1);
}

bool TIBLQueryForm::modificabile()
{
    if (!bloccata_)
        return true;
    messaggi_.warning(QStringLiteral("Attenzione: operazione non possibile, la Query è bloccata!"));
    return false;
}

void TIBLQueryForm::leggiBlocco()
{
    bloccata_ = apertura_.codice1 != 0 && motore_->QueryBloccata(apertura_.codice1, codice2(livello_));
    CheckBloccata->setChecked(bloccata_);
}

void TIBLQueryForm::blocca(bool bloccata)
{
    if (apertura_.codice1 == 0)
        return;
    // what is locked is the query as kept in the history
    if (bloccata)
        motore_->SalvaQuerySuStorico(apertura_.codice1, codice2(livello_), condizioni_);
    motore_->BloccaQuery(apertura_.codice1, codice2(livello_), bloccata);
    bloccata_ = bloccata;
    CheckBloccata->setChecked(bloccata);
    mostraCondizioni();
}

void TIBLQueryForm::apriRisultato()
{
    transazione_->restart();
    GridRisultato->SQLIniziale = QStringList{istruzione_.sql};
    GridRisultato->ParametriIniziali = istruzione_.parametri;
    GridRisultato->OrdinePredefinito = istruzione_.ordine.isEmpty() ? QStringLiteral("1") : istruzione_.ordine;
    GridRisultato->SorgenteDati(*transazione_);
    GridRisultato->Apri();
    if (!GridRisultato->aperto())
        throw db::DbError(QStringLiteral("la query non si è aperta"));
    applicaAspettoRisultato();
    // a title sorts by the column's place in the result
    GridRisultato->CampiPersonalizzati.clear();
    GridRisultato->CampiPersonalizzatiDecodifica.clear();
    const auto& colonne = GridRisultato->modello().colonne();
    for (size_t i = 0; i < colonne.size(); ++i) {
        GridRisultato->CampiPersonalizzati << colonne[i].name.toUpper();
        GridRisultato->CampiPersonalizzatiDecodifica << QString::number(i + 1);
    }
}

// Puts back the widths, visibility and order stored for this level. Needs an open grid, because
// columns are looked up by name in its model.
void TIBLQueryForm::applicaAspettoRisultato()
{
    if (apertura_.codice1 == 0)
        return;
    const std::vector<query::ColonnaRisultato> salvato = motore_->RecuperaAspettodaStorico(apertura_.codice1, codice2(livello_));
    QHeaderView* intestazione = GridRisultato->horizontalHeader();
    ModelloGriglia& modello = GridRisultato->modello();
    std::vector<query::ColonnaRisultato> ordinato = salvato;
    // Placing columns in ascending position means that each move leaves those already placed at
    // its left alone. With A B C on screen and C A B stored, C moves from 2 to 0, and A and B are
    // then already in place.
    std::sort(ordinato.begin(), ordinato.end(),
              [](const query::ColonnaRisultato& a, const query::ColonnaRisultato& b) { return a.posizione < b.posizione; });
    for (const query::ColonnaRisultato& c : ordinato) {
        const int logica = modello.colonna(c.nome);
        // The stored layout may name a column that the query no longer returns; it is passed over.
        if (logica < 0)
            continue;
        if (c.larghezza > 0)
            GridRisultato->setColumnWidth(logica, c.larghezza);
        GridRisultato->setColumnHidden(logica, !c.visibile);
        // Asked again for each column, because every earlier move shifts the others. moveSection
        // works with places on screen, whereas width and visibility above use the model's index.
        const int visiva = intestazione->visualIndex(logica);
        if (c.posizione >= 0 && c.posizione < modello.columnCount() && visiva != c.posizione)
            intestazione->moveSection(visiva, c.posizione);
    }
}

// Stores the layout of the result under the current level. Callers must call it before they change
// page or livello_: it works only with the result page in front, and the history key comes from
// the level.
void TIBLQueryForm::salvaAspettoRisultato()
{
    if (apertura_.codice1 == 0 || !GridRisultato->aperto() || Pagine->currentIndex() != 1)
        return;
    std::vector<query::ColonnaRisultato> attuale;
    for (const ColonnaAspetto& c : GridRisultato->aspettoCorrente())
        attuale.push_back({c.nomeCampo, c.larghezza, c.visibile, c.posizione, false});
    const std::vector<query::ColonnaRisultato> salvato = motore_->RecuperaAspettodaStorico(apertura_.codice1, codice2(livello_));
    if (salvato == attuale)
        return;
    // The first layout is stored without asking; after that the operator decides whether to
    // replace it.
    if (salvato.empty() || messaggi_.askYesNo(QStringLiteral("Aggiornare lo storico aspetto?")))
        motore_->SalvaAspettoSuStorico(apertura_.codice1, codice2(livello_), attuale);
}

// QDialog leads accept and reject here, so both close buttons, which are connected to reject, save
// the layout on their way out. It has to happen before the base class hides the dialog and while
// the grid is still open.
void TIBLQueryForm::done(int risultato)
{
    eseguiProtetto(messaggi_, [this] { salvaAspettoRisultato(); });
    QDialog::done(risultato);
}

void TIBLQueryForm::copiaSql()
{
    // Starts from the last statement built, with its parameters, so conditions edited since then
    // are not in the copied text.
    IstruzioneGriglia testo{istruzione_.sql, istruzione_.parametri};
    if (istruzione_.sql.isEmpty()) {
        try {
            const query::Istruzione costruita = motore_->Interroga(condizioni_, apertura_.tabella, apertura_.tabelleCollegabili);
            testo = {costruita.sql, costruita.parametri};
        } catch (const query::ErroreEspressione& errore) {
            messaggi_.warning(errore.message());
            return;
        }
    }
    QApplication::clipboard()->setText(testo.testo());
    messaggi_.information(QStringLiteral("Script SQL copiato!"));
}
