#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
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
    QTemporaryDir host;
    testing_support::TestArchive archive;

    void SetUp() override
    {
        testing_support::installTestUserDatabase(host.path());
        db::Transaction transaction(archive.database());
        db::Query::exec(transaction, "INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('0001', 'Rossi S.r.l.')");
        db::Query::exec(transaction, "INSERT INTO FORNITO (CODICE, RAGSOC) VALUES ('0009', 'Bianchi')");
        db::Query::exec(transaction, "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'InizioRangeClienti1', 'X')");
        db::Query::exec(transaction, "INSERT INTO PAGAMENT (CODICE, DESCRIZIONE, DECORRENZA, NUMERORATE, DIFFGGRATA1DADECORR, "
                                     "INTERVALLOMESITRARATE, IVASUPRIMARATA) VALUES (3, 'Ri.Ba.', 1, 3, 30, 1, 1)");
        transaction.commit();
        archive.database().disconnect();
    }

    Outcome vartem(const QStringList& arguments)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("VARTEM_CARTELLA_PROGRAMMA", host.path());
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
    EXPECT_EQ(vartem(on + QStringList{"campo", "cliente", "0001", "RAGSOC;DROP"}).out, "\n");

    const Outcome conversion = vartem(on + QStringList{"codice", "nuovo", "cliente", "--range", "1"});
    EXPECT_EQ(conversion.status, 1);
    EXPECT_TRUE(conversion.err.contains("'X' non è un valore intero valido")) << conversion.err.toStdString();
}

TEST_F(CliTest, ReportsAnArchiveThatCannotBeOpened)
{
    const Outcome run = vartem({"--archivio", host.filePath("manca/archivio.fdb"), "campo", "cliente", "0001", "RAGSOC"});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains("Errore apertura archivio")) << run.err.toStdString();
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(vartem({"--help"}).status, 0);
    EXPECT_EQ(vartem({"sconosciuto"}).status, 2);
}

TEST_F(CliTest, ShowsAndSetsModuleSettings)
{
    const QStringList on{"--archivio", archive.path()};
    EXPECT_EQ(vartem(on + QStringList{"impostazioni", "imposta", "CaratteriRiempimentoClienti", "6"}).status, 0);
    EXPECT_EQ(vartem(on + QStringList{"impostazioni", "imposta", "InizioRangeFornitori2", "100"}).status, 0);
    const Outcome refused = vartem(on + QStringList{"impostazioni", "imposta", "FineRangeFornitori2", "100"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "Errore: Range fornitori 2: Range da 100 a 100 non valido\n");
    EXPECT_EQ(vartem(on + QStringList{"impostazioni", "imposta", "Inesistente", "1"}).status, 1);
    EXPECT_EQ(vartem(on + QStringList{"impostazioni", "imposta", "CaratteriRiempimentoFornitori", "11"}).status, 1);

    const QStringList lines = vartem(on + QStringList{"impostazioni", "mostra"}).out.split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines.size(), 47);
    EXPECT_EQ(lines.first(), "CaratteriRiempimentoClienti=6");
    EXPECT_TRUE(lines.contains("InizioRangeFornitori2=100"));
    EXPECT_TRUE(lines.contains("FineRangeFornitori2="));
    EXPECT_EQ(vartem(on + QStringList{"codice", "nuovo", "cliente"}).out, "000002\n");
}

TEST_F(CliTest, PrintsSchedulesAndBalances)
{
    const QStringList on{"--archivio", archive.path()};
    EXPECT_EQ(vartem(on + QStringList{"scadenze", "calcola", "--pagamento", "3", "--totale", "1220", "--iva", "220,00",
                                      "--data-documento", "31/01/2026", "--ns-banca", "1"}).out,
              "1;28/02/2026;553,34\n2;31/03/2026;333,33\n3;30/04/2026;333,33\n");
    const Outcome unknown = vartem(on + QStringList{"scadenze", "calcola", "--pagamento", "8", "--totale", "1", "--iva", "0",
                                                    "--data-documento", "31/01/2026"});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_EQ(unknown.err, "Pagamento 8 non riconosciuto\n");
    EXPECT_EQ(vartem(on + QStringList{"scadenze", "calcola", "--pagamento", "3", "--totale", "1", "--iva", "0",
                                      "--data-documento", "0"}).out, "");
    EXPECT_EQ(vartem(on + QStringList{"saldo", "05001000001"}).out, "0,00\n");
}

TEST_F(CliTest, GeneratesSubAccountsInABatch)
{
    const QStringList on{"--archivio", archive.path()};
    const Outcome generated = vartem(on + QStringList{"conti", "genera", "clienti", "--mastro-conto", "05001", "--opzione", "0"});
    EXPECT_EQ(generated.status, 0);
    EXPECT_EQ(generated.out, "Individuati 1 clienti\nInizio generazione conti\nElaborazione completata\nGenerati 1 conti\n");
    EXPECT_EQ(generated.err, "Generazione conti clienti\n100% 0001 Rossi S.r.l.\n");
    EXPECT_EQ(vartem(on + QStringList{"campo", "cliente", "0001", "CONTO"}).out, "05001000001\n");

    const Outcome none = vartem(on + QStringList{"conti", "genera", "clienti", "--mastro-conto", "05001", "--opzione", "1"});
    EXPECT_EQ(none.status, 1);
    EXPECT_TRUE(none.err.contains("Nessun cliente trovato")) << none.err.toStdString();
    EXPECT_EQ(vartem(on + QStringList{"conti", "genera", "fornitori", "--opzione", "0"}).err,
              "Errore: Specificare un Mastro e Conto\n");
}
