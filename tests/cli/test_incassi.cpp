#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>
#include <vector>

#include "db/query.h"
#include "db/transaction.h"
#include "schema/archiveschema.h"
#include "support/testarchive.h"
#include "support/testsession.h"

namespace {

struct Esito {
    int stato;
    QString out;
    QString err;
};

class IncassiCliTest : public ::testing::Test {
protected:
    QTemporaryDir host;

    void SetUp() override { testing_support::installTestUserDatabase(host.path()); }

    std::unique_ptr<QProcess> avvia(const QStringList& argomenti)
    {
        auto processo = std::make_unique<QProcess>();
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert("VARTEM_CARTELLA_PROGRAMMA", host.path());
        processo->setProcessEnvironment(ambiente);
        processo->start(QCoreApplication::applicationDirPath() + "/vartem", argomenti);
        return processo;
    }

    static Esito attendi(QProcess& processo)
    {
        processo.waitForFinished(120000);
        return {processo.exitCode(), QString::fromUtf8(processo.readAllStandardOutput()),
                QString::fromUtf8(processo.readAllStandardError())};
    }

    Esito vartem(const QStringList& argomenti) { return attendi(*avvia(argomenti)); }
};

} // namespace

TEST_F(IncassiCliTest, ACustomerInstalmentOfTheDemoArchiveIsCollectedOnce)
{
    const QString archivio = host.filePath("demo.fdb");
    ASSERT_EQ(vartem({"archivio", "crea", archivio, "--demo", "--clienti", "8", "--fornitori", "4", "--scadenze", "60",
                      "--registrazioni", "10"})
                  .stato,
              0);
    db::Database database;
    db::ConnectionParams parametri;
    parametri.name = archivio;
    database.connect(parametri);
    const QString chiave = testing_support::value(
        database, "SELECT FIRST 1 CODICEINTERNO FROM SCADCLI WHERE COALESCE(CONTABILIZZATO,0) = 0 AND "
                  "COALESCE(PAGATO,0) = 0 AND COALESCE(RAGGRUPPATO,0) = 0 ORDER BY CODICEINTERNO");
    ASSERT_FALSE(chiave.isEmpty());
    const QString altra = testing_support::value(
        database, "SELECT FIRST 1 SKIP 1 CODICEINTERNO FROM SCADCLI WHERE COALESCE(CONTABILIZZATO,0) = 0 AND "
                  "COALESCE(RAGGRUPPATO,0) = 0 AND COALESCE(PAGATO,0) < 2 ORDER BY CODICEINTERNO");
    const QString registrazioni = testing_support::value(database, "SELECT COUNT(*) FROM PNOTA");
    database.disconnect();
    const QStringList su{"--archivio", archivio};

    // not yet paid: the question is answered No without --si
    const Esito senzaConferma = vartem(su + QStringList{"incassi", "registra", "--scadenza", chiave});
    EXPECT_EQ(senzaConferma.stato, 1);
    EXPECT_TRUE(senzaConferma.err.contains("la scadenza non è ancora stata pagata")) << senzaConferma.err.toStdString();

    const Esito registrato = vartem(QStringList{"--si"} + su + QStringList{"incassi", "registra", "--scadenza", chiave, "--data",
                                                                          "15/12/2026"});
    ASSERT_EQ(registrato.stato, 0) << registrato.err.toStdString();
    EXPECT_TRUE(registrato.out.startsWith("CODICEINTERNO=")) << registrato.out.toStdString();
    EXPECT_TRUE(registrato.out.contains(" NREGISTRAZIONE=1\n")) << "the first of the day";
    const QString codice = registrato.out.section(' ', 0, 0).section('=', 1);

    const Esito ripetuto = vartem(QStringList{"--si"} + su + QStringList{"incassi", "registra", "--scadenza", chiave});
    EXPECT_EQ(ripetuto.stato, 1);
    EXPECT_EQ(ripetuto.err, "Errore: La scadenza selezionata è già contabilizzata\n");

    const struct {
        QStringList argomenti;
        const char* messaggio;
    } errati[] = {
        {{"incassi", "registra", "--scadenza", "abc"}, "la scadenza deve essere"},
        {{"incassi", "registra", "--scadenza", "99999999"}, "la scadenza 99999999 non esiste"},
        {{"incassi", "registra", "--scadenza", altra, "--causale-pagamento", "42"}, "la causale pagamento \"42\" non è codificata"},
        {{"pagamenti", "paga"}, "uso: vartem pagamenti registra"},
    };
    for (const auto& errato : errati) {
        const Esito esito = vartem(QStringList{"--si"} + su + errato.argomenti);
        EXPECT_EQ(esito.stato, 1);
        EXPECT_TRUE(esito.err.contains(QString::fromUtf8(errato.messaggio))) << esito.err.toStdString();
    }

    database.connect(parametri);
    EXPECT_EQ(testing_support::value(database, "SELECT COUNT(*) FROM PNOTA"), QString::number(registrazioni.toInt() + 1));
    EXPECT_EQ(testing_support::value(database, "SELECT PAGATO || ' ' || CONTABILIZZATO || ' ' || ID_CONTABILIZZATO FROM "
                                               "SCADCLI WHERE CODICEINTERNO = " + chiave),
              "1 1 " + codice);
    EXPECT_EQ(testing_support::value(database, "SELECT DATAREGISTRAZIONE || ' ' || CAUSALE FROM PNOTA WHERE CODICEINTERNO = " + codice),
              "2026-12-15 5");
}

// Several operators' programs post the same due date at once through the
// server: exactly one registration.
TEST_F(IncassiCliTest, ConcurrentPostingsOfOneDueDateWriteOneRegistration)
{
    VARTEM_REQUIRE_TEST_SERVER(server);
    const QString nome = testing_support::uniqueServerDatabase(server, "incassi");
    {
        db::Database archivio;
        schema::createArchive(archivio, nome);
        db::Transaction dati(archivio);
        dati.start();
        for (const char* sql : {
                 "INSERT INTO PCONTI (CODICE, TIPO, DESCRIZIONE) VALUES ('30001000001', 3, 'Banca')",
                 "INSERT INTO PCONTI (CODICE, TIPO, DESCRIZIONE) VALUES ('05001000001', 3, 'Rossi')",
                 "INSERT INTO CLIENTI (CODICE, RAGSOC, CONTO) VALUES ('0001', 'Rossi', '05001000001')",
                 "INSERT INTO CAUSALI (CODICE, DESCRIZIONE, CLIENTE, CONTO1, DA1) VALUES (5, 'Incasso', 1, '30001000001', 'D')",
                 "INSERT INTO CAUPAGC (ID, TITOLO, CAUSALECONTABILE) VALUES (1, 'Bonifico', 5)",
                 "INSERT INTO SCADCLI (CODICEINTERNO, DATADOCUMENTO, NUMERODOCUMENTO, CODICEPERSONA, NUMERORATA, DATASCADENZA, "
                 "IMPORTORATA, TIPODOC, PAGATO, CONTABILIZZATO) VALUES (1, '2026-01-15', '12', '0001', 1, '2026-04-30', 100, 0, 1, 0)",
             })
            db::Query::exec(dati, QString::fromLatin1(sql));
        dati.commit();
    }
    std::vector<std::unique_ptr<QProcess>> programmi;
    for (int i = 0; i < 4; ++i)
        programmi.push_back(avvia({"--si", "--archivio", nome, "incassi", "registra", "--scadenza", "1", "--causale-pagamento", "1"}));
    int riusciti = 0;
    for (auto& programma : programmi) {
        const Esito esito = attendi(*programma);
        if (esito.stato == 0) {
            ++riusciti;
            continue;
        }
        EXPECT_EQ(esito.stato, 1);
        EXPECT_TRUE(esito.err.contains("è già contabilizzata") || esito.err.contains("è già in editazione da parte di un altro utente"))
            << esito.err.toStdString();
    }
    EXPECT_EQ(riusciti, 1);
    db::Database archivio;
    db::ConnectionParams parametri;
    parametri.name = nome;
    archivio.connect(parametri);
    EXPECT_EQ(testing_support::value(archivio, "SELECT COUNT(*) FROM PNOTA"), "1");
    EXPECT_EQ(testing_support::value(archivio, "SELECT COUNT(*) FROM PNOTAMOV"), "2");
    EXPECT_EQ(testing_support::value(archivio, "SELECT ID_CONTABILIZZATO FROM SCADCLI"),
              testing_support::value(archivio, "SELECT CODICEINTERNO FROM PNOTA"));
}
