#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "accounting/core/datamodulecontabf.h"
#include "duedates/core/datamodulescadpagf.h"
#include "session/core/richiestakzr.h"
#include "session/core/ricercakzr.h"
#include "support/testsession.h"

using Kind = ScriptedMessageService::Kind;

TEST(RichiestaKZRTest, WritesTheElementsInTheirOrder)
{
    RichiestaKZR banks;
    banks.nomeTabella = "BANCHE";
    banks.codiceProgettoForm = 202;
    banks.situazioneForm = 41;
    banks.codiceProgetto = 202;
    banks.situazioneGriglia = 42;
    banks.campiRicerca = {{"CODICE", "Codice"}, {"CODICEBANCAABI", "Cod. Banca ABI"}};
    banks.campiRitorno = {"CODICE"};
    banks.filtroQuery = "SELECT CODICE FROM BANCHE WHERE COALESCE(NSBANCA,0)>0";
    banks.filtroCampo = "CODICE";
    // IBDatabase comes out as 1 although it was not set above, so 1 is its default. The empty
    // focusIniziale leaves no element at all, unlike the payments request below, which has
    // FocusIniziale and PosizionaCampo.
    EXPECT_EQ(banks.testo(),
              "<KZRForm><NomeTabella>BANCHE</NomeTabella><IBDatabase>1</IBDatabase><CodiceProgettoForm>202</CodiceProgettoForm>"
              "<SituazioneForm>41</SituazioneForm><CodiceProgetto>202</CodiceProgetto><SituazioneKZRGrid>42</SituazioneKZRGrid>"
              "<CampiRic><CampoRic><Nome>CODICE</Nome><Etichetta>Codice</Etichetta></CampoRic><CampoRic><Nome>CODICEBANCAABI</Nome>"
              "<Etichetta>Cod. Banca ABI</Etichetta></CampoRic></CampiRic><CampiRitorno><CampoRitorno>CODICE</CampoRitorno>"
              "</CampiRitorno><Filtro><Query>SELECT CODICE FROM BANCHE WHERE COALESCE(NSBANCA,0)>0</Query><CampoFiltro>CODICE"
              "</CampoFiltro></Filtro></KZRForm>");

    const RichiestaKZR payments = TDataModuleContabF::richiestaRicerca("PAGAMENT", "3");
    EXPECT_EQ(payments.testo(),
              "<KZRForm><NomeTabella>PAGAMENT</NomeTabella><IBDatabase>1</IBDatabase><CodiceProgettoForm>519</CodiceProgettoForm>"
              "<SituazioneForm>5</SituazioneForm><CodiceProgetto>519</CodiceProgetto><SituazioneKZRGrid>6</SituazioneKZRGrid>"
              "<CampiRic><CampoRic><Nome>CODICE</Nome><Etichetta>Codice</Etichetta></CampoRic><CampoRic><Nome>DESCRIZIONE</Nome>"
              "<Etichetta>Descrizione</Etichetta></CampoRic></CampiRic><FocusIniziale>DESCRIZIONE</FocusIniziale><CampiRitorno>"
              "<CampoRitorno>CODICE</CampoRitorno></CampiRitorno><PosizionaCampo><Campo><NomeCampo>CODICE</NomeCampo>"
              "<ValoreCampo>3</ValoreCampo></Campo></PosizionaCampo></KZRForm>");

    const RichiestaKZR registers = TDataModuleContabF::richiestaRicerca("REGIVA", "");
    EXPECT_EQ(registers.campiRitorno, (QStringList{"CODICE", "NUMERO"}));
    const RichiestaKZR accounts = TDataModuleContabF::richiestaRicerca("PCONTI", "", 2);
    // The filter value is wrapped in acute accents, not apostrophes. They are outside ASCII, so
    // the expected text must go through fromUtf8.
    EXPECT_EQ(accounts.filtroQuery, QString::fromUtf8("´3´"));
    EXPECT_EQ(accounts.filtroCampo, "TIPO");

    const RichiestaKZR invoices = TDataModuleScadPagF::richiestaRicerca("FATTURE", "");
    EXPECT_EQ(invoices.codiceProgetto, 520);
    EXPECT_EQ(invoices.situazioneForm, 9);
    EXPECT_EQ(invoices.situazioneGriglia, 10);
    EXPECT_EQ(invoices.focusIniziale, "DATADOCUMENTO");
    EXPECT_EQ(invoices.campiRitorno, QStringList{"ID"});

    // Reading back is compared through testo, which covers each element this request writes, the
    // filter included.
    const RichiestaKZR back = RichiestaKZR::leggi(banks.testo());
    EXPECT_EQ(back.testo(), banks.testo());
}

class RicercaKZRTest : public ::testing::Test {
protected:
    testing_support::TestSession fixture;
    QTemporaryDir libraries;

    // The variable belongs to the whole process, so it is set before each test and removed in
    // TearDown, while the temporary folder still exists.
    void SetUp() override { qputenv("VARTEM_CARTELLA_LIBRERIE", QFile::encodeName(libraries.path())); }
    void TearDown() override { qunsetenv("VARTEM_CARTELLA_LIBRERIE"); }

    void installLibrary(const char* name)
    {
        const QString source = QDir(QCoreApplication::applicationDirPath()).filePath(QString("../lib/lib%1.so").arg(name));
        const QString target = QDir(libraries.path()).filePath("libPraxet.so");
        // QFile::copy refuses to overwrite, so an earlier copy has to go first.
        QFile::remove(target);
        ASSERT_TRUE(QFile::copy(source, target)) << source.toStdString();
    }
    RichiestaKZR request(const QString& table)
    {
        RichiestaKZR r;
        r.nomeTabella = table;
        r.campiRitorno = {"CODICE"};
        return r;
    }
};

TEST_F(RicercaKZRTest, MissingLibraryIsReportedOnlyToDataModules)
{
    // The folder is still empty here. Both kinds of caller get an empty result, but a window gets
    // no warning; the list is cleared in between so that the second check sees the second call
    // alone.
    EXPECT_EQ(RicercaKZR::esegui(fixture.session(), request("PAGAMENT"), RicercaKZR::Chiamante::DataModule), "");
    EXPECT_EQ(fixture.messages().texts(Kind::Warning), QStringList{"Attenzione: file \"libPraxet.so\" mancante"});
    fixture.messages().clear();
    EXPECT_EQ(RicercaKZR::esegui(fixture.session(), request("PAGAMENT"), RicercaKZR::Chiamante::Finestra), "");
    EXPECT_TRUE(fixture.messages().entries().empty());
}

TEST_F(RicercaKZRTest, MissingFunction)
{
    installLibrary("praxet_senza_funzione");
    // Once the file exists, a missing entry point is reported to a window caller too, unlike a
    // missing file.
    EXPECT_EQ(RicercaKZR::esegui(fixture.session(), request("PAGAMENT"), RicercaKZR::Chiamante::Finestra), "");
    EXPECT_EQ(fixture.messages().texts(Kind::Warning),
              QStringList{"Attenzione: funzione \"ShowKZRRicercheFormY\" non trovata nel file \"libPraxet.so\""});
}

TEST_F(RicercaKZRTest, CallsTheLibraryAndReportsItsFailures)
{
    installLibrary("praxet_finto");
    EXPECT_EQ(RicercaKZR::esegui(fixture.session(), request("PAGAMENT"), RicercaKZR::Chiamante::DataModule), "PAGAMENT;1");
    EXPECT_EQ(RicercaKZR::esegui(fixture.session(), request("ECCEZIONE"), RicercaKZR::Chiamante::Finestra), "");
    EXPECT_EQ(fixture.messages().texts(Kind::Error), QStringList{"Errore nell'accesso alla DLL Praxet"});

    TDataModuleContabF accounting(fixture.session());
    QString type = "V";
    QString number = "1";
    // Both arguments are overwritten with the answer: type goes in as V and comes back as REGIVA,
    // the first field of an answer such as REGIVA;1. RicercaConto below returns its answer
    // unsplit.
    EXPECT_TRUE(accounting.RicercaRegIva(type, number));
    EXPECT_EQ(type, "REGIVA");
    EXPECT_EQ(number, "1");
    EXPECT_EQ(accounting.RicercaConto("", 3), "PCONTI;1");
}
