#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "db/query.h"
#include "db/transaction.h"
#include "support/testsession.h"

namespace {

struct Outcome {
    int status;
    QString out;
    QString err;
};

class CliTest : public ::testing::Test {
protected:
    // The child is pointed at this folder through VARTEM_CARTELLA_PROGRAMMA, so SetUp installs the
    // user database here. The folder goes away with the fixture.
    QTemporaryDir host;
    testing_support::TestArchive archive;

    void SetUp() override
    {
        testing_support::installTestUserDatabase(host.path());
        db::Transaction transaction(archive.database());
        // 0001 and 0009 are the highest codes of their tables, so the next ones proposed are 0002
        // for a customer and 0010 for a supplier.
        db::Query::exec(transaction, "INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('0001', 'Rossi S.r.l.')");
        db::Query::exec(transaction, "INSERT INTO FORNITO (CODICE, RAGSOC) VALUES ('0009', 'Bianchi')");
        // X is not a number: `codice nuovo cliente --range 1` has to read this range start and
        // fail on it.
        db::Query::exec(transaction, "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'InizioRangeClienti1', 'X')");
        // The two Mastro rows decide which master accounts are offered: 05001 for customers and
        // 06001 for suppliers. For this reason 05001 is refused when it is asked for suppliers.
        db::Query::exec(transaction, "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'Mastro1Cli', '05001')");
        db::Query::exec(transaction, "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'Mastro1For', '06001')");
        // Three instalments with the VAT on the first. The schedule tests get their dates and
        // amounts from this row, so changing it changes their expected output.
        db::Query::exec(transaction, "INSERT INTO PAGAMENT (CODICE, DESCRIZIONE, DECORRENZA, NUMERORATE, DIFFGGRATA1DADECORR, "
                                     "INTERVALLOMESITRARATE, IVASUPRIMARATA) VALUES (3, 'Ri.Ba.', 1, 3, 30, 1, 1)");
        transaction.commit();
        // An archive still held here would be refused to the child, as the test of the archive
        // held by another program shows.
        archive.database().disconnect();
    }

    Outcome vartem(const QStringList& arguments, const QList<std::pair<QString, QString>>& ambiente = {})
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("VARTEM_CARTELLA_PROGRAMMA", host.path());
        for (const auto& [nome, valore] : ambiente)
            environment.insert(nome, valore);
        process.setProcessEnvironment(environment);
        process.start(QCoreApplication::applicationDirPath() + "/vartem", arguments);
        process.waitForFinished(20000);
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }
};

} // namespace

TEST_F(CliTest, ProposesCodesAndReadsFields)
{
    const QStringList on{"--archivio", archive.path()};
    EXPECT_EQ(vartem(on + QStringList{"codice", "nuovo", "cliente"}).out, "0002\n");
    EXPECT_EQ(vartem(on + QStringList{"codice", "nuovo", "fornitore"}).out, "0010\n");
    EXPECT_EQ(vartem(on + QStringList{"campo", "cliente", "0001", "RAGSOC"}).out, "Rossi S.r.l.\n");
    EXPECT_EQ(vartem(on + QStringList{"campo", "cliente", "0001", "RAGSOC;DROP"}).status, 1);

    // The failure comes from the stored setting, not from the command line: the range start read
    // from the archive is X, and the message must quote it.
    const Outcome conversion = vartem(on + QStringList{"codice", "nuovo", "cliente", "--range", "1"});
    EXPECT_EQ(conversion.status, 1);
    EXPECT_TRUE(conversion.err.contains("'X' non è un valore intero valido")) << conversion.err.toStdString();
}

TEST_F(CliTest, ReportsAnArchiveThatCannotBeOpened)
{
    // Neither the folder manca nor the file exists. The message must name the path and the command
    // that creates an archive, and the attempt to open must not leave a new file behind.
    const Outcome run = vartem({"--archivio", host.filePath("manca/archivio.fdb"), "campo", "cliente", "0001", "RAGSOC"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "Errore: l'archivio " + host.filePath("manca/archivio.fdb") + " non esiste (per crearlo: vartem archivio crea "
                           + host.filePath("manca/archivio.fdb") + ")\n");
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(QFile::exists(host.filePath("manca/archivio.fdb")));
    const Outcome missing = vartem({"--archivio", host.filePath("nuovo.fdb"), "saldo", "05001000001"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_FALSE(QFile::exists(host.filePath("nuovo.fdb"))) << "only archivio crea makes archives";
    // without --archivio the user's parameter is named, and what it holds
    const Outcome senza = vartem({"saldo", "05001000001"});
    EXPECT_EQ(senza.status, 1);
    EXPECT_TRUE(senza.err.contains("Errore: archivio del parametro \"Archivio\" dell'utente 1: ")) << senza.err.toStdString();
    EXPECT_EQ(vartem({"--help"}).status, 0);
    EXPECT_EQ(vartem({"sconosciuto"}).status, 2);
}

TEST_F(CliTest, ShowsAndSetsModuleSettings)
{
    const QStringList on{"--archivio", archive.path()};
    EXPECT_EQ(vartem(on + QStringList{"impostazioni", "imposta", "CaratteriRiempimentoClienti", "6"}).status, 0);
    EXPECT_EQ(vartem(on + QStringList{"impostazioni", "imposta", "InizioRangeFornitori2", "100"}).status, 0);
    // The start of 100 was stored by the run before this one, so an end of 100 gives a range from
    // 100 to 100, which is refused. The order of these two commands matters.
    const Outcome refused = vartem(on + QStringList{"impostazioni", "imposta", "FineRangeFornitori2", "100"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "Errore: Range fornitori 2: Range da 100 a 100 non valido\n");
    EXPECT_EQ(vartem(on + QStringList{"impostazioni", "imposta", "Inesistente", "1"}).status, 1);
    EXPECT_EQ(vartem(on + QStringList{"impostazioni", "imposta", "CaratteriRiempimentoFornitori", "11"}).status, 1);
    // The check digits follow the SEPA rule of remainder 1 on division by 97, leaving out the
    // business code ZZZ. With 98 the remainder is 1, with 97 it is 0, so only the later DE98 form
    // is stored.
    const Outcome creditore = vartem(on + QStringList{"impostazioni", "imposta", "SDD_IdentificativoCreditore", "DE97ZZZ09999999999"});
    EXPECT_EQ(creditore.status, 1);
    EXPECT_EQ(creditore.err, "Errore: Identificativo creditore SEPA \"DE97ZZZ09999999999\": cifre di controllo errate\n");
    EXPECT_EQ(vartem(on + QStringList{"impostazioni", "imposta", "SDD_IdentificativoCreditore", "DE98ZZZ09999999999"}).status, 0);

    const QStringList lines = vartem(on + QStringList{"impostazioni", "mostra"}).out.split('\n', Qt::SkipEmptyParts);
    // One line for each setting, whether it has a value or not. A setting added to or removed from
    // the program changes this number.
    EXPECT_EQ(lines.size(), 48);
    EXPECT_TRUE(lines.contains("SDD_IdentificativoCreditore=DE98ZZZ09999999999"));
    EXPECT_EQ(lines.first(), "CaratteriRiempimentoClienti=6");
    EXPECT_TRUE(lines.contains("InizioRangeFornitori2=100"));
    // The refused end was not stored, and an unset setting is still listed, with nothing after the
    // equals sign.
    EXPECT_TRUE(lines.contains("FineRangeFornitori2="));
    // The filling width of 6 set at the start of the test now governs the proposal: 000002, where
    // the archive without that setting gives 0002.
    EXPECT_EQ(vartem(on + QStringList{"codice", "nuovo", "cliente"}).out, "000002\n");
}

TEST_F(CliTest, PrintsSchedulesAndBalances)
{
    const QStringList on{"--archivio", archive.path()};
    // The net 1220 - 220 = 1000 is split in three: 333,33 each and the odd cent on the first,
    // which also takes the VAT, 333,34 + 220 = 553,34. The due dates stay at the end of the month:
    // 28/02 does not pull the next one down to 28/03, it is 31/03 again.
    EXPECT_EQ(vartem(on + QStringList{"scadenze", "calcola", "--pagamento", "3", "--totale", "1220", "--iva", "220,00",
                                      "--data-documento", "31/01/2026", "--ns-banca", "1"}).out,
              "1;28/02/2026;553,34\n2;31/03/2026;333,33\n3;30/04/2026;333,33\n");
    const Outcome unknown = vartem(on + QStringList{"scadenze", "calcola", "--pagamento", "8", "--totale", "1", "--iva", "0",
                                                    "--data-documento", "31/01/2026"});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_EQ(unknown.err, "Pagamento 8 non riconosciuto\n");
    // A document date of 0 gives an empty schedule, where the unknown payment before it gives an
    // error text.
    EXPECT_EQ(vartem(on + QStringList{"scadenze", "calcola", "--pagamento", "3", "--totale", "1", "--iva", "0",
                                      "--data-documento", "0"}).out, "");
    EXPECT_EQ(vartem(on + QStringList{"saldo", "05001000001"}).out, "0,00\n");
}

TEST_F(CliTest, GeneratesSubAccountsInABatch)
{
    const QStringList on{"--archivio", archive.path()};
    const Outcome generated = vartem(on + QStringList{"conti", "genera", "clienti", "--mastro-conto", "05001", "--opzione", "0"});
    EXPECT_EQ(generated.status, 0);
    // The outcome goes to standard output and the progress to standard error, so a caller can read
    // the first without the percentages. Both are compared whole.
    EXPECT_EQ(generated.out, "Individuati 1 clienti\nInizio generazione conti\nElaborazione completata\nGenerati 1 conti\n");
    EXPECT_EQ(generated.err, "Generazione conti clienti\n100% 0001 Rossi S.r.l.\n");
    // Master 05001 followed by the customer code 0001 filled to six digits: 05001000001.
    EXPECT_EQ(vartem(on + QStringList{"campo", "cliente", "0001", "CONTO"}).out, "05001000001\n");

    // The run above gave the only customer its account, so option 1 finds nobody. Having nothing
    // to do counts as a failure here, with status 1.
    const Outcome none = vartem(on + QStringList{"conti", "genera", "clienti", "--mastro-conto", "05001", "--opzione", "1"});
    EXPECT_EQ(none.status, 1);
    EXPECT_TRUE(none.err.contains("Nessun cliente trovato")) << none.err.toStdString();
    EXPECT_EQ(vartem(on + QStringList{"conti", "genera", "fornitori", "--opzione", "0"}).err,
              "Errore: Specificare un Mastro e Conto\n");
}

TEST_F(CliTest, RefusesMasterAccountsTheWindowDoesNotOffer)
{
    const QStringList on{"--archivio", archive.path()};
    EXPECT_EQ(vartem(on + QStringList{"conti", "mastri", "clienti"}).out, "05001\t05001\n");
    const QString lungo(5000, '7');
    struct Caso {
        const char* soggetti;
        QString mastro;
    };
    // The refused values are a code that is not offered, a zero, a text with SQL signs, one of
    // 5000 digits, and the customers' own master asked for suppliers. They must be stopped by the
    // list of offered accounts, before any customer is touched.
    for (const Caso& caso : {Caso{"clienti", "99999"}, Caso{"clienti", "0"}, Caso{"clienti", "x';--"}, Caso{"clienti", lungo},
                             Caso{"fornitori", "05001"}}) {
        SCOPED_TRACE(caso.mastro.left(10).toStdString());
        const Outcome run = vartem(on + QStringList{"conti", "genera", caso.soggetti, "--mastro-conto", caso.mastro, "--opzione", "0"});
        EXPECT_EQ(run.status, 1);
        // Only the first 20 characters of the value are quoted, so the 5000 sevens do not fill the
        // message.
        EXPECT_TRUE(run.err.startsWith("Errore: Mastro e Conto " + caso.mastro.left(20) + " non previsto per i ")) << run.err.toStdString();
        // The customer starts without an account, so an empty line after each refusal shows that
        // the generation did not begin.
        EXPECT_EQ(vartem(on + QStringList{"campo", "cliente", "0001", "CONTO"}).out, "\n") << "nothing rewritten";
    }
}

TEST_F(CliTest, ClearAnswersOnColumnsSettingsAndSchedules)
{
    const QStringList on{"--archivio", archive.path()};
    // NESSUNA is well formed as a name, so the answer has to come from the columns that CLIENTI
    // really has.
    const Outcome column = vartem(on + QStringList{"campo", "cliente", "0001", "NESSUNA"});
    EXPECT_EQ(column.status, 1);
    EXPECT_EQ(column.err, "Errore: la colonna NESSUNA non esiste nella tabella CLIENTI\n");
    const Outcome setting = vartem(on + QStringList{"impostazioni", "imposta", "NomeRangeFornitori1", QString(1500, 'a')});
    EXPECT_EQ(setting.status, 1);
    EXPECT_EQ(setting.err, "Errore: Valore troppo lungo per NomeRangeFornitori1: al massimo 1024 caratteri (ne ha 1500)\n");

    const QStringList schedule = on + QStringList{"scadenze", "calcola", "--pagamento", "3"};
    struct Caso {
        QString totale;
        QString data;
        QString errore;
    };
    for (const Caso& caso : {Caso{"nan", "31/01/2026", "valore non valido per --totale: nan"},
                             Caso{"inf", "31/01/2026", "valore non valido per --totale: inf"},
                             Caso{"1e308", "31/01/2026", "valore non valido per --totale: 1e308"},
                             Caso{"100", "15/12/9999", "le scadenze cadrebbero oltre il 31/12/9999, ultima data dell'archivio"}}) {
        const Outcome run = vartem(schedule + QStringList{"--totale", caso.totale, "--iva", "0", "--data-documento", caso.data});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "Errore: " + caso.errore + "\n");
        EXPECT_EQ(run.out, "");
    }
}

TEST_F(CliTest, ImportRefusesWhatNoBookkeeperCouldWriteAndWritesNothing)
{
    {
        archive.database().connect({archive.path()});
        db::Transaction transaction(archive.database());
        // The two accounts and causal 1 are what the good registration refers to. The cases with
        // account 99999000001 and causal 77 fail because those are not here.
        db::Query::exec(transaction, "INSERT INTO PCONTI (CODICE, TIPO, DESCRIZIONE) VALUES ('05001000001', 3, 'Rossi')");
        db::Query::exec(transaction, "INSERT INTO PCONTI (CODICE, TIPO, DESCRIZIONE) VALUES ('25001000001', 3, 'Vendite')");
        db::Query::exec(transaction, "INSERT INTO CAUSALI (CODICE, DESCRIZIONE) VALUES (1, 'Fattura')");
        transaction.commit();
        archive.database().disconnect();
    }
    const QString dare = R"({"CONTO": "05001000001", "DAREAVERE": "D", "IMPORTOTOTALE": 100})";
    const QString avere = R"({"CONTO": "25001000001", "DAREAVERE": "A", "IMPORTOTOTALE": 100})";
    // The header text is put straight after the causal, so a text that is not empty must begin
    // with its own comma. The two-argument arg() fills both places in one pass.
    const auto registrazione = [&](const QString& testata, const QString& movimenti) {
        return QString(R"({"DATAREGISTRAZIONE": "10/03/2026", "CAUSALE": "1"%1, "MOVIMENTI": %2})").arg(testata, movimenti);
    };
    const QString buona = registrazione("", "[" + dare + ", " + avere + "]");
    struct Caso {
        QString json;
        QString errore;
    };
    // 1e400 is beyond the range of a double, so the file as a whole is refused as JSON, while
    // 1e300 can be read and gets a message naming the field. 2147483647 fits a 32-bit integer but
    // exceeds the limit of 999999999. In the unbalanced case 100 in debit stands against 1 in
    // credit, so 99,00 are missing.
    const std::vector<Caso> casi = {
        {"[" + registrazione("", QString("[%1, %2]").arg(QString(dare).replace("100", "1e308"), avere)) + "]",
         "Registrazione 1, movimento 1, campo IMPORTOTOTALE: importo fuori dai limiti dell'archivio"},
        {"[" + registrazione(R"(, "CAMBIO": 1e400)", "[" + dare + ", " + avere + "]") + "]", "File JSON non valido"},
        {"[" + registrazione(R"(, "CAMBIO": 1e300)", "[" + dare + ", " + avere + "]") + "]",
         "Registrazione 1, campo CAMBIO: importo fuori dai limiti dell'archivio"},
        {"[" + registrazione(R"(, "NREGISTRAZIONE": 1e308)", "[" + dare + ", " + avere + "]") + "]",
         "Registrazione 1, campo NREGISTRAZIONE: deve essere un numero intero da 0 a 999999999"},
        {"[" + registrazione(R"(, "NREGISTRAZIONE": 2147483647)", "[" + dare + ", " + avere + "]") + "]",
         "Registrazione 1, campo NREGISTRAZIONE: deve essere un numero intero da 0 a 999999999"},
        {"[" + registrazione(R"(, "PAGAMENTO": 2.5)", "[" + dare + ", " + avere + "]") + "]",
         "Registrazione 1, campo PAGAMENTO: deve essere un numero intero"},
        {"[" + registrazione(R"(, "NREGISTRAZIONE": 7)", "[" + dare + ", " + avere + "]") + ", "
             + registrazione(R"(, "NREGISTRAZIONE": 7)", "[" + dare + ", " + avere + "]") + "]",
         "Registrazione 2, campo NREGISTRAZIONE: il numero 7 è già usato il 10/03/2026"},
        {"[" + registrazione("", "[]") + "]", "Registrazione 1, campo MOVIMENTI: atteso un elenco di almeno un movimento"},
        {"[" + registrazione("", "{}") + "]", "Registrazione 1, campo MOVIMENTI: atteso un elenco di almeno un movimento"},
        {"[" + registrazione("", "[3]") + "]", "Registrazione 1, campo MOVIMENTI: il movimento 1 non è un oggetto"},
        {"[" + buona + ", " + registrazione("", "[" + dare + ", " + QString(avere).replace("100", "1") + "]") + "]",
         "Registrazione 2: dare e avere non quadrano, mancano 99,00 in avere"},
        {"[" + registrazione("", "[" + QString(dare).replace("05001000001", "99999000001") + ", " + avere + "]") + "]",
         "Registrazione 1, movimento 1, campo CONTO: conto 99999000001 inesistente nel piano dei conti"},
        {"[" + QString(buona).replace(R"("CAUSALE": "1")", R"("CAUSALE": "77")") + "]",
         "Registrazione 1, campo CAUSALE: causale 77 inesistente"},
    };
    QTemporaryDir files;
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.errore.toStdString());
        const QString json = files.filePath("reg.json");
        QFile file(json);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(caso.json.toUtf8());
        // Closing writes out the buffered text before the child reads the file.
        file.close();
        const Outcome run = vartem({"--archivio", archive.path(), "registrazioni", "importa", json});
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(run.err.startsWith("Errore: " + caso.errore)) << run.err.toStdString();
        EXPECT_EQ(run.out, "");
        archive.database().connect({archive.path()});
        // Some files hold a good registration before the bad one, so a count of 0 also shows that
        // the good one was not kept.
        EXPECT_EQ(testing_support::value(archive.database(), "SELECT COUNT(*) FROM PNOTA"), "0");
        archive.database().disconnect();
    }
    // the same file, right: written
    const QString json = files.filePath("buona.json");
    QFile file(json);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(("[" + buona + "]").toUtf8());
    file.close();
    const Outcome run = vartem({"--archivio", archive.path(), "registrazioni", "importa", json});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("NREGISTRAZIONE=1")) << run.out.toStdString();
}

// An archive another program of the machine has open is shared; where
// the engine cannot share it (here an engine root of the exclusive mode)
// one clear message says so.
TEST_F(CliTest, AnArchiveHeldByAnotherProgramIsSharedOrRefusedWithOneClearMessage)
{
    archive.database().connect({archive.path()});
    const Outcome condiviso = vartem({"--archivio", archive.path(), "campo", "cliente", "0001", "RAGSOC"});
    EXPECT_EQ(condiviso.status, 0) << condiviso.err.toStdString();
    EXPECT_EQ(condiviso.out, "Rossi S.r.l.\n");
    // the books of a shared archive are checked; its pages need it alone
    const Outcome verifica = vartem({"--archivio", archive.path(), "archivio", "verifica"});
    EXPECT_EQ(verifica.status, 1);
    EXPECT_TRUE(verifica.out.contains("Nessuna violazione: i conti dell'archivio sono coerenti")) << verifica.out.toStdString();
    EXPECT_TRUE(verifica.err.contains("controllo delle pagine dell'archivio non eseguito (l'archivio va chiuso negli altri programmi)"))
        << verifica.err.toStdString();

    const QString condivisa = qEnvironmentVariable("FIREBIRD");
    ASSERT_FALSE(condivisa.isEmpty()) << "the programs run the engine from a root of their own";
    QTemporaryDir esclusiva;
    for (const QFileInfo& voce : QDir(condivisa).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System))
        if (voce.fileName() != "firebird.conf")
            QFile::link(voce.symLinkTarget().isEmpty() ? voce.absoluteFilePath() : voce.symLinkTarget(), esclusiva.filePath(voce.fileName()));
    QFile configurazione(esclusiva.filePath("firebird.conf"));
    ASSERT_TRUE(configurazione.open(QIODevice::WriteOnly));
    configurazione.write("ServerMode = Super\n");
    configurazione.close();
    const Outcome run = vartem({"--archivio", archive.path(), "campo", "cliente", "0001", "RAGSOC"}, {{"FIREBIRD", esclusiva.path()}});
    archive.database().disconnect();
    EXPECT_EQ(run.status, 1);
    const QStringList righe = run.err.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(righe.size(), 1) << run.err.toStdString();
    EXPECT_TRUE(righe[0].startsWith("Errore: L'archivio " + archive.path() + " è già aperto da un altro programma."))
        << righe[0].toStdString();
}

// The manual page is the help's table: every command of "--help" is in
// it, the page built with the program is the one it prints, and man
// renders it.
TEST_F(CliTest, TheManualPageTellsWhatTheHelpTells)
{
    const Outcome versione = vartem({"--version"});
    EXPECT_EQ(versione.status, 0);
    EXPECT_TRUE(QRegularExpression("^vartem \\d+\\.\\d+\\.\\d+\n$").match(versione.out).hasMatch()) << versione.out.toStdString();

    const Outcome aiuto = vartem({"--help"});
    const Outcome pagina = vartem({"--pagina-manuale"});
    ASSERT_EQ(pagina.status, 0);
    // The roff escapes are undone so that the page can be compared with the help. The order
    // matters: with the backslash first, an escaped backslash followed by a hyphen would turn into
    // an escaped hyphen and then lose its backslash.
    const QString roff = QString(pagina.out).replace("\\-", "-").replace("\\e", "\\");
    int comandi = 0;
    const QStringList righe = aiuto.out.split('\n');
    for (int i = 0; i < righe.size(); ++i) {
        // a command: two blanks, then a lowercase word; its description follows six blanks in
        const QString& riga = righe[i];
        if (!QRegularExpression("^  [a-z]").match(riga).hasMatch())
            continue;
        ++comandi;
        EXPECT_TRUE(roff.contains(".B " + riga.trimmed())) << riga.toStdString();
        for (int j = i + 1; j < righe.size() && righe[j].startsWith("      "); ++j)
            EXPECT_TRUE(roff.contains(righe[j].trimmed())) << righe[j].toStdString();
    }
    // Without this lower bound a change in the layout of the help could leave the loop with no
    // command to check, and the test would still pass.
    EXPECT_GE(comandi, 20);

    QFile costruita(QCoreApplication::applicationDirPath() + "/../share/man/man1/vartem.1");
    ASSERT_TRUE(costruita.open(QIODevice::ReadOnly)) << "the build writes the page";
    EXPECT_EQ(QString::fromUtf8(costruita.readAll()), pagina.out);

    QProcess man;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    // A wide page keeps man from breaking long command lines, which the search for the whole
    // `ritenute giro` line below relies on.
    ambiente.insert("MANWIDTH", "200");
    man.setProcessEnvironment(ambiente);
    man.start("man", {"-l", costruita.fileName()});
    // The test needs the man program on the machine: if it cannot start, the wait returns false
    // and the test fails here.
    ASSERT_TRUE(man.waitForFinished(30000));
    EXPECT_EQ(man.exitCode(), 0);
    const QString resa = QString::fromUtf8(man.readAllStandardOutput());
    EXPECT_TRUE(resa.contains("COMANDI")) << resa.left(300).toStdString();
    EXPECT_TRUE(resa.contains("ritenute giro --data-filtro GG/MM/AAAA"));
}
