#include "accounting/windows/ritenutedialoghi.h"

#include <QFormLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "accounting/windows/campocodicedescritto.h"
#include "accounting/core/datamodulecontabf.h"
#include "accounting/core/ritenuteacconto.h"
#include "common/letturacampi.h"
#include "db/dberror.h"
#include "db/query.h"
#include "db/transaction.h"
#include "framework/core/azioneprotetta.h"
#include "framework/windows/kzrgrid.h"
#include "framework/windows/modellogriglia.h"
#include "framework/windows/rigapulsanti.h"
#include "session/core/messageservice.h"
#include "session/core/tabxform.h"
#include "session/windows/editdata.h"

TFattRaInsForm::TFattRaInsForm(QWidget* owner, TDataModuleContabF& contabilita)
    : QDialog(owner)
    , EditDataFattura(new TEditData(this))
    , EditNumeroFattura(new QLineEdit(this))
    , EditRata(new QLineEdit(QStringLiteral("1"), this))
    , BtnOk(new QPushButton(QStringLiteral("Ok"), this))
    , BtnCancel(new QPushButton(QStringLiteral("Cancel"), this))
    , contabilita_(contabilita)
{
    TTabXForm& sessione = contabilita.sessione();
    setWindowTitle(QStringLiteral("Inserimento nuova fattura con ritenuta d'acconto"));
    Fornitore = new TCampoCodiceDescritto(
        sessione.messages(), QStringLiteral("Cod. &Fornitore"), 1,
        [&sessione](const QString& codice) -> QStringList {
            auto lettura = db::Transaction::startReadOnly(sessione.IBDatabase1());
            const QVariant nome = db::Query::selectValue(*lettura, QStringLiteral("SELECT RAGSOC FROM FORNITO WHERE CODICE = :C"),
                                                         {{QStringLiteral("C"), codice}});
            return nome.isValid() ? QStringList{nome.toString()} : QStringList{};
        },
        [&contabilita](const QString& attuale) { return contabilita.RicercaFornitore(attuale); }, this);
    Fornitore->Edit->setMaxLength(10);
    EditNumeroFattura->setMaxLength(20);
    EditDataFattura->setPlaceholderText(QStringLiteral("gg/mm/aaaa"));
    auto* campi = new QFormLayout;
    campi->addRow(QStringLiteral("Data fattura:"), EditDataFattura);
    campi->addRow(QStringLiteral("Numero fattura:"), EditNumeroFattura);
    campi->addRow(QStringLiteral("Rata:"), EditRata);
    campi->addRow(Fornitore);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(campi);
    layout->addLayout(rigaPulsanti({BtnOk, BtnCancel}));
    connect(BtnOk, &QPushButton::clicked, this, protetta(this, &TFattRaInsForm::ok));
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFattRaInsForm::ok()
{
    MessageService& messaggi = contabilita_.sessione().messages();
    auto rifiuta = [&](const QString& testo, QWidget* campo) {
        messaggi.warning(testo);
        campo->setFocus();
    };
    const QString testoData = EditDataFattura->text().trimmed();
    if (testoData.isEmpty())
        return rifiuta(QStringLiteral("E' necessario impostare una data fattura"), EditDataFattura);
    const std::optional<QDate> data = leggiData(testoData);
    if (!data)
        return rifiuta(QStringLiteral("E' necessario impostare una data fattura valida"), EditDataFattura);
    const QString numero = EditNumeroFattura->text().trimmed();
    if (numero.isEmpty())
        return rifiuta(QStringLiteral("E' necessario impostare un numero fattura"), EditNumeroFattura);
    const QString testoRata = EditRata->text().trimmed();
    if (testoRata.isEmpty())
        return rifiuta(QStringLiteral("E' necessario impostare una rata"), EditRata);
    bool intera = false;
    const int rata = testoRata.toInt(&intera);
    if (!intera)
        return rifiuta(QStringLiteral("E' necessario impostare una rata valida"), EditRata);
    const QString fornitore = Fornitore->codice();
    TTabXForm& sessione = contabilita_.sessione();
    TRitenuteAcconto ritenute(contabilita_);
    const std::optional<bool> conRitenuta = fornitore.isEmpty() ? std::nullopt : ritenute.FornitoreConRitenuta(fornitore);
    if (!conRitenuta)
        return rifiuta(QStringLiteral("Attenzione: il fornitore inserito non è codificato"), Fornitore->Edit);
    if (!*conRitenuta &&
        !messaggi.askYesNo(QStringLiteral("Attenzione: il fornitore selezionato non ha ritenuta d'acconto. Continuare comunque?")))
        return;
    auto lettura = db::Transaction::startReadOnly(sessione.IBDatabase1());
    const TRitenuteAcconto::Percentuali percentuali = ritenute.PercentualiDelFornitore(fornitore).value_or(TRitenuteAcconto::Percentuali{});
    if (db::Query::selectValue(*lettura, QStringLiteral("SELECT COUNT(*) FROM FATTRA WHERE DATAFATTURA = :D AND NUMEROFATTURA = :N "
                                                        "AND RATA = :R"),
                               {{QStringLiteral("D"), *data}, {QStringLiteral("N"), numero}, {QStringLiteral("R"), int64_t(rata)}})
            .toInt() > 0)
        return rifiuta(QStringLiteral("Attenzione: esiste già una ritenuta d'acconto con questi riferimenti"), EditNumeroFattura);
    db::Transaction& transazione = sessione.IBTransaction1();
    try {
        transazione.ensureStarted();
        const int32_t id = static_cast<int32_t>(
            db::Query::selectValue(transazione, QStringLiteral("SELECT GEN_ID(IDFATTRACOUNTER, 1) FROM RDB$DATABASE")).toLongLong());
        db::Query::exec(transazione, QStringLiteral("INSERT INTO FATTRA (ID, DATAFATTURA, NUMEROFATTURA, RATA, FORNITORE, "
                                                    "PERCDAASSARITENUTA, PERCRITENUTA, PERCENSARCO) VALUES (:ID, :D, :N, :R, :F, :P1, :P2, :P3)"),
                        {{QStringLiteral("ID"), int64_t(id)},
                         {QStringLiteral("D"), *data},
                         {QStringLiteral("N"), numero},
                         {QStringLiteral("R"), int64_t(rata)},
                         {QStringLiteral("F"), fornitore},
                         {QStringLiteral("P1"), percentuali.daAssoggettare},
                         {QStringLiteral("P2"), percentuali.ritenuta},
                         {QStringLiteral("P3"), percentuali.enasarco}});
        transazione.commitRetaining();
        id_ = id;
    } catch (const db::DbError& errore) {
        if (transazione.isActive())
            transazione.rollbackRetaining();
        messaggi.error(QStringLiteral("Errore interno durante l'inserimento della nuova ritenuta d'acconto:\r") + errore.message());
        return;
    }
    accept();
}

TConfGiroRitAccForm::TConfGiroRitAccForm(QWidget* owner, TDataModuleContabF& contabilita, const QDate& dataGiro)
    : QDialog(owner)
    , EditData(new TEditData(this))
    , BtnOk(new QPushButton(QStringLiteral("Ok"), this))
    , BtnCancel(new QPushButton(QStringLiteral("Cancel"), this))
    , contabilita_(contabilita)
{
    setWindowTitle(QStringLiteral("Conferma"));
    if (dataGiro.isValid())
        EditData->setText(dataGiro.toString(QStringLiteral("dd/MM/yyyy")));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Effettuo la registrazione di giro all'erario conto ritenute?"), this));
    auto* campi = new QFormLayout;
    campi->addRow(QStringLiteral("Data versamento ritenuta:"), EditData);
    layout->addLayout(campi);
    layout->addLayout(rigaPulsanti({BtnOk, BtnCancel}));
    connect(BtnOk, &QPushButton::clicked, this, protetta(this, &TConfGiroRitAccForm::ok));
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TConfGiroRitAccForm::ok()
{
    MessageService& messaggi = contabilita_.sessione().messages();
    const QString testo = EditData->text().trimmed();
    if (testo.isEmpty()) {
        messaggi.warning(QStringLiteral("E' necessario indicare la data"));
        return;
    }
    const std::optional<QDate> data = leggiData(testo);
    if (!data) {
        messaggi.warning(QStringLiteral("E' necessario indicare una data valida"));
        return;
    }
    data_ = *data;
    accept();
}

TRapportoGiroForm::TRapportoGiroForm(QWidget* owner, const QString& titolo, const QStringList& righe)
    : QDialog(owner)
    , LabelTitolo(new QLabel(titolo, this))
    , MemoRighe(new QPlainTextEdit(this))
{
    setWindowTitle(QStringLiteral("Verifica dati"));
    MemoRighe->setReadOnly(true);
    MemoRighe->setPlainText(righe.join(u'\n'));
    auto* chiudi = new QPushButton(QStringLiteral("Chiudi"), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LabelTitolo);
    layout->addWidget(MemoRighe, 1);
    layout->addLayout(rigaPulsanti({chiudi}));
    connect(chiudi, &QPushButton::clicked, this, &QDialog::accept);
    resize(640, 400);
}

TLisFtRAForm::TLisFtRAForm(QWidget* owner, const QString& fornitore, TDataModuleContabF& contabilita)
    : QDialog(owner)
    , Griglia(new TKZRGrid(this))
    , BtnOk(new QPushButton(QStringLiteral("Ok"), this))
    , BtnCancel(new QPushButton(QStringLiteral("Cancel"), this))
    , contabilita_(contabilita)
{
    TTabXForm& sessione = contabilita.sessione();
    setWindowTitle(QStringLiteral("Lista fatture cont ritenute d'acconto") + sessione.captionSuffix());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Selezionare la fattura da riportare nella registrazione:"), this));
    layout->addWidget(Griglia, 1);
    layout->addWidget(new QLabel(QStringLiteral("Lista delle fatture presenti nello scadenzario Fatture con Ritenuta D'Acconto che non "
                                                "hanno\r\nun movimento di pagamento registrato in contabilità."),
                                 this));
    layout->addLayout(rigaPulsanti({BtnOk, BtnCancel}));
    resize(900, 420);
    QStringList colonne;
    for (const QString& colonna : TFattRa::colonne())
        colonne << (colonna == QLatin1String("IMPORTODAPAGARE")
                        ? QStringLiteral("(COALESCE(A.TOTALEFATTURA, 0) - COALESCE(A.IMPORTORITENUTA, 0) - COALESCE(A.IMPORTOENASARCO, 0)) "
                                         "AS IMPORTODAPAGARE")
                        : QStringLiteral("A.") + colonna);
    Griglia->PerSessione(sessione, 519, 59);
    Griglia->NomeTabella = QStringLiteral("FATTRA");
    Griglia->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Griglia->OrdinePredefinito = QStringLiteral("DATAFATTURA, NUMEROFATTURA");
    Griglia->SQLIniziale = QStringList{QStringLiteral("SELECT ") + colonne.join(QStringLiteral(", ")) +
                                       QStringLiteral(" FROM FATTRA A WHERE A.FORNITORE = :F AND NOT EXISTS (SELECT 1 FROM PNOTA P "
                                                      "INNER JOIN CAUSALI C ON P.CAUSALE = C.CODICE WHERE C.TIPOMOVIMENTO = 1 AND "
                                                      "P.CODICEFORNITORE = A.FORNITORE AND P.DATADOCUMENTO = A.DATAFATTURA AND "
                                                      "P.NDOCUMENTO = A.NUMEROFATTURA)")};
    Griglia->ParametriIniziali = {{QStringLiteral("F"), fornitore}};
    for (const QString& colonna : TFattRa::colonneImporti())
        Griglia->modello().impostaDecimali(colonna, 2);
    Griglia->SorgenteDati(sessione.IBTransaction1());
    Griglia->Apri();
    connect(BtnOk, &QPushButton::clicked, this, protetta(this, &TLisFtRAForm::ok));
    connect(Griglia, &QTableView::doubleClicked, this, protetta(this, &TLisFtRAForm::ok));
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TLisFtRAForm::~TLisFtRAForm()
{
    Griglia->Chiudi();
}

bool TLisFtRAForm::haRighe() const
{
    return Griglia->aperto() && Griglia->modello().rowCount() > 0;
}

void TLisFtRAForm::ok()
{
    if (!haRighe())
        return;
    id_ = Griglia->valoreCorrente(QStringLiteral("ID")).toInt();
    dataFattura_ = Griglia->valoreCorrente(QStringLiteral("DATAFATTURA")).toDate();
    numeroFattura_ = Griglia->valoreCorrente(QStringLiteral("NUMEROFATTURA")).toString();
    importoDaPagare_ = Griglia->valoreCorrente(QStringLiteral("IMPORTODAPAGARE")).toDouble();
    dataPagamento_ = Griglia->valoreCorrente(QStringLiteral("DATAPAGAMENTO")).toDate();
    accept();
}
