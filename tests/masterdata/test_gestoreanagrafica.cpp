#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "db/query.h"
#include "db/transaction.h"
#include "masterdata/core/cartellasoggetto.h"
#include "masterdata/core/gestoreanagrafica.h"
#include "support/testsession.h"

using Kind = ScriptedMessageService::Kind;

namespace {

// The flag beside a criterion selects the comparison: with true the value is compared for equality
// (CODICE=2), with false it is searched inside the upper-cased column with LIKE. The messages
// belong to the description, so the texts the tests expect have to match these letter for letter.
DescrizioneAnagrafica clienti()
{
    DescrizioneAnagrafica d;
    d.tabella = "CLIENTI";
    d.condizioneBase = "(CODICE IS NOT NULL)";
    d.criteri = {{"CODICE", true}, {"CONTO", false}, {"RAGSOC", false}, {"PI", false}};
    // The order of the linked tables matters: the first one with a row for the customer supplies
    // the refusal, whatever the order in which the rows were inserted.
    d.collegate = {{"CORRISP", "CODICECLIENTE", "Attenzione: presenti corrispettivi collegati al cliente corrente"},
                   {"ORDC", "CODICECLIENTE", "Attenzione: presenti ordini collegati al cliente corrente"},
                   {"FATTURE", "CODICECLIENTE", "Attenzione: presenti fatture collegate al cliente corrente"}};
    d.messaggioInUso = "Attenzione: il cliente corrente è in uso da un'altro utente";
    d.messaggioContoConMovimenti = "Attenzione: Il cliente non si può eliminare perchè associato ad un conto con movimenti";
    d.domandaContoSenzaMovimenti = "Attenzione: Il cliente è associato ad un conto senza movimenti. Elimino tale conto?";
    return d;
}

} // namespace

class GestoreAnagraficaTest : public ::testing::Test {
protected:
    testing_support::TestSession fixture;
    GestoreAnagrafica gestore{fixture.session(), clienti()};

    void SetUp() override
    {
        // The name is stored with the acute accent U+00B4 in place of the apostrophe, and the list
        // test relies on this by searching for it with a plain apostrophe.
        exec("INSERT INTO CLIENTI (CODICE, RAGSOC, PI) VALUES ('1', 'D\u00B4Amico S.r.l.', '01234567890')");
        exec("INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES ('2', 'Rossi')");
        // Restarting makes the session read from a transaction begun after the inserts above; an
        // older snapshot might not show them.
        fixture.session().IBTransaction1().restart();
    }
    void exec(const QString& sql) { testing_support::exec(fixture.archive().database(), sql); }
    QString value(const QString& sql) { return testing_support::value(fixture.archive().database(), sql); }
    // Runs an instruction as a window's grid would: its SQL text plus its parameters bound by
    // name. The ORDER BY can simply be appended because the SQL ends with its WHERE clause, and it
    // makes the comparison independent of the order in which rows are stored.
    QStringList codes(const IstruzioneGriglia& istruzione)
    {
        auto t = db::Transaction::startReadOnly(fixture.archive().database());
        db::Query q(*t, istruzione.sql + " ORDER BY CODICE");
        for (const auto& [name, v] : istruzione.parametri)
            q.setParam(name, v);
        q.execute();
        QStringList out;
        while (q.next())
            out << q.field("CODICE").asString();
        return out;
    }
};

TEST_F(GestoreAnagraficaTest, ListWithCriteriaAndTheirSummary)
{
    QStringList riepilogo;
    // With no criteria only the base condition is left, and the summary stays empty because that
    // condition is not reported in it.
    const IstruzioneGriglia tutti = gestore.lista({}, &riepilogo);
    EXPECT_EQ(tutti.sql, "SELECT * FROM CLIENTI WHERE (CODICE IS NOT NULL)");
    EXPECT_TRUE(riepilogo.isEmpty());
    EXPECT_EQ(codes(tutti), (QStringList{"1", "2"}));

    // Values are matched to criteria by position and empty ones are skipped, but the parameter
    // keeps the number of its position: the third and fourth values become CRITERIO3 and
    // CRITERIO4, not 1 and 2. The apostrophe is turned into U+00B4 to match the stored form, while
    // the summary keeps the typed lower case. "4567" matches in the middle of 01234567890.
    const IstruzioneGriglia filtrati = gestore.lista({"", "", "d'amico", "4567"}, &riepilogo);
    EXPECT_EQ(filtrati.sql, "SELECT * FROM CLIENTI WHERE (CODICE IS NOT NULL) AND UPPER(RAGSOC) LIKE :CRITERIO3 AND "
                            "UPPER(PI) LIKE :CRITERIO4");
    EXPECT_EQ(riepilogo, (QStringList{QString::fromUtf8("UPPER(RAGSOC) LIKE %d\u00B4amico%"), "UPPER(PI) LIKE %4567%"}));
    EXPECT_EQ(codes(filtrati), QStringList{"1"});
    // A list shorter than the criteria leaves the remaining ones unused. The summary passed in
    // still holds the two earlier entries, so the next check also proves that it is replaced and
    // not extended.
    EXPECT_EQ(codes(gestore.lista({"2"}, &riepilogo)), QStringList{"2"});
    EXPECT_EQ(riepilogo, QStringList{"CODICE=2"});
}

TEST_F(GestoreAnagraficaTest, EditLockIsRefusedToAnotherWindowAtOnce)
{
    // Both managers share one session, so the lock has to separate two windows of the same user as
    // well as two users.
    GestoreAnagrafica altro(fixture.session(), clienti());
    ASSERT_TRUE(gestore.blocca("1"));
    EXPECT_EQ(gestore.stato(), GestoreAnagrafica::Stato::Modifica);
    EXPECT_FALSE(altro.blocca("1"));
    EXPECT_EQ(fixture.messages().texts(Kind::Warning),
              QStringList{"Attenzione: il cliente corrente è in uso da un'altro utente"});
    EXPECT_EQ(altro.stato(), GestoreAnagrafica::Stato::Consultazione);
    // A refused lock leaves the manager usable: it can still take another customer.
    EXPECT_TRUE(altro.blocca("2"));

    // The save writes the given columns, with CITTA explicitly set to null, and also stamps the
    // operator and the update date, which are not among the assignments.
    ASSERT_TRUE(gestore.memorizza({{"RAGSOC", QString("D\u00B4Amico & C.")}, {"CITTA", db::nullValue()}}));
    EXPECT_EQ(gestore.stato(), GestoreAnagrafica::Stato::Consultazione);
    EXPECT_EQ(value("SELECT RAGSOC || '|' || OP2 || '|' || IIF(DATAULTIMOAGGIORNAMENTO = CURRENT_DATE, 'oggi', 'no') FROM CLIENTI WHERE CODICE = '1'"),
              QString::fromUtf8("D\u00B4Amico & C.|1|oggi"));
    // A fresh manager is used here because altro has moved on to customer 2.
    GestoreAnagrafica terzo(fixture.session(), clienti());
    EXPECT_TRUE(terzo.blocca("1")) << "the save released the lock";
}

TEST_F(GestoreAnagraficaTest, ProvisionalRowGoesOnCancelAndOnAFailedSave)
{
    QTemporaryDir cartella;
    // A failed save writes Errore.sql to the current directory, so the test works in a temporary
    // one and goes back at the end, before that directory is removed.
    const QString prima = QDir::currentPath();
    QDir::setCurrent(cartella.path());
    const GestoreAnagrafica::Assegnazioni iniziali = {{"DATACREAZIONE", QDate::currentDate()}, {"OP1", int64_t{1}}};

    // The row is in the table before any save, so cancelling has to delete it and not merely
    // forget the edit.
    ASSERT_TRUE(gestore.inserisciProvvisorio("3", iniziali));
    EXPECT_EQ(value("SELECT COUNT(*) FROM CLIENTI WHERE CODICE = '3'"), "1");
    gestore.annulla();
    EXPECT_EQ(value("SELECT COUNT(*) FROM CLIENTI WHERE CODICE = '3'"), "0");

    ASSERT_TRUE(gestore.inserisciProvvisorio("4", iniziali));
    // Sixteen digits make the UPDATE fail. The provisional row must then disappear without a call
    // to annulla.
    EXPECT_FALSE(gestore.memorizza({{"PI", QString("0123456789012345")}}));   // longer than the column
    EXPECT_EQ(fixture.messages().texts(Kind::Error), QStringList{"Errore interno: impossibile memorizzare le modifiche"});
    EXPECT_EQ(value("SELECT COUNT(*) FROM CLIENTI WHERE CODICE = '4'"), "0");
    QFile errore(QDir(cartella.path()).filePath("Errore.sql"));
    ASSERT_TRUE(errore.open(QIODevice::ReadOnly));
    EXPECT_TRUE(errore.readAll().startsWith("UPDATE CLIENTI SET PI = '0123456789012345'"));

    // Code 1 already exists, so the insert itself fails. Only the start of the message is
    // compared, because the text after the carriage return varies with the error.
    EXPECT_FALSE(gestore.inserisciProvvisorio("1", iniziali));
    EXPECT_TRUE(fixture.messages().texts(Kind::Error).last().startsWith("Errore interno: impossibile inserire un nuovo record\r"));
    QDir::setCurrent(prima);
}

TEST_F(GestoreAnagraficaTest, LinkedRowsRefuseTheDeleteInTheirOrder)
{
    exec("INSERT INTO FATTURE (ID, CODICECLIENTE) VALUES (1, '1')");
    exec("INSERT INTO ORDC (ID, CODICECLIENTE) VALUES (1, '1')");
    EXPECT_EQ(gestore.rifiutoEliminazione("1"), "Attenzione: presenti ordini collegati al cliente corrente");
    exec("DELETE FROM ORDC");
    EXPECT_EQ(gestore.rifiutoEliminazione("1"), "Attenzione: presenti fatture collegate al cliente corrente");
    // An empty optional means that nothing stands in the way of the delete.
    EXPECT_EQ(gestore.rifiutoEliminazione("2"), std::nullopt);
    EXPECT_TRUE(gestore.elimina("2"));
    EXPECT_EQ(value("SELECT COUNT(*) FROM CLIENTI WHERE CODICE = '2'"), "0");
}

TEST_F(GestoreAnagraficaTest, AccountOfADeletedPersonIsCheckedAgainstTheJournal)
{
    exec("INSERT INTO PCONTI (CODICE, TIPO) VALUES ('05001000001', 3)");
    exec("INSERT INTO PCONTI (CODICE, TIPO) VALUES ('05001000002', 3)");
    exec("INSERT INTO PNOTA (CODICEINTERNO, DATAREGISTRAZIONE, NREGISTRAZIONE) VALUES (1, '2024-01-01', 1)");
    exec("INSERT INTO PNOTAMOV (CODICEREGISTRAZIONE, NRIGA, CONTO) VALUES (1, 1, '05001000001')");

    // False means that the customer must not be deleted: the journal has a movement on this
    // account, so no question is asked.
    EXPECT_FALSE(gestore.verificaContoDaEliminare("05001000001"));
    EXPECT_EQ(fixture.messages().texts(Kind::Warning),
              QStringList{"Attenzione: Il cliente non si può eliminare perchè associato ad un conto con movimenti"});
    // Answering no keeps the account but still returns true, since the customer can be deleted
    // without it. Answering yes also removes the account.
    fixture.messages().answerNo();
    EXPECT_TRUE(gestore.verificaContoDaEliminare("05001000002"));
    EXPECT_EQ(value("SELECT COUNT(*) FROM PCONTI WHERE CODICE = '05001000002'"), "1");
    fixture.messages().answerYes();
    EXPECT_TRUE(gestore.verificaContoDaEliminare("05001000002"));
    EXPECT_EQ(value("SELECT COUNT(*) FROM PCONTI WHERE CODICE = '05001000002'"), "0");
    EXPECT_TRUE(gestore.verificaContoDaEliminare("09999999999")) << "an account the chart does not have";
}

TEST(CartellaSoggetto, NamedByCodeAndCleanNameAndFoundAgainAfterARename)
{
    // The code is padded with underscores to ten characters, so 0001 gets six. In the name, a run
    // of punctuation and spaces becomes one space and nothing is left at the end. The next case
    // shows that a code of eleven characters is neither cut nor separated from the name, and that
    // accented letters stay.
    EXPECT_EQ(cartellasoggetto::nome("0001", "Rossi & Figli  S.r.l."), "0001______Rossi Figli S r l");
    EXPECT_EQ(cartellasoggetto::nome("C1234567890", "Caffè"), "C1234567890Caffè");
    QTemporaryDir base;
    const auto creata = cartellasoggetto::trovaOCrea(base.path(), "0001", "Rossi S.p.A.");
    ASSERT_TRUE(creata);
    EXPECT_EQ(QDir(*creata).dirName(), "0001______Rossi S p A");
    // The folder is recognised by its code, so the result is still the path made under the first
    // name.
    EXPECT_EQ(cartellasoggetto::trovaOCrea(base.path(), "0001", "Rossi Mario"), creata) << "the renamed customer keeps it";
    QString errore;
    // A plain file used as the base makes creating a directory below it impossible, which forces
    // the error path.
    QFile bloccante(QDir(base.path()).filePath("file"));
    ASSERT_TRUE(bloccante.open(QIODevice::WriteOnly));
    EXPECT_FALSE(cartellasoggetto::trovaOCrea(QDir(base.path()).filePath("file"), "0002", "Bianchi", &errore));
    EXPECT_TRUE(errore.startsWith("Fallita creazione directory \"")) << errore.toStdString();
}
