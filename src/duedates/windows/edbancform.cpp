#include "duedates/windows/edbancform.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "common/formatoitaliano.h"
#include "db/dberror.h"
#include "db/query.h"
#include "db/transaction.h"
#include "duedates/core/datamodulescadpagf.h"
#include "framework/core/azioneprotetta.h"
#include "framework/windows/iconafinestra.h"
#include "session/core/messageservice.h"
#include "session/core/tabxform.h"

namespace {

constexpr Qt::Key kTastiPreset[] = {Qt::Key_F1, Qt::Key_F2, Qt::Key_F3, Qt::Key_F6, Qt::Key_F7};
const char* const kEtichettePreset[] = {"F1:", "F2:", "F3:", "F6:", "F7:"};

QString testo(const db::Field& campo)
{
    return campo.isNull() ? QString() : campo.asString();
}

QTableWidgetItem* cella(const QString& valore, bool numero = false)
{
    auto* item = new QTableWidgetItem(valore);
    if (numero)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

} // namespace

TEdBancForm::TEdBancForm(QWidget* owner, TDataModuleScadPagF& scadenze, int sessione, int tipo)
    : QDialog(owner)
    , GrigliaScadenze(new QTableWidget(0, NumeroColonne, this))
    , GrigliaTotali(new QTableWidget(0, 3, this))
    , CheckNascondiEmesse(new QCheckBox(QStringLiteral("Nascondi scadenze già emesse"), this))
    , LabelRiga(new QLabel(this))
    , BtnAiuto(new QPushButton(QStringLiteral("?"), this))
    , BtnOk(new QPushButton(QStringLiteral("Ok"), this))
    , BtnCancel(new QPushButton(QStringLiteral("Cancel"), this))
    , scadenze_(scadenze)
    , sessione_(sessione)
    , tipo_(tipo)
{
    setWindowTitle(QStringLiteral("Edita banche") + scadenze.sessione().captionSuffix());
    impostaIconaGrafica(this, QStringLiteral("SCADPAG.ICO"));
    resize(1100, 700);
    const std::pair<const char*, int> colonne[] = {
        {"Data Doc.", 80},  {"Numero Doc.", 80}, {tipo == 1 ? "Cod. For." : "Cod. Cli.", 80}, {"Ragione Sociale", 200},
        {"Rata", 35},       {"Vs. Banca", 65},   {"Ns. Banca", 65}, {"Pagamento", 200}, {"Importo", 120},
        {"CODICEINTERNO", 0}, {"DESCRIZIONEBANCA", 0}, {"TIPO_PAGAMENTO", 0}};
    for (int c = 0; c < NumeroColonne; ++c) {
        GrigliaScadenze->setHorizontalHeaderItem(c, new QTableWidgetItem(QString::fromUtf8(colonne[c].first)));
        GrigliaScadenze->setColumnWidth(c, colonne[c].second);
    }
    for (int c : {CChiave, CDescrizioneBanca, CTipoPagamento})
        GrigliaScadenze->setColumnHidden(c, true);
    GrigliaTotali->setHorizontalHeaderLabels({QStringLiteral("Ns. Banca"), QStringLiteral("Descrizione"), QStringLiteral("Tot. Importo")});
    GrigliaTotali->setColumnWidth(0, 65);
    GrigliaTotali->setColumnWidth(1, 300);
    GrigliaTotali->setColumnWidth(2, 150);
    for (QTableWidget* griglia : {GrigliaScadenze, GrigliaTotali}) {
        griglia->setEditTriggers(QAbstractItemView::NoEditTriggers);
        griglia->setSelectionBehavior(QAbstractItemView::SelectRows);
        griglia->verticalHeader()->hide();
    }
    GrigliaScadenze->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    auto* presets = new QGridLayout;
    for (size_t i = 0; i < LabelPreset.size(); ++i) {
        LabelPreset[i] = new QLabel(this);
        presets->addWidget(LabelPreset[i], static_cast<int>(i / 3), static_cast<int>(i % 3));
    }
    presets->addWidget(BtnAiuto, 0, 3);
    auto* spiegazione = new QLabel(QStringLiteral("F4 su Vs.Ban.: Mostra dett. banca\r\nF4 su Ns.Ban.: Ricerca banche\r\nF5 su "
                                                  "Ns.Ban.: Ins. manuale"),
                                   this);
    presets->addWidget(spiegazione, 0, 4, 2, 1);
    layout->addLayout(presets);
    layout->addWidget(CheckNascondiEmesse);
    layout->addWidget(LabelRiga);
    layout->addWidget(new QLabel(QStringLiteral("Elenco scadenze:"), this));
    layout->addWidget(GrigliaScadenze, 3);
    layout->addWidget(new QLabel(QStringLiteral("Totali per banca:"), this));
    layout->addWidget(GrigliaTotali, 1);
    auto* pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(BtnOk);
    pulsanti->addWidget(BtnCancel);
    layout->addLayout(pulsanti);

    connect(BtnAiuto, &QPushButton::clicked, this, [this] {
        scadenze_.sessione().messages().information(
            QStringLiteral("Funzionamento utilità F1, F2, F3, F6, F7 per inserimento rapido Ns. banca\r\rLa procedura "
                           "associa in automatico a F1, F2, F3, F6, F7 le prime cinque banche in ordine di ID che risultano "
                           "con i flag settati:\r- Ns banca\r- Emissione Riba"));
    });
    connect(CheckNascondiEmesse, &QCheckBox::toggled, this, protetta(this, &TEdBancForm::AggiornaAnteprima));
    connect(GrigliaScadenze, &QTableWidget::currentCellChanged, this, [this] { mostraRiga(); });
    connect(BtnOk, &QPushButton::clicked, this, protetta(this, &TEdBancForm::ok));
    connect(BtnCancel, &QPushButton::clicked, this, &TEdBancForm::reject);
    caricaPreset();
    AggiornaAnteprima();
}

void TEdBancForm::caricaPreset()
{
    auto transaction = db::Transaction::startReadOnly(scadenze_.sessione().IBDatabase1());
    db::Query query(*transaction, QStringLiteral("SELECT FIRST 5 CODICE, DESCRIZIONE FROM BANCHE WHERE NSBANCA = 1 AND "
                                                 "EMISSIONERIBA = 1 ORDER BY CODICE"));
    query.execute();
    size_t i = 0;
    while (query.next() && i < preset_.size()) {
        preset_[i] = query.field(0).asString();
        LabelPreset[i]->setText(QString::fromLatin1(kEtichettePreset[i]) + QLatin1Char(' ') + testo(query.field(1)));
        ++i;
    }
    for (size_t j = 0; j < LabelPreset.size(); ++j)
        LabelPreset[j]->setVisible(j < i);
}

void TEdBancForm::AggiornaAnteprima()
{
    const int rigaPrima = GrigliaScadenze->currentRow();
    db::Transaction& transazione = scadenze_.sessione().IBTransaction1();
    transazione.ensureStarted();
    const QString soggetti = tipo_ == 1 ? QStringLiteral("FORNITO") : QStringLiteral("CLIENTI");
    QString filtro = QStringLiteral(" WHERE A.CODICESESSIONE = :S AND COALESCE(A.CODICEINTRAGGRUPP, 0) <= 0");
    if (CheckNascondiEmesse->isChecked())
        filtro += QStringLiteral(" AND COALESCE(A.EMESSARICHIESTAPAGAMENTO, 0) <> 1");
    // the rows as this visit has changed them: read in the same transaction
    db::Query righe(transazione,
                    QStringLiteral("SELECT A.DATADOCUMENTO, A.NUMERODOCUMENTO, A.CODICEPERSONA, S.RAGSOC, A.NUMERORATA, "
                                   "A.CODICEBANCAAPPOGGIO, A.CODICENSBANCA, P.DESCRIZIONE AS PAGAMENTO, A.IMPORTORATA, "
                                   "A.CODICEINTERNO, A.DESCRIZIONEBANCA, T.DESCRIZIONE AS TIPO_PAGAMENTO FROM EDITASCA A "
                                   "LEFT JOIN %1 S ON S.CODICE = A.CODICEPERSONA LEFT JOIN PAGAMENT P ON P.CODICE = "
                                   "A.CODICEPAGAMENTO LEFT JOIN TIPIPAG T ON T.CODICE = A.TIPOPAGAMENTO")
                            .arg(soggetti) +
                        filtro + QStringLiteral(" ORDER BY A.NRIGA"));
    righe.setParam(QStringLiteral("S"), int64_t(sessione_));
    righe.execute();
    GrigliaScadenze->setRowCount(0);
    while (righe.next()) {
        const int r = GrigliaScadenze->rowCount();
        GrigliaScadenze->insertRow(r);
        GrigliaScadenze->setItem(r, CData, cella(formato_italiano::data(righe.field(0).asDate())));
        for (int c : {CNumero, CPersona, CRagSoc, CRata, CVsBanca, CNsBanca, CPagamento, CChiave, CDescrizioneBanca,
                      CTipoPagamento})
            GrigliaScadenze->setItem(r, c, cella(testo(righe.field(c)), c == CRata || c == CVsBanca || c == CNsBanca));
        GrigliaScadenze->setItem(r, CImporto, cella(formato_italiano::importo(righe.field(CImporto).asDouble(), 2), true));
    }
    db::Query totali(transazione, QStringLiteral("SELECT A.CODICENSBANCA, B.DESCRIZIONE, SUM(A.IMPORTORATA) TOT_IMPORTO "
                                                 "FROM EDITASCA A JOIN BANCHE B ON B.CODICE = A.CODICENSBANCA") +
                                      filtro + QStringLiteral(" GROUP BY A.CODICENSBANCA, B.DESCRIZIONE ORDER BY 1, 2"));
    totali.setParam(QStringLiteral("S"), int64_t(sessione_));
    totali.execute();
    GrigliaTotali->setRowCount(0);
    while (totali.next()) {
        const int r = GrigliaTotali->rowCount();
        GrigliaTotali->insertRow(r);
        GrigliaTotali->setItem(r, 0, cella(totali.field(0).asString(), true));
        GrigliaTotali->setItem(r, 1, cella(testo(totali.field(1))));
        GrigliaTotali->setItem(r, 2, cella(formato_italiano::importo(totali.field(2).asDouble(), 2), true));
    }
    if (GrigliaScadenze->rowCount() > 0)
        GrigliaScadenze->setCurrentCell(std::clamp(rigaPrima, 0, GrigliaScadenze->rowCount() - 1),
                                        std::max(0, GrigliaScadenze->currentColumn()));
    mostraRiga();
}

void TEdBancForm::mostraRiga()
{
    const int r = GrigliaScadenze->currentRow();
    if (r < 0) {
        LabelRiga->clear();
        return;
    }
    LabelRiga->setText(GrigliaScadenze->item(r, CRagSoc)->text() + QStringLiteral(" - ") +
                       GrigliaScadenze->item(r, CPagamento)->text() + QStringLiteral(" - ") +
                       GrigliaScadenze->item(r, CTipoPagamento)->text());
}

int TEdBancForm::chiaveCorrente() const
{
    const int r = GrigliaScadenze->currentRow();
    return r < 0 ? 0 : GrigliaScadenze->item(r, CChiave)->text().toInt();
}

bool TEdBancForm::eventFilter(QObject* oggetto, QEvent* evento)
{
    // the keys act when released, as the operator lifts the finger
    if (oggetto == GrigliaScadenze && evento->type() == QEvent::KeyRelease) {
        eseguiProtetto(scadenze_.sessione().messages(), [&] { tasto(static_cast<QKeyEvent*>(evento)->key()); });
        return false;
    }
    return QDialog::eventFilter(oggetto, evento);
}

void TEdBancForm::tasto(int tasto)
{
    if (GrigliaScadenze->rowCount() == 0 || GrigliaScadenze->currentRow() < 0)
        return;
    MessageService& messages = scadenze_.sessione().messages();
    const int r = GrigliaScadenze->currentRow();
    for (size_t i = 0; i < std::size(kTastiPreset); ++i)
        if (tasto == kTastiPreset[i]) {
            if (!preset_[i].isEmpty())
                AssegnaBanca(chiaveCorrente(), preset_[i]);
            return;
        }
    if (tasto == Qt::Key_F4) {
        if (GrigliaScadenze->currentColumn() == CVsBanca) {
            messages.information(GrigliaScadenze->item(r, CDescrizioneBanca)->text());
        } else if (GrigliaScadenze->currentColumn() == CNsBanca) {
            const QString scelta = scadenze_.RicercaBanca(GrigliaScadenze->item(r, CNsBanca)->text());
            if (!scelta.isEmpty())
                AssegnaBanca(chiaveCorrente(), scelta);
        }
        return;
    }
    if (tasto != Qt::Key_F5)
        return;
    QString valore = GrigliaScadenze->item(r, CNsBanca)->text();
    for (;;) {
        const std::optional<QString> risposta =
            messages.inputBox(QStringLiteral("Modifica ns. banca"), QStringLiteral("Inserisci il codice"), valore);
        if (!risposta)
            return;
        valore = risposta->trimmed();
        if (valore.isEmpty()) {
            AssegnaBanca(chiaveCorrente(), {});
            return;
        }
        bool numero = false;
        const int codice = valore.toInt(&numero);
        if (!numero) {
            messages.warning(QStringLiteral("Inserire un codice valido"));
            continue;
        }
        TBanca banca;
        if (!scadenze_.DecodificaBanca(codice, banca)) {
            messages.warning(QStringLiteral("Il codice inserito non corrisponde a nessuna banca"));
            continue;
        }
        AssegnaBanca(chiaveCorrente(), QString::number(codice));
        return;
    }
}

void TEdBancForm::AssegnaBanca(int chiave, const QString& codice)
{
    db::Transaction& transazione = scadenze_.sessione().IBTransaction1();
    try {
        transazione.ensureStarted();
        db::Query::exec(transazione,
                        QStringLiteral("UPDATE EDITASCA SET CODICENSBANCA = :B WHERE CODICESESSIONE = :S AND CODICEINTERNO = :K"),
                        {{QStringLiteral("B"), codice.isEmpty() ? db::nullValue() : db::ParamValue(int64_t(codice.toLongLong()))},
                         {QStringLiteral("S"), int64_t(sessione_)},
                         {QStringLiteral("K"), int64_t(chiave)}});
        modificato_ = true;
    } catch (const db::DbError&) {
        scadenze_.sessione().messages().error(QStringLiteral("Errore interno durante la modifica"));
    }
    AggiornaAnteprima();
}

void TEdBancForm::ok()
{
    if (!modificato_) {
        scadenze_.sessione().messages().warning(QStringLiteral("Nessuna modifica da salvare"));
        return;
    }
    db::Transaction& transazione = scadenze_.sessione().IBTransaction1();
    if (transazione.isActive())
        transazione.commitRetaining();
    accept();
}

void TEdBancForm::reject()
{
    db::Transaction& transazione = scadenze_.sessione().IBTransaction1();
    if (transazione.isActive())
        eseguiProtetto(scadenze_.sessione().messages(), [&] { transazione.rollbackRetaining(); });
    QDialog::reject();
}
