// A program that runs one operation the module promises as all or nothing
// and is held inside it by a trigger the test put on a table: the trigger
// marks, in a transaction of its own, that it was reached (a row in
// MARCA_FERMATA) and then keeps the operation busy. A second attachment of
// this program sees the mark and prints "FERMO"; the test then kills it.
//   test_operazione_interrotta HOST_FOLDER ARCHIVE fattura-intra|rate-documento
// prints "FINITO" when the operation ended without reaching the trigger.
#include <atomic>
#include <chrono>
#include <iostream>
#include <thread>

#include <QCoreApplication>
#include <QDate>

#include "common/cartellaprogramma.h"
#include "accounting/core/datamodulecontabf.h"
#include "accounting/core/fatturaintra.h"
#include "db/database.h"
#include "db/firebirdclient.h"
#include "db/query.h"
#include "db/transaction.h"
#include "duedates/core/datamodulescadpagf.h"
#include "duedates/core/scadenzedocumento.h"
#include "session/core/scriptedmessageservice.h"
#include "session/core/tabxform.h"
#include "support/sessionesuarchivio.h"

namespace {

QString primo(TTabXForm& sessione, const QString& sql)
{
    auto lettura = db::Transaction::startReadOnly(sessione.IBDatabase1());
    return db::Query::selectValue(*lettura, sql).toString();
}

// An intra-EU invoice of the last supplier integrated on the first
// customer: purchase, integrating sale, transfer and the supplier's due
// dates, as the intra window posts it.
bool fatturaIntra(TTabXForm& sessione)
{
    TDataModuleContabF contabilita(sessione);
    FatturaIntra intra(contabilita);
    const std::optional<TipoFatturaIntra> tipo = intra.tipo(QStringLiteral("FATTURA INTRA"));
    if (!tipo)
        return false;
    DatiFatturaIntra d;
    d.tipo = tipo->tipo;
    d.notaCredito = tipo->notaCredito;
    d.causaleFornitore = tipo->causaleFornitore;
    d.causaleCliente = tipo->causaleCliente;
    d.causaleGiro = tipo->causaleGiro;
    TCausale causale;
    if (contabilita.DecodificaCausale(d.causaleFornitore, causale))
        d.ivaFornitore = causale.IVAAUTOMAZIONI;
    if (contabilita.DecodificaCausale(d.causaleCliente, causale))
        d.ivaCliente = causale.IVAAUTOMAZIONI;
    d.dataDocumento = d.dataRegistrazione = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    d.nDocumento = QStringLiteral("EU-INTERROTTA");
    d.importo = QStringLiteral("1220");
    d.imponibile = QStringLiteral("1000");
    d.fornitore = primo(sessione, QStringLiteral("SELECT FIRST 1 CODICE FROM FORNITO ORDER BY CODICE DESC"));
    {
        auto lettura = db::Transaction::startReadOnly(sessione.IBDatabase1());
        db::Query pagamento(*lettura, QStringLiteral("SELECT CODICEPAGAMENTO FROM FORNITO WHERE CODICE = :CODICE"));
        pagamento.setParam(QStringLiteral("CODICE"), d.fornitore);
        if (pagamento.open())
            d.pagamentoFornitore = pagamento.field(0).asString();
    }
    d.cliente = primo(sessione, QStringLiteral("SELECT FIRST 1 CODICE FROM CLIENTI ORDER BY CODICE"));
    const std::optional<FatturaIntraVerificata> verificata = intra.verifica(d);
    if (!verificata)
        return false;
    RegistrazioniIntra registrazioni = intra.componi(*verificata);
    return intra.scrivi(registrazioni).has_value();
}

// The instalments of the first customer document replaced by sixty.
bool rateDocumento(TTabXForm& sessione)
{
    TDataModuleScadPagF scadenze(sessione);
    auto lettura = db::Transaction::startReadOnly(sessione.IBDatabase1());
    db::Query documento(*lettura, QStringLiteral("SELECT FIRST 1 DATADOCUMENTO, NUMERODOCUMENTO, LINEADOCUMENTO, CODICEPERSONA "
                                                 "FROM SCADCLI ORDER BY CODICEINTERNO"));
    if (!documento.open())
        return false;
    TScadPagInfo info;
    info.tipo = TScadPagInfo::Tipo::DocumentoCliente;
    info.DATADOCUMENTO = documento.field(0).asDate();
    info.NUMERODOCUMENTO = documento.field(1).asString();
    info.LINEADOCUMENTO = documento.field(2).asString();
    info.CODICEPERSONA = documento.field(3).asString();
    documento.close();
    lettura->commit();
    ScadenzeDocumento rate(scadenze, info);
    rate.carica();
    rate.azzera();
    for (int i = 0; i < 60; ++i) {
        rate.aggiungi();
        rate.rate().back().DATASCADENZA = info.DATADOCUMENTO.addMonths(i + 1);
        rate.rate().back().IMPORTORATA = 10;
    }
    rate.memorizza({});
    return true;
}

// Watches for the trigger's mark on an attachment of its own.
void sorveglia(const QString& archivio, const std::atomic<bool>& finito)
{
    db::Database database;
    db::ConnectionParams parametri;
    parametri.name = archivio;
    database.connect(parametri);
    while (!finito) {
        auto lettura = db::Transaction::startReadOnly(database);
        if (db::Query::selectValue(*lettura, QStringLiteral("SELECT COUNT(*) FROM MARCA_FERMATA")).toInt() > 0) {
            lettura->commit();
            std::cout << "FERMO" << std::endl;
            // idle until the kill: a detach in progress when the kill lands
            // would leave the engine's lock table held by a dead process,
            // and the validation after it waiting for ever
            while (!finito)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            return;
        }
        lettura->commit();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    db::prepareEmbeddedEngine(cartellaProgramma());
    if (argc < 4)
        return 2;
    const QString archivio = QString::fromLocal8Bit(argv[2]);
    const QString operazione = QString::fromLocal8Bit(argv[3]);
    ScriptedMessageService messaggi;
    const auto sessione = testing_support::sessioneSuArchivio(QString::fromLocal8Bit(argv[1]), archivio, messaggi);
    db::restoreDefaultTerminationSignal();
    std::atomic<bool> finito = false;
    std::thread sorvegliante(sorveglia, archivio, std::cref(finito));
    bool riuscita = false;
    if (operazione == QLatin1String("fattura-intra"))
        riuscita = fatturaIntra(*sessione);
    else if (operazione == QLatin1String("rate-documento"))
        riuscita = rateDocumento(*sessione);
    finito = true;
    sorvegliante.join();
    std::cout << (riuscita ? "FINITO" : "FALLITO") << std::endl;
    for (const QString& testo : messaggi.texts(ScriptedMessageService::Kind::Warning) + messaggi.texts(ScriptedMessageService::Kind::Error))
        std::cerr << testo.toStdString() << std::endl;
    return riuscita ? 0 : 1;
}
