// The SEPA direct debit file: read back with an XML parser and checked
// against the rules of the message (ISO 20022 pain.008.001.02 as the EPC
// implementation guidelines use it), the checks before writing, the
// window and the command line.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include <QCheckBox>
#include <QLabel>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include "common/errors.h"
#include "db/query.h"
#include "db/transaction.h"
#include "duedates/windows/expribaform.h"
#include "duedates/core/flussosdd.h"
#include "duedates/windows/intscadform.h"
#include "duedates/windows/intscadframes.h"
#include "duedates/core/sessioneeditazionescadenze.h"
#include "duedates/core/datamodulescadpagf.h"
#include "framework/windows/kzrgrid.h"
#include "session/windows/editdata.h"
#include "support/comandosucopia.h"
#include "support/finestramodale.h"
#include "support/qtprinters.h"
#include "support/testarchive.h"
#include "support/testsession.h"

namespace {

// An element read back: its name, namespace, attributes, text and children.
struct Nodo {
    // The local name, without a prefix; the namespace is kept in the field below.
    QString nome;
    QString spazio;
    std::map<QString, QString> attributi;
    // The runs of text joined together, without those made only of blanks, so indentation between
    // elements leaves it empty.
    QString testo;
    std::vector<Nodo> figli;

    // The first child with this name, or null. The pointer looks into figli and holds only as long
    // as that vector is not changed.
    const Nodo* figlio(const QString& n) const
    {
        for (const Nodo& f : figli)
            if (f.nome == n)
                return &f;
        return nullptr;
    }
    // The children with this name in document order, for elements that may be repeated such as
    // PmtInf. The pointers have the same limits as that of figlio.
    std::vector<const Nodo*> tutti(const QString& n) const
    {
        std::vector<const Nodo*> r;
        for (const Nodo& f : figli)
            if (f.nome == n)
                r.push_back(&f);
        return r;
    }
    // The text at a path of children ("PmtTpInf/LclInstrm/Cd").
    QString a(const QString& percorso) const
    {
        const Nodo* n = this;
        // Goes down one child per part of the path. A missing step gives a text naming it instead
        // of following a null pointer, so a failed comparison prints which element is absent.
        for (const QString& parte : percorso.split(u'/')) {
            n = n->figlio(parte);
            if (!n)
                return QStringLiteral("<manca %1>").arg(parte);
        }
        return n->testo;
    }
    // Names in document order, repeated elements included, which is what the check against the
    // sequence needs.
    QStringList nomiFigli() const
    {
        QStringList r;
        for (const Nodo& f : figli)
            r << f.nome;
        return r;
    }
    // Collects the text of the leaves, depth first. An element with children adds nothing of its
    // own, and attributes are left out.
    void testi(QStringList& fuori) const
    {
        if (figli.empty())
            fuori << testo;
        for (const Nodo& f : figli)
            f.testi(fuori);
    }
};

// Builds the tree with a stack whose bottom is an empty node standing for the document. A start
// tag pushes a node; an end tag pops it and appends it to the one below. For <a><b>x</b></a>, b
// receives x and is moved into a, then a into the bottom node, whose first child is returned.
Nodo leggiXml(const QByteArray& xml)
{
    QXmlStreamReader r(xml);
    std::vector<Nodo> pila{Nodo{}};
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            Nodo n;
            n.nome = r.name().toString();
            n.spazio = r.namespaceUri().toString();
            for (const QXmlStreamAttribute& att : r.attributes())
                n.attributi[att.name().toString()] = att.value().toString();
            pila.push_back(n);
        } else if (r.isCharacters() && !r.isWhitespace()) {
            // The reader may deliver one text in several pieces, so they are appended.
            pila.back().testo += r.text().toString();
        } else if (r.isEndElement()) {
            // Copied before the pop, since the reference returned by back() is no longer valid
            // after it.
            Nodo fatto = pila.back();
            pila.pop_back();
            pila.back().figli.push_back(fatto);
        }
    }
    // The loop also ends on malformed XML, because atEnd() is true after an error; without this
    // check a truncated file would pass for a short one.
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    return pila.front().figli.empty() ? Nodo{} : pila.front().figli.front();
}

// The sequences of the message's schema, optional elements included: the
// children of an element must follow this order.
const QStringList kGrpHdr = {"MsgId", "CreDtTm", "Authstn", "NbOfTxs", "CtrlSum", "InitgPty", "FwdgAgt"};
// The position in the list is what seguonoLoSchema compares, so names have to stay in the order of
// the message. The transactions come last because they are the part that repeats.
const QStringList kPmtInf = {"PmtInfId",  "PmtMtd", "BtchBookg", "NbOfTxs",   "CtrlSum",     "PmtTpInf",     "ReqdColltnDt",
                             "Cdtr",      "CdtrAcct", "CdtrAgt", "CdtrAgtAcct", "UltmtCdtr", "ChrgBr",       "ChrgsAcct",
                             "ChrgsAcctAgt", "CdtrSchmeId", "DrctDbtTxInf"};
const QStringList kDrctDbtTxInf = {"PmtId",     "PmtTpInf", "InstdAmt",    "ChrgBr",          "DrctDbtTx", "UltmtCdtr",
                                   "DbtrAgt",   "DbtrAgtAcct", "Dbtr",     "DbtrAcct",        "UltmtDbtr", "InstrForCdtrAgt",
                                   "Purp",      "RgltryRptg", "Tax",       "RltdRmtInf",      "RmtInf"};

// Every child named in the sequence, in its order (a repeated element may
// follow itself); and the mandatory ones present.
void seguonoLoSchema(const Nodo& n, const QStringList& sequenza, const QStringList& obbligatori)
{
    // One less than the first position, so the first child passes the order check wherever it
    // stands in the sequence.
    int ultimo = -1;
    for (const QString& nome : n.nomiFigli()) {
        // A name missing from the list gives -1 and fails the first check. It also sets ultimo
        // back to -1, so the child after it is not reported as out of order because of it.
        const int posizione = static_cast<int>(sequenza.indexOf(nome));
        EXPECT_GE(posizione, 0) << n.nome.toStdString() << ": " << nome.toStdString() << " not in the schema";
        // Equal positions are accepted: that is how a repeated element follows itself.
        EXPECT_GE(posizione, ultimo) << n.nome.toStdString() << ": " << nome.toStdString() << " out of order";
        ultimo = posizione;
    }
    for (const QString& nome : obbligatori)
        EXPECT_TRUE(n.figlio(nome)) << n.nome.toStdString() << " lacks " << nome.toStdString();
}

// Turns an amount with two decimals into whole cents, so that sums are exact: 1234567.89 becomes
// 123456789. It relies on there being two decimals, as 50.5 would be read as 5005; the test checks
// the format of InstdAmt before using it.
int64_t centesimiDi(const QString& importo)
{
    const QStringList parti = importo.split(u'.');
    return parti.value(0).toLongLong() * 100 + parti.value(1).toLongLong();
}

// ISO 7064 MOD 97-10 as the EPC computes a creditor identifier's check
// digits: the national identifier, then the country and "00", letters
// counted A = 10 ... Z = 35; 98 less the remainder.
QString cifreControllo(const QString& paese, const QString& nazionale)
{
    QString cifre;
    // The country goes after the national identifier and its letters become two digits each: for
    // DE the string ends in 13 14 00.
    for (const QChar c : nazionale + paese + QStringLiteral("00"))
        cifre += c.isDigit() ? QString(c) : QString::number(c.unicode() - u'A' + 10);
    // The remainder is carried along digit by digit and never exceeds 96, so the length of the
    // identifier cannot overflow the integer.
    int resto = 0;
    for (const QChar c : cifre)
        resto = (resto * 10 + c.digitValue()) % 97;
    // The result lies between 2 and 98 and is padded to two digits: a remainder of 95 gives 03.
    return QStringLiteral("%1").arg(98 - resto, 2, 10, QChar(u'0'));
}

// The characters a text in the file may contain. An empty text matches too.
const QRegularExpression kCaratteriSepa(QStringLiteral("^[A-Za-z0-9/\\-?:().,'+ ]*$"));
const QString kIbanItaliano = QStringLiteral("IT60X0542811101000000123456");  // the example of the Italian IBAN
const QString kIbanCreditore = QStringLiteral("DE89370400440532013000");      // the example of the German IBAN

TEST(IdentificativoCreditoreTest, CheckDigitsFollowTheRuleAndBadOnesAreRefused)
{
    // The function above serves as the yardstick for the rest of the file, so it is first checked
    // against a known identifier: its remainder is 0, hence 98.
    EXPECT_EQ(cifreControllo("DE", "09999999999"), "98") << "the rule's own test identifier";
    // The parts are the country, two check digits, a business code of three characters and the
    // national identifier. The check digits do not depend on the business code.
    const QString italiano = "IT" + cifreControllo("IT", "01234560017") + "ZZZ01234560017";
    EXPECT_EQ(sdd::identificativo_creditore::componi("IT", "ZZZ", "01234560017"), italiano);
    // Each case gives a piece of the expected message, not the whole of it; an empty one means the
    // identifier must be accepted.
    const struct {
        QString testo;
        QString rifiuto;  // empty: accepted
    } casi[] = {
        {"DE98ZZZ09999999999", ""},
        {italiano, ""},
        {"de98 zzz 09999999999", ""},  // as typed, blanks and small letters
        {"IT" + cifreControllo("IT", "01234560017") + "ABC01234560017", ""},  // the business code is not checked
        {"DE97ZZZ09999999999", "cifre di controllo errate"},
        {"", "Identificativo creditore SEPA mancante"},
        {"DE98ZZZ", "non valido"},
        {"D198ZZZ09999999999", "non valido"},
        {"DE9XZZZ09999999999", "non valido"},
        {"DE98ZZZ0999999999_", "non valido"},
    };
    for (const auto& caso : casi) {
        // An empty optional means accepted, otherwise it holds the reason. The same reason is
        // printed when a case fails.
        const std::optional<QString> rifiuto = sdd::identificativo_creditore::rifiuto(caso.testo);
        if (caso.rifiuto.isEmpty())
            EXPECT_FALSE(rifiuto) << caso.testo.toStdString() << ": " << rifiuto.value_or("").toStdString();
        else
            EXPECT_TRUE(rifiuto && rifiuto->contains(caso.rifiuto)) << caso.testo.toStdString() << ": " << rifiuto.value_or("").toStdString();
    }
}

TEST(FlussoSddTest, TheFirstCollectionDateIsTheNextInterbankBusinessDay)
{
    // Each pair is today and the first date allowed, which is always after today. From Thursday 24
    // December 2026 the search passes Christmas on Friday, the 26th on Saturday and a Sunday, and
    // stops on Monday the 28th. The Easter case shows that movable holidays count too: Easter 2027
    // is on 28 March.
    const std::pair<QDate, QDate> casi[] = {
        {QDate(2026, 12, 15), QDate(2026, 12, 16)},  // Tuesday
        {QDate(2026, 12, 18), QDate(2026, 12, 21)},  // Friday: Monday
        {QDate(2026, 12, 24), QDate(2026, 12, 28)},  // Christmas, St Stephen and a Sunday
        {QDate(2026, 12, 31), QDate(2027, 1, 4)},    // New Year's day, then a weekend
        {QDate(2027, 3, 25), QDate(2027, 3, 30)},    // Good Friday to Easter Monday
        {QDate(2027, 4, 30), QDate(2027, 5, 3)},     // Labour day on a Saturday
    };
    for (const auto& [oggi, prima] : casi)
        EXPECT_EQ(sdd::FlussoSdd::primaDataAddebito(oggi), prima) << oggi.toString(Qt::ISODate).toStdString();
}

// A collection that is complete and valid, so that a test changes only what it is about. The key
// also yields the document number (key 1 gives 101) and the customer code yields the mandate,
// which keeps them distinct between rows.
sdd::Addebito addebito(int32_t chiave, const QString& cliente, double importo, const QString& schema, const QString& sequenza)
{
    sdd::Addebito a;
    a.chiave = chiave;
    a.importo = importo;
    a.scadenza = QDate(2026, 12, 31);
    a.dataDocumento = QDate(2026, 11, 30);
    a.numeroDocumento = QString::number(100 + chiave);
    a.numeroRata = 1;
    a.codiceCliente = cliente;
    a.ragioneSociale = "Cliente " + cliente;
    a.iban = kIbanItaliano;
    a.mandato = "MND-" + cliente;
    a.dataFirma = QDate(2025, 6, 1);
    a.schema = schema;
    a.sequenza = sequenza;
    a.addebitoDiretto = true;
    return a;
}

TEST(FlussoSddTest, TheFileFollowsTheRulesOfTheMessageElementByElement)
{
    const QString ci = sdd::identificativo_creditore::componi("IT", "ZZZ", "01234560017");
    std::vector<sdd::Addebito> addebiti = {
        addebito(1, "0001", 100, "CORE", "FRST"),   addebito(2, "0002", 50.5, "CORE", "RCUR"),
        addebito(3, "0003", 0.01, "CORE", "RCUR"),  addebito(4, "0004", 1234567.89, "B2B", "RCUR"),
        addebito(5, "0005", 30, "CORE", "OOFF"),
    };
    addebiti[0].ragioneSociale = QStringLiteral("Società Àncora & Figli ~ S.p.A.");
    addebiti[1].numeroDocumento = QString(200, u'9');
    addebiti[2].numeroDocumento = QStringLiteral("12/è");
    addebiti[3].numeroDocumento = QStringLiteral("A&B  7");
    addebiti[3].numeroRata = 12;
    const QDate dataAddebito(2026, 12, 21);
    const sdd::FlussoSdd flusso({QStringLiteral("Demo Distribuzione S.r.l."), kIbanCreditore, ci}, dataAddebito,
                                QDateTime(QDate(2026, 12, 15), QTime(10, 30, 5)));
    const Nodo documento = leggiXml(flusso.documento(addebiti));

    EXPECT_EQ(documento.nome, "Document");
    EXPECT_EQ(documento.spazio, "urn:iso:std:iso:20022:tech:xsd:pain.008.001.02");
    ASSERT_EQ(documento.nomiFigli(), QStringList{"CstmrDrctDbtInitn"});
    const Nodo& messaggio = documento.figli.front();
    ASSERT_TRUE(messaggio.figlio("GrpHdr"));
    const Nodo& testata = *messaggio.figlio("GrpHdr");
    seguonoLoSchema(testata, kGrpHdr, {"MsgId", "CreDtTm", "NbOfTxs", "CtrlSum", "InitgPty"});
    EXPECT_EQ(testata.a("CreDtTm"), "2026-12-15T10:30:05");
    EXPECT_EQ(testata.a("NbOfTxs"), "5");
    EXPECT_EQ(testata.a("InitgPty/Nm"), "Demo Distribuzione S.r.l.");

    // one block per scheme, sequence type and collection date; the counts
    // and control sums of each block and of the message add up
    const std::vector<const Nodo*> blocchi = messaggio.tutti("PmtInf");
    EXPECT_EQ(messaggio.nomiFigli().first(), "GrpHdr");
    std::set<QString> chiaviBlocchi;
    std::map<QString, QString> sequenze;  // EndToEndId -> SeqTp
    int64_t totale = 0;
    int transazioni = 0;
    std::set<QString> identificativi;
    for (const Nodo* b : blocchi) {
        seguonoLoSchema(*b, kPmtInf, {"PmtInfId", "PmtMtd", "NbOfTxs", "CtrlSum", "PmtTpInf", "ReqdColltnDt", "Cdtr", "CdtrAcct",
                                      "CdtrAgt", "ChrgBr", "CdtrSchmeId", "DrctDbtTxInf"});
        EXPECT_TRUE(chiaviBlocchi.insert(b->a("PmtTpInf/LclInstrm/Cd") + b->a("PmtTpInf/SeqTp") + b->a("ReqdColltnDt")).second);
        EXPECT_TRUE(identificativi.insert(b->a("PmtInfId")).second) << "PmtInfId unique";
        EXPECT_EQ(b->a("PmtMtd"), "DD");
        EXPECT_EQ(b->a("PmtTpInf/SvcLvl/Cd"), "SEPA");
        EXPECT_EQ(b->a("ReqdColltnDt"), "2026-12-21");
        EXPECT_EQ(b->a("CdtrAcct/Id/IBAN"), kIbanCreditore);
        EXPECT_EQ(b->a("ChrgBr"), "SLEV");
        EXPECT_EQ(b->a("CdtrSchmeId/Id/PrvtId/Othr/SchmeNm/Prtry"), "SEPA");
        const QString id = b->a("CdtrSchmeId/Id/PrvtId/Othr/Id");
        EXPECT_EQ(id.mid(2, 2), cifreControllo(id.left(2), id.mid(7))) << "creditor identifier check digits";
        int64_t somma = 0;
        const std::vector<const Nodo*> righe = b->tutti("DrctDbtTxInf");
        for (const Nodo* t : righe) {
            seguonoLoSchema(*t, kDrctDbtTxInf, {"PmtId", "InstdAmt", "DrctDbtTx", "DbtrAgt", "Dbtr", "DbtrAcct", "RmtInf"});
            const Nodo* importo = t->figlio("InstdAmt");
            ASSERT_TRUE(importo);
            EXPECT_EQ(importo->attributi.at("Ccy"), "EUR");
            EXPECT_TRUE(QRegularExpression("^[0-9]{1,15}\\.[0-9]{2}$").match(importo->testo).hasMatch()) << importo->testo.toStdString();
            somma += centesimiDi(importo->testo);
            EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d{2}-\\d{2}$").match(t->a("DrctDbtTx/MndtRltdInf/DtOfSgntr")).hasMatch());
            EXPECT_FALSE(t->a("DrctDbtTx/MndtRltdInf/MndtId").isEmpty());
            EXPECT_LE(t->a("RmtInf/Ustrd").size(), 140);
            EXPECT_LE(t->a("Dbtr/Nm").size(), 70);
            const QString e2e = t->a("PmtId/EndToEndId");
            EXPECT_LE(e2e.size(), 35);
            EXPECT_TRUE(identificativi.insert(e2e).second) << "EndToEndId unique";
            sequenze[e2e] = b->a("PmtTpInf/SeqTp");
        }
        EXPECT_EQ(b->a("NbOfTxs").toInt(), static_cast<int>(righe.size()));
        EXPECT_EQ(centesimiDi(b->a("CtrlSum")), somma);
        totale += somma;
        transazioni += static_cast<int>(righe.size());
    }
    EXPECT_EQ(blocchi.size(), 4u) << "CORE FRST, CORE RCUR, B2B RCUR, CORE OOFF";
    EXPECT_EQ(transazioni, 5);
    EXPECT_EQ(centesimiDi(testata.a("CtrlSum")), totale);
    EXPECT_EQ(totale, 10000 + 5050 + 1 + 123456789 + 3000);
    EXPECT_EQ(sequenze, (std::map<QString, QString>{{"SCAD-1", "FRST"}, {"SCAD-2", "RCUR"}, {"SCAD-3", "RCUR"}, {"SCAD-4", "RCUR"},
                                                    {"SCAD-5", "OOFF"}}));
    EXPECT_LE(testata.a("MsgId").size(), 35);

    // every text in the SEPA character set; the debtor's accents and signs
    // outside it transliterated
    QStringList testi;
    messaggio.testi(testi);
    for (const QString& t : testi)
        EXPECT_TRUE(kCaratteriSepa.match(t).hasMatch()) << t.toStdString();
    EXPECT_EQ(blocchi.front()->figlio("DrctDbtTxInf")->a("Dbtr/Nm"), "Societa Ancora Figli S.p.A.");

    // the remittance text: the document's number and date and the instalment,
    // cleaned like every text and cut at 140 characters
    std::map<QString, QString> causali;  // EndToEndId -> Ustrd
    for (const Nodo* b : blocchi)
        for (const Nodo* t : b->tutti("DrctDbtTxInf"))
            causali[t->a("PmtId/EndToEndId")] = t->a("RmtInf/Ustrd");
    EXPECT_EQ(causali["SCAD-1"], "Fattura n. 101 del 30/11/2026 rata 1");
    EXPECT_EQ(causali["SCAD-2"], "Fattura n. " + QString(129, u'9'));
    EXPECT_EQ(causali["SCAD-3"], "Fattura n. 12/e del 30/11/2026 rata 1");
    EXPECT_EQ(causali["SCAD-4"], "Fattura n. A B 7 del 30/11/2026 rata 12");
}

// The archive side: a session of due dates, their mandates and the checks.
class SddTest : public ::testing::Test {
protected:
    testing_support::TestSession fixture;
    // Computed when the fixture is built, before SetUp uses it. The tests also need it to restore
    // the setting they spoil.
    QString identificativo = sdd::identificativo_creditore::componi("IT", "ZZZ", "01234560017");

    void SetUp() override
    {
        // The name of the creditor and its identifier are settings of the archive, read when the
        // file is prepared.
        const std::pair<QString, QString> impostazioni[] = {{"FTE_RagSocCedente", "Demo Distribuzione S.r.l."},
                                                            {sdd::kChiaveIdentificativo, identificativo}};
        for (const auto& [nome, testo] : impostazioni)
            exec(QStringLiteral("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), '%1', '%2')").arg(nome, testo));
        exec("INSERT INTO BANCHE (CODICE, DESCRIZIONE, CODICEIBAN, NSBANCA) VALUES (1, 'Banca Uno', '" + kIbanCreditore + "', 1)");
        // Only the payment method makes a due date collectable: payment 6 is a SEPA direct debit
        // (MP19), payment 2 a transfer (MP05) used for the refusals.
        exec("INSERT INTO PAGAMENT (CODICE, DESCRIZIONE, MODALITAPAGAMENTO) VALUES (6, 'SDD 30 gg', 'MP19')");
        exec("INSERT INTO PAGAMENT (CODICE, DESCRIZIONE, MODALITAPAGAMENTO) VALUES (2, 'Bonifico', 'MP05')");
        // Three mandates for the three outcomes: 0001 recurring and never collected, 0002
        // recurring with a first collection behind it, 0003 one-off. The last has no VAT number,
        // so it counts as a consumer.
        cliente("0001", "'01234567890'", "CORE", "R", 0);
        cliente("0002", "'09876543210'", "B2B", "R", 1);
        cliente("0003", "NULL", "CORE", "U", 0);
        // Two due dates for customer 0001, because only the first of them may open the mandate.
        // The four add up to 380.50.
        scadenza(1, "0001", "10", "100");
        scadenza(2, "0001", "11", "50.5");
        scadenza(3, "0002", "12", "200");
        scadenza(4, "0003", "13", "30");
        // The saved query with ID 1, which both the window and the command line use to pick the
        // due dates.
        exec("INSERT INTO INTSCAC (ID, TITOLO, TIPOREPORT, ORDINAMENTO, SELEZIONE, SELEZIONE1, CODICENSBANCA) VALUES (1, 'SDD', 1, 3, 4, 2, 1)");
        fixture.session().IBTransaction1().restart();
    }

    void exec(const QString& sql) { testing_support::exec(fixture.archive().database(), sql); }
    QString value(const QString& sql) { return testing_support::value(fixture.archive().database(), sql); }

    // Adds a customer with a complete mandate named after its code. The VAT number comes with its
    // own quotes, so that NULL can be passed as well.
    void cliente(const QString& codice, const QString& partitaIva, const QString& schema, const QString& tipo, int primoIncasso)
    {
        // The first arg() fills places 1 to 5 in one go, so a text containing a percent sign would
        // not be filled again by its neighbours; the number then takes the one place left, the
        // sixth.
        exec(QStringLiteral("INSERT INTO CLIENTI (CODICE, RAGSOC, PI, CODICEIBAN, SDD_MANDATO, SDD_DATAFIRMA, SDD_SCHEMA, SDD_TIPOMANDATO, "
                            "SDD_PRIMOINCASSO, SDD_REVOCATO) VALUES ('%1', 'Cliente %1', %2, '%3', 'MND-%1', '2025-06-01', '%4', '%5', %6, 0)")
                 .arg(codice, partitaIva, kIbanItaliano, schema, tipo)
                 .arg(primoIncasso));
    }
    // The amount is passed as text and goes into the statement as written, with a point for the
    // decimals.
    void scadenza(int chiave, const QString& cliente, const QString& documento, const QString& importo)
    {
        exec(QStringLiteral("INSERT INTO SCADCLI (CODICEINTERNO, DATADOCUMENTO, NUMERODOCUMENTO, CODICEPERSONA, NUMERORATA, DATASCADENZA, "
                            "IMPORTORATA, TIPODOC, CODICEPAGAMENTO, TIPOPAGAMENTO, CODICENSBANCA) VALUES (%1, '2026-11-30', '%2', '%3', 1, "
                            "'2026-12-31', %4, 0, 6, 4, 1)")
                 .arg(chiave)
                 .arg(documento, cliente, importo));
    }

    // The checks of the session of these due dates, as "documento cliente: message".
    QStringList controlli(const std::vector<int32_t>& chiavi, const QDate& dataAddebito)
    {
        TDataModuleScadPagF scadenze(fixture.session());
        SessioneEditazioneScadenze sessione(scadenze, 0, false);
        // Opens an editing session on just these due dates; leggiAddebiti then reads them back
        // through the session's code.
        sessione.apriChiavi(chiavi, false);
        const std::vector<sdd::Addebito> addebiti = sdd::leggiAddebiti(fixture.session(), sessione.codice());
        // Only the code is set: the bank's IBAN, which one of the cases removes, is not given
        // here.
        TBanca banca;
        banca.CODICE = 1;
        const ArrayOfSegnalazioniScad trovate =
            sdd::flussoDellaSessione(fixture.session(), banca, dataAddebito, QDateTime::currentDateTime()).controlla(addebiti, QDate::currentDate());
        // Closes the editing session once the findings are in their own vector, so the next call
        // of the same test starts with a new one.
        sessione.termina();
        QStringList testi;
        for (const TSegnalazioniScad& s : trovate) {
            EXPECT_TRUE(s.bloccante);
            // A finding about the file as a whole, such as a wrong collection date, has no
            // document number and is shown by its message alone.
            testi << (s.numeroDocumento.isEmpty() ? s.messaggio : s.numeroDocumento + " " + s.codiceCliente + ": " + s.messaggio);
        }
        return testi;
    }
};

TEST_F(SddTest, EachMandateGivesItsSequenceType)
{
    TDataModuleScadPagF scadenze(fixture.session());
    SessioneEditazioneScadenze sessione(scadenze, 0, false);
    sessione.apriChiavi({1, 2, 3, 4}, false);
    const std::vector<sdd::Addebito> addebiti = sdd::leggiAddebiti(fixture.session(), sessione.codice());
    // The collections are a copy in memory, so they can be used after the session is closed.
    sessione.termina();
    QStringList sequenze;
    for (const sdd::Addebito& a : addebiti)
        sequenze << QString::number(a.chiave) + a.sequenza;
    // the first collection of a mandate once, then recurring; a mandate
    // collected before, recurring; a one-off one
    EXPECT_EQ(sequenze, (QStringList{"1FRST", "2RCUR", "3RCUR", "4OOFF"}));
    // With sound data there is no finding at all. The next test builds on this: whatever a case
    // reports comes from the change that case made.
    EXPECT_TRUE(controlli({1, 2, 3, 4}, sdd::FlussoSdd::primaDataAddebito(QDate::currentDate())).isEmpty());
}

TEST_F(SddTest, EachCheckBlocksTheFileAndNamesTheDueDate)
{
    // The first permitted date from today, so the test does not depend on the day it runs.
    const QDate valida = sdd::FlussoSdd::primaDataAddebito(QDate::currentDate());
    // A case is a statement that spoils one thing, the complete list of findings it must cause,
    // and the collection date to use.
    const struct {
        const char* caso;
        QString sql;
        QStringList attese;
        QDate data;
    } casi[] = {
        {"iban mancante", "UPDATE CLIENTI SET CODICEIBAN = NULL WHERE CODICE = '0002'", {"12 0002: IBAN mancante"}, valida},
        {"iban errato", "UPDATE CLIENTI SET CODICEIBAN = 'IT61X0542811101000000123456' WHERE CODICE = '0003'",
         {"13 0003: IBAN IT61X0542811101000000123456 non valido"}, valida},
        {"mandato mancante", "UPDATE CLIENTI SET SDD_MANDATO = NULL WHERE CODICE = '0002'", {"12 0002: Mandato SDD mancante"}, valida},
        {"firma mancante", "UPDATE CLIENTI SET SDD_DATAFIRMA = NULL WHERE CODICE = '0002'", {"12 0002: Data di firma del mandato mancante"},
         valida},
        {"b2b di un consumatore", "UPDATE CLIENTI SET SDD_SCHEMA = 'B2B' WHERE CODICE = '0003'",
         {"13 0003: Mandato B2B di un consumatore (cliente senza partita IVA)"}, valida},
        {"schema mancante", "UPDATE CLIENTI SET SDD_SCHEMA = NULL WHERE CODICE = '0002'", {"12 0002: Schema del mandato mancante (CORE o B2B)"},
         valida},
        {"importo zero", "UPDATE SCADCLI SET IMPORTORATA = 0 WHERE CODICEINTERNO = 3", {"12 0002: Importo 0,00 non addebitabile"}, valida},
        {"importo negativo", "UPDATE SCADCLI SET IMPORTORATA = -5 WHERE CODICEINTERNO = 3", {"12 0002: Importo -5,00 non addebitabile"},
         valida},
        {"già incassata", "UPDATE SCADCLI SET PAGATO = 1 WHERE CODICEINTERNO = 4", {"13 0003: Scadenza già incassata"}, valida},
        {"mandato revocato", "UPDATE CLIENTI SET SDD_REVOCATO = 1 WHERE CODICE = '0002'", {"12 0002: Mandato revocato o già utilizzato"},
         valida},
        {"una tantum già usato", "UPDATE CLIENTI SET SDD_PRIMOINCASSO = 1 WHERE CODICE = '0003'",
         {"13 0003: Mandato revocato o già utilizzato"}, valida},
        {"non addebito diretto", "UPDATE SCADCLI SET CODICEPAGAMENTO = 2 WHERE CODICEINTERNO = 3",
         {"12 0002: Pagamento non di tipo addebito diretto SEPA (MP19, MP20, MP21)"}, valida},
        {"data di oggi", "", {"Data di addebito " + QDate::currentDate().toString("dd/MM/yyyy") + " anteriore alla prima ammessa dallo "
                              "schema (" + valida.toString("dd/MM/yyyy") + ")"}, QDate::currentDate()},
        {"identificativo errato", "UPDATE TABX SET TESTO = 'IT00ZZZ01234560017' WHERE NOME = 'SDD_IdentificativoCreditore'",
         {"Identificativo creditore SEPA \"IT00ZZZ01234560017\": cifre di controllo errate (impostazione SDD_IdentificativoCreditore)"},
         valida},
        {"conto della banca", "UPDATE BANCHE SET CODICEIBAN = NULL", {"Ns. banca: IBAN mancante"}, valida},
    };
    for (const auto& caso : casi) {
        // The case about the date spoils nothing in the archive: it only asks for a collection
        // today, so it has no statement to run.
        if (!caso.sql.isEmpty())
            exec(caso.sql);
        // Lets the session read the change just committed.
        fixture.session().IBTransaction1().restart();
        // The four due dates are checked each time, so the comparison also proves that the
        // untouched ones are not reported.
        EXPECT_EQ(controlli({1, 2, 3, 4}, caso.data), caso.attese) << caso.caso;
        // back as it was for the next case
        exec("UPDATE CLIENTI SET CODICEIBAN = '" + kIbanItaliano + "', SDD_MANDATO = 'MND-' || CODICE, SDD_DATAFIRMA = '2025-06-01', "
             "SDD_REVOCATO = 0, SDD_SCHEMA = IIF(CODICE = '0002', 'B2B', 'CORE'), SDD_PRIMOINCASSO = IIF(CODICE = '0002', 1, 0)");
        // Only due date 3 has its amount changed by the cases, so only that one is set back, to
        // 200.
        exec("UPDATE SCADCLI SET IMPORTORATA = IIF(CODICEINTERNO = 3, 200, IMPORTORATA), PAGATO = 0, CODICEPAGAMENTO = 6");
        exec("UPDATE TABX SET TESTO = '" + identificativo + "' WHERE NOME = 'SDD_IdentificativoCreditore'");
        exec("UPDATE BANCHE SET CODICEIBAN = '" + kIbanCreditore + "'");
    }
}

// "Esporta SDD" of the window and "vartem sdd esporta" give the same file
// for the same due dates and date (but for the moment of creation); the
// file's mandates turn recurring and its due dates issued; a blocked
// export leaves the file there as it was.
TEST_F(SddTest, TheWindowAndTheCommandLineWriteTheSameFileAndABlockedExportWritesNothing)
{
    // Removed with its contents at the end of the test, together with the files written there.
    QTemporaryDir cartella;
    const QDate data = sdd::FlussoSdd::primaDataAddebito(QDate::currentDate());
    // the command line works on a copy taken before the window's export
    const testing_support::ComandoSuCopia copia(fixture);
    ASSERT_TRUE(copia.copiata());
    db::ConnectionParams proprio;
    proprio.name = fixture.archive().path();
    fixture.archive().database().connect(proprio);
    fixture.session().ConnettiDatabase1(QStringLiteral("Archivio"));
    {
        // In a block of its own, so the window is gone before the archive is queried.
        TIntScadForm form(fixture.session(), false, 0);
        form.aggiorna();
        ASSERT_TRUE(form.GridInterrogazioni->posiziona("ID", 1));
        fixture.messages().answerYes();
        bool esportata = false;
        // Registered before the click below, which returns only after the export window is closed.
        // The references it captures stay valid because it runs during that click.
        testing_support::quandoAperta<TExpSddForm>([&](TExpSddForm& finestra) {
            // 100 + 50.50 + 200 + 30, written the Italian way.
            EXPECT_EQ(finestra.LabelRiepilogo->text(), "4 addebiti per 380,50 euro");
            finestra.EditFile->setText(cartella.filePath("FINESTRA.XML"));
            finestra.EditDataAddebito->setData(data);
            finestra.BtnEsporta->click();
            // The window closes itself only when the export succeeds, so still being open means it
            // was refused.
            esportata = !finestra.isVisible();
            // Closes a refused window by hand; otherwise the click would never return and the test
            // would hang instead of failing.
            if (finestra.isVisible())
                finestra.reject();
        });
        form.Interrogazioni->BtnEsportaSdd->click();
        form.close();
        EXPECT_TRUE(esportata) << fixture.messages().texts().join(" | ").toStdString();
    }
    // The inner query sorts the keys before LIST joins them, so the text can be compared as a
    // whole.
    EXPECT_EQ(value("SELECT LIST(CODICEINTERNO) FROM (SELECT CODICEINTERNO FROM SCADCLI WHERE EMESSARICHIESTAPAGAMENTO = 1 ORDER BY 1)"),
              "1,2,3,4");
    // 0003 is included: for a one-off mandate this flag means it has been used and cannot be
    // collected again.
    EXPECT_EQ(value("SELECT LIST(CODICE || ':' || SDD_PRIMOINCASSO) FROM (SELECT CODICE, SDD_PRIMOINCASSO FROM CLIENTI ORDER BY 1)"),
              "0001:1,0002:1,0003:1");

    const QString cli = cartella.filePath("CLI.XML");
    // The copy has not seen the window's export, so its mandates are still as SetUp left them and
    // the sequence types come out the same in both files.
    const auto esito = copia.vartem({"sdd", "esporta", "--interrogazione", "1", "--file", cli, "--data-addebito", data.toString("dd/MM/yyyy")});
    ASSERT_EQ(esito.stato, 0) << esito.errori.toStdString();
    EXPECT_EQ(esito.uscita, "ADDEBITI=4 FILE=" + cli + "\n");
    // Replaces what depends on the moment of creation, the time stamp and the fourteen digits in
    // the message identifier, with fixed words. Everything else has to be identical.
    auto senzaMomento = [](const QString& percorso) {
        QFile file(percorso);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        QString testo = QString::fromUtf8(file.readAll());
        testo.replace(QRegularExpression("\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}"), "CREAZIONE");
        testo.replace(QRegularExpression("SDD-\\d{14}-"), "SDD-MOMENTO-");
        return testo;
    };
    EXPECT_EQ(senzaMomento(cli), senzaMomento(cartella.filePath("FINESTRA.XML")));

    // a blocked export over the file
    QFile prima(cli);
    ASSERT_TRUE(prima.open(QIODevice::ReadOnly));
    const QByteArray contenuto = prima.readAll();
    prima.close();
    db::Database archivio;
    db::ConnectionParams parametri;
    parametri.name = copia.archivio();
    archivio.connect(parametri);
    // The command has turned the mandate recurring in its copy as well, though it was not asked to
    // mark the due dates as issued.
    EXPECT_EQ(testing_support::value(archivio, "SELECT SDD_PRIMOINCASSO FROM CLIENTI WHERE CODICE = '0001'"), "1");
    // Due date 4 belongs to customer 0003, so it can no longer be collected, while due date 2
    // still can.
    testing_support::exec(archivio, "UPDATE CLIENTI SET SDD_MANDATO = NULL WHERE CODICE = '0003'");
    // Starts from none issued, so that the count of zero after the blocked export proves it marked
    // nothing.
    testing_support::exec(archivio, "UPDATE SCADCLI SET EMESSARICHIESTAPAGAMENTO = 0");
    archivio.disconnect();
    // One sound and one blocked due date: the sound one must not be written either. The options to
    // mark and to overwrite are both given, so only the failed check can account for the untouched
    // file and flags.
    const auto bloccato = copia.vartem({"sdd", "esporta", "--ns-banca", "1", "--scadenze", "2,4", "--file", cli, "--data-addebito",
                                        data.toString("dd/MM/yyyy"), "--segna-emesse", "--sovrascrivi"});
    EXPECT_EQ(bloccato.stato, 1);
    EXPECT_TRUE(bloccato.errori.contains("Errori SDD: 30/11/2026 N° 13 cliente 0003 rata 1: Mandato SDD mancante (BLOCCANTE)"))
        << bloccato.errori.toStdString();
    QFile dopo(cli);
    ASSERT_TRUE(dopo.open(QIODevice::ReadOnly));
    // Compared byte by byte with the content read before the command.
    EXPECT_EQ(dopo.readAll(), contenuto);
    archivio.connect(parametri);
    EXPECT_EQ(testing_support::value(archivio, "SELECT COUNT(*) FROM SCADCLI WHERE EMESSARICHIESTAPAGAMENTO = 1"), "0");
    // the mandate of 0001 has its first collection: recurring now
    archivio.disconnect();
    const QString seconda = cartella.filePath("SECONDA.XML");
    // Alone in its export, due date 2 would be a first collection if the mandate were new. In the
    // first file it was recurring only because due date 1 came before it.
    const auto ricorrente = copia.vartem({"sdd", "esporta", "--ns-banca", "1", "--scadenze", "2", "--file", seconda, "--data-addebito",
                                          data.toString("dd/MM/yyyy")});
    ASSERT_EQ(ricorrente.stato, 0) << ricorrente.errori.toStdString();
    QFile secondaFile(seconda);
    ASSERT_TRUE(secondaFile.open(QIODevice::ReadOnly));
    // Below the document there is a single element, the message, and its only block holds this one
    // collection.
    EXPECT_EQ(leggiXml(secondaFile.readAll()).figli.front().figlio("PmtInf")->a("PmtTpInf/SeqTp"), "RCUR");
}

// A direct debit the bank returns goes the way of an unpaid receipt.
TEST_F(SddTest, AReturnedDirectDebitIsMarkedUnpaidLikeAReceipt)
{
    TDataModuleScadPagF scadenze(fixture.session());
    // Due date 3 is paid by direct debit (payment 6), so state 2, unpaid, is accepted for it.
    EXPECT_NO_THROW(SessioneEditazioneScadenze::assegnaStatoAllaScadenza(scadenze, 0, 3, 2));
    EXPECT_EQ(value("SELECT PAGATO FROM SCADCLI WHERE CODICEINTERNO = 3"), "2");
    // Turns due date 4 into a transfer, for which there is no unpaid return. The refusal must name
    // the payment code found on the due date.
    exec("UPDATE SCADCLI SET CODICEPAGAMENTO = 2 WHERE CODICEINTERNO = 4");
    try {
        SessioneEditazioneScadenze::assegnaStatoAllaScadenza(scadenze, 0, 4, 2);
        ADD_FAILURE() << "a transfer is not returned unpaid";
    } catch (const ErroreOperazione& e) {
        EXPECT_EQ(e.message(), "La scadenza selezionata ha il pagamento \"2\" che non è di tipo Riba (MP12)");
    }
    // SetUp leaves PAGATO unset, so a missing value counts as 0: the refused call has not touched
    // the row.
    EXPECT_EQ(value("SELECT COALESCE(PAGATO, 0) FROM SCADCLI WHERE CODICEINTERNO = 4"), "0");
}

} // namespace
