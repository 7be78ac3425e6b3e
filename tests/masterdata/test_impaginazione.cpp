#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>

#include "db/transaction.h"
#include "masterdata/windows/agentiform.h"
#include "masterdata/windows/clientiform.h"
#include "masterdata/core/datamodulevartem.h"
#include "masterdata/windows/fornitoform.h"
#include "support/testsession.h"

namespace {

// Every visible control of the shown page lies inside the window's visible
// area, with no scroll bar to reach it.
void controllaPagina(QWidget& finestra, const std::string& nome)
{
    // Pending layout and resize events have to be handled first, or the geometry read below would
    // still be that of the previous page.
    QCoreApplication::processEvents();
    for (QScrollArea* area : finestra.findChildren<QScrollArea*>()) {
        if (!area->isVisible())
            continue;
        // A maximum of zero means that there is nothing to scroll in that direction.
        EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0) << nome << ": horizontal scroll bar";
        EXPECT_EQ(area->verticalScrollBar()->maximum(), 0) << nome << ": vertical scroll bar";
    }
    const QRect visibile = finestra.rect();
    for (QWidget* controllo : finestra.findChildren<QWidget*>()) {
        // Hidden controls are those of the other pages. Child windows are skipped because they
        // have a frame of their own, and scroll bars were dealt with above.
        if (!controllo->isVisible() || controllo->isWindow() || controllo->inherits("QScrollBar") || controllo->width() == 0)
            continue;
        // Plain containers are left out. The test goes by class name through inherits, so
        // subclasses of these controls are measured too.
        if (!controllo->inherits("QLineEdit") && !controllo->inherits("QAbstractButton") && !controllo->inherits("QLabel")
            && !controllo->inherits("QComboBox") && !controllo->inherits("QPlainTextEdit") && !controllo->inherits("QTextEdit"))
            continue;
        // what the control's parents let show of it
        QRect rettangolo(controllo->mapTo(&finestra, QPoint(0, 0)), controllo->size());
        // Every rectangle is mapped to the window's coordinates before it is intersected. A
        // control 100 wide that starts at 350 in a parent 400 wide keeps 50, so its size no longer
        // matches and the check reports it as cut.
        for (QWidget* p = controllo->parentWidget(); p && p != &finestra; p = p->parentWidget())
            rettangolo = rettangolo.intersected(QRect(p->mapTo(&finestra, QPoint(0, 0)), p->size()));
        EXPECT_EQ(rettangolo.size(), controllo->size())
            << nome << ": " << controllo->metaObject()->className() << " \"" << controllo->objectName().toStdString() << "\" "
            << (qobject_cast<QAbstractButton*>(controllo) ? qobject_cast<QAbstractButton*>(controllo)->text().toStdString() : "")
            << " cut";
        EXPECT_TRUE(visibile.contains(rettangolo)) << nome << ": outside the window";
    }
}

template <typename Finestra>
void controllaFinestra(TDataModuleVartem& dataModule, const std::string& nome, int schedeDati)
{
    Finestra finestra(dataModule);
    finestra.resize(1180, 860);
    finestra.show();
    QTest::qWait(20);
    for (int modo = 0; modo < 2; ++modo) {
        // FAIL returns from this function alone, so the caller still goes on to the remaining
        // windows.
        if (modo == 1 && !finestra.modifica())
            FAIL() << nome << ": no edit";
        for (int scheda = 0; scheda < schedeDati; ++scheda) {
            finestra.mostraPagina(scheda);
            controllaPagina(finestra, nome + (modo ? " modifica " : " consultazione ") + std::to_string(scheda + 1));
        }
    }
    // Ends the edit begun in the second round before the window is destroyed.
    finestra.annulla();
}

} // namespace

class ImpaginazioneTest : public ::testing::Test {
protected:
    testing_support::TestSession fixture;
    // Declared after the fixture, so it is destroyed before the session it refers to.
    std::unique_ptr<TDataModuleVartem> dataModule;

    void SetUp() override
    {
        // The long bank description gives the customer window a demanding text to fit.
        testing_support::exec(fixture.archive().database(),
                              "INSERT INTO CLIENTI (CODICE, RAGSOC, DESCRIZIONEBANCA) VALUES ('0001', 'Rossi S.r.l.', "
                              "'UniCredit - Agenzia Santo Stefano di Magra Centro')");
        testing_support::exec(fixture.archive().database(), "INSERT INTO FORNITO (CODICE, RAGSOC) VALUES ('0001', 'Bianchi')");
        testing_support::exec(fixture.archive().database(), "INSERT INTO AGENTI (CODICE, DESCRIZIONE) VALUES (1, 'Verdi')");
        fixture.session().IBTransaction1().restart();
        dataModule = std::make_unique<TDataModuleVartem>(fixture.session());
    }
};

TEST_F(ImpaginazioneTest, EveryControlOfEveryPageFitsTheDefaultSize)
{
    // The last argument is the number of data pages to visit. It is not read from the window, so a
    // page added there is measured only after this number is raised.
    controllaFinestra<TClientiForm>(*dataModule, "clienti", 4);
    controllaFinestra<TFornitoForm>(*dataModule, "fornitori", 4);
    controllaFinestra<TAgentiForm>(*dataModule, "agenti", 1);
}
