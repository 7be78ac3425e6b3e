#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "db/query.h"
#include "db/transaction.h"
#include "masterdata/windows/clientiform.h"
#include "masterdata/core/datamodulevartem.h"
#include "masterdata/windows/nuovocliforform.h"
#include "masterdata/core/nuovodapartitaiva.h"
#include "schema/archiveschema.h"
#include "schema/demo/demoarchive.h"
#include "framework/windows/kzrgrid.h"
#include "framework/windows/modellogriglia.h"
#include "support/finestramodale.h"
#include "support/serverhttpfinto.h"
#include "support/sessionesuarchivio.h"
#include "support/testarchive.h"
#include "support/testsession.h"

using Kind = ScriptedMessageService::Kind;
using Risposta = testing_support::ServerHttpFinto::Risposta;

namespace {

// Comes alone when the importer ends without a stored customer and gives no reason, and is
// followed by a carriage return and the reason when there is one.
const QString kAnomalia = "Anomalia su NUOVO DA PARTITA IVA. Si prega di controllare se tutte le operazioni svolte sono corrette";

// The pieces are pasted into the JSON as they are, so a line break has to be passed as a backslash
// and an n. The vatNumber is the same in every answer, yet the tests expect the number they asked
// for, so the stored one must come from the request.
QByteArray viesValida(const char* nome, const char* indirizzo)
{
    return QByteArray(R"({"isValid": true, "requestDate": "2026-12-14T10:00:00.000Z", "userError": "VALID", "name": ")") + nome +
        R"(", "address": ")" + indirizzo + R"(", "vatNumber": "12345671007"})";
}

// The busy answer arrives with HTTP status 200, so it can be recognised only from the body.
const QByteArray kViesOccupato = R"({"isValid": false, "userError": "MS_MAX_CONCURRENT_REQ"})";

// Runs a test with the service's answers pointed at the fake server and
// quick retries.
class AmbienteImportatore {
public:
    // Shortens the importer's pause between attempts to 10 ms; the busy cases would otherwise slow
    // the test down.
    AmbienteImportatore() { qputenv("SENTOR_PAUSA_MS", "10"); }
    ~AmbienteImportatore()
    {
        // Variables of the process outlive a test, so they are removed here, even when an
        // assertion ends the test early. The libraries folder is set by single tests and would
        // otherwise send the following ones to a folder that no longer exists.
        qunsetenv("SENTOR_PAUSA_MS");
        qunsetenv("VARTEM_CARTELLA_LIBRERIE");
    }
};

} // namespace

class NuovoDaPartitaIvaTest : public ::testing::Test {
protected:
    testing_support::TestSession fixture;
    testing_support::ServerHttpFinto servizio;
    AmbienteImportatore ambiente;

    void SetUp() override
    {
        // The customer that the duplicate checks run into.
        exec("INSERT INTO CLIENTI (CODICE, RAGSOC, PI) VALUES ('C1', 'Rossi', '00743110157')");
        impostazione("NuovoDaPI_UrlServizio", servizio.url("/vat/"));
        fixture.session().IBTransaction1().restart();
    }
    void exec(const QString& sql) { testing_support::exec(fixture.archive().database(), sql); }
    QString value(const QString& sql) { return testing_support::value(fixture.archive().database(), sql); }
    // The old row is deleted first, so a setting can be changed several times in a test and still
    // has one row. Both texts are pasted into the SQL, so they must not contain an apostrophe. The
    // restart lets the session see the new value.
    void impostazione(const QString& nome, const QString& valore)
    {
        exec(QStringLiteral("DELETE FROM TABX WHERE NOME = '%1'").arg(nome));
        exec(QStringLiteral("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), '%1', '%2')").arg(nome, valore));
        fixture.session().IBTransaction1().restart();
    }
    // A new object for each call keeps anything from one attempt out of the next. With forza, a
    // number that is already present no longer stops the creation.
    NuovoDaPartitaIva::Esito crea(const QString& partitaIva, const QString& codice, bool forza = false)
    {
        return NuovoDaPartitaIva(fixture.session(), false).crea(partitaIva, codice, forza);
    }
};

TEST_F(NuovoDaPartitaIvaTest, TheNumberAndTheExistenceAreCheckedBeforeAnythingStarts)
{
    struct Caso {
        const char* partitaIva;
        bool forza;
        const char* avviso;
    };
    // The cases follow the order of the checks: empty, ten characters, eleven characters with a
    // letter, and finally a well-formed number that is already taken.
    const Caso casi[] = {
        {"", false, "Nessuna partita IVA specificata"},
        {"1234567100", false, "La partita IVA deve essere di 11 cifre"},
        {"1234567100A", false, "La partita IVA deve contenere solo cifre"},
        {"00743110157", false, "Esiste il cliente codice C1, Rag. Soc. \"Rossi\" già inserito con questa partita IVA"},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.avviso);
        const NuovoDaPartitaIva::Esito esito = crea(caso.partitaIva, "N1", caso.forza);
        EXPECT_EQ(esito.gravita, NuovoDaPartitaIva::Gravita::Avviso);
        EXPECT_EQ(esito.testo, QString::fromUtf8(caso.avviso));
    }
    // the paid service without its token stops before the importer starts
    impostazione("NuovoDaPI_Servizio", "OPENAPI");
    // The number is a duplicate, but forza gets it past that check, so the missing token is what
    // stops it.
    EXPECT_EQ(crea("00743110157", "N1", true).testo,
              "Impossibile procedere con NUOVO DA PARTITA IVA, manca chiave OPEN API, contattare il supporto tecnico");
    // None of the refusals above may have reached the service or added a customer.
    EXPECT_TRUE(servizio.richieste().empty());
    EXPECT_EQ(value("SELECT COUNT(*) FROM CLIENTI"), "1");

    // "Verifica esistenza P.I." in the new-code window
    TDataModuleVartem dataModule(fixture.session());
    TNuovoCliForForm finestra(dataModule, TDataModuleVartem::Soggetto::Cliente, true);
    finestra.CheckNuovoDaPartitaIva->setChecked(true);
    // The window is never shown, so isVisible would be false in any case; isHidden tells whether
    // the group itself was hidden.
    EXPECT_FALSE(finestra.GroupPartitaIva->isHidden());
    finestra.EditPartitaIva->setText("12345671007");
    // The first number is free and gives an information message, the second is taken and gives a
    // warning. Each list must therefore hold exactly one text.
    finestra.BtnVerificaEsistenza->click();
    finestra.EditPartitaIva->setText("00743110157");
    finestra.BtnVerificaEsistenza->click();
    EXPECT_EQ(fixture.messages().texts(Kind::Information), QStringList{"Partita IVA non presente in anagrafica"});
    EXPECT_EQ(fixture.messages().texts(Kind::Warning),
              QStringList{"Esiste il cliente codice C1, Rag. Soc. \"Rossi\" già inserito con questa partita IVA"});
}

TEST_F(NuovoDaPartitaIvaTest, AMissingImporterIsNamed)
{
    QTemporaryDir cartella;
    // The importer is looked for below this folder. It starts out empty, so the missing directory
    // is named first, and once that exists, the missing file.
    qputenv("VARTEM_CARTELLA_LIBRERIE", QFile::encodeName(cartella.path()));
    EXPECT_EQ(crea("12345671007", "N1").testo, QString("Directory \"%1/Sentor\" non trovata").arg(cartella.path()));
    ASSERT_TRUE(QDir(cartella.path()).mkdir("Sentor"));
    EXPECT_EQ(crea("12345671007", "N1").testo, QString("File \"%1/Sentor/sentor\" non trovato").arg(cartella.path()));
}

TEST_F(NuovoDaPartitaIvaTest, TheImporterStoresWhatTheServiceAnswers)
{
    // The expected text has two uses: the stored row when the creation succeeds, the end of the
    // warning when it fails.
    struct Caso {
        const char* nome;
        const char* servizio;
        // There may be fewer answers than requests: in the last case a single busy answer serves
        // all four attempts.
        std::vector<Risposta> risposte;
        const char* partitaIva;
        const char* memorizzato;   // RAGSOC|INDIRIZZO|CAP|CITTA|PROVINCIA|CODICEPAESE|PI|PEC|SDI, or the warning's tail
        size_t richieste;
    };
    // In the first case the last line of the address, 40121 BOLOGNA BO, is split into postal code,
    // town and province, and the lines before it are joined with one space. Dashes from the
    // service mean that nothing is published and are stored as null. A busy answer followed by a
    // good one costs two requests.
    const Caso casi[] = {
        {"VIES, address on several lines", "VIES",
         {{200, viesValida("ROSSI MARIO & C. S.R.L.", "VIA DELL'INDUSTRIA 12 \\nZONA ARTIGIANALE\\n40121 BOLOGNA BO\\n")}},
         "12345671007", "ROSSI MARIO & C. S.R.L.|VIA DELL´INDUSTRIA 12 ZONA ARTIGIANALE|40121|BOLOGNA|BO|IT|12345671007|-|-", 1},
        {"VIES, nothing published", "VIES", {{200, viesValida("---", "---")}}, "12345671205", "-|-|-|-|-|IT|12345671205|-|-", 1},
        {"VIES busy, then an answer", "VIES", {{200, kViesOccupato}, {200, viesValida("BIANCHI SPA", "PIAZZA GARIBALDI 1\\n20121 MILANO MI")}},
         "12345671213", "BIANCHI SPA|PIAZZA GARIBALDI 1|20121|MILANO|MI|IT|12345671213|-|-", 2},
        {"the token service", "OPENAPI",
         {{200, R"({"data": [{"denominazione": "Verdi S.p.A.", "indirizzo": "Corso Italia 5", "cap": "20122", "comune": "Milano",
                   "provincia": "MI", "pec": "verdi@pec.it", "codice_destinatario": "M5UXCR1"}]})"}},
         "12345678887", "Verdi S.p.A.|Corso Italia 5|20122|Milano|MI|IT|12345678887|verdi@pec.it|M5UXCR1", 1},
        {"a refused token", "OPENAPI", {{401, R"({"message": "Unauthorized"})"}}, "12345679992",
         "Chiave OpenAPI rifiutata dal servizio (HTTP 401)", 1},
        {"VIES busy to the end", "VIES", {{200, kViesOccupato}}, "11111111111",
         "Il servizio VIES è occupato (MS_MAX_CONCURRENT_REQ) anche dopo 4 tentativi: riprovare fra qualche minuto", 4},
    };
    // Set for the whole table, including the VIES cases, which must not send it.
    impostazione("ChiaveOpenAPI", "segreto");
    int numero = 0;
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        impostazione("NuovoDaPI_Servizio", caso.servizio);
        servizio.risposte(caso.risposte);
        // Each case gets its own code, N1, N2 and so on, so the row read back cannot be that of an
        // earlier case.
        const QString codice = QStringLiteral("N%1").arg(++numero);
        const NuovoDaPartitaIva::Esito esito = crea(caso.partitaIva, codice);
        // A null would make the whole joined text null, so each column that may be empty is shown
        // as a dash. When the customer was not stored, there is no row and the text is empty.
        const QString memorizzato = value(QStringLiteral("SELECT COALESCE(RAGSOC, '-') || '|' || COALESCE(INDIRIZZO, '-') || '|' || "
                                                         "COALESCE(CAP, '-') || '|' || COALESCE(CITTA, '-') || '|' || "
                                                         "COALESCE(PROVINCIA, '-') || '|' || COALESCE(CODICEPAESE, '-') || '|' || PI || '|' "
                                                         "|| COALESCE(PEC_PERFATTURAELETTRONICA, '-') || '|' || "
                                                         "COALESCE(SDI_PERFATTURAELETTRONICA, '-') FROM CLIENTI WHERE CODICE = '%1'")
                                              .arg(codice));
        // The table does not say which cases succeed. A wrong outcome is still caught, because the
        // text for a row and the text for a warning cannot match each other.
        if (esito.riuscito()) {
            EXPECT_EQ(memorizzato, QString::fromUtf8(caso.memorizzato));
        } else {
            EXPECT_EQ(esito.testo, kAnomalia + "\r" + QString::fromUtf8(caso.memorizzato));
            EXPECT_TRUE(memorizzato.isEmpty()) << "nothing stored";
        }
        const auto richieste = servizio.richieste();
        // Asserted, not just expected, because the lines below take the first request and need at
        // least one. The count is that of the current case.
        ASSERT_EQ(richieste.size(), caso.richieste);
        EXPECT_EQ(richieste.front().percorso, QStringLiteral("/vat/") + caso.partitaIva);
        // The token goes only to the service that requires it; with VIES the header must be empty.
        EXPECT_EQ(richieste.front().autorizzazione, QByteArray(caso.servizio) == "OPENAPI" ? QByteArray("Bearer segreto") : QByteArray());
    }
}

// A service that cannot be reached is told in Italian with its cause: a
// server whose name does not resolve, one that refuses the connection.
TEST_F(NuovoDaPartitaIvaTest, AServiceThatCannotBeReachedIsToldInItalianWithItsCause)
{
    struct Caso {
        const char* servizio;
        const char* url;
        const char* messaggio;
    };
    const Caso casi[] = {
        {"VIES", "http://servizio-inesistente.invalid/vat/",
         "Impossibile contattare il servizio VIES: server servizio-inesistente.invalid non trovato (controllare la connessione a "
         "Internet e il nome del server)"},
        {"VIES", "http://127.0.0.1:1/vat/", "Impossibile contattare il servizio VIES: il server 127.0.0.1 ha rifiutato la connessione"},
        {"OPENAPI", "http://127.0.0.1:1/vat/", "Impossibile contattare il servizio: il server 127.0.0.1 ha rifiutato la connessione"},
    };
    impostazione("ChiaveOpenAPI", "segreto");
    for (const Caso& caso : casi) {
        SCOPED_TRACE(std::string(caso.servizio) + " " + caso.url);
        impostazione("NuovoDaPI_Servizio", caso.servizio);
        impostazione("NuovoDaPI_UrlServizio", caso.url);
        const NuovoDaPartitaIva::Esito esito = crea("12345671007", "N1");
        EXPECT_FALSE(esito.riuscito());
        EXPECT_EQ(esito.testo, kAnomalia + "\r" + QString::fromUtf8(caso.messaggio));
        EXPECT_EQ(value("SELECT COUNT(*) FROM CLIENTI WHERE CODICE = 'N1'"), "0");
    }
}

TEST_F(NuovoDaPartitaIvaTest, TheTokenTravelsInTheEnvironmentAndAnImporterThatStoresNothingIsAnAnomaly)
{
    // an importer that notes its command line and environment and stores nothing
    QTemporaryDir cartella;
    ASSERT_TRUE(QDir(cartella.path()).mkdir("Sentor"));
    const QString programma = cartella.filePath("Sentor/sentor");
    const QString traccia = cartella.filePath("traccia.txt");
    {
        // The inner block closes the file before it is started; Linux refuses to execute a file
        // that is still open for writing.
        QFile script(programma);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // The script replaces the importer: it writes its arguments to the trace file, adds the
        // token found in its environment, and ends with status 0 without touching the archive.
        script.write(QString("#!/bin/sh\necho \"$@\" > '%1'\necho \"token=$SENTOR_APITOKEN\" >> '%1'\nexit 0\n").arg(traccia).toUtf8());
    }
    // Without the owner's execute permission the script could not be started.
    QFile::setPermissions(programma, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("VARTEM_CARTELLA_LIBRERIE", QFile::encodeName(cartella.path()));
    impostazione("NuovoDaPI_Servizio", "OPENAPI");
    impostazione("ChiaveOpenAPI", "segreto");
    const NuovoDaPartitaIva::Esito esito = crea("12345671007", "N9");
    EXPECT_EQ(esito.gravita, NuovoDaPartitaIva::Gravita::Avviso);
    // Exit status 0 is not taken as proof of success: with no customer stored, the outcome is
    // still a warning, here without a reason after it.
    EXPECT_EQ(esito.testo, kAnomalia);
    QFile letto(traccia);
    ASSERT_TRUE(letto.open(QIODevice::ReadOnly));
    // The whole command line is compared, which proves that the token is not on it. Arguments can
    // be seen by other users in the process list, whereas the environment is less exposed.
    EXPECT_EQ(QString::fromUtf8(letto.readAll()),
              QString("-UTENTE %1 -DITTA Ditta di prova -TIPOSOGGETTO C -PIVA 12345671007 -CODICESOGGETTO N9\ntoken=segreto\n")
                  .arg(fixture.session().GetNumUser()));
}

TEST(NuovoDaPartitaIvaServerTest, OnAServerArchiveTheImporterStoresTheCustomerItself)
{
    VARTEM_REQUIRE_TEST_SERVER(server);
    // A name of its own keeps this archive apart from those of other tests on the same server.
    const QString nome = testing_support::uniqueServerDatabase(server, "importatore");
    {
        // This connection ends with the block, before the session and the importer open the
        // archive.
        db::Database archivio;
        schema::createArchive(archivio, nome);
    }
    testing_support::ServerHttpFinto servizio;
    AmbienteImportatore ambiente;
    servizio.risposte({{200, viesValida("NERI SNC", "VIA PO 3\\n10123 TORINO TO")}});
    QTemporaryDir host;
    testing_support::installTestUserDatabase(host.path());
    ScriptedMessageService messaggi;
    auto sessione = testing_support::sessioneSuArchivio(host.path(), nome, messaggi);
    // The address is saved through the session, because the importer works on the archive from its
    // own process and the test has no fixture here.
    ASSERT_TRUE(sessione->SettaValoreTabX("NuovoDaPI_UrlServizio", servizio.url("/vat/"), false));
    const NuovoDaPartitaIva::Esito esito = NuovoDaPartitaIva(*sessione, false).crea("12345671007", "S1", false);
    EXPECT_TRUE(esito.riuscito()) << esito.testo.toStdString();
    // Reading through a new connection shows that the customer was really committed and not just
    // visible to the session.
    db::Database lettura;
    db::ConnectionParams parametri;
    parametri.name = nome;
    lettura.connect(parametri);
    EXPECT_EQ(testing_support::value(lettura, "SELECT RAGSOC || '|' || CITTA || '|' || OP1 FROM CLIENTI WHERE CODICE = 'S1'"), "NERI SNC|TORINO|1");
}

TEST(NuovoDaPartitaIvaDemoTest, TheCustomerWindowCreatesACustomerFromItsVatNumber)
{
    testing_support::TestSession fixture;
    // The window is opened on an archive filled with demo data, so the new customer has to be
    // found among others.
    demo::fillDemoArchive(fixture.archive().database(), demo::DemoSize{20, 10, 50, 20});
    testing_support::ServerHttpFinto servizio;
    AmbienteImportatore ambiente;
    servizio.risposte({{200, viesValida("GIALLI LUCA", "VIA MAZZINI 8\\n47121 FORLI' FC")}});
    testing_support::exec(fixture.archive().database(), QStringLiteral("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES "
                                                                       "(GEN_ID(CODICETABXCOUNTER, 1), 'NuovoDaPI_UrlServizio', '%1')")
                                                            .arg(servizio.url("/vat/")));
    fixture.session().IBTransaction1().restart();
    TDataModuleVartem dataModule(fixture.session());
    TClientiForm form(dataModule);
    form.show();
    QString codice;
    // Registered before the click below, because the click does not return while the new-code
    // window is open. The code is read inside, while that window still exists.
    testing_support::quandoAperta<TNuovoCliForForm>([&](TNuovoCliForForm& finestra) {
        EXPECT_FALSE(finestra.CheckNuovoDaPartitaIva->isHidden());
        finestra.CheckNuovoDaPartitaIva->setChecked(true);
        finestra.EditPartitaIva->setText("12345671213");
        finestra.ButtonOkClick();
        codice = finestra.codice();
    });
    form.BtnNuovo->click();
    // An empty code would mean that the window was never handled, and the queries below would
    // prove nothing.
    ASSERT_FALSE(codice.isEmpty());
    EXPECT_TRUE(fixture.messages().texts(Kind::Warning).isEmpty()) << fixture.messages().texts().join('|').toStdString();
    // The stored number is the one typed in the window, and the apostrophe in the town's name has
    // become U+00B4.
    EXPECT_EQ(testing_support::value(fixture.archive().database(),
                                     QStringLiteral("SELECT RAGSOC || '|' || CITTA || '|' || PI FROM CLIENTI WHERE CODICE = '%1'").arg(codice)),
              "GIALLI LUCA|FORLI´|12345671213");
    // The current row is compared, so it is not enough for the customer to be in the list: the
    // grid must be positioned on it.
    EXPECT_EQ(form.Griglia->modello().testo(form.Griglia->currentIndex().row(), form.Griglia->modello().colonna("CODICE")), codice)
        << "the window shows the new customer";
    form.close();
}

TEST_F(NuovoDaPartitaIvaTest, TheTokenIsTypedHiddenAndKeptInTheArchiveSetting)
{
    TDataModuleVartem dataModule(fixture.session());
    TNuovoDaPIParamForm parametri(dataModule);
    EXPECT_EQ(parametri.windowTitle(), "Parametri Nuovo da Partita IVA");
    // Password mode shows placeholder characters while the token is typed.
    EXPECT_EQ(parametri.EditChiave->echoMode(), QLineEdit::Password);
    parametri.EditChiave->setText("nuovo-token");
    parametri.BtnOk->click();
    EXPECT_EQ(parametri.result(), QDialog::Accepted);
    // A null UTENTE marks a setting of the archive and not of one user, so the token entered here
    // is shared by those who work on it.
    EXPECT_EQ(value("SELECT TESTO FROM TABX WHERE NOME = 'ChiaveOpenAPI' AND UTENTE IS NULL"), "nuovo-token");
}
