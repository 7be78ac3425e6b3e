#include "masterdata/qrcodeform.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/sqltext.h"
#include "db/dberror.h"
#include "db/query.h"
#include "db/transaction.h"
#include "framework/azioneprotetta.h"
#include "masterdata/codiceqr.h"
#include "masterdata/nuovocliforform.h"
#include "session/messageservice.h"
#include "session/tabxform.h"
#include "session/verifiche.h"

namespace {

const char* const kColonne[] = {"CF",        "PI",        "RAGSOC",      "PROVINCIA", "CAP",
                                "CITTA",     "INDIRIZZO", "CODICEPAESE", "PEC_PERFATTURAELETTRONICA",
                                "SDI_PERFATTURAELETTRONICA"};

// The ten values in the order of kColonne.
QStringList valori(const TQrCodeForm::DatiQr& d)
{
    return {d.cf, d.pi, d.ragsoc, d.provincia, d.cap, d.citta, d.indirizzo, d.codicePaese, d.pec, d.sdi};
}

TQrCodeForm::DatiQr daValori(const QStringList& v)
{
    return {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]};
}

} // namespace

TQrCodeForm::TQrCodeForm(TDataModuleVartem& dataModule, TDataModuleVartem::Soggetto soggetto, QWidget* parent)
    : QDialog(parent)
    , Memo(new QPlainTextEdit(this))
    , BtnNuovo(new QPushButton(QStringLiteral("Nuovo"), this))
    , BtnDaImmagine(new QPushButton(QStringLiteral("Da immagine..."), this))
    , BtnChiudi(new QPushButton(QStringLiteral("Chiudi"), this))
    , dataModule_(dataModule)
    , soggetto_(soggetto)
{
    setWindowTitle(QStringLiteral("QrCode"));
    auto* layout = new QVBoxLayout(this);
    auto* testo = new QLabel(QStringLiteral("Incollare qui i dati acquisiti da QRCODE oppure acqusire ora con un lettore."), this);
    testo->setWordWrap(true);
    layout->addWidget(testo);
    layout->addWidget(Memo, 1);
    auto* pulsanti = new QHBoxLayout;
    pulsanti->addWidget(BtnDaImmagine);
    pulsanti->addStretch();
    pulsanti->addWidget(BtnNuovo);
    pulsanti->addWidget(BtnChiudi);
    layout->addLayout(pulsanti);
    resize(520, 360);
    connect(BtnNuovo, &QPushButton::clicked, this, protetta(this, &TQrCodeForm::nuovo));
    connect(BtnChiudi, &QPushButton::clicked, this, protetta(this, &QDialog::reject));
    connect(BtnDaImmagine, &QPushButton::clicked, this, protetta(this, &TQrCodeForm::daImmagine));
    // A scanner that acts as a keyboard types into whatever has the focus, so Memo must have it
    // from the start.
    Memo->setFocus();
}

std::optional<TQrCodeForm::DatiQr> TQrCodeForm::leggi(const QString& testo)
{
    QJsonParseError errore;
    const QJsonDocument documento = QJsonDocument::fromJson(testo.trimmed().toUtf8(), &errore);
    if (errore.error != QJsonParseError::NoError || !documento.isObject())
        return std::nullopt;
    const QJsonObject radice = documento.object();
    const QJsonObject anag = radice.value(QStringLiteral("anag")).toObject();
    const QJsonObject dom = anag.value(QStringLiteral("domFisc")).toObject();
    const QJsonObject sdi = radice.value(QStringLiteral("SDI")).toObject();
    const std::pair<const QJsonObject*, const char*> membri[] = {
        {&anag, "cf"},  {&anag, "piva"}, {&anag, "denom"}, {&dom, "prov"}, {&dom, "cap"},
        {&dom, "com"},  {&dom, "ind"},   {&dom, "naz"},    {&sdi, "pec"},  {&sdi, "cod"}};
    QStringList letti;
    for (const auto& [oggetto, nome] : membri) {
        const QJsonValue valore = oggetto->value(QString::fromLatin1(nome));
        if (valore.isUndefined() || valore.isObject() || valore.isArray())
            return std::nullopt;
        letti << (valore.isString() ? valore.toString().trimmed() : valore.toVariant().toString());
    }
    return daValori(letti);
}

// Shows its own warning and returns false at the first bad number, so nuovo only has to stop.
// Suppliers pass unchecked, and a customer's blank number passes too: only a number that is
// present has to be valid.
bool TQrCodeForm::verifica(const DatiQr& dati)
{
    if (soggetto_ != TDataModuleVartem::Soggetto::Cliente)
        return true;
    MessageService& messages = dataModule_.sessione().messages();
    if (!dati.pi.isEmpty()) {
        const Verifica pi = VerificaPartitaIva(dati.pi);
        if (!pi.valida) {
            messages.warning(pi.messaggio);
            return false;
        }
    }
    if (!dati.cf.isEmpty()) {
        const Verifica cf = VerificaCodiceFiscaleSoggetto(dati.cf);
        if (!cf.valida) {
            messages.warning(cf.messaggio);
            return false;
        }
    }
    return true;
}

std::optional<TQrCodeForm::DatiQr> TQrCodeForm::esistente(const DatiQr& dati)
{
    // a blank number never matches the subjects that have none
    QStringList condizioni;
    if (!dati.pi.isEmpty())
        condizioni << QStringLiteral("PI = :PI");
    if (!dati.cf.isEmpty())
        condizioni << QStringLiteral("CF = :CF");
    if (condizioni.isEmpty())
        return std::nullopt;
    QStringList colonne;
    for (const char* colonna : kColonne)
        colonne << QString::fromLatin1(colonna);
    db::Query query(dataModule_.sessione().IBTransaction1(),
                    QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                        .arg(colonne.join(QLatin1Char(',')), TDataModuleVartem::tabella(soggetto_), condizioni.join(QStringLiteral(" OR "))));
    if (!dati.pi.isEmpty())
        query.setParam(QStringLiteral("PI"), dati.pi);
    if (!dati.cf.isEmpty())
        query.setParam(QStringLiteral("CF"), dati.cf);
    if (!query.open())
        return std::nullopt;
    QStringList letti;
    for (int i = 0; i < 10; ++i)
        letti << query.field(i).value().toString();
    return daValori(letti);
}

QString TQrCodeForm::differenze(const DatiQr& trovato, const DatiQr& qr)
{
    struct Voce {
        QString DatiQr::*campo;
        const char* nome;
        const char* trovatoParola;
    };
    const Voce voci[] = {{&DatiQr::ragsoc, "Ragione sociale", "trovata"}, {&DatiQr::provincia, "Provincia", "trovata"},
                         {&DatiQr::cap, "CAP", "trovato"},                {&DatiQr::citta, "Città", "trovata"},
                         {&DatiQr::indirizzo, "Indirizzo", "trovato"},    {&DatiQr::codicePaese, "Sigla", "trovata"},
                         {&DatiQr::pec, "Pec", "trovata"},                {&DatiQr::sdi, "SDI", "trovato"}};
    QString righe;
    for (const Voce& voce : voci) {
        const QString memorizzato = trovato.*voce.campo;
        const QString codice = sqltext::acuteForApostrophes(qr.*voce.campo);
        if (memorizzato == codice)
            continue;
        const QString nome = QString::fromUtf8(voce.nome);
        righe += nome + QLatin1Char(' ') + QString::fromLatin1(voce.trovatoParola) + QStringLiteral(": ") + memorizzato
            + QStringLiteral("\r\n") + nome + QStringLiteral(" qrcode: ") + codice + QStringLiteral("\r\n");
    }
    return righe;
}

bool TQrCodeForm::inserisci(const QString& codice, const DatiQr& dati)
{
    TTabXForm& session = dataModule_.sessione();
    QStringList colonne{QStringLiteral("CODICE"), QStringLiteral("DATACREAZIONE")};
    QStringList segnaposto{QStringLiteral(":CODICE"), QStringLiteral("CURRENT_DATE")};
    for (const char* colonna : kColonne) {
        colonne << QString::fromLatin1(colonna);
        segnaposto << QLatin1Char(':') + QString::fromLatin1(colonna);
    }
    colonne << QStringLiteral("OP1");
    segnaposto << QStringLiteral(":OP1");
    db::Transaction& transazione = session.IBTransaction1();
    try {
        transazione.ensureStarted();
        db::Query insert(transazione, QStringLiteral("INSERT INTO %1(%2) VALUES(%3)")
                                          .arg(TDataModuleVartem::tabella(soggetto_), colonne.join(QLatin1Char(',')),
                                               segnaposto.join(QLatin1Char(','))));
        insert.setParam(QStringLiteral("CODICE"), codice);
        const QStringList testi = valori(dati);
        for (int i = 0; i < 10; ++i)
            insert.setParam(QString::fromLatin1(kColonne[i]), sqltext::acuteForApostrophes(testi[i]));
        insert.setParam(QStringLiteral("OP1"), int64_t{session.GetNumUser()});
        insert.execute();
        transazione.commitRetaining();
    } catch (const db::DbError&) {
        transazione.rollbackRetaining();
        session.messages().error(QStringLiteral("Errore interno: impossibile inserire un nuovo record"));
        return false;
    }
    return true;
}

void TQrCodeForm::nuovo()
{
    MessageService& messages = dataModule_.sessione().messages();
    const std::optional<DatiQr> dati = leggi(Memo->toPlainText());
    if (!dati) {
        messages.warning(QStringLiteral("Formato non valido"));
        return;
    }
    if (!verifica(*dati))
        return;
    if (const std::optional<DatiQr> trovato = esistente(*dati)) {
        const QString righe = differenze(*trovato, *dati);
        messages.information(righe.isEmpty()
                                 ? QStringLiteral("IL SOGGETTO E' GIA' IN ANAGRAFICA - CON I DATI CORRETTI.")
                                 : QStringLiteral("IL SOGGETTO E' GIA' IN ANAGRAFICA - CON I SEGUENTI DATI DA CORREGGERE: \r\n") + righe);
        return;
    }
    const QString codice = ChiediCodiceNuovoSoggetto(dataModule_, soggetto_, false, true, nullptr, this);
    if (codice.isEmpty() || !inserisci(codice, *dati))
        return;
    codice_ = codice;
    accept();
}

// Only fills Memo: the user still presses "Nuovo", so a picture goes through the same checks as
// pasted text. A cancelled choice or an unreadable picture leaves Memo as it was.
void TQrCodeForm::daImmagine()
{
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Immagine del QR code"), QString(),
                                                      QStringLiteral("Immagini (*.png *.jpg *.jpeg *.bmp *.gif)"));
    if (file.isEmpty())
        return;
    const std::optional<QString> testo = codiceqr::leggiDaFile(file);
    if (!testo) {
        dataModule_.sessione().messages().warning(QStringLiteral("Nessun QR code leggibile nell'immagine"));
        return;
    }
    Memo->setPlainText(*testo);
}
