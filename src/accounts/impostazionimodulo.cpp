#include "accounts/impostazionimodulo.h"

#include "common/errors.h"
#include "duedates/core/flussosdd.h"

namespace impostazioni {

namespace {

// The order here is the order of saving and, in the boxes filled by prefix, the order of the
// fields. The names are also the stored names, so renaming a key loses sight of the values saved
// under the old one.
std::vector<Chiave> build()
{
    std::vector<Chiave> list = {
        {QStringLiteral("CaratteriRiempimentoClienti"), Tipo::Larghezza, QStringLiteral("Clienti"), 1},
        {QStringLiteral("CaratteriRiempimentoFornitori"), Tipo::Larghezza, QStringLiteral("Fornitori"), 1},
        {QStringLiteral("ModoRapidoCarRiempiCliFor"), Tipo::CasellaNumerica,
         QStringLiteral("Usa modalità rapida di cambio caratteri riempimento"), 1},
    };
    // Gives 18 keys, two kinds by three ranges by three parts, such as InizioRangeFornitori2. The
    // bounds get a type for each kind because customer and supplier bounds are shown by different
    // rules.
    for (const char* kind : {"Clienti", "Fornitori"}) {
        const bool customers = QLatin1String(kind) == QLatin1String("Clienti");
        for (int range = 1; range <= 3; ++range) {
            const QString n = QString::number(range);
            list.push_back({QStringLiteral("NomeRange") + kind + n, Tipo::Testo, QStringLiteral("Nome"), 1});
            const Tipo bound = customers ? Tipo::InizioFineCliente : Tipo::InizioFineFornitore;
            list.push_back({QStringLiteral("InizioRange") + kind + n, bound, QStringLiteral("Inizio"), 1});
            list.push_back({QStringLiteral("FineRange") + kind + n, bound, QStringLiteral("Fine"), 1});
        }
    }
    list.push_back({QStringLiteral("TestoClienti1"), Tipo::Testo32, QStringLiteral("Testo 1"), 2});
    list.push_back({QStringLiteral("TestoClienti2"), Tipo::Testo32, QStringLiteral("Testo 2"), 2});
    list.push_back({QStringLiteral("TestoFornitori1"), Tipo::Testo32, QStringLiteral("Testo 1"), 2});
    list.push_back({QStringLiteral("TestoFornitori2"), Tipo::Testo32, QStringLiteral("Testo 2"), 2});
    list.push_back({QStringLiteral("BloccoPICFCliConFatt"), Tipo::Casella, QStringLiteral("Blocco PI-CF cli. con Fatt."), 2});
    list.push_back({QString::fromLatin1(sdd::kChiaveIdentificativo), Tipo::IdentificativoCreditore,
                    QStringLiteral("Identificativo creditore SEPA (SDD)"), 2});
    for (int info = 3; info <= 13; ++info)
        list.push_back({QStringLiteral("Cli_Info%1").arg(info), Tipo::Testo, QStringLiteral("Info %1").arg(info), 3});
    for (int info = 3; info <= 7; ++info)
        list.push_back({QStringLiteral("For_Info%1").arg(info), Tipo::Testo, QStringLiteral("Info %1").arg(info), 3});
    // The supplier loop is split in two so that this key comes between For_Info7 and For_Info8.
    list.push_back({QStringLiteral("ForDisabilitaAssValutaDoc"), Tipo::Casella, QStringLiteral("Disabilita ass.valuta nei doc."), 3});
    for (int info = 8; info <= 11; ++info)
        list.push_back({QStringLiteral("For_Info%1").arg(info), Tipo::Testo, QStringLiteral("Info %1").arg(info), 3});
    return list;
}

// A whole number as the settings hold it; -1 when unreadable.
qint64 intero64(const QString& text)
{
    qint64 value = 0;
    return leggiIntero(text, value) ? value : -1;
}

// Both texts are read before a sign is tested, so an unreadable end is reported ahead of a
// negative start. The end must be greater than the start: 100 to 200 passes, 100 to 100 does not,
// and 0 is a valid start.
QString checkRange(const QString& start, const QString& end)
{
    qint64 from = 0;
    qint64 to = 0;
    if (!leggiIntero(start, from))
        return QStringLiteral("Valore inizio \"%1\" non valido").arg(start);
    if (!leggiIntero(end, to))
        return QStringLiteral("Valore fine \"%1\" non valido").arg(end);
    if (from < 0)
        return QStringLiteral("Valore inizio %1 non valido").arg(from);
    if (to < 0)
        return QStringLiteral("Valore fine %1 non valido").arg(to);
    if (to <= from)
        return QStringLiteral("Range da %1 a %2 non valido").arg(from).arg(to);
    return {};
}

} // namespace

const std::vector<Chiave>& chiavi()
{
    // Built on the first call and not changed afterwards, so references to it and the pointers
    // from trova stay valid while the program runs.
    static const std::vector<Chiave> list = build();
    return list;
}

// Compares whole names, case included, and gives null for an unknown one. The settings window
// relies on the keys it names being in the table.
const Chiave* trova(const QString& nome)
{
    for (const Chiave& chiave : chiavi()) {
        if (chiave.nome == nome)
            return &chiave;
    }
    return nullptr;
}

int larghezzaMostrata(const QString& memorizzato)
{
    qint64 value = 0;
    // No limit is applied to a readable number: "15" gives 15, although controllaValore would
    // refuse it.
    return leggiIntero(memorizzato, value) ? static_cast<int>(value) : 4;
}

bool casellaSpuntata(const Chiave& chiave, const QString& memorizzato)
{
    // The two box types differ here: "3" checks a CasellaNumerica but not a Casella, which wants
    // exactly "1".
    if (chiave.tipo == Tipo::CasellaNumerica) {
        qint64 value = 0;
        return leggiIntero(memorizzato, value) && value > 0;
    }
    return memorizzato == QLatin1String("1");
}

QString valoreMostrato(const Chiave& chiave, const QString& memorizzato)
{
    switch (chiave.tipo) {
    case Tipo::Larghezza:
        return QString::number(larghezzaMostrata(memorizzato));
    case Tipo::Casella:
    case Tipo::CasellaNumerica:
        return casellaSpuntata(chiave, memorizzato) ? QStringLiteral("1") : QStringLiteral("0");
    // A readable customer bound is shown even at 0 or below, while a supplier bound then comes out
    // blank: a stored "0" gives "0" here and an empty text in the next case.
    case Tipo::InizioFineCliente: {
        qint64 value = 0;
        return leggiIntero(memorizzato, value) ? QString::number(value) : QString();
    }
    case Tipo::InizioFineFornitore: {
        // intero64 turns unreadable text into -1, so the single test for a value above 0 covers
        // that too.
        const qint64 value = intero64(memorizzato);
        return value > 0 ? QString::number(value) : QString();
    }
    case Tipo::Testo:
    case Tipo::Testo32:
    case Tipo::IdentificativoCreditore:
        return memorizzato;
    }
    return memorizzato;
}

QString controllaValore(const Chiave& chiave, const QString& valore)
{
    // the settings table keeps at most this many characters of a value
    constexpr int kLunghezzaMassima = 1024;
    if (valore.size() > kLunghezzaMassima)
        return QStringLiteral("Valore troppo lungo per %1: al massimo %2 caratteri (ne ha %3)")
            .arg(chiave.nome)
            .arg(kLunghezzaMassima)
            .arg(valore.size());
    qint64 number = 0;
    switch (chiave.tipo) {
    case Tipo::Larghezza:
        // The reading comes first because number can be compared only once it has succeeded.
        if (!leggiIntero(valore, number) || number < 2 || number > 10)
            return QStringLiteral("Valore non valido per %1: deve essere un numero da 2 a 10").arg(chiave.nome);
        break;
    case Tipo::Casella:
    case Tipo::CasellaNumerica:
        if (valore != QLatin1String("1") && valore != QLatin1String("0"))
            return QStringLiteral("Valore non valido per %1: deve essere 1 oppure 0").arg(chiave.nome);
        break;
    case Tipo::Testo32:
        if (valore.size() > 32)
            return QStringLiteral("Valore non valido per %1: al massimo 32 caratteri").arg(chiave.nome);
        break;
    case Tipo::IdentificativoCreditore:
        // Blank text counts as no identifier and passes. Otherwise rifiuto gives the reason for
        // refusing it, if there is one.
        if (!valore.trimmed().isEmpty())
            if (const std::optional<QString> rifiuto = sdd::identificativo_creditore::rifiuto(valore))
                return *rifiuto;
        break;
    // Free text and range bounds have only the length limit here; supplier bounds are compared in
    // pairs by controllaRangeFornitori.
    default:
        break;
    }
    return {};
}

QString controllaRangeFornitori(const std::function<QString(const QString&)>& valore)
{
    for (int range = 1; range <= 3; ++range) {
        const QString n = QString::number(range);
        const QString start = valore(QStringLiteral("InizioRangeFornitori") + n);
        const QString end = valore(QStringLiteral("FineRangeFornitori") + n);
        // A range with either bound empty counts as unused and is skipped. Otherwise the first bad
        // range ends the check: 500 to 400 in the second one gives "Range fornitori 2: Range da
        // 500 a 400 non valido".
        if (start.isEmpty() || end.isEmpty())
            continue;
        const QString error = checkRange(start, end);
        if (!error.isEmpty())
            return QStringLiteral("Range fornitori %1: %2").arg(range).arg(error);
    }
    return {};
}

QString controllaValori(const std::function<QString(const QString&)>& valore)
{
    // Of the single values only the creditor identifier is checked here, before the supplier
    // ranges. Widths are not, so one already stored outside 2 to 10 can be saved again from the
    // window.
    for (const Chiave& chiave : chiavi())
        if (chiave.tipo == Tipo::IdentificativoCreditore)
            if (const QString errore = controllaValore(chiave, valore(chiave.nome)); !errore.isEmpty())
                return errore;
    return controllaRangeFornitori(valore);
}

} // namespace impostazioni
