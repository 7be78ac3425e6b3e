// vartem-host: the stand-in of the suite's host program. It installs the
// user database and a demo archive on first start, loads libvartem.so and
// opens its functions.
#include <QApplication>
#include <QCommandLineParser>
#include <QMessageBox>
#include <QDir>
#include <QTextStream>
#include <QTimer>

#include "common/cartellaprogramma.h"
#include "common/traduzioniqt.h"
#include "db/dberror.h"
#include "db/firebirdclient.h"
#include "hostinstaller.h"
#include "launcherwindow.h"
#include "misuraavvio.h"
#include "terminazioneordinata.h"
#include "vartemlibrary.h"

namespace {

// The last guard of the event loop: whatever a window of a loaded library
// lets escape is shown, and the host goes on.
class ApplicazioneOspite : public QApplication {
public:
    using QApplication::QApplication;

    // Stops an exception at the event that raised it, since exceptions must not travel through
    // Qt's event loop. The message box is modal, so the event ends only once the user closes it.
    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& error) {
            QMessageBox::critical(nullptr, QStringLiteral("Errore"), QStringLiteral("Errore: ") + QString::fromUtf8(error.what()));
        } catch (...) {
            QMessageBox::critical(nullptr, QStringLiteral("Errore"), QStringLiteral("Errore imprevisto"));
        }
        // Reached only after an exception: the event is reported as not handled.
        return false;
    }
};

// Returns the exit code 1 so that main can write "return fail(...)"; prepareFolder wants just the
// message and drops the value.
int fail(const QString& message)
{
    QTextStream(stderr) << "Errore: " << message << Qt::endl;
    return 1;
}

// True when the folder is ready, whether it was already installed or has just been completed. Only
// database errors are turned into a message and false.
bool prepareFolder(const QString& folder)
{
    if (hostinstaller::installato(folder))
        return true;
    try {
        const HostInstallation installation = hostinstaller::installa(folder);
        QTextStream(stdout) << "Installazione completata in " << installation.cartella << Qt::endl
                            << "Archivio dimostrativo: " << installation.archivio << Qt::endl;
        return true;
    } catch (const db::DbError& error) {
        fail(QStringLiteral("installazione non riuscita: ") + error.message());
        return false;
    }
}

// The host's options, for the windows' run and for the help alike.
void descriviOpzioni(QCommandLineParser& parser)
{
    parser.setApplicationDescription(QStringLiteral("Programma ospite del modulo clienti e fornitori"));
    parser.addOption({{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Mostra questo aiuto ed esce.")});
    parser.addOption({QStringLiteral("cartella"), QStringLiteral("Cartella del programma (utenti, archivi)."),
                      QStringLiteral("cartella")});
    parser.addOption({QStringLiteral("utente"), QStringLiteral("Numero dell'utente (predefinito 1)."), QStringLiteral("numero"),
                      QStringLiteral("1")});
    parser.addOption({QStringLiteral("installa"), QStringLiteral("Installa nella cartella senza aprire finestre."),
                      QStringLiteral("cartella")});
    parser.addOption({QStringLiteral("schermata"), QStringLiteral("Salva un'immagine PNG della finestra aperta e termina."),
                      QStringLiteral("file")});
    parser.addOption({QStringLiteral("misura-avvio"),
                      QStringLiteral("Stampa i tempi dall'avvio al primo disegno della finestra aperta e della sua riapertura, "
                                     "poi termina.")});
    parser.addPositionalArgument(QStringLiteral("funzione"),
                                 QStringLiteral("Funzione da aprire direttamente: il nome esportato (ShowPartitaFormX) o il "
                                                "titolo del programma ospite (\"Prima nota\")."),
                                 QStringLiteral("[FUNZIONE [CODICE [COLONNA]]]"));
}

// Reads the raw arguments because it runs before any application object exists, when the choice
// between the core and the windowed one is still open. Only the exact forms -h and --help count,
// in any position.
bool chiedeAiuto(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray argomento(argv[i]);
        if (argomento == "-h" || argomento == "--help")
            return true;
    }
    return false;
}

// Gives the entries as name ("title"), joined by commas, for the help and the unknown function
// message. It lists the whole function table without asking the library, so it works before one is
// loaded.
QString funzioniDisponibili()
{
    QStringList nomi;
    for (const VartemLibrary::Function& function : VartemLibrary::functions())
        nomi << QStringLiteral("%1 (\"%2\")").arg(QLatin1String(function.name), QString::fromUtf8(function.title));
    return nomi.join(QStringLiteral(", "));
}

} // namespace

int main(int argc, char** argv)
{
    MisuraAvvio misura;
    db::prepareEmbeddedEngine(cartellaProgramma());
    // the help is printed without a window system
    if (chiedeAiuto(argc, argv)) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("vartem-host"));
        installaTraduzioniQt();
        QCommandLineParser parser;
        descriviOpzioni(parser);
        QTextStream(stdout) << parser.helpText() << QStringLiteral("\nFunzioni: ") << funzioniDisponibili() << Qt::endl;
        return 0;
    }
    // --installa works without a window system.
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--installa") {
            QCoreApplication app(argc, argv);
            if (i + 1 >= argc)
                return fail(QStringLiteral("indicare la cartella dopo --installa"));
            const bool done = prepareFolder(QString::fromLocal8Bit(argv[i + 1]));
            db::restoreDefaultTerminationSignal();
            return done ? 0 : 1;
        }
    }

    TerminazioneOrdinata::bloccaSegnali();
    ApplicazioneOspite app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vartem-host"));
    installaTraduzioniQt();
    const TerminazioneOrdinata terminazione;
    QCommandLineParser parser;
    descriviOpzioni(parser);
    parser.process(app);
    const bool misuraAvvio = parser.isSet(QStringLiteral("misura-avvio"));
    if (misuraAvvio)
        misura.segna(QStringLiteral("applicazione"));

    // an installed host keeps its folder in the user's home, made on the first start
    const QString folder = QDir(parser.isSet(QStringLiteral("cartella")) ? parser.value(QStringLiteral("cartella"))
                                                                          : cartellaProgramma())
                               .absolutePath();
    bool userOk = false;
    const int user = parser.value(QStringLiteral("utente")).toInt(&userOk);
    if (!userOk)
        return fail(QStringLiteral("numero utente non valido"));
    if (!prepareFolder(folder))
        return 1;
    // The module finds the user database in the host's folder.
    qputenv("VARTEM_CARTELLA_PROGRAMMA", QFile::encodeName(folder));

    VartemLibrary library(QCoreApplication::applicationDirPath());
    if (!library.isLoaded())
        return fail(library.error());
    if (misuraAvvio)
        misura.segna(QStringLiteral("libreria"));
    LauncherWindow launcher(library, folder, user);
    if (parser.isSet(QStringLiteral("schermata"))) {
        // The picture of the last window opened, for documentation and support.
        const QString file = parser.value(QStringLiteral("schermata"));
        QTimer::singleShot(500, &launcher, [&launcher, file] {
            QWidget* shown = &launcher;
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (window->isVisible() && window != &launcher)
                    shown = window;
            }
            shown->grab().save(file);
            QApplication::quit();
        });
    }

    const QStringList arguments = parser.positionalArguments();
    if (!arguments.isEmpty()) {
        const VartemLibrary::Function* function = VartemLibrary::find(arguments[0]);
        if (!function)
            return fail(QStringLiteral("funzione sconosciuta: %1. Funzioni: %2").arg(arguments[0], funzioniDisponibili()));
        const QString name = QLatin1String(function->name);
        if (!library.exports(name))
            return fail(QStringLiteral("la funzione %1 non è disponibile in questa versione del modulo").arg(name));
        if (misuraAvvio && function->kind != VartemLibrary::Kind::Modeless)
            return fail(QStringLiteral("--misura-avvio misura le finestre non modali"));
        if (misuraAvvio) {
            // the first paint of the window, then the same window closed and
            // opened again in this process, which closing its only window
            // must not end
            QApplication::setQuitOnLastWindowClosed(false);
            misura.alPrimoDisegno(&launcher, [&] {
                misura.segna(QStringLiteral("primo disegno"));
                misura.chiudiTutto(&launcher, [&] {
                    misura.segna(QStringLiteral("chiusura"));
                    misura.alPrimoDisegno(&launcher, [&] {
                        misura.segna(QStringLiteral("riapertura"));
                        misura.chiudiTutto(&launcher, [] { QApplication::quit(); });
                    });
                    launcher.apri(name, arguments.value(1), arguments.value(2));
                });
            });
            launcher.apri(name, arguments.value(1), arguments.value(2));
            misura.segna(QStringLiteral("finestra"));
            return app.exec();
        }
        const QString result = launcher.apri(name, arguments.value(1), arguments.value(2));
        if (function->kind != VartemLibrary::Kind::Modeless) {
            QTextStream(stdout) << result << Qt::endl;
            return 0;
        }
        const QWidgetList windows = QApplication::topLevelWidgets();
        const bool anyOpen = std::any_of(windows.begin(), windows.end(), [](QWidget* w) { return w->isVisible(); });
        return anyOpen ? app.exec() : 0;
    }
    launcher.show();
    return app.exec();
}
