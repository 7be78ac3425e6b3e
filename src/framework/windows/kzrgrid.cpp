#include "framework/windows/kzrgrid.h"

#include "session/core/tabxform.h"

#include <QFontMetrics>

#include <QAction>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QKeyEvent>
#include <QMenu>

#include "db/catalog.h"
#include "db/database.h"
#include "db/dberror.h"
#include "db/query.h"
#include "db/transaction.h"
#include "framework/core/azioneprotetta.h"
#include "framework/core/didascaliecolonne.h"
#include "framework/windows/modellogriglia.h"
#include "framework/windows/pkzrgridform.h"
#include "framework/windows/rkzrgridform.h"
#include "framework/windows/stkzrgridform.h"
#include "query/iblqueryform.h"
#include "session/core/erroreoperatore.h"
#include "session/core/messageservice.h"
#include "session/core/tabxsettings.h"
#include "framework/windows/avvisomodifiche.h"

namespace {

// The result grid of a query keeps its layout beside its grid's.
constexpr int kSituazioneRisultatiQuery = 500;

const QString kRifiutoNonIndicizzato = QStringLiteral(
    "Attenzione: Non è possibile eseguire la ricerca su un campo non indicizzato di una tabella di grandi dimensioni");
const QColor kColoriOrdinamentoSeguenti[] = {QColor(0xFF, 0x80, 0x00), QColor(0x80, 0x00, 0x80)};

// Wide enough for the caption and for the column's typical values.
// A character of a code or an amount: digits are wider than the
// average letter, and a code must never show cut.
int larghezzaCarattere(const QFontMetrics& metriche)
{
    return std::max(metriche.averageCharWidth(), metriche.horizontalAdvance(QLatin1Char('0')));
}

int larghezzaIntestazione(const QString& intestazione, const QFontMetrics& metriche)
{
    return metriche.horizontalAdvance(intestazione) + 2 * metriche.averageCharWidth() + 12;
}

int larghezzaPredefinita(const db::ColumnInfo& colonna, const QString& intestazione, const QFontMetrics& metriche)
{
    int caratteri = colonna.size;
    if (colonna.isNumeric())
        caratteri = 12;
    else if (colonna.isTemporal())
        caratteri = 11;
    const int perValori = std::clamp(caratteri * larghezzaCarattere(metriche) + 8, 48, 320);
    return std::max(perValori, larghezzaIntestazione(intestazione, metriche));
}

// The widest of the first rows' texts, for a short list whose columns are
// declared far wider than what they hold.
int larghezzaDaiValori(const ModelloGriglia& modello, int colonna, const QString& intestazione, const QFontMetrics& metriche)
{
    constexpr int kRigheMisurate = 100;
    int perValori = 48;
    const int righe = std::min(modello.rowCount(), kRigheMisurate);
    for (int riga = 0; riga < righe; ++riga)
        perValori = std::max(perValori, metriche.horizontalAdvance(modello.testo(riga, colonna)) + 2 * metriche.averageCharWidth() + 8);
    return std::max(std::min(perValori, 400), larghezzaIntestazione(intestazione, metriche));
}

bool traIndicizzati(const QStringList& indicizzati, const QString& campo)
{
    for (const QString& indicizzato : indicizzati)
        if (indicizzato.trimmed().compare(campo, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

TKZRGrid::TKZRGrid(QWidget* parent)
    : QTableView(parent)
    , model_(new ModelloGriglia(this))
{
    setModel(model_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setHighlightSections(false);
    connect(horizontalHeader(), &QHeaderView::sectionDoubleClicked, this, protetta(this, [this](int colonna) {
        ordinaColonna(colonna, QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier));
    }));
    connect(&TAvvisoModifiche::istanza(), &TAvvisoModifiche::modificate, this, protetta(this, &TKZRGrid::modificheAltrove));
}

TKZRGrid::~TKZRGrid() = default;

void TKZRGrid::PerSessione(const TTabXForm& sessione, int codiceProgetto, int situazione)
{
    CodiceProgetto = codiceProgetto;
    Situazione = situazione;
    Utente = sessione.GetNumUser();
    BinDir = sessione.GetV(QStringLiteral("BinDir"));
    NomeDitta = sessione.ditta();
}

void TKZRGrid::SorgenteDati(db::Transaction& transaction)
{
    transaction_ = &transaction;
    lettura_ = std::make_unique<db::Transaction>(transaction.database(), db::TransactionOptions::readOnlyReadCommitted());
    TipoTabella = 0;
    try {
        auto lettura = db::Transaction::startReadOnly(databaseImpostazioni());
        impostazioni_ = ImpostazioniGriglia::leggi(*lettura, TabellaAspettoGriglie, Utente, CodiceProgetto);
        lettura->commit();
    } catch (const db::DbError& error) {
        qWarning("Impostazioni griglia non lette: %s", error.what());
    }
    memorizzazioneDisabilitata_ = memorizzazioneDisabilitata();
    if (impostazioni_.coloreRecordSelez.isValid())
        setStyleSheet(QStringLiteral("QTableView { selection-background-color: %1; }")
                          .arg(impostazioni_.coloreRecordSelez.name()));
}

db::Database& TKZRGrid::databaseImpostazioni() const
{
    if (DatabaseImpostazioni)
        return *DatabaseImpostazioni;
    return transaction_->database();
}

bool TKZRGrid::aperto() const
{
    return model_->aperto();
}

QString TKZRGrid::baseSql() const
{
    return SQLIniziale.join(QLatin1Char(' ')).trimmed();
}

IstruzioneGriglia TKZRGrid::istruzioneCorrente() const
{
    return model_->istruzioneCorrente();
}

void TKZRGrid::caricaAspettoSalvato()
{
    if (aspettoCaricato_)
        return;
    aspettoCaricato_ = true;
    try {
        aspettoSalvato_ = AspettoGriglia(databaseImpostazioni(), TabellaAspettoGriglia).leggi(chiaveAspetto());
    } catch (const std::exception& error) {
        qWarning("Aspetto griglia non letto: %s", error.what());
        aspettoSalvato_.clear();
    }
    ordinamento_ = OrdinamentoGriglia::daAspetto(aspettoSalvato_);
}

std::optional<ColonnaAspetto> TKZRGrid::colonnaSalvata(const QString& campo) const
{
    for (const ColonnaAspetto& colonna : aspettoSalvato_)
        if (colonna.nomeCampo.compare(campo, Qt::CaseInsensitive) == 0)
            return colonna;
    return std::nullopt;
}

QString TKZRGrid::origineCampo(const QString& campo) const
{
    const int personalizzato = CampiPersonalizzati.indexOf(campo.toUpper());
    if (personalizzato >= 0 && personalizzato < CampiPersonalizzatiDecodifica.size())
        return CampiPersonalizzatiDecodifica[personalizzato];
    const int colonna = model_->colonna(campo);
    if (colonna >= 0)
        return model_->colonne()[static_cast<size_t>(colonna)].origin;
    if (const auto salvata = colonnaSalvata(campo))
        return salvata->origine;
    return {};
}

QString TKZRGrid::espressioneColonna(int colonna) const
{
    if (colonna < 0 || colonna >= static_cast<int>(model_->colonne().size()))
        return {};
    const db::ColumnInfo& info = model_->colonne()[static_cast<size_t>(colonna)];
    const QString origine = origineCampo(info.name);
    return origine.isEmpty() ? info.name : origine;
}

QString TKZRGrid::ordineRicordato() const
{
    return ordinamento_.clausola([this](const QString& campo) {
        const bool restituito = model_->colonna(campo) >= 0 || colonnaSalvata(campo).has_value();
        return restituito ? origineCampo(campo) : QString();
    });
}

const QStringList& TKZRGrid::chiavePrimaria() const
{
    if (!chiavePrimariaLetta_ && transaction_ && TipoTabella == 0 && !NomeTabella.isEmpty() &&
        db::catalog::isPlainIdentifier(NomeTabella)) {
        chiavePrimariaLetta_ = true;
        try {
            auto lettura = db::Transaction::startReadOnly(transaction_->database());
            chiavePrimaria_ = db::catalog::primaryKeyColumns(*lettura, NomeTabella);
            lettura->commit();
        } catch (const db::DbError& error) {
            qWarning("Chiave primaria non letta: %s", error.what());
        }
    }
    return chiavePrimaria_;
}

QString TKZRGrid::ordinePerChiavePrimaria() const
{
    if (!OrderBy || TipoTabella != 0 || NomeTabella.isEmpty() || !db::catalog::isPlainIdentifier(NomeTabella))
        return {};
    if (chiavePrimaria().isEmpty())
        return {};
    QStringList campi;
    for (const QString& campo : chiavePrimaria_)
        campi << NomeTabella.toUpper() + QLatin1Char('.') + campo;
    return QStringLiteral("ORDER BY ") + campi.join(QLatin1Char(','));
}

void TKZRGrid::Apri()
{
    if (!transaction_)
        return;
    // The layout of the list being closed is kept before it goes.
    SalvaAspetto();
    if (PrimaDiAprire)
        PrimaDiAprire();
    caricaAspettoSalvato();
    IstruzioneGriglia istruzione;
    QString ordine;
    if (ricerca_) {
        istruzione = ricerca_->istruzione;
        ordine = ricerca_->ordine.isEmpty() ? ordineRicordato() : ricerca_->ordine;
    } else {
        istruzione.sql = baseSql();
        istruzione.parametri = ParametriIniziali;
        ordine = ordineRicordato();
    }
    if (ordine.isEmpty() && !OrdinePredefinito.isEmpty())
        ordine = QStringLiteral("ORDER BY ") + OrdinePredefinito;
    // The rows are read in windows: a list without an order of its own
    // takes the primary key's, so that every window sees the same order.
    if (ordine.isEmpty())
        ordine = ordinePerChiavePrimaria();
    model_->apri(transazioneDiLettura(), istruzione, ordine);
    // what the settings hold is known since the last read or write: a
    // reopening applies it without reading it back
    if (aspettoScrittoValido())
        aspettoSalvato_ = aspettoScritto_;
    else
        leggiAspetto();
    applicaAspettoLetto();
    if (model_->rowCount() > 0)
        setCurrentIndex(model_->index(0, std::max(0, horizontalHeader()->logicalIndex(0))));
}

db::Transaction& TKZRGrid::transazioneDiLettura()
{
    if (!lettura_ || transaction_->haScrittureInSospeso())
        return *transaction_;
    lettura_->ensureStarted();
    return *lettura_;
}

void TKZRGrid::modificheAltrove(const QString& archivio, const QSet<QString>& tabelle, const db::Transaction* transazione)
{
    if (!transaction_ || transazione == transaction_ || !model_->aperto() || TipoTabella != 0 ||
        archivio != transaction_->database().databaseName())
        return;
    bool mostrate = tabelle.contains(NomeTabella.toUpper());
    for (const QString& tabella : TabelleMostrate)
        mostrate = mostrate || tabelle.contains(tabella.toUpper());
    if (!mostrate || (PuoAggiornare && !PuoAggiornare()))
        return;
    RileggiMantenendoRiga();
    emit RigheAggiornate();
}

void TKZRGrid::RileggiMantenendoRiga()
{
    ordinePerChiavePrimaria();   // reads the key columns once
    const QString chiave = chiavePrimaria_.isEmpty() ? QString() : chiavePrimaria_.first();
    const QVariant valore = chiave.isEmpty() ? QVariant() : valoreCorrente(chiave);
    const int colonna = currentIndex().isValid() ? currentIndex().column() : -1;
    const int riga = currentIndex().isValid() ? currentIndex().row() : -1;
    Apri();
    if (valore.isValid() && posiziona(chiave, valore))
        return;
    // the row is gone: the one now in its place, as the operator left it
    if (riga >= 0 && model_->rowCount() > 0)
        setCurrentIndex(model_->index(std::min(riga, model_->rowCount() - 1), std::max(colonna, 0)));
}

void TKZRGrid::apriConMessaggio()
{
    try {
        Apri();
    } catch (const db::DbError& error) {
        MessageService::current().error(QStringLiteral("Errore nell'apertura della lista:\r") + error.message());
    }
}

void TKZRGrid::Chiudi()
{
    SalvaAspetto();
    model_->chiudi();
}

void TKZRGrid::statiPredefiniti()
{
    const auto& colonne = model_->colonne();
    // a list reopened on the same columns keeps the defaults it measured
    QStringList nomi;
    for (const db::ColumnInfo& colonna : colonne)
        nomi << colonna.name;
    if (nomi != nomiPredefiniti_) {
        const QFontMetrics metriche = horizontalHeader()->fontMetrics();
        statiPredefiniti_.assign(colonne.size(), StatoColonna{});
        for (size_t logico = 0; logico < colonne.size(); ++logico) {
            StatoColonna& stato = statiPredefiniti_[logico];
            stato.intestazione = IntestazioniPredefinite.value(colonne[logico].name, didascaliaColonna(colonne[logico].name));
            stato.larghezza = LarghezzeDaiValori
                ? larghezzaDaiValori(*model_, static_cast<int>(logico), stato.intestazione, metriche)
                : larghezzaPredefinita(colonne[logico], stato.intestazione, metriche);
            stato.visibile = !ColonneNascoste.contains(colonne[logico].name, Qt::CaseInsensitive);
        }
        nomiPredefiniti_ = nomi;
    }
    stati_ = statiPredefiniti_;
}

// The states onto the header and the model, each widget call made only
// when it changes something; the columns in the order asked (logical
// index by visual position).
void TKZRGrid::applicaStati(const std::vector<int>& ordine)
{
    QHeaderView* header = horizontalHeader();
    const int quante = static_cast<int>(stati_.size());
    for (int visivo = 0; visivo < quante; ++visivo) {
        const int logico = ordine[static_cast<size_t>(visivo)];
        if (header->visualIndex(logico) != visivo)
            header->moveSection(header->visualIndex(logico), visivo);
    }
    for (int logico = 0; logico < quante; ++logico) {
        const StatoColonna& stato = stati_[static_cast<size_t>(logico)];
        model_->impostaIntestazione(logico, stato.intestazione);
        model_->impostaColore(logico, stato.colore ? coloreDaCodice(stato.colore) : QColor());
        if (isColumnHidden(logico) != !stato.visibile)
            setColumnHidden(logico, !stato.visibile);
        if (stato.visibile && columnWidth(logico) != stato.larghezza)
            setColumnWidth(logico, stato.larghezza);
    }
}

void TKZRGrid::ApplicaAspetto()
{
    if (!model_->aperto())
        return;
    leggiAspetto();
    applicaAspettoLetto();
}

void TKZRGrid::leggiAspetto()
{
    try {
        aspettoSalvato_ = AspettoGriglia(databaseImpostazioni(), TabellaAspettoGriglia).leggi(chiaveAspetto());
        ricordaAspettoScritto(aspettoSalvato_);
    } catch (const std::exception& error) {
        qWarning("Aspetto griglia non letto: %s", error.what());
    }
}

void TKZRGrid::applicaAspettoLetto()
{
    if (!model_->aperto())
        return;
    {
        // captions and colours column by column, announced once
        const QSignalBlocker unaVolta(model_);
        applicaAspettoColonne();
    }
    model_->notificaAspetto();
    if (Situazione > 0 && memorizzazioneDisabilitata_) {
        Situazione = -Situazione;
        try {
            AspettoGriglia(databaseImpostazioni(), TabellaAspettoGriglia).sostituisci(chiaveAspetto(), aspettoCorrente());
            ricordaAspettoScritto(aspettoCorrente());
        } catch (const std::exception& error) {
            qWarning("Aspetto griglia non salvato: %s", error.what());
        }
    }
}

std::vector<int> TKZRGrid::ordinePredefinito() const
{
    std::vector<int> ordine;
    ordine.reserve(stati_.size());
    for (const QString& nome : ColonneIniziali) {
        const int logico = model_->colonna(nome);
        if (logico >= 0 && std::find(ordine.begin(), ordine.end(), logico) == ordine.end())
            ordine.push_back(logico);
    }
    for (int logico = 0; logico < static_cast<int>(stati_.size()); ++logico)
        if (std::find(ordine.begin(), ordine.end(), logico) == ordine.end())
            ordine.push_back(logico);
    return ordine;
}

void TKZRGrid::applicaAspettoColonne()
{
    statiPredefiniti();
    // the saved positions, as moving the sections one after the other in
    // the saved rows' order would leave them
    std::vector<int> ordine = ordinePredefinito();
    for (const ColonnaAspetto& riga : aspettoSalvato_) {
        const int logico = model_->colonna(riga.nomeCampo);
        if (logico < 0 || riga.posizione < 0 || riga.posizione >= model_->columnCount())
            continue;
        ordine.erase(std::find(ordine.begin(), ordine.end(), logico));
        ordine.insert(ordine.begin() + riga.posizione, logico);
    }
    for (const ColonnaAspetto& riga : aspettoSalvato_) {
        const int logico = model_->colonna(riga.nomeCampo);
        if (logico < 0)
            continue;
        StatoColonna& stato = stati_[static_cast<size_t>(logico)];
        if (riga.larghezza > 0)
            stato.larghezza = riga.larghezza;
        // a caption that is just the column's name was never the user's
        // choice (older layouts stored it): the default caption stands
        if (!riga.nomeColonna.isEmpty() && riga.nomeColonna.compare(riga.nomeCampo, Qt::CaseInsensitive) != 0)
            stato.intestazione = riga.nomeColonna;
        stato.colore = riga.coloreColonna;
        stato.visibile = riga.visibile;
    }
    applicaStati(ordine);
    coloraIntestazioni();
}

bool TKZRGrid::memorizzazioneDisabilitata()
{
    try {
        auto lettura = db::Transaction::startReadOnly(databaseImpostazioni());
        const bool disabilitata = tabx::valore(*lettura, QStringLiteral("DisabilitaMemPosGriglie"), Utente).trimmed()
            == QLatin1String("1");
        lettura->commit();
        return disabilitata;
    } catch (const db::DbError&) {
        return false;
    }
}

void TKZRGrid::coloraIntestazioni()
{
    const auto& colonne = model_->colonne();
    const QStringList indicizzati = CampiIndicizzati.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (int logico = 0; logico < static_cast<int>(colonne.size()); ++logico) {
        const QString& campo = colonne[static_cast<size_t>(logico)].name;
        QColor colore;
        if (traIndicizzati(indicizzati, campo))
            colore = impostazioni_.coloreCampiIndic;
        const int k = ordinamento_.indice(campo);
        if (k == 0)
            colore = impostazioni_.coloreCampoOrd;
        else if (k > 0)
            colore = kColoriOrdinamentoSeguenti[(k - 1) % 2];
        model_->impostaColoreIntestazione(logico, colore);
    }
}

bool TKZRGrid::colonnaIndicizzata(const QString& campo) const
{
    return traIndicizzati(CampiIndicizzati.split(QLatin1Char(';'), Qt::SkipEmptyParts), campo);
}

std::vector<ColonnaAspetto> TKZRGrid::aspettoCorrente() const
{
    std::vector<ColonnaAspetto> colonne;
    const QHeaderView* header = horizontalHeader();
    const auto& info = model_->colonne();
    colonne.reserve(info.size());
    for (int visivo = 0; visivo < static_cast<int>(info.size()); ++visivo) {
        const int logico = header->logicalIndex(visivo);
        const size_t l = static_cast<size_t>(logico);
        const StatoColonna& stato = l < stati_.size() ? stati_[l] : StatoColonna{};
        ColonnaAspetto colonna;
        colonna.nomeCampo = info[l].name.left(64).toUpper();
        colonna.larghezza = isColumnHidden(logico) ? stato.larghezza : columnWidth(logico);
        colonna.posizione = visivo;
        colonna.nomeColonna = stato.intestazione.isEmpty() ? info[l].name : stato.intestazione;
        colonna.ordinamento = ordinamento_.valore(info[l].name);
        colonna.visibile = !isColumnHidden(logico);
        colonna.coloreColonna = stato.colore;
        colonna.origine = origineCampo(info[l].name).toUpper();
        colonne.push_back(colonna);
    }
    return colonne;
}

void TKZRGrid::SalvaAspetto()
{
    if (!model_->aperto() || model_->colonne().empty())
        return;
    try {
        std::vector<ColonnaAspetto> corrente = aspettoCorrente();
        if (aspettoScrittoValido() && corrente == aspettoScritto_)
            return;
        AspettoGriglia(databaseImpostazioni(), TabellaAspettoGriglia).salva(chiaveAspetto(), corrente);
        ricordaAspettoScritto(corrente);
    } catch (const std::exception& error) {
        qWarning("Aspetto griglia non salvato: %s", error.what());
    }
}

QVariant TKZRGrid::valoreCorrente(const QString& campo) const
{
    const QModelIndex corrente = currentIndex();
    if (!corrente.isValid())
        return {};
    return model_->valore(corrente.row(), model_->colonna(campo));
}

bool TKZRGrid::posiziona(const QString& campo, const QVariant& valore)
{
    const int colonna = model_->colonna(campo);
    const int riga = model_->trova(colonna, valore);
    if (riga < 0)
        return false;
    const int colonnaCorrente = currentIndex().isValid() ? currentIndex().column() : colonna;
    setCurrentIndex(model_->index(riga, colonnaCorrente));
    scrollTo(currentIndex(), QAbstractItemView::PositionAtCenter);
    return true;
}

bool TKZRGrid::puoCercareSu(const QString& campo)
{
    if (TipoTabella != 0 || TabellaPiccola || impostazioni_.abilitaRicF5Sempre || colonnaIndicizzata(campo))
        return true;
    MessageService::current().warning(kRifiutoNonIndicizzato);
    return false;
}

void TKZRGrid::ordinaColonna(int colonna, bool ctrl)
{
    if (!model_->aperto() || colonna < 0 || colonna >= model_->columnCount())
        return;
    const QString campo = model_->colonne()[static_cast<size_t>(colonna)].name;
    if (!puoCercareSu(campo))
        return;
    SalvaAspetto();
    ordinamento_.cliccato(campo, ctrl);
    if (ricerca_)
        ricerca_->ordine.clear();
    apriConMessaggio();
    SalvaAspetto();
}

void TKZRGrid::RicercaSuCampoCorrente()
{
    if (!RicercaAbilitata || !model_->aperto())
        return;
    const QModelIndex corrente = currentIndex();
    const int colonna = corrente.isValid() ? corrente.column() : horizontalHeader()->logicalIndex(0);
    if (colonna < 0)
        return;
    if (!puoCercareSu(model_->colonne()[static_cast<size_t>(colonna)].name))
        return;
    SalvaAspetto();
    TRKZRGridForm dialogo(*this, colonna, this);
    dialogo.exec();
}

void TKZRGrid::eseguiRicerca(int colonna, const CriterioRicerca& criterio)
{
    if (colonna < 0 || colonna >= model_->columnCount())
        return;
    const db::ColumnInfo& info = model_->colonne()[static_cast<size_t>(colonna)];
    CampoRicerca campo;
    campo.espressione = espressioneColonna(colonna);
    campo.tipo = info.isTemporal() ? CampoRicerca::Tipo::Data
        : info.isNumeric()         ? CampoRicerca::Tipo::Numero
                                   : CampoRicerca::Tipo::Testo;
    if (campo.tipo == CampoRicerca::Tipo::Data && !criterio.generica && !criterio.dal.isValid())
        return;
    emit OnInizioRicerca();
    Ricerca ricerca;
    if (criterio.generica) {
        QStringList origini;
        for (int c = 0; c < model_->columnCount(); ++c) {
            const db::ColumnInfo& colonnaGriglia = model_->colonne()[static_cast<size_t>(c)];
            const QString origine = origineCampo(colonnaGriglia.name);
            if (origine.isEmpty())
                continue;
            // numbers and dates as text of the archive's character set, so
            // that any typed character can be compared with them
            origini << (colonnaGriglia.isNumeric() || colonnaGriglia.isTemporal()
                            ? QStringLiteral("CAST(%1 AS VARCHAR(64))").arg(origine)
                            : origine);
        }
        ricerca.istruzione = ricercagriglia::suTuttiICampi(baseSql(), origini, criterio.testo);
    } else {
        ricerca.istruzione = ricercagriglia::suCampo(baseSql(), campo, criterio);
        ricerca.ordine = ricercagriglia::ordine(campo, criterio);
    }
    ricerca.istruzione.parametri.insert(ricerca.istruzione.parametri.begin(), ParametriIniziali.begin(),
                                        ParametriIniziali.end());
    ricerca_ = ricerca;
    ultimaRicerca = criterio;
    try {
        Apri();
    } catch (const db::DbError& error) {
        // the database's own text means nothing to the operator here: the
        // typed value did not suit the column
        ricerca_.reset();
        const QString colonnaCercata = criterio.generica
            ? QStringLiteral("TUTTI i campi")
            : model_->headerData(colonna, Qt::Horizontal, Qt::DisplayRole).toString();
        MessageService::current().warning(
            error.isConnectionLost()
                ? testoErrore(error)
                : QStringLiteral("Ricerca non eseguita: \"%1\" non è un valore valido per \"%2\"").arg(criterio.testo, colonnaCercata));
        apriConMessaggio();
    }
    emit OnFineRicerca();
}

void TKZRGrid::AnnullaRicerca()
{
    if (!model_->aperto() && !ricerca_)
        return;
    emit OnInizioRicerca();
    ricerca_.reset();
    apriConMessaggio();
    emit OnFineRicerca();
}

void TKZRGrid::DimezzaLarghezzaColonna()
{
    const QModelIndex corrente = currentIndex();
    if (!corrente.isValid())
        return;
    setColumnWidth(corrente.column(), columnWidth(corrente.column()) / 2);
    stati_[static_cast<size_t>(corrente.column())].larghezza = columnWidth(corrente.column());
}

void TKZRGrid::PersonalizzaGriglia()
{
    if (!model_->aperto())
        return;
    SalvaAspetto();
    TPKZRGridForm dialogo(*this, this);
    dialogo.exec();
    ApplicaAspetto();
}

void TKZRGrid::ripristinaAspettoBase()
{
    AspettoGriglia(databaseImpostazioni(), TabellaAspettoGriglia).elimina(chiaveAspetto());
    aspettoScrittoNoto_ = false;
    aspettoSalvato_.clear();
    aspettoCaricato_ = true;
    ordinamento_.azzera();
    emit OnInizioRicerca();
    ricerca_.reset();
    apriConMessaggio();
    emit OnFineRicerca();
    AspettoGriglia(databaseImpostazioni(), TabellaAspettoGriglia).sostituisci(chiaveAspetto(), aspettoCorrente());
    ricordaAspettoScritto(aspettoCorrente());
}

bool TKZRGrid::aspettoScrittoValido() const
{
    const ChiaveAspetto chiave = chiaveAspetto();
    return aspettoScrittoNoto_ && chiave.progetto == chiaveScritta_.progetto && chiave.situazione == chiaveScritta_.situazione
        && chiave.utente == chiaveScritta_.utente;
}

void TKZRGrid::ricordaAspettoScritto(std::vector<ColonnaAspetto> aspetto)
{
    aspettoScritto_ = std::move(aspetto);
    chiaveScritta_ = chiaveAspetto();
    aspettoScrittoNoto_ = true;
}

void TKZRGrid::StampaGriglia()
{
    if (TipoTabella != 0) {
        MessageService::current().information(QStringLiteral("Funzionalità non disponibile per questo tipo di vista"));
        return;
    }
    if (NomeTabella.isEmpty() || !model_->aperto())
        return;
    SalvaAspetto();
    TStKZRGridForm dialogo(*this, this);
    dialogo.exec();
}

void TKZRGrid::Query()
{
    if (TipoTabella != 0 || NomeTabella.isEmpty() || !transaction_ || !db::catalog::isPlainIdentifier(NomeTabella)) {
        MessageService::current().information(QStringLiteral("Funzionalità non disponibile per questo tipo di vista"));
        return;
    }
    TIBLQueryForm::Apertura apertura;
    apertura.archivio = &transaction_->database();
    apertura.tabella = NomeTabella.toUpper();
    apertura.tabelleCollegabili = TabelleCollegabili;
    apertura.ditta = NomeDitta;
    // each user's last query of this grid
    if (CodiceProgetto != 0) {
        apertura.codice1 = CodiceProgetto * 1000 + Situazione;
        apertura.codice2 = Utente;
    }
    apertura.databaseImpostazioni = DatabaseImpostazioni;
    apertura.utente = Utente;
    apertura.progetto = CodiceProgetto;
    apertura.situazione = Situazione + kSituazioneRisultatiQuery;
    // "Ritorna" of the query brings the list to the record chosen there
    apertura.campiChiave = chiavePrimaria();
    eseguiProtetto(MessageService::current(), [&] {
        TIBLQueryForm finestra(apertura, MessageService::current(), window());
        finestra.exec();
        if (const auto& scelto = finestra.recordScelto(); scelto && !scelto->chiave.empty())
            posiziona(scelto->chiave.front().first, scelto->chiave.front().second);
    });
}

void TKZRGrid::impostaVociFinestra(const QList<QAction*>& voci)
{
    vociFinestra_ = voci;
}

QMenu* TKZRGrid::creaMenu()
{
    auto* menu = new QMenu(this);
    if (!vociFinestra_.isEmpty()) {
        menu->addActions(vociFinestra_);
        menu->addSeparator();
    }
    const bool aperto = model_->aperto();
    QAction* ricerca = menu->addAction(QStringLiteral("Ricerca su campo Corrente"), this, &TKZRGrid::RicercaSuCampoCorrente);
    ricerca->setShortcut(Qt::Key_F5);
    ricerca->setEnabled(RicercaAbilitata && aperto);
    QAction* annulla = menu->addAction(QStringLiteral("Annulla ricerca"), this, &TKZRGrid::AnnullaRicerca);
    annulla->setShortcut(Qt::Key_F6);
    annulla->setEnabled(aperto);
    QAction* chiave = menu->addAction(QStringLiteral("Ricerca su chiave "));
    chiave->setShortcut(Qt::Key_F7);
    chiave->setVisible(false);
    chiave->setEnabled(false);
    QAction* query = menu->addAction(QStringLiteral("Query"), this, &TKZRGrid::Query);
    query->setShortcut(Qt::Key_F8);
    query->setEnabled(aperto && TipoTabella == 0 && !NomeTabella.isEmpty());
    QAction* dimezza = menu->addAction(QStringLiteral("Dimezza larghezza colonna"), this, &TKZRGrid::DimezzaLarghezzaColonna);
    dimezza->setShortcut(Qt::Key_F9);
    dimezza->setEnabled(aperto);
    QAction* personalizza = menu->addAction(QStringLiteral("Personalizza Griglia"), this, &TKZRGrid::PersonalizzaGriglia);
    personalizza->setEnabled(aperto);
    QAction* stampa = menu->addAction(QStringLiteral("Stampa"), this, &TKZRGrid::StampaGriglia);
    stampa->setVisible(TipoTabella == 0);
    stampa->setEnabled(aperto && !NomeTabella.isEmpty());
    return menu;
}

void TKZRGrid::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = creaMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void TKZRGrid::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_F5:
        RicercaSuCampoCorrente();
        return;
    case Qt::Key_F6:
        AnnullaRicerca();
        return;
    case Qt::Key_F8:
        Query();
        return;
    case Qt::Key_F9:
        DimezzaLarghezzaColonna();
        return;
    default:
        QTableView::keyPressEvent(event);
    }
}
