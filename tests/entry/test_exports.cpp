#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <dlfcn.h>
#include <signal.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QTemporaryDir>
#include <QWidget>

#include "common/bufferrisultato.h"
#include "db/database.h"
#include "db/query.h"
#include "db/transaction.h"
#include "entry/callchain.h"
#include "entry/modelesswindow.h"
#include "masterdata/core/datamodulevartem.h"
#include "session/core/scriptedmessageservice.h"
#include "session/core/tabxform.h"
#include "support/secondprogram.h"
#include "support/testsession.h"

namespace {

using LookupFunction = int (*)(int, const char*, char*);

// A host folder with its user database, whose user 1 has the archive as
// parameter, and the library loaded as the host loads it.
class ExportsTest : public ::testing::Test {
protected:
    // Removed with its contents when the fixture is destroyed, which comes after TearDown has
    // closed the library.
    QTemporaryDir host;
    testing_support::TestArchive archive;
    void* library = nullptr;

    void SetUp() override
    {
        // Comes first because the session below works on the user database in this folder.
        testing_support::installTestUserDatabase(host.path());
        {
            // Declared before the session that keeps its address, so it is destroyed after it. The
            // inner scope ends the session before the library is loaded.
            ScriptedMessageService quiet;
            TTabXForm session(0, SessionEnvironment{host.path(), &quiet});
            session.SetUserPerNum(1);
            session.ScriviParametroZentrel("Ditta di prova", "Archivio", archive.path());
        }
        db::Transaction transaction(archive.database());
        // The accented letter matters: it lets the lookup test tell a one-byte encoding from
        // UTF-8.
        db::Query::exec(transaction, "INSERT INTO CLIENTI (CODICE, RAGSOC, CITTA) VALUES ('0001', 'Rossi S.r.l.', 'Forlì')");
        db::Query::exec(transaction, "INSERT INTO FORNITO (CODICE, RAGSOC) VALUES ('F01', 'Bianchi S.p.A.')");
        transaction.commit();
        // the library opens the embedded archive itself
        archive.database().disconnect();
        // Both variables are set before dlopen, so they are in place whenever the library reads
        // them. They belong to the process, so child processes inherit them unless a test removes
        // them.
        qputenv("VARTEM_CARTELLA_PROGRAMMA", QFile::encodeName(host.path()));
        qputenv("VARTEM_MESSAGGI", "console");
        // Resolved from the test program's own folder, so the working directory does not matter.
        const QString path = QDir(QCoreApplication::applicationDirPath()).filePath("../lib/libvartem.so");
        // RTLD_NOW makes an unresolved symbol fail here instead of in the middle of a test.
        // RTLD_LOCAL keeps the library's symbols out of the global scope, so its functions are
        // reached through dlsym on this handle.
        library = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        // A fatal failure in SetUp skips the test body but still runs TearDown, which is why that
        // one checks for a null handle.
        ASSERT_NE(library, nullptr) << dlerror();
    }

    void TearDown() override
    {
        if (library)
            dlclose(library);
    }

    // Gives null for a name the library does not export. call() uses the result unchecked, so pass
    // exported names only.
    LookupFunction lookup(const char* name) { return reinterpret_cast<LookupFunction>(dlsym(library, name)); }

    // The buffer works both ways: it carries the column name in and the value out. Returns the
    // reported length with the text up to the first NUL, so {0, ""} also proves that the column
    // name was overwritten. The 256 bytes are meant for short values; the long-value test brings
    // its own buffer.
    std::pair<int, std::string> call(const char* function, const char* code, const char* column)
    {
        char buffer[256];
        std::strcpy(buffer, column);
        const int length = lookup(function)(1, code, buffer);
        return {length, std::string(buffer)};
    }
};

} // namespace

TEST_F(ExportsTest, LibraryExportsTheSuitesFifteenFunctionsAndThePlatformsAdditionsOnly)
{
    QProcess nm;
    // Lists the dynamic symbols that the library itself defines, leaving out those it imports.
    nm.start("nm", {"-D", "--defined-only", QDir(QCoreApplication::applicationDirPath()).filePath("../lib/libvartem.so")});
    ASSERT_TRUE(nm.waitForFinished(30000));
    QStringList esportate;
    for (const QString& riga : QString::fromLatin1(nm.readAllStandardOutput()).split('\n')) {
        // A defined symbol prints as address, type and name, hence three parts. Type T is a global
        // function in the code section; weak symbols and data have other letters and are not
        // compared.
        const QStringList parti = riga.split(' ', Qt::SkipEmptyParts);
        if (parti.size() == 3 && parti[1] == "T")
            esportate << parti[2];
    }
    // List equality depends on order, so both lists are sorted before they are compared.
    esportate.sort();
    const QStringList suite = {"DecodificaCampoClienteE", "DecodificaCampoFornitoreE", "EditClienteE", "EditFornitoreE",
                               "RicercaClienteE", "RicercaFornitoreE", "ShowAgentiFormX", "ShowClientiFormX",
                               "ShowContaCodCliBrulandiFormX", "ShowElabCliForFormX", "ShowFornitoFormX", "ShowGeneraContiFormX",
                               "ShowInizializzazioniFormX", "ShowInsClienteVeloceFormX", "ShowProspScCliFormX"};
    const QStringList piattaforma = {"ShowFattRaFormX", "ShowIntScadClientiFormX", "ShowIntScadFornitoriFormX", "ShowPartitaFormX",
                                     "ShowPartitarioFormX", "ShowVerificaArchivioFormX"};
    // Guards the expected list itself: a name added or dropped by mistake fails here, before the
    // comparison with the library.
    ASSERT_EQ(suite.size(), 15);
    QStringList attese = suite + piattaforma;
    attese.sort();
    EXPECT_EQ(esportate, attese);
}

TEST_F(ExportsTest, TheBatchAndSummaryWindowsOpenFromTheirExports)
{
    using ModelessFunction = int (*)(int, int);
    // The titles are prefixes, as the user's name follows. The two spaces after "Elaborazioni" are
    // matched literally.
    const std::pair<const char*, const char*> finestre[] = {
        {"ShowElabCliForFormX", "Elaborazioni  - Utente: "},
        {"ShowProspScCliFormX", "Prospetto sconti per cliente - Utente: "},
        {"ShowContaCodCliBrulandiFormX", "Conta codici clienti disponibili sito Brulandi - Utente: "},
    };
    for (const auto& [funzione, titolo] : finestre) {
        SCOPED_TRACE(funzione);
        auto show = reinterpret_cast<ModelessFunction>(dlsym(library, funzione));
        ASSERT_NE(show, nullptr);
        // The call returns while its window stays open, so the window can be looked for straight
        // afterwards.
        EXPECT_EQ(show(1, 0), 0);
        QWidget* aperta = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->isVisible() && widget->windowTitle().startsWith(QString::fromUtf8(titolo)))
                aperta = widget;
        ASSERT_NE(aperta, nullptr);
        aperta->close();
        // Deferred deletions wait for an event loop to deliver them, and none runs here, so they
        // are asked for by type. The window has to be gone before TearDown closes the library that
        // holds its code.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The check of the books from its export: run as the window opens, the
// breach in its grid; mended, the check again from its button.
TEST_F(ExportsTest, TheArchiveCheckWindowOpensFromItsExportAndListsTheBreaches)
{
    // The fixture left the archive disconnected. It is opened just for this change and released
    // again before the library reads it.
    archive.database().connect({archive.path()});
    // Account 12001000099 is not in PCONTI yet, so supplier F01 points to nothing and the check
    // has exactly one breach to find.
    testing_support::exec(archive.database(), "UPDATE FORNITO SET CONTO = '12001000099' WHERE CODICE = 'F01'");
    archive.database().disconnect();
    auto show = reinterpret_cast<int (*)(int, int)>(dlsym(library, "ShowVerificaArchivioFormX"));
    ASSERT_NE(show, nullptr);
    EXPECT_EQ(show(1, 0), 0);
    QWidget* finestra = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->windowTitle().startsWith("Verifica archivio"))
            finestra = widget;
    ASSERT_NE(finestra, nullptr);
    auto* griglia = finestra->findChild<QTableWidget*>();
    ASSERT_NE(griglia, nullptr);
    // The stem matches both "violazione" and "violazioni", so one lookup serves either result. It
    // gives an empty string while no label has such text, which lets the waiting comparisons below
    // keep polling.
    auto esito = [finestra] {
        for (QLabel* etichetta : finestra->findChildren<QLabel*>())
            if (etichetta->text().contains("violazion"))
                return etichetta->text();
        return QString();
    };
    // The result may arrive after the export has returned, so this keeps processing events for up
    // to 10 seconds until the text matches.
    QTRY_COMPARE_WITH_TIMEOUT(esito(), QString("1 violazione trovata"), 10000);
    ASSERT_EQ(griglia->rowCount(), 1);
    EXPECT_EQ(griglia->item(0, 0)->text(), "Sottoconto del soggetto mancante");
    EXPECT_EQ(griglia->item(0, 1)->text(), "FORNITO F01");

    archive.database().connect({archive.path()});
    // Adds the very account that F01 refers to, which removes the breach without touching the
    // supplier.
    testing_support::exec(archive.database(), "INSERT INTO PCONTI (CODICE, DESCRIZIONE) VALUES ('12001000099', 'Bianchi')");
    archive.database().disconnect();
    QPushButton* verifica = nullptr;
    for (QPushButton* pulsante : finestra->findChildren<QPushButton*>())
        if (pulsante->text() == "&Verifica")
            verifica = pulsante;
    ASSERT_NE(verifica, nullptr);
    QTest::mouseClick(verifica, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(esito(), QString("Nessuna violazione: i conti dell'archivio sono coerenti"), 10000);
    // The row of the first run must be cleared, not just the message changed.
    EXPECT_EQ(griglia->rowCount(), 0);
    finestra->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(ExportsTest, FieldLookupReturnsTheValueInWindowsEncoding)
{
    // The length leaves out the terminator: "Rossi S.r.l." is 5 + 1 + 6 = 12 characters.
    EXPECT_EQ(call("DecodificaCampoClienteE", "0001", "RAGSOC"), std::make_pair(12, std::string("Rossi S.r.l.")));
    // In Windows-1252 the accented i is the single byte EC, so the city takes 5 bytes. In UTF-8 it
    // would take two and the length would be 6.
    EXPECT_EQ(call("DecodificaCampoClienteE", "0001", "CITTA"), std::make_pair(5, std::string("Forl\xEC")));
    EXPECT_EQ(call("DecodificaCampoFornitoreE", "F01", "RAGSOC"), std::make_pair(14, std::string("Bianchi S.p.A.")));
}

TEST_F(ExportsTest, FieldLookupGivesNothingForUnknownOrUnsafeInput)
{
    EXPECT_EQ(call("DecodificaCampoClienteE", "9999", "RAGSOC"), std::make_pair(0, std::string()));
    EXPECT_EQ(call("DecodificaCampoClienteE", nullptr, "RAGSOC"), std::make_pair(0, std::string()));
    EXPECT_EQ(call("DecodificaCampoClienteE", "0001", "NESSUNA"), std::make_pair(0, std::string()));
    // The column argument has to be a column's name as a whole; text that merely begins with one
    // gives nothing.
    EXPECT_EQ(call("DecodificaCampoClienteE", "0001", "RAGSOC FROM CLIENTI UNION SELECT PWDUTENTE"),
              std::make_pair(0, std::string()));
    // Pasted into the statement, this code would make the condition true for every customer. An
    // empty result shows that it was compared as a plain value.
    EXPECT_EQ(call("DecodificaCampoClienteE", "0001' OR '1'='1", "RAGSOC"), std::make_pair(0, std::string()));
    // Code 0001 exists among the customers only, so the supplier lookup must not find it.
    EXPECT_EQ(call("DecodificaCampoFornitoreE", "0001", "RAGSOC"), std::make_pair(0, std::string()));
    // Goes round call(), which supplies a buffer of its own and so cannot pass a null one.
    EXPECT_EQ(lookup("DecodificaCampoClienteE")(1, "0001", nullptr), 0);
}

TEST_F(ExportsTest, FieldLookupNeverWritesPastTheAgreedBuffer)
{
    {
        archive.database().connect({archive.path()});
        db::Transaction transaction(archive.database());
        // The value has to be longer than kDimensioneBufferRisultato, or nothing would be cut and
        // the checks below would fail.
        db::Query::exec(transaction, "UPDATE CLIENTI SET NOTE = :N WHERE CODICE = '0001'", {{"N", QString(200000, 'n')}});
        transaction.commit();
        archive.database().disconnect();
    }
    // the buffer of the agreed size, then a guard zone that must stay intact
    constexpr int kGuardia = 4096;
    // The filler differs from both the 'n' of the value and the terminator, so a stray write of
    // either into the guard zone lowers the count checked at the end.
    std::vector<char> memoria(kDimensioneBufferRisultato + kGuardia, '\x5A');
    std::strcpy(memoria.data(), "NOTE");
    const int length = lookup("DecodificaCampoClienteE")(1, "0001", memoria.data());
    // A value that does not fit is cut to the buffer size less one, which leaves the last byte for
    // the terminator.
    EXPECT_EQ(length, kDimensioneBufferRisultato - 1);
    EXPECT_EQ(memoria[kDimensioneBufferRisultato - 1], '\0');
    // The byte before the terminator still belongs to the value, so the buffer is used to its full
    // length.
    EXPECT_EQ(memoria[kDimensioneBufferRisultato - 2], 'n');
    EXPECT_EQ(std::count(memoria.begin() + kDimensioneBufferRisultato, memoria.end(), '\x5A'), kGuardia);
}

TEST_F(ExportsTest, CallLeavesNothingOpen)
{
    // The call has to succeed first: a lookup that never reached the archive would prove nothing
    // about what it leaves open.
    ASSERT_EQ(call("DecodificaCampoClienteE", "0001", "RAGSOC").first, 12);
    // an attachment left behind would keep another program out of the
    // embedded archive
    testing_support::SecondProgram other(archive.path());
    EXPECT_EQ(other.readLine(), "PRONTO");
}

TEST_F(ExportsTest, ModelessCallsOpenIndependentWindowsThatFreeEverythingOnClose)
{
    {
        // The inner scope closes this connection before the exports are called.
        db::Database users;
        users.connect({host.filePath("user/user.fdb")});
        db::Transaction transaction(users);
        // The second argument of the export names a row here, and the library stores the window's
        // handle in it. The rows must exist beforehand for the handle to be read back below.
        db::Query::exec(transaction, "INSERT INTO GOLVLOGFUNZ (IDFINESTRA) VALUES ('41')");
        db::Query::exec(transaction, "INSERT INTO GOLVLOGFUNZ (IDFINESTRA) VALUES ('42')");
        transaction.commit();
    }
    using ModelessFunction = int (*)(int, int);
    auto show = reinterpret_cast<ModelessFunction>(dlsym(library, "ShowInizializzazioniFormX"));
    EXPECT_EQ(show(1, 41), 0);
    EXPECT_EQ(show(1, 42), 0);
    QList<QWidget*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->windowTitle().startsWith("Inizializzazioni  - Utente: Operatore"))
            windows << widget;
    }
    ASSERT_EQ(windows.size(), 2);
    // Each window carries its own call chain as a child object. Two missing children would compare
    // equal, so this also fails when neither window has one.
    EXPECT_NE(windows[0]->findChild<QObject*>("CatenaChiamata"), windows[1]->findChild<QObject*>("CatenaChiamata"));
    {
        db::Database users;
        users.connect({host.filePath("user/user.fdb")});
        db::Transaction transaction(users);
        const QString handle = db::Query::selectValue(transaction, "SELECT HANDLEFINESTRA FROM GOLVLOGFUNZ WHERE IDFINESTRA = '42'").toString();
        EXPECT_FALSE(handle.isEmpty());
        // The order of the top-level widgets is not fixed, so the handle stored for 42 may belong
        // to either list entry.
        EXPECT_TRUE(handle == QString::number(windows[0]->winId()) || handle == QString::number(windows[1]->winId()));
    }
    for (QWidget* window : windows)
        window->close();
    // Has to run before the second program starts, because the sessions end with the windows and
    // hold the archive until then.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    testing_support::SecondProgram other(archive.path());
    EXPECT_EQ(other.readLine(), "PRONTO") << "closed windows leave the archive free";
}

namespace {

// Acts on the person window of that title once the modal call shows it.
void quandoVisibile(const QString& titolo, std::function<void(QWidget&)> azione, int tentativi = 300)
{
    // Returns at once and looks later, from whatever event loop is running by then, so it must be
    // called before the modal export. Everything is captured by copy because this function has
    // ended when the timer fires. With 300 further tries of 20 ms it watches for about 6 seconds,
    // then gives up silently.
    QTimer::singleShot(20, [=] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->isVisible() && widget->windowTitle().startsWith(titolo)) {
                // Runs at most once per arming, so each modal call needs its own. Locals that the
                // action captures by reference must live until it has run or the tries are over.
                azione(*widget);
                return;
            }
        // Arms a new timer instead of looping, so the event loop stays free to bring the window
        // up.
        if (tentativi > 0)
            quandoVisibile(titolo, azione, tentativi - 1);
    });
}

// Matches the full text, ampersand included, and counts a hidden button as absent. The tests rely
// on this to tell which mode a window is in.
QPushButton* pulsante(QWidget& finestra, const QString& testo)
{
    for (QPushButton* p : finestra.findChildren<QPushButton*>())
        if (p->text() == testo && p->isVisible())
            return p;
    return nullptr;
}

} // namespace

TEST_F(ExportsTest, ModalCustomerCallsHandBackTheChosenCode)
{
    using CodeFunction = int (*)(int, char*);
    auto edit = reinterpret_cast<CodeFunction>(dlsym(library, "EditClienteE"));
    char buffer[64] = "";
    // empty buffer: the browsing window in return mode; closed without a return
    quandoVisibile("Anagrafica clienti", [](QWidget& w) { w.close(); });
    // Zero stands for no choice made, and the buffer stays empty.
    EXPECT_EQ(edit(1, buffer), 0);
    EXPECT_STREQ(buffer, "");

    quandoVisibile("Anagrafica clienti", [](QWidget& w) {
        QPushButton* ritorna = pulsante(w, "Ritorna &Z");
        ASSERT_NE(ritorna, nullptr);
        ritorna->click();
    });
    // The result is the length of the code handed back: "0001" gives 4.
    EXPECT_EQ(edit(1, buffer), 4);
    EXPECT_STREQ(buffer, "0001");

    // an unknown code leaves its selection active: an empty list
    std::strcpy(buffer, "9999");
    bool stripVisible = false;
    quandoVisibile("Anagrafica clienti", [&](QWidget& w) {
        // This button shows while a selection is active, so its presence tells the filtered empty
        // list from a plain browse.
        stripVisible = pulsante(w, "Annulla Selez.") != nullptr;
        w.close();
    });
    EXPECT_EQ(edit(1, buffer), 0);
    EXPECT_TRUE(stripVisible);

    auto ricerca = reinterpret_cast<CodeFunction>(dlsym(library, "RicercaClienteE"));
    // The search window captions its return button differently from the editing window above.
    quandoVisibile("Anagrafica clienti", [](QWidget& w) { pulsante(w, "&Ritorna")->click(); });
    EXPECT_EQ(ricerca(1, buffer), 4);
    EXPECT_STREQ(buffer, "0001");
}

TEST_F(ExportsTest, SupplierWindowAsksForThePriceKindColumnUntilAdded)
{
    {
        archive.database().connect({archive.path()});
        db::Transaction transaction(archive.database());
        // Puts the archive in the state of one that lacks the column, so that opening the supplier
        // window has something to ask about.
        db::Query::executeImmediate(transaction, "ALTER TABLE FORNITO DROP TIPOPREZZO");
        transaction.commit();
        archive.database().disconnect();
    }
    using ModelessFunction = int (*)(int, int);
    auto show = reinterpret_cast<ModelessFunction>(dlsym(library, "ShowFornitoFormX"));
    // Arms the answer for the next call only. The captured pointer refers to a string literal, so
    // it is still valid when the timer fires.
    const auto suAvviso = [](const char* risposta) {
        quandoVisibile("Avviso", [risposta](QWidget& w) { pulsante(w, risposta)->click(); });
    };
    // Searched afresh at each use, because a closed window is deleted and an old pointer to it
    // would dangle.
    const auto finestreFornitori = [] {
        QList<QWidget*> aperte;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->isVisible() && widget->windowTitle().startsWith("Anagrafica fornitori"))
                aperte << widget;
        return aperte;
    };
    suAvviso("Annulla e chiudi");
    // The export returns 0 whether the question is refused or accepted, so only the window list
    // shows the difference.
    EXPECT_EQ(show(1, 0), 0);
    EXPECT_TRUE(finestreFornitori().isEmpty());
    // Accepting adds the column and opens the window; the third call below depends on this having
    // happened.
    suAvviso("Aggiorna");
    EXPECT_EQ(show(1, 0), 0);
    ASSERT_EQ(finestreFornitori().size(), 1);
    finestreFornitori().first()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    bool chiesto = false;
    // With 20 further tries the watch makes 21 looks at 20 ms, about 420 ms in all.
    quandoVisibile("Avviso", [&](QWidget& w) { chiesto = true; w.close(); }, 20);
    EXPECT_EQ(show(1, 0), 0);
    // Longer than that watch, so a question shown late would still be noticed before the flag is
    // read.
    QTest::qWait(500);
    EXPECT_FALSE(chiesto);
    ASSERT_EQ(finestreFornitori().size(), 1);
    finestreFornitori().first()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    using CodeFunction = int (*)(int, char*);
    auto edit = reinterpret_cast<CodeFunction>(dlsym(library, "EditFornitoreE"));
    char buffer[64] = "F01";
    quandoVisibile("Anagrafica fornitori", [](QWidget& w) { pulsante(w, "&Annulla")->click(); });
    EXPECT_EQ(edit(1, buffer), 0) << "editing F01, then cancelled";
    quandoVisibile("Anagrafica fornitori", [](QWidget& w) { pulsante(w, "&Memorizza")->click(); });
    // Filled again so that this call does not depend on what the cancelled one left in the buffer.
    std::strcpy(buffer, "F01");
    // Storing hands the code back, and "F01" has length 3; cancelling gave 0.
    EXPECT_EQ(edit(1, buffer), 3);
    EXPECT_STREQ(buffer, "F01");
}

namespace {

QWidget* finestraVisibile(const QString& titolo)
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->windowTitle().startsWith(titolo))
            return widget;
    return nullptr;
}

// False for a missing or hidden button as well as for a disabled one.
bool abilitato(QWidget& finestra, const QString& testo)
{
    QPushButton* p = pulsante(finestra, testo);
    return p && p->isEnabled();
}

} // namespace

TEST_F(ExportsTest, SecurityProfileAbove100MakesThePersonWindowsReadOnly)
{
    // Uses a connection of its own that closes when the lambda returns, so the new profile is
    // committed before the next window opens.
    const auto impostaProfilo = [this](int profilo) {
        db::Database users;
        users.connect({host.filePath("user/user.fdb")});
        db::Transaction transaction(users);
        db::Query::exec(transaction, "UPDATE UTENTI SET PROFILOSICUREZZA = :P WHERE CODICE = '1'", {{"P", int64_t{profilo}}});
        transaction.commit();
    };
    // Counts through a separate connection because the library's window is still open when it is
    // called.
    const auto clienti = [this] {
        db::Database archivio;
        archivio.connect({archive.path()});
        db::Transaction transaction(archivio);
        return db::Query::selectValue(transaction, "SELECT COUNT(*) FROM CLIENTI").toInt();
    };
    using ModelessFunction = int (*)(int, int);
    struct Caso {
        const char* funzione;
        const char* titolo;
    };
    for (const Caso caso : {Caso{"ShowClientiFormX", "Anagrafica clienti"}, Caso{"ShowFornitoFormX", "Anagrafica fornitori"}}) {
        // The two sides of the limit: 100 may still write, 101 may not.
        for (const int profilo : {100, 101}) {
            SCOPED_TRACE(std::string(caso.funzione) + " " + std::to_string(profilo));
            impostaProfilo(profilo);
            auto show = reinterpret_cast<ModelessFunction>(dlsym(library, caso.funzione));
            ASSERT_EQ(show(1, 0), 0);
            QWidget* finestra = finestraVisibile(caso.titolo);
            ASSERT_NE(finestra, nullptr);
            const bool scrive = profilo <= 100;
            EXPECT_NE(pulsante(*finestra, "Refresh"), nullptr) << "the host's windows show Refresh";
            for (const char* testo : {"&Nuovo", "Edit &X", "&Elimina", "Qr Code"})
                EXPECT_EQ(abilitato(*finestra, testo), scrive) << testo;
            // Starts as false, so a window without the paste action fails in the writable case
            // instead of passing unnoticed.
            bool incollaAbilitato = false;
            for (QAction* azione : finestra->findChildren<QAction*>())
                if (azione->text().startsWith("Incolla"))
                    incollaAbilitato = azione->isEnabled();
            EXPECT_EQ(incollaAbilitato, scrive);
            if (!scrive) {
                const int prima = clienti();
                // the buttons' keys and the delete key reach nothing that writes
                for (const Qt::Key tasto : {Qt::Key_N, Qt::Key_X, Qt::Key_E}) {
                    QTest::keyClick(finestra, tasto, Qt::AltModifier);
                    // Lets anything the key set off take place before the state is checked.
                    QCoreApplication::processEvents();
                }
                EXPECT_EQ(pulsante(*finestra, "&Memorizza"), nullptr) << "no edit frame opened";
                EXPECT_EQ(clienti(), prima);
            }
            // Each customer or supplier window has the same title prefix in both rounds, so the
            // old one must be gone before the next search.
            finestra->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // the modal edit of a read-only user shows the record and hands it back
    using CodeFunction = int (*)(int, char*);
    // The profile is still 101 from the last round of the loop, so this call runs as a read-only
    // user.
    auto edit = reinterpret_cast<CodeFunction>(dlsym(library, "EditClienteE"));
    char buffer[64] = "0001";
    // Starts as true, so the check below fails if the window never appears and the action never
    // runs.
    bool inModifica = true;
    quandoVisibile("Anagrafica clienti", [&](QWidget& w) {
        inModifica = pulsante(w, "&Memorizza") != nullptr;
        pulsante(w, "Ritorna &Z")->click();
    });
    EXPECT_EQ(edit(1, buffer), 4);
    EXPECT_FALSE(inModifica);
    EXPECT_STREQ(buffer, "0001");
}

TEST_F(ExportsTest, PlainCHostFindsItsFolderAndGetsAWindow)
{
    // the host program sits in its own folder, beside the user database
    const QString binaries = QCoreApplication::applicationDirPath();
    const QString hostProgram = QDir(host.path()).filePath("host-c");
    // Copied because the host has to find its folder from where the program itself lies.
    ASSERT_TRUE(QFile::copy(QDir(binaries).filePath("test_host_c"), hostProgram));
    QFile::setPermissions(hostProgram, QFile::permissions(hostProgram) | QFile::ExeOwner);
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // SetUp put this variable into the test process. Inherited, it would give the folder away and
    // the search would not be tested.
    environment.remove("VARTEM_CARTELLA_PROGRAMMA");
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("LD_PRELOAD", QDir(binaries).filePath("../lib/libtest_ritorna_subito.so"));
    process.setProcessEnvironment(environment);
    process.start(hostProgram, {QDir(binaries).filePath("../lib/libvartem.so")});
    ASSERT_TRUE(process.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(process.readAllStandardOutput());
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    // The numbers are the returned lengths: 12 for the looked-up name and 4 for the chosen code.
    EXPECT_EQ(output, "DECODIFICA 12 Rossi S.r.l.\nSCELTA 4 0001\n");
}

namespace {

// Whether that process has the file open.
bool haAperto(qint64 pid, const QString& file)
{
    // Both sides are resolved through symbolic links, so a temporary folder reached by a link
    // still compares equal. The file must exist, as a missing one has an empty canonical path.
    const QString canonical = QFileInfo(file).canonicalFilePath();
    // On Linux this folder holds one symbolic link for each descriptor the process has open.
    QDir descrittori(QString("/proc/%1/fd").arg(pid));
    for (const QString& fd : descrittori.entryList(QDir::Files | QDir::System))
        if (QFileInfo(descrittori.filePath(fd)).canonicalFilePath() == canonical)
            return true;
    return false;
}

} // namespace

TEST_F(ExportsTest, HostEndsInOrderOnSigtermWithAWindowOpen)
{
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("VARTEM_MESSAGGI", "console");
    program.setProcessEnvironment(environment);
    program.start(QDir(QCoreApplication::applicationDirPath()).filePath("vartem-host"),
                  {"--cartella", host.path(), "ShowClientiFormX"});
    ASSERT_TRUE(program.waitForStarted());
    // the customer window's session holds the archive open
    QElapsedTimer attesa;
    attesa.start();
    // A started process has not necessarily opened its window, and a signal sent too early would
    // test something else. The loop ends on success or after 30 seconds, and the assertion after
    // it tells the two apart.
    while (!haAperto(program.processId(), archive.path()) && attesa.elapsed() < 30000)
        QThread::msleep(50);
    ASSERT_TRUE(haAperto(program.processId(), archive.path()));
    // Leaves a little more time, since the archive can be open before the window is up.
    QThread::msleep(300);
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(30000));
    // A process that the signal kills by its default action counts as crashed, so a normal exit
    // means that SIGTERM was handled.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << program.readAllStandardError().toStdString();
    EXPECT_EQ(program.exitCode(), 0);
}

// The host's help needs no window system; a function is found by its export
// name or by the launcher's caption, and an unknown one is told with the
// list of the valid ones.
TEST_F(ExportsTest, TheHostHelpsWithoutADisplayAndOpensAFunctionByItsCaption)
{
    const QString programma = QDir(QCoreApplication::applicationDirPath()).filePath("vartem-host");
    struct Esito {
        int stato;
        QString out;
        QString err;
    };
    auto esegui = [&](const QStringList& argomenti, bool schermo) {
        QProcess host;
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.remove("DISPLAY");
        ambiente.remove("WAYLAND_DISPLAY");
        ambiente.remove("QT_QPA_PLATFORM");
        if (schermo)
            ambiente.insert("QT_QPA_PLATFORM", "offscreen");
        host.setProcessEnvironment(ambiente);
        host.start(programma, argomenti);
        EXPECT_TRUE(host.waitForFinished(60000));
        return Esito{host.exitStatus() == QProcess::NormalExit ? host.exitCode() : -1, QString::fromUtf8(host.readAllStandardOutput()),
                     QString::fromUtf8(host.readAllStandardError())};
    };
    const Esito aiuto = esegui({"--help"}, false);
    EXPECT_EQ(aiuto.stato, 0) << aiuto.err.toStdString();
    EXPECT_TRUE(aiuto.out.contains("Mostra questo aiuto")) << aiuto.out.toStdString();
    EXPECT_TRUE(aiuto.out.contains("ShowPartitaFormX (\"Prima nota\")")) << aiuto.out.toStdString();
    EXPECT_FALSE(aiuto.out.contains("Displays help"));

    const Esito sconosciuta = esegui({"--cartella", host.path(), "Nessuna"}, true);
    EXPECT_EQ(sconosciuta.stato, 1);
    EXPECT_TRUE(sconosciuta.err.contains("funzione sconosciuta: Nessuna. Funzioni: ")) << sconosciuta.err.toStdString();
    EXPECT_TRUE(sconosciuta.err.contains("ShowClientiFormX")) << sconosciuta.err.toStdString();

    QTemporaryDir cartella;
    const QString immagine = cartella.filePath("prima-nota.png");
    const Esito titolo = esegui({"--cartella", host.path(), "--schermata", immagine, "prima nota"}, true);
    EXPECT_EQ(titolo.stato, 0) << titolo.err.toStdString();
    EXPECT_TRUE(QFile::exists(immagine)) << "the journal window opened by its caption";

    // the start-up measure: each phase once, in order, the window painted
    // twice (opened, closed, opened again) and the host ending by itself
    const Esito misura = esegui({"--cartella", host.path(), "--misura-avvio", "Partitario"}, true);
    EXPECT_EQ(misura.stato, 0) << misura.err.toStdString();
    QStringList fasi;
    double precedente = 0;
    for (const QString& riga : misura.out.split('\n', Qt::SkipEmptyParts)) {
        fasi << riga.section(": ", 0, 0);
        const double ms = riga.section(": ", 1).toDouble();
        EXPECT_GE(ms, precedente) << riga.toStdString();
        precedente = ms;
    }
    EXPECT_EQ(fasi.join(", "), "applicazione, libreria, finestra, primo disegno, chiusura, riapertura") << misura.out.toStdString();
    const Esito modale = esegui({"--cartella", host.path(), "--misura-avvio", "Scelta cliente"}, true);
    EXPECT_EQ(modale.stato, 1);
    EXPECT_TRUE(modale.err.contains("--misura-avvio misura le finestre non modali")) << modale.err.toStdString();
}

TEST(CallChainTest, ModelessWindowsEachOwnTheirSessionUntilClosed)
{
    QTemporaryDir host;
    testing_support::installTestUserDatabase(host.path());
    qputenv("VARTEM_CARTELLA_PROGRAMMA", QFile::encodeName(host.path()));
    ScriptedMessageService messages;
    // A process-wide pointer to a local object, so it is reset to null before this test returns.
    MessageService::setCurrent(&messages);

    // Both chains are for the same user, yet each must build a session of its own.
    auto first = CallChain::avvia(1, {});
    auto second = CallChain::avvia(1, {});
    TTabXForm* firstSession = &first->sessione();
    EXPECT_NE(firstSession, &second->sessione());
    EXPECT_EQ(&first->dataModule().sessione(), firstSession);
    EXPECT_EQ(firstSession->GetNomeUser(), "Operatore");

    // A QPointer turns null when its widget is deleted, which is how the checks below see the
    // release.
    QPointer<QWidget> window1 = new QWidget;
    QPointer<QWidget> window2 = new QWidget;
    // Ownership of the chain passes to the window. The session must not be reached through the
    // moved-from pointer afterwards.
    mostraNonModale(std::move(first), window1, 5);
    mostraNonModale(std::move(second), window2, 6);
    EXPECT_TRUE(window1->isVisible());
    EXPECT_NE(window1->findChild<QObject*>("CatenaChiamata"), nullptr);

    window1->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window1.isNull()) << "closing frees the window and its chain";
    EXPECT_FALSE(window2.isNull());
    window2->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window2.isNull());
    MessageService::setCurrent(nullptr);
    // no archive parameter: the chain still builds and reports it
    EXPECT_TRUE(messages.texts(ScriptedMessageService::Kind::Error).contains("Errore apertura archivio"));
}

TEST_F(ExportsTest, TheQuickInsertStoresCustomersOneAfterAnother)
{
    using ModelessFunction = int (*)(int, int);
    auto show = reinterpret_cast<ModelessFunction>(dlsym(library, "ShowInsClienteVeloceFormX"));
    ASSERT_NE(show, nullptr);
    EXPECT_EQ(show(1, 0), 0);
    QWidget* finestra = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->windowTitle().startsWith("Inserimento cliente - Utente: "))
            finestra = widget;
    ASSERT_NE(finestra, nullptr);
    const QList<QLineEdit*> campi = finestra->findChildren<QLineEdit*>();
    // The values below are assigned by position, so the number and order of the fields are part of
    // what this test relies on.
    ASSERT_EQ(campi.size(), 9);
    for (const auto& [ragSoc, pi] : {std::pair{"Primo", "12345671007"}, std::pair{"Secondo", "12345671213"}}) {
        const QStringList valori = {ragSoc, "Via Roma 1", "47121", "Forlì", "FC", pi, "", "", ""};
        // All nine fields are written each time, so the second customer takes nothing over from
        // the first.
        for (int i = 0; i < campi.size(); ++i)
            campi[i]->setText(valori[i]);
        // The window stays open after storing, and the second customer goes through the same one.
        pulsante(*finestra, "Memorizza")->click();
    }
    finestra->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    archive.database().connect({archive.path()});
    db::Transaction transaction(archive.database());
    // The prefix 0000 leaves out the fixture's customer 0001, so only the two new six-digit codes
    // are listed, in ascending order.
    EXPECT_EQ(db::Query::selectValue(transaction, "SELECT LIST(CODICE || '=' || RAGSOC, ',') FROM (SELECT CODICE, RAGSOC FROM CLIENTI "
                                                  "WHERE CODICE STARTING WITH '0000' ORDER BY CODICE)")
                  .toString(),
              "000001=Primo,000002=Secondo");
}

TEST_F(ExportsTest, TheLedgerExportOpensTheJournalWithItsAccountPicker)
{
    using ModelessFunction = int (*)(int, int);
    auto show = reinterpret_cast<ModelessFunction>(dlsym(library, "ShowPartitarioFormX"));
    ASSERT_NE(show, nullptr);
    QString titolo;
    // Armed before the call so that it fires whether the picker blocks inside the export or opens
    // afterwards from the event loop. Rejecting the dialog is what lets a blocked call go on.
    QTimer::singleShot(200, [&titolo] {
        if (auto* scelta = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            titolo = scelta->windowTitle();
            scelta->reject();
        }
    });
    EXPECT_EQ(show(1, 0), 0);
    // Longer than the 200 ms timer, so the title has been taken even when the export returned at
    // once.
    QTest::qWait(400);
    EXPECT_TRUE(titolo.startsWith("Partitario - Utente: ")) << titolo.toStdString();
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->windowTitle().startsWith("Gestione partita doppia"))
            widget->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
