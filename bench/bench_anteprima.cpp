// The print preview of a list as the operator asks it from a grid ("Stampa",
// "Anteprima"): from the request to the first page on screen for a list of
// 1,000 customers (the report written, the print host loaded, its session
// opened, the rows read and laid out, the preview shown); and the time of
// reading the rows alone.
#include <cstdio>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include "benchutil.h"
#include "db/query.h"
#include "db/transaction.h"
#include "entry/callchain.h"
#include "framework/windows/kzrgrid.h"
#include "framework/windows/stkzrgridform.h"
#include "hostinstaller.h"
#include "session/core/scriptedmessageservice.h"
#include "session/core/tabxform.h"

namespace {

const int kRighe = 1000 * bench::scala();
const QString kElenco = QStringLiteral("SELECT CODICE, RAGSOC, CITTA, PI FROM CLIENTI");

// Notes the first paint inside the preview window and closes it.
class PrimaPagina : public QObject {
public:
    bool eventFilter(QObject* oggetto, QEvent* evento) override
    {
        auto* widget = qobject_cast<QWidget*>(oggetto);
        if (evento->type() == QEvent::Paint && secondi < 0 && widget && widget->window()->objectName() == "AnteprimaReport"
            && widget->inherits("QWidget") && widget->parentWidget() && widget->parentWidget()->inherits("QGraphicsView")) {
            secondi = orologio.nsecsElapsed() / 1e9;
            QMetaObject::invokeMethod(widget->window(), "close", Qt::QueuedConnection);
        }
        return false;
    }
    QElapsedTimer orologio;
    double secondi = -1;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir cartella;
    hostinstaller::installa(cartella.path(), kRighe);
    qputenv("VARTEM_CARTELLA_PROGRAMMA", QFile::encodeName(cartella.path()));
    qputenv("VARTEM_CARTELLA_LIBRERIE", QFile::encodeName(QCoreApplication::applicationDirPath() + "/../lib"));
    ScriptedMessageService messaggi;
    MessageService::setCurrent(&messaggi);
    auto catena = CallChain::avvia(1, {});
    TTabXForm& sessione = catena->sessione();

    std::vector<double> lettura;
    std::vector<double> primaPagina;
    for (int giro = 0; giro < 5; ++giro) {
        lettura.push_back(bench::seconds([&] {
            db::Transaction t(sessione.IBDatabase1());
            db::Query query(t, kElenco);
            query.execute();
            int righe = 0;
            while (query.next())
                ++righe;
            if (righe < kRighe)
                std::fprintf(stderr, "solo %d righe\n", righe);
        }));
        TKZRGrid griglia;
        griglia.CodiceProgetto = 201;
        griglia.Situazione = 4;
        griglia.Utente = 1;
        griglia.NomeTabella = QStringLiteral("CLIENTI");
        griglia.BinDir = cartella.path();
        griglia.NomeDitta = sessione.ditta();
        griglia.SorgenteDati(sessione.IBTransaction1());
        griglia.PrimaDiAprire = [&griglia] { griglia.SQLIniziale = {kElenco}; };
        griglia.Apri();
        PrimaPagina osservatore;
        app.installEventFilter(&osservatore);
        TStKZRGridForm richiesta(griglia);
        osservatore.orologio.start();
        richiesta.stampa(false);
        app.removeEventFilter(&osservatore);
        primaPagina.push_back(osservatore.secondi);
    }
    // the first preview of the process also pays the start of fonts and printing
    std::printf("anteprima_prima_volta_1000_righe_s: %.3f (target <= 1.000)\n", primaPagina.front());
    std::printf("anteprima_1000_righe_s: %.3f (target <= 1.000)\n", bench::median(primaPagina));
    std::printf("anteprima_lettura_righe_1000_s: %.3f\n", bench::median(lettura));
    MessageService::setCurrent(nullptr);
    return 0;
}
