#include "accounting/partitario.h"

#include <cmath>

#include <QHash>

#include "accounting/calcoloprogrpconti.h"
#include "common/arrotonda.h"
#include "common/formatoitaliano.h"
#include "db/query.h"
#include "db/transaction.h"
#include "session/tabxsettings.h"

namespace {

QString suUnaRiga(QString testo)
{
    // The pair is replaced first, so a CR LF line end gives one space and not two.
    return testo.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(u'\r', u' ').replace(u'\n', u' ');
}

// One movement of a registration that moves the account, as read.
struct Movimento {
    int32_t nriga = 0;
    QString conto;
    QString dareAvere;
    double importo = 0;
    int codiceIva = 0;
    QString descrizioneConto;
    bool contoInPiano = false;
    QString descrizione;
};

// The registration around the movements, as read.
struct Registrazione {
    int32_t codice = 0;
    QDate data;
    int32_t numero = 0;
    QString descrizione;
    int32_t protocollo = 0;
    QString numeroDocumento;
    QDate dataDocumento;
    bool causaleNota = false;
    QString causale;
    bool autoDescrSint = false;
    QString descrSint;
    bool autoNumDoc = false;
    QString separatore;
    bool autoDataDoc = false;
    std::vector<Movimento> movimenti;
};

// The counterpart of movement `i` (side S, account C): the nearest
// movement of the other side and another account, after it for a debit and
// before it for a credit, then the other way; "DIVERSI" when the next one in
// that direction is of a third account without VAT code.
QString controPartita(const std::vector<Movimento>& movimenti, size_t i, const QString& conto)
{
    const Movimento& m = movimenti[i];
    auto cerca = [&](int passo) -> QString {
        std::vector<const Movimento*> trovati;
        for (long j = static_cast<long>(i) + passo; j >= 0 && j < static_cast<long>(movimenti.size()) && trovati.size() < 2; j += passo) {
            const Movimento& altro = movimenti[static_cast<size_t>(j)];
            if (altro.dareAvere != m.dareAvere && altro.conto != conto)
                trovati.push_back(&altro);
        }
        if (trovati.empty())
            return {};
        const Movimento& primo = *trovati[0];
        QString testo = primo.contoInPiano && !primo.descrizioneConto.isEmpty() ? primo.descrizioneConto : QStringLiteral("Conto sconosciuto");
        if (trovati.size() == 2) {
            const Movimento& secondo = *trovati[1];
            if (std::abs(secondo.nriga - primo.nriga) == 1 && secondo.conto != primo.conto && secondo.codiceIva == 0)
                testo = QStringLiteral("DIVERSI");
        }
        return testo;
    };
    const int primoPasso = m.dareAvere == QLatin1String("D") ? 1 : -1;
    QString trovato = cerca(primoPasso);
    if (trovato.isEmpty())
        trovato = cerca(-primoPasso);
    return trovato;
}

} // namespace

TCalcolaPartitario::TCalcolaPartitario(db::Database& archivio)
    : archivio_(archivio)
{
}

QString TCalcolaPartitario::descrizioneSupplementare(const QString& movimento, const QString& registrazione, int ordine)
{
    const QString m = movimento == QLatin1String("Arrotondata imposta") ? QString() : movimento;
    const QString& h = registrazione;
    QString d;
    switch (ordine) {
    case 0:
        d = h.isEmpty() ? m : (m.isEmpty() ? h : h + u' ' + m);
        break;
    case 1:
        d = m.isEmpty() ? h : (h.isEmpty() ? m : m + u' ' + h);
        break;
    case 2:
        d = m.isEmpty() ? h : m;
        break;
    default:
        break;
    }
    return suUnaRiga(d).left(30);
}

// Collects the lines in Righe through the callback version; earlier lines are dropped first, so an
// account without movements leaves Righe empty.
void TCalcolaPartitario::Calcola(TPartitario& partitario)
{
    partitario.Righe.clear();
    Calcola(partitario, [&partitario](const TPartitario_Riga& riga) { partitario.Righe.push_back(riga); });
}

void TCalcolaPartitario::Calcola(TPartitario& partitario, const std::function<void(const TPartitario_Riga&)>& consegna)
{
    const QString conto = partitario.Conto;
    auto lettura = db::Transaction::startReadOnly(archivio_);
    QString periodo;
    std::vector<std::pair<QString, db::ParamValue>> parametri{{QStringLiteral("CONTO"), conto}};
    if (DataInizio.isValid()) {
        periodo += QStringLiteral(" AND B.DATAREGISTRAZIONE >= :INIZIO");
        parametri.emplace_back(QStringLiteral("INIZIO"), DataInizio);
    }
    if (DataFine.isValid()) {
        periodo += QStringLiteral(" AND B.DATAREGISTRAZIONE <= :FINE");
        parametri.emplace_back(QStringLiteral("FINE"), DataFine);
    }
    auto lega = [&](db::Query& q) {
        for (const auto& [nome, valore] : parametri)
            if (q.hasParam(nome))
                q.setParam(nome, valore);
    };
    qint64 totaleRighe = 0;
    if (Avanzamento) {
        db::Query conteggio(*lettura, QStringLiteral("SELECT COUNT(*) FROM PNOTAMOV A INNER JOIN PNOTA B ON A.CODICEREGISTRAZIONE = "
                                                     "B.CODICEINTERNO WHERE A.CONTO = :CONTO") + periodo);
        lega(conteggio);
        totaleRighe = conteggio.open() ? conteggio.field(0).asInt64() : 0;
        Avanzamento(0);
    }
    // every movement of the registrations that move the account, each
    // registration's together and in row order: the counterparts come from
    // them without a statement per line
    db::Query righe(*lettura, QStringLiteral(
        "SELECT B.CODICEINTERNO, B.DATAREGISTRAZIONE, B.NREGISTRAZIONE, B.DESCRIZIONESUPPLEMENTARE, B.NPROTOCOLLO, B.NDOCUMENTO, "
        "B.DATADOCUMENTO, B.CAUSALE, A.NRIGA, A.CONTO, A.DAREAVERE, A.IMPORTOTOTALE, A.IMPOSTA, A.CODICEIVA, A.DESCRIZIONESUPPLEMENTARE "
        "FROM (SELECT DISTINCT M.CODICEREGISTRAZIONE FROM PNOTAMOV M WHERE M.CONTO = :CONTO) R "
        "INNER JOIN PNOTA B ON B.CODICEINTERNO = R.CODICEREGISTRAZIONE "
        "INNER JOIN PNOTAMOV A ON A.CODICEREGISTRAZIONE = B.CODICEINTERNO WHERE 1 = 1") +
        periodo + QStringLiteral(" ORDER BY B.DATAREGISTRAZIONE, B.NREGISTRAZIONE, B.CODICEINTERNO, A.NRIGA"));
    lega(righe);
    righe.execute();
    bool c = righe.next();
    if (!c)
        return;   // no lines, not even the opening one

    const int ordine = [&] {
        bool ok = false;
        const int valore = tabx::valore(*lettura, QStringLiteral("OrdineDescSupp"), std::nullopt).trimmed().toInt(&ok);
        return ok ? valore : 0;
    }();
    double totDare = 0;
    double totAvere = 0;
    if (TotaliIniziali && DataInizio.isValid()) {
        TProgrPConti progressivi;
        progressivi.Conto = conto;
        TCalcoloProgrPConti(archivio_).Calcola(progressivi, DataInizio.addDays(-1), QDate());
        totDare = progressivi.TotDare;
        totAvere = progressivi.TotAvere;
        TPartitario_Riga apertura;
        apertura.Dare = totDare;
        apertura.Avere = totAvere;
        apertura.DescrizioneOperazione = QStringLiteral("Totali iniziali");
        apertura.SaldoProg = ArrotondaAlCentesimoBancario(totDare - totAvere);
        consegna(apertura);
    }

    int32_t numero = 0;
    int ultimaPercentuale = 0;
    // the causals, few, read once; the accounts' descriptions as met
    struct Causale {
        QString descrizione;
        bool autoDescrSint = false;
        QString descrSint;
        bool autoNumDoc = false;
        QString separatore;
        bool autoDataDoc = false;
    };
    QHash<int, Causale> causali;
    {
        db::Query tutte(*lettura, QStringLiteral("SELECT CODICE, DESCRIZIONE, AUTOCOMPDESCRSINT, DESCRIZIONESINTETICA, AUTOCOMPNUMDOC, "
                                                 "AUTOCOMPSEPNUMDATA, AUTOCOMPDATADOC FROM CAUSALI"));
        tutte.execute();
        while (tutte.next())
            causali.insert(tutte.field(0).asInt(), {tutte.field(1).asString(), tutte.field(2).asInt() == 1, tutte.field(3).asString(),
                                                    tutte.field(4).asInt() == 1, tutte.field(5).asString(), tutte.field(6).asInt() == 1});
    }
    db::Query pianoDeiConti(*lettura, QStringLiteral("SELECT DESCRIZIONE FROM PCONTI WHERE CODICE = :C"));
    QHash<QString, std::pair<bool, QString>> conti;
    auto contoDelPiano = [&](const QString& codice) -> const std::pair<bool, QString>& {
        auto trovato = conti.find(codice);
        if (trovato == conti.end()) {
            pianoDeiConti.setParam(0, codice);
            const bool esiste = pianoDeiConti.open();
            trovato = conti.insert(codice, {esiste, esiste ? pianoDeiConti.field(0).asString() : QString()});
            pianoDeiConti.close();
        }
        return *trovato;
    };

    Registrazione reg;
    auto emetti = [&] {
        for (size_t i = 0; i < reg.movimenti.size(); ++i) {
            const Movimento& m = reg.movimenti[i];
            if (m.conto != conto)
                continue;
            TPartitario_Riga r;
            r.CodiceInternoReg = reg.codice;
            r.DataRegistrazione = reg.data;
            r.NRegistrazione = reg.numero;
            r.Causale = reg.causaleNota ? reg.causale : QStringLiteral("Causale sconosciuta");
            const QString d = descrizioneSupplementare(m.descrizione, reg.descrizione, ordine);
            r.DescrizioneSupplementare = d;
            if (m.dareAvere == QLatin1String("D")) {
                r.Dare = m.importo;
                totDare += m.importo;
            } else if (m.dareAvere == QLatin1String("A")) {
                r.Avere = m.importo;
                totAvere += m.importo;
            }
            r.SaldoProg = ArrotondaAlCentesimoBancario(totDare - totAvere);
            r.ControPartita = controPartita(reg.movimenti, i, conto);
            QString testo;
            if (reg.causaleNota) {
                if (reg.autoDescrSint)
                    testo = reg.descrSint;
                if (reg.autoNumDoc && !reg.numeroDocumento.isEmpty())
                    testo = (testo + QStringLiteral(" n.") + reg.numeroDocumento).trimmed();
                if (reg.autoDataDoc && reg.dataDocumento.isValid()) {
                    if (!testo.isEmpty())
                        testo += reg.separatore.isEmpty() ? QStringLiteral(" ") : reg.separatore;
                    testo += formato_italiano::data(reg.dataDocumento);
                }
            }
            if (testo.isEmpty())
                testo = r.Causale;
            if (!d.isEmpty())
                testo = (testo + u' ' + d).trimmed();
            r.DescrizioneOperazione = suUnaRiga(testo).left(60);
            r.NProtocollo = reg.protocollo;
            r.DataDocumento = reg.dataDocumento;
            r.NumeroDocumento = reg.numeroDocumento;
            consegna(r);
            ++numero;
            if (Avanzamento && totaleRighe > 0) {
                const int percentuale = static_cast<int>(std::lround(100.0 * numero / static_cast<double>(totaleRighe)));
                if (percentuale != ultimaPercentuale) {
                    ultimaPercentuale = percentuale;
                    Avanzamento(percentuale);
                }
            }
        }
    };
    while (c) {
        const int32_t codice = righe.field(0).asInt();
        if (codice != reg.codice || reg.movimenti.empty()) {
            if (!reg.movimenti.empty())
                emetti();
            reg.codice = codice;
            reg.data = righe.field(1).asDate();
            reg.numero = righe.field(2).asInt();
            reg.descrizione = righe.field(3).asString();
            reg.protocollo = righe.field(4).isNull() ? 0 : righe.field(4).asInt();
            reg.numeroDocumento = righe.field(5).asString();
            reg.dataDocumento = righe.field(6).asDate();
            const auto causale = righe.field(7).isNull() ? causali.cend() : causali.constFind(righe.field(7).asInt());
            reg.causaleNota = causale != causali.cend();
            const Causale vuota;
            const Causale& c = reg.causaleNota ? *causale : vuota;
            reg.causale = c.descrizione;
            reg.autoDescrSint = c.autoDescrSint;
            reg.descrSint = c.descrSint;
            reg.autoNumDoc = c.autoNumDoc;
            reg.separatore = c.separatore;
            reg.autoDataDoc = c.autoDataDoc;
            reg.movimenti.clear();
        }
        Movimento m;
        m.nriga = righe.field(8).asInt();
        m.conto = righe.field(9).asString();
        m.dareAvere = righe.field(10).asString();
        m.codiceIva = righe.field(13).isNull() ? 0 : righe.field(13).asInt();
        m.importo = m.codiceIva >= 1 ? righe.field(12).asDouble() : righe.field(11).asDouble();
        m.descrizione = righe.field(14).asString();
        if (m.conto != conto) {
            const auto& [inPiano, descrizione] = contoDelPiano(m.conto);
            m.contoInPiano = inPiano;
            m.descrizioneConto = descrizione;
        }
        reg.movimenti.push_back(std::move(m));
        c = righe.next();
    }
    emetti();

    partitario.TotDare = totDare;
    partitario.TotAvere = totAvere;
    partitario.NumeroRighe = numero;
    db::Query tipo(*lettura, QStringLiteral("SELECT (SELECT COUNT(*) FROM CLIENTI WHERE CONTO = :CONTO) AS CLI, (SELECT COUNT(*) FROM "
                                            "FORNITO WHERE CONTO = :CONTO) AS FORN FROM RDB$DATABASE"));
    tipo.setParam(QStringLiteral("CONTO"), conto);
    if (tipo.open()) {
        if (tipo.field(0).asInt() >= 1)
            partitario.TipoCliFor = 0;
        else if (tipo.field(1).asInt() > 0)
            partitario.TipoCliFor = 1;
    }
}
