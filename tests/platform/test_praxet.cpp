#include <gtest/gtest.h>

#include <dlfcn.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QFile>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "accounting/core/datamodulecontabf.h"
#include "db/catalog.h"
#include "db/query.h"
#include "db/transaction.h"
#include "support/testsession.h"
#include "filtrolookup.h"

namespace {

// Runs `action` on the lookup window once it is open.
void onLookupWindow(std::function<void(QDialog&)> action)
{
    // Must be armed before the blocking lookup call. The action is captured by copy because this
    // function has returned long before the 200 ms are over.
    QTimer::singleShot(200, [action] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // A fatal assertion inside the lambda leaves only the lambda: the action is skipped and
        // the test body carries on.
        ASSERT_NE(dialog, nullptr);
        // The action has to end by closing the dialog, otherwise the lookup call that opened it
        // does not return.
        action(*dialog);
    });
}

} // namespace

class LookupWindowTest : public ::testing::Test {
protected:
    using Lookup = int (*)(int, unsigned long long, const char*, char*, int);
    // The lookup library as the module loads it, and its entry point.
    static void caricaLookup(void*& library, Lookup& lookup)
    {
        // The path starts from the test executable's folder, so the working directory does not
        // matter. RTLD_NOW resolves undefined functions here, so a missing one fails the load
        // instead of a later call; RTLD_LOCAL keeps the library's symbols out of the global scope.
        library = dlopen(QFile::encodeName(QDir(QCoreApplication::applicationDirPath()).filePath("../lib/libPraxet.so")).constData(),
                         RTLD_NOW | RTLD_LOCAL);
        // ASSERT macros need a function returning void, which is why the handle and the entry
        // point come back through reference parameters.
        ASSERT_NE(library, nullptr) << dlerror();
        // dlsym knows nothing of the signature: the Lookup alias has to match the exported
        // function exactly, and the compiler cannot check it.
        lookup = reinterpret_cast<Lookup>(dlsym(library, "ShowKZRRicercheFormY"));
        ASSERT_NE(lookup, nullptr);
    }

    // Declared before the data module, which is built on its session; members are destroyed in
    // reverse order, so the module goes first.
    testing_support::TestSession fixture;
    std::unique_ptr<TDataModuleContabF> accounting;

    void SetUp() override
    {
        // The tests rely on these exact rows: three payments, of which one contains "bon", and
        // three accounts whose TIPO runs from 1 to 3.
        db::Transaction transaction(fixture.archive().database());
        db::Query::exec(transaction, "INSERT INTO PAGAMENT (CODICE, DESCRIZIONE) VALUES (1, 'Rimessa diretta')");
        db::Query::exec(transaction, "INSERT INTO PAGAMENT (CODICE, DESCRIZIONE) VALUES (2, 'Bonifico 30 gg')");
        db::Query::exec(transaction, "INSERT INTO PAGAMENT (CODICE, DESCRIZIONE) VALUES (3, 'Ri.Ba. 60 gg')");
        db::Query::exec(transaction, "INSERT INTO PCONTI (CODICE, TIPO, DESCRIZIONE) VALUES ('05', 1, 'Crediti')");
        db::Query::exec(transaction, "INSERT INTO PCONTI (CODICE, TIPO, DESCRIZIONE) VALUES ('05001', 2, 'Clienti')");
        db::Query::exec(transaction, "INSERT INTO PCONTI (CODICE, TIPO, DESCRIZIONE) VALUES ('05001000001', 3, 'Rossi')");
        // Without the commit the rows would stay invisible to the lookup library, which reads
        // through its own connection.
        transaction.commit();
        // the lookup library opens the user's archive itself
        fixture.session().ScriviParametroZentrel("Ditta di prova", "Archivio", fixture.archive().path());
        qputenv("VARTEM_CARTELLA_PROGRAMMA", QFile::encodeName(fixture.hostFolder()));
        accounting = std::make_unique<TDataModuleContabF>(fixture.session());
    }
};

TEST_F(LookupWindowTest, SearchesAsYouTypeOnTheChosenColumnAndAnswersTheCode)
{
    onLookupWindow([](QDialog& dialog) {
        auto* grid = dialog.findChild<QTableView*>();
        auto* search = dialog.findChild<QLineEdit*>();
        EXPECT_EQ(grid->model()->rowCount(), 3);
        EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), "Descrizione");
        // Making column 1 current chooses the description as the search column. Typing "bon" then
        // leaves one of the three payments, 'Bonifico 30 gg', so the match ignores case.
        grid->setCurrentIndex(grid->model()->index(0, 1));
        QTest::keyClicks(search, "bon");
        EXPECT_EQ(grid->model()->rowCount(), 1);
        QTest::keyClick(&dialog, Qt::Key_Return);
    });
    // The call returns after the callback has pressed Return, and the answer is the row's code,
    // not the description that was searched.
    EXPECT_EQ(accounting->RicercaPagamento(""), "2");
}

TEST_F(LookupWindowTest, StartsOnTheCurrentValueAndEscapeAnswersNothing)
{
    // Return without any typing accepts the row the window opened on, so getting "3" back shows
    // that the value passed in chose the starting row.
    onLookupWindow([](QDialog& dialog) { QTest::keyClick(&dialog, Qt::Key_Return); });
    EXPECT_EQ(accounting->RicercaPagamento("3"), "3");
    // The timer fires once, so the second lookup needs its own.
    onLookupWindow([](QDialog& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); });
    // Cancelling gives an empty string, not the value passed in; a caller that wants to keep the
    // old value has to tell the two apart.
    EXPECT_EQ(accounting->RicercaPagamento("3"), "");
}

TEST_F(LookupWindowTest, KeepsItsColumnWidthsUnderTheGridPair)
{
    onLookupWindow([](QDialog& dialog) {
        // The window is cancelled after the resize, so the width has to be stored even when no row
        // is chosen.
        dialog.findChild<QTableView*>()->setColumnWidth(1, 321);
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    accounting->RicercaPagamento("");
    db::Transaction transaction(fixture.archive().database());
    // The stored width is found by project, situation, user and field name, so it belongs to the
    // column's name and not to its position in the grid.
    EXPECT_EQ(db::Query::selectValue(transaction, "SELECT LARGHEZZA FROM STOASP1 WHERE CODICEPROGETTO = 519 AND "
                                                   "CODICESITUAZIONE = 6 AND CODICEUTENTE = 1 AND NOMECAMPO = 'DESCRIZIONE'")
                  .toInt(),
              321);
    transaction.commit();
    // A new window has to read the stored width back, and narrowing the rows by typing must not
    // put the column back to another width.
    onLookupWindow([](QDialog& dialog) {
        EXPECT_EQ(dialog.findChild<QTableView*>()->columnWidth(1), 321);
        QTest::keyClicks(dialog.findChild<QLineEdit*>(), "1");
        EXPECT_EQ(dialog.findChild<QTableView*>()->columnWidth(1), 321) << "searching keeps the widths";
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    accounting->RicercaPagamento("");
}

TEST_F(LookupWindowTest, AccountKindFilterShowsOnlyThatKind)
{
    onLookupWindow([](QDialog& dialog) {
        auto* grid = dialog.findChild<QTableView*>();
        EXPECT_EQ(grid->model()->rowCount(), 1);
        QTest::keyClick(&dialog, Qt::Key_Return);
    });
    // The argument 2 is not the stored TIPO: the row that comes back is the one with TIPO 3, not
    // '05001' with TIPO 2.
    EXPECT_EQ(accounting->RicercaConto("", 2), "05001000001");
}

// --- the filter of a request ---------------------------------------------------

struct FiltroCaso {
    const char* testo;
    // An empty string is a different outcome from nullptr: the request is accepted and has no
    // condition, as when the query has no WHERE.
    const char* condizione;   // nullptr: refused
};

// Calls the parser directly and runs once per FiltroCaso, so a failing text is reported as a test
// of its own.
class FiltroLookupTest : public ::testing::TestWithParam<FiltroCaso> {};

TEST_P(FiltroLookupTest, ReadsOnlyTheModulesOwnForms)
{
    QString motivo;
    const std::optional<FiltroLookup> filtro = leggiFiltroLookup(GetParam().testo, motivo);
    if (!GetParam().condizione) {
        // The message dereferences filtro, which is fine because it is evaluated only when the
        // expectation fails, that is when a value is present.
        EXPECT_FALSE(filtro.has_value()) << filtro->condizione.toStdString();
        EXPECT_FALSE(motivo.isEmpty());
        return;
    }
    // Fatal, because the next line dereferences the optional.
    ASSERT_TRUE(filtro.has_value()) << motivo.toStdString();
    EXPECT_EQ(filtro->condizione, GetParam().condizione);
}

// Accepted conditions come back normalised, with each literal replaced by a parameter numbered
// from left to right: COALESCE(NSBANCA,0)>0 gives :FILTRO1 and :FILTRO2 although both zeros are
// equal. Column names and IS NOT NULL stay as text. The refused texts hold unbalanced brackets, a
// comparison of two constants, other functions, subqueries, a second table, a second statement, a
// UNION or a comment.
INSTANTIATE_TEST_SUITE_P(
    Casi, FiltroLookupTest,
    ::testing::Values(
        FiltroCaso{"SELECT CODICE FROM BANCHE WHERE COALESCE(NSBANCA,0)>0", "COALESCE(NSBANCA, :FILTRO1) > :FILTRO2"},
        FiltroCaso{"select codice from pagament", ""},
        FiltroCaso{"SELECT CODICE FROM PAGAMENT WHERE (CODICE >= 2 OR DESCRIZIONE LIKE 'Ri%') AND NOT CODICE IN (7, 8)",
                   "(CODICE >= :FILTRO1 OR DESCRIZIONE LIKE :FILTRO2) AND NOT CODICE IN (:FILTRO3, :FILTRO4)"},
        FiltroCaso{"SELECT CODICE FROM PAGAMENT WHERE DESCRIZIONE = 'L''Aquila' AND NOTE IS NOT NULL",
                   "DESCRIZIONE = :FILTRO1 AND NOTE IS NOT NULL"},
        FiltroCaso{"SELECT CODICE FROM PAGAMENT WHERE CODICE=1) OR (1=1", nullptr},
        FiltroCaso{"SELECT CODICE FROM PAGAMENT WHERE 1=1", nullptr},
        FiltroCaso{"SELECT CODICE FROM PAGAMENT WHERE CODICE = GEN_ID(ID_SEMAFORI_LOG_COUNTER, 1)", nullptr},
        FiltroCaso{"SELECT CODICE FROM PAGAMENT WHERE CODICE IN (SELECT CODICE FROM AGENTI)", nullptr},
        FiltroCaso{"SELECT CODICE FROM PAGAMENT WHERE EXISTS (SELECT 1 FROM AGENTI WHERE PASSWORD STARTING WITH 'a')", nullptr},
        FiltroCaso{"SELECT CODICE FROM PAGAMENT, AGENTI", nullptr},
        FiltroCaso{"SELECT CODICE FROM PAGAMENT WHERE CODICE = 1; DELETE FROM PAGAMENT", nullptr},
        FiltroCaso{"SELECT CODICE FROM PAGAMENT WHERE CODICE = 1 UNION SELECT PASSWORD FROM AGENTI", nullptr},
        FiltroCaso{"SELECT CODICE FROM PAGAMENT WHERE SUBSTRING(DESCRIZIONE FROM 1 FOR 1) = 'R'", nullptr},
        FiltroCaso{"SELECT CODICE FROM PAGAMENT WHERE CODICE = 1 -- commento", nullptr}));

// Nesting is limited on every recursion, NOT as well as brackets.
TEST(FiltroLookupProfondita, DeepNotAndBracketsAreRefusedWithTheFiltersMessage)
{
    const auto filtro = [](const QString& condizione) {
        QString motivo;
        // Kept as a statement of its own: the parser has to fill motivo before the pair copies it,
        // and the evaluation order of function arguments is not fixed.
        const bool letto = leggiFiltroLookup("SELECT CODICE FROM PAGAMENT WHERE " + condizione, motivo).has_value();
        return std::make_pair(letto, motivo);
    };
    QString negata;
    // A parser that recursed once per NOT without a limit could run out of stack and end the whole
    // test process, instead of returning a reason.
    for (int i = 0; i < 20000; ++i)
        negata += "NOT ";
    const auto profonda = filtro(negata + "CODICE = 1");
    EXPECT_FALSE(profonda.first);
    // Checking the text of the reason shows that the depth limit stopped the parser, and not some
    // other syntax error.
    EXPECT_TRUE(profonda.second.contains("condizione troppo annidata")) << profonda.second.toStdString();
    // The brackets balance, so depth is the only ground for refusing this condition.
    const auto parentesi = filtro(QString(20000, '(') + "CODICE = 1" + QString(20000, ')'));
    EXPECT_FALSE(parentesi.first);
    EXPECT_TRUE(parentesi.second.contains("condizione troppo annidata")) << parentesi.second.toStdString();
    // Moderate nesting has to pass: three NOTs and one pair of brackets stay within the limit.
    EXPECT_TRUE(filtro("NOT NOT (NOT CODICE = 1)").first);
}

TEST_F(LookupWindowTest, HostileRequestsShowNothingAndAFilterSelectsRowsOnly)
{
    void* library = nullptr;
    Lookup lookup = nullptr;
    // A fatal failure inside caricaLookup returns only from that helper; without this wrapper the
    // test would go on and call a null pointer.
    ASSERT_NO_FATAL_FAILURE(caricaLookup(library, lookup));
    db::Transaction transaction(fixture.archive().database());
    // Gives AGENTI a row, so that a request wrongly accepted would have something to show.
    db::Query::exec(transaction, "INSERT INTO AGENTI (CODICE, DESCRIZIONE, PASSWORD) VALUES (1, 'Verdi', 'segreta')");
    transaction.commit();
    // Builds the request XML. The multi-argument arg() substitutes in a single pass, so a percent
    // sign arriving with a filter, as in 'Ri%', is not taken for a placeholder. The filter goes in
    // unescaped and so must not contain "<" or "&". An empty filter leaves out the whole Filtro
    // element.
    const auto richiesta = [](const QString& tabella, const QString& ritorno, const QString& filtro) {
        return QString("<KZRForm><NomeTabella>%1</NomeTabella><IBDatabase>1</IBDatabase><CodiceProgettoForm>201</CodiceProgettoForm>"
                       "<SituazioneForm>90</SituazioneForm><CodiceProgetto>201</CodiceProgetto><SituazioneKZRGrid>91</SituazioneKZRGrid>"
                       "<CampiRic><CampoRic><Nome>CODICE</Nome><Etichetta>Codice</Etichetta></CampoRic></CampiRic>"
                       "<CampiRitorno><CampoRitorno>%2</CampoRitorno></CampiRitorno>%3</KZRForm>")
            .arg(tabella, ritorno,
                 filtro.isEmpty() ? QString() : "<Filtro><Query>" + filtro + "</Query><CampoFiltro>CODICE</CampoFiltro></Filtro>");
    };
    struct Caso {
        QString richiesta;
        int righe;   // -1: no window
    };
    // The last request is the accepted one: codes above 1 are 2 and 3, and 'Ri.Ba. 60 gg' falls to
    // the NOT LIKE, which leaves payment 2. It also proves that this harness does see a window
    // when one opens.
    const std::vector<Caso> casi = {
        {richiesta("PAGAMENT", "CODICE", "SELECT CODICE FROM PAGAMENT WHERE CODICE=1) OR (1=1"), -1},
        {richiesta("PAGAMENT", "CODICE", "SELECT CODICE FROM AGENTI WHERE CODICE > 0"), -1},
        {richiesta("PAGAMENT", "CODICE", "SELECT CODICE FROM PAGAMENT WHERE CODICE = GEN_ID(ID_SEMAFORI_LOG_COUNTER, 1)"), -1},
        {richiesta("AGENTI", "PASSWORD", ""), -1},
        {richiesta("AGENTI", "CODICE", "SELECT CODICE FROM AGENTI WHERE PASSWORD LIKE 's%'"), -1},
        {richiesta("PAGAMENT", "CODICE", "SELECT CODICE FROM PAGAMENT WHERE COALESCE(CODICE,0) > 1 AND NOT (DESCRIZIONE LIKE 'Ri%')"), 1},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.richiesta.toStdString());
        int righe = -1;
        // Does not use onLookupWindow, whose assertion would fail here: for most of these requests
        // the absence of a window is the expected result.
        QTimer::singleShot(300, [&righe] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                righe = dialog->findChild<QTableView*>()->model()->rowCount();
                QTest::keyClick(dialog, Qt::Key_Return);
            }
        });
        // Starts with a text that is no valid answer, so the final "2" must have been written by
        // the library.
        char risultato[256] = "x";
        const QByteArray testo = caso.richiesta.toLatin1();
        const int lunghezza = lookup(1, 0, testo.constData(), risultato, sizeof risultato);
        // A refused request returns at once with the 300 ms timer still pending. Waiting 350 ms
        // lets it fire while righe, which it holds by reference, still exists, and keeps it from
        // acting on the next request's window.
        QTest::qWait(350);
        EXPECT_EQ(righe, caso.righe);
        if (caso.righe < 0)
            EXPECT_EQ(lunghezza, 0);
        else
            EXPECT_STREQ(risultato, "2");
    }
    dlclose(library);
    // GEN_ID with step 0 reads the generator without moving it. Generators stand outside
    // transaction control, so even a step that was rolled back would show here.
    EXPECT_EQ(testing_support::value(fixture.archive().database(),
                                     "SELECT GEN_ID(ID_SEMAFORI_LOG_COUNTER, 0) FROM RDB$DATABASE"),
              "0")
        << "no generator moved";
}

// The engine's own tables are no lookup's, and the settings that hold a
// secret are neither listed nor reachable through a filter.
TEST_F(LookupWindowTest, SystemTablesAndSecretSettingsAreNeverRead)
{
    void* library = nullptr;
    Lookup lookup = nullptr;
    ASSERT_NO_FATAL_FAILURE(caricaLookup(library, lookup));
    db::Transaction transaction(fixture.archive().database());
    // Empties the table first, so that the expected lists depend on the four rows below alone.
    db::Query::exec(transaction, "DELETE FROM TABX");
    db::Query::exec(transaction, "INSERT INTO TABX (CODICE, NOME, TESTO, UTENTE) VALUES (1, 'ChiaveOpenAPI', 'tok-123', 7)");
    db::Query::exec(transaction, "INSERT INTO TABX (CODICE, NOME, TESTO, UTENTE) VALUES (2, 'SENTOR_APITOKEN', 'tok-456', 7)");
    db::Query::exec(transaction, "INSERT INTO TABX (CODICE, NOME, TESTO, UTENTE) VALUES (3, 'ModoContabScad', '1', 7)");
    // In SQL a comparison with NULL is neither true nor false, so a condition that leaves out
    // secret names could easily drop this row as well; the expected list requires it to stay.
    db::Query::exec(transaction, "INSERT INTO TABX (CODICE, NOME, TESTO, UTENTE) VALUES (4, NULL, 'senza nome', 8)");
    transaction.commit();
    // The same column is shown and returned. campoFiltro names the column that the filter's query
    // selects, which links its result to the rows of the grid.
    const auto richiesta = [](const QString& tabella, const QString& colonna, const QString& filtro, const QString& campoFiltro) {
        return QString("<KZRForm><NomeTabella>%1</NomeTabella><IBDatabase>1</IBDatabase><CodiceProgettoForm>201</CodiceProgettoForm>"
                       "<SituazioneForm>90</SituazioneForm><CodiceProgetto>201</CodiceProgetto><SituazioneKZRGrid>92</SituazioneKZRGrid>"
                       "<CampiRic><CampoRic><Nome>%2</Nome><Etichetta>Colonna</Etichetta></CampoRic></CampiRic>"
                       "<CampiRitorno><CampoRitorno>%2</CampoRitorno></CampiRitorno>%3</KZRForm>")
            .arg(tabella, colonna,
                 filtro.isEmpty() ? QString() : "<Filtro><Query>" + filtro + "</Query><CampoFiltro>" + campoFiltro + "</CampoFiltro></Filtro>");
    };
    struct Caso {
        QString richiesta;
        QStringList righe;   // the first column of each row shown; {"-"}: no window
    };
    // Rows 1 to 3 share UTENTE 7. If the filter on 'tok%' could see the secret rows it would yield
    // 7, and ModoContabScad would appear and betray the match; the empty list shows that they take
    // no part in the filter. With '1%' the ordinary row yields 7, yet the two secret rows of the
    // same user stay hidden.
    const std::vector<Caso> casi = {
        {richiesta("SEC$USERS", "SEC$USER_NAME", {}, {}), {"-"}},
        {richiesta("MON$ATTACHMENTS", "MON$ATTACHMENT_NAME", {}, {}), {"-"}},
        {richiesta("RDB$RELATIONS", "RDB$RELATION_NAME", {}, {}), {"-"}},
        {richiesta("TABX", "TESTO", {}, {}), {"1", "senza nome"}},
        {richiesta("TABX", "NOME", "SELECT CODICE FROM TABX WHERE NOME = 'ChiaveOpenAPI'", "CODICE"), {}},
        {richiesta("TABX", "NOME", "SELECT UTENTE FROM TABX WHERE TESTO LIKE 'tok%'", "UTENTE"), {}},
        {richiesta("TABX", "NOME", "SELECT UTENTE FROM TABX WHERE TESTO LIKE '1%'", "UTENTE"), {"ModoContabScad"}},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.richiesta.toStdString());
        QStringList righe{"-"};
        QTimer::singleShot(300, [&righe] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                const QAbstractItemModel* modello = dialog->findChild<QTableView*>()->model();
                // Removing the marker separates a window with no rows, an empty list, from no
                // window at all, which leaves "-".
                righe.clear();
                for (int r = 0; r < modello->rowCount(); ++r)
                    righe << modello->data(modello->index(r, 0)).toString();
                QTest::keyClick(dialog, Qt::Key_Escape);
            }
        });
        char risultato[256] = "x";
        const QByteArray testo = caso.richiesta.toLatin1();
        lookup(1, 0, testo.constData(), risultato, sizeof risultato);
        // Same wait as in the previous test: the pending timer has to run before righe goes out of
        // scope.
        QTest::qWait(350);
        // The order of the rows is not under test, so the expected lists are written already
        // sorted.
        righe.sort();
        EXPECT_EQ(righe, caso.righe);
        EXPECT_FALSE(QString::fromLatin1(risultato).contains("tok-"));
    }
    dlclose(library);
    EXPECT_TRUE(db::catalog::isSecretSetting("ChiaveOpenAPI"));
    EXPECT_TRUE(db::catalog::isSecretSetting("SENTOR_APITOKEN"));
    EXPECT_FALSE(db::catalog::isSecretSetting("ModoContabScad"));
}

TEST_F(LookupWindowTest, TypingSearchesTheDescriptionFirstAndSaysWhichColumn)
{
    QString etichetta;
    int righe = -1;
    // Capturing by reference works because RicercaPagamento returns only after this action has
    // closed the window.
    onLookupWindow([&](QDialog& dialog) {
        etichetta = dialog.findChild<QLabel*>()->text();
        auto* griglia = dialog.findChild<QTableView*>();
        for (int c = 0; c < griglia->model()->columnCount(); ++c) {
            const QString titolo = griglia->model()->headerData(c, Qt::Horizontal).toString();
            // Measured with the header's own font, so the check follows whatever font the platform
            // supplies.
            EXPECT_GE(griglia->columnWidth(c), griglia->horizontalHeader()->fontMetrics().horizontalAdvance(titolo))
                << "caption cut: " << titolo.toStdString();
        }
        // No column is made current first, unlike in the first test, so finding "bon" shows that
        // the search starts on the description.
        QTest::keyClicks(dialog.findChild<QLineEdit*>(), "bon");
        righe = dialog.findChild<QTableView*>()->model()->rowCount();
        QTest::keyClick(&dialog, Qt::Key_Return);
    });
    EXPECT_EQ(accounting->RicercaPagamento(""), "2");
    EXPECT_EQ(righe, 1);
    EXPECT_TRUE(etichetta.startsWith("Cerca in «Descrizione»")) << etichetta.toStdString();
}

// A new user's lookups: titles in Italian, codes whole, the returned ID
// in sight, and typing finds a word inside a description once "contiene"
// is chosen, a choice the lookup keeps for the next time.
TEST_F(LookupWindowTest, ItalianTitlesWholeCodesVisibleKeysAndARememberedContainsSearch)
{
    db::Transaction transaction(fixture.archive().database());
    db::Query::exec(transaction, "INSERT INTO PCONTI (CODICE, TIPO, DESCRIZIONE) VALUES ('04001000001', 3, 'Ricavi vendita merci')");
    db::Query::exec(transaction, "INSERT INTO CAUPAGC (ID, TITOLO, DESCRIZIONE) VALUES (4, 'Bonifico', 'Incasso con bonifico bancario')");
    transaction.commit();

    auto ricercaDescrizione = [](QDialog& dialog, const char* testo) {
        auto* grid = dialog.findChild<QTableView*>();
        auto* search = dialog.findChild<QLineEdit*>();
        search->selectAll();
        QTest::keyClicks(search, testo);
        return grid->model()->rowCount();
    };
    onLookupWindow([&](QDialog& dialog) {
        EXPECT_TRUE(dialog.windowTitle().startsWith("Ricerca - Piano dei conti")) << dialog.windowTitle().toStdString();
        auto* grid = dialog.findChild<QTableView*>();
        EXPECT_GE(grid->columnWidth(0), grid->fontMetrics().horizontalAdvance("04001000001")) << "the code is shown whole";
        auto* modo = dialog.findChild<QComboBox*>();
        ASSERT_NE(modo, nullptr);
        EXPECT_EQ(modo->currentText(), "inizia con");
        EXPECT_EQ(ricercaDescrizione(dialog, "vendit"), 0) << "no description starts with it";
        QTest::keyClick(modo, Qt::Key_Down);
        EXPECT_EQ(modo->currentText(), "contiene");
        EXPECT_EQ(grid->model()->rowCount(), 1) << "the typed text is searched again inside the descriptions";
        EXPECT_EQ(ricercaDescrizione(dialog, "VENDITA"), 1) << "whatever the case";
        EXPECT_EQ(ricercaDescrizione(dialog, "a%"), 0) << "a percent sign is a character, not a wildcard";
        QTest::keyClicks(dialog.findChild<QLineEdit*>(), "");
        ricercaDescrizione(dialog, "vendita");
        QTest::keyClick(&dialog, Qt::Key_Return);
        if (dialog.isVisible())
            QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    EXPECT_EQ(accounting->RicercaConto("", 3), "04001000001");

    onLookupWindow([&](QDialog& dialog) {
        EXPECT_EQ(dialog.findChild<QComboBox*>()->currentText(), "contiene") << "the lookup keeps the choice";
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    accounting->RicercaConto("", 3);

    onLookupWindow([&](QDialog& dialog) {
        EXPECT_TRUE(dialog.windowTitle().startsWith("Ricerca - Causali di pagamento clienti")) << dialog.windowTitle().toStdString();
        EXPECT_EQ(dialog.findChild<QComboBox*>()->currentText(), "inizia con") << "another lookup has its own choice";
        auto* grid = dialog.findChild<QTableView*>();
        int id = -1;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            if (grid->model()->headerData(c, Qt::Horizontal).toString() == "ID")
                id = c;
        ASSERT_GE(id, 0);
        EXPECT_FALSE(grid->isColumnHidden(id));
        EXPECT_LE(grid->columnViewportPosition(id) + grid->columnWidth(id), grid->viewport()->width()) << "the ID is in sight";
        QTest::keyClick(&dialog, Qt::Key_Return);
    });
    EXPECT_EQ(accounting->RicercaCauPagC(""), "4");
}
