#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "accounting/datamodulecontabf.h"
#include "db/query.h"
#include "db/transaction.h"
#include "support/testsession.h"

namespace {

// Runs `action` on the lookup window once it is open.
void onLookupWindow(std::function<void(QDialog&)> action)
{
    QTimer::singleShot(200, [action] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        action(*dialog);
    });
}

} // namespace

class LookupWindowTest : public ::testing::Test {
protected:
    testing_support::TestSession fixture;
    std::unique_ptr<TDataModuleContabF> accounting;

    void SetUp() override
    {
        db::Transaction transaction(fixture.archive().database());
        db::Query::exec(transaction, "INSERT INTO PAGAMENT (CODICE, DESCRIZIONE) VALUES (1, 'Rimessa diretta')");
        db::Query::exec(transaction, "INSERT INTO PAGAMENT (CODICE, DESCRIZIONE) VALUES (2, 'Bonifico 30 gg')");
        db::Query::exec(transaction, "INSERT INTO PAGAMENT (CODICE, DESCRIZIONE) VALUES (3, 'Ri.Ba. 60 gg')");
        db::Query::exec(transaction, "INSERT INTO PCONTI (CODICE, TIPO, DESCRIZIONE) VALUES ('05', 1, 'Crediti')");
        db::Query::exec(transaction, "INSERT INTO PCONTI (CODICE, TIPO, DESCRIZIONE) VALUES ('05001', 2, 'Clienti')");
        db::Query::exec(transaction, "INSERT INTO PCONTI (CODICE, TIPO, DESCRIZIONE) VALUES ('05001000001', 3, 'Rossi')");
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
        grid->setCurrentIndex(grid->model()->index(0, 1));
        QTest::keyClicks(search, "bon");
        EXPECT_EQ(grid->model()->rowCount(), 1);
        QTest::keyClick(&dialog, Qt::Key_Return);
    });
    EXPECT_EQ(accounting->RicercaPagamento(""), "2");
}

TEST_F(LookupWindowTest, StartsOnTheCurrentValueAndEscapeAnswersNothing)
{
    onLookupWindow([](QDialog& dialog) { QTest::keyClick(&dialog, Qt::Key_Return); });
    EXPECT_EQ(accounting->RicercaPagamento("3"), "3");
    onLookupWindow([](QDialog& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); });
    EXPECT_EQ(accounting->RicercaPagamento("3"), "");
}

TEST_F(LookupWindowTest, KeepsItsColumnWidthsUnderTheGridPair)
{
    onLookupWindow([](QDialog& dialog) {
        dialog.findChild<QTableView*>()->setColumnWidth(1, 321);
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    accounting->RicercaPagamento("");
    db::Transaction transaction(fixture.archive().database());
    EXPECT_EQ(db::Query::selectValue(transaction, "SELECT LARGHEZZA FROM STOASP1 WHERE CODICEPROGETTO = 519 AND "
                                                   "CODICESITUAZIONE = 6 AND CODICEUTENTE = 1 AND NOMECAMPO = 'DESCRIZIONE'")
                  .toInt(),
              321);
    transaction.commit();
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
    EXPECT_EQ(accounting->RicercaConto("", 2), "05001000001");
}
