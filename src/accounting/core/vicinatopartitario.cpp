#include "accounting/core/vicinatopartitario.h"

#include <QHash>

#include "db/transaction.h"

namespace partitario {

namespace {

// rows a block, blocks waiting at most: about 3 MB in all
constexpr size_t kRighePerBlocco = 8192;
constexpr size_t kBlocchiInAttesa = 8;

} // namespace

void lega(db::Query& q, const Parametri& parametri)
{
    for (const auto& [nome, valore] : parametri)
        if (q.hasParam(nome))
            q.setParam(nome, valore);
}

bool PostoNelPartitario::operator<(const PostoNelPartitario& altro) const
{
    if (data != altro.data)
        return !data.isValid() || (altro.data.isValid() && data < altro.data);
    if (numero != altro.numero)
        return !numero.has_value() || (altro.numero.has_value() && *numero < *altro.numero);
    return registrazione < altro.registrazione;
}

VicinatoPartitario::VicinatoPartitario(const db::ConnectionParams& archivio, const QString& periodo, Parametri parametri,
                                       std::function<int32_t(const QString&)> indiceConto)
    : indiceConto_(std::move(indiceConto))
{
    lettore_ = std::thread(&VicinatoPartitario::leggi, this, archivio, periodo, std::move(parametri));
}

VicinatoPartitario::~VicinatoPartitario()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        fermato_ = true;
    }
    cambiato_.notify_all();
    lettore_.join();
}

void VicinatoPartitario::leggi(db::ConnectionParams archivio, QString periodo, Parametri parametri)
{
    try {
        db::Database attacco;
        attacco.connect(archivio);
        auto lettura = db::Transaction::startReadOnly(attacco);
        // a registration that moves the account twice comes twice: each
        // of its rows twice side by side, kept once by the taker
        db::Query q(*lettura, QStringLiteral("SELECT B.DATAREGISTRAZIONE, B.NREGISTRAZIONE, M.CODICEREGISTRAZIONE, M.NRIGA, M.CONTO, "
                                             "M.DAREAVERE, M.CODICEIVA FROM PNOTAMOV A INNER JOIN PNOTA B ON B.CODICEINTERNO = "
                                             "A.CODICEREGISTRAZIONE INNER JOIN PNOTAMOV M ON M.CODICEREGISTRAZIONE = A.CODICEREGISTRAZIONE "
                                             "WHERE A.CONTO = :CONTO AND M.CONTO IS DISTINCT FROM A.CONTO") +
                                  periodo + QStringLiteral(" ORDER BY B.DATAREGISTRAZIONE, B.NREGISTRAZIONE, B.CODICEINTERNO, M.NRIGA"));
        lega(q, parametri);
        q.execute();
        QHash<QString, int32_t> indici;
        Blocco blocco;
        blocco.righe.reserve(kRighePerBlocco);
        while (q.next()) {
            const QString codice = q.field(4).asString();
            auto indice = indici.constFind(codice);
            if (indice == indici.cend()) {
                indice = indici.insert(codice, static_cast<int32_t>(indici.size()));
                blocco.contiNuovi.push_back(codice);
            }
            Riga riga;
            riga.posto.data = q.field(0).isNull() ? QDate() : q.field(0).asDate();
            if (!q.field(1).isNull())
                riga.posto.numero = q.field(1).asInt();
            riga.posto.registrazione = q.field(2).asInt();
            riga.movimento = {q.field(3).asInt(), *indice, q.field(6).isNull() ? 0 : q.field(6).asInt(), lato(q.field(5).asString())};
            blocco.righe.push_back(riga);
            if (blocco.righe.size() == kRighePerBlocco) {
                if (!consegna(std::move(blocco)))
                    return;
                blocco = Blocco();
                blocco.righe.reserve(kRighePerBlocco);
            }
        }
        lettura->commit();
        if (!blocco.righe.empty() && !consegna(std::move(blocco)))
            return;
    } catch (...) {
        std::lock_guard<std::mutex> lock(mutex_);
        errore_ = std::current_exception();
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        finito_ = true;
    }
    cambiato_.notify_all();
}

bool VicinatoPartitario::consegna(Blocco&& blocco)
{
    std::unique_lock<std::mutex> lock(mutex_);
    cambiato_.wait(lock, [this] { return fermato_ || pronti_.size() < kBlocchiInAttesa; });
    if (fermato_)
        return false;
    pronti_.push_back(std::move(blocco));
    lock.unlock();
    cambiato_.notify_all();
    return true;
}

const VicinatoPartitario::Riga* VicinatoPartitario::corrente()
{
    if (posizione_ < inUso_.righe.size())
        return &inUso_.righe[posizione_];
    {
        std::unique_lock<std::mutex> lock(mutex_);
        cambiato_.wait(lock, [this] { return !pronti_.empty() || finito_; });
        if (pronti_.empty()) {
            if (errore_)
                std::rethrow_exception(errore_);
            return nullptr;
        }
        inUso_ = std::move(pronti_.front());
        pronti_.pop_front();
    }
    cambiato_.notify_all();
    posizione_ = 0;
    for (const QString& codice : inUso_.contiNuovi)
        contiDelChiamante_.push_back(indiceConto_(codice));
    return inUso_.righe.empty() ? corrente() : &inUso_.righe[0];
}

const std::vector<Vicino>* VicinatoPartitario::movimentiDi(const PostoNelPartitario& posto)
{
    const Riga* riga = corrente();
    // registrations the ledger's own reading does not have are passed by
    while (riga && riga->posto < posto) {
        avanza();
        riga = corrente();
    }
    if (!riga || riga->posto.registrazione != posto.registrazione)
        return nullptr;
    gruppo_.clear();
    for (; riga && riga->posto.registrazione == posto.registrazione; avanza(), riga = corrente()) {
        if (!gruppo_.empty() && gruppo_.back().nriga == riga->movimento.nriga)
            continue;
        Vicino v = riga->movimento;
        v.conto = contiDelChiamante_[static_cast<size_t>(v.conto)];
        gruppo_.push_back(v);
    }
    return &gruppo_;
}

} // namespace partitario
