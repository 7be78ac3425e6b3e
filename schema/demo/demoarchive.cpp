#include "schema/demo/demoarchive.h"

#include <algorithm>

#include <cmath>
#include <map>
#include <vector>

#include <QDate>
#include <QRandomGenerator>
#include <QStringList>

#include "common/checkdigits.h"
#include "common/sqltext.h"
#include "db/database.h"
#include "db/query.h"
#include "db/transaction.h"
#include "duedates/core/flussosdd.h"
#include "schema/demo/demobooks.h"
#include "session/core/tabxsettings.h"

namespace demo {

namespace {

// The postal code, province and cadastral code must belong to the same town: the first two go into
// the addresses and the last one closes the body of the tax code.
struct City {
    const char* name;
    const char* cap;
    const char* province;
    const char* belfiore;
};

// The names hold accented letters, as in Forlì, and are read with fromUtf8; the other three
// columns are plain ASCII and are read with fromLatin1. The postal codes stay text so that a
// leading zero, as in 00184, is kept.
const City kCities[] = {
    {"Roma", "00184", "RM", "H501"},      {"Milano", "20121", "MI", "F205"},     {"Napoli", "80133", "NA", "F839"},
    {"Torino", "10121", "TO", "L219"},    {"Bologna", "40121", "BO", "A944"},    {"Firenze", "50122", "FI", "D612"},
    {"Palermo", "90133", "PA", "G273"},   {"Venezia", "30121", "VE", "L736"},    {"Bari", "70121", "BA", "A662"},
    {"Genova", "16121", "GE", "D969"},    {"Verona", "37121", "VR", "L781"},     {"Padova", "35122", "PD", "G224"},
    {"Brescia", "25121", "BS", "B157"},   {"Bergamo", "24121", "BG", "A794"},    {"Modena", "41121", "MO", "F257"},
    {"Parma", "43121", "PR", "G337"},     {"Perugia", "06121", "PG", "G478"},    {"Cagliari", "09124", "CA", "B354"},
    {"Trento", "38122", "TN", "L378"},    {"Forlì", "47121", "FC", "D704"},      {"Ancona", "60121", "AN", "A271"},
    {"Lecce", "73100", "LE", "E506"},     {"Vicenza", "36100", "VI", "L840"},    {"Treviso", "31100", "TV", "L407"},
};

const char* const kSurnames[] = {"Rossi", "Russo", "Ferrari", "Esposito", "Bianchi", "Romano", "Colombo", "Ricci",
                                 "Marino", "Greco", "Bruno", "Gallo", "Conti", "De Luca", "Mancini", "Costa",
                                 "Giordano", "Rizzo", "Lombardi", "Moretti", "Barbieri", "Fontana", "Santoro",
                                 "Mariani", "Rinaldi", "Caruso", "Ferrara", "Galli", "Martini", "Leone", "Longo",
                                 "Gentile", "Martinelli", "Vitale", "Lombardo", "Serra", "Coppola", "De Santis",
                                 "D'Angelo", "Marchetti", "Parisi", "Villa", "Conte", "Ferraro", "Fabbri", "Bianco"};
const char* const kMaleNames[] = {"Marco", "Giuseppe", "Luca", "Alessandro", "Andrea", "Francesco", "Matteo",
                                  "Lorenzo", "Davide", "Stefano", "Paolo", "Giovanni", "Roberto", "Nicola"};
const char* const kFemaleNames[] = {"Giulia", "Francesca", "Chiara", "Sara", "Laura", "Valentina", "Elena",
                                    "Alessandra", "Federica", "Silvia", "Martina", "Anna", "Paola", "Roberta"};
const char* const kActivities[] = {"Costruzioni", "Impianti Elettrici", "Trasporti", "Alimentari", "Meccanica",
                                   "Informatica", "Arredamenti", "Tessile", "Logistica", "Ceramiche", "Edilizia",
                                   "Forniture Ufficio", "Serramenti", "Termoidraulica", "Vini", "Stampa"};
// Runs parallel to kLegalCodes: one index picks the words for the company name here and the code
// stored with it there, so index 1 gives "S.p.A." and "SPA". A form added or moved in one array
// has to be added or moved in the other.
const char* const kLegalForms[] = {"S.r.l.", "S.p.A.", "S.n.c.", "S.a.s.", "S.r.l.s."};
const char* const kLegalCodes[] = {"SRL", "SPA", "SNC", "SAS", "SRLS"};
const char* const kStreets[] = {"Via Roma", "Via Garibaldi", "Corso Italia", "Via Mazzini", "Via Dante",
                                "Viale della Repubblica", "Via Verdi", "Piazza Cavour", "Via dell'Industria",
                                "Via Matteotti", "Via San Francesco", "Via dei Mille", "Via Marconi"};

// A bank is either the company's own or one that customers and suppliers use. The own flag decides
// in banks() whether account number, IBAN and the other account columns are filled or left null.
struct Bank {
    int code;
    const char* name;
    const char* abi;
    const char* cab;
    const char* agency;
    bool own;
};

// The two own banks must stay first: subjects() draws a customer's or supplier's bank from index 2
// onwards, and the own banks' codes 1 and 2 are repeated in causals() and in the random choice of
// the bank that instalments go through.
const Bank kBanks[] = {
    {1, "Intesa Sanpaolo - Filiale Centro", "03069", "01600", "Milano Centro", true},
    {2, "UniCredit - Agenzia 5", "02008", "05205", "Torino Agenzia 5", true},
    {3, "Banco BPM - Sede", "05034", "11701", "Verona Sede", false},
    {4, "Monte dei Paschi di Siena", "01030", "14200", "Siena Piazza Salimbeni", false},
    {5, "BPER Banca", "05387", "12900", "Modena Sede", false},
    {6, "Credem", "03032", "12800", "Reggio Emilia", false},
    {7, "Banca Sella", "03268", "22300", "Biella", false},
    {8, "Crédit Agricole Italia", "06230", "12700", "Parma Centro", false},
    {9, "Banca Popolare di Sondrio", "05696", "11000", "Sondrio Sede", false},
    {10, "BCC Roma", "08327", "03200", "Roma Eur", false},
};

// The type is the code of a row in TIPIPAG, written by codeTables() in the same order: 1 direct
// remittance, 2 bank transfer, 3 Ri.Ba., 4 SDD. Several later choices, such as who must have bank
// details, test these numbers directly.
struct Payment {
    int code;
    const char* description;
    int type;
    int start;           // 0 document date, 1 end of month
    int instalments;
    int firstDays;
    int monthsBetween;
};

// The codes must run from 1 without gaps, because documents() finds the terms of a subject at
// kPayments[payment - 1]. Code 4, for instance, is read at index 3 and counts three instalments.
const Payment kPayments[] = {
    {1, "Rimessa diretta", 1, 0, 1, 0, 0},
    {2, "Bonifico 30 gg d.f.", 2, 0, 1, 30, 0},
    {3, "Ri.Ba. 30/60 gg f.m.", 3, 1, 2, 30, 1},
    {4, "Ri.Ba. 30/60/90 gg f.m.", 3, 1, 3, 30, 1},
    {5, "Bonifico 60 gg f.m.", 2, 1, 1, 60, 0},
    {6, "SDD 30 gg d.f.", 4, 0, 1, 30, 0},
};

struct VatCode {
    int code;
    double rate;
    const char* shortText;
    const char* longText;
};

// The first three rows are the rates used for planned invoices: documents() takes index 0 for the
// ordinary 22% and index 1 or 2 for 10% and 4%. Rows may be added at the end, but not put before
// these.
const VatCode kVatCodes[] = {
    {22, 22, "Iva 22%", "Imponibile aliquota ordinaria 22%"},
    {10, 10, "Iva 10%", "Imponibile aliquota ridotta 10%"},
    {4, 4, "Iva 4%", "Imponibile aliquota minima 4%"},
    {5, 5, "Iva 5%", "Imponibile aliquota 5%"},
    {300, 0, "N.I. art.8", "Non imponibile art. 8 c.1 lett. c DPR 633/72"},
    {301, 0, "Es. art.10", "Esente art. 10 DPR 633/72"},
    {302, 0, "Escl. art.15", "Escluso art. 15 DPR 633/72"},
    {100, 22, "Rev.ch. art.17", "Inversione contabile art. 17 c.6 DPR 633/72"},
};

// Accounts the demo company posts to.
const QString kCustomerGroup = QStringLiteral("05001");
// Account codes are built of two, three and six digits, so 12001 is group 12 with account 001, and
// a full code such as 28001000001 adds the sub-account 000001. The codes named here also appear in
// chartOfAccounts(), which creates the rows, so a change has to be made in both places.
const QString kSupplierGroup = QStringLiteral("12001");
const QString kRevenues = QStringLiteral("28001000001");
const QString kPurchases = QStringLiteral("25001000001");
const QString kVatOnSales = QStringLiteral("13001000001");
const QString kVatOnPurchases = QStringLiteral("06001000001");
const QString kBank1Account = QStringLiteral("04001000001");
const QString kBank2Account = QStringLiteral("04001000002");

// Rounds to two decimals, halves away from zero: 0.125 becomes 12.5, then 13, then 0.13. Amounts
// pass through it before they are stored, so that sums of lines and totals are compared on whole
// cents.
double cents(double value)
{
    return std::round(value * 100.0) / 100.0;
}

// Keeps letters that are not vowels, in upper case and in their order. Spaces and apostrophes drop
// out, so "De Luca" gives DLC and "D'Angelo" gives DNGL.
QString consonants(const QString& text)
{
    QString out;
    for (const QChar c : text.toUpper()) {
        if (c.isLetter() && !QStringLiteral("AEIOU").contains(c))
            out += c;
    }
    return out;
}

QString vowels(const QString& text)
{
    QString out;
    for (const QChar c : text.toUpper()) {
        if (QStringLiteral("AEIOU").contains(c))
            out += c;
    }
    return out;
}

// Takes the consonants first, then the vowels, then X as filler, and cuts at three. Rossi has
// enough consonants and gives RSS; Leone has only L and N, so its first vowel follows and it gives
// LNE.
QString surnameCode(const QString& surname)
{
    return (consonants(surname) + vowels(surname) + QStringLiteral("XXX")).left(3);
}

// Differs from the surname rule when there are four or more consonants: the second one is skipped.
// Giuseppe has G, S, P, P and gives GPP, while Luca has only L and C and is completed with a vowel
// to LCU.
QString nameCode(const QString& name)
{
    const QString c = consonants(name);
    if (c.size() >= 4)
        return QString(c[0]) + c[2] + c[3];
    return (c + vowels(name) + QStringLiteral("XXX")).left(3);
}

// Builds the Italian personal tax code: three letters each for surname and name, two digits of the
// year, a month letter, the day, the code of the birthplace and a control letter over those
// fifteen characters. Marco Rossi, born on 15 March 1980 in Bologna, has the body RSSMRC80C15A944.
// The date must be valid, since month() is used as an index.
QString taxCode(const QString& surname, const QString& name, const QDate& birth, bool female, const QString& belfiore)
{
    // One letter for each month from January on; the letters are not consecutive, so the month
    // cannot be computed from a character code.
    static const QString months = QStringLiteral("ABCDEHLMPRST");
    // The day also carries the sex: 40 is added for women, so a woman born on the 5th gets 45 and
    // a man 05.
    const int day = birth.day() + (female ? 40 : 0);
    const QString body = surnameCode(surname) + nameCode(name) + QStringLiteral("%1").arg(birth.year() % 100, 2, 10, QChar(u'0'))
        + months[birth.month() - 1] + QStringLiteral("%1").arg(day, 2, 10, QChar(u'0')) + belfiore;
    return body + checkdigits::controlLetter(body);
}

class Generator {
public:
    // Starts the transaction at once, so the first steps of run() can write without opening one.
    // The current date is read a single time here and used throughout, so a run that passes
    // midnight still works with one day.
    Generator(db::Database& archive, const DemoSize& size, uint32_t seed)
        : archive_(archive)
        , size_(size)
        , random_(seed)
        , transaction_(archive, db::TransactionOptions::concurrencyWait())
        , today_(QDate::currentDate())
    {
        transaction_.start();
    }

    // The order matters. Banks come before causals, which update them; payment terms and subjects
    // come before the mandates, which select customers by their terms; suppliers come before the
    // withholding data, which in turn lists the professionals that documents() needs. Returns the
    // counters gathered on the way.
    DemoSummary run()
    {
        settings();
        codeTables();
        banks();
        payments();
        vatCodes();
        chartOfAccounts();
        causals();
        reverseChargeAndIntra();
        agents();
        contactRegister();
        subjects(true, size_.clienti);
        subjects(false, size_.fornitori);
        directDebitMandates();
        discountLists();
        withholdingTax();
        // keepBooks receives the database and not this transaction, and rows not yet committed are
        // invisible to other transactions, so the master data has to be committed first. The
        // planning in between works in memory only and needs no open transaction.
        transaction_.commit();
        const BooksPlan plan = documents();
        const std::vector<int32_t> registrations = keepBooks(archive_, plan);
        transaction_.start();
        // Registrations and planned invoices are paired by position: the id at index i must belong
        // to the invoice at index i. Keep keepBooks returning the ids in the order of the plan, or
        // invoices would be linked to someone else's registration.
        for (size_t i = 0; i < registrations.size() && i < kInvoicesWithLines; ++i)
            invoice(registrations[i], plan.invoices[i]);
        // Runs in the second transaction, begun after the posting, so that the posted rows are
        // visible to its queries.
        count();
        transaction_.commit();
        return summary_;
    }

private:
    // Gives a number from 0 to count - 1, so count must be at least 1; callers with a list that
    // may be empty check that first. Codes that start at 1 are drawn as 1 + pick(n).
    int pick(int count) { return static_cast<int>(random_.bounded(count)); }
    template <typename T, size_t N>
    const T& pick(const T (&items)[N])
    {
        return items[pick(static_cast<int>(N))];
    }
    // True for the given percentage of calls: chance(30) holds for the draws 0 to 29 of a hundred.
    // It uses up one draw whatever the percentage, but none when a short-circuit in the caller
    // skips it.
    bool chance(int percent) { return pick(100) < percent; }

    // Built digit by digit as text, so leading zeros survive and the length is exactly count, even
    // for twelve-digit account numbers that would not fit an int.
    QString digits(int count)
    {
        QString out;
        for (int i = 0; i < count; ++i)
            out += QChar(u'0' + pick(10));
        return out;
    }

    // The office part runs from 001 to 100 and is padded to three digits, so the body has ten
    // digits and the result eleven. The check digit is computed on the body, which makes the
    // number pass a formal check although it is invented.
    QString partitaIva()
    {
        // seven-digit serial, three-digit office code, check digit
        const QString body = digits(7) + QStringLiteral("%1").arg(1 + pick(100), 3, 10, QChar(u'0'));
        return body + checkdigits::partitaIva(body);
    }

    // Sends one statement through the current transaction with parameters bound by name, so values
    // with quotes need no escaping. Statements without parameters pass an empty list.
    void exec(const QString& sql, std::initializer_list<std::pair<QString, db::ParamValue>> params)
    {
        db::Query::exec(transaction_, sql, params);
    }

    // Writes the options of the demo company. The code widths come from the same codeWidth() that
    // subjects() uses, so the stored option agrees with the codes really created. The company's
    // VAT number is put together from the same ten digits wherever it is needed, including inside
    // the creditor identifier for direct debits, and the copies must stay equal.
    void settings()
    {
        const std::pair<const char*, QString> values[] = {
            {"ModoContabScad", QStringLiteral("1")},
            {"CaratteriRiempimentoClienti", QString::number(codeWidth(size_.clienti))},
            {"CaratteriRiempimentoFornitori", QString::number(codeWidth(size_.fornitori))},
            {"Mastro1Cli", kCustomerGroup},
            {"Mastro1For", kSupplierGroup},
            {"FTE_RagSocCedente", QStringLiteral("Demo Distribuzione S.r.l.")},
            {"FTE_IndirizzoCedente", QStringLiteral("Via dell'Industria 12")},
            {"FTE_CapCedente", QStringLiteral("40121")},
            {"FTE_CittaCedente", QStringLiteral("Bologna")},
            {"FTE_ProvinciaCedente", QStringLiteral("BO")},
            {"FTE_PICedente", QStringLiteral("0123456001") + checkdigits::partitaIva(QStringLiteral("0123456001"))},
            {"FTE_CFCedente", QStringLiteral("0123456001") + checkdigits::partitaIva(QStringLiteral("0123456001"))},
            {"FTE_CodIVABollo", QStringLiteral("302")},
            {sdd::kChiaveIdentificativo, sdd::identificativo_creditore::componi(
                                             QStringLiteral("IT"), QStringLiteral("ZZZ"),
                                             QStringLiteral("0123456001") + checkdigits::partitaIva(QStringLiteral("0123456001")))},
            {"CausalePagIncCli", QStringLiteral("1")},
            {"CausalePagPagFor", QStringLiteral("1")},
            {"FasciaDefault", QStringLiteral("1")},
        };
        for (const auto& [name, value] : values)
            tabx::setta(transaction_, QString::fromLatin1(name), value, std::nullopt);
    }

    // Digits needed for the highest code, but never fewer than four: 250 subjects give 4 and codes
    // like 0250, 12000 give 5. A count of zero or less is treated as 1 and gives 4 too.
    static int codeWidth(int count)
    {
        return std::max(4, static_cast<int>(QString::number(std::max(count, 1)).size()));
    }

    // The later steps draw codes from these tables by plain ranges, without reading them back:
    // five zones and five classes, four carriers, three delivery terms. If a list gets shorter,
    // the matching pick() in subjects() or agents() must shrink with it, or rows would refer to
    // missing codes.
    void codeTables()
    {
        for (size_t i = 0; i < std::size(kLegalCodes); ++i)
            exec(QStringLiteral("INSERT INTO NATGIU (CODICE, DESCRIZIONE) VALUES (:C, :D)"),
                 {{"C", QString::fromLatin1(kLegalCodes[i])}, {"D", QString::fromUtf8(kLegalForms[i])}});
        // Has no entry in the parallel arrays because it is not a company form: subjects() gives
        // it to persons who have a VAT number.
        exec(QStringLiteral("INSERT INTO NATGIU (CODICE, DESCRIZIONE) VALUES ('DI', 'Ditta individuale')"), {});
        const char* zones[] = {"Nord-Ovest", "Nord-Est", "Centro", "Sud", "Isole"};
        for (int i = 0; i < 5; ++i)
            exec(QStringLiteral("INSERT INTO ZONE (CODICE, DESCRIZIONE, DESCRIZIONE1) VALUES (:C, :D, :D1)"),
                 {{"C", int64_t(i + 1)}, {"D", QString::fromLatin1(zones[i])}, {"D1", QStringLiteral("Zona ") + zones[i]}});
        const char* classes[] = {"Dettaglio", "Ingrosso", "GDO", "Pubblica Amm.", "Privato"};
        for (int i = 0; i < 5; ++i) {
            // Customer classes are coded C11 to C15 and supplier classes, just below, F11 to F15
            // with the same descriptions; subjects() builds the same texts when it assigns one.
            exec(QStringLiteral("INSERT INTO CLASS1 (CODICE, DESCRIZIONE) VALUES (:C, :D)"),
                 {{"C", QStringLiteral("C1%1").arg(i + 1)}, {"D", QString::fromLatin1(classes[i])}});
            exec(QStringLiteral("INSERT INTO CLASSF1 (CODICE, DESCRIZIONE) VALUES (:C, :D)"),
                 {{"C", QStringLiteral("F1%1").arg(i + 1)}, {"D", QString::fromLatin1(classes[i])}});
        }
        const std::pair<int, const char*> currencies[] = {{1, "Euro"}, {2, "Dollaro USA"}, {3, "Sterlina"}, {4, "Franco svizzero"}};
        for (const auto& [code, name] : currencies)
            exec(QStringLiteral("INSERT INTO DIVISE (CODICE, DESCRIZIONE) VALUES (:C, :D)"),
                 {{"C", int64_t(code)}, {"D", QString::fromLatin1(name)}});
        const char* carriers[] = {"Bartolini S.p.A.", "SDA Express Courier", "GLS Italy", "Trasporti Rapidi S.r.l."};
        for (int i = 0; i < 4; ++i)
            exec(QStringLiteral("INSERT INTO VETTORI (CODICE, DESCRIZIONE) VALUES (:C, :R)"),
                 {{"C", int64_t(i + 1)}, {"R", QString::fromLatin1(carriers[i])}});
        const char* terms[] = {"Franco destino", "Franco partenza", "Assegnato"};
        for (int i = 0; i < 3; ++i)
            exec(QStringLiteral("INSERT INTO PORTO (CODICE, DESCRIZIONE) VALUES (:C, :D)"),
                 {{"C", int64_t(i + 1)}, {"D", QString::fromLatin1(terms[i])}});
        exec(QStringLiteral("INSERT INTO SPESEIN (CODICE, DESCRIZIONE, IMPORTO) VALUES (1, 'Spese incasso Ri.Ba.', 2.5)"), {});
        // The position in this list, counted from 1, is the type number in kPayments. Ri.Ba., at
        // index 2 and so code 3, is the one row with a rule text; the others get null.
        const char* types[] = {"Rimessa diretta", "Bonifico", "Ri.Ba.", "SDD"};
        for (int i = 0; i < 4; ++i)
            exec(QStringLiteral("INSERT INTO TIPIPAG (CODICE, DESCRIZIONE, REGOLE) VALUES (:C, :D, :R)"),
                 {{"C", int64_t(i + 1)}, {"D", QString::fromLatin1(types[i])},
                  {"R", i == 2 ? db::ParamValue(QStringLiteral("TipoPagamentoRiba=SI")) : db::nullValue()}});
    }

    // Writes all ten banks with their codes, but account number, check letter, IBAN and SIA code
    // only for the company's own. Those two are also tied to their ledger accounts, through which
    // causals() later posts.
    void banks()
    {
        for (const Bank& bank : kBanks) {
            // Derived from the bank code instead of drawn, so it does not depend on the seed: bank
            // 1 gets 000001234567 and bank 2 gets 000002469134.
            const QString account = QStringLiteral("%1").arg(bank.code * 1234567, 12, 10, QChar(u'0'));
            // The check letter covers bank code, branch code and account in this order, twenty-two
            // characters. Put in front of them it gives the national part of the IBAN, 23
            // characters, and with IT and two check digits the full 27.
            const QString cin = checkdigits::controlLetter(QString::fromLatin1(bank.abi) + bank.cab + account);
            const QString bban = cin + bank.abi + bank.cab + account;
            exec(QStringLiteral("INSERT INTO BANCHE (CODICE, DESCRIZIONE, CODICEBANCAABI, CODICESPORTELLOCAB, AGENZIA, "
                                "CODICECIN, NSNUMCONTOCORRENTE, CODICEIBAN, CODICESIA, CONTO, NSBANCA, EMISSIONERIBA, "
                                "CRITERI_CONTAB_SCAD_RIBA, DESCRIZIONEESTESA) VALUES (:C, :D, :ABI, :CAB, :AG, :CIN, :CC, :IBAN, :SIA, "
                                ":CONTO, :NS, :EM, :CRIT, :ESTESA)"),
                 {{"C", int64_t(bank.code)}, {"D", QString::fromUtf8(bank.name)},
                  {"ESTESA", QString::fromUtf8(bank.name) + QStringLiteral(" - ") + QString::fromLatin1(bank.agency)}, {"ABI", QString::fromLatin1(bank.abi)},
                  {"CAB", QString::fromLatin1(bank.cab)}, {"AG", QString::fromLatin1(bank.agency)},
                  {"CIN", bank.own ? db::ParamValue(cin) : db::nullValue()},
                  {"CC", bank.own ? db::ParamValue(account) : db::nullValue()},
                  {"IBAN", bank.own ? db::ParamValue(QStringLiteral("IT") + checkdigits::iban("IT", bban) + bban) : db::nullValue()},
                  {"SIA", bank.own ? db::ParamValue(QStringLiteral("A%1").arg(bank.code * 1111, 4, 10, QChar(u'0'))) : db::nullValue()},
                  {"CONTO", bank.code == 1 ? db::ParamValue(kBank1Account) : bank.code == 2 ? db::ParamValue(kBank2Account) : db::nullValue()},
                  {"NS", int64_t(bank.own ? 1 : 0)}, {"EM", int64_t(bank.own ? 1 : 0)}, {"CRIT", int64_t(bank.code == 1 ? 1 : 0)}});
            ++summary_.banche;
        }
        // The rows above carry explicit codes, which do not advance the sequence, so it is brought
        // to the highest code used by hand. A bank added to the table needs this number raised.
        exec(QStringLiteral("ALTER SEQUENCE CODICEBANCHECOUNTER RESTART WITH 10"), {});
    }

    // Several columns follow from type and number of instalments. The condition is TP01 for
    // payment in instalments and TP02 for a single one, and the method is the electronic invoice
    // code: MP12 for Ri.Ba., MP05 for transfers, MP19 for direct debits, MP01 otherwise.
    // directDebitMandates() finds its customers by MP19, so that code must not change here alone.
    void payments()
    {
        for (const Payment& payment : kPayments) {
            exec(QStringLiteral("INSERT INTO PAGAMENT (CODICE, DESCRIZIONE, TIPOPAGAMENTO, DECORRENZA, GIORNODECORRENZA, "
                                "RICHIEDENCONTOCORRENTE, VALOREMINIMORATA, NUMERORATE, MESEESCLUSO1, MESEESCLUSO2, "
                                "MESEESCLUSO3, DIFFGGRATA1DADECORR, INTERVALLOMESITRARATE, IVASUPRIMARATA, "
                                "PRIMARATASOLOIVA, CONDIZIONIPAGAMENTO, MODALITAPAGAMENTO) VALUES (:C, :D, :T, :DEC, 0, "
                                ":RCC, 0, :N, :M1, 0, 0, :G, :I, 0, 0, :COND, :MOD)"),
                 {{"C", int64_t(payment.code)}, {"D", QString::fromLatin1(payment.description)},
                  {"T", int64_t(payment.type)}, {"DEC", int64_t(payment.start)},
                  {"RCC", int64_t(payment.type == 3 ? 1 : 0)}, {"N", int64_t(payment.instalments)},
                  {"M1", int64_t(payment.type == 3 ? 8 : 0)}, {"G", int64_t(payment.firstDays)},
                  {"I", int64_t(payment.monthsBetween)},
                  {"COND", payment.instalments > 1 ? QStringLiteral("TP01") : QStringLiteral("TP02")},
                  {"MOD", payment.type == 3   ? QStringLiteral("MP12")
                              : payment.type == 2 ? QStringLiteral("MP05")
                              : payment.type == 4 ? QStringLiteral("MP19")
                                                  : QStringLiteral("MP01")}});
            ++summary_.pagamenti;
        }
    }

    void vatCodes()
    {
        for (const VatCode& vat : kVatCodes) {
            exec(QStringLiteral("INSERT INTO CODIVA (CODICE, ALIQUOTA, PERCINDETRAIBILITA, DESCRIZIONERIDOTTA, "
                                "DESCRIZIONEESTESA) VALUES (:C, :A, 0, :R, :E)"),
                 {{"C", int64_t(vat.code)}, {"A", vat.rate}, {"R", QString::fromLatin1(vat.shortText)},
                  {"E", QString::fromLatin1(vat.longText)}});
            ++summary_.codiciIva;
        }
    }

    // Inserts one account and derives its level and parts from the length of the code: 2 digits
    // are level 1, 5 are level 2, anything else is level 3. So 05001000012 is split into 05, 001
    // and 000012. For shorter codes mid() returns empty texts for the lower parts. All totals
    // start at zero, and descriptions are cut to 30 characters.
    void addAccount(const QString& code, const QString& description, const QString& nature)
    {
        const int level = code.size() == 2 ? 1 : code.size() == 5 ? 2 : 3;
        exec(QStringLiteral("INSERT INTO PCONTI (CODICE, MASTRO, CONTO, SOTTOCONTO, DESCRIZIONE, NATURA, TIPO, "
                            "DATAULTIMOAGGIORNAMENTO, PROGRDARE, PROGRAVERE, TOTALEAPDARE, TOTALEAPAVERE, "
                            "SALDOAPERTURADARE, SALDOAPERTURAAVERE) VALUES (:C, :M, :CO, :S, :D, :N, :T, :DT, 0, 0, 0, 0, 0, 0)"),
             {{"C", code}, {"M", code.left(2)}, {"CO", db::textOrNull(code.mid(2, 3))}, {"S", db::textOrNull(code.mid(5, 6))},
              {"D", description.left(30)}, {"N", nature}, {"T", int64_t(level)}, {"DT", today_}});
        ++summary_.conti;
    }

    // The fixed part of the chart; each customer and supplier gets its own sub-account later,
    // under 05001 or 12001, from subjects(). Every account named in causals() and
    // reverseChargeAndIntra() as literal text must be listed here. The rows need not follow the
    // hierarchy: 28001000002 is inserted before 28.
    void chartOfAccounts()
    {
        const std::tuple<const char*, const char*, const char*> fixed[] = {
            {"04", "DISPONIBILITA' LIQUIDE", "PA"},       {"04001", "Banche c/c", "PA"},
            {"04001000001", "Intesa Sanpaolo c/c", "PA"}, {"04001000002", "UniCredit c/c", "PA"},
            {"05", "CREDITI", "PA"},                      {"05001", "Clienti Italia", "PA"},
            {"05002", "Clienti esteri", "PA"},            {"06", "CREDITI TRIBUTARI", "PA"},
            {"06001", "Erario c/IVA", "PA"},              {"06001000001", "IVA su acquisti", "PA"},
            {"12", "DEBITI", "PP"},                       {"12001", "Fornitori Italia", "PP"},
            {"12002", "Fornitori esteri", "PP"},          {"13", "DEBITI TRIBUTARI", "PP"},
            {"13001", "Erario c/IVA", "PP"},              {"13001000001", "IVA su vendite", "PP"},
            {"13002", "Erario c/ritenute", "PP"},         {"13002000001", "Ritenute lavoro autonomo", "PP"},
            {"25", "COSTI DELLA PRODUZIONE", "EC"},       {"25001", "Acquisti", "EC"},
            {"25001000001", "Acquisti merci", "EC"},      {"25001000002", "Consulenze professionali", "EC"},
            {"25001000003", "Spese e commissioni bancarie", "EC"},
            {"05003", "Effetti all'incasso", "PA"},        {"05003000001", "Effetti Ri.Ba. all'incasso", "PA"},
            {"28001000002", "Recupero spese insoluti", "ER"},
            {"28", "RICAVI", "ER"},                       {"28001", "Ricavi delle vendite", "ER"},
            {"28001000001", "Ricavi vendita merci", "ER"},
            {"28001000003", "Ricavi reverse charge", "ER"},
            {"28001000004", "Transitorio integrazione INTRA", "ER"},
        };
        for (const auto& [code, description, nature] : fixed)
            addAccount(QString::fromLatin1(code), QString::fromLatin1(description), QString::fromLatin1(nature));
    }

    // Creates the posting causals 1 to 10 and 17 to 20, while 11 to 16 belong to
    // reverseChargeAndIntra(). The codes are repeated as numbers in bank rows, payment profiles
    // and withholding data, so renumbering one means following it through all of them. It must run
    // after banks(), whose rows it updates.
    void causals()
    {
        struct Causal {
            int code;
            const char* description;
            int movementType;
            const char* register_;
            int customer;
            int supplier;
            const char* side;
        };
        // The side is that of the customer or supplier: a sales invoice puts the customer in debit
        // (D), a purchase invoice the supplier in credit (A), and credit notes and payments
        // reverse it. The transfer, code 7, has no subject and so no side.
        const Causal causals[] = {
            {1, "Fattura di vendita", 0, "V", 1, 0, "D"},   {2, "Nota di credito a cliente", 0, "V", 1, 0, "A"},
            {3, "Fattura di acquisto", 0, "A", 0, 1, "A"},  {4, "Nota di credito da fornitore", 0, "A", 0, 1, "D"},
            {5, "Incasso da cliente", 1, "", 1, 0, "A"},    {6, "Pagamento a fornitore", 1, "", 0, 1, "D"},
            {7, "Giroconto", 0, "", 0, 0, ""},
        };
        for (const Causal& causal : causals) {
            // An empty register text marks a causal without VAT. The flag then decides together on
            // register number, protocol, document data, the default rate 22 and the movement of
            // the counterpart, so those columns are either all set or all zero or null.
            const bool vat = causal.register_[0] != 0;
            exec(QStringLiteral("INSERT INTO CAUSALI (CODICE, DESCRIZIONE, DESCRIZIONESINTETICA, TIPOMOVIMENTO, "
                                "TIPOREGISTROIVA, NREGISTROIVA, NUMEROPROTOCOLLO, DIVISA, CODICEPAGAMENTO, DATADOCUMENTO, "
                                "NUMERODOCUMENTO, NUMEROFATTURA, CLIENTE, FORNITORE, IVAAUTOMAZIONI, DACLIFOR, "
                                "CONTROLLOIMPORTI, IMPONIBILE, MOVIMENTACPARTITA, CLIFORMOVPRINCIPALE) VALUES (:C, :D, "
                                ":DS, :TM, :R, :NR, :P, 0, :P, :P, :P, :P, :CL, :FO, :IVA, :DA, 1, :P, :MC, 1)"),
                 {{"C", int64_t(causal.code)}, {"D", QString::fromLatin1(causal.description)},
                  {"DS", QString::fromLatin1(causal.description).left(20)}, {"TM", int64_t(causal.movementType)},
                  {"R", db::textOrNull(QString::fromLatin1(causal.register_))}, {"NR", vat ? db::ParamValue(int64_t(1)) : db::nullValue()},
                  {"P", int64_t(vat ? 1 : 0)}, {"CL", int64_t(causal.customer)}, {"FO", int64_t(causal.supplier)},
                  {"IVA", vat ? db::ParamValue(QStringLiteral("22")) : db::nullValue()},
                  {"DA", db::textOrNull(QString::fromLatin1(causal.side))}, {"MC", int64_t(vat ? 1 : 0)}});
            ++summary_.causali;
        }
        // Each own bank has its causals, posting to its own account: unpaid
        // bank receipts (the customer charged again, the bank and the
        // recovered charge credited), receipts passed from the bills in hand
        // to the bank, collections and payments through the bank.
        struct OwnBank {
            int code;
            const char* name;
            // Refers to the constants declared above instead of copying them; they live as long as
            // the program.
            const QString& account;
            int unpaid;
            int toBank;
            int collection;
            int payment;
        };
        // The last four numbers are causal codes. The first bank takes over 5 and 6, already
        // inserted above as the general collection and payment, and adds 8 and 9; the second
        // starts at 17 because 10 to 16 are taken.
        const OwnBank ownBanks[] = {{1, "Intesa", kBank1Account, 8, 9, 5, 6}, {2, "UniCredit", kBank2Account, 17, 18, 19, 20}};
        for (const OwnBank& bank : ownBanks) {
            const QString name = QString::fromLatin1(bank.name);
            // The customer is the debit side here, with two credit lines fixed in the causal: the
            // first goes to the account of this bank, the second to the recovery of charges on
            // unpaid receipts.
            exec(QStringLiteral("INSERT INTO CAUSALI (CODICE, DESCRIZIONE, DESCRIZIONESINTETICA, TIPOMOVIMENTO, CLIENTE, FORNITORE, "
                                "DACLIFOR, DESCRIZIONEAGGIUNTIVA, CONTROLLOIMPORTI, DATADOCUMENTO, NUMERODOCUMENTO, CONTO1, DA1, "
                                "TIPOIMPORTO1, CONTO2, DA2, TIPOIMPORTO2) VALUES (:C, :D, :DS, 1, 1, 0, 'D', 1, 1, 0, 0, :B, 'A', 6, "
                                "'28001000002', 'A', 1)"),
                 {{"C", int64_t(bank.unpaid)}, {"D", QStringLiteral("Insoluto Ri.Ba. ") + name},
                  {"DS", (QStringLiteral("Insoluto ") + name).left(20)}, {"B", bank.account}});
            // Involves no customer or supplier: the bank account is debited and 05003000001, the
            // bills sent for collection, is credited.
            exec(QStringLiteral("INSERT INTO CAUSALI (CODICE, DESCRIZIONE, DESCRIZIONESINTETICA, TIPOMOVIMENTO, CLIENTE, FORNITORE, "
                                "CONTO1, DA1, TIPOIMPORTO1, CONTO2, DA2, TIPOIMPORTO2) VALUES (:C, :D, :DS, 1, 0, 0, :B, 'D', 6, "
                                "'05003000001', 'A', 6)"),
                 {{"C", int64_t(bank.toBank)}, {"D", QStringLiteral("Giro effetti a ") + name},
                  {"DS", (QStringLiteral("Giro effetti ") + name).left(20)}, {"B", bank.account}});
            // Ties the bank to the two causals just inserted. An UPDATE that finds no row changes
            // nothing and raises no error, so calling this before banks() would lose the link
            // silently.
            exec(QStringLiteral("UPDATE BANCHE SET CAUSALECONTABILEINSOLUTO = :I, SPESEINSOLUTO = 5, CAUSALE_GIRO_EFFETTI_A_BANCA = :G "
                                "WHERE CODICE = :B"),
                 {{"I", int64_t(bank.unpaid)}, {"G", int64_t(bank.toBank)}, {"B", int64_t(bank.code)}});
            // For the first bank the collection and payment causals exist already and only get a
            // bank account and a more precise description. The second bank has none yet, so its
            // pair is inserted in full.
            if (bank.code == 1) {
                exec(QStringLiteral("UPDATE CAUSALI SET DESCRIZIONE = :D, CONTO1 = :B, DA1 = 'D' WHERE CODICE = :C"),
                     {{"D", QStringLiteral("Incasso da cliente su ") + name}, {"B", bank.account}, {"C", int64_t(bank.collection)}});
                exec(QStringLiteral("UPDATE CAUSALI SET DESCRIZIONE = :D, CONTO1 = :B, DA1 = 'A' WHERE CODICE = :C"),
                     {{"D", QStringLiteral("Pagamento a fornitore da ") + name}, {"B", bank.account}, {"C", int64_t(bank.payment)}});
            } else {
                // Collection and payment mirror each other: for a collection the customer is
                // credited (A) and the bank debited (D), for a payment the supplier is debited and
                // the bank credited. The boolean in the pair drives all these choices.
                for (const auto& [code, customer] : {std::pair{bank.collection, true}, std::pair{bank.payment, false}}) {
                    const QString description = (customer ? QStringLiteral("Incasso da cliente su ") : QStringLiteral("Pagamento a fornitore da ")) + name;
                    exec(QStringLiteral("INSERT INTO CAUSALI (CODICE, DESCRIZIONE, DESCRIZIONESINTETICA, TIPOMOVIMENTO, CLIENTE, "
                                        "FORNITORE, DACLIFOR, CONTROLLOIMPORTI, MOVIMENTACPARTITA, CLIFORMOVPRINCIPALE, CONTO1, DA1) "
                                        "VALUES (:C, :D, :DS, 1, :CL, :FO, :DA, 1, 0, 1, :B, :DA1)"),
                         {{"C", int64_t(code)}, {"D", description}, {"DS", description.left(20)}, {"CL", int64_t(customer ? 1 : 0)},
                          {"FO", int64_t(customer ? 0 : 1)}, {"DA", QString(customer ? u'A' : u'D')}, {"B", bank.account},
                          {"DA1", QString(customer ? u'D' : u'A')}});
                }
            }
            // Counts only inserted rows: two for the first bank, whose other two were updates, and
            // four for the second.
            summary_.causali += bank.code == 1 ? 2 : 4;
        }
        // Both tables have the same columns, so one loop fills them with three profiles each. A
        // table name cannot be a bound parameter, which is why it is put into the text with arg().
        for (const char* table : {"CAUPAGC", "CAUPAGF"}) {
            // The seventh letter tells the tables apart: C in CAUPAGC for collections from
            // customers, F in CAUPAGF for payments to suppliers. The causals chosen from it, 5 or
            // 6 and 19 or 20, are those in the table of own banks.
            const bool customers = table[6] == 'C';
            const QString tableName = QString::fromLatin1(table);
            const QString what = customers ? QStringLiteral("Incasso") : QStringLiteral("Pagamento");
            exec(QStringLiteral("INSERT INTO %1 (ID, TITOLO, DESCRIZIONE, CAUSALECONTABILE, RIPDATANUM, RIPDATANUMDESC) "
                                "VALUES (1, 'Bonifico Intesa', :D, :C, 1, 1)").arg(tableName),
                 {{"D", what + QStringLiteral(" con bonifico su Intesa")}, {"C", int64_t(customers ? 5 : 6)}});
            // The second profile is the first with an extra charge of 2.5 in debit on the bank
            // charges account, which chartOfAccounts() creates.
            exec(QStringLiteral("INSERT INTO %1 (ID, TITOLO, DESCRIZIONE, CAUSALECONTABILE, SPESEAGGIUNTIVEDA, "
                                "CONTOSPESEAGGIUNTIVE, IMPORTOSPESEAGGIUNTIVE, RIPDATANUM, RIPDATANUMDESC) VALUES (2, "
                                "'Con spese Intesa', :D, :C, 'D', '25001000003', 2.5, 1, 1)").arg(tableName),
                 {{"D", what + QStringLiteral(" con commissioni bancarie su Intesa")}, {"C", int64_t(customers ? 5 : 6)}});
            exec(QStringLiteral("INSERT INTO %1 (ID, TITOLO, DESCRIZIONE, CAUSALECONTABILE, RIPDATANUM, RIPDATANUMDESC) "
                                "VALUES (3, 'Bonifico UniCredit', :D, :C, 1, 1)").arg(tableName),
                 {{"D", what + QStringLiteral(" con bonifico su UniCredit")}, {"C", int64_t(customers ? 19 : 20)}});
        }
        // The letters V and A are the ones that the causals carry as their register. Each register
        // has the single number 1, and its last protocol starts at 0 because nothing is posted
        // yet.
        exec(QStringLiteral("INSERT INTO TIPOREG (CODICE, DESCRIZIONE, TIPOIVA) VALUES ('V', 'Vendite', 'D')"), {});
        exec(QStringLiteral("INSERT INTO TIPOREG (CODICE, DESCRIZIONE, TIPOIVA) VALUES ('A', 'Acquisti', 'C')"), {});
        exec(QStringLiteral("INSERT INTO REGIVA (CODICE, NUMERO, DESCRIZIONE, NUMEROULTIMOPROTOCOLLO) VALUES ('V', 1, 'Registro vendite', 0)"), {});
        exec(QStringLiteral("INSERT INTO REGIVA (CODICE, NUMERO, DESCRIZIONE, NUMEROULTIMOPROTOCOLLO) VALUES ('A', 1, 'Registro acquisti', 0)"), {});
        // Its last value, 10, is the code of the transfer causal inserted just below, and its own
        // code 1 is what withholdingTax() writes for each professional.
        exec(QStringLiteral("INSERT INTO CAURITA (CODICE, DESCRIZIONE, CODICETRIBUTO, PERCIMPDAASSARIT, PERCENTUALERITACC, "
                            "ENASARCO, PERCENASARCO, MAXIMPENASARCO, CAUSALEGIRORITENUTA) VALUES (1, 'Lavoro autonomo', "
                            "'1040', 100, 20, 0, 0, 0, 10)"), {});
        // the transfer of the withheld tax: the supplier's account in debit,
        // the tax office's in credit
        exec(QStringLiteral("INSERT INTO CAUSALI (CODICE, DESCRIZIONE, DESCRIZIONESINTETICA, TIPOMOVIMENTO, CLIENTE, FORNITORE, "
                            "DACLIFOR, MOVIMENTACPARTITA, DATADOCUMENTO, NUMERODOCUMENTO, CONTO1, DA1, TIPOIMPORTO1) VALUES (10, "
                            "'Giro ritenute d''acconto', 'Giro ritenute', 0, 0, 1, 'D', 0, 1, 1, '13002000001', 'A', 6)"), {});
        ++summary_.causali;
    }

    // The professionals' withholding data; their invoices are planned with
    // the year's documents.
    void withholdingTax()
    {
        // Professionals are the suppliers that subjects() flagged when it drew a person. The list
        // is read back ordered by code, so it does not depend on how the database returns the
        // rows; it stays in professionals_ for documents().
        db::Query q(transaction_, QStringLiteral("SELECT CODICE FROM FORNITO WHERE ESISTERITENUTAACC = '1' ORDER BY CODICE"));
        q.execute();
        while (q.next())
            professionals_.push_back(q.field(0).asString());
        // Inserts after the reading is finished, one row for each professional, with the whole
        // amount as base and withholding causal 1.
        for (const QString& code : professionals_)
            exec(QStringLiteral("INSERT INTO FORNRA (CODICE, PERCIMPONIBILE, CAUSALERITENUTA) VALUES (:C, 100, 1)"), {{"C", code}});
    }

    // The lines of contact, the operator of the demo user and the reminder
    // profiles of the due-date reminders.
    void contactRegister()
    {
        exec(QStringLiteral("INSERT INTO LINCON (CODICE, DESCRIZIONE, COLORE) VALUES (1, 'TELEFONATE', 32768)"), {});
        exec(QStringLiteral("INSERT INTO LINCON (CODICE, DESCRIZIONE, COLORE) VALUES (2, 'SEGNALAZIONI', 255)"), {});
        exec(QStringLiteral("INSERT INTO OPERATOR (CODICE, DESCRIZIONE) VALUES ('1', 'Amministratore')"), {});
        // The names in angle brackets are stored as they are; they are place holders inside the
        // reminder text, not parameters of this statement. Only :T is bound.
        exec(QStringLiteral("INSERT INTO FRASISEGNALAZSCAD (ID, TITOLO, DESCRIZIONE, TESTO) VALUES (1, 'Promemoria', "
                            "'Promemoria scadenza', :T)"),
             {{"T", QStringLiteral("Gentile cliente, le ricordiamo che il <DATASCADENZA> scade la rata n. <NUMERORATA> di euro "
                                   "<IMPORTORATA> del documento n. <NUMERODOCUMENTO> del <DATADOCUMENTO>.")}});
        exec(QStringLiteral("INSERT INTO FRASISEGNALAZSCAD (ID, TITOLO, DESCRIZIONE, TESTO) VALUES (2, 'Sollecito', "
                            "'Sollecito di pagamento', :T)"),
             {{"T", QStringLiteral("Gentile cliente, non risulta ancora pagata la rata scaduta il <DATASCADENZA> di euro "
                                   "<IMPORTORATA> (documento n. <NUMERODOCUMENTO> del <DATADOCUMENTO>). La preghiamo di "
                                   "provvedere al saldo.")}});
        // Brings both sequences to the highest code inserted by hand, since explicit codes do not
        // move them.
        exec(QStringLiteral("ALTER SEQUENCE CODICELINCONCOUNTER RESTART WITH 2"), {});
        exec(QStringLiteral("ALTER SEQUENCE IDFRASISEGNALAZSCADCOUNTER RESTART WITH 2"), {});
    }

    // Two price bands with their discount lists (band 2 for a customer in
    // ten), and the web site's pool of customer codes, twenty handed out.
    void discountLists()
    {
        exec(QStringLiteral("INSERT INTO FASCESC (ID, DESCRIZIONE) VALUES (1, 'Listino base')"), {});
        exec(QStringLiteral("INSERT INTO FASCESC (ID, DESCRIZIONE) VALUES (2, 'Rivenditori')"), {});
        const struct {
            int id;
            const char* tipo;
            const char* campo;
        } liste[] = {{10, "S", "MARCA"}, {11, "S", "GRUPPO"}, {12, "P", "PREZZI"}, {13, "S", "MARCA"}};
        // The lists get fixed ids from 10 to 13, which the two tables below repeat as plain
        // numbers to attach them to bands and to give them rows.
        for (const auto& lista : liste)
            exec(QStringLiteral("INSERT INTO LISTSC (ID, TIPO, CAMPOSEL1) VALUES (:I, :T, :C)"),
                 {{"I", int64_t(lista.id)}, {"T", QString::fromLatin1(lista.tipo)}, {"C", QString::fromLatin1(lista.campo)}});
        // Pairs of band and list. Band 1 uses lists 10, 11 and 12, band 2 uses 13 and 11, so list
        // 11 is shared and a change to its rows touches both bands.
        const int fasce[][2] = {{1, 10}, {1, 11}, {1, 12}, {2, 13}, {2, 11}};
        for (int i = 0; i < 5; ++i)
            exec(QStringLiteral("INSERT INTO FASCESCDT (ID, IDFASCIA, IDLISTINO) VALUES (:I, :F, :L)"),
                 {{"I", int64_t(i + 1)}, {"F", int64_t(fasce[i][0])}, {"L", int64_t(fasce[i][1])}});
        const struct {
            int lista;
            const char* valore;
            const char* descrizione;
            double sconto;
        } sconti[] = {{10, "ACME", "Sconto marca Acme", 10},  {10, "BETA", "Sconto marca Beta", 7.5},
                      {11, "VITERIA", "Sconto viteria", 5},     {13, "ACME", "Sconto rivenditori Acme", 20},
                      {12, "LISTINO", "Prezzi netti", 0}};
        // Numbers the rows from 1 across all lists, not anew for each list.
        int id = 0;
        for (const auto& sconto : sconti)
            exec(QStringLiteral("INSERT INTO LISTSCDTSCO (ID, IDLISTSC, VALORESEL1, DESCRIZIONE, SCONTO1) VALUES (:I, :L, :V, :D, :S)"),
                 {{"I", int64_t(++id)}, {"L", int64_t(sconto.lista)}, {"V", QString::fromLatin1(sconto.valore)},
                  {"D", QString::fromLatin1(sconto.descrizione)}, {"S", sconto.sconto}});
        // Chooses by the length of the name instead of a draw, so it is spread over the customers
        // without using the random source: "Bruno Tessile S.r.l." has 20 characters and moves to
        // band 2. It must run after the customers are inserted, or it would update nothing.
        exec(QStringLiteral("UPDATE CLIENTI SET TIPOPREZZO = 2 WHERE MOD(CHAR_LENGTH(RAGSOC), 10) = 0"), {});
        // Fills the pool with fifty codes, W0001 to W0050, padded to four digits.
        for (int i = 1; i <= 50; ++i)
            exec(QStringLiteral("INSERT INTO PS_CLIENTICODICI (ID, CODICE) VALUES (:I, :C)"),
                 {{"I", int64_t(i)}, {"C", QStringLiteral("W%1").arg(i, 4, 10, QChar(u'0'))}});
        exec(QStringLiteral("ALTER SEQUENCE PS_CLIENTICOUNTER RESTART WITH 20"), {});
    }

    // Creates codes 1 to 6, the range from which subjects() draws a customer's agent. The
    // commission goes from 3.0 to 6.5 in steps of a half, as pick(8) ends at 7.
    void agents()
    {
        for (int i = 1; i <= 6; ++i) {
            const City& city = pick(kCities);
            // The values in the braces are evaluated from left to right, and several of them are
            // draws, so moving a pair changes the generated data even though the parameters are
            // bound by name.
            exec(QStringLiteral("INSERT INTO AGENTI (CODICE, DESCRIZIONE, RAGSOC, INDIRIZZO, CAP, CITTA, PROVINCIA, ZONA1, "
                                "PROVVIGIONE, BLOCCO) VALUES (:C, :D, :R, :I, :CAP, :CI, :P, :Z, :PR, 0)"),
                 {{"C", int64_t(i)}, {"D", QString::fromUtf8(pick(kSurnames)).left(20)},
                  {"R", QString::fromUtf8(pick(kMaleNames)) + u' ' + QString::fromUtf8(pick(kSurnames))},
                  {"I", QString::fromUtf8(pick(kStreets)) + u' ' + QString::number(1 + pick(120))},
                  {"CAP", QString::fromLatin1(city.cap)}, {"CI", QString::fromUtf8(city.name)},
                  {"P", QString::fromLatin1(city.province)}, {"Z", int64_t(1 + pick(5))}, {"PR", 3.0 + pick(8) * 0.5}});
            ++summary_.agenti;
        }
    }

    // What the generator remembers of an inserted customer or supplier, so that documents() can
    // plan invoices without reading the tables again. The values must repeat what was written to
    // the row.
    struct Subject {
        QString code;
        QString account;
        int payment;
        int ownBank;  // the company's bank the subject's instalments go through
        // the subject's bank, copied on its instalments; code 0 when none
        int bank = 0;
        QString bankName;
        QString abi;
        QString cab;
        QString cin;
        QString bankAccount;
        QString iban;
    };

    // One routine for both tables, which share most columns. Each turn draws a person or a
    // company, writes its row, opens its ledger account and appends it to the list in memory.
    // Since codes are given in counting order, the first list element is the subject with the
    // lowest code. A count of zero inserts nothing and leaves the list empty.
    void subjects(bool customers, int count)
    {
        const QString table = customers ? QStringLiteral("CLIENTI") : QStringLiteral("FORNITO");
        const QString group = customers ? kCustomerGroup : kSupplierGroup;
        const int width = codeWidth(count);
        // The column list and the placeholder list are built as two texts and joined at the end. A
        // column added to one needs its value at the same position in the other, and a set() call
        // below if it is a parameter.
        QString sql = QStringLiteral("INSERT INTO ") + table +
            QStringLiteral(" (CODICE, RAGSOC, NATURAGIURIDICA, DESCRIZIONESINTETICA, PFCOGNOME, PFNOME, PI, CF, INDIRIZZO, "
                           "NUMEROCIVICO, CAP, CITTA, PROVINCIA, NAZIONE, CODICEPAESE, TIPOPAESE, TELEFONO1, EMAIL, CONTO, "
                           "CODICEPAGAMENTO, CODICEBANCA, DESCRIZIONEBANCA, CODICEBANCAABI, CODICESPORTELLOCAB, CIN, "
                           "NCONTOCORRENTE, CODICEIBAN, NSBANCA, BLOCCO, TIPOPERSONA_RITACC, CODIVAABITUALE, ALLEGATOIVA, "
                           "PEC_PERFATTURAELETTRONICA, SDI_PERFATTURAELETTRONICA, DATACREAZIONE, OP1, CLASSIFICAZIONE1");
        QString values = QStringLiteral(") VALUES (:CODICE, :RAGSOC, :NG, :DS, :COGNOME, :NOME, :PI, :CF, :IND, :CIV, :CAP, "
                                        ":CITTA, :PROV, 'Italia', 'IT', 'C', :TEL, :EMAIL, :CONTO, :PAG, :BANCA, :DBANCA, "
                                        ":ABI, :CAB, :CIN, :CC, :IBAN, :NS, :BLOCCO, :RIT, 22, '1', :PEC, :SDI, :DC, 1, :CL1");
        // Zone, agent, discount, carrier and notice exist for customers only, withholding and tax
        // regime for suppliers only. The matching parameters are set in the branch at the end of
        // the loop.
        if (customers) {
            sql += QStringLiteral(", ZONA, AGENTE, PERCSCONTO, VETTOREABITUALE, PORTO, SEGNALAZIONE, TESTOSEGNALAZIONE");
            values += QStringLiteral(", :ZONA, :AGENTE, :SCONTO, :VETT, :PORTO, :SEGN, :TSEGN");
        } else {
            sql += QStringLiteral(", ESISTERITENUTAACC, REGIMEFISCALE");
            values += QStringLiteral(", :RITACC, :REGIME");
        }
        // Prepared once and executed for each row, which spares parsing the long statement for
        // every subject.
        db::Query insert(transaction_, sql + values + u')');
        std::vector<Subject>& list = customers ? customers_ : suppliers_;
        for (int i = 1; i <= count; ++i) {
            const QString code = QStringLiteral("%1").arg(i, width, 10, QChar(u'0'));
            // The group plus six digits gives the eleven-digit account: customer 0012 gets
            // 05001000012. A code longer than six digits loses its leading ones, so the accounts
            // are distinct up to 999999 subjects.
            const QString account = group + code.right(6).rightJustified(6, u'0');
            const City& city = pick(kCities);
            // Three customers in ten and about one supplier in seven are persons. Among suppliers
            // a person is always a professional, subject to withholding tax; among customers it
            // may be a private buyer.
            const bool person = chance(customers ? 30 : 15);
            const bool professional = !customers && person;
            QString name;
            QString surname;
            QString firstName;
            QString vat;
            QString fiscal;
            QString legal;
            if (person) {
                const bool female = chance(50);
                surname = QString::fromUtf8(pick(kSurnames));
                firstName = QString::fromUtf8(female ? pick(kFemaleNames) : pick(kMaleNames));
                name = surname + u' ' + firstName;
                // Years run from 1950 to 1999, and the day stops at 28 so that every month gives a
                // valid date, February included.
                const QDate birth(1950 + pick(50), 1 + pick(12), 1 + pick(28));
                fiscal = taxCode(surname, firstName, birth, female, QString::fromLatin1(city.belfiore));
                // The draw stands first, so it is taken for professionals as well, and the
                // sequence of random numbers does not depend on that flag. A professional always
                // gets a VAT number, a customer in six cases out of ten; the others keep vat and
                // legal empty and are private persons.
                if (chance(60) || professional) {
                    vat = partitaIva();
                    legal = QStringLiteral("DI");
                }
            } else {
                // One index for the words in the name and for the stored code of the legal form.
                const int form = pick(static_cast<int>(std::size(kLegalForms)));
                name = QString::fromUtf8(pick(kSurnames)) + u' ' + QString::fromUtf8(pick(kActivities)) + u' ' +
                    QString::fromLatin1(kLegalForms[form]);
                vat = partitaIva();
                // A company uses its VAT number as tax code too, unlike a person, whose tax code
                // comes from name and birth.
                fiscal = vat;
                legal = QString::fromLatin1(kLegalCodes[form]);
            }
            const Payment& payment = pick(kPayments);
            // Ri.Ba. and direct debit need the subject's bank, so those terms always come with
            // bank details; with the others 40% have them. The draw is skipped when the terms
            // already decide.
            const bool bankDetails = payment.type == 3 || payment.type == 4 || chance(40);
            // Skips the first two entries, the company's own banks: pick() returns 0 to 7 for ten
            // banks, and adding 2 gives index 2 to 9.
            const Bank& bank = kBanks[2 + pick(static_cast<int>(std::size(kBanks)) - 2)];
            const QString bankAccount = digits(12);
            // Same composition as in banks(): check letter, bank code, branch, account. These are
            // computed even when no bank details are stored, so the number of draws is the same in
            // both cases.
            const QString cin = checkdigits::controlLetter(QString::fromLatin1(bank.abi) + bank.cab + bankAccount);
            const QString bban = cin + bank.abi + bank.cab + bankAccount;

            // The query is reused, so the values of the previous subject are cleared before the
            // new ones are set.
            insert.clearParams();
            // Passes each value to the query by name and changes texts on the way; numbers, dates
            // and nulls go through untouched. Texts must be set through this and not directly on
            // the query, or the stored convention is broken.
            auto set = [&](const char* param, db::ParamValue value) {
                // stored texts follow the suite's convention: no apostrophes
                if (auto* text = std::get_if<QString>(&value))
                    *text = sqltext::acuteForApostrophes(*text);
                insert.setParam(QString::fromLatin1(param), std::move(value));
            };
            set("CODICE", code);
            set("RAGSOC", name.left(64));
            set("NG", db::textOrNull(legal));
            set("DS", name.left(20));
            set("COGNOME", db::textOrNull(surname));
            set("NOME", db::textOrNull(firstName));
            set("PI", db::textOrNull(vat));
            set("CF", db::textOrNull(fiscal));
            set("IND", QString::fromUtf8(pick(kStreets)));
            set("CIV", QString::number(1 + pick(200)));
            set("CAP", QString::fromLatin1(city.cap));
            set("CITTA", QString::fromUtf8(city.name));
            set("PROV", QString::fromLatin1(city.province));
            set("TEL", QStringLiteral("0%1 %2").arg(1 + pick(99)).arg(digits(7)));
            set("EMAIL", QStringLiteral("info@%1.it").arg(QString(name).remove(u' ').remove(u'.').remove(u'\'').toLower().left(20)));
            set("CONTO", account);
            set("PAG", int64_t(payment.code));
            set("BANCA", bankDetails ? db::ParamValue(int64_t(bank.code)) : db::nullValue());
            set("DBANCA", bankDetails ? db::ParamValue(QString::fromUtf8(bank.name)) : db::nullValue());
            set("ABI", bankDetails ? db::ParamValue(QString::fromLatin1(bank.abi)) : db::nullValue());
            set("CAB", bankDetails ? db::ParamValue(QString::fromLatin1(bank.cab)) : db::nullValue());
            set("CIN", bankDetails ? db::ParamValue(cin) : db::nullValue());
            set("CC", bankDetails ? db::ParamValue(bankAccount) : db::nullValue());
            set("IBAN", bankDetails ? db::ParamValue(QStringLiteral("IT") + checkdigits::iban("IT", bban) + bban) : db::nullValue());
            // Drawn once and kept, because it is needed both in the row and in the Subject: 1 or
            // 2, the codes of the two own banks.
            const int ownBank = 1 + pick(2);
            set("NS", int64_t(ownBank));
            set("BLOCCO", QString(chance(2) ? u'1' : u'0'));
            set("RIT", person ? QStringLiteral("RT01") : QStringLiteral("RT02"));
            set("PEC", vat.isEmpty() ? db::nullValue() : db::ParamValue(QStringLiteral("amministrazione@pec.demo%1.it").arg(i)));
            set("SDI", vat.isEmpty() ? QStringLiteral("0000000") : QStringLiteral("M5UXCR1"));
            set("DC", today_.addDays(-pick(1500)));
            set("CL1", customers ? QStringLiteral("C1%1").arg(1 + pick(5)) : QStringLiteral("F1%1").arg(1 + pick(5)));
            // Each name set here must be a placeholder added for the same table above. The ranges
            // follow codeTables() and agents(): zones 1 to 5, agents 1 to 6, carriers 1 to 4,
            // terms 1 to 3. The discount is 0, 5, 10 or 15.
            if (customers) {
                set("ZONA", int64_t(1 + pick(5)));
                set("AGENTE", int64_t(1 + pick(6)));
                set("SCONTO", int64_t(pick(4) * 5));
                set("VETT", int64_t(1 + pick(4)));
                set("PORTO", int64_t(1 + pick(3)));
                // Kept in a variable so that flag and text agree: about three customers in a
                // hundred have a notice, and only they get the text.
                const bool notice = chance(3);
                set("SEGN", QString(notice ? u'1' : u'0'));
                set("TSEGN", notice ? db::ParamValue(QStringLiteral("Verificare fido")) : db::nullValue());
            } else {
                set("RITACC", QString(professional ? u'1' : u'0'));
                set("REGIME", professional && chance(50) ? QStringLiteral("RF19") : QStringLiteral("RF01"));
            }
            insert.execute();
            // The row above already names this account, and here it is created, as a third-level
            // account under the customer or supplier group. Only the first line of the name is
            // used as description.
            addAccount(account, name.section(u'\n', 0, 0), customers ? QStringLiteral("PA") : QStringLiteral("PP"));
            // Sets the first four fields; the bank fields keep their defaults, bank 0 and empty
            // texts, unless the subject has bank details.
            Subject subject{code, account, payment.code, ownBank};
            if (bankDetails) {
                subject.bank = bank.code;
                subject.bankName = QString::fromUtf8(bank.name);
                subject.abi = QString::fromLatin1(bank.abi);
                subject.cab = QString::fromLatin1(bank.cab);
                subject.cin = cin;
                subject.bankAccount = bankAccount;
                subject.iban = QStringLiteral("IT") + checkdigits::iban("IT", bban) + bban;
            }
            list.push_back(subject);
            if (customers)
                ++summary_.clienti;
            else
                ++summary_.fornitori;
        }
    }

    // The customers paying by direct debit signed their mandate when they
    // became customers: a recurrent one, no collection yet, B2B for one
    // company in three, CORE for the others.
    void directDebitMandates()
    {
        // Customers are chosen through the payment method MP19, so both payments() and subjects()
        // must have run. The scheme depends on data already stored, without a draw: a VAT number
        // and a name length divisible by three give B2B. "Gallo Edilizia S.p.A." has 21 characters
        // and gets B2B, a name of 20 gets CORE, and so does any customer without a VAT number.
        exec(QStringLiteral("UPDATE CLIENTI SET SDD_MANDATO = 'MND-' || CODICE, SDD_DATAFIRMA = DATACREAZIONE, SDD_SCHEMA = "
                            "IIF(PI IS NOT NULL AND MOD(CHAR_LENGTH(RAGSOC), 3) = 0, 'B2B', 'CORE'), SDD_TIPOMANDATO = 'R', "
                            "SDD_PRIMOINCASSO = 0, SDD_REVOCATO = 0 WHERE CODICEPAGAMENTO IN (SELECT CODICE FROM PAGAMENT "
                            "WHERE MODALITAPAGAMENTO = 'MP19')"),
             {});
    }

    // The invoice behind a posted registration, with its lines, as the
    // invoicing program leaves it, for the first registrations of the
    // archive.
    static constexpr size_t kInvoicesWithLines = 300;
    // Writes the head and two lines of one invoice and links it to its registration through
    // IDPNOTA. Sales go to FATTURE and purchases to FATTURECAR; the line table is the same name
    // with RIGHE in front. It must run inside the second transaction, after the registration
    // exists.
    void invoice(int32_t registration, const PlannedInvoice& planned)
    {
        // One counter serves both tables, so an id is used once over sales and purchases together
        // and each table has gaps.
        const int id = ++lastInvoice_;
        const QString table = planned.customer ? QStringLiteral("FATTURE") : QStringLiteral("FATTURECAR");
        // The rate is a percentage, so amount times rate is already the tax in cents; it is
        // rounded there and then divided. For 100.50 at 22% this is 2211, which gives 22.11.
        const double tax = std::round(planned.taxable * planned.rate) / 100.0;
        exec(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (ID, DATADOCUMENTO, NDOCUMENTO, LINEA, ") +
                 (planned.customer ? QStringLiteral("CODICECLIENTE") : QStringLiteral("CODICEFORNITORE")) +
                 QStringLiteral(", IDPNOTA, TOTALEIMPONIBILE, TOTALEIVA, TOTALEDOCUMENTO) VALUES (:ID, :DD, :ND, "
                                "'NO LINEA', :S, :P, :IMP, :IVA, :TOT)"),
             {{"ID", int64_t(id)}, {"DD", planned.date}, {"ND", planned.document}, {"S", planned.subject},
              {"P", int64_t(registration)}, {"IMP", planned.taxable}, {"IVA", tax}, {"TOT", cents(planned.taxable + tax)}});
        // The second line is the remainder and not 40% computed apart, so the two always add up to
        // the taxable amount. With 100.01 the first is 60.01 and the second 40.00.
        const double first = cents(planned.taxable * 0.6);
        const std::pair<const char*, double> lines[] = {{"Servizio di consulenza", first},
                                                        {"Materiale di consumo", cents(planned.taxable - first)}};
        int row = 0;
        for (const auto& [description, amount] : lines)
            exec(QStringLiteral("INSERT INTO RIGHE") + table +
                     QStringLiteral(" (IDFATTURA, NRIGA, CODICEARTICOLO, DESCRIZIONE, QUANTITA, PREZZO, CODICEIVA, IMPORTO) "
                                    "VALUES (:ID, :R, :A, :D, 1, :I, :V, :I)"),
                 {{"ID", int64_t(id)}, {"R", int64_t(++row)}, {"A", QStringLiteral("ART%1").arg(row, 3, 10, QChar(u'0'))},
                  {"D", QString::fromLatin1(description)}, {"I", amount}, {"V", int64_t(planned.vatCode)}});
    }

    // What the books hold, counted.
    void count()
    {
        // Joins the table name into the statement, since it cannot be bound; the names are the
        // literals below. These four figures are read from the database because the rows are
        // written by keepBooks, whereas the other counters grow with each insert.
        auto rows = [&](const char* table) {
            return static_cast<int>(db::Query::selectValue(transaction_, QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(table))
                                        .toLongLong());
        };
        summary_.registrazioni = rows("PNOTA");
        summary_.movimenti = rows("PNOTAMOV");
        summary_.scadenzeClienti = rows("SCADCLI");
        summary_.scadenzeFornitori = rows("SCADFOR");
    }

    // Copies into the plan what the posting needs of subject and VAT row, so the plan holds no
    // pointers to them. Document number, withholding and payment date are left as they are by
    // default; documents() sets them where they apply.
    PlannedInvoice planInvoice(bool customer, const Subject& subject, const QDate& date, const VatCode& vat, double taxable)
    {
        PlannedInvoice p;
        p.customer = customer;
        p.subject = subject.code;
        p.account = subject.account;
        p.date = date;
        p.vatCode = vat.code;
        p.rate = vat.rate;
        p.taxable = taxable;
        p.payment = subject.payment;
        return p;
    }

    // The first day of the books: the first of January, or, early in the
    // year, the first of the month six months back, so that a demo made in
    // January has months of due dates fallen due, collected and sent to the
    // bank as one made in December has.
    static QDate booksStart(const QDate& today)
    {
        const QDate sixMonthsBack = today.addMonths(-6);
        return std::min(QDate(today.year(), 1, 1), QDate(sixMonthsBack.year(), sixMonthsBack.month(), 1));
    }

    // The invoices from the books' first day up to yesterday, as many as the sizes ask
    // (registrations, and instalments counted on the subjects' payment
    // terms), in date order so that the registers' protocols and the
    // sales numbers follow the dates; three invoices of each professional
    // (paid two months ago, paid last month, open), and the subjects of
    // the reverse-charge and intra-EU purchases.
    BooksPlan documents()
    {
        BooksPlan plan;
        plan.today = today_;
        std::vector<const Subject*> ordinarySuppliers;
        for (const Subject& s : suppliers_)
            if (std::find(professionals_.begin(), professionals_.end(), s.code) == professionals_.end())
                ordinarySuppliers.push_back(&s);
        if (customers_.empty() && ordinarySuppliers.empty())
            return plan;
        const QDate start = booksStart(today_);
        const int span = std::max(1, static_cast<int>(start.daysTo(today_)));
        int instalmentsPlanned = 0;
        while (static_cast<int>(plan.invoices.size()) < size_.registrazioni || instalmentsPlanned < size_.scadenze) {
            const bool customer = ordinarySuppliers.empty() || (!customers_.empty() && chance(65));
            const Subject& subject = customer ? customers_[pick(static_cast<int>(customers_.size()))]
                                              : *ordinarySuppliers[pick(static_cast<int>(ordinarySuppliers.size()))];
            const QDate date = std::min(start.addDays(pick(span)), today_.addDays(-1));
            const VatCode& vat = chance(85) ? kVatCodes[0] : kVatCodes[1 + pick(2)];
            plan.invoices.push_back(planInvoice(customer, subject, date, vat, cents(50 + pick(500000) / 100.0)));
            instalmentsPlanned += kPayments[subject.payment - 1].instalments;
        }
        for (const Subject& s : suppliers_) {
            if (std::find(professionals_.begin(), professionals_.end(), s.code) == professionals_.end())
                continue;
            for (int k = 2; k >= 0; --k) {
                const QDate month = today_.addMonths(-k);
                const QDate date = k == 0 ? today_.addDays(-1 - pick(10)) : QDate(month.year(), month.month(), 1 + pick(10));
                PlannedInvoice p = planInvoice(false, s, date, kVatCodes[0], 500.0 + 100.0 * pick(26));
                p.withholding = true;
                if (k > 0)
                    p.paidOn = date.addDays(10 + pick(5));
                plan.invoices.push_back(p);
            }
        }
        std::stable_sort(plan.invoices.begin(), plan.invoices.end(),
                         [](const PlannedInvoice& a, const PlannedInvoice& b) { return a.date < b.date; });
        // the sales numbers start again with each year
        std::map<int, int> salesNumbers;
        for (PlannedInvoice& p : plan.invoices)
            p.document = p.customer ? QString::number(++salesNumbers[p.date.year()])
                                    : QStringLiteral("%1/%2").arg(1 + pick(900)).arg(p.date.year() % 100);
        if (!ordinarySuppliers.empty()) {
            plan.openReverseChargeSupplier = suppliers_.front().code;
            plan.reverseChargeSupplier = ordinarySuppliers.size() > 1 ? ordinarySuppliers[1]->code : QString();
            plan.intraSupplier = ordinarySuppliers.back()->code;
        }
        if (!customers_.empty())
            plan.intraCustomer = customers_.front().code;
        return plan;
    }

    // The causals, settings and intra-EU invoice type of the purchases whose
    // VAT the company accounts for: reverse charge 11 (purchase), 12
    // (compensating sale), 13 (transfer) with the supplier's compensating
    // customer in FORNITO.INFO11; intra-EU 14 (purchase), 15 (integrating
    // sale through a transitory account), 16 (transfer).
    void reverseChargeAndIntra()
    {
        // A causal with up to two automatic lines, each made of an account, a side and a kind of
        // amount. An empty second account and a kind of 0 mean that there is no second line, and
        // are stored as null.
        struct VatCausal {
            int code;
            const char* description;
            const char* register_;
            int customer;
            const char* side;
            int counterpart;
            const char* account1;
            const char* side1;
            int kind1;
            const char* account2;
            const char* side2;
            int kind2;
        };
        // Purchase and sale come in pairs with opposite registers, so the same VAT is posted once
        // as deductible (06001000001) and once as due (13001000001). The intra-EU pair also posts
        // the taxable amount, to purchases on one side and to the transitory account on the other.
        const VatCausal vatCausals[] = {
            {11, "Acquisto reverse charge", "A", 0, "A", 1, "06001000001", "D", 5, "", "", 0},
            {12, "Vendita compensativa Rev. Ch.", "V", 1, "D", 0, "13001000001", "A", 5, "", "", 0},
            {14, "Fattura acquisto INTRA", "A", 0, "A", 0, "25001000001", "D", 3, "06001000001", "D", 5},
            {15, "Integrazione fattura INTRA", "V", 1, "D", 0, "28001000004", "A", 3, "13001000001", "A", 5},
        };
        for (const VatCausal& c : vatCausals) {
            // Exactly one of customer and supplier is set, as the supplier flag is computed as 1
            // minus the customer flag. All four are VAT causals with register number 1, so that
            // value is written directly.
            exec(QStringLiteral("INSERT INTO CAUSALI (CODICE, DESCRIZIONE, DESCRIZIONESINTETICA, TIPOMOVIMENTO, TIPOREGISTROIVA, "
                                "NREGISTROIVA, NUMEROPROTOCOLLO, DIVISA, CODICEPAGAMENTO, DATADOCUMENTO, NUMERODOCUMENTO, "
                                "NUMEROFATTURA, CLIENTE, FORNITORE, IVAAUTOMAZIONI, DACLIFOR, CONTROLLOIMPORTI, IMPONIBILE, "
                                "MOVIMENTACPARTITA, CLIFORMOVPRINCIPALE, CONTO1, DA1, TIPOIMPORTO1, CONTO2, DA2, TIPOIMPORTO2) "
                                "VALUES (:C, :D, :DS, 0, :R, 1, 1, 0, 1, 1, 1, 1, :CL, :FO, '22', :DA, 1, 1, :MC, 1, :C1, :D1, "
                                ":T1, :C2, :D2, :T2)"),
                 {{"C", int64_t(c.code)}, {"D", QString::fromLatin1(c.description)},
                  {"DS", QString::fromLatin1(c.description).left(20)}, {"R", QString::fromLatin1(c.register_)},
                  {"CL", int64_t(c.customer)}, {"FO", int64_t(1 - c.customer)}, {"DA", QString::fromLatin1(c.side)},
                  {"MC", int64_t(c.counterpart)}, {"C1", QString::fromLatin1(c.account1)}, {"D1", QString::fromLatin1(c.side1)},
                  {"T1", int64_t(c.kind1)}, {"C2", db::textOrNull(QString::fromLatin1(c.account2))},
                  {"D2", db::textOrNull(QString::fromLatin1(c.side2))},
                  {"T2", c.kind2 ? db::ParamValue(int64_t(c.kind2)) : db::nullValue()}});
        }
        // The transfers that close each pair have no register, no subject and no fixed accounts.
        for (const auto& [code, description] : {std::pair{13, "Giro compensativo Rev. Ch."}, std::pair{16, "Giro fattura INTRA"}})
            exec(QStringLiteral("INSERT INTO CAUSALI (CODICE, DESCRIZIONE, DESCRIZIONESINTETICA, TIPOMOVIMENTO, CLIENTE, FORNITORE) "
                                "VALUES (:C, :D, :DS, 0, 0, 0)"),
                 {{"C", int64_t(code)}, {"D", QString::fromLatin1(description)}, {"DS", QString::fromLatin1(description).left(20)}});
        // Four causals with VAT and two transfers.
        summary_.causali += 6;
        // Puts the three intra-EU codes together under one invoice type, in the order purchase,
        // sale, transfer.
        exec(QStringLiteral("INSERT INTO INIFTINT (TIPO, FT_NC, CAUSALEFTFORN, CAUSALEFTCLI, CAUSALEGIRO) VALUES ('FATTURA INTRA', "
                            "'F', 14, 15, 16)"), {});
        // The reverse-charge codes are repeated here as text, so a causal renumbered above has to
        // be changed here as well. The revenue account is one of the fixed accounts of the chart.
        const std::pair<const char*, const char*> values[] = {
            {"CausaleAcqRevChar", "11"},          {"CausaleVenCompRevChar", "12"}, {"CausaleGiroRevChar", "13"},
            {"CampoRifCliRevChar", "INFO11"},     {"ContoRicaviRevChar", "28001000003"},
        };
        for (const auto& [name, value] : values)
            tabx::setta(transaction_, QString::fromLatin1(name), QString::fromLatin1(value), std::nullopt);
    }

    db::Database& archive_;
    DemoSize size_;
    // The only source of randomness; every pick() and chance() advances it.
    QRandomGenerator random_;
    // Used twice: started by the constructor and committed before the posting, then started again
    // for invoices and counts.
    db::Transaction transaction_;
    QDate today_;
    DemoSummary summary_;
    // Filled by subjects() in code order and only read afterwards.
    std::vector<Subject> customers_;
    std::vector<Subject> suppliers_;
    // Codes filled by withholdingTax(); while it is empty, documents() would treat every supplier
    // as an ordinary one.
    std::vector<QString> professionals_;
    int lastInvoice_ = 0;
};

} // namespace

// Each arg() replaces the lowest place marker still open, so the calls must follow the order %1 to
// %12. Numbers contain no percent sign, so a filled value is never taken for a marker.
QString DemoSummary::describe() const
{
    return QStringLiteral("Clienti: %1\nFornitori: %2\nAgenti: %3\nBanche: %4\nCondizioni di pagamento: %5\n"
                          "Codici IVA: %6\nConti del piano dei conti: %7\nCausali: %8\nRegistrazioni di prima nota: %9\n"
                          "Movimenti di prima nota: %10\nScadenze clienti: %11\nScadenze fornitori: %12")
        .arg(clienti).arg(fornitori).arg(agenti).arg(banche).arg(pagamenti).arg(codiciIva).arg(conti).arg(causali)
        .arg(registrazioni).arg(movimenti).arg(scadenzeClienti).arg(scadenzeFornitori);
}

// Uses a temporary Generator for one complete run. The archive must already have its schema and be
// free of these codes, since the rows are inserted with fixed keys.
DemoSummary fillDemoArchive(db::Database& archive, const DemoSize& size, uint32_t seed)
{
    return Generator(archive, size, seed).run();
}

} // namespace demo
