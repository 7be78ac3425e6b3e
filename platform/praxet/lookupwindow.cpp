#include "lookupwindow.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include "db/catalog.h"
#include "db/database.h"
#include "db/dberror.h"
#include "db/query.h"
#include "db/transaction.h"
#include "session/messageservice.h"
#include "session/posizioneform.h"
#include "session/tabxform.h"

namespace {

constexpr int kMaxRows = 2000;

bool isSingleSelect(const QString& sql)
{
    const QString trimmed = sql.trimmed();
    return trimmed.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive) && !trimmed.contains(u';');
}

} // namespace

LookupWindow::LookupWindow(TTabXForm& session, RichiestaKZR request, QWidget* parent)
    : QDialog(parent)
    , EditRicerca(new QLineEdit(this))
    , Griglia(new QTableView(this))
    , session_(session)
    , request_(std::move(request))
    , model_(new QStandardItemModel(this))
{
    setWindowTitle(QStringLiteral("Ricerca - ") + request_.nomeTabella + session.captionSuffix());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Cerca (colonna selezionata, Invio per scegliere, Esc per uscire):"), this));
    layout->addWidget(EditRicerca);
    layout->addWidget(Griglia);
    Griglia->setModel(model_);
    Griglia->setSelectionBehavior(QAbstractItemView::SelectRows);
    Griglia->setSelectionMode(QAbstractItemView::SingleSelection);
    Griglia->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Griglia->verticalHeader()->hide();
    connect(EditRicerca, &QLineEdit::textChanged, this, &LookupWindow::carica);
    connect(Griglia, &QTableView::doubleClicked, this, &LookupWindow::scegli);
    connect(Griglia->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        Griglia->setCurrentIndex(model_->index(std::max(0, Griglia->currentIndex().row()), section));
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
    if (!db::catalog::isPlainIdentifier(request_.nomeTabella) || !db::catalog::relationExists(transaction, request_.nomeTabella)) {
        reason_ = QStringLiteral("Tabella sconosciuta: ") + request_.nomeTabella;
        return;
    }
    const QStringList fields = db::catalog::fieldNames(transaction, request_.nomeTabella);
    for (const QString& column : colonne() + QStringList{request_.filtroCampo, request_.posizionaCampo}) {
        if (!column.isEmpty() && !fields.contains(column.toUpper())) {
            reason_ = QStringLiteral("Colonna sconosciuta: ") + column;
            return;
        }
    }
    if (!request_.filtroQuery.isEmpty() && request_.filtroCampo.isEmpty()) {
        reason_ = QStringLiteral("Filtro senza colonna");
        return;
    }
    valid_ = true;
    if (const auto geometry = posizione::carica(archive, session_.GetNumUser(), request_.situazioneForm, request_.codiceProgettoForm))
        setGeometry(*geometry);
    else
        resize(640, 480);
    carica();
    applicaAspetto();
    int focus = 0;
    for (size_t i = 0; i < request_.campiRicerca.size(); ++i) {
        if (request_.campiRicerca[i].first.compare(request_.focusIniziale, Qt::CaseInsensitive) == 0)
            focus = static_cast<int>(i);
    }
    Griglia->setCurrentIndex(model_->index(0, focus));
    posiziona();
    EditRicerca->setFocus();
}

LookupWindow::~LookupWindow() = default;

bool LookupWindow::valida(QString& motivo) const
{
    motivo = reason_;
    return valid_;
}

QStringList LookupWindow::colonne() const
{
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
    const int column = std::max(0, Griglia->currentIndex().column());
    return column < static_cast<int>(request_.campiRicerca.size()) ? request_.campiRicerca[column].first.toUpper()
                                                                    : colonne().value(0);
}

void LookupWindow::carica()
{
    if (!valid_)
        return;
    const QStringList columns = colonne();
    const QString searchColumn = colonnaRicerca();
    QString sql = QStringLiteral("SELECT FIRST %1 ").arg(kMaxRows) + columns.join(QStringLiteral(", ")) +
        QStringLiteral(" FROM ") + request_.nomeTabella + QStringLiteral(" WHERE 1 = 1");
    const QString search = EditRicerca->text();
    if (!search.isEmpty())
        sql += QStringLiteral(" AND UPPER(CAST(") + searchColumn + QStringLiteral(" AS VARCHAR(255))) STARTING WITH UPPER(:CERCA)");
    QString filterValue;
    if (!request_.filtroQuery.isEmpty()) {
        if (isSingleSelect(request_.filtroQuery)) {
            sql += QStringLiteral(" AND ") + request_.filtroCampo + QStringLiteral(" IN (") + request_.filtroQuery + u')';
        } else {
            // a value between acute accents: rows whose filter column holds it
            filterValue = request_.filtroQuery;
            filterValue.remove(QChar(0x00B4)).remove(u'\'');
            sql += QStringLiteral(" AND ") + request_.filtroCampo + QStringLiteral(" = :FILTRO");
        }
    }
    sql += QStringLiteral(" ORDER BY ") + searchColumn;

    // rows only: the columns, and the widths the operator gave them, stay
    model_->removeRows(0, model_->rowCount());
    if (model_->columnCount() != columns.size()) {
        QStringList captions;
        for (const QString& column : columns) {
            QString caption = column;
            for (const auto& [name, label] : request_.campiRicerca) {
                if (name.compare(column, Qt::CaseInsensitive) == 0)
                    caption = label;
            }
            captions << caption;
        }
        model_->setHorizontalHeaderLabels(captions);
    }
    try {
        db::Transaction transaction(session_.IBDatabase1(), db::TransactionOptions::readOnlyReadCommitted());
        db::Query query(transaction, sql);
        if (query.hasParam(QStringLiteral("CERCA")))
            query.setParam(QStringLiteral("CERCA"), search);
        if (query.hasParam(QStringLiteral("FILTRO")))
            query.setParam(QStringLiteral("FILTRO"), filterValue);
        query.execute();
        while (query.next()) {
            QList<QStandardItem*> row;
            for (int i = 0; i < columns.size(); ++i)
                row << new QStandardItem(query.field(i).asString());
            model_->appendRow(row);
        }
    } catch (const db::DbError& error) {
        session_.messages().error(QStringLiteral("Errore interno: ") + error.message());
    }
    const int column = columns.indexOf(searchColumn);
    Griglia->setCurrentIndex(model_->index(0, std::max(0, column)));
}

void LookupWindow::posiziona()
{
    const QStringList columns = colonne();
    std::vector<std::pair<int, QString>> wanted;
    if (!request_.posizionaCampo.isEmpty())
        wanted.emplace_back(columns.indexOf(request_.posizionaCampo.toUpper()), request_.posizionaValore);
    for (int i = 0; i < request_.valoriCampo.size() && i < request_.campiRitorno.size(); ++i)
        wanted.emplace_back(columns.indexOf(request_.campiRitorno[i].toUpper()), request_.valoriCampo[i]);
    if (wanted.empty())
        return;
    for (int row = 0; row < model_->rowCount(); ++row) {
        bool match = true;
        for (const auto& [column, value] : wanted)
            match = match && column >= 0 && model_->item(row, column)->text() == value;
        if (match) {
            Griglia->setCurrentIndex(model_->index(row, std::max(0, Griglia->currentIndex().column())));
            Griglia->scrollTo(Griglia->currentIndex());
            return;
        }
    }
}

void LookupWindow::scegli()
{
    const int row = Griglia->currentIndex().row();
    if (row < 0 || row >= model_->rowCount())
        return;
    const QStringList columns = colonne();
    QStringList values;
    for (const QString& name : request_.campiRitorno)
        values << model_->item(row, columns.indexOf(name.toUpper()))->text();
    result_ = values.join(u';');
    salvaAspetto();
    accept();
}

// Window position under the window pair, column widths under the grid pair
// (one STOASP1 row per column).
void LookupWindow::salvaAspetto()
{
    try {
        posizione::salva(session_.IBDatabase1(), session_.GetNumUser(), request_.situazioneForm, request_.codiceProgettoForm,
                         geometry());
        db::Transaction transaction(session_.IBDatabase1(), db::TransactionOptions::concurrencyWait());
        db::Query row(transaction, QStringLiteral("UPDATE OR INSERT INTO STOASP1 (CODICEPROGETTO, CODICESITUAZIONE, CODICEUTENTE, "
                                                  "NOMECAMPO, LARGHEZZA, POSIZIONE, NOMECOLONNA, VISIBILE, ORIGINE) VALUES (:P, :S, "
                                                  ":U, :N, :L, :POS, :C, 1, :O) MATCHING (CODICEPROGETTO, CODICESITUAZIONE, "
                                                  "CODICEUTENTE, NOMECAMPO)"));
        const QStringList columns = colonne();
        for (int i = 0; i < columns.size(); ++i) {
            row.setParam(QStringLiteral("P"), int64_t(request_.codiceProgetto));
            row.setParam(QStringLiteral("S"), int64_t(request_.situazioneGriglia));
            row.setParam(QStringLiteral("U"), int64_t(session_.GetNumUser()));
            row.setParam(QStringLiteral("N"), columns[i]);
            row.setParam(QStringLiteral("L"), int64_t(Griglia->columnWidth(i)));
            row.setParam(QStringLiteral("POS"), int64_t(Griglia->horizontalHeader()->visualIndex(i)));
            row.setParam(QStringLiteral("C"), model_->headerData(i, Qt::Horizontal).toString());
            row.setParam(QStringLiteral("O"), request_.nomeTabella + u'.' + columns[i]);
            row.execute();
        }
        transaction.commit();
    } catch (const db::DbError&) {
        // the lookup's answer matters more than its layout
    }
}

void LookupWindow::applicaAspetto()
{
    try {
        db::Transaction transaction(session_.IBDatabase1(), db::TransactionOptions::readOnlyReadCommitted());
        db::Query rows(transaction, QStringLiteral("SELECT NOMECAMPO, LARGHEZZA, POSIZIONE FROM STOASP1 WHERE CODICEPROGETTO = :P "
                                                   "AND CODICESITUAZIONE = :S AND CODICEUTENTE = :U ORDER BY POSIZIONE"));
        rows.setParam(QStringLiteral("P"), int64_t(request_.codiceProgetto));
        rows.setParam(QStringLiteral("S"), int64_t(request_.situazioneGriglia));
        rows.setParam(QStringLiteral("U"), int64_t(session_.GetNumUser()));
        rows.execute();
        const QStringList columns = colonne();
        QHeaderView* header = Griglia->horizontalHeader();
        while (rows.next()) {
            const int column = static_cast<int>(columns.indexOf(rows.field(0).asString()));
            if (column < 0)
                continue;
            if (rows.field(1).asInt() > 0)
                Griglia->setColumnWidth(column, rows.field(1).asInt());
            const int position = std::clamp(rows.field(2).asInt(), 0, static_cast<int>(columns.size()) - 1);
            header->moveSection(header->visualIndex(column), position);
        }
    } catch (const db::DbError&) {
        // a layout that cannot be read leaves the default one
    }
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
        if (row >= 0 && row < model_->rowCount())
            Griglia->setCurrentIndex(model_->index(row, Griglia->currentIndex().column()));
        return;
    }
    default:
        QDialog::keyPressEvent(event);
    }
}
