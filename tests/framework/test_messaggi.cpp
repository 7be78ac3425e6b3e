#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "framework/windows/qtmessageservice.h"

namespace {

// The question box open now, once it is shown: what it says under the
// question, then the key typed on the widget that has the focus.
void rispondiConTasto(Qt::Key tasto, QString& avviso)
{
    QTimer::singleShot(0, [tasto, &avviso] {
        for (QWidget* finestra : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(finestra); box && box->isVisible()) {
                avviso = box->informativeText();
                QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, tasto);
                return;
            }
        ADD_FAILURE() << "no question open";
    });
}

} // namespace

// A question answers No by default, and says so: Enter (either key) is
// No, "S" confirms, "N" is No.
TEST(MessaggiTest, AQuestionSaysThatEnterAnswersNo)
{
    QWidget finestra;
    finestra.show();
    QApplication::setActiveWindow(&finestra);
    QtMessageService messaggi;
    const std::pair<Qt::Key, bool> casi[] = {{Qt::Key_Return, false}, {Qt::Key_Enter, false}, {Qt::Key_S, true}, {Qt::Key_N, false}};
    for (const auto& [tasto, risposta] : casi) {
        SCOPED_TRACE(static_cast<int>(tasto));
        QString avviso;
        rispondiConTasto(tasto, avviso);
        EXPECT_EQ(messaggi.askYesNo("Eliminare la riga?"), risposta);
        EXPECT_EQ(avviso, "Invio risponde No. Per confermare premere S o fare clic su \"Sì\".");
    }
}
