#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

#include "accounts/generaconti.h"
#include "accounts/generacontiform.h"
#include "accounts/infoelabform.h"
#include "masterdata/core/datamodulevartem.h"
#include "db/query.h"
#include "db/scrittureconfermate.h"
#include "db/transaction.h"
#include "session/core/scriptedmessageservice.h"
#include "support/testarchive.h"
#include "support/testsession.h"

using Kind = ScriptedMessageService::Kind;

class GeneraContiTest : public ::testing::Test {
protected:
    testing_support::TestArchive archive;
    ScriptedMessageService messages;
    // Built from the two members above, so it must stay below them: members are initialised in
    // order of declaration.
    GeneraConti genera{archive.database(), messages};
    // Has no callbacks set; the engine runs without them.
    GeneraConti::Avanzamento silenzioso;

    void SetUp() override
    {
        exec("INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('123', 'Rossi Mario S.r.l.')");
        exec("INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('C12', 'Bianchi & Figli')");
        exec("INSERT INTO CLIENTI (CODICE, RAGSOC, BLOCCO) VALUES ('200', 'Bloccato', '1')");
        exec("INSERT INTO CLIENTI (CODICE, RAGSOC, INTESTATARIOFATTURA) VALUES ('201', 'Filiale', '123')");
        exec("INSERT INTO CLIENTI (CODICE, RAGSOC, CONTO) VALUES ('300', 'Verdi', '05001000777')");
        // an existing sub-account with its totals
        exec("INSERT INTO PCONTI (CODICE, MASTRO, CONTO, SOTTOCONTO, DESCRIZIONE, TIPO, PROGRDARE) "
             "VALUES ('05001000123', '05', '001', '000123', 'Vecchio', 3, 150)");
    }
    void exec(const QString& sql) { testing_support::exec(archive.database(), sql); }
    QString value(const QString& sql) { return testing_support::value(archive.database(), sql); }
    // The codes are sorted in the inner query, before LIST joins them into one string.
    QString conti() { return value("SELECT LIST(CODICE, ',') FROM (SELECT CODICE FROM PCONTI ORDER BY CODICE)"); }

    // A run while another user holds a new sub-account `codice` uncommitted:
    // refused in Italian, nothing of it written.
    void rifiutataColContoDiUnAltro(const QString& codice, GeneraConti::Opzione opzione)
    {
        const QString prima = conti();
        const QString assegnatiPrima = value("SELECT COUNT(*) FROM CLIENTI WHERE CONTO IS NOT NULL");
        db::Database altroUtente;
        altroUtente.connect({archive.path()});
        {
            db::Transaction suo(altroUtente);
            suo.start();
            db::Query::exec(suo, QStringLiteral("INSERT INTO PCONTI (CODICE, MASTRO, CONTO, SOTTOCONTO, DESCRIZIONE, TIPO) "
                                                "VALUES ('%1', '05', '001', '%2', 'Altro', 3)")
                                     .arg(codice, codice.mid(5)));
            messages.clear();
            EXPECT_FALSE(genera.esegui(GeneraConti::Soggetti::Clienti, "05001", opzione, silenzioso));
            const QString rifiuto = "Elaborazione fallita: i conti sono in aggiornamento da parte di un altro utente; nessun conto è "
                                    "stato scritto, riprovare";
            EXPECT_EQ(genera.riepilogo().last(), rifiuto);
            EXPECT_EQ(messages.texts(Kind::Error), QStringList{rifiuto});
            suo.rollback();
        }
        altroUtente.disconnect();
        EXPECT_EQ(conti(), prima);
        EXPECT_EQ(value("SELECT COUNT(*) FROM CLIENTI WHERE CONTO IS NOT NULL"), assegnatiPrima);
    }
};

TEST_F(GeneraContiTest, AllOverwritesAndLinksEveryEligibleCustomer)
{
    int ultimo = 0;
    GeneraConti::Avanzamento avanzamento;
    QString titolo;
    QStringList etichette;
    avanzamento.inizio = [&](const QString& t) { titolo = t; };
    avanzamento.record = [&](int i, int n, const QString& etichetta) {
        // The position counts from 1, so three records give 33, 66 and 100; counting from 0 would
        // end at 66.
        ultimo = i * 100 / n;
        etichette << etichetta;
        return true;
    };
    // The combo's whole text is accepted as well as the bare 05001 used in the other tests; just
    // the code goes into the new accounts.
    ASSERT_TRUE(genera.esegui(GeneraConti::Soggetti::Clienti, "05001 - Clienti", GeneraConti::Opzione::Tutti, avanzamento));
    EXPECT_EQ(titolo, "Generazione conti clienti");
    // Customers come in order of code, without 200 and 201, which are not eligible.
    EXPECT_EQ(etichette, (QStringList{"123 Rossi Mario S.r.l.", "300 Verdi", "C12 Bianchi & Figli"}));
    EXPECT_EQ(ultimo, 100);
    EXPECT_EQ(genera.riepilogo(), (QStringList{"Individuati 3 clienti", "Inizio generazione conti", "Elaborazione completata",
                                               "Generati 3 conti"}));
    // A numeric code is filled with zeros on the left, 123 to 000123, and C12 with underscores on
    // the right, C12___. Customer 300 leaves its old link 05001000777 for the code built from its
    // own.
    EXPECT_EQ(conti(), "05001000123,05001000300,05001C12___");
    // The existing account is overwritten, not just linked: its description changes and its total
    // goes from 150 to 0.
    EXPECT_EQ(value("SELECT DESCRIZIONE || '|' || NATURA || '|' || TIPO || '|' || CAST(PROGRDARE AS INTEGER) FROM PCONTI WHERE CODICE='05001000123'"),
              "Rossi Mario S.r.l.|PA|3|0");
    // LIST skips nulls, so unlinked customers are turned into "-" to keep their places; these are
    // 200 and 201.
    EXPECT_EQ(value("SELECT LIST(COALESCE(CONTO, '-'), ',') FROM (SELECT CONTO FROM CLIENTI ORDER BY CODICE)"),
              "05001000123,-,-,05001000300,05001C12___");
}

TEST_F(GeneraContiTest, MissingOnlyThenCheckOfTheAssignedOnes)
{
    QStringList avvii;
    GeneraConti::Avanzamento avanzamento;
    avanzamento.inizio = [&](const QString& titolo) { avvii << titolo; };
    // Two passes in one run. The first takes the unlinked 123 and C12: 123 is linked to the
    // account it finds, C12 gets a new one. The second checks the three customers linked by then,
    // 123, C12 and 300, and creates the absent 05001000777.
    ASSERT_TRUE(genera.esegui(GeneraConti::Soggetti::Clienti, "05001", GeneraConti::Opzione::MancantiEVerifica, avanzamento));
    EXPECT_EQ(avvii, (QStringList{"Generazione conti clienti", "Generazione conti clienti"}));
    EXPECT_EQ(genera.riepilogo(),
              (QStringList{"Individuati 2 clienti", "Inizio generazione conti", "Conto 05001000123 Rossi Mario S.r.l. già esistente",
                           "Elaborazione completata", "Generati 1 conti mancanti", "Assegnati 1 conti già esistenti",
                           "Individuati 3 clienti con conto assegnato", "Inizio verifica conti", "Elaborazione completata",
                           "Generati 1 conti mancanti"}));
    EXPECT_EQ(conti(), "05001000123,05001000777,05001C12___");
    // In contrast to the option Tutti, an account that is found keeps its description and its
    // total of 150.
    EXPECT_EQ(value("SELECT DESCRIZIONE || '|' || CAST(PROGRDARE AS INTEGER) FROM PCONTI WHERE CODICE='05001000123'"), "Vecchio|150");
    EXPECT_EQ(value("SELECT DESCRIZIONE FROM PCONTI WHERE CODICE='05001000777'"), "Verdi");

    ASSERT_TRUE(genera.esegui(GeneraConti::Soggetti::Clienti, "05001", GeneraConti::Opzione::Verifica, silenzioso));
    EXPECT_EQ(genera.riepilogo().last(), "Tutti i conti sono esistenti");
}

TEST_F(GeneraContiTest, CancelledRunLeavesEverythingAsItWas)
{
    const QString prima = conti();
    GeneraConti::Avanzamento annulla;
    // Refuses the third and last record, so two customers have already been handled and their
    // changes must be undone too.
    annulla.record = [](int i, int, const QString&) { return i < 3; };
    EXPECT_FALSE(genera.esegui(GeneraConti::Soggetti::Clienti, "05001", GeneraConti::Opzione::Tutti, annulla));
    EXPECT_EQ(genera.riepilogo().last(), "Elaborazione interrotta");
    EXPECT_EQ(conti(), prima);
    // The one link left is the one customer 300 had from the start.
    EXPECT_EQ(value("SELECT COUNT(*) FROM CLIENTI WHERE CONTO IS NOT NULL"), "1");
    EXPECT_EQ(value("SELECT PROGRDARE FROM PCONTI WHERE CODICE='05001000123'"), "150");
}

// Two users generating at once: the second finds the sub-account it saw
// missing written by the first (held, or committed since it looked) and is
// told so in Italian, with nothing of its run written.
TEST_F(GeneraContiTest, ARunMeetingAnotherUsersRunIsRefusedInItalianAndWritesNothing)
{
    rifiutataColContoDiUnAltro("05001C12___", GeneraConti::Opzione::Mancanti);
    EXPECT_EQ(value("SELECT COUNT(*) FROM CLIENTI WHERE CONTO IS NOT NULL"), "1");
}

TEST_F(GeneraContiTest, ManyCustomersGetEachTheirOwnSubAccountAndAnotherUsersOneAmongThemStopsTheWholeRun)
{
    // 123 more customers: more than one block of the run's writing and a
    // remainder; names longer than the chart's 30 characters
    exec("EXECUTE BLOCK AS DECLARE I INTEGER = 1000; BEGIN WHILE (I < 1123) DO BEGIN INSERT INTO CLIENTI (CODICE, RAGSOC) "
         "VALUES (:I, 'Cliente numero ' || :I || ' con un nome lungo'); I = I + 1; END END");
    // another user's uncommitted sub-account of the 75th of them, inside a block
    rifiutataColContoDiUnAltro("05001001074", GeneraConti::Opzione::Tutti);

    ASSERT_TRUE(genera.esegui(GeneraConti::Soggetti::Clienti, "05001", GeneraConti::Opzione::Tutti, silenzioso));
    EXPECT_EQ(genera.riepilogo().last(), "Generati 126 conti");
    for (int i = 1000; i < 1123; ++i) {
        SCOPED_TRACE(i);
        const QString codice = QStringLiteral("05001%1").arg(i, 6, 10, QLatin1Char('0'));
        ASSERT_EQ(value(QStringLiteral("SELECT CONTO FROM CLIENTI WHERE CODICE = '%1'").arg(i)), codice);
        ASSERT_EQ(value(QStringLiteral("SELECT MASTRO || '|' || CONTO || '|' || SOTTOCONTO || '|' || DESCRIZIONE || '|' || NATURA || "
                                       "'|' || TIPO FROM PCONTI WHERE CODICE = '%1'")
                            .arg(codice)),
                  QStringLiteral("05|001|%1|%2|PA|3")
                      .arg(i, 6, 10, QLatin1Char('0'))
                      .arg(QStringLiteral("Cliente numero %1 con un nome lungo").arg(i).left(30)));
    }
    EXPECT_EQ(value("SELECT COUNT(*) FROM PCONTI WHERE CODICE STARTING WITH '05001001'"), "123");
}

TEST_F(GeneraContiTest, ARunOfWholeBlocksOnlyTellsTheOtherWindowsWhatItWrote)
{
    // 47 more: 50 customers to link, one whole block and no remainder
    exec("EXECUTE BLOCK AS DECLARE I INTEGER = 2000; BEGIN WHILE (I < 2047) DO BEGIN INSERT INTO CLIENTI (CODICE, RAGSOC) "
         "VALUES (:I, 'Cliente ' || :I); I = I + 1; END END");
    QSet<QString> scritte;
    db::impostaAscoltatoreScritture([&](const db::ScrittureConfermate& confermate) { scritte += confermate.tabelle; });
    const bool eseguita = genera.esegui(GeneraConti::Soggetti::Clienti, "05001", GeneraConti::Opzione::Tutti, silenzioso);
    db::impostaAscoltatoreScritture({});
    ASSERT_TRUE(eseguita);
    EXPECT_EQ(genera.riepilogo().last(), "Generati 50 conti");
    EXPECT_EQ(value("SELECT COUNT(*) FROM CLIENTI WHERE CONTO STARTING WITH '05001'"), "50");
    EXPECT_TRUE(scritte.contains("PCONTI")) << scritte.values().join(',').toStdString();
    EXPECT_TRUE(scritte.contains("CLIENTI")) << scritte.values().join(',').toStdString();
}

TEST_F(GeneraContiTest, NothingToDoIsSaidAndAnsweredFalse)
{
    struct Caso {
        GeneraConti::Soggetti soggetti;
        GeneraConti::Opzione opzione;
        QString messaggio;
    };
    // Takes the link from customer 300, so that the check finds nobody to work on; the supplier
    // case needs no preparation, as the fixture adds none.
    exec("UPDATE CLIENTI SET CONTO = NULL");
    const std::vector<Caso> casi = {
        {GeneraConti::Soggetti::Fornitori, GeneraConti::Opzione::Tutti, "Nessun fornitore trovato"},
        {GeneraConti::Soggetti::Clienti, GeneraConti::Opzione::Verifica, "Nessun cliente con conto assegnato trovato"},
    };
    for (const Caso& caso : casi) {
        // Without this the second case would also find the warning of the first.
        messages.clear();
        EXPECT_FALSE(genera.esegui(caso.soggetti, "06001", caso.opzione, silenzioso));
        EXPECT_EQ(messages.texts(Kind::Warning), QStringList{caso.messaggio});
    }
}

// Works on a whole session, because the form takes its settings, title and messages from there.
// The customer and the account are committed before the session's transaction restarts, or it
// could not see them.
class GeneraContiWindowTest : public ::testing::Test {
protected:
    testing_support::TestSession fixture;
    std::unique_ptr<TDataModuleVartem> dataModule;

    void SetUp() override
    {
        db::Transaction t(fixture.archive().database());
        t.start();
        db::Query::exec(t, "INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('7', 'Neri Carlo')");
        db::Query::exec(t, "INSERT INTO PCONTI (CODICE, MASTRO, CONTO, DESCRIZIONE, TIPO) VALUES ('05001', '05', '001', 'Clienti Italia', 2)");
        t.commit();
        fixture.session().IBTransaction1().restart();
        dataModule = std::make_unique<TDataModuleVartem>(fixture.session());
        dataModule->SettaValoreTabX("ModoContabScad", "1", false);
        dataModule->SettaValoreTabX("Mastro1Cli", "05001", false);
        // 05009 has no row in PCONTI, so the combo lists it as a bare code with no description.
        dataModule->SettaValoreTabX("Mastro2Cli", "05009", false);
    }
};

TEST_F(GeneraContiWindowTest, ButtonRunsTheChosenOptionAndShowsTheSummary)
{
    TGeneraContiForm form(*dataModule);
    form.show();
    EXPECT_EQ(form.windowTitle(), "Generazione conti clienti e fornitori - Utente: Operatore - Ditta: Ditta di prova");
    QStringList voci;
    for (int i = 0; i < form.ComboMastroContoClienti->count(); ++i)
        voci << form.ComboMastroContoClienti->itemText(i);
    EXPECT_EQ(voci, (QStringList{"", "05001 - Clienti Italia", "05009"}));
    EXPECT_EQ(form.ComboMastroContoFornitori->count(), 1);

    // The empty first entry is still selected, so the click stops at a warning, before the
    // question.
    form.BtnGeneraClienti->click();
    EXPECT_EQ(fixture.messages().texts(Kind::Warning), QStringList{"Specificare un Mastro e Conto"});

    form.ComboMastroContoClienti->setCurrentIndex(1);
    fixture.messages().answerYes();
    form.BtnGeneraClienti->click();
    EXPECT_EQ(fixture.messages().texts(Kind::Question), QStringList{"Avviare l'elaborazione?"});
    EXPECT_EQ(fixture.messages().texts(Kind::Information), QStringList{"Elaborazione completata"});
    EXPECT_EQ(form.MemoRiepilogo->toPlainText(),
              "Individuati 1 clienti\nInizio generazione conti\nElaborazione completata\nGenerati 1 conti");
    // The progress form keeps its last state after the run, so the final label and the full bar
    // can still be read.
    EXPECT_EQ(form.InfoElab->Label2->text(), "7 Neri Carlo");
    EXPECT_EQ(form.InfoElab->ProgressBar->value(), 100);
    // Reads in a transaction of its own, so the link is found only if the run has committed it.
    db::Transaction t(fixture.archive().database());
    EXPECT_EQ(db::Query::selectValue(t, "SELECT CONTO FROM CLIENTI WHERE CODICE='7'").toString(), "05001000007");
}

TEST_F(GeneraContiWindowTest, CancelAsksFirstAndOlderStorageIsRefused)
{
    TInfoElabForm info(fixture.messages());
    // The click on cancel just asks; the answer takes effect in what the next record() returns.
    // After No the run goes on, after Yes it stops.
    info.inizio("Generazione conti clienti");
    fixture.messages().answerNo();
    info.BtnAnnulla->click();
    EXPECT_TRUE(info.record(1, 3, "1 Rossi"));
    fixture.messages().answerYes();
    info.BtnAnnulla->click();
    EXPECT_FALSE(info.record(2, 3, "2 Bianchi"));
    // 2 of 3 is 66.67 percent, rounded to 67; the bar moves even for the record that ends the run.
    EXPECT_EQ(info.ProgressBar->value(), 67);
    EXPECT_EQ(fixture.messages().texts(Kind::Question), (QStringList{"Annullare l'elaborazione?", "Annullare l'elaborazione?"}));

    // Must be set before the form is built: the button is already disabled once the constructor
    // has finished.
    dataModule->SettaValoreTabX("ModoContabScad", "0", false);
    TGeneraContiForm form(*dataModule);
    EXPECT_FALSE(form.BtnGeneraClienti->isEnabled());
    EXPECT_TRUE(form.MemoRiepilogo->toPlainText().contains("non è disponibile"));
}
