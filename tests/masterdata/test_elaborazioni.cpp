#include <gtest/gtest.h>

#include <csignal>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include "company/verificapagine.h"
#include "db/database.h"
#include "db/query.h"
#include "db/transaction.h"
#include "framework/windows/kzrgrid.h"
#include "framework/windows/modellogriglia.h"
#include "masterdata/core/allargamentocodici.h"
#include "masterdata/core/datamodulevartem.h"
#include "masterdata/windows/elabcliforform.h"
#include "masterdata/windows/prospsccliform.h"
#include "schema/archiveschema.h"
#include "support/comandosucopia.h"
#include "support/testarchive.h"
#include "support/testsession.h"

using Kind = ScriptedMessageService::Kind;

namespace {

// Customer codes in several of the listed columns, two of them for
// suppliers or other settings that must stay as they are.
void riempiCodici(db::Database& archivio)
{
    for (const char* sql : {
             "INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('0012', 'Rossi')",
             "INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('0013', 'Bianchi')",
             "INSERT INTO SCADCLI (CODICEINTERNO, CODICEPERSONA, CODICEPERSONAALTERNATIVO, NUMERORATA, IMPORTORATA) VALUES (1, '0012', "
             "'0013', 1, 10)",
             "INSERT INTO CONTATT (CODICE, CLIFOR, CODICECLIFOR) VALUES (1, 'C', '0012')",
             "INSERT INTO CONTATT (CODICE, CLIFOR, CODICECLIFOR) VALUES (2, 'F', '0012')",
             "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (901, 'CliCorrispRapidi', '0013')",
             "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (902, 'AltraImpostazione', '0013')",
             "INSERT INTO INTSCAC (ID, TITOLO, CODICECLIFOR) VALUES (1, 'Rossi', '0012')",
         })
        testing_support::exec(archivio, QString::fromLatin1(sql));
}

// Flattens the codes into one string of five groups split by '|', so that a single comparison
// covers them. SCADCLI and INTSCAC are read by scalar subqueries: more than one row there is an
// engine error, and no row makes the whole concatenation null. The inner ORDER BY clauses give
// LIST a stable order. CODICE > 900 picks up the two TABX rows that riempiCodici writes as 901 and
// 902.
QString codici(db::Database& archivio)
{
    return testing_support::value(
        archivio, "SELECT (SELECT LIST(CODICE, ',') FROM (SELECT CODICE FROM CLIENTI ORDER BY CODICE)) || '|' || "
                  "(SELECT CODICEPERSONA || ',' || CODICEPERSONAALTERNATIVO FROM SCADCLI) || '|' || "
                  "(SELECT LIST(CODICECLIFOR, ',') FROM (SELECT CODICECLIFOR FROM CONTATT ORDER BY CODICE)) || '|' || "
                  "(SELECT LIST(TESTO, ',') FROM (SELECT TESTO FROM TABX WHERE CODICE > 900 ORDER BY CODICE)) || '|' || "
                  "(SELECT CODICECLIFOR FROM INTSCAC) FROM RDB$DATABASE");
}

const QString kCodiciOriginali = "0012,0013|0012,0013|0012,0012|0013,0013|0012";
// In the third and fourth groups only the first code grows. Contact 1 has CLIFOR 'C' and becomes
// 00012, while contact 2 is an 'F' and stays 0012; in the same way the CliCorrispRapidi text
// becomes 00013 and the AltraImpostazione text stays 0013.
const QString kCodiciAllargati = "00012,00013|00012,00013|00012,0012|00013,0013|00012";

} // namespace

TEST(AllargamentoCodiciTest, TheListHasItsSixtySixColumnsInOrder)
{
    const auto& voci = AllargamentoCodiciClienti::voci();
    // Asserted rather than expected, because the lines below index the list. Positions matter
    // beyond this test: the widening test finds ANAMAG and CLIENTI at the same indexes 0 and 4 of
    // the summary.
    ASSERT_EQ(voci.size(), 66u);
    EXPECT_STREQ(voci.front().tabella, "ANAMAG");
    EXPECT_STREQ(voci[4].tabella, "CLIENTI");
    EXPECT_STREQ(voci.back().tabella, "VEICOLI");
    // From 4 to 6 digits, 0012 becomes 000012. The length condition leaves codes of any other
    // length alone, so a second run of the same statement would find nothing left to pad.
    EXPECT_EQ(AllargamentoCodiciClienti::istruzioneAggiornamento(voci[4], 4, 6),
              "UPDATE CLIENTI A SET A.CODICE=LPAD(A.CODICE,6,'0') WHERE CHAR_LENGTH(A.CODICE)=4");
    const QString descrizione = AllargamentoCodiciClienti::descrizione();
    EXPECT_TRUE(descrizione.contains("- CONTATT.CODICECLIFOR (solo contatti di clienti (CLIFOR = 'C'))"));
    EXPECT_TRUE(descrizione.contains("Campi al momento non coinvolti dalla conversione:\n- PARTITECONT.CODICECLIENTE"));
}

class ElaborazioniTest : public ::testing::Test {
protected:
    testing_support::TestSession fixture;
    // Built on the session owned by fixture, so it is declared after it: members are destroyed in
    // reverse order and the module goes first.
    std::unique_ptr<TDataModuleVartem> dataModule;

    void SetUp() override
    {
        exec("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'ModoContabScad', '1')");
        // The row above is written through the archive's database, not through the session's own
        // transaction, which is restarted before the data module is created on it.
        fixture.session().IBTransaction1().restart();
        dataModule = std::make_unique<TDataModuleVartem>(fixture.session());
    }
    void exec(const QString& sql) { testing_support::exec(fixture.archive().database(), sql); }
    QString value(const QString& sql) { return testing_support::value(fixture.archive().database(), sql); }
};

TEST_F(ElaborazioniTest, WideningIsRefusedOrDoneEverywhereAtOnce)
{
    riempiCodici(fixture.archive().database());
    exec("INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('12345', 'Cinque cifre')");
    fixture.session().IBTransaction1().restart();
    TElabCliForForm finestra(*dataModule);
    EXPECT_EQ(finestra.SpinCifreOriginali->value(), 4) << "without CaratteriRiempimentoClienti";
    struct Caso {
        int da;
        int a;
        const char* avviso;
    };
    const Caso rifiuti[] = {
        {4, 4, "Elaborazione non consentita:\rIl valore di destinazione deve essere maggiore rispetto al numero di partenza"},
        {4, 5, "Elaborazione non consentita:\rNella tabella CLIENTI, campo CODICE, sono stati rilevati codici che non rispettano il "
               "numero di cifre originale impostato"},
    };
    for (const Caso& caso : rifiuti) {
        SCOPED_TRACE(caso.avviso);
        fixture.messages().clear();
        finestra.SpinCifreOriginali->setValue(caso.da);
        finestra.SpinCifreNuove->setValue(caso.a);
        finestra.BtnAggiuntaZero->click();
        EXPECT_EQ(fixture.messages().texts(Kind::Warning), QStringList{QString::fromUtf8(caso.avviso)});
        EXPECT_TRUE(fixture.messages().texts(Kind::Question).isEmpty());
        EXPECT_TRUE(finestra.isEnabled());
    }
    EXPECT_EQ(codici(fixture.archive().database()), "0012,0013,12345" + kCodiciOriginali.mid(9));

    exec("DELETE FROM CLIENTI WHERE CODICE = '12345'");
    fixture.messages().clear();
    fixture.messages().answerYes();
    finestra.BtnAggiuntaZero->click();
    EXPECT_EQ(fixture.messages().texts(Kind::Question), QStringList{"Avviare l'elaborazione?"});
    EXPECT_EQ(fixture.messages().texts(Kind::Information),
              QStringList{"Elaborazione completata: aggiornati 7 record in 20 campi (vedere il riepilogo)"});
    EXPECT_EQ(codici(fixture.archive().database()), kCodiciAllargati);
    const QStringList riepilogo = finestra.MemoRiepilogoCodici->toPlainText().split('\n');
    ASSERT_EQ(riepilogo.size(), 66);
    EXPECT_EQ(riepilogo[0], "- Tabella ANAMAG, campo CLIENTE : non presente nell'archivio, saltato");
    EXPECT_EQ(riepilogo[4], "- Tabella CLIENTI, campo CODICE : aggiornati 2 record");
    EXPECT_TRUE(riepilogo.contains("- Tabella CONTATT, campo CODICECLIFOR : aggiornati 1 record"));
    EXPECT_TRUE(riepilogo.contains("- Tabella TABX, campo TESTO : aggiornati 1 record"));
}

namespace {

// Runs the widening of the customer codes from 4 to 5 digits on the archive
// and kills it with SIGKILL when it reaches the entry `fermata` of its
// update phase, its transaction open.
void uccidiAllargamento(const QString& percorso, int fermata)
{
    QProcess programma;
    programma.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    programma.start(QDir(QCoreApplication::applicationDirPath()).filePath("test_allargamento_interrotto"),
                    {percorso, "4", "5", QString::number(fermata)});
    ASSERT_TRUE(programma.waitForStarted(10000));
    // Waits for a whole line, not just for some bytes. waitForReadyRead returns false when a
    // minute passes without output or the process ends, so the loop cannot hang on a child that
    // fails early; the comparison below then reports it.
    while (!programma.canReadLine() && programma.waitForReadyRead(60000)) {
    }
    ASSERT_EQ(programma.readLine().trimmed(), "A META");
    ::kill(static_cast<pid_t>(programma.processId()), SIGKILL);
    // SIGKILL cannot be caught, so the child gets no chance to roll back or close the archive, and
    // undoing its transaction is left to the engine. The wait gives the process time to be gone
    // before the caller opens the same file.
    programma.waitForFinished(10000);
}

} // namespace

TEST(AllargamentoInterrottoTest, AWideningKilledInTheMiddleLeavesEveryOldCode)
{
    QTemporaryDir cartella;
    const QString percorso = cartella.filePath("archivio.fdb");
    {
        // The inner block ends the life of this Database object before the child process is
        // started on the same file.
        db::Database archivio;
        schema::createArchive(archivio, percorso);
        riempiCodici(archivio);
    }
    // CLIENTI is at index 4 of the list, so both stops come when its codes have already been
    // rewritten inside the open transaction. The second round starts from the file as the first
    // kill and the checks after it left it.
    for (int fermata : {10, 55}) {
        SCOPED_TRACE(fermata);
        uccidiAllargamento(percorso, fermata);
        testing_support::validaArchivio(percorso);
        db::Database archivio;
        db::ConnectionParams parametri;
        parametri.name = percorso;
        archivio.connect(parametri);
        EXPECT_EQ(codici(archivio), kCodiciOriginali) << "the codes of the columns done before the kill are back too";
        // The one instalment must still join to customer 0012: a half-done widening would leave
        // 0012 on one side and 00012 on the other, and the count would be 0.
        EXPECT_EQ(testing_support::value(archivio, "SELECT COUNT(*) FROM SCADCLI S JOIN CLIENTI C ON C.CODICE = S.CODICEPERSONA"), "1");
    }
}

// With thousands of rows the engine writes, before the kill, pages of older
// record versions that the pointer pages of their tables do not list yet
// (careful write: a page goes to disk before the pages that name it, and
// the pointer page had not followed). The data are whole; the engine's own
// validation reports those pages and puts them back in their pointer page.
TEST(AllargamentoInterrottoTest, TheEngineReportsAndMendsThePagesAKilledWideningOfManyRowsLeaves)
{
    QTemporaryDir cartella;
    const QString percorso = cartella.filePath("archivio.fdb");
    {
        db::Database archivio;
        schema::createArchive(archivio, percorso);
        db::Transaction righe(archivio);
        // The block writes 9000 customers, 0001 to 9000, and two instalments for each. The second
        // instalment takes :I + 100000 as its key, so its range, 100001 to 109000, cannot meet the
        // first one, 1 to 9000.
        righe.start();
        // variables of the block, not parameters: run as they stand
        db::Query::executeImmediate(righe, "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 9000) DO BEGIN "
                                        "INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES (LPAD(:I, 4, '0'), 'Cliente ' || :I); "
                                        "INSERT INTO SCADCLI (CODICEINTERNO, CODICEPERSONA, CODICEPERSONAALTERNATIVO, NUMERORATA, "
                                        "IMPORTORATA) VALUES (:I, LPAD(:I, 4, '0'), LPAD(:I, 4, '0'), 1, 10); "
                                        "INSERT INTO SCADCLI (CODICEINTERNO, CODICEPERSONA, CODICEPERSONAALTERNATIVO, NUMERORATA, "
                                        "IMPORTORATA) VALUES (:I + 100000, LPAD(:I, 4, '0'), LPAD(:I, 4, '0'), 2, 10); "
                                        "I = I + 1; END END");
        righe.commit();
    }
    // Stopping at 64, near the end of the 66 entries, leaves as many rewritten rows as possible
    // behind in the uncommitted transaction.
    uccidiAllargamento(percorso, 64);
    db::ConnectionParams parametri;
    parametri.name = percorso;
    // With false the check reports the pages and leaves them as they are; with true, further down,
    // it has them mended. The reporting call has to come first, or there would be nothing left to
    // report.
    const EsitoVerificaPagine lasciate = VerificaPagine::esegui(parametri, false);
    ASSERT_EQ(lasciate.errori.size(), 1u) << "the engine's check sees the archive as the kill left it";
    EXPECT_EQ(lasciate.errori[0].controllo, "Pagine dell'archivio");
    EXPECT_EQ(lasciate.errori[0].riga, "pagine puntatori");
    // Only the ending is compared, since the number of pages depends on what had reached the disk
    // when the process was killed.
    EXPECT_TRUE(lasciate.errori[0].dettaglio.endsWith(" errori")) << lasciate.errori[0].dettaglio.toStdString();

    EXPECT_TRUE(VerificaPagine::esegui(parametri, true).errori.empty()) << "mended by the engine";
    testing_support::validaArchivio(percorso);
    db::Database archivio;
    archivio.connect(parametri);
    // Counting the four-character codes proves two things at once: no customer was lost and none
    // kept a widened code. The join below gives 18000, that is 9000 customers by two instalments,
    // only if both instalment columns still match.
    EXPECT_EQ(testing_support::value(archivio, "SELECT COUNT(*) FROM CLIENTI WHERE CHAR_LENGTH(CODICE) = 4"), "9000");
    EXPECT_EQ(testing_support::value(archivio, "SELECT COUNT(*) FROM SCADCLI S JOIN CLIENTI C ON C.CODICE = S.CODICEPERSONA "
                                               "AND C.CODICE = S.CODICEPERSONAALTERNATIVO"),
              "18000");
}

TEST_F(ElaborazioniTest, TheCounterAccountsAreImportedFromTheGoodLinesOnly)
{
    for (const char* sql : {"INSERT INTO FORNITO (CODICE, RAGSOC) VALUES ('000123', 'Alfa')",
                            "INSERT INTO FORNITO (CODICE, RAGSOC) VALUES ('000124', 'Beta')",
                            "INSERT INTO PCONTI (CODICE, MASTRO, CONTO, SOTTOCONTO, TIPO) VALUES ('25001000012', '25', '001', '000012', 3)",
                            "INSERT INTO PCONTI (CODICE, MASTRO, CONTO, SOTTOCONTO, TIPO) VALUES ('26001000013', '26', '001', '000013', 3)",
                            "INSERT INTO PCONTI (CODICE, MASTRO, CONTO, SOTTOCONTO, TIPO) VALUES ('27001000013', '27', '001', '000013', 3)"})
        exec(QString::fromLatin1(sql));
    QTemporaryDir cartella;
    const QString file = cartella.filePath("contropartite.csv");
    auto scrivi = [&](const QByteArray& contenuto) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(contenuto);
    };
    scrivi("FORNITORE;CONTO;NOTE\r\n"
           "xx000123;00100012;altro\r\n"
           ";00100012\r\n"
           "xx0001;00100012\r\n"
           "xx999999;00100012\r\n"
           "xx000124;001\r\n"
           "xx000124;0010001\r\n"
           "xx000124;00100013\r\n"
           "xx000124;00100099\r\n");
    const QStringList attese = {"Riga 3: Codice fornitore mancante",
                                "Riga 4: Codice fornitore non completo (0001)",
                                "Riga 5: Fornitore non trovato (999999)",
                                "Riga 6: Conto non completo (001)",
                                "Riga 7: Conto non valido (0010001)",
                                "Riga 8: Conto presente con più mastri (00100013)",
                                "Riga 9: Conto non trovato (00100099)"};
    TElabCliForForm finestra(*dataModule);
    finestra.EditFile->setText(file);
    // refusing to write the good lines alone keeps everything as it was
    fixture.messages().answerYes();
    fixture.messages().answerNo();
    finestra.BtnAcquisisci->click();
    EXPECT_EQ(finestra.MemoRiepilogoContropartite->toPlainText().split('\n'), attese);
    EXPECT_EQ(value("SELECT COUNT(*) FROM FORNITO WHERE CONTROPARTITAABITUALE IS NOT NULL"), "0");
    fixture.messages().answerYes();
    fixture.messages().answerYes();
    finestra.BtnAcquisisci->click();
    EXPECT_EQ(value("SELECT LIST(CODICE || '=' || CONTROPARTITAABITUALE) FROM FORNITO WHERE CONTROPARTITAABITUALE IS NOT NULL"),
              "000123=25001000012");
    EXPECT_EQ(fixture.messages().texts(Kind::Information),
              QStringList{"Elaborazione completata: contropartita scritta per 1 fornitori su 8 righe"});

    struct Caso {
        QByteArray contenuto;
        QString riepilogo;
        QString esito;
    };
    const Caso altri[] = {
        {"FORNITORE;CONTO\n", "", "Elaborazione completata: contropartita scritta per 0 fornitori su 0 righe"},
        {QByteArray("FORNITORE;CONTO\n\x01\x02\x00\x03;\x00\x00\n", 24), "Riga 2: contenuto non di testo",
         "Elaborazione completata: contropartita scritta per 0 fornitori su 1 righe"},
    };
    for (const Caso& caso : altri) {
        fixture.messages().clear();
        scrivi(caso.contenuto);
        fixture.messages().answerYes();
        finestra.BtnAcquisisci->click();
        EXPECT_EQ(finestra.MemoRiepilogoContropartite->toPlainText(), caso.riepilogo);
        EXPECT_EQ(fixture.messages().texts(Kind::Information), QStringList{caso.esito});
    }
    fixture.messages().clear();
    finestra.EditFile->setText(cartella.filePath("manca.csv"));
    finestra.BtnAcquisisci->click();
    EXPECT_EQ(fixture.messages().texts(Kind::Warning), QStringList{"File da acquisire non esistente"});
}

TEST_F(ElaborazioniTest, BanksAreLinkedFromAbiAndCab)
{
    exec("INSERT INTO BANCHE (CODICE, DESCRIZIONE, CODICEBANCAABI, CODICESPORTELLOCAB) VALUES (7, 'Banca dell''Emilia', '05387', '12900')");
    exec("INSERT INTO CLIENTI (CODICE, RAGSOC, CODICEBANCAABI, CODICESPORTELLOCAB) VALUES ('0001', 'Rossi', '05387', '12900')");
    exec("INSERT INTO CLIENTI (CODICE, RAGSOC, CODICEBANCAABI, CODICESPORTELLOCAB, CODICEBANCA, DESCRIZIONEBANCA) VALUES ('0002', "
         "'Verdi', '01234', '11111', 3, 'Vecchia')");
    TElabCliForForm finestra(*dataModule);
    finestra.BtnBancheClienti->click();
    EXPECT_TRUE(fixture.messages().texts(Kind::Warning).isEmpty());
    EXPECT_EQ(fixture.messages().texts(Kind::Information),
              QStringList{"Elaborazione completata: banca d'appoggio agganciata per 1 clienti su 2"});
    EXPECT_EQ(value("SELECT LIST(CODICE || '=' || CODICEBANCA || ':' || DESCRIZIONEBANCA) FROM (SELECT * FROM CLIENTI ORDER BY CODICE)"),
              "0001=7:Banca dell´Emilia,0002=3:Vecchia");
}

TEST_F(ElaborazioniTest, TheDiscountSummaryListsTheDiscountListsOfEachCustomersBand)
{
    for (const char* sql : {
             "INSERT INTO FASCESC (ID) VALUES (1)", "INSERT INTO FASCESC (ID) VALUES (2)",
             "INSERT INTO FASCESCDT (ID, IDFASCIA, IDLISTINO) VALUES (1, 1, 10)", "INSERT INTO FASCESCDT (ID, IDFASCIA, IDLISTINO) VALUES (2, 1, 11)",
             "INSERT INTO FASCESCDT (ID, IDFASCIA, IDLISTINO) VALUES (3, 2, 12)",
             "INSERT INTO LISTSC (ID, TIPO, CAMPOSEL1) VALUES (10, 'S', 'MARCA')", "INSERT INTO LISTSC (ID, TIPO, CAMPOSEL1) VALUES (11, 'S', 'GRUPPO')",
             "INSERT INTO LISTSC (ID, TIPO, CAMPOSEL1) VALUES (12, 'P', 'PREZZI')",
             "INSERT INTO LISTSCDTSCO (ID, IDLISTSC, VALORESEL1, DESCRIZIONE, SCONTO1) VALUES (1, 10, 'ACME', 'Sconto Acme', 10)",
             "INSERT INTO LISTSCDTSCO (ID, IDLISTSC, VALORESEL1, DESCRIZIONE, SCONTO1) VALUES (2, 11, 'VITI', 'Sconto viti', 5.5)",
             "INSERT INTO LISTSCDTSCO (ID, IDLISTSC, VALORESEL1, DESCRIZIONE, SCONTO1) VALUES (3, 12, 'X', 'Prezzi', 1)",
             "INSERT INTO CLIENTI (CODICE, RAGSOC, TIPOPREZZO) VALUES ('0001', 'Zeta', 1)",
             "INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('0002', 'Alfa')",
             "INSERT INTO CLIENTI (CODICE, RAGSOC, TIPOPREZZO) VALUES ('0003', 'Beta', 2)",
             "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'FasciaDefault', '1')"})
        exec(QString::fromLatin1(sql));
    fixture.session().IBTransaction1().restart();
    // Collects columns 0, 1 and 3 of each grid row; column 2 is left out of the comparison.
    auto righe = [](TProspScCliForm& f) {
        QStringList elenco;
        const ModelloGriglia& m = f.Griglia->modello();
        for (int r = 0; r < m.rowCount(); ++r)
            elenco << m.testo(r, 0) + '|' + m.testo(r, 1) + '|' + m.testo(r, 3);
        return elenco;
    };
    {
        TProspScCliForm finestra(*dataModule);
        EXPECT_EQ(finestra.EditListiniEsclusi->text(), "1;125");
        finestra.BtnInterroga->click();
        // Zeta has band 1 and Alfa, with no band, falls back on FasciaDefault, also 1, so both get
        // lists 10 and 11. Beta has band 2, whose only list is of TIPO 'P', and does not appear.
        EXPECT_EQ(righe(finestra), (QStringList{"Alfa|GRUPPO VITI|5,50", "Alfa|MARCA ACME|10,00", "Zeta|GRUPPO VITI|5,50", "Zeta|MARCA ACME|10,00"}));
        finestra.EditCliente->setText("0001");
        // A trailing separator is accepted and adds no empty entry, unlike the empty entry between
        // two separators tried next. List 11 is excluded, which leaves Zeta with the MARCA line of
        // list 10.
        finestra.EditListiniEsclusi->setText("11;");
        finestra.BtnInterroga->click();
        EXPECT_EQ(righe(finestra), QStringList{"Zeta|MARCA ACME|10,00"});
        finestra.EditListiniEsclusi->setText("1;;125");
        finestra.BtnInterroga->click();
        // The exclusions are made valid again so that the next click gets as far as FasciaDefault.
        // That setting is checked even though the customer filter is still on 0001, who has a band
        // of his own.
        finestra.EditListiniEsclusi->setText("1;125");
        exec("UPDATE TABX SET TESTO = 'uno' WHERE NOME = 'FasciaDefault'");
        fixture.session().IBTransaction1().restart();
        finestra.BtnInterroga->click();
        EXPECT_EQ(fixture.messages().texts(Kind::Warning),
                  (QStringList{"Listini esclusi (impostazione \"ListiniEsclusiProspScCli\"): \"\" non è il numero di un listino; indicare i "
                               "numeri separati da \";\"",
                               "L'impostazione \"FasciaDefault\" deve essere il numero di una fascia di prezzo (valore attuale: \"uno\")"}));
        // The text of the exclusions must be found in TABX once the window is closed, which the
        // query after the block reads.
        finestra.close();
    }
    EXPECT_EQ(value("SELECT TESTO FROM TABX WHERE NOME = 'ListiniEsclusiProspScCli'"), "1;125");
}

TEST_F(ElaborazioniTest, TheSiteCountersSplitThePoolAroundTheLastCodeHandedOut)
{
    for (int i = 1; i <= 5; ++i)
        exec(QStringLiteral("INSERT INTO PS_CLIENTICODICI (ID, CODICE) VALUES (%1, 'W%1')").arg(i));
    exec("INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('W1', 'Dal sito')");
    exec("ALTER SEQUENCE PS_CLIENTICOUNTER RESTART WITH 3");
    TContaCodiciClientiSitoBrulandiForm finestra(*dataModule);
    // Of the five codes W1 is in use, two count as available and one as reusable, so one code
    // falls in neither figure. Deleting customer W1 raises the reusable ones to two and leaves the
    // available ones unchanged.
    EXPECT_EQ(finestra.LabelDisponibili->text() + "/" + finestra.LabelRiutilizzabili->text(), "2/1");
    exec("DELETE FROM CLIENTI WHERE CODICE = 'W1'");
    finestra.BtnAggiorna->click();
    EXPECT_EQ(finestra.LabelDisponibili->text() + "/" + finestra.LabelRiutilizzabili->text(), "2/2");
}

TEST_F(ElaborazioniTest, TheCommandLineRunsTheSameJobs)
{
    riempiCodici(fixture.archive().database());
    // The data module is released before the archive is copied, and from here on the test works on
    // the copy.
    dataModule.reset();
    const testing_support::ComandoSuCopia copia(fixture);
    ASSERT_TRUE(copia.copiata());
    // Without --si the command has no confirmation: it ends with state 1 and changes nothing. The
    // same command with --si then does the widening, from the 4 digits of the existing codes.
    const auto senzaConferma = copia.vartem({"elaborazioni", "allarga-codici", "--cifre", "5"});
    EXPECT_EQ(senzaConferma.stato, 1);
    EXPECT_TRUE(senzaConferma.errori.contains("nessun codice modificato")) << senzaConferma.errori.toStdString();
    const auto fatto = copia.vartem({"--si", "elaborazioni", "allarga-codici", "--cifre", "5"});
    ASSERT_EQ(fatto.stato, 0) << fatto.errori.toStdString();
    EXPECT_TRUE(fatto.uscita.contains("- Tabella SCADCLI, campo CODICEPERSONA : aggiornati 1 record"));
    db::Database archivio;
    db::ConnectionParams parametri;
    parametri.name = copia.archivio();
    archivio.connect(parametri);
    EXPECT_EQ(codici(archivio), kCodiciAllargati);
    // The connection is closed before the next command is run on the same copy.
    archivio.disconnect();
    EXPECT_EQ(copia.vartem({"elaborazioni", "allinea-banche", "clienti"}).stato, 1) << "no bank matches: nothing done";
}
