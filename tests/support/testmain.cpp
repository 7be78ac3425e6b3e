#include <gtest/gtest.h>

#include <QApplication>

#include "common/cartellaprogramma.h"
#include "db/firebirdclient.h"

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    db::prepareEmbeddedEngine(cartellaProgramma());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
