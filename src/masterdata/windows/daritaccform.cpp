#include "masterdata/windows/daritaccform.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QIcon>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "db/catalog.h"
#include "db/dberror.h"
#include "db/query.h"
#include "db/transaction.h"
#include "entry/callchain.h"
#include "framework/core/azioneprotetta.h"
#include "framework/windows/iconafinestra.h"
#include "masterdata/core/datamodulevartem.h"
#include "masterdata/windows/schedacampi.h"
#include "session/core/messageservice.h"
#include "session/core/ricercakzr.h"
#include "session/core/richiestakzr.h"
#include "session/core/tabxform.h"

namespace {

using Tipo = CampoScheda::Tipo;

const char* const kColonneFornra[] = {"DATADINASCITA", "SESSO", "CITTADINASCITA", "PROVINCIADINASCITA", "INDIRIZZODOMFISC",
                                      "CAPDOMFISC", "CITTADOMFISC", "PROVINCIADOMFISC", "PERCIMPONIBILE", "CAUSALERITENUTA"};

std::vector<CampoScheda> campiRitenute()
{
    using namespace campi;
    return {soloLettura(campo("CODICE", "Codice")),
            soloLettura(campo("RAGSOC", "Ragione sociale")),
            soloLettura(campo("INTESTAZIONE", "Indirizzo")),
            campo("DATADINASCITA", "Data di nascita", Tipo::Data),
            campo("SESSO", "Sesso", Tipo::Elenco),
            campo("CITTADINASCITA", "Città di nascita"),
            campo("PROVINCIADINASCITA", "Prov. di nascita"),
            campo("INDIRIZZODOMFISC", "Indirizzo dom. fiscale"),
            campo("CAPDOMFISC", "CAP dom. fiscale"),
            campo("CITTADOMFISC", "Città dom. fiscale"),
            campo("PROVINCIADOMFISC", "Prov. dom. fiscale"),
            campo("PERCIMPONIBILE", "% Imponibile", Tipo::Decimale),
            campo("CAUSALERITENUTA", "Causale &Ritenuta", Tipo::Intero)};
}

} // namespace

TDaRitAccForm::TDaRitAccForm(TDataModuleVartem& dataModule, const QString& codice, QWidget* parent)
    : QDialog(parent)
    , Dati(new TSchedaCampi(campiRitenute(), true, 1, this))
    , BtnRiportaIntestazione(new QPushButton(QStringLiteral("Riporta intestazione base"), this))
    , BtnOk(new QPushButton(QStringLiteral("Ok"), this))
    , BtnAnnulla(new QPushButton(QStringLiteral("Annulla"), this))
    , dataModule_(dataModule)
    , codice_(codice)
{
    TTabXForm& session = dataModule.sessione();
    aggiornaSchema();
    setWindowTitle(QStringLiteral("Dati per ritenute d'acconto") + session.captionSuffix());
    impostaIconaGrafica(this, QStringLiteral("CONTACFX.ICO"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Dati);
    auto* pulsanti = new QHBoxLayout;
    pulsanti->addWidget(BtnRiportaIntestazione);
    pulsanti->addStretch();
    pulsanti->addWidget(BtnOk);
    pulsanti->addWidget(BtnAnnulla);
    layout->addLayout(pulsanti);
    Dati->impostaElenco(QStringLiteral("SESSO"), {{QString(), QVariant()}, {QStringLiteral("M"), QStringLiteral("M")},
                                                  {QStringLiteral("F"), QStringLiteral("F")}});
    connect(BtnRiportaIntestazione, &QPushButton::clicked, this, protetta(this, &TDaRitAccForm::riportaIntestazione));
    connect(Dati->pulsante(QStringLiteral("CAUSALERITENUTA")), &QPushButton::clicked, this, protetta(this, &TDaRitAccForm::cercaCausale));
    connect(BtnOk, &QPushButton::clicked, this, protetta(this, [this] {
        if (memorizza())
            accept();
    }));
    connect(BtnAnnulla, &QPushButton::clicked, this, protetta(this, &QDialog::reject));

    db::Transaction& lettura = session.IBTransaction1();
    db::Query fornitore(lettura, QStringLiteral("SELECT RAGSOC, INDIRIZZO, CAP, CITTA, PROVINCIA FROM FORNITO WHERE CODICE = :C"));
    fornitore.setParam(QStringLiteral("C"), codice);
    if (fornitore.open()) {
        indirizzo_ = fornitore.field(1).asString();
        cap_ = fornitore.field(2).asString();
        citta_ = fornitore.field(3).asString();
        provincia_ = fornitore.field(4).asString();
        Dati->imposta(QStringLiteral("RAGSOC"), fornitore.field(0).value());
        QString localita = QStringList{cap_, citta_}.join(QLatin1Char(' ')).trimmed();
        if (!provincia_.trimmed().isEmpty())
            localita += QStringLiteral(" (") + provincia_.trimmed() + QLatin1Char(')');
        QStringList parti{indirizzo_.trimmed(), localita.trimmed()};
        parti.removeAll(QString());
        Dati->imposta(QStringLiteral("INTESTAZIONE"), parti.join(QStringLiteral(" - ")));
    }
    Dati->imposta(QStringLiteral("CODICE"), codice);
    db::Query dati(lettura, QStringLiteral("SELECT * FROM FORNRA WHERE CODICE = :C"));
    dati.setParam(QStringLiteral("C"), codice);
    const bool trovato = dati.open();
    std::vector<db::ColumnInfo> colonne;
    for (int i = 0; i < dati.fieldCount(); ++i)
        colonne.push_back(dati.columnInfo(i));
    Dati->impostaLimiti(colonne);
    if (trovato)
        for (const char* colonna : kColonneFornra)
            Dati->imposta(QString::fromLatin1(colonna), dati.field(QString::fromLatin1(colonna)).value());
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TDaRitAccForm::aggiornaSchema()
{
    TTabXForm& session = dataModule_.sessione();
    db::Transaction& transazione = session.IBTransaction1();
    transazione.ensureStarted();
    if (db::catalog::fieldExists(transazione, QStringLiteral("FORNRA"), QStringLiteral("CAUSALERITENUTA")))
        return;
    try {
        db::Query::executeImmediate(transazione, QStringLiteral("ALTER TABLE FORNRA ADD CAUSALERITENUTA INTEGER"));
        transazione.commitRetaining();
    } catch (const db::DbError&) {
        transazione.rollbackRetaining();
        session.messages().error(QStringLiteral("Impossibile aggiungere il nuovo campo CAUSALERITENUTA"));
    }
}

void TDaRitAccForm::riportaIntestazione()
{
    Dati->imposta(QStringLiteral("INDIRIZZODOMFISC"), indirizzo_);
    Dati->imposta(QStringLiteral("CAPDOMFISC"), cap_);
    Dati->imposta(QStringLiteral("CITTADOMFISC"), citta_);
    Dati->imposta(QStringLiteral("PROVINCIADOMFISC"), provincia_);
}

void TDaRitAccForm::cercaCausale()
{
    RichiestaKZR richiesta = RichiestaKZR::perTabella(QStringLiteral("CAURITA"), TDataModuleVartem::CodiceProgetto, 40, 41,
                                                      {{QStringLiteral("CODICE"), QStringLiteral("Codice")},
                                                       {QStringLiteral("DESCRIZIONE"), QStringLiteral("Descrizione")},
                                                       {QStringLiteral("CODICETRIBUTO"), QStringLiteral("Cod. Tributo")}},
                                                      QStringLiteral("CODICE"));
    const QString attuale = Dati->testo(QStringLiteral("CAUSALERITENUTA")).trimmed();
    if (!attuale.isEmpty()) {
        richiesta.posizionaCampo = QStringLiteral("CODICE");
        richiesta.posizionaValore = attuale;
    }
    const QString scelto = RicercaKZR::esegui(dataModule_.sessione(), richiesta, RicercaKZR::Chiamante::Finestra,
                                              static_cast<unsigned long long>(winId()))
                               .section(QLatin1Char(';'), 0, 0);
    if (!scelto.isEmpty())
        Dati->imposta(QStringLiteral("CAUSALERITENUTA"), scelto);
}

bool TDaRitAccForm::memorizza()
{
    TTabXForm& session = dataModule_.sessione();
    if (!Dati->controllaTipi(session.messages()))
        return false;
    QStringList colonne{QStringLiteral("CODICE")};
    QStringList parametri{QStringLiteral(":CODICE")};
    for (const char* colonna : kColonneFornra) {
        colonne << QString::fromLatin1(colonna);
        parametri << QLatin1Char(':') + QString::fromLatin1(colonna);
    }
    db::Transaction& transazione = session.IBTransaction1();
    try {
        transazione.ensureStarted();
        db::Query scrittura(transazione, QStringLiteral("UPDATE OR INSERT INTO FORNRA (%1) VALUES (%2) MATCHING (CODICE)")
                                             .arg(colonne.join(QLatin1Char(',')), parametri.join(QLatin1Char(','))));
        scrittura.setParam(QStringLiteral("CODICE"), codice_);
        for (const auto& [colonna, valore] : Dati->assegnazioni())
            scrittura.setParam(colonna, valore);
        scrittura.execute();
        transazione.commitRetaining();
    } catch (const db::DbError& errore) {
        // the supplier is not marked as subject to withholding on a failed save
        transazione.rollbackRetaining();
        session.messages().error(QStringLiteral("Errore interno durante il salvataggio dei dati:\r") + errore.message());
        return false;
    }
    return true;
}
