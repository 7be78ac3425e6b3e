#include "framework/windows/modellogriglia.h"

#include "common/formatoitaliano.h"

#include <algorithm>
#include <limits>

#include <QLocale>
#include <QTimer>

#include "db/transaction.h"

namespace {

const QString kDa = QStringLiteral("VARTEM_RIGA_DA");
const QString kA = QStringLiteral("VARTEM_RIGA_A");
const QString kChiave = QStringLiteral("VARTEM_CHIAVE");

QString conOrdine(const IstruzioneGriglia& istruzione, const QString& ordine)
{
    return ordine.isEmpty() ? istruzione.sql : istruzione.sql + QLatin1Char(' ') + ordine;
}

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
    queryChiave_.reset();
    scansione_.reset();
    cache_.clear();
    ultima_ = nullptr;
    scorrimento_ = scorrimentoPer(istruzione.sql, ordine);
    transaction_ = &transaction;
    istruzione_ = istruzione;
    ordine_ = ordine;
    righe_ = 0;
    contato_ = false;
    colonne_.clear();
    indiciColonne_.clear();
    try {
        transaction.ensureStarted();
        query_ = std::make_unique<db::Query>(
            transaction, conOrdine(istruzione, ordine) + QStringLiteral(" ROWS :%1 TO :%2").arg(kDa, kA));
        for (int i = 0; i < query_->fieldCount(); ++i) {
            colonne_.push_back(query_->columnInfo(i));
            // a name returned twice stands for its first column
            if (!indiciColonne_.contains(colonne_.back().name))
                indiciColonne_.insert(colonne_.back().name, i);
        }
        intestazioni_.assign(colonne_.size(), QString());
        for (size_t i = 0; i < colonne_.size(); ++i)
            intestazioni_[i] = colonne_[i].name;
        colori_.assign(colonne_.size(), QColor());
        assegnaFormatiColonne();
        coloriIntestazione_.assign(colonne_.size(), QColor());
        leggiFinestra(0);
    } catch (...) {
        query_.reset();
        colonne_.clear();
        indiciColonne_.clear();
        endResetModel();
        throw;
    }
    const int prime = static_cast<int>(cache_.at(0).righe());
    righe_ = prime;
    contato_ = prime < kRigheFinestra;
    endResetModel();
    if (!contato_)
        QTimer::singleShot(0, this, &ModelloGriglia::contaAPassi);
}

void ModelloGriglia::chiudi()
{
    if (!query_)
        return;
    beginResetModel();
    query_.reset();
    queryChiave_.reset();
    scansione_.reset();
    scorrimento_.reset();
    cache_.clear();
    ultima_ = nullptr;
    righe_ = 0;
    contato_ = false;
    endResetModel();
}

IstruzioneGriglia ModelloGriglia::istruzioneCorrente() const
{
    IstruzioneGriglia corrente = istruzione_;
    corrente.sql = conOrdine(istruzione_, ordine_);
    return corrente;
}

int ModelloGriglia::colonna(const QString& nome) const
{
    // the names are read in capitals; most callers spell them so
    auto trovata = indiciColonne_.constFind(nome);
    if (trovata == indiciColonne_.cend())
        trovata = indiciColonne_.constFind(nome.toUpper());
    if (trovata != indiciColonne_.cend())
        return *trovata;
    for (size_t i = 0; i < colonne_.size(); ++i)
        if (colonne_[i].name.compare(nome, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

void ModelloGriglia::leggiFinestra(int indice) const
{
    Finestra finestra;
    if (daSegnalibro(indice)) {
        leggiDaSegnalibro(indice, finestra);
    } else {
        query_->clearParams();
        lega(*query_, istruzione_);
        query_->setParam(kDa, int64_t{indice} * kRigheFinestra + 1);
        query_->setParam(kA, int64_t{indice + 1} * kRigheFinestra);
        query_->execute();
        leggiRighe(*query_, finestra);
    }
    finestra.usata = ++orologio_;
    ultima_ = nullptr;
    cache_[indice] = std::move(finestra);
    liberaCache();
}

bool ModelloGriglia::daSegnalibro(int indice) const
{
    if (indice <= 0 || !scorrimento_ || static_cast<size_t>(indice) >= scorrimento_->segnalibri.size())
        return false;
    // empty keys come first in ascending order: such a window is near the top anyway
    return !(scorrimento_->segnalibri[static_cast<size_t>(indice)].chiave.isNull() && !scorrimento_->discendente);
}

void ModelloGriglia::leggiDaSegnalibro(int indice, Finestra& finestra) const
{
    const Segnalibro& segnalibro = scorrimento_->segnalibri[static_cast<size_t>(indice)];
    const bool chiaveNulla = segnalibro.chiave.isNull();
    const QString& expr = scorrimento_->espressione;
    const QString condizione = chiaveNulla ? QStringLiteral("(%1 IS NULL)").arg(expr)
        : scorrimento_->discendente      ? QStringLiteral("(%1 <= :%2 OR %1 IS NULL)").arg(expr, kChiave)
                                         : QStringLiteral("(%1 >= :%2)").arg(expr, kChiave);
    // one statement with the key and one without, prepared as needed
    if (!queryChiave_ || queryChiave_->hasParam(kChiave) == chiaveNulla) {
        const QString sql = istruzione_.sql
            + (ricercagriglia::haWhere(istruzione_.sql) ? QStringLiteral(" AND ") : QStringLiteral(" WHERE ")) + condizione
            + QLatin1Char(' ') + ordine_ + QStringLiteral(" ROWS :%1 TO :%2").arg(kDa, kA);
        queryChiave_ = std::make_unique<db::Query>(*transaction_, sql);
    }
    queryChiave_->clearParams();
    lega(*queryChiave_, istruzione_);
    if (!chiaveNulla)
        queryChiave_->setParam(kChiave, db::fromVariant(segnalibro.chiave));
    queryChiave_->setParam(kDa, int64_t{segnalibro.salto} + 1);
    queryChiave_->setParam(kA, int64_t{segnalibro.salto} + kRigheFinestra);
    queryChiave_->execute();
    leggiRighe(*queryChiave_, finestra);
}

void ModelloGriglia::leggiRighe(db::Query& query, Finestra& finestra)
{
    const int colonne = query.fieldCount();
    finestra.colonne = static_cast<size_t>(colonne);
    finestra.celle.reserve(static_cast<size_t>(kRigheFinestra) * finestra.colonne);
    while (query.next()) {
        for (int c = 0; c < colonne; ++c)
            finestra.celle.push_back(query.field(c).value());
    }
    query.close();
}

std::optional<ModelloGriglia::Scorrimento> ModelloGriglia::scorrimentoPer(const QString& sql, const QString& ordine)
{
    const QString clausola = ordine.trimmed();
    if (!clausola.startsWith(QLatin1String("ORDER BY "), Qt::CaseInsensitive))
        return std::nullopt;
    QString espressione = clausola.mid(9).trimmed();
    if (ricercagriglia::posizioneParola(espressione, QStringLiteral(",")) >= 0 || espressione.contains(QLatin1Char(',')))
        return std::nullopt;
    Scorrimento scorrimento;
    if (espressione.endsWith(QLatin1String(" DESC"), Qt::CaseInsensitive)) {
        scorrimento.discendente = true;
        espressione.chop(5);
    }
    scorrimento.espressione = espressione.trimmed();
    const QString testo = sql.trimmed();
    // FROM, then the words that make a statement other than a plain one
    const std::vector<int> parole = ricercagriglia::posizioniParole(
        testo, {QStringLiteral("FROM"), QStringLiteral("UNION"), QStringLiteral("GROUP"), QStringLiteral("DISTINCT"),
                QStringLiteral("FIRST"), QStringLiteral("ROWS")});
    const int from = parole[0];
    const bool semplice = testo.startsWith(QLatin1String("SELECT "), Qt::CaseInsensitive) && from > 0
        && std::all_of(parole.begin() + 1, parole.end(), [](int posizione) { return posizione < 0; });
    if (!semplice || scorrimento.espressione.isEmpty())
        return std::nullopt;
    scorrimento.daFrom = testo.mid(from);
    return scorrimento;
}

bool ModelloGriglia::contaConSegnalibri(int massimo)
{
    Scorrimento& scorrimento = *scorrimento_;
    if (!scansione_) {
        scansione_ = std::make_unique<Scansione>();
        scansione_->query = std::make_unique<db::Query>(
            *transaction_, QStringLiteral("SELECT %1 %2 %3").arg(scorrimento.espressione, scorrimento.daFrom, ordine_));
        lega(*scansione_->query, istruzione_);
        scansione_->query->execute();
        scorrimento.segnalibri.clear();
    }
    Scansione& scan = *scansione_;
    for (int letti = 0; letti < massimo; ++letti) {
        if (!scan.query->next()) {
            const int righe = scan.righe;
            scansione_.reset();
            aggiornaRighe(righe);
            return true;
        }
        QVariant chiave = scan.query->field(0).value();
        if (scan.righe > 0 && chiave == scan.ultima) {
            ++scan.corsa;
        } else {
            scan.corsa = 0;
            scan.ultima = chiave;
        }
        if (scan.righe % kRigheFinestra == 0)
            scorrimento.segnalibri.push_back({std::move(chiave), scan.corsa});
        ++scan.righe;
    }
    // Part of the list is counted: the rows read so far are reachable.
    const int finoA = (scan.righe / kRigheFinestra) * kRigheFinestra;
    if (finoA > righe_) {
        beginInsertRows({}, righe_, finoA - 1);
        righe_ = finoA;
        endInsertRows();
    }
    return false;
}

int ModelloGriglia::posizioneConChiave(int colonna, const QVariant& valore)
{
    const db::ColumnInfo& info = colonne_[static_cast<size_t>(colonna)];
    const QString& expr = scorrimento_->espressione;
    if (valore.isNull() || (info.origin.compare(expr, Qt::CaseInsensitive) != 0 && info.name.compare(expr, Qt::CaseInsensitive) != 0))
        return -2;
    // The bookmarks tell the window where the value should be; the database
    // counts only when the value is not found there.
    const auto& segnalibri = scorrimento_->segnalibri;
    const bool discendente = scorrimento_->discendente;
    size_t oltre = segnalibri.size();
    for (size_t i = 0; i < segnalibri.size(); ++i) {
        const QVariant& chiave = segnalibri[i].chiave;
        if (chiave.isNull()) {
            if (discendente) {
                oltre = i;
                break;
            }
            continue;
        }
        const QPartialOrdering ordine = QVariant::compare(chiave, valore);
        if (ordine == QPartialOrdering::Unordered) {
            oltre = segnalibri.size() + 1;
            break;
        }
        if (discendente ? ordine != QPartialOrdering::Greater : ordine != QPartialOrdering::Less) {
            oltre = i;
            break;
        }
    }
    if (oltre <= segnalibri.size()) {
        const int prima = std::max(0, static_cast<int>(oltre) - 1);
        for (int w = prima; w <= prima + 2 && w * kRigheFinestra < righe_; ++w) {
            const Finestra* f = finestra(w);
            for (size_t i = 0; f && i < f->righe(); ++i)
                if (f->cella(i, static_cast<size_t>(colonna)) == valore)
                    return w * kRigheFinestra + static_cast<int>(i);
        }
    }
    const QString prima = scorrimento_->discendente ? QStringLiteral("(%1 > :%2)").arg(expr, kChiave)
                                                    : QStringLiteral("(%1 < :%2 OR %1 IS NULL)").arg(expr, kChiave);
    db::Query count(*transaction_, QStringLiteral("SELECT COUNT(*) %1 %2 %3")
                                       .arg(scorrimento_->daFrom,
                                            ricercagriglia::haWhere(istruzione_.sql) ? QStringLiteral("AND") : QStringLiteral("WHERE"),
                                            prima));
    lega(count, istruzione_);
    count.setParam(kChiave, db::fromVariant(valore));
    const int posizione = count.open() ? count.field(0).asInt() : -1;
    if (posizione < 0 || posizione >= righe_)
        return -1;
    return this->valore(posizione, colonna) == valore ? posizione : -1;
}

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

const ModelloGriglia::Finestra* ModelloGriglia::finestra(int indice) const
{
    if (!query_)
        return nullptr;
    // the cells of a row, and the rows of a page, ask the same window
    if (ultima_ && indiceUltima_ == indice) {
        ultima_->usata = ++orologio_;
        return ultima_;
    }
    auto it = cache_.find(indice);
    if (it == cache_.end()) {
        leggiFinestra(indice);
        it = cache_.find(indice);
    }
    it->second.usata = ++orologio_;
    ultima_ = &it->second;
    indiceUltima_ = indice;
    return ultima_;
}

const QVariant* ModelloGriglia::cella(int riga, int colonna) const
{
    if (riga < 0 || riga >= righe_ || colonna < 0)
        return nullptr;
    const Finestra* f = finestra(riga / kRigheFinestra);
    const size_t posizione = static_cast<size_t>(riga % kRigheFinestra);
    if (!f || posizione >= f->righe() || static_cast<size_t>(colonna) >= f->colonne)
        return nullptr;
    return &f->cella(posizione, static_cast<size_t>(colonna));
}

QVariant ModelloGriglia::valore(int riga, int colonna) const
{
    const QVariant* v = cella(riga, colonna);
    return v ? *v : QVariant();
}

QString ModelloGriglia::testo(int riga, int colonna) const
{
    if (colonna < 0 || colonna >= static_cast<int>(colonne_.size()))
        return {};
    const QVariant* cellaLetta = cella(riga, colonna);
    if (!cellaLetta)
        return {};
    const QVariant& v = *cellaLetta;
    if (const QMap<int, QString>* testi = testiColonna_[static_cast<size_t>(colonna)]; testi && v.isValid() && !v.isNull()) {
        const auto parola = testi->constFind(v.toInt());
        if (parola != testi->constEnd())
            return *parola;
    }
    const int decimali = decimaliColonna_[static_cast<size_t>(colonna)];
    if (decimali >= 0)
        return v.isNull() || !v.isValid() ? QString() : formato_italiano::importo(v.toDouble(), decimali);
    return formatta(colonne_[static_cast<size_t>(colonna)], v);
}

void ModelloGriglia::conta()
{
    if (!query_ || contato_)
        return;
    if (scorrimento_) {
        contaConSegnalibri(std::numeric_limits<int>::max());
        return;
    }
    db::Query count(*transaction_, QStringLiteral("SELECT COUNT(*) FROM (%1)").arg(istruzione_.sql));
    lega(count, istruzione_);
    aggiornaRighe(count.open() ? count.field(0).asInt() : 0);
}

void ModelloGriglia::contaAPassi()
{
    if (!query_ || contato_)
        return;
    if (!scorrimento_) {
        conta();
        return;
    }
    if (!contaConSegnalibri(kRighePerPasso))
        QTimer::singleShot(0, this, &ModelloGriglia::contaAPassi);
}

void ModelloGriglia::aggiornaRighe(int totale)
{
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
        for (size_t i = 0; i < f.righe(); ++i)
            if (f.cella(i, static_cast<size_t>(colonna)) == valore)
                return indice * kRigheFinestra + static_cast<int>(i);
    conta();
    if (scorrimento_) {
        const int posizione = posizioneConChiave(colonna, valore);
        if (posizione != -2)
            return posizione;
    }
    // One cursor over the whole statement, reading until the value shows.
    db::Query scan(*transaction_, conOrdine(istruzione_, ordine_));
    lega(scan, istruzione_);
    scan.execute();
    int posizione = 0;
    while (scan.next()) {
        if (scan.field(colonna).value() == valore) {
            scan.close();
            return posizione < righe_ ? posizione : -1;
        }
        ++posizione;
    }
    return -1;
}

void ModelloGriglia::assegnaFormatiColonne()
{
    decimaliColonna_.assign(colonne_.size(), -1);
    testiColonna_.assign(colonne_.size(), nullptr);
    for (size_t i = 0; i < colonne_.size(); ++i) {
        if (!colonne_[i].isNumeric())
            continue;
        const auto fisso = decimaliFissi_.find(colonne_[i].name);
        if (fisso != decimaliFissi_.end())
            decimaliColonna_[i] = fisso->second;
        const auto testi = testiFissi_.find(colonne_[i].name);
        if (testi != testiFissi_.end())
            testiColonna_[i] = &testi->second;
    }
}

void ModelloGriglia::impostaDecimali(const QString& colonna, int decimali)
{
    decimaliFissi_[colonna] = decimali;
    assegnaFormatiColonne();
}

void ModelloGriglia::impostaTesti(const QString& colonna, const QMap<int, QString>& testi)
{
    testiFissi_[colonna] = testi;
    assegnaFormatiColonne();
}

void ModelloGriglia::notificaAspetto()
{
    if (colonne_.empty())
        return;
    const int ultima = static_cast<int>(colonne_.size()) - 1;
    emit headerDataChanged(Qt::Horizontal, 0, ultima);
    if (righe_ > 0)
        emit dataChanged(index(0, 0), index(righe_ - 1, ultima), {Qt::BackgroundRole});
}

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
        // a text column shows the text it read: the cell's value serves as it is
        if (colonne_[c].kind == db::ColumnKind::Text) {
            const QVariant* letta = cella(index.row(), index.column());
            if (letta && letta->typeId() == QMetaType::QString && !letta->isNull())
                return QVariant(*static_cast<const QString*>(letta->constData()));
        }
        return testo(index.row(), index.column());
    case Qt::EditRole:
        return valore(index.row(), index.column());
    case Qt::BackgroundRole:
        if (coloreRiga) {
            const QColor colore = coloreRiga(*this, index.row());
            if (colore.isValid())
                return colore;
        }
        return colori_[c].isValid() ? QVariant(colori_[c]) : QVariant();
    case Qt::TextAlignmentRole:
        if (testiColonna_[c])
            return int(Qt::AlignCenter);
        return colonne_[c].isNumeric() ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    default:
        return {};
    }
}

QVariant ModelloGriglia::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= static_cast<int>(colonne_.size()))
        return QAbstractTableModel::headerData(section, orientation, role);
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
        return formato_italiano::importo(valore.toDouble(), colonna.decimals);
    case db::ColumnKind::Float:
        return italiano.toString(valore.toDouble(), 'g', 15);
    case db::ColumnKind::Date:
        return formato_italiano::data(valore.toDate());
    case db::ColumnKind::Integer:
        return QString::number(valore.toLongLong());
    case db::ColumnKind::DateTime:
        return valore.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    default:
        return valore.toString();
    }
}
