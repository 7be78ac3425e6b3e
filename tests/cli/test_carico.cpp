// The load program of the benchmarks, short: four operators for twenty
// seconds on the test server, the books checked after them and every
// answer an operator got either a done operation or an Italian refusal.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

#include "support/attesaprocesso.h"
#include "support/testarchive.h"

TEST(CaricoTest, FourOperatorsForTwentySecondsLeaveSoundBooksAndOnlyItalianRefusals)
{
    // the load program finds the server as the suite's other programs do
    VARTEM_REQUIRE_TEST_SERVER(server);
    (void)server;
    QProcess carico;
    carico.start(QDir(QCoreApplication::applicationDirPath()).filePath("carico_operatori"),
                 {"--operatori", "4", "--secondi", "20"});
    ASSERT_TRUE(testing_support::attendiFine(carico, 240000, "carico_operatori"));
    const QString uscita = QString::fromUtf8(carico.readAllStandardOutput());
    const QString errori = QString::fromUtf8(carico.readAllStandardError());
    EXPECT_EQ(carico.exitCode(), 0) << uscita.toStdString() << errori.toStdString();
    EXPECT_TRUE(uscita.contains("carico_violazioni: 0 ")) << uscita.toStdString() << errori.toStdString();
    EXPECT_TRUE(uscita.contains("carico_errori_imprevisti: 0 ")) << uscita.toStdString();
    EXPECT_TRUE(uscita.contains("carico_operazioni_al_secondo: ")) << uscita.toStdString();
    for (const char* operazione : {"registrazione", "incasso", "sessione", "riba", "sottoconti"})
        EXPECT_TRUE(uscita.contains(QString("carico_%1: fatte ").arg(operazione))) << operazione << uscita.toStdString();
    EXPECT_TRUE(uscita.contains("(4 operatori, 4 finiti)")) << uscita.toStdString();
}
