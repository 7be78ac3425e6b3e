#include "accounting/core/partitario.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <QHash>

#include "accounting/core/calcoloprogrpconti.h"
#include "accounting/core/vicinatopartitario.h"
#include "common/arrotonda.h"
#include "common/formatoitaliano.h"
#include "db/database.h"
#include "db/query.h"
#include "db/transaction.h"
#include "session/core/tabxsettings.h"

namespace {

QString suUnaRiga(QString testo)
{
    return testo.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(u'\r', u' ').replace(u'\n', u' ');
}

using partitario::Vicino;

// The accounts met in the registrations, each code once, described from
// the chart of accounts when first needed.
class Conti {
public:
    explicit Conti(db::Transaction& lettura)
        : pianoDeiConti_(lettura, QStringLiteral("SELECT DESCRIZIONE FROM PCONTI WHERE CODICE = :C"))
    {
    }

    int32_t indice(const QString& codice)
    {
        const auto trovato = indici_.constFind(codice);
        if (trovato != indici_.cend())
            return *trovato;
        const auto nuovo = static_cast<int32_t>(conti_.size());
        indici_.insert(codice, nuovo);
        conti_.push_back({codice, false, false, {}});
        return nuovo;
    }

    // the description in the chart, "Conto sconosciuto" when it has none
    QString descrizione(int32_t indice)
    {
        Conto& c = conti_[static_cast<size_t>(indice)];
        if (!c.letto) {
            pianoDeiConti_.setParam(0, c.codice);
            c.inPiano = pianoDeiConti_.open();
            if (c.inPiano)
                c.descrizione = pianoDeiConti_.field(0).asString();
            pianoDeiConti_.close();
            c.letto = true;
        }
        return c.inPiano && !c.descrizione.isEmpty() ? c.descrizione : QStringLiteral("Conto sconosciuto");
    }

private:
    struct Conto {
        QString codice;
        bool letto;
        bool inPiano;
        QString descrizione;
    };
    db::Query pianoDeiConti_;
    QHash<QString, int32_t> indici_;
    std::vector<Conto> conti_;
};

// The counterpart of the account's movement at row `nriga` on side `lato`
// among the movements of the other accounts of its registration, in row
// order: the nearest of the other side, after the row for a debit and
// before it for a credit, then the other way; "DIVERSI" when the next one
// in that direction is of a third account without VAT code.
QString controPartita(const Vicino* altri, size_t quanti, int32_t nriga, char lato, Conti& conti)
{
    // the first of them after the row
    const long dopo = std::upper_bound(altri, altri + quanti, nriga, [](int32_t n, const Vicino& v) { return n < v.nriga; }) - altri;
    auto cerca = [&](int passo) -> QString {
        const Vicino* trovati[2] = {nullptr, nullptr};
        int n = 0;
        for (long j = passo > 0 ? dopo : dopo - 1; j >= 0 && j < static_cast<long>(quanti) && n < 2; j += passo) {
            if (altri[j].dareAvere != lato)
                trovati[n++] = &altri[j];
        }
        if (n == 0)
            return {};
        const Vicino& primo = *trovati[0];
        if (n == 2) {
            const Vicino& secondo = *trovati[1];
            if (std::abs(secondo.nriga - primo.nriga) == 1 && secondo.conto != primo.conto && secondo.codiceIva == 0)
                return QStringLiteral("DIVERSI");
        }
        return conti.descrizione(primo.conto);
    };
    const int primoPasso = lato == 'D' ? 1 : -1;
    QString trovato = cerca(primoPasso);
    if (trovato.isEmpty())
        trovato = cerca(-primoPasso);
    return trovato;
}

using partitario::Parametri;
using partitario::lega;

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
    return suUnaRiga(d).left(64);
}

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
    Parametri parametri{{QStringLiteral("CONTO"), conto}};
    if (DataInizio.isValid()) {
        periodo += QStringLiteral(" AND B.DATAREGISTRAZIONE >= :INIZIO");
        parametri.emplace_back(QStringLiteral("INIZIO"), DataInizio);
    }
    if (DataFine.isValid()) {
        periodo += QStringLiteral(" AND B.DATAREGISTRAZIONE <= :FINE");
        parametri.emplace_back(QStringLiteral("FINE"), DataFine);
    }
    qint64 totaleRighe = 0;
    if (Avanzamento) {
        db::Query conteggio(*lettura, QStringLiteral("SELECT COUNT(*) FROM PNOTAMOV A INNER JOIN PNOTA B ON A.CODICEREGISTRAZIONE = "
                                                     "B.CODICEINTERNO WHERE A.CONTO = :CONTO") + periodo);
        lega(conteggio, parametri);
        totaleRighe = conteggio.open() ? conteggio.field(0).asInt64() : 0;
        Avanzamento(0);
    }
    // the account's movements in ledger order, with their registrations
    db::Query righe(*lettura, QStringLiteral(
        "SELECT B.CODICEINTERNO, B.DATAREGISTRAZIONE, B.NREGISTRAZIONE, B.DESCRIZIONESUPPLEMENTARE, B.NPROTOCOLLO, B.NDOCUMENTO, "
        "B.DATADOCUMENTO, B.CAUSALE, A.NRIGA, A.DAREAVERE, A.IMPORTOTOTALE, A.IMPOSTA, A.CODICEIVA, A.DESCRIZIONESUPPLEMENTARE "
        "FROM PNOTAMOV A INNER JOIN PNOTA B ON B.CODICEINTERNO = A.CODICEREGISTRAZIONE WHERE A.CONTO = :CONTO") +
        periodo + QStringLiteral(" ORDER BY B.DATAREGISTRAZIONE, B.NREGISTRAZIONE, B.CODICEINTERNO, A.NRIGA"));
    Conti conti(*lettura);
    // the movements around them, read apart in a narrow form and in the
    // ledger's order: the counterparts come from them without a statement
    // per line
    partitario::VicinatoPartitario vicinato(archivio_.params(), periodo, parametri,
                                            [&conti](const QString& codice) { return conti.indice(codice); });
    lega(righe, parametri);
    righe.execute();
    if (!righe.next())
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

    // the causals, few, read once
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
    // a registration written after the other read began, or moving no
    // other account, is read alone
    db::Query unaRegistrazione(*lettura, QStringLiteral("SELECT CODICEREGISTRAZIONE, NRIGA, CONTO, DAREAVERE, CODICEIVA FROM PNOTAMOV "
                                                        "WHERE CODICEREGISTRAZIONE = :R ORDER BY NRIGA"));
    std::vector<Vicino> soloQuesta;

    int32_t numero = 0;
    int ultimaPercentuale = 0;
    int32_t registrazione = 0;
    const Vicino* inizioReg = nullptr;
    size_t quantiReg = 0;
    bool prima = true;
    bool causaleNota = false;
    Causale causale;
    do {
        const int32_t codice = righe.field(0).asInt();
        if (prima || codice != registrazione) {
            prima = false;
            registrazione = codice;
            partitario::PostoNelPartitario posto;
            posto.data = righe.field(1).isNull() ? QDate() : righe.field(1).asDate();
            if (!righe.field(2).isNull())
                posto.numero = righe.field(2).asInt();
            posto.registrazione = codice;
            const std::vector<Vicino>* movimenti = vicinato.movimentiDi(posto);
            inizioReg = movimenti ? movimenti->data() : nullptr;
            quantiReg = movimenti ? movimenti->size() : 0;
            if (quantiReg == 0) {
                soloQuesta.clear();
                unaRegistrazione.setParam(0, codice);
                unaRegistrazione.execute();
                while (unaRegistrazione.next()) {
                    if (unaRegistrazione.field(2).asString() == conto)
                        continue;   // the account's own rows are no counterparts
                    soloQuesta.push_back({unaRegistrazione.field(1).asInt(), conti.indice(unaRegistrazione.field(2).asString()),
                                          unaRegistrazione.field(4).isNull() ? 0 : unaRegistrazione.field(4).asInt(),
                                          partitario::lato(unaRegistrazione.field(3).asString())});
                }
                unaRegistrazione.close();
                inizioReg = soloQuesta.data();
                quantiReg = soloQuesta.size();
            }
            const auto trovata = righe.field(7).isNull() ? causali.cend() : causali.constFind(righe.field(7).asInt());
            causaleNota = trovata != causali.cend();
            causale = causaleNota ? *trovata : Causale();
        }
        const int32_t nriga = righe.field(8).asInt();
        const QString dareAvere = righe.field(9).asString();
        const int codiceIva = righe.field(12).isNull() ? 0 : righe.field(12).asInt();
        const double importo = codiceIva >= 1 ? righe.field(11).asDouble() : righe.field(10).asDouble();

        TPartitario_Riga r;
        r.CodiceInternoReg = codice;
        r.DataRegistrazione = righe.field(1).asDate();
        r.NRegistrazione = righe.field(2).asInt();
        r.Causale = causaleNota ? causale.descrizione : QStringLiteral("Causale sconosciuta");
        const QString d = descrizioneSupplementare(righe.field(13).asString(), righe.field(3).asString(), ordine);
        r.DescrizioneSupplementare = d;
        if (dareAvere == QLatin1String("D")) {
            r.Dare = importo;
            totDare += importo;
        } else if (dareAvere == QLatin1String("A")) {
            r.Avere = importo;
            totAvere += importo;
        }
        r.SaldoProg = ArrotondaAlCentesimoBancario(totDare - totAvere);
        r.ControPartita = controPartita(inizioReg, quantiReg, nriga, partitario::lato(dareAvere), conti);
        r.NProtocollo = righe.field(4).isNull() ? 0 : righe.field(4).asInt();
        r.DataDocumento = righe.field(6).asDate();
        r.NumeroDocumento = righe.field(5).asString();
        QString testo;
        if (causaleNota) {
            if (causale.autoDescrSint)
                testo = causale.descrSint;
            if (causale.autoNumDoc && !r.NumeroDocumento.isEmpty())
                testo = (testo + QStringLiteral(" n.") + r.NumeroDocumento).trimmed();
            if (causale.autoDataDoc && r.DataDocumento.isValid()) {
                if (!testo.isEmpty())
                    testo += causale.separatore.isEmpty() ? QStringLiteral(" ") : causale.separatore;
                testo += formato_italiano::data(r.DataDocumento);
            }
        }
        if (testo.isEmpty())
            testo = r.Causale;
        if (!d.isEmpty())
            testo = (testo + u' ' + d).trimmed();
        r.DescrizioneOperazione = suUnaRiga(testo).left(128);
        consegna(r);
        ++numero;
        if (Avanzamento && totaleRighe > 0) {
            const int percentuale = static_cast<int>(std::lround(100.0 * numero / static_cast<double>(totaleRighe)));
            if (percentuale != ultimaPercentuale) {
                ultimaPercentuale = percentuale;
                Avanzamento(percentuale);
            }
        }
    } while (righe.next());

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
