#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "db/query.h"
#include "db/transaction.h"
#include "masterdata/windows/insclienteveloceform.h"
#include "support/testsession.h"

namespace {

// The values that vary from case to case; compila fills the remaining address fields with fixed
// text, so that a refusal depends on these three.
struct Dati {
    const char* ragSoc;
    const char* pi;
    const char* cf;
};

} // namespace

class InsClienteVeloceTest : public ::testing::Test {
protected:
    testing_support::TestSession fixture;

    void exec(const QString& sql) { testing_support::exec(fixture.archive().database(), sql); }
    QString value(const QString& sql) { return testing_support::value(fixture.archive().database(), sql); }

    // Overwrites the fields it names, so one form can serve a whole table of cases. The e-mail
    // field is not among them and keeps what it holds.
    static void compila(TInsClienteVeloceForm& f, const Dati& dati)
    {
        f.EditRagSoc->setText(QString::fromUtf8(dati.ragSoc));
        f.EditIndirizzo->setText("Via Emilia 10");
        f.EditCap->setText("40100");
        f.EditCitta->setText("Bologna");
        f.EditProvincia->setText("BO");
        f.EditPI->setText(dati.pi);
        f.EditCF->setText(dati.cf);
    }

    // The text of the confirm window the action opens (empty when none
    // opened), answered OK or Annulla.
    static QString conferma(const std::function<void()>& azione, bool ok = true)
    {
        // The state is held by shared pointers because the timer callbacks have copies of it and
        // may run after the action has returned.
        auto testo = std::make_shared<QString>();
        auto attesa = std::make_shared<bool>(true);
        // The function captures the pointer to itself in order to start the timer again. That
        // makes a cycle, which the reset near the end of conferma breaks.
        auto controlla = std::make_shared<std::function<void()>>();
        *controlla = [testo, attesa, ok, controlla]() {
            if (!*attesa)
                return;
            // Another modal window, or none, does not match the cast, and the search simply goes
            // on.
            if (auto* finestra = qobject_cast<TInsClienteConfermaForm*>(QApplication::activeModalWidget())) {
                *testo = finestra->LabelTesto->text();
                *attesa = false;
                (ok ? finestra->BtnOk : finestra->BtnAnnulla)->click();
                return;
            }
            QTimer::singleShot(10, *controlla);
        };
        // The timer is started before the action because the action does not return while its
        // window is open.
        QTimer::singleShot(10, *controlla);
        azione();
        *attesa = false;
        // The flag is now false. Waiting 20 ms lets the last 10 ms timer fire and stop without
        // starting another, before the function is emptied.
        QTest::qWait(20);
        *controlla = nullptr;
        return *testo;
    }
};

TEST_F(InsClienteVeloceTest, IncompleteOrWrongNumbersAndDuplicatesAreRefused)
{
    exec("INSERT INTO CLIENTI (CODICE, RAGSOC, PI, CF) VALUES ('C1', 'Rossi', '00743110157', 'RSSMRA80A01H501U')");
    // The tax code is stored in lower case while the case below types it in capitals, so the
    // duplicate check has to ignore case.
    exec("INSERT INTO CLIENTI (CODICE, RAGSOC, CF) VALUES ('C2', 'Marini', 'mrnlcu75c12f205r')");
    TInsClienteVeloceForm f(fixture.session());
    struct Caso {
        Dati dati;
        const char* messaggio;
    };
    // The first two cases lack the name or both numbers. The next two have a wrong last character:
    // 00743110158 against the valid 00743110157. In the last case the VAT number is free but the
    // tax code is taken, which shows that one match is enough.
    const Caso casi[] = {
        {{"", "12345671007", ""}, "Compilare tutti i campi"},
        {{"Verdi", "", ""}, "Compilare tutti i campi"},
        {{"Verdi", "00743110158", ""}, "Errore: c'è una cifra errata nella partita iva"},
        {{"Verdi", "", "RSSMRA80A01H5019"}, "Errore: c'è un carattere errato nel codice fiscale"},
        {{"Verdi", "00743110157", ""}, "Errore: PI e/o CF già presenti"},
        {{"Verdi", "", "MRNLCU75C12F205R"}, "Errore: PI e/o CF già presenti"},
        {{"Verdi", "12345671007", "RSSMRA80A01H501U"}, "Errore: PI e/o CF già presenti"},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.messaggio);
        compila(f, caso.dati);
        // Starting from a value that is not empty proves that the emptiness checked afterwards
        // comes from memorizza.
        QString codice = "x";
        EXPECT_EQ(conferma([&] { codice = f.memorizza(); }), QString::fromUtf8(caso.messaggio));
        EXPECT_TRUE(codice.isEmpty());
    }
    EXPECT_EQ(value("SELECT COUNT(*) FROM CLIENTI"), "2");
}

TEST_F(InsClienteVeloceTest, CustomersAreStoredOneAfterAnotherWithSixDigitCodes)
{
    TInsClienteVeloceForm f(fixture.session());
    compila(f, {"Bar dell'Angolo", "12345671007", ""});
    f.EditEmail->setText("bar@esempio.it");
    QString primo;
    EXPECT_EQ(conferma([&] { primo = f.memorizza(); }), "");
    EXPECT_EQ(f.LabelUltimoCliente->text(), "Ultimo cliente acquisito: Bar dell'Angolo");
    EXPECT_TRUE(f.EditRagSoc->text().isEmpty()) << "emptied for the next customer";
    // a tax code that is a company's VAT number is accepted
    compila(f, {"Verdi S.r.l.", "", "12345671205"});
    // Called without the helper because no window is expected; one that opened here would wait
    // with nobody to answer it.
    const QString secondo = f.memorizza();
    EXPECT_EQ(primo, "000001");
    EXPECT_EQ(secondo, "000002");
    // COALESCE makes nulls visible, since joining with a null would give null for the whole text.
    // Fields left blank are stored as null and not as empty strings, and the apostrophe becomes
    // U+00B4.
    EXPECT_EQ(value("SELECT RAGSOC || '|' || EMAIL || '|' || INFO3 || '|' || COALESCE(CF, 'NULL') || '|' || "
                    "COALESCE(TELEFONO1, 'NULL') FROM CLIENTI WHERE CODICE = '000001'"),
              "Bar dell´Angolo|bar@esempio.it|0|NULL|NULL");
    // A VAT number typed as the tax code stays in CF and is not copied to PI.
    EXPECT_EQ(value("SELECT COALESCE(PI, 'NULL') || '|' || CF FROM CLIENTI WHERE CODICE = '000002'"), "NULL|12345671205");
}

TEST_F(InsClienteVeloceTest, TestFillsTheFieldsOfAStoredCustomerAndNewAsksBeforeEmptying)
{
    exec("INSERT INTO CLIENTI (CODICE, RAGSOC, INDIRIZZO, CITTA, PROVINCIA, CAP, PI) VALUES ('C1', 'Rossi', 'Via Po 1', 'Torino', "
         "'TO', '10100', '00743110157')");
    TInsClienteVeloceForm f(fixture.session());
    // Three attempts follow: no number at all, a valid number nobody has, and a stored one. Only
    // the last fills the form and opens no window.
    EXPECT_EQ(conferma([&] { f.test(); }), "Inserire PI o CF");
    f.EditPI->setText("12345671007");
    EXPECT_EQ(conferma([&] { f.test(); }), "PI e/o CF non presenti");
    f.EditPI->setText("00743110157");
    EXPECT_EQ(conferma([&] { f.test(); }), "");
    EXPECT_EQ(f.EditRagSoc->text() + f.EditCitta->text() + f.EditCap->text(), "RossiTorino10100");

    const QString domanda = "Attenzione, proseguendo le ultime modifiche andranno perse. Continuare?";
    // Here the question is answered with Annulla, and below with OK, so the same text leads to
    // both outcomes.
    EXPECT_EQ(conferma([&] { f.nuovo(); }, false), domanda);
    EXPECT_EQ(f.EditRagSoc->text(), "Rossi") << "Annulla keeps the fields";
    EXPECT_EQ(conferma([&] { f.nuovo(); }, true), domanda);
    EXPECT_TRUE(f.EditRagSoc->text().isEmpty());
    // The form was emptied just above, so there is nothing to ask about.
    EXPECT_EQ(conferma([&] { f.nuovo(); }), "") << "nothing to lose: no question";
}
