#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QFile>
#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "session/windows/editdata.h"
#include "accounting/core/datamodulecontabf.h"
#include "accounting/windows/framepartitario.h"
#include "accounting/core/mostrapartitario.h"
#include "accounting/windows/partitaedit1frame.h"
#include "accounting/windows/partitaform.h"
#include "accounting/windows/partitariogenform.h"
#include "accounting/windows/stampapartitario.h"
#include "accounting/windows/stpartform.h"
#include "accounting/core/partitario.h"
#include "common/errors.h"
#include "framework/windows/kzrgrid.h"
#include "framework/windows/modellogriglia.h"
#include "support/cartellaxlsx.h"
#include "support/finestramodale.h"
#include "support/comandosucopia.h"
#include "support/testsession.h"

using Kind = ScriptedMessageService::Kind;

namespace {

// The customer's account code. It appears both in PCONTI and as CLIENTI.CONTO, and it is the
// concatenation of the '05', '001' and '000001' seeded in the MASTRO, CONTO and SOTTOCONTO
// columns, so all these literals must change together.
const char* const kCliente = "05001000001";

} // namespace

// Stands for the desktop: the files it was asked to open.
class AperturaDesktop : public QObject {
    Q_OBJECT
public:
    QStringList aperti;
public slots:
    void apri(const QUrl& indirizzo) { aperti << indirizzo.toLocalFile(); }
};

class PartitarioTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, and this member exists before SetUp
    // runs. Two tests both insert a registration 3, which relies on nothing carrying over from one
    // test to the next.
    testing_support::TestSession fixture;

    void SetUp() override
    {
        // Causal 1 switches on the automatic pieces of the operation text, so document 12 of 10
        // January gives "FT n.12 del 10/01/2026". Causal 2 leaves them unset, and its text is the
        // causal's name followed by the supplementary description.
        for (const char* sql : {
                 "INSERT INTO PCONTI (CODICE, MASTRO, CONTO, SOTTOCONTO, TIPO, DESCRIZIONE) VALUES ('05001000001', '05', '001', '000001', 3, "
                 "'Rossi S.r.l.')",
                 "INSERT INTO PCONTI (CODICE, TIPO, DESCRIZIONE) VALUES ('28001000001', 3, 'Ricavi vendite')",
                 "INSERT INTO PCONTI (CODICE, TIPO, DESCRIZIONE) VALUES ('13001000001', 3, 'IVA vendite')",
                 "INSERT INTO PCONTI (CODICE, TIPO, DESCRIZIONE) VALUES ('04001000001', 3, 'Banca')",
                 "INSERT INTO PCONTI (CODICE, TIPO, DESCRIZIONE) VALUES ('25001000001', 3, 'Costi')",
                 "INSERT INTO CLIENTI (CODICE, RAGSOC, CONTO) VALUES ('0001', 'Rossi S.r.l.', '05001000001')",
                 "INSERT INTO CAUSALI (CODICE, DESCRIZIONE, DESCRIZIONESINTETICA, AUTOCOMPDESCRSINT, AUTOCOMPNUMDOC, AUTOCOMPSEPNUMDATA, "
                 "AUTOCOMPDATADOC) VALUES (1, 'Fattura vendita', 'FT', 1, 1, ' del ', 1)",
                 "INSERT INTO CAUSALI (CODICE, DESCRIZIONE) VALUES (2, 'Incasso')",
             })
            exec(QString::fromLatin1(sql));
        // A sale of 100 plus 22 tax, which the customer owes as 122. The tax row carries VAT code
        // 22, and that alters both where its amount is stored and how the counterpart is chosen.
        registrazione(1, "2026-01-10", 1, "1", "", "12", "'2026-01-10'", 5,
                      {{kCliente, "D", 122, 0, ""}, {"28001000001", "A", 100, 0, ""}, {"13001000001", "A", 22, 22, ""}});
        // A part payment of 50, which brings the customer's balance from 122 to 72. The customer
        // row is the second one, so its counterpart has to be found by looking backwards.
        registrazione(2, "2026-02-01", 2, "2", "Saldo fattura", "", "NULL", 0,
                      {{"04001000001", "D", 50, 0, ""}, {kCliente, "A", 50, 0, "Arrotondata imposta"}});
    }
    void exec(const QString& sql) { testing_support::exec(fixture.archive().database(), sql); }
    // Returns the result as text, so counts are compared with strings such as "0".
    QString value(const QString& sql) { return testing_support::value(fixture.archive().database(), sql); }

    // One row of a registration. lato is "D" for debit or "A" for credit, and a codiceIva of 0
    // means that the row has no VAT code.
    struct Movimento {
        const char* conto;
        const char* lato;
        double importo;
        int codiceIva;
        const char* descrizione;
    };
    // Inserts a registration and its rows. causale and dataDocumento go into the SQL unquoted, so
    // a caller can pass NULL; a document date must therefore bring its own quotes, as in
    // "'2026-01-10'". The other texts are quoted here without escaping, so they must not contain
    // an apostrophe. Whether debits and credits balance is not checked.
    void registrazione(int codice, const char* data, int numero, const char* causale, const char* descrizione, const char* documento,
                       const char* dataDocumento, int protocollo, std::initializer_list<Movimento> movimenti)
    {
        exec(QStringLiteral("INSERT INTO PNOTA (CODICEINTERNO, DATAREGISTRAZIONE, NREGISTRAZIONE, CAUSALE, DESCRIZIONESUPPLEMENTARE, "
                            "NDOCUMENTO, DATADOCUMENTO, NPROTOCOLLO) VALUES (%1, '%2', %3, %4, '%5', '%6', %7, %8)")
                 .arg(codice)
                 .arg(QString::fromLatin1(data))
                 .arg(numero)
                 .arg(QString::fromLatin1(causale), QString::fromLatin1(descrizione), QString::fromLatin1(documento),
                      QString::fromLatin1(dataDocumento))
                 .arg(protocollo));
        // Rows are numbered from 1 in the order of the list. That order matters, because the
        // counterpart of a row depends on the rows next to it.
        int riga = 0;
        // The amount lands in one of two columns: with a VAT code it becomes IMPOSTA and
        // IMPORTOTOTALE is 0, otherwise the reverse. The row {13001000001, "A", 22, 22} is
        // therefore stored with total 0 and tax 22.
        for (const Movimento& m : movimenti)
            exec(QStringLiteral("INSERT INTO PNOTAMOV (CODICEREGISTRAZIONE, NRIGA, CONTO, DAREAVERE, IMPORTOTOTALE, IMPOSTA, CODICEIVA, "
                                "DESCRIZIONESUPPLEMENTARE) VALUES (%1, %2, '%3', '%4', %5, %6, %7, '%8')")
                     .arg(codice)
                     .arg(++riga)
                     .arg(QString::fromLatin1(m.conto), QString::fromLatin1(m.lato))
                     .arg(m.codiceIva ? 0.0 : m.importo)
                     .arg(m.codiceIva ? m.importo : 0.0)
                     .arg(m.codiceIva)
                     .arg(QString::fromLatin1(m.descrizione)));
    }
    // Computes a ledger directly, without a session or a window. With the default null date there
    // is no lower limit on the period, and totali asks for an opening line with the totals before
    // inizio.
    TPartitario calcola(const QString& conto, QDate inizio = {}, bool totali = false)
    {
        TCalcolaPartitario calcolo(fixture.archive().database());
        calcolo.DataInizio = inizio;
        calcolo.TotaliIniziali = totali;
        TPartitario partitario;
        partitario.Conto = conto;
        calcolo.Calcola(partitario);
        return partitario;
    }
};

TEST_F(PartitarioTest, EachMovementOfTheAccountBecomesALineWithItsCounterpartAndRunningBalance)
{
    const TPartitario p = calcola(kCliente);
    // TipoCliFor is 0 for this account, which belongs to a row of CLIENTI, and 2 further down for
    // the VAT account, which belongs to nobody.
    EXPECT_EQ(p.TipoCliFor, 0);
    EXPECT_EQ(p.NumeroRighe, 2);
    EXPECT_DOUBLE_EQ(p.TotDare, 122);
    EXPECT_DOUBLE_EQ(p.TotAvere, 50);
    // The size is asserted, not merely expected, because the references below index into the
    // vector and a shorter one would be read out of bounds.
    ASSERT_EQ(p.Righe.size(), 2u);
    const TPartitario_Riga& fattura = p.Righe[0];
    EXPECT_EQ(fattura.Causale, "Fattura vendita");
    EXPECT_EQ(fattura.DescrizioneOperazione, "FT n.12 del 10/01/2026");
    EXPECT_EQ(fattura.ControPartita, "Ricavi vendite") << "the next credit row has a VAT code: not DIVERSI";
    EXPECT_EQ(fattura.NProtocollo, 5);
    EXPECT_DOUBLE_EQ(fattura.SaldoProg, 122);
    const TPartitario_Riga& incasso = p.Righe[1];
    EXPECT_EQ(incasso.DescrizioneSupplementare, "Saldo fattura") << "\"Arrotondata imposta\" never reaches a description";
    EXPECT_EQ(incasso.DescrizioneOperazione, "Incasso Saldo fattura");
    EXPECT_EQ(incasso.ControPartita, "Banca");
    // The customer's row has no VAT code, so the credit comes from IMPORTOTOTALE.
    EXPECT_DOUBLE_EQ(incasso.Avere, 50);
    // 122 debit less 50 credit: a positive running balance is a debit balance.
    EXPECT_DOUBLE_EQ(incasso.SaldoProg, 72);
    // a VAT row counts its tax, not its total
    const TPartitario iva = calcola("13001000001");
    ASSERT_EQ(iva.Righe.size(), 1u);
    EXPECT_DOUBLE_EQ(iva.Righe[0].Avere, 22);
    EXPECT_EQ(iva.TipoCliFor, 2);
}

TEST_F(PartitarioTest, ALongLedgerNamesEachCounterpartWhateverTheOrderOfDatesNumbersAndCodes)
{
    // 20,000 registrations, their dates running against their codes, some
    // without date or number, every fifth moving the account twice
    exec(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 100; BEGIN WHILE (I < 20100) DO BEGIN "
        "INSERT INTO PNOTA (CODICEINTERNO, DATAREGISTRAZIONE, NREGISTRAZIONE, CAUSALE) VALUES (:I, "
        "IIF(MOD(:I, 97) = 0, NULL, DATEADD(MOD(20100 - :I, 400) DAY TO DATE '2025-01-01')), IIF(MOD(:I, 7) = 0, NULL, MOD(:I, 50) + 1), 1); "
        "INSERT INTO PNOTAMOV (CODICEREGISTRAZIONE, NRIGA, CONTO, DAREAVERE, IMPORTOTOTALE) VALUES (:I, 1, '05001000001', 'D', 10); "
        "INSERT INTO PNOTAMOV (CODICEREGISTRAZIONE, NRIGA, CONTO, DAREAVERE, IMPORTOTOTALE) VALUES (:I, 2, "
        "DECODE(MOD(:I, 3), 0, '28001000001', 1, '04001000001', '25001000001'), 'A', 10); "
        "IF (MOD(:I, 5) = 0) THEN BEGIN "
        "INSERT INTO PNOTAMOV (CODICEREGISTRAZIONE, NRIGA, CONTO, DAREAVERE, IMPORTOTOTALE) VALUES (:I, 3, '13001000001', 'A', 4); "
        "INSERT INTO PNOTAMOV (CODICEREGISTRAZIONE, NRIGA, CONTO, DAREAVERE, IMPORTOTOTALE) VALUES (:I, 4, '05001000001', 'A', 1); "
        "INSERT INTO PNOTAMOV (CODICEREGISTRAZIONE, NRIGA, CONTO, DAREAVERE, IMPORTOTOTALE) VALUES (:I, 5, '04001000001', 'D', 1); "
        "END I = I + 1; END END"));
    // and one moving the account alone: no counterpart on either side
    registrazione(50, "2025-06-01", 1, "1", "", "", "NULL", 0, {{kCliente, "D", 5, 0, ""}, {kCliente, "A", 5, 0, ""}});
    // and one whose counterpart's code has a letter of more than a byte
    exec(QStringLiteral("INSERT INTO PCONTI (CODICE, TIPO, DESCRIZIONE) VALUES ('2800100000%1', 3, 'Ricavi esteri')").arg(QChar(0xC0)));
    registrazione(60, "2025-06-02", 2, "1", "", "", "NULL", 0, {{kCliente, "D", 7, 0, ""}, {"2800100000\xC0", "A", 7, 0, ""}});
    const TPartitario p = calcola(kCliente);
    ASSERT_EQ(p.NumeroRighe, 2 + 2 + 1 + 20000 + 4000);
    const QString controparti[] = {QStringLiteral("Ricavi vendite"), QStringLiteral("Banca"), QStringLiteral("Costi")};
    int secondeRighe = 0;
    for (const TPartitario_Riga& r : p.Righe) {
        if (r.CodiceInternoReg == 50) {
            EXPECT_EQ(r.ControPartita, "");
        }
        if (r.CodiceInternoReg == 60) {
            EXPECT_EQ(r.ControPartita, "Ricavi esteri");
        }
        if (r.CodiceInternoReg < 100)
            continue;   // the fixture's and that one
        SCOPED_TRACE(r.CodiceInternoReg);
        if (r.Avere != 0) {
            // the account's own credit row: nothing of the other side before
            // it but itself, so the bank's debit after it
            EXPECT_EQ(r.ControPartita, "Banca");
            ++secondeRighe;
        } else {
            // two credits of other accounts without VAT code after the debit
            ASSERT_EQ(r.ControPartita, r.CodiceInternoReg % 5 == 0 ? QStringLiteral("DIVERSI") : controparti[r.CodiceInternoReg % 3]);
        }
    }
    EXPECT_EQ(secondeRighe, 4000);
    // the lines in the ledger's order: empty dates first, then by date, number (empty first, shown as 0) and code
    QString precedente;
    for (const TPartitario_Riga& r : p.Righe) {
        const QString chiave = (r.DataRegistrazione.isValid() ? r.DataRegistrazione.toString(Qt::ISODate) : QStringLiteral("0000")) +
                               QStringLiteral("|%1|%2").arg(r.NRegistrazione, 6, 10, QLatin1Char('0')).arg(r.CodiceInternoReg, 6, 10, QLatin1Char('0'));
        EXPECT_LE(precedente, chiave);
        precedente = chiave;
    }
}

TEST_F(PartitarioTest, CounterpartsDescriptionsAndRoundingFollowTheirRules)
{
    // a credit preceded by two debits of different accounts: DIVERSI unless
    // the farther one has a VAT code
    registrazione(3, "2026-03-01", 3, "NULL", "", "", "NULL", 0,
                  {{"25001000001", "D", 10, 0, ""}, {"04001000001", "D", 5, 0, ""}, {kCliente, "A", 15, 0, ""}});
    // Same shape as registration 3, but the farther debit now has VAT code 22. It stops counting
    // as a second counterpart, so the nearer account, "Banca", is named instead of DIVERSI.
    registrazione(4, "2026-03-02", 4, "99", "", "", "NULL", 0,
                  {{"25001000001", "D", 10, 22, ""}, {"04001000001", "D", 5, 0, ""}, {kCliente, "A", 15, 0, ""}});
    // The counterpart code is deliberately absent from PCONTI: the line must still appear, with a
    // placeholder for the account's description.
    registrazione(5, "2026-03-03", 5, "NULL", "", "", "NULL", 0, {{kCliente, "D", 3, 0, ""}, {"99999999999", "A", 3, 0, ""}});
    // Starting on 1 March leaves out the two seeded registrations, so the indexes 0, 1 and 2 below
    // are registrations 3, 4 and 5.
    const TPartitario p = calcola(kCliente, QDate(2026, 3, 1));
    ASSERT_EQ(p.Righe.size(), 3u);
    EXPECT_EQ(p.Righe[0].ControPartita, "DIVERSI");
    EXPECT_EQ(p.Righe[0].Causale, "Causale sconosciuta");
    EXPECT_EQ(p.Righe[1].ControPartita, "Banca");
    EXPECT_EQ(p.Righe[1].Causale, "Causale sconosciuta") << "a causal code not in CAUSALI";
    EXPECT_EQ(p.Righe[2].ControPartita, "Conto sconosciuto");

    struct Caso {
        const char* movimento;
        const char* registrazione;
        int ordine;
        const char* attesa;
    };
    // Order 0 puts the registration's text first and order 1 the movement's. Order 2 takes the
    // movement's text alone and falls back to the registration's when it is empty, while an order
    // outside these, such as 7, gives an empty text. The fixed phrase "Arrotondata imposta" counts
    // as no text, and a \r\n pair becomes one space, not two.
    const Caso descrizioni[] = {
        {"mov", "reg", 0, "reg mov"},   {"mov", "reg", 1, "mov reg"},   {"mov", "reg", 2, "mov"}, {"", "reg", 2, "reg"},
        {"mov", "", 0, "mov"},          {"Arrotondata imposta", "reg", 1, "reg"},                {"mov", "reg", 7, ""},
        {"riga\r\nnuova\rriga\nfine", "", 1, "riga nuova riga fine"},
        // whole up to the 64 characters the ledger keeps
        {"una descrizione molto più lunga di trenta", "", 1, "una descrizione molto più lunga di trenta"},
        {"una descrizione lunghissima che supera i sessantaquattro caratteri della colonna", "", 1,
         "una descrizione lunghissima che supera i sessantaquattro caratte"},
    };
    for (const Caso& caso : descrizioni) {
        // Names the expected text in a failure message, since all the cases share one assertion.
        SCOPED_TRACE(caso.attesa);
        // The literals are decoded as UTF-8 because one contains an accented letter, which must
        // count as one character towards the limit of 64.
        EXPECT_EQ(TCalcolaPartitario::descrizioneSupplementare(QString::fromUtf8(caso.movimento), QString::fromUtf8(caso.registrazione),
                                                               caso.ordine),
                  QString::fromUtf8(caso.attesa));
    }

    // the running balance to the cent, halves to even
    registrazione(6, "2026-04-01", 6, "2", "", "", "NULL", 0, {{"25001000001", "D", 0.125, 0, ""}, {"04001000001", "A", 0.125, 0, ""}});
    // This second cent shows that the balance is accumulated unrounded. The sum 0.125 + 0.01 =
    // 0.135 rounds to 0.14, whereas adding the cent to the already rounded 0.12 would give 0.13.
    registrazione(7, "2026-04-02", 7, "2", "", "", "NULL", 0, {{"25001000001", "D", 0.01, 0, ""}, {"04001000001", "A", 0.01, 0, ""}});
    const TPartitario costi = calcola("25001000001", QDate(2026, 4, 1));
    ASSERT_EQ(costi.Righe.size(), 2u);
    // 0.125 lies exactly halfway between two cents and goes to the even one, 0.12; rounding halves
    // up would give 0.13.
    EXPECT_DOUBLE_EQ(costi.Righe[0].SaldoProg, 0.12);
    EXPECT_DOUBLE_EQ(costi.Righe[1].SaldoProg, 0.14);
}

TEST_F(PartitarioTest, TheOpeningLineCarriesTheEarlierTotalsOnlyWhenThePeriodHasMovements)
{
    // From 1 February the invoice falls before the period and survives only as the opening debit
    // of 122. The payment is the one movement left.
    const TPartitario conApertura = calcola(kCliente, QDate(2026, 2, 1), true);
    ASSERT_EQ(conApertura.Righe.size(), 2u);
    EXPECT_EQ(conApertura.NumeroRighe, 1) << "the opening line is not counted";
    EXPECT_EQ(conApertura.Righe[0].DescrizioneOperazione, "Totali iniziali");
    EXPECT_DOUBLE_EQ(conApertura.Righe[0].Dare, 122);
    // The opening amount is part of the ledger's total even though its line is left out of
    // NumeroRighe, so the number of lines and the size of Righe differ by one here.
    EXPECT_DOUBLE_EQ(conApertura.TotDare, 122);
    // The balance continues from the opening line: 122 - 50 = 72, the same as in the ledger
    // without a start date.
    EXPECT_DOUBLE_EQ(conApertura.Righe[1].SaldoProg, 72);
    EXPECT_EQ(EsportazioneCsvPartitario::testo(conApertura.Righe[0]), "0;;0;;;122;0;122;;Totali iniziali;;;")
        << "empty date, number 0, empty protocol";
    const TPartitario vuoto = calcola(kCliente, QDate(2026, 6, 1), true);
    EXPECT_TRUE(vuoto.Righe.empty()) << "earlier movements and opening totals asked, but nothing in the period";
    EXPECT_EQ(vuoto.NumeroRighe, 0);
}

TEST_F(PartitarioTest, AShownLedgerLivesInItsSessionRowsUntilItGoes)
{
    // Declared outside the inner block, whose end destroys the TMostraPartitario object; the last
    // check has to run after that.
    QString sessione;
    {
        TMostraPartitario mostra(fixture.session());
        mostra.CalcolaEScrivi(kCliente);
        sessione = mostra.CodiceSessione();
        // LIST joins the rows into one string, and the ordered subquery supplies them by line
        // number. The -1 values stand for NULL: the side of the line with no amount, a missing
        // protocol and a missing document date are stored as NULL, not as 0 or an empty text. The
        // casts fix the amounts at two decimals.
        EXPECT_EQ(value(QStringLiteral("SELECT LIST(NRIGA || ':' || CAST(COALESCE(DARE, -1) AS NUMERIC(15,2)) || ':' || CAST(COALESCE(AVERE, -1) AS NUMERIC(15,2)) || "
                                       "':' || CAST(SALDOPROG AS NUMERIC(15,2)) || "
                                       "':' || COALESCE(NPROTOCOLLO, -1) || ':' || COALESCE(DATADOCUMENTO, 'NULL') || ':' || CONTROPARTITA, "
                                       "'|') FROM (SELECT * FROM PARTITARI WHERE CODICESESSIONE = %1 ORDER BY NRIGA)")
                            .arg(sessione)),
                  "1:122.00:-1.00:122.00:5:2026-01-10:Ricavi vendite|2:-1.00:50.00:72.00:-1:NULL:Banca");
        // Rebuilds the ledger from the stored rows, so this checks the way back from the table as
        // well as the writing.
        const TPartitario letto = mostra.LeggiPartitario();
        EXPECT_EQ(letto.NumeroRighe, 2);
        ASSERT_EQ(letto.Righe.size(), 2u);
        EXPECT_EQ(letto.Righe[1].DescrizioneOperazione, "Incasso Saldo fattura");
        // a second computation replaces the session
        mostra.CalcolaEScrivi(kCliente);
        // The session code changes with each computation, so a caller that keeps the old one finds
        // no rows under it. CodiceSessione has to be read again after CalcolaEScrivi.
        EXPECT_NE(mostra.CodiceSessione(), sessione);
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM PARTITARI WHERE CODICESESSIONE = %1").arg(sessione)), "0");
        sessione = mostra.CodiceSessione();
    }
    // Counts the whole table rather than one session, so rows left by either computation would
    // show.
    EXPECT_EQ(value("SELECT COUNT(*) FROM PARTITARI"), "0") << "the rows go with the object";
}

TEST_F(PartitarioTest, TheExportIsReadBackAsASpreadsheetWithNumbersAsNumbers)
{
    QTemporaryDir cartella;
    const QString csv = cartella.filePath("partitario.csv");
    const QString xlsx = cartella.filePath("partitario.xlsx");
    EsportazioneCsvPartitario esportazione(csv);
    ASSERT_TRUE(esportazione.apri());
    // The loop runs over a member of the returned temporary, which keeps the whole ledger alive
    // until the loop ends. Going through a function that returns a reference would not give that
    // guarantee before C++23.
    for (const TPartitario_Riga& r : calcola(kCliente).Righe)
        esportazione.riga(r);
    // The export has to be closed before the file is read back or converted, so that all of its
    // text is on disk.
    ASSERT_TRUE(esportazione.chiudi());
    QFile letto(csv);
    ASSERT_TRUE(letto.open(QIODevice::ReadOnly));
    // Lines end in \r\n and are split at \n alone, hence the trailing \r in the expected values.
    // Index 0 is the heading, so index 2 is the second movement.
    const QList<QByteArray> righe = letto.readAll().split('\n');
    EXPECT_EQ(righe[0], EsportazioneCsvPartitario::intestazione().toUtf8() + "\r");
    EXPECT_EQ(righe[2], "2;01/02/2026;2;Incasso;Saldo fattura;0;50;72;Banca;Incasso Saldo fattura;;;\r");

    // A folder that does not exist makes the library lookup fail, and the conversion answers with
    // a message instead of an empty string.
    qputenv("VARTEM_CARTELLA_LIBRERIE", "/nessuna/cartella");
    EXPECT_EQ(EsportazioneCsvPartitario::convertiInFoglio(csv, xlsx),
              QString("Impossibile effettuare la conversione del file CSV \"%1\" nel file XLS \"%2\":\rFile \"libMarvex.so\" mancante")
                  .arg(csv, xlsx));
    // The variable belongs to the whole process: it must be removed before the real conversion and
    // before other tests run. The check above is an EXPECT, which does not leave the function on
    // failure, so this line is always reached.
    qunsetenv("VARTEM_CARTELLA_LIBRERIE");
    ASSERT_EQ(EsportazioneCsvPartitario::convertiInFoglio(csv, xlsx), "");
    QProcess unzip;
    // An xlsx file is a zip archive; -p writes the sheet's XML to standard output without
    // extracting anything to disk.
    unzip.start("unzip", {"-p", xlsx, "xl/worksheets/sheet1.xml"});
    ASSERT_TRUE(unzip.waitForFinished(10000));
    const QString foglio = QString::fromUtf8(unzip.readAllStandardOutput());
    // row 3: the key, the number and the amounts as numbers, the date as a date
    EXPECT_TRUE(foglio.contains(QRegularExpression("<c r=\"A3\"( s=\"\\d+\")?><v>2</v></c>"))) << foglio.toStdString();
    EXPECT_TRUE(foglio.contains(QRegularExpression("<c r=\"G3\"( s=\"\\d+\")?><v>50</v></c>")));
    // Spreadsheets store a date as a count of days: 1 January 2026 is 46023, and 31 days later is
    // 46054. The style index is required here, since without a date format the cell would show the
    // bare number.
    EXPECT_TRUE(foglio.contains(QRegularExpression("<c r=\"B3\" s=\"\\d+\"><v>46054</v></c>"))) << "01/02/2026 as a serial date";
    // t="s" marks a shared string, so the digits in the cell are an index into the workbook's
    // string table, not a value.
    EXPECT_TRUE(foglio.contains(QRegularExpression("<c r=\"D3\" t=\"s\"><v>\\d+</v></c>"))) << "texts as texts";
}

// In the workbook the ledger's amounts show two decimals and the thousands
// separator, staying numbers; the key, the numbers and the protocol (whole
// in every line) do not.
TEST_F(PartitarioTest, TheWorkbookShowsTheAmountsWithTwoDecimals)
{
    QTemporaryDir cartella;
    const QString csv = cartella.filePath("partitario.csv");
    const QString xlsx = cartella.filePath("partitario.xlsx");
    EsportazioneCsvPartitario esportazione(csv);
    ASSERT_TRUE(esportazione.apri());
    TPartitario_Riga fattura;
    fattura.CodiceInternoReg = 1234;
    fattura.DataRegistrazione = QDate(2026, 3, 12);
    fattura.NRegistrazione = 7;
    fattura.Causale = "Fattura";
    fattura.Dare = 4016.5;
    fattura.SaldoProg = 4016.5;
    fattura.NProtocollo = 12;
    // Copied from the invoice, so date, number, causal and protocol stay filled in and only the
    // key and the amounts differ.
    TPartitario_Riga incasso = fattura;
    incasso.CodiceInternoReg = 1235;
    incasso.Dare = 0;
    incasso.Avere = 1000.25;
    incasso.SaldoProg = 3016.25;
    esportazione.riga(fattura);
    esportazione.riga(incasso);
    ASSERT_TRUE(esportazione.chiudi());
    ASSERT_EQ(EsportazioneCsvPartitario::convertiInFoglio(csv, xlsx), "");

    const testing_support::CartellaXlsx foglio(xlsx);
    // Gives the index of the cell style that uses this number format. A negative result means that
    // no style has it, and the assertion then prints the style sheet.
    const int importo = foglio.stileConFormato("#,##0.00");
    ASSERT_GE(importo, 0) << foglio.parte("xl/styles.xml").toStdString();
    // The leading space and the closing quote belong to the search text: without the quote, style
    // 1 would also match s="12".
    const QString stileImporto = QString(" s=\"%1\"").arg(importo);
    struct Cella {
        const char* riferimento;
        const char* valore;
        bool importo;
    };
    // a whole amount in a column of amounts shows its decimals too
    for (const Cella& c : {Cella{"F2", "4016.5", true}, Cella{"F3", "0", true}, Cella{"G3", "1000.25", true}, Cella{"H3", "3016.25", true},
                           Cella{"A2", "1234", false}, Cella{"C2", "7", false}, Cella{"K2", "12", false}}) {
        SCOPED_TRACE(c.riferimento);
        const QString elemento = foglio.cella(c.riferimento);
        EXPECT_TRUE(elemento.contains(QString("<v>%1</v>").arg(c.valore))) << elemento.toStdString();
        EXPECT_FALSE(elemento.contains(" t=\"")) << "a number, not a text";
        EXPECT_EQ(elemento.contains(stileImporto), c.importo) << elemento.toStdString();
    }
}

TEST_F(PartitarioTest, TheCommandLinePrintsOrExportsTheLedger)
{
    const testing_support::ComandoSuCopia copia(fixture);
    ASSERT_TRUE(copia.copiata());
    const auto righe = copia.vartem({"partitario", kCliente});
    ASSERT_EQ(righe.stato, 0) << righe.errori.toStdString();
    // Standard output shows amounts with a decimal comma and two decimals, zeros included, unlike
    // the CSV file, where the same payment reads 0;50;72.
    EXPECT_EQ(righe.uscita, "DATA;NREG;DESCRIZIONE;CONTROPARTITA;DARE;AVERE;SALDO\n"
                            "10/01/2026;1;FT n.12 del 10/01/2026;Ricavi vendite;122,00;0,00;122,00\n"
                            "01/02/2026;2;Incasso Saldo fattura;Banca;0,00;50,00;72,00\n");
    // nothing is printed or written before the error: no heading, no file
    QTemporaryDir cartella;
    // The first case has movements, but before the requested date, so asking for the progressive
    // totals must not turn them into output. The other two use an account that has no movements at
    // all, the last one with a file as its destination.
    const QStringList senzaMovimenti[] = {{"partitario", kCliente, "--dal", "01/06/2026", "--progressivi"},
                                          {"partitario", "99999999999"},
                                          {"partitario", "99999999999", "--csv", cartella.filePath("vuoto.csv")}};
    for (const QStringList& argomenti : senzaMovimenti) {
        SCOPED_TRACE(argomenti.join(' ').toStdString());
        const auto nessuna = copia.vartem(argomenti);
        EXPECT_EQ(nessuna.stato, 1);
        EXPECT_TRUE(nessuna.errori.contains("Non è stato individuato nessun movimento da mostrare nel partitario"));
        EXPECT_EQ(nessuna.uscita, "");
    }
    EXPECT_FALSE(QFile::exists(cartella.filePath("vuoto.csv")));
    const auto foglio = copia.vartem({"partitario", kCliente, "--xlsx", cartella.filePath("p.xlsx")});
    ASSERT_EQ(foglio.stato, 0) << foglio.errori.toStdString();
    EXPECT_TRUE(QFile::exists(cartella.filePath("p.xlsx")));
    EXPECT_FALSE(QFile::exists(cartella.filePath("p.xlsx.csv"))) << "the intermediate text file goes";
    const auto stampa = copia.vartem({"partitario", kCliente, "--pdf", cartella.filePath("p.pdf")});
    ASSERT_EQ(stampa.stato, 0) << stampa.errori.toStdString();
    EXPECT_TRUE(QFile::exists(cartella.filePath("p.pdf")));
}

TEST_F(PartitarioTest, TheJournalWindowShowsTheLedgerOnItsPageAndGoesBackToARegistration)
{
    TPartitaForm form(fixture.session());
    form.show();
    form.Partitario->EditDataInizio->setText("31/02/2026");
    form.CaricaPartitario(kCliente);
    EXPECT_EQ(fixture.messages().texts(Kind::Error), QStringList{"La data inizio nel filtro partitario non è corretta"});
    fixture.messages().clear();
    form.Partitario->EditDataInizio->setText("01/06/2026");
    form.CaricaPartitario(kCliente);
    EXPECT_EQ(fixture.messages().texts(Kind::Information), QStringList{"Non è stato individuato nessun movimento da mostrare nel partitario"});

    form.Partitario->EditDataInizio->clear();
    form.CaricaPartitario(kCliente);
    EXPECT_EQ(form.TabSet->currentIndex(), 2);
    const ModelloGriglia& righe = form.Partitario->Griglia->modello();
    ASSERT_EQ(righe.rowCount(), 2);
    EXPECT_EQ(righe.testo(1, righe.colonna("DESCRIZIONEOPERAZIONE")), "Incasso Saldo fattura");
    EXPECT_EQ(righe.testo(1, righe.colonna("SALDOPROG")), "72,00");
    EXPECT_EQ(form.Partitario->LabelConto->text(), "Partitario: 05001000001 Rossi S.r.l.");
    EXPECT_EQ(form.Partitario->LabelMovimenti->text(), "2 mov.");
    EXPECT_EQ(form.Partitario->EditTotDare->text(), "        122,00");
    EXPECT_EQ(form.Partitario->EditSaldoAvere->text(), "         72,00") << "a debit balance in the other column by default";
    EXPECT_TRUE(form.Partitario->EditSaldoDare->text().isEmpty());

    form.Partitario->Griglia->setCurrentIndex(righe.index(1, 0));
    EXPECT_EQ(form.Partitario->EditCodiceReg->text(), "2") << "the current line's registration";
    form.Partitario->Griglia->setCurrentIndex(righe.index(0, 0));
    EXPECT_EQ(form.Partitario->EditCodiceReg->text(), "1");
    form.Partitario->Griglia->setCurrentIndex(righe.index(1, 0));
    form.Partitario->BtnTornaReg->click();
    EXPECT_EQ(form.TabSet->currentIndex(), 0);
    EXPECT_EQ(form.codiceCorrente(), 2);
    // the header's amounts read as the grids' ("1.220,50", not "1220,5"),
    // and no description stands where an amount is read
    exec("UPDATE PNOTA SET IMPORTO = 1220.5 WHERE CODICEINTERNO = 2");
    form.Consultazione->mostra(2);
    EXPECT_EQ(form.Consultazione->LabelImporti->text(), "Importo: 1.220,50  Descrizione: Saldo fattura");

    // F10: an account picked from the chart by its description
    testing_support::quandoAperta<TPartitarioGenForm>([](TPartitarioGenForm& scelta) {
        scelta.EditDescrizione->setText("Ricavi");
        scelta.riapri();
        scelta.ok();
    });
    form.Consultazione->BtnPartitarioGenerale->click();
    EXPECT_EQ(form.Partitario->LabelConto->text(), "Partitario: 28001000001 Ricavi vendite");

    // the picker comes back with the size and place it was left with
    QRect lasciata;
    testing_support::quandoAperta<TPartitarioGenForm>([&](TPartitarioGenForm& scelta) {
        scelta.setGeometry(140, 120, 700, 500);
        lasciata = scelta.geometry();
        scelta.BtnCancel->click();
    });
    form.Consultazione->BtnPartitarioGenerale->click();
    QRect ritrovata;
    testing_support::quandoAperta<TPartitarioGenForm>([&](TPartitarioGenForm& scelta) {
        ritrovata = scelta.geometry();
        scelta.BtnCancel->click();
    });
    form.Consultazione->BtnPartitarioGenerale->click();
    EXPECT_EQ(ritrovata.size(), lasciata.size());
    EXPECT_EQ(ritrovata.topLeft(), lasciata.topLeft());
    EXPECT_EQ(form.Partitario->LabelConto->text(), "Partitario: 28001000001 Ricavi vendite") << "cancelled: the ledger stays";

    // leaving a typed code confirms it as Enter does; going to "Cancel" does not
    testing_support::quandoAperta<TPartitarioGenForm>([&](TPartitarioGenForm& scelta) {
        scelta.EditCodice->setFocus();
        QTest::keyClicks(scelta.EditCodice, kCliente);
        scelta.EditDescrizione->setFocus(Qt::TabFocusReason);
    });
    form.Consultazione->BtnPartitarioGenerale->click();
    EXPECT_EQ(form.Partitario->LabelConto->text(), "Partitario: 05001000001 Rossi S.r.l.");
    testing_support::quandoAperta<TPartitarioGenForm>([&](TPartitarioGenForm& scelta) {
        scelta.EditCodice->setFocus();
        QTest::keyClicks(scelta.EditCodice, "28001000001");
        scelta.BtnCancel->setFocus(Qt::MouseFocusReason);
        QTest::qWait(20);
        scelta.BtnCancel->click();
    });
    form.Consultazione->BtnPartitarioGenerale->click();
    EXPECT_EQ(form.Partitario->LabelConto->text(), "Partitario: 05001000001 Rossi S.r.l.");

    // a registration code typed on the ledger page selects it after a pause
    form.TabSet->setCurrentIndex(2);
    form.Partitario->EditCodiceReg->setFocus();
    form.Partitario->EditCodiceReg->clear();
    QTest::keyClicks(form.Partitario->EditCodiceReg, "1");
    EXPECT_EQ(form.TabSet->currentIndex(), 2) << "not before the pause";
    QTRY_COMPARE_WITH_TIMEOUT(form.TabSet->currentIndex(), 0, 2000);
    EXPECT_EQ(form.codiceCorrente(), 1);
    form.close();
}

TEST_F(PartitarioTest, ThePrintCarriesItsHeadingsAndTheExportFollowsTheProgramPaths)
{
    QTemporaryDir cartella;
    fixture.session().Inserisci("SFT", "BinDir", QString::number(fixture.session().GetNumUser()), {}, {}, {}, {}, cartella.path(), {});
    TDataModuleContabF contabilita(fixture.session());
    // an invoice whose description is longer than its column
    registrazione(3, "2026-03-12", 1, "1", "Merce consegnata a Bologna", "225", "'2026-03-12'", 6,
                  {{kCliente, "D", 4355.7, 0, ""}, {"28001000001", "A", 4355.7, 0, ""}});
    const TPartitario partitario = calcola(kCliente);

    // the headings of the ledger prints
    {
        TIntStmpForm intestazioni(nullptr, 5, contabilita);
        EXPECT_TRUE(intestazioni.windowTitle().startsWith("Intestazioni stampa (PARTITARI) - Utente: "));
        intestazioni.EditRiga1->setText("Demo Distribuzione S.r.l. - Bologna");
        intestazioni.BtnOk->click();
        EXPECT_EQ(intestazioni.result(), QDialog::Accepted);
    }
    EXPECT_EQ(value("SELECT INTESTAZIONE1 FROM INTSTMP WHERE TIPOSTAMPA = 'PARTITARI'"), "Demo Distribuzione S.r.l. - Bologna");

    TStampaPartitario stampa(nullptr, contabilita);
    stampa.DataInizio = QDate(2026, 1, 1);
    const QString pdf = cartella.filePath("partitario.pdf");
    ASSERT_TRUE(stampa.EsportaPdf(partitario, pdf));
    EXPECT_TRUE(QFile::exists(cartella.filePath("Report/StPartitario.LST"))) << "the default layout is installed";
    QProcess testo;
    testo.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(testo.waitForFinished(30000));
    const QString contenuto = QString::fromUtf8(testo.readAllStandardOutput());
    EXPECT_TRUE(contenuto.contains("Demo Distribuzione S.r.l. - Bologna")) << contenuto.toStdString();
    EXPECT_TRUE(contenuto.contains("PARTITARIO DEL CONTO: 05001000001 Rossi S.r.l. dal 01/01/2026")) << contenuto.toStdString();
    EXPECT_TRUE(contenuto.contains("Incasso Saldo fattura"));
    // amounts with two decimals and grouped thousands, descriptions whole
    // (wrapped in their column, never cut)
    for (const char* importo : {"122,00", "50,00", "72,00", "4.355,70", "4.427,70", "4.477,70"})
        EXPECT_TRUE(contenuto.contains(QString::fromLatin1(importo))) << importo << "\n" << contenuto.toStdString();
    EXPECT_FALSE(contenuto.contains(QRegularExpression("\\s4355,7\\s|\\s122\\s"))) << contenuto.toStdString();
    EXPECT_TRUE(contenuto.contains("FT n.225 del 12/03/2026")) << contenuto.toStdString();
    EXPECT_TRUE(contenuto.contains("Bologna")) << contenuto.toStdString();
    EXPECT_FALSE(contenuto.contains(QString::fromUtf8("…"))) << "nothing elided";
    QProcess info;
    info.start("pdfinfo", {pdf});
    ASSERT_TRUE(info.waitForFinished(30000));
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression("Pages:\\s+1\\n")));

    // report 3 for an account of nobody asks to print report 1
    TStPartForm finestra(nullptr, calcola("28001000001"), contabilita);
    EXPECT_EQ(finestra.TipoNumero->checkedId(), 1) << "a new user's ledger prints the registration numbers";
    finestra.TipoReport->button(2)->setChecked(true);
    fixture.messages().answerNo();
    EXPECT_FALSE(finestra.LeggiOpzioni());
    fixture.messages().answerYes();
    EXPECT_TRUE(finestra.LeggiOpzioni());
    EXPECT_EQ(finestra.TipoReport->checkedId(), 0);
    EXPECT_EQ(fixture.messages().texts(Kind::Question).front(),
              "Attenzione: il conto \"28001000001\" non appartiene ad un cliente o ad un fornitore.\rEffettuare la stampa con Tipo Report 1 "
              "causale/descr.suppl.?");

    // without the user's paths: the documents folder, opened with the
    // desktop's program for the workbook
    {
        QTemporaryDir casa;
        const QByteArray home = qgetenv("HOME");
        const QByteArray configurazione = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", QFile::encodeName(casa.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(casa.filePath(".config")));
        AperturaDesktop desktop;
        QDesktopServices::setUrlHandler("file", &desktop, "apri");
        fixture.messages().clear();
        const QString attesa = casa.filePath("Documents/Partitario 28001000001.xlsx");
        EXPECT_EQ(finestra.esporta(), attesa);
        QDesktopServices::unsetUrlHandler("file");
        qputenv("HOME", home);
        if (configurazione.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", configurazione);
        EXPECT_TRUE(fixture.messages().texts(Kind::Warning).isEmpty()) << fixture.messages().texts().join(" | ").toStdString();
        EXPECT_EQ(desktop.aperti, QStringList{attesa});
        EXPECT_EQ(fixture.messages().texts(Kind::Information), QStringList{QString("File \"%1\" esportato").arg(attesa)});
        EXPECT_FALSE(testing_support::CartellaXlsx(attesa).parte("xl/worksheets/sheet1.xml").isEmpty()) << "a real workbook";
    }

    // the export where the program paths say
    exec(QStringLiteral("INSERT INTO PERCORSIPROGRAMMI (IDUTENTE, PROGRAMMA, NOMECONTENUTO, PERCORSOCONTENUTO) VALUES (-1, 'EXCEL', "
                        "'STPARTITARIO', '%1')")
             .arg(cartella.filePath("partitario.xls")));
    fixture.session().IBTransaction1().restart();
    fixture.messages().clear();
    EXPECT_EQ(finestra.esporta(), cartella.filePath("partitario.xlsx"));
    EXPECT_EQ(fixture.messages().texts(Kind::Information), QStringList{QString("File \"%1\" esportato").arg(cartella.filePath("partitario.xlsx"))});
    EXPECT_TRUE(QFile::exists(cartella.filePath("partitario.xlsx")));
}

#include "test_partitario.moc"
