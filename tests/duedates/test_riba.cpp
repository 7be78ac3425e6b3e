#include <gtest/gtest.h>

#include <functional>

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include "common/errors.h"
#include "db/query.h"
#include "db/transaction.h"
#include "duedates/windows/expribaform.h"
#include "duedates/core/flussoriba.h"
#include "duedates/windows/intscadform.h"
#include "framework/windows/kzrgrid.h"
#include "support/comandosucopia.h"
#include "support/finestramodale.h"
#include "support/testsession.h"

using Kind = ScriptedMessageService::Kind;

namespace {

QString spazi(int n)
{
    return QString(n, u' ');
}

// Only the CIN position and the decimal separator vary between tests; the rest is fixed so that
// expected records can be written out as literals. The blank in the authorization number is
// deliberate input: record 51 shows it as a zero, with zeros filling the field on the right, so
// "12 34" becomes "1203400000".
ImpostazioniRiba impostazioni(int posizioneCin, int separatore)
{
    ImpostazioniRiba i;
    i.codiceSia = "A1234";
    i.nomeSupporto = "SUPPORTO1";
    i.posizioneCin = posizioneCin;
    i.separatoreDecimali = separatore;
    i.provinciaIntendenza = "BOLOGNA";
    i.numeroAutorizzazione = "12 34";
    i.dataConcessione = QDate(2020, 1, 15);
    return i;
}

CedenteRiba cedente()
{
    // The name has 49 characters, one more than the two 24-character slots record 20 gives it, so
    // the expected text ends in "lung" and the last letter is dropped.
    return {"Demo Distribuzione S.r.l. con un nome molto lungo", "Via dell'Industria 12", "40121", "Bologna", "BO", "01234560019", ""};
}

// The ABI has four digits, so the records must show it zero-filled as "03069". No SIA code is set
// here; tests that need the bank to supply one add it to their own copy.
TBanca nsBanca()
{
    TBanca b;
    b.CODICE = 1;
    b.DESCRIZIONE = "Banca Uno";
    b.CODICEBANCAABI = "3069";
    b.CODICESPORTELLOCAB = "09606";
    b.CODICECIN = "X";
    b.NSNUMCONTOCORRENTE = "000012345678";
    return b;
}

// ABI and CAB are both one digit short, which makes the left zero fill visible in record 14
// ("03069", "01234"). Changing a value here moves the literals of several tests, among them the
// amount 1234.56, expected as 123456 cents.
RicevutaRiba ricevuta()
{
    RicevutaRiba r;
    r.chiave = 1;
    r.importo = 1234.56;
    r.scadenza = QDate(2026, 4, 30);
    r.dataDocumento = QDate(2026, 2, 1);
    r.numeroDocumento = "10";
    r.abi = "3069";
    r.cab = "1234";
    r.conto = "CC123";
    r.descrizioneBanca = "Banca del cliente";
    r.note = "Altri doc: 12";
    r.ragioneSociale = "Rossi Mario S.r.l.";
    r.indirizzo = "Via Roma 1";
    r.cap = "40121";
    r.citta = "Bologna";
    r.provincia = "BO";
    r.identificativoFiscale = "01234567890";
    return r;
}

} // namespace

TEST(FlussoRibaTest, EveryRecordOfOneReceiptIsWrittenPositionByPosition)
{
    // With CIN setting 3 no CIN letter follows the sign, and with separator setting 2 the amount
    // is in cents without a separator. The explicit date makes the header and tail reproducible.
    const QStringList records = FlussoRiba(impostazioni(3, 2), cedente(), nsBanca(), QDate(2026, 3, 10)).records({ricevuta()});
    // The nine rows are the header, the seven records 14, 20, 30, 40, 50, 51 and 70 of the single
    // receipt, and the tail. Fill blanks are spelled out with spazi() so that each row adds up to
    // 120. In record 14, for example, "CC123" plus 7 blanks fills the debtor's 12-place account.
    const QStringList attesi = {
        " IBA123403069100326SUPPORTO1           100326" + spazi(68) + "E" + spazi(6),
        " 140000001100326" + spazi(6) + "300426" + "30000" + "0000000123456" + "-" + "03069" + "09606" + "000012345678" + "03069" +
            "01234" + "CC123" + spazi(7) + "A1234" + "4" + "000012345678" + spazi(4) + spazi(6) + "E",
        " 200000001" + QString("Demo Distribuzione S.r.l") + ". con un nome molto lung" + "Via dell'Industria 12" + spazi(3) +
            "40121 Bologna BO" + spazi(8) + spazi(14),
        " 300000001Rossi Mario S.r.l." + spazi(42) + "01234567890     " + spazi(34),
        " 400000001Via Roma 1" + spazi(20) + "40121Bologna BO" + spazi(15) + "Banca del cliente" + spazi(33),
        " 500000001FATTURA 10 DEL 01/02/2026 Altri doc: 12" + spazi(41) + spazi(10) + "01234560019     " + spazi(4),
        " 5100000010000000001Demo Distribuzione SBOLOGNA" + spazi(8) + "1203400000150120" + spazi(49),
        " 700000001" + spazi(110),
        " EFA123403069100326SUPPORTO1           1003260000001000000000123456000000000000000000000900000000" + spazi(16) + "E" + spazi(6),
    };
    // A fatal assertion, because the loop below indexes attesi with positions taken from records
    // and would run past its end if the counts differed.
    ASSERT_EQ(records.size(), attesi.size());
    for (int i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].size(), 120) << i;
        EXPECT_EQ(records[i], attesi[i]) << i;
    }
    // head and tail fields named by the file's format
    EXPECT_EQ(records.last().mid(45, 7), "0000001");
    // QString::mid counts from 0 while the layout's positions count from 1: mid(52, 15) is
    // positions 53-67, the total of the amounts. In the same way mid(33, 13) on record 14 is
    // positions 34-46.
    EXPECT_EQ(records.last().mid(52, 15), "000000000123456");
    EXPECT_EQ(records.last().mid(82, 7), "0000009");
    EXPECT_EQ(records[1].mid(33, 13), "0000000123456");
    const QByteArray file = FlussoRiba::contenuto(records, false);
    // Each 120-character record takes 122 bytes with its CR LF, so nine records make 1098 bytes.
    // The last record also ends in CR LF.
    EXPECT_EQ(file.size(), 9 * 122);
    EXPECT_TRUE(file.endsWith("E      \r\n"));
}

// Varies one setting at a time against the same receipt. The static helpers importo and
// cinqueCifre are checked on their own first, then the effect of the settings on whole records,
// and last the conversion of characters to bytes.
TEST(FlussoRibaTest, AmountsCodesCinAndProvinceFollowTheSettings)
{
    const struct {
        int separatore;
        QString specificato;
        int larghezza;
        // The width counts the separator too: "0000001234,56" is ten digits, a comma and two
        // decimals, 13 in all. Settings 0 and 1 give a comma, 2 gives plain cents, and 3 takes the
        // character from separatoreSpecificato. The last row repeats setting 2 at the 15 places of
        // the tail total.
        const char* atteso;
    } importi[] = {{0, {}, 13, "0000001234,56"}, {1, {}, 13, "0000001234,56"}, {2, {}, 13, "0000000123456"},
                   {3, ".", 13, "0000001234.56"}, {2, {}, 15, "000000000123456"}};
    for (const auto& caso : importi) {
        ImpostazioniRiba i;
        i.separatoreDecimali = caso.separatore;
        i.separatoreSpecificato = caso.specificato;
        EXPECT_EQ(FlussoRiba::importo(1234.56, caso.larghezza, i), QString::fromLatin1(caso.atteso)) << caso.separatore;
    }
    // Short codes are filled with zeros on the left and long ones keep their first five
    // characters, so "123456" becomes "12345". An empty code gives "00000" and not blanks, so the
    // field keeps its width.
    const std::pair<const char*, const char*> codici[] = {{"3069", "03069"}, {"123456", "12345"}, {"", "00000"}, {"03069", "03069"}};
    for (const auto& [codice, atteso] : codici)
        EXPECT_EQ(FlussoRiba::cinqueCifre(QString::fromLatin1(codice)), QString::fromLatin1(atteso)) << codice;

    // the own bank's CIN after the sign; with 2 the debtor's account is shortened
    const QString cin1 = FlussoRiba(impostazioni(1, 0), cedente(), nsBanca(), QDate(2026, 3, 10)).records({ricevuta()})[1];
    const QString cin2 = FlussoRiba(impostazioni(2, 0), cedente(), nsBanca(), QDate(2026, 3, 10)).records({ricevuta()})[1];
    // The CIN takes one extra place after the sign, pushing the own bank's ABI from offset 47 to
    // 48. The record must still measure 120 and end in "E", so the place has to be recovered
    // further on; the two settings differ in where.
    for (const QString& r : {cin1, cin2}) {
        EXPECT_EQ(r.size(), 120);
        EXPECT_EQ(r.mid(46, 2), "-X");
        EXPECT_EQ(r.mid(48, 5), "03069");
        EXPECT_TRUE(r.endsWith('E'));
    }
    // Setting 2 recovers the place at once: the debtor's account shrinks from 12 to 11 characters
    // and the SIA code stays at offset 91. Setting 1 keeps the account at 12, so the SIA code
    // starts at 92.
    EXPECT_EQ(cin2.mid(80, 11), "CC123      ");
    EXPECT_EQ(cin2.mid(91, 5), "A1234") << "from position 92 as without the CIN";
    EXPECT_EQ(cin1.mid(92, 5), "A1234") << "moved one place";

    ImpostazioniRiba separata = impostazioni(3, 0);
    // City and province share a 25-character field. With this flag the province sits in its last
    // two places (7 letters, 16 blanks, "BO"); without it the field reads "Bologna BO" followed by
    // blanks.
    separata.provinciaSeparata = true;
    EXPECT_EQ(FlussoRiba(separata, cedente(), nsBanca(), QDate(2026, 3, 10)).records({ricevuta()})[4].mid(45, 25),
              "Bologna" + spazi(16) + "BO");

    // characters outside the code page are transliterated, one byte each
    RicevutaRiba accenti = ricevuta();
    // Mixes three kinds of character: accented vowels and an en dash, which Windows-1252 can hold,
    // and an S with a comma below, which it cannot and which becomes a plain S. Each must yield
    // exactly one byte, or the fields after it would shift.
    accenti.ragioneSociale = "Caffè Ștefan – Città";
    const QStringList records = FlussoRiba(impostazioni(3, 0), cedente(), nsBanca(), QDate(2026, 3, 10)).records({accenti});
    const QByteArray file = FlussoRiba::contenuto(records, false);
    EXPECT_EQ(file.size(), 9 * 122);
    // Record 30 is the fourth row, so it starts at byte 3 * 122, and the debtor's name follows its
    // 10-character prefix.
    EXPECT_EQ(file.mid(3 * 122 + 10, 20), QByteArray("Caff\xE8 Stefan \x96 Citt\xE0"));
    const QByteArray base = FlussoRiba::contenuto(records, true);
    // With base characters alone the dash becomes a blank, which with its two neighbours gives
    // three in a row. The text still takes 20 bytes, as in the other form.
    EXPECT_EQ(base.mid(3 * 122 + 10, 20), QByteArray("Caffe Stefan   Citta"));
    // the file's bytes come from the same layout as the preview
    EXPECT_EQ(FlussoRiba(impostazioni(3, 0), cedente(), nsBanca(), QDate(2026, 3, 10)).file({accenti}), file);
    ImpostazioniRiba soloBase = impostazioni(3, 0);
    soloBase.soloCaratteriBase = true;
    EXPECT_EQ(FlussoRiba(soloBase, cedente(), nsBanca(), QDate(2026, 3, 10)).file({accenti}), base);
}

// The settings of a new archive give the standard layout; the old
// defaults are told, naming the setting and the field they move.
TEST(FlussoRibaTest, SettingsOffTheStandardLayoutAreToldByName)
{
    ImpostazioniRiba standard = impostazioni(3, 2);
    // The flag belongs to the standard too: impostazioni() leaves it unset, and that alone would
    // produce a RIBA_SoloCaratteriBase warning in the empty list expected next.
    standard.soloCaratteriBase = true;
    EXPECT_EQ(standard.avvisiTracciato(nsBanca()), QStringList());
    // Two settings have a value of their own, "2" for the separator and "3" for the CIN position;
    // every other setting in the list must be "1". A new setting with a different default has to
    // be added to this condition.
    for (const auto& [nome, valore] : ImpostazioniRiba::perNuovoArchivio())
        EXPECT_TRUE(nome == "RIBA_SeparatoreDecimali" ? valore == "2" : nome == "RIBA_PosCinRecord14" ? valore == "3" : valore == "1")
            << nome.toStdString();

    ImpostazioniRiba vecchie;  // an archive that never set them
    const QStringList avvisi = vecchie.avvisiTracciato(nsBanca());
    // The order of the warnings is part of the check, since each is looked up by index below. The
    // count is asserted fatally so that those lookups stay in range.
    ASSERT_EQ(avvisi.size(), 4) << avvisi.join('\n').toStdString();
    EXPECT_TRUE(avvisi[0].startsWith("Impostazione RIBA_SeparatoreDecimali = 0:") && avvisi[0].contains("posizioni 34-46"));
    EXPECT_TRUE(avvisi[1].startsWith("Impostazione RIBA_PosCinRecord14 = 1:") && avvisi[1].contains("posizione 48"));
    EXPECT_TRUE(avvisi[2].startsWith("Codice SIA mancante"));
    EXPECT_TRUE(avvisi[3].startsWith("Impostazione RIBA_SoloCaratteriBase = 0:"));
    TBanca conSia = nsBanca();
    conSia.CODICESIA = "B9876";
    // Only the missing SIA warning goes away, because the code is now found on the bank; the three
    // about settings remain.
    EXPECT_EQ(vecchie.avvisiTracciato(conSia).size(), 3) << "the own bank's SIA code is the sender's";

    // the sender and the medium name without settings: the bank's SIA code,
    // the date and the time
    ImpostazioniRiba senzaSia = standard;
    senzaSia.codiceSia.clear();
    senzaSia.nomeSupporto.clear();
    const QStringList records = FlussoRiba(senzaSia, cedente(), conSia, QDate(2026, 3, 10), QTime(9, 5, 7)).records({ricevuta()});
    EXPECT_EQ(records.first().mid(3, 5), "B9876");
    // The generated name is the SIA code, the date as ddMMyy and the time as hhmmss: "B9876" +
    // "100326" + "090507" is 17 characters, filled with 3 blanks to 20. The time is passed in so
    // that the result does not depend on the clock.
    EXPECT_EQ(records.first().mid(19, 20), "B9876100326090507   ");
    EXPECT_EQ(records[1].mid(91, 5), "B9876");
}

// The file is checked against the standard layout while it is written: a
// defect stops it, naming the record and the positions.
TEST(FlussoRibaTest, TheLayoutCheckNamesWhatTheFileBreaks)
{
    const FlussoRiba flusso(impostazioni(3, 2), cedente(), nsBanca(), QDate(2026, 3, 10));
    // Two receipts give 16 records: index 0 is the header, 1-7 the first receipt, 8-14 the second,
    // 15 the tail. The defects below use these indexes, while the messages count records from 1.
    const QStringList buoni = flusso.records({ricevuta(), ricevuta()});
    // One checker receives all the records in order, because the progressive numbers, the total
    // and the tail counts can only be judged against what came before. The defects are read after
    // the last record, when a missing tail can be known.
    auto difetti = [](const QStringList& records, bool centesimi = true) {
        ControlloTracciatoRiba controllo("IB", "EF", centesimi, false);
        for (const QString& r : records) {
            const QByteArray byte = r.toLatin1();
            controllo.record(byte.constData(), byte.size());
        }
        return controllo.difetti();
    };
    EXPECT_EQ(difetti(buoni), QStringList());

    struct Caso {
        const char* nome;
        std::function<void(QStringList&)> guasta;
        const char* difetto;
    };
    // Each case breaks one thing and gives the start of the message expected. In the total case,
    // the last digit of 246912 (twice 123456 cents) becomes 9, and the message reports the sum
    // from the records. "310226" has six valid digits but names 31 February, so the date must be
    // checked as a calendar date. Removing index 3 takes out the first receipt's record 30, so a
    // record 40 turns up in its place.
    const Caso casi[] = {
        {"importo con virgola", [](QStringList& r) { r[1].replace(41, 1, ","); }, "record 2: posizioni 34-46 (importo):"},
        {"totale di coda", [](QStringList& r) { r[15].replace(66, 1, "9"); }, "record 16: posizioni 53-67 (totale importi): 246912"},
        {"numero record", [](QStringList& r) { r[15].replace(88, 1, "9"); }, "record 16: posizioni 83-89 (numero record): 16"},
        {"ricevute", [](QStringList& r) { r[15].replace(51, 1, "3"); }, "record 16: posizioni 46-52 (numero ricevute): 2"},
        {"progressivo", [](QStringList& r) { r[9].replace(9, 1, "1"); }, "record 10: posizioni 4-10 (numero progressivo): 2"},
        {"record mancante", [](QStringList& r) { r.removeAt(3); }, "record 4: tipo record \"40\" invece di \"30\""},
        {"senza coda", [](QStringList& r) { r.removeLast(); }, "manca il record di coda \"EF\""},
        {"causale", [](QStringList& r) { r[1].replace(28, 5, "30001"); }, "record 2: posizioni 29-33 (causale)"},
        {"scadenza", [](QStringList& r) { r[1].replace(22, 6, "310226"); }, "record 2: posizioni 23-28 (data di scadenza): \"310226\""},
        {"lunghezza", [](QStringList& r) { r[5].chop(1); }, "record 6: 119 caratteri invece di 120"},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        // Each case starts from its own copy of the good records, so a defect does not carry over
        // to the next one.
        QStringList records = buoni;
        caso.guasta(records);
        const QStringList trovati = difetti(records);
        ASSERT_FALSE(trovati.isEmpty());
        // Only the first defect is compared, as a prefix: one break can cause others, such as a
        // removed record that also upsets the record count in the tail.
        EXPECT_TRUE(trovati.first().startsWith(QString::fromUtf8(caso.difetto))) << trovati.join('\n').toStdString();
    }

    // an amount wider than its field cannot pass: the tail keeps the whole
    // total and no longer agrees with the records
    RicevutaRiba enorme = ricevuta();
    // In cents this is 12345678901234, 14 digits against the 13 places of record 14, while the
    // 15-place total in the tail can hold it.
    enorme.importo = 123456789012.34;
    try {
        flusso.file({enorme});
        // Reached only if no exception is thrown. A try block is used instead of EXPECT_THROW
        // because the text of the error is checked as well.
        ADD_FAILURE() << "the file was built";
    } catch (const ErroreOperazione& errore) {
        EXPECT_TRUE(errore.message().startsWith("Il flusso Ri.Ba. non rispetta il tracciato standard CBI: nessun file scritto.\r"
                                                "record 9: posizioni 53-67 (totale importi): 345678901234 centesimi"))
            << errore.message().toStdString();
    }
    // the old decimal comma is the setting's, told beforehand, not refused
    EXPECT_NO_THROW(FlussoRiba(impostazioni(1, 0), cedente(), nsBanca(), QDate(2026, 3, 10)).file({ricevuta()}));
}

TEST(FlussoRibaTest, AFileIsWrittenWholeOrNotAtAll)
{
    QTemporaryDir cartella;
    const QString percorso = cartella.filePath("RIBA.TXT");
    QStringList records = FlussoRiba(impostazioni(3, 0), cedente(), nsBanca(), QDate(2026, 3, 10)).records({ricevuta()});
    // One record of 119 characters makes the content something other than whole 122-byte rows. The
    // call must throw before anything appears under the destination name.
    records[4].chop(1);
    EXPECT_THROW(FlussoRiba::scrivi(percorso, FlussoRiba::contenuto(records, false)), ErroreOperazione);
    EXPECT_FALSE(QFile::exists(percorso));
    // The folder "manca" does not exist, so this covers a failure to open the destination rather
    // than one caused by the content.
    EXPECT_THROW(FlussoRiba::scrivi(cartella.filePath("manca/RIBA.TXT"), QByteArray("x")), ErroreOperazione);
    EXPECT_TRUE(QDir(cartella.path()).entryList(QDir::Files).isEmpty()) << "no temporary file left either";
}

// The export of a saved query from the management window and from the
// command line.
class RibaTest : public ::testing::Test {
protected:
    testing_support::TestSession fixture;

    void SetUp() override
    {
        // No separator, CIN position or base-characters setting is stored, so the tests run on the
        // old defaults: amounts carry a comma and a CIN follows the sign. The medium name is set,
        // which keeps the time of day out of the header and lets two exports be compared byte by
        // byte.
        const std::pair<const char*, const char*> impostazioni[] = {
            {"FTE_RagSocCedente", "Demo Distribuzione S.r.l."}, {"FTE_IndirizzoCedente", "Via Roma 1"}, {"FTE_CapCedente", "40121"},
            {"FTE_CittaCedente", "Bologna"}, {"FTE_ProvinciaCedente", "BO"}, {"FTE_PICedente", "01234560019"},
            {"RIBA_CodiceSIACliente", "A1234"}, {"RIBA_NomeSupporto", "DISTINTA PROVA"}};
        for (const auto& [nome, testo] : impostazioni)
            exec(QStringLiteral("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), '%1', '%2')")
                     .arg(QString::fromLatin1(nome), QString::fromLatin1(testo)));
        exec("INSERT INTO BANCHE (CODICE, DESCRIZIONE, CODICEBANCAABI, CODICESPORTELLOCAB, CODICECIN, NSNUMCONTOCORRENTE, NSBANCA) "
             "VALUES (1, 'Banca Uno', '03069', '09606', 'X', '000012345678', 1)");
        // The three customers differ in the identifier they have: a VAT number, a foreign VAT
        // number, or a tax code. Together they cover each source for the identifier field of
        // record 30.
        exec("INSERT INTO CLIENTI (CODICE, RAGSOC, INDIRIZZO, CAP, CITTA, PROVINCIA, PI) VALUES ('0001', 'Rossi', 'Via A', '40100', "
             "'Bologna', 'BO', '01234567890')");
        exec("INSERT INTO CLIENTI (CODICE, RAGSOC, PIESTERA) VALUES ('0002', 'Bianchi', 'DE123456789')");
        exec("INSERT INTO CLIENTI (CODICE, RAGSOC, CF) VALUES ('0003', 'Verdi', 'VRDGPP80A01A944X')");
        // Five due dates that make three receipts. Number 2 stands for a group (-1) and carries
        // the sum of 3 and 4, which point to it with code 2 and are marked as merged: 300 = 100 +
        // 200. Number 1 has a four-digit ABI, which raises a warning and not a blocking finding.
        scadenza(1, "0001", "10", 1234.56, "3069", 0, 0, "NULL");
        scadenza(2, "0002", "11+", 300, "03069", -1, 0, "'Altri doc: 12 e 13'");
        scadenza(3, "0002", "12", 100, "03069", 2, 1, "NULL");
        scadenza(4, "0002", "13", 200, "03069", 2, 1, "NULL");
        scadenza(5, "0003", "14", 10, "03069", 0, 0, "NULL");
        exec("INSERT INTO INTSCAC (ID, TITOLO, TIPOREPORT, ORDINAMENTO, SELEZIONE, SELEZIONE1, CODICENSBANCA) VALUES (1, 'Ri.Ba.', 1, 3, "
             "4, 2, 1)");
        // Restarted once the rows are in place, so that what the forms read through the session's
        // transaction begins after them.
        fixture.session().IBTransaction1().restart();
    }

    void exec(const QString& sql) { testing_support::exec(fixture.archive().database(), sql); }
    QString value(const QString& sql) { return testing_support::value(fixture.archive().database(), sql); }

    // The note goes into the statement as raw SQL, so the caller passes either NULL or a text with
    // its own quotes; the other texts are quoted by the template. The arg() calls fill the lowest
    // remaining marker, so their order must follow %1 to %8.
    void scadenza(int chiave, const char* cliente, const char* documento, double importo, const char* abi, int intRagg, int raggruppato,
                  const char* note)
    {
        exec(QStringLiteral("INSERT INTO SCADCLI (CODICEINTERNO, DATADOCUMENTO, NUMERODOCUMENTO, CODICEPERSONA, NUMERORATA, "
                            "DATASCADENZA, IMPORTORATA, TIPODOC, CODICEBANCAABI, CODICESPORTELLOCAB, NCONTOCORRENTE, "
                            "DESCRIZIONEBANCA, CODICENSBANCA, CODICEINTRAGGRUPP, RAGGRUPPATO, NOTE) VALUES (%1, '2026-02-01', '%2', "
                            "'%3', 1, '2026-04-30', %4, 0, '%5', '01234', 'CC1', 'Banca cliente', 1, %6, %7, %8)")
                 .arg(chiave)
                 .arg(QString::fromLatin1(documento), QString::fromLatin1(cliente))
                 .arg(importo)
                 .arg(QString::fromLatin1(abi))
                 .arg(intRagg)
                 .arg(raggruppato)
                 .arg(QString::fromLatin1(note)));
    }

    // "Espor&ta" of query 1; the findings window answered by `ok`.
    void esporta(TIntScadForm& form, bool ok, const std::function<void(TExpRibaForm&)>& anteprima)
    {
        form.aggiorna();
        ASSERT_TRUE(form.GridInterrogazioni->posiziona("ID", 1));
        fixture.messages().answerYes();
        testing_support::quandoAperta<TSegnalazioniScadForm>([=](TSegnalazioniScadForm& finestra) {
            // the preview is awaited only when the export goes on: a watcher
            // left waiting would act on the next test's preview
            const bool prosegue = ok && finestra.BtnOk->isVisible();
            if (prosegue && anteprima)
                testing_support::quandoAperta<TExpRibaForm>(anteprima);
            if (prosegue)
                finestra.BtnOk->click();
            else
                finestra.BtnChiudi->isVisible() ? finestra.BtnChiudi->click() : finestra.BtnCancel->click();
        });
        form.esporta();
    }

    // "Espor&ta" of query 1 in a window of its own, the findings window
    // read and answered (OK when it offers it), the file exported to
    // `file`: what the findings window listed and said.
    struct Esportazione {
        QStringList celle;
        QString messaggio;
        bool bloccata = false;
    };
    // Unlike esporta(), this creates the form itself and returns what the findings window showed.
    // The caller needs no handler: without a blocking finding the file is exported to the given
    // path, with one the window is closed and nothing follows.
    Esportazione esportaLeggendoSegnalazioni(const QString& file)
    {
        Esportazione esito;
        TIntScadForm form(fixture.session(), false, 0);
        form.aggiorna();
        EXPECT_TRUE(form.GridInterrogazioni->posiziona("ID", 1));
        fixture.messages().answerYes();
        // Captures by reference are sound here because the handler runs inside form.esporta()
        // below, while `esito` and `file` are still alive.
        testing_support::quandoAperta<TSegnalazioniScadForm>([&](TSegnalazioniScadForm& finestra) {
            for (int r = 0; r < finestra.Griglia->rowCount(); ++r)
                for (int c = 0; c < finestra.Griglia->columnCount(); ++c)
                    if (finestra.Griglia->item(r, c))
                        esito.celle << finestra.Griglia->item(r, c)->text();
            esito.messaggio = finestra.LabelMessaggio->text();
            esito.bloccata = finestra.BtnChiudi->isVisible();
            // Leaves before a preview handler is registered, because no preview will open to use
            // it up.
            if (esito.bloccata) {
                finestra.BtnChiudi->click();
                return;
            }
            // Must come before the click on OK, which is what leads to the preview.
            testing_support::quandoAperta<TExpRibaForm>([&](TExpRibaForm& anteprima) {
                anteprima.EditFile->setText(file);
                anteprima.BtnEsporta->click();
            });
            finestra.BtnOk->click();
        });
        form.esporta();
        form.close();
        return esito;
    }
};

TEST_F(RibaTest, TheWindowExportsEachReceiptOnceAndMarksThemIssued)
{
    QTemporaryDir cartella;
    const QString file = cartella.filePath("RIBA.TXT");
    TIntScadForm form(fixture.session(), false, 0);
    QStringList records;
    esporta(form, true, [&](TExpRibaForm& anteprima) {
        // Copied while the preview is open, for comparison with the file after the window is gone.
        records = anteprima.records();
        anteprima.EditFile->setText(file);
        anteprima.CheckSegnaEmessa->setChecked(true);
        anteprima.BtnEsporta->click();
    });
    // Three receipts of seven records plus header and tail make 23. The second receipt starts at
    // index 8 and the third at 15, so records 10 and 17 are their records 30, and 12 is the
    // second's record 50.
    ASSERT_EQ(records.size(), 23) << "receipts 1, 2 (grouped) and 5; the merged rows are left out";
    EXPECT_EQ(records[1].mid(70, 5), "03069") << "the 4-digit ABI corrected (after the own bank's CIN)";
    EXPECT_TRUE(records[12].startsWith(" 500000002FATTURA 11+ DEL 01/02/2026 Altri doc: 12 e 13"));
    EXPECT_EQ(records[10].mid(70, 16), "DE123456789     ") << "the foreign VAT number without a VAT number";
    EXPECT_EQ(records[17].mid(70, 16), "VRDGPP80A01A944X") << "then the tax code";
    QFile scritto(file);
    ASSERT_TRUE(scritto.open(QIODevice::ReadOnly));
    EXPECT_EQ(scritto.readAll(), FlussoRiba::contenuto(records, false));
    EXPECT_EQ(fixture.messages().texts(Kind::Information), QStringList{"Esportazione file terminata"});
    // The merged rows 3 and 4 stay unmarked; only the grouped row 2 that represents them is set as
    // issued.
    EXPECT_EQ(value("SELECT LIST(CODICEINTERNO) FROM (SELECT CODICEINTERNO FROM SCADCLI WHERE EMESSARICHIESTAPAGAMENTO = 1 ORDER BY 1)"),
              "1,2,5");
    // The export's working rows must be gone once it ends.
    EXPECT_EQ(value("SELECT COUNT(*) FROM EDITASCA"), "0");
    EXPECT_EQ(value("SELECT TESTO FROM TABX WHERE NOME = 'PercorsoExportRIBA'"), cartella.path());

    // a second export to the same file asks before overwriting
    const QByteArray prima = FlussoRiba::contenuto(records, false);
    // Drops the messages of the first export, so that the question found below can only come from
    // the second.
    fixture.messages().clear();
    esporta(form, true, [&](TExpRibaForm& anteprima) {
        anteprima.EditFile->setText(file);
        // Queued here, after the earlier yes has served its purpose, so that the no goes to the
        // overwrite question. After the refusal the preview has to be closed by its own button for
        // the export call to return.
        fixture.messages().answerNo();
        anteprima.BtnEsporta->click();
        anteprima.BtnChiudi->click();
    });
    EXPECT_TRUE(fixture.messages().texts(Kind::Question).contains("Attenzione: il file di destinazione è già esistente.\rSovrascrivere il file?"));
    // The file was already read to its end, so it must be rewound before its bytes are compared
    // again.
    scritto.seek(0);
    EXPECT_EQ(scritto.readAll(), prima);
    form.close();
}

TEST_F(RibaTest, ABlockingFindingWritesNothing)
{
    // Two digits are a blocking finding, whereas the four digits of receipt 1 are corrected after
    // a warning. One bad receipt stops the whole export, including the two others.
    exec("UPDATE SCADCLI SET CODICEBANCAABI = '12' WHERE CODICEINTERNO = 5");
    TIntScadForm form(fixture.session(), false, 0);
    bool anteprima = false;
    esporta(form, true, [&](TExpRibaForm& finestra) {
        anteprima = true;
        finestra.close();
    });
    // The handler would have set this flag and closed the preview; it stays false because the
    // export ends at the findings window.
    EXPECT_FALSE(anteprima);
    EXPECT_EQ(value("SELECT COUNT(*) FROM EDITASCA"), "0");
    EXPECT_EQ(value("SELECT COUNT(*) FROM SCADCLI WHERE EMESSARICHIESTAPAGAMENTO = 1"), "0");
    form.close();
}

// A receipt already collected (paid, or posted as collected) is a blocking
// finding; an unpaid one goes to the bank again after a warning. Through
// the window and the command line.
TEST_F(RibaTest, ACollectedReceiptNeverGoesToTheBankAndAnUnpaidOneIsToldFirst)
{
    struct Caso {
        const char* stato;        // SQL assignments on receipt 5 (or the grouped 2)
        int chiave;
        const char* segnalazione;
        bool bloccante;
    };
    // Paid states 1 and 3 give the same blocking text, and a posted collection adds its
    // registration number, here 77. State 2 is unpaid and only warns, with a different text if the
    // unpaid item was posted. That case uses receipt 2, so a grouped row is covered too.
    const Caso casi[] = {
        {"PAGATO = 1", 5, "Scadenza del 30/04/2026 già incassata: non può essere inviata alla banca", true},
        {"PAGATO = 3", 5, "Scadenza del 30/04/2026 già incassata: non può essere inviata alla banca", true},
        {"CONTABILIZZATO = 1, ID_CONTABILIZZATO = 77", 5,
         "Scadenza del 30/04/2026 già contabilizzata come incassata (registrazione cod. int. 77): non può essere inviata alla banca", true},
        {"PAGATO = 2, CONTABILIZZATO_INS = 1", 2, "Scadenza del 30/04/2026 con insoluto contabilizzato: viene presentata di nuovo alla banca",
         false},
        {"PAGATO = 2", 5, "Scadenza del 30/04/2026 insoluta: viene presentata di nuovo alla banca", false},
    };
    // Clears every row before applying a state, so that a case does not inherit the previous
    // one's. The database is a parameter because the same states are set in the test archive and
    // then in its copy.
    const auto impostaStato = [&](db::Database& archivio, const Caso& caso) {
        testing_support::exec(archivio, "UPDATE SCADCLI SET PAGATO = 0, CONTABILIZZATO = 0, ID_CONTABILIZZATO = NULL, "
                                        "CONTABILIZZATO_INS = 0, EMESSARICHIESTAPAGAMENTO = 0");
        testing_support::exec(archivio, QStringLiteral("UPDATE SCADCLI SET %1 WHERE CODICEINTERNO = %2")
                                            .arg(QString::fromUtf8(caso.stato))
                                            .arg(caso.chiave));
    };
    QTemporaryDir cartella;
    // the window: the findings name the due date, and a blocking one writes
    // nothing
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.stato);
        impostaStato(fixture.archive().database(), caso);
        fixture.session().IBTransaction1().restart();
        // The distance of `caso` from the start of the array is its index, which works because the
        // loop variable is a reference. Each case gets its own file name, so no overwrite question
        // arises and a file left by one case cannot satisfy another.
        const QString file = cartella.filePath(QStringLiteral("RIBA%1.TXT").arg(&caso - casi));
        const Esportazione esito = esportaLeggendoSegnalazioni(file);
        const QStringList& trovate = esito.celle;
        const bool chiudi = esito.bloccata;
        EXPECT_TRUE(trovate.contains(QString::fromUtf8(caso.segnalazione))) << trovate.join(" | ").toStdString();
        EXPECT_EQ(chiudi, caso.bloccante);
        EXPECT_EQ(QFile::exists(file), !caso.bloccante);
    }

    // the command line: a blocking error and no file, or the warning and
    // the file
    const testing_support::ComandoSuCopia copia(fixture);
    ASSERT_TRUE(copia.copiata());
    db::Database archivio;
    db::ConnectionParams parametri;
    parametri.name = copia.archivio();
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.stato);
        archivio.connect(parametri);
        impostaStato(archivio, caso);
        // Disconnected before the command starts, so the new state is in the archive and this
        // connection is not open while the program uses it.
        archivio.disconnect();
        const QString cli = cartella.filePath(QStringLiteral("CLI%1.TXT").arg(&caso - casi));
        // Receipt 1 still has its four-digit ABI in every case. Without --correggi-abi that
        // warning alone would stop the command, and the cases that only warn could not end with
        // status 0.
        const auto esito = copia.vartem({"riba", "esporta", "--interrogazione", "1", "--file", cli, "--correggi-abi"});
        EXPECT_EQ(esito.stato, caso.bloccante ? 1 : 0) << esito.errori.toStdString();
        // The suffix is required for blocking findings; for warnings the text alone is looked for.
        EXPECT_TRUE(esito.errori.contains(QString::fromUtf8(caso.segnalazione) + (caso.bloccante ? " (BLOCCANTE)" : "")))
            << esito.errori.toStdString();
        EXPECT_EQ(QFile::exists(cli), !caso.bloccante);
    }
}

TEST_F(RibaTest, TheCommandLineWritesTheSameBytesAsTheWindow)
{
    QTemporaryDir cartella;
    {
        TIntScadForm form(fixture.session(), false, 0);
        esporta(form, true, [&](TExpRibaForm& anteprima) {
            anteprima.EditFile->setText(cartella.filePath("FINESTRA.TXT"));
            anteprima.BtnEsporta->click();
        });
        form.close();
    }
    // The copy is made after the window's export, which did not mark the receipts as issued, so
    // both exports start from the same due dates.
    const testing_support::ComandoSuCopia copia(fixture);
    ASSERT_TRUE(copia.copiata());
    auto vartem = [&](const QStringList& argomenti) {
        const auto esito = copia.vartem(QStringList{"riba", "esporta"} + argomenti);
        return std::make_pair(esito.stato, esito.errori);
    };
    // The window was given no date, so the command line receives today's explicitly: the date is
    // written in the header and in record 14 and must match for the bytes to be equal.
    const QString oggi = QDate::currentDate().toString("dd/MM/yyyy");
    const QString cli = cartella.filePath("CLI.TXT");
    const auto avvisi = vartem({"--interrogazione", "1", "--file", cli, "--data", oggi});
    EXPECT_EQ(avvisi.first, 1) << "a warning stops without --correggi-abi";
    EXPECT_TRUE(avvisi.second.contains("Codice ABI \"3069\" incompleto")) << avvisi.second.toStdString();
    EXPECT_FALSE(QFile::exists(cli));
    const auto scritto = vartem({"--interrogazione", "1", "--file", cli, "--data", oggi, "--correggi-abi"});
    ASSERT_EQ(scritto.first, 0) << scritto.second.toStdString();
    QFile finestra(cartella.filePath("FINESTRA.TXT"));
    QFile riga(cli);
    ASSERT_TRUE(finestra.open(QIODevice::ReadOnly));
    ASSERT_TRUE(riga.open(QIODevice::ReadOnly));
    EXPECT_EQ(riga.readAll(), finestra.readAll());
    // The file from the previous run is still there and the ABI warning is already dealt with by
    // the option, which leaves the existing file as the reason for status 1.
    EXPECT_EQ(vartem({"--interrogazione", "1", "--file", cli, "--correggi-abi"}).first, 1) << "not overwritten without --sovrascrivi";
    // Chooses receipts by key instead of through a saved query, so the bank must be given too. The
    // keys are listed as 5,1 to show that the order of the list decides the order in the file.
    const auto elenco = vartem({"--ns-banca", "1", "--scadenze", "5,1", "--file", cartella.filePath("ELENCO.TXT"), "--data", "10/03/2026",
                                "--correggi-abi", "--segna-emesse"});
    ASSERT_EQ(elenco.first, 0) << elenco.second.toStdString();
    QFile file(cartella.filePath("ELENCO.TXT"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray byte = file.readAll();
    // Two receipts give 2 * 7 + 2 = 16 rows. The amount of the first one is in the second row, at
    // offset 33, and has the comma of the default separator.
    EXPECT_EQ(byte.size(), 16 * 122);
    EXPECT_EQ(byte.mid(122 + 33, 13), "0000000010,00") << "receipt 5 first, as listed";
    db::Database archivio;
    db::ConnectionParams parametri;
    parametri.name = copia.archivio();
    archivio.connect(parametri);
    // Read from the copy, where the command worked. The keys are sorted by the query, so "1,5"
    // says nothing about the order of export.
    EXPECT_EQ(testing_support::value(archivio, "SELECT LIST(CODICEINTERNO) FROM (SELECT CODICEINTERNO FROM SCADCLI WHERE "
                                               "EMESSARICHIESTAPAGAMENTO = 1 ORDER BY 1)"),
              "1,5");
}

TEST_F(RibaTest, AFileStreamedWhileReadingHasTheBytesOfTheBuiltOneAndAFailureLeavesNoFile)
{
    // more receipts than fit in one block of the streamed file
    constexpr int kSessione = 77;
    db::Transaction riempimento(fixture.archive().database());
    riempimento.start();
    db::Query::executeImmediate(riempimento, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 12000) DO BEGIN "
                        "INSERT INTO EDITASCA (CODICESESSIONE, NRIGA, CODICEINTERNO, DATADOCUMENTO, NUMERODOCUMENTO, CODICEPERSONA, "
                        "NUMERORATA, DATASCADENZA, IMPORTORATA, TIPODOC, CODICEBANCAABI, CODICESPORTELLOCAB, NCONTOCORRENTE, "
                        "CODICEINTRAGGRUPP, NOTE) VALUES (%1, 12000 - :I, :I + 100, '2026-02-01', :I, IIF(MOD(:I, 3) = 0, '0001', "
                        "'0003'), 1, '2026-04-30', 10 + MOD(:I, 97), 0, '03069', '01234', 'CC' || :I, IIF(MOD(:I, 10) = 1, 5, 0), "
                        "IIF(MOD(:I, 7) = 0, 'Città ' || :I, NULL)); I = I + 1; END END")
             .arg(kSessione));
    // Committed, and the session's transaction restarted, before the session reads the rows.
    riempimento.commit();
    fixture.session().IBTransaction1().restart();
    TTabXForm& sessione = fixture.session();
    const std::vector<RicevutaRiba> ricevute = FlussoRiba::leggiRicevute(sessione, kSessione);
    ASSERT_EQ(ricevute.size(), 10800u) << "the rows merged into a group are left out";
    EXPECT_EQ(ricevute.front().chiave, 12099) << "in the session's order";
    QTemporaryDir cartella;
    const QString percorso = cartella.filePath("RIBA.TXT");
    const FlussoRiba flusso(impostazioni(2, 1), cedente(), nsBanca(), QDate(2026, 3, 10));
    // Reads the same session as leggiRicevute above, but as a source for the streaming export
    // instead of a vector of all receipts.
    LetturaRicevute lettura(sessione, kSessione);
    const ArrayOfInteger esportate = flusso.esporta(lettura, percorso);
    // The export returns the keys it wrote. They must match the built list and the separate key
    // query in content and in order.
    EXPECT_EQ(esportate, FlussoRiba::chiavi(ricevute));
    EXPECT_EQ(LetturaRicevute::chiavi(sessione, kSessione), esportate);
    QFile file(percorso);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray byte = file.readAll();
    // 10800 receipts make 75602 records, or 9223444 bytes, above the 8388608 required here.
    EXPECT_GT(byte.size(), 8 << 20);
    // Compared as a plain truth value, because EXPECT_EQ would print both arrays of over nine
    // million bytes on a mismatch.
    EXPECT_TRUE(byte == flusso.file(ricevute));

    // a two-character decimal separator widens the tail record: the check
    // fails after megabytes have gone to the disk, and no file is left
    ImpostazioniRiba separatoreLargo = impostazioni(2, 3);
    separatoreLargo.separatoreSpecificato = "::";
    // A second reader starts again from the first row; the other has been read through by the
    // successful export.
    LetturaRicevute seconda(sessione, kSessione);
    const QString fallito = cartella.filePath("FALLITO.TXT");
    EXPECT_THROW(FlussoRiba(separatoreLargo, cedente(), nsBanca(), QDate(2026, 3, 10)).esporta(seconda, fallito), ErroreOperazione);
    EXPECT_FALSE(QFile::exists(fallito));
    EXPECT_EQ(QDir(cartella.path()).entryList(QDir::Files), QStringList{"RIBA.TXT"}) << "no temporary file left either";
}

// An archive on the old defaults: the findings window names each setting
// that takes a field off the standard layout, and OK still exports.
TEST_F(RibaTest, SettingsOffTheStandardAreWarnedInTheFindingsAndTheOperatorMayGoOn)
{
    // Gives every receipt a complete ABI, so the short code is no longer a finding and the
    // warnings come from the settings.
    exec("UPDATE SCADCLI SET CODICEBANCAABI = '03069'");
    QTemporaryDir cartella;
    const QString file = cartella.filePath("RIBA.TXT");
    const Esportazione esito = esportaLeggendoSegnalazioni(file);
    const QStringList& celle = esito.celle;
    const QString& messaggio = esito.messaggio;
    EXPECT_TRUE(!esito.bloccata);
    EXPECT_TRUE(messaggio.startsWith("Con le impostazioni attuali alcuni campi del flusso non seguono il tracciato standard CBI"))
        << messaggio.toStdString();
    // Looks for a cell that starts with the given text, wherever it is in the grid; the rest of
    // the sentence is left free to change.
    auto nomina = [&](const char* inizio) {
        return std::any_of(celle.begin(), celle.end(), [&](const QString& c) { return c.startsWith(QString::fromUtf8(inizio)); });
    };
    EXPECT_TRUE(nomina("Impostazione RIBA_SeparatoreDecimali = 0:")) << celle.join('\n').toStdString();
    EXPECT_TRUE(nomina("Impostazione RIBA_PosCinRecord14 = 1:")) << celle.join('\n').toStdString();
    EXPECT_TRUE(QFile::exists(file)) << "the operator went on";
}
