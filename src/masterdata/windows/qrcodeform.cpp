#include "masterdata/windows/qrcodeform.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/sqltext.h"
#include "db/dberror.h"
#include "db/query.h"
#include "db/transaction.h"
#include "framework/core/azioneprotetta.h"
#include "masterdata/windows/codiceqr.h"
#include "masterdata/windows/nuovocliforform.h"
#include "session/core/messageservice.h"
#include "session/core/tabxform.h"
#include "session/core/verifiche.h"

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
    Memo->setFocus();
}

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
    db::Query query(dataModule_.sessione().IBTransaction1(),
                    QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                        .arg(datiqr::colonne().join(QLatin1Char(',')), TDataModuleVartem::tabella(soggetto_), condizioni.join(QStringLiteral(" OR "))));
    if (!dati.pi.isEmpty())
        query.setParam(QStringLiteral("PI"), dati.pi);
    if (!dati.cf.isEmpty())
        query.setParam(QStringLiteral("CF"), dati.cf);
    if (!query.open())
        return std::nullopt;
    QStringList letti;
    for (int i = 0; i < datiqr::colonne().size(); ++i)
        letti << query.field(i).value().toString();
    return datiqr::daValori(letti);
}

bool TQrCodeForm::inserisci(const QString& codice, const DatiQr& dati)
{
    TTabXForm& session = dataModule_.sessione();
    QStringList colonne{QStringLiteral("CODICE"), QStringLiteral("DATACREAZIONE")};
    QStringList segnaposto{QStringLiteral(":CODICE"), QStringLiteral("CURRENT_DATE")};
    for (const QString& colonna : datiqr::colonne()) {
        colonne << colonna;
        segnaposto << QLatin1Char(':') + colonna;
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
        const QStringList testi = datiqr::valori(dati);
        for (int i = 0; i < testi.size(); ++i)
            insert.setParam(datiqr::colonne()[i], sqltext::acuteForApostrophes(testi[i]));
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
    const std::optional<DatiQr> dati = datiqr::leggi(Memo->toPlainText());
    if (!dati) {
        messages.warning(QStringLiteral("Formato non valido"));
        return;
    }
    if (!verifica(*dati))
        return;
    if (const std::optional<DatiQr> trovato = esistente(*dati)) {
        const QString righe = datiqr::differenze(*trovato, *dati);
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
