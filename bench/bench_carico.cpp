// Many operators at once on the Firebird server: N programs of their own
// work for a fixed time on one demo company, each doing what a bookkeeper
// does all day (journal entries with their VAT protocol, collections of
// customer due dates picked from a small common set so that operators race
// on the same one, a due date marked paid through an editing session
// opened, changed and merged, a Ri.Ba. file of a few receipts marked
// issued, a new customer given its sub-account), and then the books are
// checked as
// "vartem archivio verifica" checks them. Every operation is counted as
// done, as refused with an Italian reason (a due date already posted, held
// by another operator) or as anything else, which must not happen.
//
//   bench_carico [--operatori N] [--secondi S]     (8 operators, 120 s)
//
// The server is the test server of VARTEM_TEST_FB_SERVER / _DIR, on this
// machine only.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include "accounting/core/controlloimportazione.h"
#include "accounting/core/datamodulecontabf.h"
#include "accounting/core/importazioneregistrazioni.h"
#include "accounting/core/incassoscadenza.h"
#include "accounting/core/registrazionejson.h"
#include "accounts/generaconti.h"
#include "common/cartellaprogramma.h"
#include "common/errors.h"
#include "company/verificaarchivio.h"
#include "db/database.h"
#include "db/dberror.h"
#include "db/firebirdclient.h"
#include "db/query.h"
#include "db/transaction.h"
#include "duedates/core/datamodulescadpagf.h"
#include "duedates/core/flussoriba.h"
#include "duedates/core/scadenzedaesportare.h"
#include "duedates/core/sessioneeditazionescadenze.h"
#include "hostinstaller.h"
#include "schema/archiveschema.h"
#include "schema/demo/demoarchive.h"
#include "session/core/scriptedmessageservice.h"
#include "session/core/tabxform.h"

namespace {

constexpr int kIncassiComuni = 40;   // the due dates the operators race on

// A refusal the archive gives in Italian to an operator who lost a race.
bool rifiutoAtteso(const QString& testo)
{
    static const QStringList motivi{QStringLiteral("già contabilizzata"), QStringLiteral("risulta già pagata"),
                                    QStringLiteral("da parte di un altro utente"), QStringLiteral("di un altro utente: nessuna registrazione"),
                                    QStringLiteral("già incassata: non può essere inviata alla banca"),
                                    // two sessions copied the same due date; the second to save finds it changed
                                    QStringLiteral("sono state modificate nell'archivio")};
    return std::any_of(motivi.begin(), motivi.end(), [&](const QString& m) { return testo.contains(m, Qt::CaseInsensitive); });
}

// ---- one operator ----------------------------------------------------------------

struct Operatore {
    QString cartella;
    QString archivio;
    qint64 fino = 0;   // ms since the epoch
    int numero = 1;    // 1 .. operatori
    int operatori = 1;
};

// "registrazione": a copy of a sale of the demo's books, dated today, with
// its VAT protocol.
QString registrazioneDiVendita(db::Database& archivio)
{
    auto lettura = db::Transaction::startReadOnly(archivio);
    db::Query testata(*lettura, QStringLiteral("SELECT FIRST 1 CODICEINTERNO, CAUSALE, TIPOREGISTROIVA, NREGISTROIVA, CODICECLIENTE FROM "
                                               "PNOTA WHERE TIPOREGISTROIVA = 'V' AND CODICECLIENTE IS NOT NULL ORDER BY CODICEINTERNO"));
    if (!testata.open())
        return {};
    const qint64 chiave = testata.field(0).asInt64();
    QString json = QStringLiteral(R"({"DATAREGISTRAZIONE": "%1", "CAUSALE": "%2", "TIPOREGISTROIVA": "%3", "NREGISTROIVA": %4, )"
                                  R"("CODICECLIENTE": "%5", "NDOCUMENTO": "CARICO", "DATADOCUMENTO": "%1", "MOVIMENTI": [)")
                       .arg(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")), testata.field(1).asTrimmedString(),
                            testata.field(2).asTrimmedString())
                       .arg(testata.field(3).asInt())
                       .arg(testata.field(4).asTrimmedString());
    db::Query movimenti(*lettura, QStringLiteral("SELECT CONTO, DAREAVERE, IMPORTOTOTALE, CODICEIVA, IMPONIBILE, IMPOSTA FROM PNOTAMOV "
                                                 "WHERE CODICEREGISTRAZIONE = :K ORDER BY NRIGA"));
    movimenti.setParam(QStringLiteral("K"), chiave);
    movimenti.execute();
    QStringList righe;
    while (movimenti.next()) {
        QString riga = QStringLiteral(R"({"CONTO": "%1", "DAREAVERE": "%2", "IMPORTOTOTALE": %3)")
                           .arg(movimenti.field(0).asTrimmedString(), movimenti.field(1).asTrimmedString())
                           .arg(movimenti.field(2).asDouble(), 0, 'f', 2);
        if (!movimenti.field(3).isNull() && movimenti.field(3).asInt() > 0)
            riga += QStringLiteral(R"(, "CODICEIVA": %1, "IMPONIBILE": %2, "IMPOSTA": %3)")
                        .arg(movimenti.field(3).asInt())
                        .arg(movimenti.field(4).asDouble(), 0, 'f', 2)
                        .arg(movimenti.field(5).asDouble(), 0, 'f', 2);
        righe << riga + u'}';
    }
    return u'[' + json + righe.join(QStringLiteral(", ")) + QStringLiteral("]}]");
}

// The customer due dates open for a collection, the first ones of the
// archive: every operator picks among the same few.
std::vector<int32_t> incassiComuni(db::Database& archivio)
{
    auto lettura = db::Transaction::startReadOnly(archivio);
    db::Query q(*lettura, QStringLiteral("SELECT FIRST %1 CODICEINTERNO FROM SCADCLI WHERE COALESCE(CONTABILIZZATO,0) = 0 AND "
                                         "COALESCE(PAGATO,0) = 0 AND COALESCE(RAGGRUPPATO,0) = 0 AND COALESCE(CODICEINTRAGGRUPP,0) = 0 "
                                         "ORDER BY CODICEINTERNO")
                              .arg(kIncassiComuni * 2));
    q.execute();
    std::vector<int32_t> chiavi;
    while (q.next())
        chiavi.push_back(q.field(0).asInt());
    return chiavi;
}

// "riba": a few of the operator's own customer receipts not issued yet
// (the operators share them out by key), all of one own bank.
std::pair<int, std::vector<int32_t>> ricevuteDaEmettere(db::Database& archivio, const Operatore& op)
{
    auto lettura = db::Transaction::startReadOnly(archivio);
    db::Query q(*lettura, QStringLiteral("SELECT FIRST 3 CODICEINTERNO, COALESCE(CODICENSBANCA, 1) FROM SCADCLI WHERE TIPOPAGAMENTO = 3 "
                                         "AND COALESCE(EMESSARICHIESTAPAGAMENTO,0) = 0 AND COALESCE(PAGATO,0) = 0 AND "
                                         "COALESCE(CONTABILIZZATO,0) = 0 AND COALESCE(RAGGRUPPATO,0) = 0 AND MOD(CODICEINTERNO, :N) = :I "
                                         "ORDER BY CODICEINTERNO"));
    q.setParam(QStringLiteral("N"), int64_t(op.operatori));
    q.setParam(QStringLiteral("I"), int64_t(op.numero - 1));
    q.execute();
    std::pair<int, std::vector<int32_t>> ricevute{0, {}};
    while (q.next()) {
        if (ricevute.second.empty())
            ricevute.first = q.field(1).asInt();
        if (q.field(1).asInt() == ricevute.first)
            ricevute.second.push_back(q.field(0).asInt());
    }
    return ricevute;
}

int operatore(const Operatore& op)
{
    ScriptedMessageService messaggi;
    MessageService::setCurrent(&messaggi);
    auto sessione = std::make_unique<TTabXForm>(0, SessionEnvironment{op.cartella, &messaggi});
    sessione->SetUserPerNum(1);
    sessione->Inserisci(QStringLiteral("SFT"), QStringLiteral("Archivio"), QStringLiteral("1"), {}, {}, {}, {}, op.archivio, {});
    sessione->ConnettiDatabase1(QStringLiteral("Archivio"));
    if (!sessione->IBDatabase1().isConnected()) {
        std::cout << "ALTRO avvio 0 " << messaggi.texts().join(QStringLiteral(" | ")).toStdString() << std::endl;
        return 1;
    }
    TDataModuleContabF contabilita(*sessione);
    TDataModuleScadPagF scadenze(*sessione);
    const QString vendita = registrazioneDiVendita(sessione->IBDatabase1());
    const std::vector<int32_t> comuni = incassiComuni(sessione->IBDatabase1());
    const QString causale = sessione->ValoreTabX(QStringLiteral("CausalePagIncCli"), false).trimmed();
    std::mt19937 caso(static_cast<unsigned>(op.numero));
    QTemporaryDir file;
    int nuoviClienti = 0;
    auto esegui = [&](const char* nome, const std::function<std::optional<QString>()>& lavoro) {
        messaggi.clear();
        QElapsedTimer orologio;
        orologio.start();
        QString esito = QStringLiteral("FATTO");
        QString testo;
        try {
            if (const std::optional<QString> rifiuto = lavoro()) {
                testo = *rifiuto;
                esito = rifiutoAtteso(testo) ? QStringLiteral("RIFIUTO") : QStringLiteral("ALTRO");
            }
        } catch (const ErroreOperazione& errore) {
            testo = errore.message();
            esito = rifiutoAtteso(testo) ? QStringLiteral("RIFIUTO") : QStringLiteral("ALTRO");
        } catch (const std::exception& errore) {
            testo = QString::fromUtf8(errore.what());
            esito = QStringLiteral("ALTRO");
        }
        testo.replace(u'\n', u' ').replace(u'\r', u' ');
        std::cout << esito.toStdString() << ' ' << nome << ' ' << orologio.nsecsElapsed() / 1000 << ' ' << testo.toStdString() << std::endl;
    };
    while (QDateTime::currentMSecsSinceEpoch() < op.fino) {
        const int scelta = static_cast<int>(caso() % 20);
        if (scelta < 7) {
            esegui("registrazione", [&]() -> std::optional<QString> {
                std::vector<TRegistrazione> registrazioni = leggiRegistrazioniJson(vendita.toUtf8());
                if (const std::optional<QString> difetto = controllaRegistrazioniDaImportare(registrazioni, contabilita))
                    return *difetto;
                scriviRegistrazioniImportate(contabilita, registrazioni, true);
                return std::nullopt;
            });
        } else if (scelta == 18) {
            const auto [banca, chiavi] = ricevuteDaEmettere(sessione->IBDatabase1(), op);
            if (chiavi.empty())
                continue;
            esegui("riba", [&]() -> std::optional<QString> {
                ScadenzeDaEsportare ricevute(*sessione, scadenze);
                if (const std::optional<QString> rifiuto = ricevute.apriScadenze(banca, chiavi))
                    return *rifiuto;
                const int codice = ricevute.sessione().codice();
                ArrayOfSegnalazioniScad segnalazioni;
                scadenze.CheckRiBa(banca, codice, LetturaRicevute::chiavi(*sessione, codice), segnalazioni);
                for (const TSegnalazioniScad& s : segnalazioni)
                    if (s.bloccante)
                        return s.messaggio;
                LetturaRicevute lettura(*sessione, codice);
                const ArrayOfInteger scritte = FlussoRiba(ImpostazioniRiba::leggi(*sessione), CedenteRiba::leggi(*sessione), ricevute.banca(),
                                                          QDate::currentDate())
                                                   .esporta(lettura, file.filePath(QStringLiteral("riba.txt")));
                ricevute.segnaEmesse(scritte);
                return std::nullopt;
            });
        } else if (scelta == 19) {
            esegui("sottoconti", [&]() -> std::optional<QString> {
                // a customer typed in, then the sub-accounts of those without one
                db::Transaction nuovo(sessione->IBDatabase1());
                nuovo.start();
                db::Query::exec(nuovo, QStringLiteral("INSERT INTO CLIENTI (CODICE, RAGSOC) VALUES (:C, :R)"),
                                {{QStringLiteral("C"), QStringLiteral("9%1%2").arg(op.numero, 2, 10, QChar(u'0')).arg(++nuoviClienti, 3, 10, QChar(u'0'))},
                                 {QStringLiteral("R"), QStringLiteral("Cliente nuovo %1 dell'operatore %2").arg(nuoviClienti).arg(op.numero)}});
                nuovo.commit();
                GeneraConti genera(sessione->IBDatabase1(), messaggi);
                if (!genera.esegui(GeneraConti::Soggetti::Clienti, QStringLiteral("05001"), GeneraConti::Opzione::Mancanti, {}))
                    return (messaggi.texts() + genera.riepilogo()).join(QStringLiteral(" | "));
                return std::nullopt;
            });
        } else if (scelta < 14 && !comuni.empty()) {
            const int32_t chiave = comuni[caso() % std::min<size_t>(comuni.size(), kIncassiComuni)];
            esegui("incasso", [&]() -> std::optional<QString> {
                IncassoScadenza incasso(contabilita, TipoSoggetto::Cliente);
                QString esclusa;
                const std::optional<ScadenzaDaContabilizzare> scadenza = incasso.leggi(chiave, esclusa);
                if (!scadenza)
                    return QStringLiteral("scadenza %1 non trovata").arg(chiave);
                if (!esclusa.isEmpty())
                    return esclusa;
                // the operator's --si: an unpaid one is confirmed too
                for (int i = 0; i < 4; ++i)
                    messaggi.answerYes();
                if (!incasso.contabilizza(*scadenza, causale, scadenza->DataScad.toString(QStringLiteral("dd/MM/yyyy")), false))
                    return messaggi.texts().join(QStringLiteral(" | "));
                return std::nullopt;
            });
        } else if (comuni.size() > kIncassiComuni) {
            const int32_t chiave = comuni[kIncassiComuni + caso() % (comuni.size() - kIncassiComuni)];
            esegui("sessione", [&]() -> std::optional<QString> {
                SessioneEditazioneScadenze::assegnaStatoAllaScadenza(scadenze, 0, chiave, 1);
                return std::nullopt;
            });
        }
    }
    std::cout << "FINE" << std::endl;
    return 0;
}

// ---- the run ---------------------------------------------------------------------

struct Conteggi {
    std::map<QString, int> esiti;
    std::vector<double> tempi;   // seconds of the done ones
};

double percentile(std::vector<double> valori, double quota)
{
    if (valori.empty())
        return 0;
    std::sort(valori.begin(), valori.end());
    return valori[std::min(valori.size() - 1, static_cast<size_t>(quota * static_cast<double>(valori.size())))];
}

int carico(int operatori, int secondi)
{
    const QString server = qEnvironmentVariable("VARTEM_TEST_FB_SERVER");
    const QString cartellaServer = qEnvironmentVariable("VARTEM_TEST_FB_DIR");
    if (server.isEmpty() || cartellaServer.isEmpty()) {
        std::fprintf(stderr, "carico: server di prova non indicato (VARTEM_TEST_FB_SERVER, VARTEM_TEST_FB_DIR)\n");
        return 2;
    }
    const QString macchina = server.section(u'/', 0, 0);
    if (macchina != QLatin1String("127.0.0.1") && macchina != QLatin1String("localhost")) {
        std::fprintf(stderr, "carico: il server deve essere su questa macchina (127.0.0.1), non %s\n", qPrintable(server));
        return 2;
    }
    QTemporaryDir host;
    hostinstaller::installa(host.path(), 20);
    const QString archivio = server + u':' +
        QDir(cartellaServer).filePath(QStringLiteral("carico-%1.fdb").arg(QDateTime::currentMSecsSinceEpoch()));
    {
        db::Database database;
        schema::createArchive(database, archivio);
        demo::fillDemoArchive(database, demo::DemoSize{200, 80, 2000, 300});
    }
    std::fprintf(stderr, "carico: %d operatori per %d s su %s\n", operatori, secondi, qPrintable(archivio));
    const qint64 fino = QDateTime::currentMSecsSinceEpoch() + secondi * 1000LL;
    std::vector<std::unique_ptr<QProcess>> programmi;
    for (int i = 0; i < operatori; ++i) {
        auto programma = std::make_unique<QProcess>();
        programma->start(QCoreApplication::applicationFilePath(),
                         {QStringLiteral("--operatore"), host.path(), archivio, QString::number(fino),
                          QStringLiteral("%1/%2").arg(i + 1).arg(operatori)});
        programmi.push_back(std::move(programma));
    }
    std::map<QString, Conteggi> perOperazione;
    int finiti = 0;
    int altri = 0;
    for (auto& programma : programmi) {
        if (!programma->waitForFinished(secondi * 1000 + 120000)) {
            ++altri;
            std::fprintf(stderr, "carico: un operatore non ha finito in tempo (bloccato)\n");
            programma->kill();
            programma->waitForFinished();
        }
        const QStringList righe = QString::fromUtf8(programma->readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        bool fine = false;
        for (const QString& riga : righe) {
            if (riga == QLatin1String("FINE")) {
                fine = true;
                continue;
            }
            const QString esito = riga.section(u' ', 0, 0);
            const QString operazione = riga.section(u' ', 1, 1);
            Conteggi& c = perOperazione[operazione];
            ++c.esiti[esito];
            if (esito == QLatin1String("FATTO"))
                c.tempi.push_back(riga.section(u' ', 2, 2).toDouble() / 1e6);
            if (esito == QLatin1String("ALTRO")) {
                ++altri;
                std::fprintf(stderr, "carico: %s\n", qPrintable(riga));
            }
        }
        if (fine && programma->exitStatus() == QProcess::NormalExit && programma->exitCode() == 0)
            ++finiti;
        else if (!fine) {
            ++altri;
            std::fprintf(stderr, "carico: un operatore è terminato senza finire: %s\n", programma->readAllStandardError().constData());
        }
    }
    db::Database database;
    db::ConnectionParams parametri;
    parametri.name = archivio;
    database.connect(parametri);
    const std::vector<ViolazioneArchivio> violazioni = VerificaArchivio(database).esegui();
    for (const ViolazioneArchivio& v : violazioni)
        std::fprintf(stderr, "carico: %s %s %s\n", qPrintable(v.controllo), qPrintable(v.riga), qPrintable(v.dettaglio));
    int operazioni = 0;
    for (const auto& [operazione, c] : perOperazione) {
        int fatte = 0;
        for (const auto& [esito, quante] : c.esiti) {
            operazioni += quante;
            if (esito == QLatin1String("FATTO"))
                fatte = quante;
        }
        const double limite = operazione == QLatin1String("registrazione") ? 0.2 : operazione == QLatin1String("incasso") ? 0.3 : 0;
        std::printf("carico_%s: fatte %d, rifiutate %d, altro %d; p50 %.3f s, p95 %.3f s%s\n", qPrintable(operazione), fatte,
                    c.esiti.count(QStringLiteral("RIFIUTO")) ? c.esiti.at(QStringLiteral("RIFIUTO")) : 0,
                    c.esiti.count(QStringLiteral("ALTRO")) ? c.esiti.at(QStringLiteral("ALTRO")) : 0, percentile(c.tempi, 0.5),
                    percentile(c.tempi, 0.95), limite > 0 ? qPrintable(QStringLiteral(" (target p95 <= %1)").arg(limite)) : "");
    }
    std::printf("carico_operazioni_al_secondo: %.1f (%d operatori, %d finiti)\n", static_cast<double>(operazioni) / secondi, operatori,
                finiti);
    std::printf("carico_violazioni: %zu (target <= 0)\n", violazioni.size());
    std::printf("carico_errori_imprevisti: %d (target <= 0)\n", altri);
    return violazioni.empty() && altri == 0 && finiti == operatori ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    db::prepareEmbeddedEngine(cartellaProgramma());
    const QStringList argomenti = app.arguments().mid(1);
    if (argomenti.value(0) == QLatin1String("--operatore") && argomenti.size() == 5)
        return operatore({argomenti[1], argomenti[2], argomenti[3].toLongLong(), argomenti[4].section(u'/', 0, 0).toInt(),
                          argomenti[4].section(u'/', 1, 1).toInt()});
    int operatori = 8;
    int secondi = 120;
    for (int i = 0; i + 1 < argomenti.size(); i += 2) {
        if (argomenti[i] == QLatin1String("--operatori"))
            operatori = std::clamp(argomenti[i + 1].toInt(), 1, 32);
        else if (argomenti[i] == QLatin1String("--secondi"))
            secondi = std::clamp(argomenti[i + 1].toInt(), 1, 600);
    }
    return carico(operatori, secondi);
}
