#include "lookupwindow.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "db/catalog.h"
#include "db/database.h"
#include "db/dberror.h"
#include "db/query.h"
#include "db/transaction.h"
#include "framework/core/didascaliecolonne.h"
#include "framework/windows/kzrgrid.h"
#include "framework/windows/modellogriglia.h"
#include "session/core/messageservice.h"
#include "session/core/posizioneform.h"
#include "session/core/tabxform.h"
#include "session/core/tabxsettings.h"

namespace {

bool isSelect(const QString& sql)
{
    // Tells a filter written as a statement from a plain value to compare with.
    return sql.trimmed().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive);
}

} // namespace

LookupWindow::LookupWindow(TTabXForm& session, RichiestaKZR request, QWidget* parent)
    : QDialog(parent)
    , EtichettaRicerca(new QLabel(this))
    , EditRicerca(new QLineEdit(this))
    , ModoRicerca(new QComboBox(this))
    , Griglia(new TKZRGrid(this))
    , session_(session)
    , request_(std::move(request))
{
    setWindowTitle(QStringLiteral("Ricerca - ") + didascaliaTabella(request_.nomeTabella) + session.captionSuffix());
    ModoRicerca->addItems({QStringLiteral("inizia con"), QStringLiteral("contiene")});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(EtichettaRicerca);
    auto* ricerca = new QHBoxLayout;
    ricerca->addWidget(ModoRicerca);
    ricerca->addWidget(EditRicerca, 1);
    layout->addLayout(ricerca);
    layout->addWidget(Griglia);
    connect(EditRicerca, &QLineEdit::textChanged, this, &LookupWindow::carica);
    connect(Griglia, &QTableView::doubleClicked, this, &LookupWindow::scegli);
    connect(Griglia->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        colonnaCercata_ = section;
        carica();
    });

    // Every name of the request reaches a statement text: only the
    // archive's own tables and columns.
    db::Database& archive = session_.IBDatabase1();
    if (!archive.isConnected()) {
        reason_ = QStringLiteral("Archivio non disponibile");
        return;
    }
    db::Transaction transaction(archive, db::TransactionOptions::readOnlyReadCommitted());
    if (!db::catalog::isPlainIdentifier(request_.nomeTabella) || !db::catalog::userTableExists(transaction, request_.nomeTabella)) {
        reason_ = QStringLiteral("Tabella sconosciuta: ") + request_.nomeTabella;
        return;
    }
    const QStringList fields = db::catalog::fieldNames(transaction, request_.nomeTabella);
    QStringList named = colonne() + QStringList{request_.filtroCampo, request_.posizionaCampo};
    if (!request_.filtroQuery.isEmpty() && request_.filtroCampo.isEmpty()) {
        reason_ = QStringLiteral("Filtro senza colonna");
        return;
    }
    if (isSelect(request_.filtroQuery)) {
        QString motivo;
        filtro_ = leggiFiltroLookup(request_.filtroQuery, motivo);
        if (!filtro_) {
            reason_ = QStringLiteral("Filtro non ammesso: ") + motivo;
            return;
        }
        if (filtro_->tabella != request_.nomeTabella.toUpper()) {
            reason_ = QStringLiteral("Filtro non ammesso: la tabella del filtro deve essere ") + request_.nomeTabella;
            return;
        }
        named << filtro_->colonna << filtro_->colonneUsate;
    }
    for (const QString& column : named) {
        if (column.isEmpty())
            continue;
        if (!fields.contains(column.toUpper())) {
            reason_ = QStringLiteral("Colonna sconosciuta: ") + column;
            return;
        }
        if (db::catalog::isSecretColumn(request_.nomeTabella, column)) {
            reason_ = QStringLiteral("Colonna riservata: ") + column;
            return;
        }
    }
    valid_ = true;
    if (const auto geometry = posizione::carica(archive, session_.GetNumUser(), request_.situazioneForm, request_.codiceProgettoForm))
        setGeometry(*geometry);
    else
        resize(640, 480);

    // The grid keeps the columns' layout under the request's grid pair.
    Griglia->CodiceProgetto = request_.codiceProgetto;
    Griglia->Situazione = request_.situazioneGriglia;
    Griglia->Utente = session_.GetNumUser();
    Griglia->NomeTabella = request_.nomeTabella.toUpper();
    Griglia->TabellaPiccola = true;
    Griglia->LarghezzeDaiValori = true;
    Griglia->DatabaseImpostazioni = &archive;
    for (const auto& [name, caption] : request_.campiRicerca)
        Griglia->IntestazioniPredefinite.insert(name.toUpper(), caption);
    transaction_ = std::make_unique<db::Transaction>(archive, db::TransactionOptions::readOnlyReadCommitted());
    Griglia->SorgenteDati(*transaction_);
    Griglia->PrimaDiAprire = [this] { preparaIstruzione(); };
    ModoRicerca->setCurrentIndex(leggiModoRicerca() == Modo::Contiene ? 1 : 0);
    connect(ModoRicerca, &QComboBox::currentIndexChanged, this, [this] {
        scriviModoRicerca();
        if (!EditRicerca->text().isEmpty())
            carica();
        EditRicerca->setFocus();
    });
    colonnaCercata_ = colonnaIniziale();
    carica();
    mostraColonneRitorno();
    // the search stays on its column when a search finds no row, which
    // leaves the grid without a current cell
    connect(Griglia->selectionModel(), &QItemSelectionModel::currentColumnChanged, this, [this](const QModelIndex& corrente) {
        if (corrente.isValid() && !caricando_)
            colonnaCercata_ = corrente.column();
        mostraColonnaRicerca();
    });
    mostraColonnaRicerca();
    posiziona();
    EditRicerca->setFocus();
}

LookupWindow::~LookupWindow() = default;

// The choice between "inizia con" and "contiene" of this lookup (its
// window pair), kept for the user in the archive's settings.
QString LookupWindow::chiaveModoRicerca() const
{
    return QStringLiteral("RicercaContiene.%1.%2").arg(request_.codiceProgettoForm).arg(request_.situazioneForm);
}

LookupWindow::Modo LookupWindow::leggiModoRicerca() const
{
    try {
        auto lettura = db::Transaction::startReadOnly(session_.IBDatabase1());
        const bool contiene = tabx::valore(*lettura, chiaveModoRicerca(), session_.GetNumUser()).trimmed() == QLatin1String("1");
        lettura->commit();
        return contiene ? Modo::Contiene : Modo::IniziaCon;
    } catch (const db::DbError&) {
        return Modo::IniziaCon;
    }
}

void LookupWindow::scriviModoRicerca()
{
    try {
        db::Transaction scrittura(session_.IBDatabase1());
        scrittura.start();
        tabx::setta(scrittura, chiaveModoRicerca(), ModoRicerca->currentIndex() == 1 ? QStringLiteral("1") : QStringLiteral("0"),
                    session_.GetNumUser());
        scrittura.commit();
    } catch (const db::DbError&) {
        // the search works all the same; only the choice is not kept
    }
}

// Every column the lookup answers with stays in sight, whatever an older
// layout says.
void LookupWindow::mostraColonneRitorno()
{
    const ModelloGriglia& modello = Griglia->modello();
    for (const QString& nome : request_.campiRitorno) {
        const int colonna = modello.colonna(nome.toUpper());
        if (colonna < 0)
            continue;
        Griglia->setColumnHidden(colonna, false);
        if (Griglia->columnWidth(colonna) < 24)
            Griglia->resizeColumnToContents(colonna);
    }
}

int LookupWindow::colonnaIniziale() const
{
    const QString colonna = request_.colonnaDiPartenza();
    for (size_t i = 0; i < request_.campiRicerca.size(); ++i)
        if (request_.campiRicerca[i].first.compare(colonna, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    // A starting column outside the search fields falls back to the first one.
    return 0;
}

void LookupWindow::mostraColonnaRicerca()
{
    const QString colonna = colonnaRicerca();
    QString didascalia = colonna;
    for (const auto& [nome, etichetta] : request_.campiRicerca)
        if (nome.compare(colonna, Qt::CaseInsensitive) == 0 && !etichetta.isEmpty())
            didascalia = etichetta;
    EtichettaRicerca->setText(QStringLiteral("Cerca in \u00AB%1\u00BB (clic su una colonna per cambiarla, Invio per scegliere, "
                                             "Esc per uscire):")
                                  .arg(didascalia));
}

bool LookupWindow::valida(QString& motivo) const
{
    // Written in both cases; it is empty when the request is valid.
    motivo = reason_;
    return valid_;
}

QStringList LookupWindow::colonne() const
{
    // Search fields come first, so grid column i is campiRicerca[i] as long as i is below their
    // number; colonnaIniziale() and colonnaRicerca() rely on it. Searching CODICE and RAGSOC and
    // returning CODICE and ID gives CODICE, RAGSOC, ID.
    QStringList columns;
    for (const auto& [name, caption] : request_.campiRicerca)
        columns << name.toUpper();
    for (const QString& name : request_.campiRitorno) {
        if (!columns.contains(name.toUpper()))
            columns << name.toUpper();
    }
    return columns;
}

QString LookupWindow::colonnaRicerca() const
{
    const int column = colonnaCercata_;
    return column < static_cast<int>(request_.campiRicerca.size()) ? request_.campiRicerca[column].first.toUpper()
                                                                    : colonne().value(0);
}

void LookupWindow::preparaIstruzione()
{
    const QStringList columns = colonne();
    const QString searchColumn = colonnaRicerca();
    QString sql = QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
        + request_.nomeTabella + QStringLiteral(" WHERE 1 = 1");
    // the secret settings are never shown, nor reached through a filter
    const QString senzaSegreti = db::catalog::secretSettingsExcluded(request_.nomeTabella, QStringLiteral("NOME"));
    if (!senzaSegreti.isEmpty())
        sql += QStringLiteral(" AND ") + senzaSegreti;
    std::vector<std::pair<QString, db::ParamValue>> parametri;
    const QString search = EditRicerca->text();
    if (!search.isEmpty()) {
        // CONTAINING ignores case and has no wildcards: "%" and "_" typed
        // are searched as they are
        sql += QStringLiteral(" AND UPPER(CAST(") + searchColumn + QStringLiteral(" AS VARCHAR(255))) ") +
            (ModoRicerca->currentIndex() == 1 ? QStringLiteral("CONTAINING :CERCA") : QStringLiteral("STARTING WITH UPPER(:CERCA)"));
        parametri.push_back({QStringLiteral("CERCA"), search});
    }
    if (!request_.filtroQuery.isEmpty()) {
        if (filtro_) {
            // the statement rebuilt from the filter read, its values bound
            sql += QStringLiteral(" AND ") + request_.filtroCampo + QStringLiteral(" IN (SELECT ") + filtro_->colonna
                + QStringLiteral(" FROM ") + filtro_->tabella + QStringLiteral(" WHERE ")
                + (senzaSegreti.isEmpty() ? QStringLiteral("1 = 1") : senzaSegreti)
                + (filtro_->condizione.isEmpty() ? QString() : QStringLiteral(" AND (") + filtro_->condizione + u')') + u')';
            parametri.insert(parametri.end(), filtro_->parametri.begin(), filtro_->parametri.end());
        } else {
            // a value between acute accents: rows whose filter column holds it
            QString filterValue = request_.filtroQuery;
            filterValue.remove(QChar(0x00B4)).remove(u'\'');
            sql += QStringLiteral(" AND ") + request_.filtroCampo + QStringLiteral(" = :FILTRO");
            parametri.push_back({QStringLiteral("FILTRO"), filterValue});
        }
    }
    Griglia->SQLIniziale = QStringList{sql};
    Griglia->ParametriIniziali = parametri;
    Griglia->OrdinePredefinito = searchColumn;
}

void LookupWindow::carica()
{
    if (!valid_)
        return;
    // reading the rows again moves the current cell; the searched column
    // is the operator's choice and stays
    caricando_ = true;
    try {
        Griglia->Apri();
    } catch (const db::DbError& error) {
        session_.messages().error(QStringLiteral("Errore interno: ") + error.message());
    }
    Griglia->setCurrentIndex(Griglia->modello().index(0, colonnaCercata_));
    caricando_ = false;
}

QString LookupWindow::valoreRitorno(int riga, const QString& colonna) const
{
    const ModelloGriglia& model = Griglia->modello();
    const int indice = model.colonna(colonna);
    const QVariant valore = model.valore(riga, indice);
    if (valore.isNull())
        return {};
    // Dates and decimals take the Italian form used in the request and in the answer: 12.5 becomes
    // "12,5", without thousands separators. A null gives an empty text.
    if (valore.typeId() == QMetaType::QDate)
        return valore.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    if (valore.typeId() == QMetaType::Double)
        return QString::number(valore.toDouble(), 'g', 15).replace(u'.', u',');
    return valore.toString();
}

void LookupWindow::posiziona()
{
    std::vector<std::pair<QString, QString>> wanted;
    if (!request_.posizionaCampo.isEmpty())
        wanted.emplace_back(request_.posizionaCampo.toUpper(), request_.posizionaValore);
    for (int i = 0; i < request_.valoriCampo.size() && i < request_.campiRitorno.size(); ++i)
        wanted.emplace_back(request_.campiRitorno[i].toUpper(), request_.valoriCampo[i]);
    if (wanted.empty())
        return;
    ModelloGriglia& model = Griglia->modello();
    model.conta();
    for (int row = 0; row < model.rowCount(); ++row) {
        bool match = true;
        for (const auto& [column, value] : wanted)
            match = match && valoreRitorno(row, column) == value;
        if (match) {
            Griglia->setCurrentIndex(model.index(row, colonnaCercata_));
            Griglia->scrollTo(Griglia->currentIndex());
            return;
        }
    }
}

void LookupWindow::scegli()
{
    const int row = Griglia->currentIndex().row();
    // With no row to choose, Enter does nothing and the window stays open.
    if (row < 0 || row >= Griglia->modello().rowCount())
        return;
    QStringList values;
    for (const QString& name : request_.campiRitorno)
        values << valoreRitorno(row, name.toUpper());
    // The values follow the order of campiRitorno, and a null keeps its place: "7;;Roma".
    result_ = values.join(u';');
    salvaAspetto();
    accept();
}

// Window position under the window pair; the grid keeps its columns under
// the grid pair.
void LookupWindow::salvaAspetto()
{
    try {
        posizione::salva(session_.IBDatabase1(), session_.GetNumUser(), request_.situazioneForm, request_.codiceProgettoForm,
                         geometry());
    } catch (const db::DbError&) {
        // the lookup's answer matters more than its layout
    }
    Griglia->SalvaAspetto();
}

void LookupWindow::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        scegli();
        return;
    case Qt::Key_Escape:
        result_.clear();
        salvaAspetto();
        reject();
        return;
    case Qt::Key_Down:
    case Qt::Key_Up: {
        const int row = Griglia->currentIndex().row() + (event->key() == Qt::Key_Down ? 1 : -1);
        if (row >= 0 && row < Griglia->modello().rowCount())
            Griglia->setCurrentIndex(Griglia->modello().index(row, colonnaCercata_));
        return;
    }
    default:
        QDialog::keyPressEvent(event);
    }
}
