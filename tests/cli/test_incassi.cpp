#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>
#include <vector>

#include "accounting/core/datamodulecontabf.h"
#include "accounting/core/incassoscadenza.h"
#include "db/query.h"
#include "db/transaction.h"
#include "duedates/core/flussosdd.h"
#include "schema/archiveschema.h"
#include "session/core/scriptedmessageservice.h"
#include "support/attesaprocesso.h"
#include "support/testarchive.h"
#include "support/sessionesuarchivio.h"
#include "support/testsession.h"

namespace {

// What one finished run left: exit status and both outputs, decoded as UTF-8 because the messages
// have accented letters.
struct Esito {
    int stato;
    QString out;
    QString err;
};

class IncassiCliTest : public ::testing::Test {
protected:
    // Holds the user database, the demo archives and the files the commands write. It is deleted
    // with the fixture, so no test sees the files of another.
    QTemporaryDir host;

    void SetUp() override { testing_support::installTestUserDatabase(host.path()); }

    // Starts the program and returns without waiting, which lets the race tests run several at
    // once and the interruption tests kill one halfway. The caller owns the process, and
    // destroying a QProcess that still runs kills it.
    std::unique_ptr<QProcess> avvia(const QStringList& argomenti)
    {
        auto processo = std::make_unique<QProcess>();
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert("VARTEM_CARTELLA_PROGRAMMA", host.path());
        processo->setProcessEnvironment(ambiente);
        processo->start(QCoreApplication::applicationDirPath() + "/vartem", argomenti);
        return processo;
    }

    // Waits up to 60 seconds and collects the result. A timeout is recorded with EXPECT because
    // ASSERT cannot be used in a function that returns a value; the arguments serve as the label
    // of the failure.
    static Esito attendi(QProcess& processo)
    {
        EXPECT_TRUE(testing_support::attendiFine(processo, 60000, processo.arguments().join(u' ')));
        return {processo.exitCode(), QString::fromUtf8(processo.readAllStandardOutput()),
                QString::fromUtf8(processo.readAllStandardError())};
    }

    // The temporary pointer returned by avvia lives until the end of the whole expression, so the
    // process outlasts the call to attendi.
    Esito vartem(const QStringList& argomenti) { return attendi(*avvia(argomenti)); }

    // An archive with a customer, the accounts and the payment causal 1 of
    // a collection, and `scadenze` paid due dates (keys 1, 2, ...) of 30/04/2026.
    static void archivioConScadenzePagate(const QString& nome, int scadenze)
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
                 "INSERT INTO CAUPAGC (ID, TITOLO, CAUSALECONTABILE) VALUES (1, 'Bonifico', 5)"})
            db::Query::exec(dati, QString::fromLatin1(sql));
        for (int chiave = 1; chiave <= scadenze; ++chiave)
            db::Query::exec(dati, QStringLiteral("INSERT INTO SCADCLI (CODICEINTERNO, DATADOCUMENTO, NUMERODOCUMENTO, CODICEPERSONA, "
                                                 "NUMERORATA, DATASCADENZA, IMPORTORATA, TIPODOC, PAGATO, CONTABILIZZATO) VALUES "
                                                 "(%1, '2026-01-15', '%2', '0001', 1, '2026-04-30', %3, 0, 1, 0)")
                                      .arg(chiave)
                                      .arg(11 + chiave)
                                      .arg(chiave == 1 ? 100 : 50));
        dati.commit();
    }

    // The same command started by several programs at once: how many
    // succeeded (printing what they wrote); each other one must fail
    // saying one of the reasons.
    int gara(const QStringList& comando, int programmi, const QStringList& motivi)
    {
        // Every program is started before the first wait. Waiting inside this loop would run them
        // one after the other and there would be no race.
        std::vector<std::unique_ptr<QProcess>> avviati;
        for (int i = 0; i < programmi; ++i)
            avviati.push_back(avvia(comando));
        int riusciti = 0;
        for (auto& programma : avviati) {
            const Esito esito = attendi(*programma);
            if (esito.stato == 0) {
                ++riusciti;
                EXPECT_TRUE(esito.out.startsWith("CODICEINTERNO=")) << esito.out.toStdString();
                continue;
            }
            EXPECT_EQ(esito.stato, 1);
            // A loser may meet either reason, depending on when it arrives, so one match out of
            // the list is enough.
            EXPECT_TRUE(std::any_of(motivi.begin(), motivi.end(), [&](const QString& m) { return esito.err.contains(m); }))
                << esito.err.toStdString();
        }
        return riusciti;
    }

    // The first `quante` keys of the open bank receipts (unpaid, not
    // issued) of the own bank that has the most of them, and that bank.
    struct RicevuteAperte {
        // The keys stay text because they are only joined into SQL and command arguments.
        QString banca;
        QStringList chiavi;
    };
    static RicevuteAperte ricevuteAperte(db::Database& database, int quante)
    {
        // Both queries below share this condition, so the bank chosen by the count is the bank
        // whose receipts are then listed. COALESCE makes a NULL mark count as not paid and not
        // issued.
        const QString aperte = "FROM SCADCLI S JOIN TIPIPAG T ON T.CODICE = S.TIPOPAGAMENTO WHERE T.REGOLE CONTAINING "
                               "'TipoPagamentoRiba=SI' AND COALESCE(S.PAGATO, 0) = 0 AND COALESCE(S.EMESSARICHIESTAPAGAMENTO, 0) = 0";
        RicevuteAperte r;
        r.banca = testing_support::value(database, "SELECT FIRST 1 S.CODICENSBANCA " + aperte + " GROUP BY 1 ORDER BY COUNT(*) DESC");
        // The inner query takes the lowest keys and LIST joins them with commas. Fewer than
        // `quante` may come back, so callers check the number they got; with none, SkipEmptyParts
        // gives an empty list and not one empty key.
        r.chiavi = testing_support::value(database, QStringLiteral("SELECT LIST(CODICEINTERNO) FROM (SELECT FIRST %1 S.CODICEINTERNO ")
                                                        .arg(quante) +
                                                        aperte + " AND S.CODICENSBANCA = " + r.banca + " ORDER BY S.CODICEINTERNO)")
                       .split(',', Qt::SkipEmptyParts);
        return r;
    }

    // A demo archive of that size made by the command line in the host
    // folder; the parameters to attach to it.
    db::ConnectionParams archivioDemo(const QString& nome, int clienti, int fornitori, int scadenze, int registrazioni)
    {
        db::ConnectionParams parametri;
        parametri.name = host.filePath(nome);
        const Esito creato = vartem({"archivio", "crea", parametri.name, "--demo", "--clienti", QString::number(clienti), "--fornitori",
                                     QString::number(fornitori), "--scadenze", QString::number(scadenze), "--registrazioni",
                                     QString::number(registrazioni)});
        // A failed creation is recorded here but does not stop the calling test, since this
        // function returns a value.
        EXPECT_EQ(creato.stato, 0) << creato.err.toStdString();
        return parametri;
    }
};

} // namespace

TEST_F(IncassiCliTest, ACustomerInstalmentOfTheDemoArchiveIsCollectedOnce)
{
    const db::ConnectionParams parametri = archivioDemo("demo.fdb", 8, 4, 60, 10);
    const QString archivio = parametri.name;
    db::Database database;
    database.connect(parametri);
    // A due date that is not posted, not paid and not grouped. Being unpaid is what makes the
    // command ask for confirmation below.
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

    // --si answers the question with Yes. The given date lets the test know the number in advance:
    // no other registration has 15/12/2026, so this one is number 1 of its day.
    const Esito registrato = vartem(QStringList{"--si"} + su + QStringList{"incassi", "registra", "--scadenza", chiave, "--data",
                                                                          "15/12/2026"});
    ASSERT_EQ(registrato.stato, 0) << registrato.err.toStdString();
    EXPECT_TRUE(registrato.out.startsWith("CODICEINTERNO=")) << registrato.out.toStdString();
    EXPECT_TRUE(registrato.out.contains(" NREGISTRAZIONE=1\n")) << "the first of the day";
    // Takes the code out of a line such as `CODICEINTERNO=71 NREGISTRAZIONE=1`: the part before
    // the first blank, then what follows the equals sign, here 71.
    const QString codice = registrato.out.section(' ', 0, 0).section('=', 1);

    // The same due date a second time, with --si as well: confirming does not get past the check
    // on what is already posted.
    const Esito ripetuto = vartem(QStringList{"--si"} + su + QStringList{"incassi", "registra", "--scadenza", chiave});
    EXPECT_EQ(ripetuto.stato, 1);
    EXPECT_EQ(ripetuto.err, "Errore: La scadenza selezionata è già contabilizzata\n");

    // Requests that cannot be carried out: a key that is no number, one that does not exist, an
    // unknown payment causal and an unknown subcommand. They run with --si, so a missing
    // confirmation cannot be the reason for the failure.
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
    // One more than at the start: the repeated command and the wrong ones added nothing.
    EXPECT_EQ(testing_support::value(database, "SELECT COUNT(*) FROM PNOTA"), QString::number(registrazioni.toInt() + 1));
    // Paid, posted, and linked to the very registration whose code the command printed.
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
    archivioConScadenzePagate(nome, 1);
    const QStringList comando{"--si", "--archivio", nome, "incassi", "registra", "--scadenza", "1", "--causale-pagamento", "1"};
    EXPECT_EQ(gara(comando, 4, {"è già contabilizzata", "è già in editazione da parte di un altro utente"}), 1);
    db::Database archivio;
    db::ConnectionParams parametri;
    parametri.name = nome;
    archivio.connect(parametri);
    EXPECT_EQ(testing_support::value(archivio, "SELECT COUNT(*) FROM PNOTA"), "1");
    EXPECT_EQ(testing_support::value(archivio, "SELECT COUNT(*) FROM PNOTAMOV"), "2");
    EXPECT_EQ(testing_support::value(archivio, "SELECT ID_CONTABILIZZATO FROM SCADCLI"),
              testing_support::value(archivio, "SELECT CODICEINTERNO FROM PNOTA"));
}

// One machine, one local archive, three programs at once: the module in
// this program (as the host's library would be) keeps the archive and the
// user database open and posts a collection of its own while two vartem
// race on another due date; one registration each, the loser told why,
// and the archive sound afterwards.
TEST_F(IncassiCliTest, ProgramsOfOneMachineShareALocalArchiveAndRaceOnOneDueDate)
{
    const QString archivioLocale = host.filePath("condiviso.fdb");
    archivioConScadenzePagate(archivioLocale, 2);
    ScriptedMessageService messaggi;
    auto modulo = testing_support::sessioneSuArchivio(host.path(), archivioLocale, messaggi);
    ASSERT_TRUE(modulo->IBDatabase1().isConnected()) << messaggi.texts().join(" | ").toStdString();
    auto contabilita = std::make_unique<TDataModuleContabF>(*modulo);

    const QStringList comando{"--si", "--archivio", archivioLocale, "incassi", "registra", "--scadenza", "1", "--causale-pagamento", "1"};
    std::vector<std::unique_ptr<QProcess>> gara;
    for (int i = 0; i < 2; ++i)
        gara.push_back(avvia(comando));
    IncassoScadenza incasso(*contabilita, TipoSoggetto::Cliente);
    QString esclusa;
    const std::optional<ScadenzaDaContabilizzare> seconda = incasso.leggi(2, esclusa);
    ASSERT_TRUE(seconda.has_value());
    EXPECT_TRUE(incasso.contabilizza(*seconda, "1", "30/04/2026", false).has_value()) << messaggi.texts().join(" | ").toStdString();
    int riuscite = 0;
    for (auto& programma : gara) {
        const Esito esito = attendi(*programma);
        if (esito.stato == 0) {
            ++riuscite;
            continue;
        }
        EXPECT_TRUE(esito.err.contains("è già contabilizzata") || esito.err.contains("è già in editazione da parte di un altro utente"))
            << esito.err.toStdString();
    }
    EXPECT_EQ(riuscite, 1);
    EXPECT_EQ(testing_support::value(modulo->IBDatabase1(), "SELECT COUNT(*) FROM PNOTA"), "2");
    EXPECT_EQ(testing_support::value(modulo->IBDatabase1(), "SELECT LIST(DISTINCT NREGISTRAZIONE) FROM PNOTA"), "1,2")
        << "one number each on the same day";
    EXPECT_EQ(testing_support::value(modulo->IBDatabase1(), "SELECT COUNT(*) FROM SCADCLI S JOIN PNOTA P ON P.CODICEINTERNO = "
                                                            "S.ID_CONTABILIZZATO WHERE S.CONTABILIZZATO = 1"),
              "2");
    contabilita.reset();
    modulo.reset();
    testing_support::validaArchivio(archivioLocale);
}

// Two programs post the unpaid receipt of the same due date at once: one
// registration, and the other program fails saying why.
TEST_F(IncassiCliTest, ConcurrentUnpaidPostingsOfOneDueDateWriteOneAndTheOtherSaysWhy)
{
    VARTEM_REQUIRE_TEST_SERVER(server);
    // The due date starts with PAGATO 2, the value that `insoluti segna` sets for an unpaid
    // receipt. Bank 1 points to causal 8 and to charges of 10, which the posting of an unpaid
    // receipt refers to.
    const QString nome = testing_support::serverArchiveWith(server, "insoluti", {
        "INSERT INTO PCONTI (CODICE, TIPO, DESCRIZIONE) VALUES ('30001000001', 3, 'Banca')",
        "INSERT INTO PCONTI (CODICE, TIPO, DESCRIZIONE) VALUES ('28001000002', 3, 'Spese')",
        "INSERT INTO PCONTI (CODICE, TIPO, DESCRIZIONE) VALUES ('05001000001', 3, 'Rossi')",
        "INSERT INTO CLIENTI (CODICE, RAGSOC, CONTO) VALUES ('0001', 'Rossi', '05001000001')",
        "INSERT INTO PAGAMENT (CODICE, DESCRIZIONE, MODALITAPAGAMENTO) VALUES (3, 'Ri.Ba.', 'MP12')",
        "INSERT INTO CAUSALI (CODICE, DESCRIZIONE, CLIENTE, DACLIFOR, DESCRIZIONEAGGIUNTIVA, CONTROLLOIMPORTI, CONTO1, DA1, "
        "TIPOIMPORTO1, CONTO2, DA2, TIPOIMPORTO2) VALUES (8, 'Insoluto', 1, 'D', 1, 1, '30001000001', 'A', 6, "
        "'28001000002', 'A', 1)",
        "INSERT INTO BANCHE (CODICE, DESCRIZIONE, NSBANCA, CAUSALECONTABILEINSOLUTO, SPESEINSOLUTO) VALUES (1, 'Banca', 1, 8, 10)",
        "INSERT INTO SCADCLI (CODICEINTERNO, DATADOCUMENTO, NUMERODOCUMENTO, CODICEPERSONA, NUMERORATA, DATASCADENZA, "
        "IMPORTORATA, TIPODOC, CODICEPAGAMENTO, CODICENSBANCA, PAGATO, CONTABILIZZATO) VALUES (1, '2026-01-15', '12', "
        "'0001', 1, '2026-04-30', 100, 0, 3, 1, 2, 0)",
    });
    const QStringList comando{"--archivio", nome, "insoluti", "registra", "--scadenza", "1", "--data", "05/05/2026"};
    // As in the collection race, the two messages stand for arriving after the winner and arriving
    // during its work.
    EXPECT_EQ(gara(comando, 3, {"ha già l'insoluto contabilizzato", "è già in editazione da parte di un altro utente"}), 1);
    db::Database archivio;
    db::ConnectionParams parametri;
    parametri.name = nome;
    archivio.connect(parametri);
    EXPECT_EQ(testing_support::value(archivio, "SELECT COUNT(*) FROM PNOTA"), "1");
    // The unpaid posting has its own link, ID_CONTABILIZZATO_INS, separate from the
    // ID_CONTABILIZZATO of a collection.
    EXPECT_EQ(testing_support::value(archivio, "SELECT ID_CONTABILIZZATO_INS FROM SCADCLI"),
              testing_support::value(archivio, "SELECT CODICEINTERNO FROM PNOTA"));
}

// An error told on the way is a failure of the program.
TEST_F(IncassiCliTest, AUserDatabaseThatCannotBeOpenedIsAFailure)
{
    const db::ConnectionParams parametri = archivioDemo("demo.fdb", 2, 2, 4, 2);
    // The archive is created first because that command uses the same host folder. Then the user
    // database is overwritten with 8192 letters, which is no database.
    QFile rotto(host.filePath("user/user.fdb"));
    ASSERT_TRUE(rotto.open(QIODevice::WriteOnly | QIODevice::Truncate));
    rotto.write(QByteArray(8192, 'x'));
    rotto.close();
    const Esito esito = vartem({"--archivio", parametri.name, "saldo", "05001000001"});
    // The archive itself is intact and the balance could be read, yet the run must not end with 0.
    // The exact status is left open.
    EXPECT_NE(esito.stato, 0) << esito.out.toStdString();
    EXPECT_TRUE(esito.err.contains("Errore inizializzazione database utenti")) << esito.err.toStdString();
}

// The withholding records of the demo archive: a record computed on the
// command line, then the transfer of those due on the 16th, refused while a
// supplier cannot be transferred and posted once mended.
TEST_F(IncassiCliTest, WithholdingRecordsAreComputedAndTheirTransferPostedOnce)
{
    const db::ConnectionParams parametri = archivioDemo("ritenute.fdb", 4, 40, 10, 4);
    const QString archivio = parametri.name;
    db::Database database;
    database.connect(parametri);
    // the records paid last month, whose tax falls due this month and is
    // not transferred yet (the older ones the demo transferred)
    const QString daGirare = "FROM FATTRA WHERE DATASCADENZAVERS IS NOT NULL AND GIRORITENUTA IS NULL";
    const QString professionista = testing_support::value(database, "SELECT FIRST 1 FORNITORE " + daGirare + " ORDER BY ID");
    ASSERT_FALSE(professionista.isEmpty()) << "the demo has withholding records";
    // The value comes in ISO form, which suits the SQL comparisons; the command line wants the day
    // first, so it is converted below for the filter.
    const QString scadenza = testing_support::value(database, "SELECT FIRST 1 DATASCADENZAVERS " + daGirare);
    // The number of records the transfer has to post. It is compared later with the new
    // registrations, the links and the credit movements.
    const QString dovute = testing_support::value(database, "SELECT COUNT(*) " + daGirare + " AND DATASCADENZAVERS = '" + scadenza + "'");
    const QString registrazioni = testing_support::value(database, "SELECT COUNT(*) FROM PNOTA");
    // Without a transfer causal the records cannot be posted, so the first transfer below must be
    // blocked.
    testing_support::exec(database, "UPDATE CAURITA SET CAUSALEGIRORITENUTA = NULL");
    database.disconnect();
    const QStringList su{"--archivio", archivio};
    const QString filtro = QDate::fromString(scadenza, Qt::ISODate).toString("dd/MM/yyyy");

    // The fees of 1000 and the VAT of 220 make 1220. The tax is 20 % of 100 % of the fees, 200, so
    // the net fee is 800 and the amount to pay is 1220 - 200 = 1020.
    const Esito calcolo = vartem(su + QStringList{"ritenute", "calcola", "--fornitore", professionista, "--data-fattura", "10/03/2026",
                                                  "--compensi", "1000", "--iva", "220", "--perc-imponibile", "100", "--perc-ritenuta",
                                                  "20"});
    ASSERT_EQ(calcolo.stato, 0) << calcolo.err.toStdString();
    const QStringList righe = calcolo.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(righe.size(), 22);
    EXPECT_EQ(righe.first(), "ID=0");
    // The names with nothing after the equals sign are dates and links not set yet; they are
    // printed all the same, which keeps the number of lines at 22.
    for (const char* attesa : {"DATAFATTURA=10/03/2026", "TOTALEFATTURA=1220,00", "IMPONIBILEIRPEF=1000,00", "IMPORTORITENUTA=200,00",
                               "COMPENSONETTO=800,00", "IMPORTODAPAGARE=1020,00", "DATAPAGAMENTO=", "GIRORITENUTA="})
        EXPECT_TRUE(righe.contains(QString::fromLatin1(attesa))) << attesa;
    EXPECT_EQ(righe.last(), "GIRORITENUTA=");

    // without percentages the supplier's withholding causal gives them (100 % of
    // the fees, 20 %), as in the window; an unknown supplier is refused
    const Esito dallaCausale = vartem(su + QStringList{"ritenute", "calcola", "--fornitore", professionista, "--data-fattura",
                                                       "10/03/2026", "--compensi", "1000", "--iva", "220"});
    ASSERT_EQ(dallaCausale.stato, 0) << dallaCausale.err.toStdString();
    // The line breaks around the text make it a whole line, so a longer name with the same ending
    // or a longer amount cannot match.
    EXPECT_TRUE(dallaCausale.out.contains("\nIMPORTORITENUTA=200,00\n")) << dallaCausale.out.toStdString();
    EXPECT_TRUE(dallaCausale.out.contains("\nIMPORTODAPAGARE=1020,00\n")) << dallaCausale.out.toStdString();
    const Esito sconosciuto = vartem(su + QStringList{"ritenute", "calcola", "--fornitore", "ZZZ9", "--data-fattura", "10/03/2026",
                                                      "--compensi", "1000"});
    EXPECT_EQ(sconosciuto.stato, 1);
    EXPECT_TRUE(sconosciuto.err.contains("fornitore \"ZZZ9\" non trovato")) << sconosciuto.err.toStdString();

    // The filter matches records that are due, and --si confirms, but findings of the blocking
    // kind cannot be confirmed away. They are listed on standard output, with status 1.
    const Esito bloccato = vartem(QStringList{"--si"} + su + QStringList{"ritenute", "giro", "--data-filtro", filtro});
    EXPECT_EQ(bloccato.stato, 1);
    EXPECT_TRUE(bloccato.out.startsWith("Rilevate segnalazioni bloccanti - Operazione non consentita\n- Rit. acc. n° "))
        << bloccato.out.toStdString();
    EXPECT_TRUE(bloccato.out.contains("che non ha una causale contabile per il giro\n\n"));

    database.connect(parametri);
    EXPECT_EQ(testing_support::value(database, "SELECT COUNT(*) FROM PNOTA"), registrazioni) << "nothing posted";
    // With a causal in place the same command goes through. The number 10 is also how the checks
    // below recognise the transfers.
    testing_support::exec(database, "UPDATE CAURITA SET CAUSALEGIRORITENUTA = 10");
    database.disconnect();
    const Esito giro = vartem(QStringList{"--si"} + su + QStringList{"ritenute", "giro", "--data-filtro", filtro});
    ASSERT_EQ(giro.stato, 0) << giro.err.toStdString() << giro.out.toStdString();
    EXPECT_TRUE(giro.out.endsWith("Elaborazione completata\n")) << giro.out.toStdString();
    // Nothing left to post is a normal end with status 0, so the command can be repeated without
    // harm to the books.
    const Esito ancora = vartem(QStringList{"--si"} + su + QStringList{"ritenute", "giro", "--data-filtro", filtro});
    EXPECT_EQ(ancora.stato, 0);
    EXPECT_EQ(ancora.out, "Nessuna ritenuta da contabilizzare\n");

    database.connect(parametri);
    // One registration is written for each record, not one total for the due date.
    EXPECT_EQ(testing_support::value(database, "SELECT COUNT(*) FROM PNOTA"), QString::number(registrazioni.toInt() + dovute.toInt()));
    // Follows each link from the record to its registration and requires causal 10 and the same
    // supplier. A missing or crossed link would make the count smaller than the records due.
    EXPECT_EQ(testing_support::value(database, "SELECT COUNT(*) FROM FATTRA A JOIN PNOTA B ON B.CODICEINTERNO = A.GIRORITENUTA "
                                               "WHERE B.CAUSALE = 10 AND B.CODICEFORNITORE = A.FORNITORE AND A.DATASCADENZAVERS = '" + scadenza + "'"),
              dovute);
    // Each registration must also have a credit movement on 13002000001 for exactly the tax
    // withheld in its record.
    EXPECT_EQ(testing_support::value(database, "SELECT COUNT(*) FROM PNOTAMOV M JOIN FATTRA A ON M.CODICEREGISTRAZIONE = A.GIRORITENUTA "
                                               "WHERE M.CONTO = '13002000001' AND M.DAREAVERE = 'A' AND M.IMPORTOTOTALE = A.IMPORTORITENUTA "
                                               "AND A.DATASCADENZAVERS = '" + scadenza + "'"),
              dovute);
}

// A bulk transfer killed halfway: every registration written is linked to
// its record and every link names a registration; a second run posts the
// rest.
TEST_F(IncassiCliTest, AKilledBulkTransferLeavesEachPostedRecordLinkedAndTheRestToDo)
{
    const db::ConnectionParams parametri = archivioDemo("giro.fdb", 4, 40, 10, 4);
    const QString archivio = parametri.name;
    db::Database database;
    database.connect(parametri);
    const QString professionista = testing_support::value(database, "SELECT FIRST 1 FORNITORE FROM FATTRA ORDER BY ID");
    ASSERT_FALSE(professionista.isEmpty());
    // Enough records that the run is still busy after the fortieth, where it is killed. A faster
    // program may need more, or the check that it did not finish will fail.
    constexpr int kRighe = 600;
    {
        db::Transaction t(database);
        t.start();
        // One block inserts the 600 records on the server side. They share the due date
        // 2030-02-16, which the filter of the command selects, and their invoice numbers run from
        // K0 to K599.
        db::Query::executeImmediate(t, QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
            "INSERT INTO FATTRA (ID, FORNITORE, DATAFATTURA, NUMEROFATTURA, RATA, COMPENSI, IMPORTORITENUTA, DATASCADENZAVERS) VALUES "
            "(GEN_ID(IDFATTRACOUNTER, 1), '%2', '2030-01-10', 'K' || :I, 1, 1000, 200, '2030-02-16'); I = I + 1; END END")
                                           .arg(kRighe)
                                           .arg(professionista));
        t.commit();
    }
    database.disconnect();
    const QStringList giro{"--si", "--archivio", archivio, "ritenute", "giro", "--data-filtro", "16/02/2030"};
    auto programma = avvia(giro);
    bool aMeta = false;
    // The wait ends with false when the program finishes or stays silent for 60 seconds, so the
    // loop cannot hang. canReadLine keeps a line that has arrived only in part for the next round.
    while (!aMeta && programma->waitForReadyRead(60000)) {
        while (programma->canReadLine())
            if (programma->readLine().startsWith("giro 40/"))
                aMeta = true;
    }
    ASSERT_TRUE(aMeta) << "the run reported its progress";
    // kill gives the program no chance to tidy up, so what the archive holds afterwards is what
    // was committed.
    programma->kill();
    programma->waitForFinished(30000);

    database.connect(parametri);
    // Checks the link in both directions: as many registrations with causal 10 as linked records,
    // and no link to a registration that is not there. It also wants movements under each of them.
    // The counts cover the whole archive, including the transfers the demo made.
    auto coerente = [&] {
        EXPECT_EQ(testing_support::value(database, "SELECT COUNT(*) FROM PNOTA WHERE CAUSALE = 10"),
                  testing_support::value(database, "SELECT COUNT(*) FROM FATTRA WHERE GIRORITENUTA IS NOT NULL"));
        EXPECT_EQ(testing_support::value(database, "SELECT COUNT(*) FROM FATTRA A WHERE A.GIRORITENUTA IS NOT NULL AND NOT EXISTS "
                                                   "(SELECT 1 FROM PNOTA P WHERE P.CODICEINTERNO = A.GIRORITENUTA AND P.CAUSALE = 10)"),
                  "0");
        EXPECT_EQ(testing_support::value(database, "SELECT COUNT(*) FROM PNOTA P WHERE P.CAUSALE = 10 AND NOT EXISTS "
                                                   "(SELECT 1 FROM PNOTAMOV M WHERE M.CODICEREGISTRAZIONE = P.CODICEINTERNO)"),
                  "0")
            << "no registration without its movements";
    };
    coerente();
    const int fatte = testing_support::value(database, "SELECT COUNT(*) FROM FATTRA WHERE DATASCADENZAVERS = '2030-02-16' AND "
                                                       "GIRORITENUTA IS NOT NULL")
                          .toInt();
    // The fortieth progress line had been read before the kill, so at least 40 records must
    // already be posted for good.
    EXPECT_GE(fatte, 40);
    EXPECT_LT(fatte, kRighe) << "killed before the end";
    database.disconnect();

    const Esito resto = vartem(giro);
    ASSERT_EQ(resto.stato, 0) << resto.err.toStdString();
    // The second run numbers only what is left: with 45 records done it would begin with `giro
    // 1/555`.
    EXPECT_TRUE(resto.out.startsWith(QStringLiteral("giro 1/%1\n").arg(kRighe - fatte))) << resto.out.left(200).toStdString();
    database.connect(parametri);
    coerente();
    EXPECT_EQ(testing_support::value(database, "SELECT COUNT(*) FROM FATTRA WHERE DATASCADENZAVERS = '2030-02-16' AND "
                                               "GIRORITENUTA IS NULL"),
              "0");
}

// Batches killed halfway by the operator's machine: what each promises as
// one unit is all there or not at all, and the archive validates.
class InterruzioniCliTest : public IncassiCliTest {
protected:
    // Runs the command until a line of its standard error starts with
    // `segnale`, then kills it.
    void uccidiA(const QStringList& argomenti, const QByteArray& segnale)
    {
        auto programma = avvia(argomenti);
        programma->setReadChannel(QProcess::StandardError);
        bool arrivato = false;
        while (!arrivato && programma->waitForReadyRead(40000))
            while (programma->canReadLine())
                if (programma->readLine().startsWith(segnale))
                    arrivato = true;
        if (!arrivato && programma->state() != QProcess::NotRunning)
            ADD_FAILURE() << testing_support::statoDelProcesso(programma->processId()).toStdString();
        ASSERT_TRUE(arrivato) << "the run reported its progress";
        programma->kill();
        ASSERT_TRUE(testing_support::attendiFine(*programma, 30000, QStringLiteral("fine del programma ucciso")));
    }
};

TEST_F(InterruzioniCliTest, AKilledSubAccountGenerationLeavesNoAccountAndNoCustomerChanged)
{
    // With 3000 customers the run lasts long enough to be stopped at 40 %.
    const db::ConnectionParams parametri = archivioDemo("conti.fdb", 3000, 2, 10, 2);
    const QStringList su{"--archivio", parametri.name};
    db::Database database;
    database.connect(parametri);
    // a second master account offered for customers, the one the run moves them to
    testing_support::exec(database, "DELETE FROM TABX WHERE NOME = 'Mastro2Cli'");
    // A master account that is not offered is refused before the work starts, so 05002 has to be
    // in the list for this run to begin.
    testing_support::exec(database, "INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'Mastro2Cli', '05002')");
    // Number of accounts and number of customers already under 05002, joined in one text so that a
    // single comparison covers both.
    const QString prima = testing_support::value(database, "SELECT (SELECT COUNT(*) FROM PCONTI) || '|' || "
                                                           "(SELECT COUNT(*) FROM CLIENTI WHERE CONTO STARTING WITH '05002') FROM RDB$DATABASE");
    database.disconnect();

    uccidiA(su + QStringList{"conti", "genera", "clienti", "--mastro-conto", "05002", "--opzione", "0"}, "40% ");

    // The structure of the file is validated first, then its contents are read.
    testing_support::validaArchivio(parametri.name);
    database.connect(parametri);
    // At 40 % many customers had been dealt with, but the generation is one unit: neither a new
    // account nor a changed customer may remain.
    EXPECT_EQ(testing_support::value(database, "SELECT (SELECT COUNT(*) FROM PCONTI) || '|' || "
                                               "(SELECT COUNT(*) FROM CLIENTI WHERE CONTO STARTING WITH '05002') FROM RDB$DATABASE"),
              prima);
    database.disconnect();

    ASSERT_EQ(vartem(su + QStringList{"conti", "genera", "clienti", "--mastro-conto", "05002", "--opzione", "0"}).stato, 0);
    database.connect(parametri);
    // The repeated run must move every customer that is not blocked and has no other holder for
    // its invoices, which shows that the killed run left nothing in the way.
    EXPECT_EQ(testing_support::value(database, "SELECT COUNT(*) FROM CLIENTI WHERE CONTO STARTING WITH '05002'"),
              testing_support::value(database, "SELECT COUNT(*) FROM CLIENTI WHERE COALESCE(BLOCCO, 0) = 0 AND INTESTATARIOFATTURA IS NULL"));
}

TEST_F(InterruzioniCliTest, AKilledJournalImportLeavesNoneOfTheFilesRegistrations)
{
    const db::ConnectionParams parametri = archivioDemo("importa.fdb", 4, 2, 10, 3);
    const QStringList su{"--archivio", parametri.name};
    // 2,000 transfers between the bank and the revenue account
    constexpr int kRegistrazioni = 2000;
    QStringList registrazioni;
    // The day is 1 + i % 28, so it stays between 01 and 28: i = 27 gives 28 and i = 28 gives 01.
    // Both movements take the same amount i, which keeps each registration balanced.
    for (int i = 1; i <= kRegistrazioni; ++i)
        registrazioni << QStringLiteral(R"({"DATAREGISTRAZIONE": "%1/03/2026", "CAUSALE": "7", "MOVIMENTI": [)"
                                        R"({"CONTO": "04001000001", "DAREAVERE": "D", "IMPORTOTOTALE": %2}, )"
                                        R"({"CONTO": "28001000001", "DAREAVERE": "A", "IMPORTOTOTALE": %2}]})")
                             .arg(1 + i % 28, 2, 10, QChar(u'0'))
                             .arg(i);
    const QString json = host.filePath("giroconti.json");
    QFile file(json);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(("[" + registrazioni.join(",\n") + "]").toUtf8());
    file.close();
    // Registrations and movements in one text, `registrations|movements`, split again at the end
    // of the test.
    const QString conta = "SELECT (SELECT COUNT(*) FROM PNOTA) || '|' || (SELECT COUNT(*) FROM PNOTAMOV) FROM RDB$DATABASE";
    db::Database database;
    database.connect(parametri);
    const QString prima = testing_support::value(database, conta);
    database.disconnect();

    const QStringList importa = su + QStringList{"registrazioni", "importa", json};
    // Even at 90 % nothing may be kept, because the file is imported as one unit. Each round
    // starts from the state the previous one must have left unchanged, so all are compared with
    // the same `prima`.
    for (const char* punto : {"10% ", "60% ", "90% "}) {
        SCOPED_TRACE(punto);
        uccidiA(importa, punto);
        testing_support::validaArchivio(parametri.name);
        database.connect(parametri);
        EXPECT_EQ(testing_support::value(database, conta), prima);
        database.disconnect();
    }

    const Esito tutto = vartem(importa);
    ASSERT_EQ(tutto.stato, 0) << tutto.err.toStdString();
    EXPECT_EQ(tutto.out.count("CODICEINTERNO="), kRegistrazioni);
    database.connect(parametri);
    // Each registration adds one row to PNOTA and two to PNOTAMOV, so the complete import adds
    // 2000 and 4000.
    EXPECT_EQ(testing_support::value(database, conta),
              QStringLiteral("%1|%2").arg(prima.section('|', 0, 0).toInt() + kRegistrazioni)
                  .arg(prima.section('|', 1, 1).toInt() + 2 * kRegistrazioni));
}

// A new user's first month on the demo company, from the command line: a
// Ri.Ba. file of the open receipts, an unpaid receipt posted, a collection
// posted, the ledger of the customer; the books agree before and after.
// A movement removed is then named by the check, with status 1.
TEST_F(IncassiCliTest, TheDemoBooksAgreeBeforeAndAfterTheFirstPostingsAndABreachIsNamed)
{
    const db::ConnectionParams parametri = archivioDemo("libri.fdb", 60, 15, 250, 60);
    const QStringList su{"--archivio", parametri.name};
    // Here the archive is an argument of the command itself, without --archivio.
    const QStringList verifica{"archivio", "verifica", parametri.name};
    // The check reports on two things, the books and the pages of the database file, and both
    // lines must be clean before the postings and after them.
    const QString coerente = "Nessuna violazione: i conti dell'archivio sono coerenti\nPagine dell'archivio: nessun errore\n";
    const Esito prima = vartem(verifica);
    EXPECT_EQ(prima.stato, 0) << prima.out.toStdString();
    EXPECT_EQ(prima.out, coerente);

    db::Database database;
    database.connect(parametri);
    const RicevuteAperte aperte = ricevuteAperte(database, 10);
    const QString banca = aperte.banca;
    const QString ricevute = aperte.chiavi.join(',');
    // Already marked unpaid, but with the unpaid posting still to be made, so `insoluti registra`
    // can take it without the marking step.
    const QString insoluta = testing_support::value(database, "SELECT MIN(CODICEINTERNO) FROM SCADCLI WHERE PAGATO = 2 AND "
                                                              "COALESCE(CONTABILIZZATO_INS, 0) = 0");
    const QString aperta = testing_support::value(database, "SELECT MIN(S.CODICEINTERNO) FROM SCADCLI S WHERE COALESCE(S.PAGATO, 0) = 0 "
                                                            "AND S.TIPOPAGAMENTO <> 3");
    const QString conto = testing_support::value(database, "SELECT C.CONTO FROM SCADCLI S JOIN CLIENTI C ON C.CODICE = "
                                                           "S.CODICEPERSONA WHERE S.CODICEINTERNO = " + aperta);
    database.disconnect();
    ASSERT_FALSE(ricevute.isEmpty());
    ASSERT_FALSE(insoluta.isEmpty());
    ASSERT_FALSE(aperta.isEmpty());

    const QString flusso = host.filePath("riba.txt");
    // --segna-emesse also marks the receipts as issued in the archive, so this command changes the
    // due dates and does not only write a file.
    const Esito esportato = vartem(QStringList{"--si"} + su +
                                   QStringList{"riba", "esporta", "--ns-banca", banca, "--scadenze", ricevute, "--file", flusso, "--segna-emesse"});
    EXPECT_EQ(esportato.stato, 0) << esportato.err.toStdString() << esportato.out.toStdString();
    EXPECT_TRUE(QFile::exists(flusso));
    const Esito insoluto = vartem(QStringList{"--si"} + su + QStringList{"insoluti", "registra", "--scadenza", insoluta});
    EXPECT_EQ(insoluto.stato, 0) << insoluto.err.toStdString() << insoluto.out.toStdString();
    // a receipt of the new file comes back: the window's two steps, then
    // the payment of the unpaid receipt, each refused when out of turn
    const QString tornata = aperte.chiavi.first();
    // The rows form a sequence and each depends on the state left by the one before: the receipt
    // is open, `segna` sets PAGATO to 2, `registra` needs that value, and `segna-pagato` sets 3.
    // Changing the order changes which steps are refused.
    const struct {
        QStringList comando;
        int stato;
        QString testo;
    } passi[] = {
        {{"insoluti", "registra", "--scadenza", tornata}, 1, "segnarla prima con: vartem insoluti segna --scadenza " + tornata},
        {{"insoluti", "segna", "--scadenza", tornata}, 0, "SCADENZA=" + tornata + " PAGATO=2\n"},
        {{"insoluti", "segna", "--scadenza", tornata}, 1, "La scadenza selezionata risulta già insoluta"},
        {{"insoluti", "registra", "--scadenza", tornata}, 0, "CODICEINTERNO="},
        {{"insoluti", "segna-pagato", "--scadenza", tornata}, 0, "SCADENZA=" + tornata + " PAGATO=3\n"},
        {{"insoluti", "segna"}, 1, "uso: vartem insoluti segna --scadenza ID"},
    };
    for (const auto& passo : passi) {
        const Esito esito = vartem(QStringList{"--si"} + su + passo.comando);
        EXPECT_EQ(esito.stato, passo.stato) << passo.comando.join(' ').toStdString() << esito.err.toStdString();
        // A step that succeeds is checked on standard output, a refused one on standard error.
        EXPECT_TRUE((passo.stato == 0 ? esito.out : esito.err).contains(passo.testo))
            << passo.comando.join(' ').toStdString() << ": " << esito.out.toStdString() << esito.err.toStdString();
    }
    const Esito incasso = vartem(QStringList{"--si"} + su + QStringList{"incassi", "registra", "--scadenza", aperta});
    EXPECT_EQ(incasso.stato, 0) << incasso.err.toStdString() << incasso.out.toStdString();
    // the customers paying by direct debit have their mandates: the first
    // SEPA file of their open due dates goes out without preparation
    database.connect(parametri);
    // Open due dates with payment method MP19 at own bank 1, the bank the export below is asked
    // for.
    const QString addebiti = testing_support::value(
        database, "SELECT LIST(CODICEINTERNO) FROM (SELECT S.CODICEINTERNO FROM SCADCLI S JOIN PAGAMENT P ON P.CODICE = "
                  "S.CODICEPAGAMENTO WHERE P.MODALITAPAGAMENTO = 'MP19' AND COALESCE(S.PAGATO, 0) = 0 AND S.CODICENSBANCA = 1 "
                  "ORDER BY 1)");
    database.disconnect();
    ASSERT_FALSE(addebiti.isEmpty()) << "the demo has open direct debits";
    const QString sdd = host.filePath("sdd.xml");
    // The debit date is worked out from today, since a fixed one would sooner or later lie in the
    // past.
    const Esito esportatoSdd = vartem(su + QStringList{"sdd", "esporta", "--ns-banca", "1", "--scadenze", addebiti, "--file", sdd,
                                                       "--data-addebito",
                                                       sdd::FlussoSdd::primaDataAddebito(QDate::currentDate()).toString("dd/MM/yyyy"),
                                                       "--segna-emesse"});
    EXPECT_EQ(esportatoSdd.stato, 0) << esportatoSdd.err.toStdString();
    // The keys are separated by commas, so three keys have two commas: the number of debits is the
    // commas plus one.
    EXPECT_EQ(esportatoSdd.out, QStringLiteral("ADDEBITI=%1 FILE=%2\n").arg(addebiti.count(u',') + 1).arg(sdd));
    const Esito partitario = vartem(su + QStringList{"partitario", conto});
    EXPECT_EQ(partitario.stato, 0) << partitario.err.toStdString();
    EXPECT_GE(partitario.out.count(u'\n'), 2) << partitario.out.toStdString();

    const Esito dopo = vartem(verifica);
    EXPECT_EQ(dopo.stato, 0) << dopo.out.toStdString();
    EXPECT_EQ(dopo.out, coerente);

    // the balance says its own side, as the ledger's debits and credits give it
    database.connect(parametri);
    const QString debitore = testing_support::value(database, "SELECT C.CONTO FROM SCADCLI S JOIN CLIENTI C ON C.CODICE = "
                                                              "S.CODICEPERSONA WHERE S.CODICEINTERNO = " + insoluta);
    // Debits count as positive and credits as negative, so a result above zero means that the
    // customer owes.
    const double netto = testing_support::value(database, "SELECT SUM(IIF(DAREAVERE = 'D', IMPORTOTOTALE, -IMPORTOTOTALE)) FROM PNOTAMOV "
                                                          "WHERE CONTO = '" + debitore + "'")
                             .toDouble();
    database.disconnect();
    EXPECT_GT(netto, 0) << "the customer of the unpaid receipt owes it again";
    const Esito saldo = vartem(su + QStringList{"saldo", debitore});
    // The side is told in words and the amount without a sign: 12345.6 gives `12.345,60 Dare`, the
    // same amount below zero ends in Avere. Less than half a cent counts as zero and has no side.
    const QString atteso = std::abs(netto) < 0.005 ? QString("0,00\n")
                                                   : QLocale(QLocale::Italian).toString(std::abs(netto), 'f', 2) +
                                                         (netto > 0 ? " Dare\n" : " Avere\n");
    EXPECT_EQ(saldo.out, atteso);

    database.connect(parametri);
    const QString fattura = testing_support::value(database, "SELECT MIN(CODICEINTERNO) FROM PNOTA WHERE TIPOREGISTROIVA = 'V'");
    // Taking one line out of a balanced sales registration leaves debit and credit unequal, the
    // breach the check has to name.
    testing_support::exec(database, "DELETE FROM PNOTAMOV WHERE CODICEREGISTRAZIONE = " + fattura + " AND NRIGA = 3");
    database.disconnect();
    const Esito rotto = vartem(verifica);
    EXPECT_EQ(rotto.stato, 1);
    EXPECT_TRUE(rotto.out.startsWith("Registrazione non quadrata: PNOTA " + fattura + " (n. ")) << rotto.out.toStdString();
    // Exactly one finding: the missing line must not set off the other checks as well.
    EXPECT_TRUE(rotto.out.endsWith("\n1 violazione trovata\n")) << rotto.out.toStdString();
    // The names of the checks go to standard error while the findings go to standard output.
    EXPECT_TRUE(rotto.err.contains("Controllo: Protocollo IVA\n"));
}

// The demo's books are written by many units of work: a building killed
// at any point leaves an archive that opens and whose books agree.
TEST_F(IncassiCliTest, ADemoKilledWhileItsBooksAreWrittenLeavesBooksThatAgree)
{
    // Three delays in milliseconds, counted from the moment the archive is reported as created, so
    // that the kill falls at different stages of the writing.
    for (const int dopoMs : {700, 1800, 3200}) {
        const QString nome = host.filePath(QStringLiteral("interrotto%1.fdb").arg(dopoMs));
        std::unique_ptr<QProcess> processo = avvia({"archivio", "crea", nome, "--demo", "--clienti", "60", "--fornitori", "15",
                                                    "--scadenze", "250", "--registrazioni", "60"});
        QByteArray letto;
        // The output may arrive in pieces, so it is collected until the sentence is complete.
        // Before that point there might be no archive to verify.
        while (!letto.contains("Creato l'archivio") && processo->waitForReadyRead(30000))
            letto += processo->readAllStandardOutput();
        ASSERT_TRUE(letto.contains("Creato l'archivio")) << letto.toStdString();
        // Serves as a pause that ends early if the program finishes first. Its result is not
        // needed, because the state is asked for on the next line.
        processo->waitForFinished(dopoMs);
        const bool finito = processo->state() == QProcess::NotRunning;
        processo->kill();
        processo->waitForFinished(10000);
        const Esito verifica = vartem({"archivio", "verifica", nome});
        // A run that finished before the kill must pass as well; the note in the message tells
        // which of the two cases failed.
        EXPECT_EQ(verifica.stato, 0) << dopoMs << " ms" << (finito ? " (finished first)" : "") << ": " << verifica.out.toStdString()
                                     << verifica.err.toStdString();
        EXPECT_TRUE(verifica.out.startsWith("Nessuna violazione")) << verifica.out.toStdString();
    }
}

namespace {

// A Ri.Ba. file read back with the positions of the published CBI layout
// (the head "IB", seven records a receipt, the tail "EF"; 120 characters
// and CR LF each); `campo(record, from, to)` counts from 1 as the layout does.
struct FlussoLetto {
    // Each entry keeps its CR LF, 122 bytes in all, so the line ends can be checked too.
    QList<QByteArray> record;

    explicit FlussoLetto(const QByteArray& byte)
    {
        // An incomplete piece at the end is left out, so the size of the file has to be checked
        // separately.
        for (qsizetype i = 0; i + 122 <= byte.size(); i += 122)
            record << byte.mid(i, 122);
    }
    // Both ends are included: positions 4 to 8 become mid(3, 5).
    static QByteArray campo(const QByteArray& r, int da, int a) { return r.mid(da - 1, a - da + 1); }
};

} // namespace

// The first bank file of a new company: the demo archive's own bank and
// receipts through `riba esporta`, read back field by field.
TEST_F(IncassiCliTest, TheBankFileOfANewArchiveFollowsTheStandardLayoutFieldByField)
{
    const db::ConnectionParams parametri = archivioDemo("riba.fdb", 60, 10, 250, 60);
    db::Database database;
    database.connect(parametri);
    const auto [banca, chiavi] = ricevuteAperte(database, 8);
    ASSERT_GE(chiavi.size(), 3);
    // The bank's SIA code, ABI, CAB and account number in one text, split at the bars. The size
    // check makes the indexes 0 to 3 valid.
    const QStringList nsBanca = testing_support::value(database, "SELECT CODICESIA || '|' || CODICEBANCAABI || '|' || CODICESPORTELLOCAB "
                                                                 "|| '|' || NSNUMCONTOCORRENTE FROM BANCHE WHERE CODICE = " + banca)
                                    .split('|');
    ASSERT_EQ(nsBanca.size(), 4);
    ASSERT_EQ(nsBanca[0].size(), 5) << "the own bank has its SIA code";
    database.disconnect();

    const QString flusso = host.filePath("RIBA.TXT");
    const Esito esito = vartem({"--archivio", parametri.name, "riba", "esporta", "--ns-banca", banca, "--scadenze", chiavi.join(','),
                                "--file", flusso, "--data", "14/12/2026"});
    ASSERT_EQ(esito.stato, 0) << esito.err.toStdString() << esito.out.toStdString();
    EXPECT_FALSE(esito.err.contains("Tracciato non standard")) << esito.err.toStdString();
    QFile file(flusso);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray byte = file.readAll();
    const int n = static_cast<int>(chiavi.size());
    // Seven records for each receipt plus head and tail: eight receipts give 58 records, 7076
    // bytes.
    ASSERT_EQ(byte.size(), (n * 7 + 2) * 122);
    // Printable ASCII and line ends only, so each character is one byte and the positions below
    // can be counted in bytes.
    for (const char c : byte)
        ASSERT_TRUE(c == '\r' || c == '\n' || (c >= 0x20 && c < 0x7F)) << "only basic characters: " << int(c);
    const FlussoLetto letto(byte);
    using F = FlussoLetto;
    for (const QByteArray& r : letto.record)
        ASSERT_EQ(r.right(2), "\r\n");

    const QByteArray testa = letto.record.first();
    EXPECT_EQ(F::campo(testa, 1, 3), " IB");
    EXPECT_EQ(F::campo(testa, 4, 8), nsBanca[0].toLatin1()) << "sender: the own bank's SIA code";
    EXPECT_EQ(F::campo(testa, 9, 13), nsBanca[1].toLatin1());
    EXPECT_EQ(F::campo(testa, 14, 19), "141226");
    // The name is chosen by the program, so here it must only be present; the tail has to repeat
    // it.
    EXPECT_NE(F::campo(testa, 20, 39).trimmed(), "") << "a medium name";
    EXPECT_EQ(F::campo(testa, 114, 114), "E");

    database.connect(parametri);
    qint64 totale = 0;
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(chiavi[i].toStdString());
        // Builds the expected values from the archive in the form the file uses: 824.64 due on
        // 30/04/2026 gives `82464|300426|` and then the ABI and CAB of the customer's bank.
        const QStringList scadenza = testing_support::value(database, "SELECT CAST(ROUND(IMPORTORATA * 100, 0) AS BIGINT) || '|' || "
                                                                      "LPAD(EXTRACT(DAY FROM DATASCADENZA), 2, '0') || LPAD(EXTRACT(MONTH FROM "
                                                                      "DATASCADENZA), 2, '0') || RIGHT(EXTRACT(YEAR FROM DATASCADENZA), 2) || "
                                                                      "'|' || CODICEBANCAABI || '|' || CODICESPORTELLOCAB FROM SCADCLI "
                                                                      "WHERE CODICEINTERNO = " + chiavi[i])
                                         .split('|');
        ASSERT_EQ(scadenza.size(), 4);
        const QByteArray progressivo = QByteArray::number(i + 1).rightJustified(7, '0');
        const char* tipi[] = {"14", "20", "30", "40", "50", "51", "70"};
        for (int k = 0; k < 7; ++k) {
            // Record 0 is the head, so the second receipt (i = 1) starts at record 8 and its type
            // 30 (k = 2) is record 10.
            const QByteArray& r = letto.record[1 + i * 7 + k];
            EXPECT_EQ(F::campo(r, 1, 3), QByteArray(" ") + tipi[k]);
            EXPECT_EQ(F::campo(r, 4, 10), progressivo);
        }
        const QByteArray& r14 = letto.record[1 + i * 7];
        EXPECT_EQ(F::campo(r14, 23, 28), scadenza[1].toLatin1());
        EXPECT_EQ(F::campo(r14, 29, 33), "30000");
        // Filled with zeros on the left to 13 digits: 82464 becomes 0000000082464.
        EXPECT_EQ(F::campo(r14, 34, 46), scadenza[0].toLatin1().rightJustified(13, '0')) << "the amount in cents";
        EXPECT_EQ(F::campo(r14, 47, 47), "-");
        EXPECT_EQ(F::campo(r14, 48, 52), nsBanca[1].toLatin1());
        EXPECT_EQ(F::campo(r14, 53, 57), nsBanca[2].toLatin1());
        EXPECT_EQ(F::campo(r14, 58, 69), nsBanca[3].toLatin1());
        EXPECT_EQ(F::campo(r14, 70, 74), scadenza[2].toLatin1());
        EXPECT_EQ(F::campo(r14, 75, 79), scadenza[3].toLatin1());
        EXPECT_EQ(F::campo(r14, 92, 96), nsBanca[0].toLatin1());
        EXPECT_EQ(F::campo(r14, 97, 97), "4");
        EXPECT_EQ(F::campo(r14, 120, 120), "E");
        // Summed in whole cents, so there is no rounding when the total is compared with the tail.
        totale += scadenza[0].toLongLong();
    }
    database.disconnect();

    const QByteArray coda = letto.record.last();
    EXPECT_EQ(F::campo(coda, 1, 3), " EF");
    EXPECT_EQ(F::campo(coda, 4, 8), nsBanca[0].toLatin1());
    EXPECT_EQ(F::campo(coda, 20, 39), F::campo(testa, 20, 39)) << "the head's medium name";
    // The tail closes the file with its own counts: the receipts, their total in cents, a second
    // total that stays at zero, and all records including head and tail.
    EXPECT_EQ(F::campo(coda, 46, 52).toInt(), n);
    EXPECT_EQ(F::campo(coda, 53, 67).toLongLong(), totale) << F::campo(coda, 53, 67).toStdString();
    EXPECT_EQ(F::campo(coda, 68, 82), QByteArray(15, '0'));
    EXPECT_EQ(F::campo(coda, 83, 89).toInt(), n * 7 + 2);
    EXPECT_EQ(F::campo(coda, 114, 114), "E");
}

// Amounts the file cannot carry stop the export, each naming its due
// date; a normal one beside them is not enough to write a file.
TEST_F(IncassiCliTest, AmountsTheBankFileCannotCarryAreBlockingFindingsAndNothingIsWritten)
{
    const db::ConnectionParams parametri = archivioDemo("importi.fdb", 60, 10, 250, 60);
    db::Database database;
    database.connect(parametri);
    const auto [banca, chiavi] = ricevuteAperte(database, 4);
    ASSERT_EQ(chiavi.size(), 4);
    // Row i belongs to key i of the list. In cents the third amount is 12345678901234, 14 digits
    // where the field has 13. The last amount is normal, and the null pointer says that no finding
    // is expected for it.
    const struct {
        const char* importo;
        const char* segnalazione;
    } casi[] = {
        {"-25.50", "Importo negativo (-25,50): una ricevuta Ri.Ba. addebita il cliente, non può accreditarlo (BLOCCANTE)"},
        {"0", "Importo nullo: la ricevuta non ha nulla da incassare (BLOCCANTE)"},
        {"123456789012.34", "Importo 123.456.789.012,34 oltre le 13 cifre (in centesimi) del record 14 (BLOCCANTE)"},
        {"824.64", nullptr},
    };
    QStringList righe;
    for (int i = 0; i < 4; ++i) {
        testing_support::exec(database, QStringLiteral("UPDATE SCADCLI SET IMPORTORATA = %1 WHERE CODICEINTERNO = %2")
                                            .arg(QString::fromLatin1(casi[i].importo), chiavi[i]));
        // The words by which a finding names its due date: document number, customer and
        // instalment. They are read from the archive so that each message can be tied to its own
        // row.
        righe << testing_support::value(database, "SELECT ' N° ' || NUMERODOCUMENTO || ' cliente ' || CODICEPERSONA || ' rata ' || "
                                                  "NUMERORATA FROM SCADCLI WHERE CODICEINTERNO = " + chiavi[i]);
    }
    database.disconnect();

    const QString flusso = host.filePath("RIBA.TXT");
    const Esito esito = vartem({"--archivio", parametri.name, "riba", "esporta", "--ns-banca", banca, "--scadenze", chiavi.join(','),
                                "--file", flusso});
    EXPECT_EQ(esito.stato, 1);
    EXPECT_TRUE(esito.err.contains("errori bloccanti: nessun file scritto")) << esito.err.toStdString();
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(casi[i].importo);
        // The colon closes the instalment number, so instalment 1 is not taken for instalment 10
        // of the same document.
        const QString rata = righe[i] + ": ";
        if (casi[i].segnalazione)
            EXPECT_TRUE(esito.err.contains(rata + QString::fromUtf8(casi[i].segnalazione))) << esito.err.toStdString();
        else
            EXPECT_FALSE(esito.err.contains(rata)) << esito.err.toStdString();
    }
    // One amount is good, but the export is all or nothing: a file with only that receipt would be
    // wrong too.
    EXPECT_FALSE(QFile::exists(flusso));
}
