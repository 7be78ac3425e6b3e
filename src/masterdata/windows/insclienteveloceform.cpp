#include "masterdata/windows/insclienteveloceform.h"

#include <algorithm>

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/sqltext.h"
#include "common/statementdump.h"
#include "db/catalog.h"
#include "db/dberror.h"
#include "db/query.h"
#include "db/transaction.h"
#include "framework/core/azioneprotetta.h"
#include "framework/core/ricercagriglia.h"
#include "session/core/tabxform.h"
#include "session/core/verifiche.h"

TInsClienteConfermaForm::TInsClienteConfermaForm(const QString& testo, bool domanda, QWidget* parent)
    : QDialog(parent)
    , LabelTesto(new QLabel(testo, this))
    , BtnOk(new QPushButton(QStringLiteral("OK"), this))
    , BtnAnnulla(new QPushButton(QStringLiteral("Annulla"), this))
{
    setWindowTitle(QStringLiteral("Conferma"));
    LabelTesto->setWordWrap(true);
    LabelTesto->setMinimumWidth(320);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LabelTesto, 1);
    auto* pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(BtnOk);
    pulsanti->addWidget(BtnAnnulla);
    layout->addLayout(pulsanti);
    BtnAnnulla->setVisible(domanda);
    BtnOk->setDefault(true);
    move(450, 46);
    connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnAnnulla, &QPushButton::clicked, this, &QDialog::reject);
}

TInsClienteVeloceForm::TInsClienteVeloceForm(TTabXForm& sessione, QWidget* parent)
    : QWidget(parent)
    , EditRagSoc(new QLineEdit(this))
    , EditIndirizzo(new QLineEdit(this))
    , EditCap(new QLineEdit(this))
    , EditCitta(new QLineEdit(this))
    , EditProvincia(new QLineEdit(this))
    , EditPI(new QLineEdit(this))
    , EditCF(new QLineEdit(this))
    , EditEmail(new QLineEdit(this))
    , EditCellulare(new QLineEdit(this))
    , BtnNuovo(new QPushButton(QStringLiteral("Nuovo"), this))
    , BtnMemorizza(new QPushButton(QStringLiteral("Memorizza"), this))
    , BtnTest(new QPushButton(QStringLiteral("Test"), this))
    , LabelUltimoCliente(new QLabel(this))
    , sessione_(sessione)
{
    setWindowFlag(Qt::Window);
    setWindowTitle(QStringLiteral("Inserimento cliente") + sessione.captionSuffix());
    auto* moduli = new QFormLayout;
    const std::pair<QLineEdit*, std::pair<const char*, int>> campi[] = {
        {EditRagSoc, {"Ragione sociale", 64}}, {EditIndirizzo, {"Indirizzo", 64}}, {EditCap, {"CAP", 10}},
        {EditCitta, {"Città", 64}},           {EditProvincia, {"Provincia", 2}},  {EditPI, {"PI", 11}},
        {EditCF, {"CF", 16}},                 {EditEmail, {"E-mail", 64}},        {EditCellulare, {"Cellulare", 16}},
    };
    for (const auto& [campo, etichetta] : campi) {
        campo->setMaxLength(etichetta.second);
        moduli->addRow(QString::fromUtf8(etichetta.first), campo);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(moduli);
    auto* pulsanti = new QHBoxLayout;
    pulsanti->addWidget(BtnNuovo);
    pulsanti->addWidget(BtnMemorizza);
    pulsanti->addWidget(BtnTest);
    pulsanti->addStretch();
    layout->addLayout(pulsanti);
    layout->addWidget(LabelUltimoCliente);
    resize(520, 360);
    move(0, 0);
    connect(BtnNuovo, &QPushButton::clicked, this, protetta(this, &TInsClienteVeloceForm::nuovo));
    connect(BtnMemorizza, &QPushButton::clicked, this, protetta(this, [this] { memorizza(); }));
    connect(BtnTest, &QPushButton::clicked, this, protetta(this, &TInsClienteVeloceForm::test));
    creaGeneratore();
    svuota();
    LabelUltimoCliente->clear();
}

QList<QLineEdit*> TInsClienteVeloceForm::campi() const
{
    return {EditRagSoc, EditIndirizzo, EditCap, EditCitta, EditProvincia, EditPI, EditCF, EditEmail, EditCellulare};
}

void TInsClienteVeloceForm::svuota()
{
    for (QLineEdit* campo : campi())
        campo->clear();
    EditRagSoc->setFocus();
}

bool TInsClienteVeloceForm::conferma(const QString& testo, bool domanda)
{
    TInsClienteConfermaForm finestra(testo, domanda, this);
    return finestra.exec() == QDialog::Accepted;
}

void TInsClienteVeloceForm::creaGeneratore()
{
    // the codes of this window come from their own generator, made on first use
    db::Transaction t(sessione_.IBDatabase1());
    t.start();
    if (!db::catalog::generatorExists(t, QStringLiteral("IDCLIENTICOUNTER")))
        db::Query::executeImmediate(t, QStringLiteral("CREATE GENERATOR IDCLIENTICOUNTER"));
    t.commit();
}

void TInsClienteVeloceForm::nuovo()
{
    const QList<QLineEdit*> tutti = campi();
    const bool vuoti = std::all_of(tutti.begin(), tutti.end(), [](QLineEdit* campo) { return campo->text().isEmpty(); });
    if (vuoti || conferma(QStringLiteral("Attenzione, proseguendo le ultime modifiche andranno perse. Continuare?"), true))
        svuota();
}

QString TInsClienteVeloceForm::condizioneNumeri(QString& pi, QString& cf) const
{
    pi = EditPI->text().trimmed().toUpper();
    cf = EditCF->text().trimmed().toUpper();
    if (!pi.isEmpty() && !cf.isEmpty())
        return QStringLiteral(" AND (UPPER(PI) = :PI OR UPPER(CF) = :CF)");
    return pi.isEmpty() ? QStringLiteral(" AND UPPER(CF) = :CF") : QStringLiteral(" AND UPPER(PI) = :PI");
}

QString TInsClienteVeloceForm::memorizza()
{
    auto testo = [](QLineEdit* campo) { return campo->text().trimmed(); };
    const bool obbligatori = !testo(EditRagSoc).isEmpty() && !testo(EditIndirizzo).isEmpty() && !testo(EditCap).isEmpty() &&
        !testo(EditCitta).isEmpty() && !testo(EditProvincia).isEmpty() && (!testo(EditPI).isEmpty() || !testo(EditCF).isEmpty());
    if (!obbligatori) {
        conferma(QStringLiteral("Compilare tutti i campi"));
        return {};
    }
    if (!testo(EditPI).isEmpty()) {
        const Verifica pi = VerificaPartitaIva(testo(EditPI));
        if (!pi.valida) {
            conferma(pi.messaggio);
            EditPI->setFocus();
            return {};
        }
    }
    if (!testo(EditCF).isEmpty()) {
        const Verifica cf = VerificaCodiceFiscale(testo(EditCF));
        if (!cf.valida && !VerificaPartitaIva(testo(EditCF)).valida) {
            conferma(cf.messaggio);
            EditCF->setFocus();
            return {};
        }
    }
    QString pi;
    QString cf;
    const QString condizione = condizioneNumeri(pi, cf);
    db::Transaction t(sessione_.IBDatabase1());
    t.start();
    {
        db::Query doppio(t, QStringLiteral("SELECT COALESCE(COUNT(*),0) TOT FROM CLIENTI WHERE 1=1") + condizione);
        if (doppio.hasParam(QStringLiteral("PI")))
            doppio.setParam(QStringLiteral("PI"), pi);
        if (doppio.hasParam(QStringLiteral("CF")))
            doppio.setParam(QStringLiteral("CF"), cf);
        if (doppio.open() && doppio.field(0).asInt() >= 1) {
            t.rollback();
            conferma(QStringLiteral("Errore: PI e/o CF già presenti"));
            EditPI->setFocus();
            return {};
        }
    }
    const QString codice = QStringLiteral("%1").arg(db::catalog::nextGeneratorValue(t, QStringLiteral("IDCLIENTICOUNTER"), 1), 6, 10, QChar(u'0'));
    IstruzioneGriglia istruzione;
    istruzione.sql = QStringLiteral("INSERT INTO CLIENTI (CODICE, RAGSOC, INDIRIZZO, CITTA, PROVINCIA, CAP, INFO3, EMAIL, TELEFONO1, PI, CF) "
                                    "VALUES (:CODICE, :RAGSOC, :INDIRIZZO, :CITTA, :PROVINCIA, :CAP, 0, :EMAIL, :TELEFONO1, :PI, :CF)");
    auto valore = [](const QString& v) { return db::textOrNull(sqltext::acuteForApostrophes(v)); };
    istruzione.parametri = {{QStringLiteral("CODICE"), codice},
                            {QStringLiteral("RAGSOC"), valore(testo(EditRagSoc))},
                            {QStringLiteral("INDIRIZZO"), valore(testo(EditIndirizzo))},
                            {QStringLiteral("CITTA"), valore(testo(EditCitta))},
                            {QStringLiteral("PROVINCIA"), valore(testo(EditProvincia))},
                            {QStringLiteral("CAP"), valore(testo(EditCap))},
                            {QStringLiteral("EMAIL"), valore(testo(EditEmail))},
                            {QStringLiteral("TELEFONO1"), valore(testo(EditCellulare))},
                            {QStringLiteral("PI"), valore(testo(EditPI))},
                            {QStringLiteral("CF"), valore(testo(EditCF))}};
    try {
        db::Query inserimento(t, istruzione.sql);
        for (const auto& [nome, v] : istruzione.parametri)
            inserimento.setParam(nome, v);
        inserimento.execute();
        t.commit();
    } catch (const db::DbError& errore) {
        if (t.isActive())
            t.rollback();
        scriviFileIstruzione(QStringLiteral("errore.sql"), istruzione.testo() + QStringLiteral("\r\n") + errore.message());
        conferma(QStringLiteral("Errore: Impossibile aggiungere il nuovo cliente"));
        return {};
    }
    LabelUltimoCliente->setText(QStringLiteral("Ultimo cliente acquisito: ") + testo(EditRagSoc));
    svuota();
    return codice;
}

void TInsClienteVeloceForm::test()
{
    if (EditPI->text().trimmed().isEmpty() && EditCF->text().trimmed().isEmpty()) {
        conferma(QStringLiteral("Inserire PI o CF"));
        return;
    }
    QString pi;
    QString cf;
    const QString condizione = condizioneNumeri(pi, cf);
    auto lettura = db::Transaction::startReadOnly(sessione_.IBDatabase1());
    db::Query cliente(*lettura, QStringLiteral("SELECT RAGSOC, INDIRIZZO, CITTA, PROVINCIA, CAP, PI, CF FROM CLIENTI WHERE 1=1") +
                                     condizione + QStringLiteral(" ORDER BY CODICE"));
    if (cliente.hasParam(QStringLiteral("PI")))
        cliente.setParam(QStringLiteral("PI"), pi);
    if (cliente.hasParam(QStringLiteral("CF")))
        cliente.setParam(QStringLiteral("CF"), cf);
    if (!cliente.open()) {
        conferma(QStringLiteral("PI e/o CF non presenti"));
        return;
    }
    QLineEdit* destinazioni[] = {EditRagSoc, EditIndirizzo, EditCitta, EditProvincia, EditCap, EditPI, EditCF};
    for (int i = 0; i < 7; ++i)
        destinazioni[i]->setText(cliente.field(i).asString());
}
