// Window operations killed in the middle of their unit of work: the
// posting of an intra-EU invoice (three registrations and the supplier's
// due dates) and the replacement of a document's instalments. All of it or
// none of it, and the archive validates and works after.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include "db/database.h"
#include "schema/archiveschema.h"
#include "schema/demo/demoarchive.h"
#include "support/testarchive.h"
#include "support/testsession.h"

namespace {

using testing_support::value;

class OperazioneInterrottaTest : public testing::Test {
protected:
    void SetUp() override
    {
        testing_support::installTestUserDatabase(host.path());
        archivio = QDir(host.path()).filePath(QStringLiteral("archivio.fdb"));
        schema::createArchive(database, archivio);
        demo::fillDemoArchive(database, {.clienti = 12, .fornitori = 4, .scadenze = 40, .registrazioni = 10});
        testing_support::exec(database, QStringLiteral("CREATE TABLE MARCA_FERMATA (N INTEGER)"));
    }

    // Holds the operation when it inserts the row that brings the table to
    // `righe` rows (its own uncommitted ones counted), until it is killed.
    void fermaA(const QString& tabella, int righe)
    {
        testing_support::exec(database, QStringLiteral("DELETE FROM MARCA_FERMATA"));
        testing_support::exec(database, QStringLiteral("CREATE OR ALTER TRIGGER FERMATA FOR %1 AFTER INSERT AS "
                                                       "DECLARE I BIGINT = 0; BEGIN "
                                                       "IF ((SELECT COUNT(*) FROM %1) = %2) THEN BEGIN "
                                                       "IN AUTONOMOUS TRANSACTION DO INSERT INTO MARCA_FERMATA (N) VALUES (1); "
                                                       "WHILE (I < 2000000000) DO I = I + 1; END END")
                                            .arg(tabella)
                                            .arg(righe));
    }
    void senzaFermata()
    {
        testing_support::exec(database, QStringLiteral("DROP TRIGGER FERMATA"));
        testing_support::exec(database, QStringLiteral("DELETE FROM MARCA_FERMATA"));
    }

    // Runs the operation in a program of its own; with a stop set, kills it
    // there and validates the archive. The program's first line.
    QString esegui(const QString& operazione, bool uccidi)
    {
        database.disconnect();
        QProcess programma;
        programma.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        programma.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("test_operazione_interrotta")),
                        {host.path(), archivio, operazione});
        EXPECT_TRUE(programma.waitForStarted(10000));
        while (!programma.canReadLine() && programma.waitForReadyRead(120000)) {
        }
        const QString riga = QString::fromLocal8Bit(programma.readLine()).trimmed();
        if (uccidi && riga == QLatin1String("FERMO"))
            programma.kill();
        programma.waitForFinished(120000);
        if (uccidi)
            testing_support::validaArchivio(archivio);
        db::ConnectionParams parametri;
        parametri.name = archivio;
        database.connect(parametri);
        return riga;
    }

    QString conta(const QString& sql) { return value(database, sql); }

    QTemporaryDir host;
    QString archivio;
    db::Database database;
};

TEST_F(OperazioneInterrottaTest, AnIntraInvoiceKilledBetweenItsRegistrationsLeavesNoneOfThem)
{
    const QString stato = QStringLiteral("SELECT (SELECT COUNT(*) FROM PNOTA) || '|' || (SELECT COUNT(*) FROM PNOTAMOV) || '|' || "
                                         "(SELECT COUNT(*) FROM SCADFOR) FROM RDB$DATABASE");
    const QString prima = conta(stato);
    const int registrazioni = prima.section(u'|', 0, 0).toInt();
    const int rate = prima.section(u'|', 2, 2).toInt();
    // the sale's header after the purchase, the transfer's after the sale,
    // the first due date after all three
    const std::pair<QString, int> fermate[] = {
        {QStringLiteral("PNOTA"), registrazioni + 2}, {QStringLiteral("PNOTA"), registrazioni + 3}, {QStringLiteral("SCADFOR"), rate + 1}};
    for (const auto& [tabella, righe] : fermate) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(tabella).arg(righe).toStdString());
        fermaA(tabella, righe);
        ASSERT_EQ(esegui(QStringLiteral("fattura-intra"), true), "FERMO");
        EXPECT_EQ(conta(stato), prima);
        EXPECT_EQ(conta("SELECT COUNT(*) FROM PNOTA WHERE NDOCUMENTO = 'EU-INTERROTTA'"), "0");
        senzaFermata();
    }
    ASSERT_EQ(esegui(QStringLiteral("fattura-intra"), false), "FINITO");
    EXPECT_EQ(conta("SELECT COUNT(*) FROM PNOTA WHERE NDOCUMENTO = 'EU-INTERROTTA'"), "2") << "the purchase and the sale";
    EXPECT_EQ(conta("SELECT COUNT(*) FROM PNOTA").toInt(), registrazioni + 3);
    EXPECT_GT(conta("SELECT COUNT(*) FROM SCADFOR").toInt(), rate);
}

TEST_F(OperazioneInterrottaTest, AReplacementOfInstalmentsKilledHalfwayLeavesTheStoredOnes)
{
    // the document the program replaces: the one of the first instalment
    const QString documento = conta("SELECT FIRST 1 DATADOCUMENTO || NUMERODOCUMENTO || LINEADOCUMENTO FROM SCADCLI ORDER BY CODICEINTERNO");
    const QString rateDelDocumento = QStringLiteral("SELECT COUNT(*) || '|' || LIST(CODICEINTERNO || ':' || IMPORTORATA, ',') FROM "
                                                    "(SELECT CODICEINTERNO, IMPORTORATA FROM SCADCLI WHERE DATADOCUMENTO || "
                                                    "NUMERODOCUMENTO || LINEADOCUMENTO = '%1' ORDER BY CODICEINTERNO)")
                                         .arg(documento);
    const QString prima = conta(rateDelDocumento);
    const int stored = prima.section(u'|', 0, 0).toInt();
    ASSERT_GT(stored, 0);
    const int tutte = conta("SELECT COUNT(*) FROM SCADCLI").toInt();
    // the first new instalment after the old ones are deleted, and the thirtieth
    for (int nuove : {1, 30}) {
        SCOPED_TRACE(nuove);
        fermaA(QStringLiteral("SCADCLI"), tutte - stored + nuove);
        ASSERT_EQ(esegui(QStringLiteral("rate-documento"), true), "FERMO");
        EXPECT_EQ(conta(rateDelDocumento), prima);
        EXPECT_EQ(conta("SELECT COUNT(*) FROM SCADCLI").toInt(), tutte);
        senzaFermata();
    }
    ASSERT_EQ(esegui(QStringLiteral("rate-documento"), false), "FINITO");
    EXPECT_EQ(conta(rateDelDocumento).section(u'|', 0, 0), "60");
}

} // namespace
