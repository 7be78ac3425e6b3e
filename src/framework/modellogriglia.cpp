#include "framework/modellogriglia.h"

#include <QLocale>
#include <QTimer>

#include "db/transaction.h"

namespace {

const QString kDa = QStringLiteral("VARTEM_RIGA_DA");
const QString kA = QStringLiteral("VARTEM_RIGA_A");

// An empty order leaves the statement as it is, without a trailing space.
QString conOrdine(const IstruzioneGriglia& istruzione, const QString& ordine)
{
    return ordine.isEmpty() ? istruzione.sql : istruzione.sql + QLatin1Char(' ') + ordine;
}

// Must run again after each clearParams, which precedes every new execution of a reused statement.
void lega(db::Query& query, const IstruzioneGriglia& istruzione)
{
    for (const auto& [nome, valore] : istruzione.parametri)
        query.setParam(nome, valore);
}

} // namespace

ModelloGriglia::ModelloGriglia(QObject* parent)
    : QAbstractTableModel(parent)
{
}

ModelloGriglia::~ModelloGriglia() = default;

void ModelloGriglia::apri(db::Transaction& transaction, const IstruzioneGriglia& istruzione, const QString& ordine)
{
    beginResetModel();
    query_.reset();
    cache_.clear();
    transaction_ = &transaction;
    istruzione_ = istruzione;
    ordine_ = ordine;
    righe_ = 0;
    contato_ = false;
    colonne_.clear();
    try {
        transaction.ensureStarted();
        query_ = std::make_unique<db::Query>(
            transaction, conOrdine(istruzione, ordine) + QStringLiteral(" ROWS :%1 TO :%2").arg(kDa, kA));
        for (int i = 0; i < query_->fieldCount(); ++i)
            colonne_.push_back(query_->columnInfo(i));
        intestazioni_.assign(colonne_.size(), QString());
        for (size_t i = 0; i < colonne_.size(); ++i)
            intestazioni_[i] = colonne_[i].name;
        colori_.assign(colonne_.size(), QColor());
        coloriIntestazione_.assign(colonne_.size(), QColor());
        leggiFinestra(0);
    } catch (...) {
        query_.reset();
        colonne_.clear();
        endResetModel();
        throw;
    }
    const int prime = static_cast<int>(cache_.at(0).righe.size());
    righe_ = prime;
    contato_ = prime < kRigheFinestra;
    endResetModel();
    if (!contato_)
        QTimer::singleShot(0, this, [this] { conta(); });
}

void ModelloGriglia::chiudi()
{
    if (!query_)
        return;
    beginResetModel();
    query_.reset();
    cache_.clear();
    righe_ = 0;
    contato_ = false;
    endResetModel();
}

// The row range is not included, so the result describes the whole list with the parameters it was
// opened with.
IstruzioneGriglia ModelloGriglia::istruzioneCorrente() const
{
    IstruzioneGriglia corrente = istruzione_;
    corrente.sql = conOrdine(istruzione_, ordine_);
    return corrente;
}

int ModelloGriglia::colonna(const QString& nome) const
{
    for (size_t i = 0; i < colonne_.size(); ++i)
        if (colonne_[i].name.compare(nome, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

void ModelloGriglia::leggiFinestra(int indice) const
{
    Finestra finestra;
    query_->clearParams();
    lega(*query_, istruzione_);
    query_->setParam(kDa, int64_t{indice} * kRigheFinestra + 1);
    query_->setParam(kA, int64_t{indice + 1} * kRigheFinestra);
    query_->execute();
    const int colonne = query_->fieldCount();
    while (query_->next()) {
        Riga riga(static_cast<size_t>(colonne));
        for (int c = 0; c < colonne; ++c)
            riga[static_cast<size_t>(c)] = query_->field(c).value();
        finestra.righe.push_back(std::move(riga));
    }
    query_->close();
    finestra.usata = ++orologio_;
    cache_[indice] = std::move(finestra);
    liberaCache();
}

// Drops the least recently used windows until 80 remain, at most 4000 rows in memory. Erasing from
// the map leaves pointers to the other windows valid.
void ModelloGriglia::liberaCache() const
{
    while (static_cast<int>(cache_.size()) > kFinestreInCache) {
        auto vecchia = cache_.begin();
        for (auto it = cache_.begin(); it != cache_.end(); ++it)
            if (it->second.usata < vecchia->second.usata)
                vecchia = it;
        cache_.erase(vecchia);
    }
}

// The pointer holds only until its window is evicted or the model is reset, so callers use it at
// once and do not keep it.
const ModelloGriglia::Finestra* ModelloGriglia::finestra(int indice) const
{
    if (!query_)
        return nullptr;
    auto it = cache_.find(indice);
    if (it == cache_.end()) {
        leggiFinestra(indice);
        it = cache_.find(indice);
    }
    it->second.usata = ++orologio_;
    return &it->second;
}

// Row 137 is place 37 of window 2. Null also when the window came back shorter than the count
// promised, as when rows have gone since; valore and testo then show an empty cell.
const ModelloGriglia::Riga* ModelloGriglia::riga(int indice) const
{
    if (indice < 0 || indice >= righe_)
        return nullptr;
    const Finestra* f = finestra(indice / kRigheFinestra);
    const size_t posizione = static_cast<size_t>(indice % kRigheFinestra);
    if (!f || posizione >= f->righe.size())
        return nullptr;
    return &f->righe[posizione];
}

QVariant ModelloGriglia::valore(int riga, int colonna) const
{
    const Riga* r = this->riga(riga);
    if (!r || colonna < 0 || colonna >= static_cast<int>(r->size()))
        return {};
    return (*r)[static_cast<size_t>(colonna)];
}

QString ModelloGriglia::testo(int riga, int colonna) const
{
    if (colonna < 0 || colonna >= static_cast<int>(colonne_.size()))
        return {};
    return formatta(colonne_[static_cast<size_t>(colonna)], valore(riga, colonna));
}

void ModelloGriglia::conta()
{
    if (!query_ || contato_)
        return;
    db::Query count(*transaction_, QStringLiteral("SELECT COUNT(*) FROM (%1)").arg(istruzione_.sql));
    lega(count, istruzione_);
    const int totale = count.open() ? count.field(0).asInt() : 0;
    contato_ = true;
    if (totale > righe_) {
        beginInsertRows({}, righe_, totale - 1);
        righe_ = totale;
        endInsertRows();
    } else if (totale < righe_) {
        beginRemoveRows({}, totale, righe_ - 1);
        righe_ = totale;
        endRemoveRows();
    }
    emit righeContate(righe_);
}

int ModelloGriglia::trova(int colonna, const QVariant& valore)
{
    if (!query_ || colonna < 0 || colonna >= static_cast<int>(colonne_.size()))
        return -1;
    for (const auto& [indice, f] : cache_)
        for (size_t i = 0; i < f.righe.size(); ++i)
            if (f.righe[i][static_cast<size_t>(colonna)] == valore)
                return indice * kRigheFinestra + static_cast<int>(i);
    // One cursor over the whole statement, reading until the value shows.
    db::Query scan(*transaction_, conOrdine(istruzione_, ordine_));
    lega(scan, istruzione_);
    scan.execute();
    int posizione = 0;
    while (scan.next()) {
        if (scan.field(colonna).value() == valore) {
            scan.close();
            if (!contato_ && posizione >= righe_)
                conta();
            return posizione < righe_ ? posizione : -1;
        }
        ++posizione;
    }
    return -1;
}

// Columns out of range are ignored. The caption lasts until the next apri, which restores the
// field name.
void ModelloGriglia::impostaIntestazione(int colonna, const QString& testo)
{
    if (colonna < 0 || colonna >= static_cast<int>(intestazioni_.size()))
        return;
    intestazioni_[static_cast<size_t>(colonna)] = testo;
    emit headerDataChanged(Qt::Horizontal, colonna, colonna);
}

void ModelloGriglia::impostaColore(int colonna, const QColor& colore)
{
    if (colonna < 0 || colonna >= static_cast<int>(colori_.size()))
        return;
    colori_[static_cast<size_t>(colonna)] = colore;
    if (righe_ > 0)
        emit dataChanged(index(0, colonna), index(righe_ - 1, colonna), {Qt::BackgroundRole});
}

void ModelloGriglia::impostaColoreIntestazione(int colonna, const QColor& colore)
{
    if (colonna < 0 || colonna >= static_cast<int>(coloriIntestazione_.size()))
        return;
    coloriIntestazione_[static_cast<size_t>(colonna)] = colore;
    emit headerDataChanged(Qt::Horizontal, colonna, colonna);
}

int ModelloGriglia::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : righe_;
}

int ModelloGriglia::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(colonne_.size());
}

QVariant ModelloGriglia::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const size_t c = static_cast<size_t>(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return testo(index.row(), index.column());
    case Qt::EditRole:
        return valore(index.row(), index.column());
    case Qt::BackgroundRole:
        return colori_[c].isValid() ? QVariant(colori_[c]) : QVariant();
    case Qt::TextAlignmentRole:
        return colonne_[c].isNumeric() ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    default:
        return {};
    }
}

QVariant ModelloGriglia::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= static_cast<int>(colonne_.size()))
        return QAbstractTableModel::headerData(section, orientation, role);
    // Captions and title colours cover the horizontal header only; row numbers come from the base
    // class.
    if (role == Qt::DisplayRole)
        return intestazioni_[static_cast<size_t>(section)];
    if (role == Qt::ForegroundRole && coloriIntestazione_[static_cast<size_t>(section)].isValid())
        return coloriIntestazione_[static_cast<size_t>(section)];
    return {};
}

QString ModelloGriglia::formatta(const db::ColumnInfo& colonna, const QVariant& valore)
{
    if (valore.isNull() || !valore.isValid())
        return {};
    static const QLocale italiano(QLocale::Italian, QLocale::Italy);
    switch (colonna.kind) {
    case db::ColumnKind::Decimal:
        return italiano.toString(valore.toDouble(), 'f', colonna.decimals);
    case db::ColumnKind::Float:
        return italiano.toString(valore.toDouble(), 'g', 15);
    case db::ColumnKind::Date:
        return valore.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case db::ColumnKind::DateTime:
        return valore.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    default:
        return valore.toString();
    }
}
