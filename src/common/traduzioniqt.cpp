/*
 * Loads Qt's Italian translations and installs them in the application, which must already exist
 * because it owns the translator.
 */
#include "common/traduzioniqt.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool installaTraduzioniQt()
{
    static QTranslator* traduzioni = nullptr;
    if (traduzioni)
        return true;
    auto* caricate = new QTranslator(QCoreApplication::instance());
    if (!caricate->load(QLocale(QLocale::Italian, QLocale::Italy), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete caricate;
        return false;
    }
    QCoreApplication::installTranslator(caricate);
    // Set only after a successful load, so a failed call is tried again next time.
    traduzioni = caricate;
    return true;
}
