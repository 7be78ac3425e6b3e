#include "masterdata/windows/prospsccliform.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "common/sqltext.h"
#include "db/query.h"
#include "db/transaction.h"
#include "framework/core/azioneprotetta.h"
#include "framework/windows/iconafinestra.h"
#include "framework/windows/kzrgrid.h"
#include "framework/windows/modellogriglia.h"
#include "session/core/messageservice.h"
#include "session/core/ricercakzr.h"
#include "session/core/richiestakzr.h"
#include "session/core/tabxform.h"

namespace {

const QString kListiniPredefiniti = QStringLiteral("1;125");

} // namespace

TProspScCliForm::TProspScCliForm(TDataModuleVartem& dataModule, QWidget* parent)
    : TFinestraModulo(dataModule.sessione(), TDataModuleVartem::CodiceProgetto, TDataModuleVartem::Situazione::FinestraProspettoSconti,
                      QStringLiteral("Prospetto sconti per cliente"), parent)
    , EditCliente(new QLineEdit(this))
    , BtnCliente(new QPushButton(QStringLiteral("&Cliente"), this))
    , EditRagSoc(new QLineEdit(this))
    , EditListiniEsclusi(new QLineEdit(this))
    , BtnListiniEsclusi(new QPushButton(QStringLiteral("Listini esclusi"), this))
    , BtnInterroga(new QPushButton(QStringLiteral("&Interroga"), this))
    , BtnChiudi(new QPushButton(QStringLiteral("C&hiudi"), this))
    , Griglia(new TKZRGrid(this))
    , dataModule_(dataModule)
    , timerCliente_(new QTimer(this))
{
    TTabXForm& s = dataModule.sessione();
    impostaIconaGrafica(this, QStringLiteral("CONTACFX.ICO"));
    EditRagSoc->setReadOnly(true);
    const QString esclusi = dataModule_.ValoreTabX(QStringLiteral("ListiniEsclusiProspScCli"), false);
    EditListiniEsclusi->setText(esclusi.isEmpty() ? kListiniPredefiniti : esclusi);
    Griglia->PerSessione(s, TDataModuleVartem::CodiceProgetto, TDataModuleVartem::Situazione::FinestraProspettoSconti + 100);
    Griglia->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Griglia->SorgenteDati(s.IBTransaction1());

    auto* layout = new QVBoxLayout(this);
    auto* campi = new QGridLayout;
    campi->addWidget(BtnCliente, 0, 0);
    campi->addWidget(EditCliente, 0, 1);
    campi->addWidget(EditRagSoc, 0, 2);
    campi->addWidget(BtnListiniEsclusi, 1, 0);
    campi->addWidget(EditListiniEsclusi, 1, 1, 1, 2);
    campi->setColumnStretch(2, 1);
    layout->addLayout(campi);
    layout->addWidget(Griglia, 1);
    auto* pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(BtnInterroga);
    pulsanti->addWidget(BtnChiudi);
    layout->addLayout(pulsanti);
    resize(900, 600);

    timerCliente_->setSingleShot(true);
    timerCliente_->setInterval(400);
    connect(timerCliente_, &QTimer::timeout, this, protetta(this, &TProspScCliForm::decodificaCliente));
    connect(EditCliente, &QLineEdit::textChanged, this, [this] {
        EditRagSoc->clear();
        timerCliente_->start();
    });
    connect(BtnCliente, &QPushButton::clicked, this, protetta(this, [this] {
        RichiestaKZR richiesta = RichiestaKZR::perTabella(
            QStringLiteral("CLIENTI"), TDataModuleVartem::CodiceProgetto, TDataModuleVartem::Situazione::RicercaClientiDaFornitori,
            TDataModuleVartem::Situazione::RicercaClientiDaFornitoriGriglia,
            {{QStringLiteral("CODICE"), QStringLiteral("Codice")}, {QStringLiteral("RAGSOC"), QStringLiteral("Rag. Soc.")}},
            QStringLiteral("CODICE"));
        if (!EditCliente->text().trimmed().isEmpty()) {
            richiesta.posizionaCampo = QStringLiteral("CODICE");
            richiesta.posizionaValore = sqltext::acuteForApostrophes(EditCliente->text().trimmed());
        }
        const QString scelto =
            RicercaKZR::esegui(sessione(), richiesta, RicercaKZR::Chiamante::Finestra, static_cast<unsigned long long>(winId()));
        if (!scelto.isEmpty())
            EditCliente->setText(scelto);
    }));
    connect(BtnListiniEsclusi, &QPushButton::clicked, EditListiniEsclusi, qOverload<>(&QWidget::setFocus));
    connect(BtnInterroga, &QPushButton::clicked, this, protetta(this, &TProspScCliForm::interroga));
    connect(BtnChiudi, &QPushButton::clicked, this, protetta(this, &QWidget::close));
}

TProspScCliForm::~TProspScCliForm() = default;

void TProspScCliForm::decodificaCliente()
{
    const QString codice = EditCliente->text().trimmed();
    if (codice.isEmpty())
        return;
    db::Transaction& t = sessione().IBTransaction1();
    t.ensureStarted();
    db::Query cliente(t, QStringLiteral("SELECT RAGSOC FROM CLIENTI WHERE CODICE = :C"));
    cliente.setParam(QStringLiteral("C"), sqltext::acuteForApostrophes(codice));
    if (cliente.open())
        EditRagSoc->setText(cliente.field(0).asString());
}

std::optional<IstruzioneGriglia> TProspScCliForm::istruzione(QString& problema)
{
    IstruzioneGriglia istruzione;
    // only whole numbers reach the statement, each as a parameter
    const QString fascia = dataModule_.ValoreTabX(QStringLiteral("FasciaDefault"), false).trimmed();
    bool ok = true;
    const qint64 fasciaDefault = fascia.isEmpty() ? 0 : fascia.toLongLong(&ok);
    if (!ok) {
        problema = QStringLiteral("L'impostazione \"FasciaDefault\" deve essere il numero di una fascia di prezzo (valore attuale: \"%1\")")
                       .arg(fascia);
        return std::nullopt;
    }
    QStringList esclusi;
    const QString testoEsclusi = EditListiniEsclusi->text().trimmed();
    if (!testoEsclusi.isEmpty()) {
        QStringList pezzi = testoEsclusi.split(u';');
        if (pezzi.last().trimmed().isEmpty())
            pezzi.removeLast();   // a closing ";"
        for (int i = 0; i < pezzi.size(); ++i) {
            const qint64 id = pezzi[i].trimmed().toLongLong(&ok);
            if (!ok) {
                problema = QStringLiteral("Listini esclusi (impostazione \"ListiniEsclusiProspScCli\"): \"%1\" non è il numero di un listino; "
                                          "indicare i numeri separati da \";\"")
                               .arg(pezzi[i]);
                return std::nullopt;
            }
            const QString nome = QStringLiteral("L%1").arg(i);
            esclusi << u':' + nome;
            istruzione.parametri.emplace_back(nome, int64_t(id));
        }
    }
    istruzione.sql = QStringLiteral(
        "SELECT A.RAGSOC AS CLIENTE, (D.CAMPOSEL1||' '||E.VALORESEL1) AS CATEGORIASCONTO, E.DESCRIZIONE AS DESCRIZIONELISTINO, "
        "E.SCONTO1 AS PERCENTUALESCONTO FROM CLIENTI A LEFT JOIN FASCESC B ON (COALESCE(A.TIPOPREZZO, :FASCIA)=B.ID) LEFT JOIN "
        "FASCESCDT C ON (B.ID=C.IDFASCIA) LEFT JOIN LISTSC D ON (C.IDLISTINO=D.ID) LEFT JOIN LISTSCDTSCO E ON (D.ID=E.IDLISTSC) "
        "WHERE (D.TIPO='S')");
    istruzione.parametri.emplace_back(QStringLiteral("FASCIA"), fascia.isEmpty() ? db::nullValue() : db::ParamValue(int64_t(fasciaDefault)));
    const QString cliente = EditCliente->text().trimmed();
    if (!cliente.isEmpty()) {
        istruzione.sql += QStringLiteral(" AND (A.CODICE=:CLIENTE)");
        istruzione.parametri.emplace_back(QStringLiteral("CLIENTE"), sqltext::acuteForApostrophes(cliente));
    }
    if (!esclusi.isEmpty())
        istruzione.sql += QStringLiteral(" AND (D.ID NOT IN (") + esclusi.join(QStringLiteral(", ")) + QStringLiteral("))");
    return istruzione;
}

void TProspScCliForm::interroga()
{
    QString problema;
    const std::optional<IstruzioneGriglia> q = istruzione(problema);
    if (!q) {
        sessione().messages().warning(problema);
        return;
    }
    Griglia->SQLIniziale = QStringList{q->sql};
    Griglia->ParametriIniziali = q->parametri;
    Griglia->OrdinePredefinito = QStringLiteral("CLIENTE, CATEGORIASCONTO, DESCRIZIONELISTINO, PERCENTUALESCONTO");
    sessione().IBTransaction1().refresh();
    Griglia->Apri();
}

void TProspScCliForm::closeEvent(QCloseEvent* event)
{
    dataModule_.SettaValoreTabX(QStringLiteral("ListiniEsclusiProspScCli"), EditListiniEsclusi->text(), false);
    Griglia->Chiudi();
    TFinestraModulo::closeEvent(event);
}

TContaCodiciClientiSitoBrulandiForm::TContaCodiciClientiSitoBrulandiForm(TDataModuleVartem& dataModule, QWidget* parent)
    : TFinestraModulo(dataModule.sessione(), TDataModuleVartem::CodiceProgetto, TDataModuleVartem::Situazione::FinestraContaCodiciSito,
                      QStringLiteral("Conta codici clienti disponibili sito Brulandi"), parent)
    , LabelDisponibili(new QLabel(this))
    , LabelRiutilizzabili(new QLabel(this))
    , BtnAggiorna(new QPushButton(QStringLiteral("Aggiorna"), this))
    , BtnChiudi(new QPushButton(QStringLiteral("Chiudi"), this))
    , dataModule_(dataModule)
{
    auto* layout = new QVBoxLayout(this);
    auto* contatori = new QFormLayout;
    contatori->addRow(QStringLiteral("Numero di clienti ancora disponibili nel sito:"), LabelDisponibili);
    contatori->addRow(QStringLiteral("Numero di codici clienti riutilizzabili nel sito:"), LabelRiutilizzabili);
    layout->addLayout(contatori);
    auto* pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(BtnAggiorna);
    pulsanti->addWidget(BtnChiudi);
    layout->addLayout(pulsanti);
    connect(BtnAggiorna, &QPushButton::clicked, this, protetta(this, &TContaCodiciClientiSitoBrulandiForm::aggiorna));
    connect(BtnChiudi, &QPushButton::clicked, this, protetta(this, &QWidget::close));
    aggiorna();
}

void TContaCodiciClientiSitoBrulandiForm::aggiorna()
{
    db::Transaction& t = sessione().IBTransaction1();
    t.refresh();
    const qint64 ultimo = db::Query::selectValue(t, QStringLiteral("SELECT GEN_ID(PS_CLIENTICOUNTER, 0) C FROM RDB$DATABASE")).toLongLong();
    const qint64 disponibili =
        db::Query::selectValue(t, QStringLiteral("SELECT COUNT(*) FROM PS_CLIENTICODICI WHERE ID > :N"), {{QStringLiteral("N"), int64_t(ultimo)}})
            .toLongLong();
    const qint64 riutilizzabili = db::Query::selectValue(t, QStringLiteral("SELECT COUNT(*) FROM PS_CLIENTICODICI P LEFT JOIN CLIENTI C ON "
                                                                         "C.CODICE = P.CODICE WHERE P.ID < :N AND C.CODICE IS NULL"),
                                                         {{QStringLiteral("N"), int64_t(ultimo)}})
                                      .toLongLong();
    LabelDisponibili->setText(QString::number(disponibili));
    LabelRiutilizzabili->setText(QString::number(riutilizzabili));
}
