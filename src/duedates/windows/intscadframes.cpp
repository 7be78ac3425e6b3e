#include "duedates/windows/intscadframes.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "common/formatoitaliano.h"
#include "common/letturacampi.h"
#include "common/sqltext.h"
#include "db/dberror.h"
#include "db/query.h"
#include "db/transaction.h"
#include "duedates/core/datamodulescadpagf.h"
#include "session/windows/editdata.h"
#include "session/core/messageservice.h"
#include "session/core/tabxform.h"
#include "session/core/verifiche.h"

namespace {

QPushButton* pulsante(QWidget* padre, QLayout* layout, const QString& testo)
{
    auto* p = new QPushButton(testo, padre);
    layout->addWidget(p);
    return p;
}

QButtonGroup* gruppoRadio(QWidget* padre, QBoxLayout* layout, const QString& titolo,
                          std::initializer_list<std::pair<int, const char*>> voci)
{
    auto* riquadro = new QGroupBox(titolo, padre);
    auto* interno = new QVBoxLayout(riquadro);
    auto* gruppo = new QButtonGroup(padre);
    for (const auto& [id, testo] : voci) {
        auto* radio = new QRadioButton(QString::fromUtf8(testo), riquadro);
        gruppo->addButton(radio, id);
        interno->addWidget(radio);
    }
    layout->addWidget(riquadro);
    return gruppo;
}

QString testo(const db::Field& campo)
{
    return campo.isNull() ? QString() : campo.asString();
}

QString dataTesto(const QDate& data)
{
    return formato_italiano::data(data);
}

// A date field: empty is no date, anything else must be one.
bool leggiDataCampo(const TEditData* campo, QDate& data)
{
    const QString valore = campo->text().trimmed();
    if (valore.isEmpty()) {
        data = QDate();
        return true;
    }
    const std::optional<QDate> letta = campo->data();
    if (!letta)
        return false;
    data = *letta;
    return true;
}

bool interoValido(const QString& valore, std::optional<int>& risultato)
{
    if (valore.trimmed().isEmpty()) {
        risultato.reset();
        return true;
    }
    bool ok = false;
    const int n = valore.trimmed().toInt(&ok);
    if (!ok)
        return false;
    risultato = n;
    return true;
}

bool esiste(TDataModuleScadPagF& scadenze, const QString& sql, const db::ParamValue& valore)
{
    auto lettura = db::Transaction::startReadOnly(scadenze.sessione().IBDatabase1());
    return db::Query::selectValue(*lettura, sql, {{QStringLiteral("C"), valore}}).toLongLong() > 0;
}

void riempiTipiPagamento(QComboBox* combo, TDataModuleScadPagF& scadenze)
{
    combo->clear();
    combo->addItem(QString(), QVariant());
    auto lettura = db::Transaction::startReadOnly(scadenze.sessione().IBDatabase1());
    db::Query tipi(*lettura, QStringLiteral("SELECT CODICE, DESCRIZIONE FROM TIPIPAG ORDER BY DESCRIZIONE"));
    tipi.execute();
    while (tipi.next())
        combo->addItem(testo(tipi.field(1)), tipi.field(0).asInt());
}

void scegliTipoPagamento(QComboBox* combo, const std::optional<int>& codice)
{
    combo->setCurrentIndex(codice ? std::max(0, combo->findData(*codice)) : 0);
}

std::optional<int> tipoPagamentoScelto(const QComboBox* combo)
{
    const QVariant dato = combo->currentData();
    return dato.isValid() ? std::optional<int>(dato.toInt()) : std::nullopt;
}

} // namespace

// ---- query page buttons ------------------------------------------------------------

TIntScadEdit1Frame::TIntScadEdit1Frame(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    BtnNuovo = pulsante(this, layout, QStringLiteral("&Nuovo"));
    BtnElimina = pulsante(this, layout, QStringLiteral("&Elimina"));
    BtnEdit = pulsante(this, layout, QStringLiteral("Edit &X"));
    BtnAggiorna = pulsante(this, layout, QStringLiteral("Aggiorna"));
    BtnEditaScadenze = pulsante(this, layout, QStringLiteral("E&dita scadenze"));
    BtnStampa = pulsante(this, layout, QStringLiteral("&Stampa"));
    BtnStoricizza = pulsante(this, layout, QStringLiteral("Storici&zza"));
    BtnEsporta = pulsante(this, layout, QStringLiteral("Espor&ta"));
    BtnEsportaSdd = pulsante(this, layout, QStringLiteral("Esporta SDD"));
    BtnSegnalazMail = pulsante(this, layout, QStringLiteral("Segnalaz. &mail"));
    layout->addStretch();
    BtnChiudi = pulsante(this, layout, QStringLiteral("&Chiudi"));
}

// ---- criteria editor -----------------------------------------------------------------

TIntScadEdit2Frame::TIntScadEdit2Frame(int tipo, QWidget* parent)
    : QWidget(parent)
    , tipo_(tipo)
    , campi_(new QWidget(this))
{
    const bool fornitori = tipo == 1;
    EditTitolo = new QLineEdit(campi_);
    EditTitolo->setMaxLength(40);
    EditDataStampa = new TEditData(campi_);
    EditScadenzaInizio = new TEditData(campi_);
    EditScadenzaFine = new TEditData(campi_);
    EditDocumentoInizio = new TEditData(campi_);
    EditDocumentoFine = new TEditData(campi_);
    EditCliFor = new QLineEdit(campi_);
    LabelCliFor = new QLabel(campi_);
    EditBanca = new QLineEdit(campi_);
    EditPagamento = new QLineEdit(campi_);
    ComboTipoPagamento = new QComboBox(campi_);
    EditNsBanca = new QLineEdit(campi_);
    CheckNoteCreditoDetr = new QCheckBox(QStringLiteral("Note credito detr."), campi_);

    auto* griglia = new QGridLayout(campi_);
    griglia->setContentsMargins(0, 0, 0, 0);
    auto* form1 = new QFormLayout;
    form1->addRow(QStringLiteral("Titolo"), EditTitolo);
    form1->addRow(QStringLiteral("Data stampa"), EditDataStampa);
    form1->addRow(QStringLiteral("Data scadenza inizio"), EditScadenzaInizio);
    form1->addRow(QStringLiteral("Data scadenza fine"), EditScadenzaFine);
    form1->addRow(QStringLiteral("Data documento inizio"), EditDocumentoInizio);
    form1->addRow(QStringLiteral("Data documento fine"), EditDocumentoFine);
    auto* form2 = new QFormLayout;
    auto* soggetto = new QHBoxLayout;
    soggetto->addWidget(EditCliFor);
    soggetto->addWidget(LabelCliFor, 1);
    form2->addRow(fornitori ? QStringLiteral("Fornitore") : QStringLiteral("Cliente"), soggetto);
    form2->addRow(QStringLiteral("Banca"), EditBanca);
    form2->addRow(QStringLiteral("Pagamento"), EditPagamento);
    form2->addRow(QStringLiteral("Tipo pagamento"), ComboTipoPagamento);
    form2->addRow(QStringLiteral("Cod. Ns. Banca"), EditNsBanca);
    form2->addRow(CheckNoteCreditoDetr);
    griglia->addLayout(form1, 0, 0);
    griglia->addLayout(form2, 0, 1);
    auto* radio = new QHBoxLayout;
    GruppoTipoReport = gruppoRadio(campi_, radio, QStringLiteral("Tipo report"),
                                   {{1, "Standard"}, {2, "Con note"}, {3, "Totali"}, {4, "Bonifici"}});
    GruppoOrdinamento = gruppoRadio(campi_, radio, QStringLiteral("Ordinamento"),
                                    {{0, "Data Scad."}, {2, "Rag. Soc."}, {3, "Nr. Fatt."}});
    GruppoSelezione = gruppoRadio(campi_, radio, QStringLiteral("Selezione"),
                                  {{1, "Solo non emessa rich.pag."}, {2, "Solo non pagato"}, {3, "Solo non contabilizzato"}, {4, "Tutto"}});
    GruppoSelezione1 = gruppoRadio(campi_, radio, QStringLiteral("Documenti"),
                                   {{0, "Solo fatture"}, {1, "Solo note di credito"}, {2, "Fatture e note di credito"}});
    griglia->addLayout(radio, 1, 0, 1, 2);

    BtnMemorizza = new QPushButton(QStringLiteral("&Memorizza"), this);
    BtnAnnulla = new QPushButton(QStringLiteral("&Annulla"), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(campi_);
    auto* pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(BtnMemorizza);
    pulsanti->addWidget(BtnAnnulla);
    layout->addLayout(pulsanti);
    impostaModificabile(false);
}

void TIntScadEdit2Frame::caricaTipiPagamento(TDataModuleScadPagF& scadenze)
{
    riempiTipiPagamento(ComboTipoPagamento, scadenze);
}

void TIntScadEdit2Frame::svuota()
{
    for (QLineEdit* campo : campi_->findChildren<QLineEdit*>())
        campo->clear();
    LabelCliFor->clear();
    ComboTipoPagamento->setCurrentIndex(0);
    GruppoTipoReport->button(1)->setChecked(true);
    GruppoOrdinamento->button(0)->setChecked(true);
    GruppoSelezione->button(4)->setChecked(true);
    GruppoSelezione1->button(2)->setChecked(true);
    CheckNoteCreditoDetr->setChecked(false);
}

void TIntScadEdit2Frame::mostra(const InterrogazioneScadenze& q, TDataModuleScadPagF& scadenze)
{
    EditTitolo->setText(q.titolo);
    EditDataStampa->setText(dataTesto(q.dataStampa));
    EditScadenzaInizio->setText(dataTesto(q.scadenzaInizio));
    EditScadenzaFine->setText(dataTesto(q.scadenzaFine));
    EditDocumentoInizio->setText(dataTesto(q.documentoInizio));
    EditDocumentoFine->setText(dataTesto(q.documentoFine));
    EditCliFor->setText(q.codiceCliFor);
    LabelCliFor->clear();
    if (!q.codiceCliFor.isEmpty()) {
        auto lettura = db::Transaction::startReadOnly(scadenze.sessione().IBDatabase1());
        LabelCliFor->setText(db::Query::selectValue(*lettura,
                                                    QStringLiteral("SELECT RAGSOC FROM ") +
                                                        (tipo_ == 1 ? QStringLiteral("FORNITO") : QStringLiteral("CLIENTI")) +
                                                        QStringLiteral(" WHERE CODICE = :C"),
                                                    {{QStringLiteral("C"), q.codiceCliFor}})
                                 .toString());
    }
    EditBanca->setText(q.banca ? QString::number(*q.banca) : QString());
    EditPagamento->setText(q.pagamento ? QString::number(*q.pagamento) : QString());
    scegliTipoPagamento(ComboTipoPagamento, q.tipoPagamento);
    EditNsBanca->setText(q.nsBanca ? QString::number(*q.nsBanca) : QString());
    for (auto [gruppo, valore, predefinito] : {std::tuple{GruppoTipoReport, q.tipoReport, 1}, {GruppoOrdinamento, q.ordinamento, 0},
                                               {GruppoSelezione, q.selezione, 4}, {GruppoSelezione1, q.selezione1, 2}}) {
        QAbstractButton* scelto = gruppo->button(valore);
        (scelto ? scelto : gruppo->button(predefinito))->setChecked(true);
    }
    CheckNoteCreditoDetr->setChecked(q.noteCreditoDetr);
}

void TIntScadEdit2Frame::impostaModificabile(bool modificabile)
{
    campi_->setEnabled(modificabile);
    BtnMemorizza->setVisible(modificabile);
    BtnAnnulla->setVisible(modificabile);
}

std::optional<InterrogazioneScadenze> TIntScadEdit2Frame::leggi(int id, TDataModuleScadPagF& scadenze,
                                                                MessageService& messaggi) const
{
    InterrogazioneScadenze q;
    q.id = id;
    const std::pair<const TEditData*, QDate*> date[] = {{EditDataStampa, &q.dataStampa},
                                                        {EditScadenzaInizio, &q.scadenzaInizio},
                                                        {EditScadenzaFine, &q.scadenzaFine},
                                                        {EditDocumentoInizio, &q.documentoInizio},
                                                        {EditDocumentoFine, &q.documentoFine}};
    const char* const nomi[] = {"Data stampa", "Data scadenza inizio", "Data scadenza fine", "Data documento inizio",
                                "Data documento fine"};
    for (size_t i = 0; i < std::size(date); ++i) {
        if (!leggiDataCampo(date[i].first, *date[i].second)) {
            messaggi.warning(QStringLiteral("Attenzione: impostare una data valida per ") + QString::fromLatin1(nomi[i]));
            return std::nullopt;
        }
    }
    q.codiceCliFor = EditCliFor->text().trimmed();
    if (!q.codiceCliFor.isEmpty() &&
        !esiste(scadenze, QStringLiteral("SELECT COUNT(*) FROM ") + (tipo_ == 1 ? QStringLiteral("FORNITO") : QStringLiteral("CLIENTI")) +
                              QStringLiteral(" WHERE CODICE = :C"),
                q.codiceCliFor)) {
        messaggi.warning(tipo_ == 1 ? QStringLiteral("Attenzione: il fornitore impostato non esiste")
                                    : QStringLiteral("Attenzione: il cliente impostato non esiste"));
        return std::nullopt;
    }
    struct Codice {
        const QLineEdit* campo;
        std::optional<int>* valore;
        const char* nome;
        const char* tabella;
        const char* inesistente;
    };
    const Codice codici[] = {
        {EditBanca, &q.banca, "Banca", "BANCHE", "Attenzione: la banca impostata non esiste"},
        {EditPagamento, &q.pagamento, "Pagamento", "PAGAMENT", "Attenzione: il pagamento impostato non esiste"},
        {EditNsBanca, &q.nsBanca, "Cod. Ns. Banca", "BANCHE", "Attenzione: la ns. banca impostata non esiste"},
    };
    for (const Codice& codice : codici) {
        if (!interoValido(codice.campo->text(), *codice.valore)) {
            messaggi.warning(QStringLiteral("Attenzione: impostare un codice valido per ") + QString::fromLatin1(codice.nome));
            return std::nullopt;
        }
        if (*codice.valore && !esiste(scadenze, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CODICE = :C").arg(QString::fromLatin1(codice.tabella)),
                                      int64_t(**codice.valore))) {
            messaggi.warning(QString::fromUtf8(codice.inesistente));
            return std::nullopt;
        }
    }
    q.tipoPagamento = tipoPagamentoScelto(ComboTipoPagamento);
    q.titolo = EditTitolo->text().trimmed();
    if (q.titolo.isEmpty()) {
        messaggi.warning(QStringLiteral("Attenzione: specificare un titolo"));
        return std::nullopt;
    }
    q.tipoReport = GruppoTipoReport->checkedId();
    q.ordinamento = GruppoOrdinamento->checkedId();
    q.selezione = GruppoSelezione->checkedId();
    q.selezione1 = GruppoSelezione1->checkedId();
    q.noteCreditoDetr = CheckNoteCreditoDetr->isChecked();
    return q;
}

// ---- session page buttons ------------------------------------------------------------

TEditaScadEdit1Frame::TEditaScadEdit1Frame(int tipo, bool storico, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* riga1 = new QHBoxLayout;
    auto* riga2 = new QHBoxLayout;
    layout->addLayout(riga1);
    layout->addLayout(riga2);
    BtnEdit = pulsante(this, riga1, QStringLiteral("Edit &X"));
    BtnEditaBanche = pulsante(this, riga1, QStringLiteral("Edita banche"));
    BtnRaggruppa = pulsante(this, riga1, QStringLiteral("Raggr&uppa"));
    BtnRaggruppaTutto = pulsante(this, riga1, QStringLiteral("Ragruppa tutto"));
    BtnSegnaTuttoEmessa = pulsante(this, riga1, QStringLiteral("Segna tutto Em.&Rich."));
    BtnSegnaTuttoPagato = pulsante(this, riga1, QStringLiteral("S&egna tutto Pagato"));
    BtnContabilizzaTutto = pulsante(this, riga1, QStringLiteral("&Contab.tutto il pag."));
    BtnProponiNsBanca = pulsante(this, riga1, QStringLiteral("Proponi Ns. Banca"));
    riga1->addStretch();
    BtnChiudi = pulsante(this, riga1, QStringLiteral("&Chiudi"));
    BtnSegnaPagata = pulsante(this, riga2, QStringLiteral("Segna scad. pagata"));
    BtnSegnaInsoluto = pulsante(this, riga2, QStringLiteral("Segna Insoluto"));
    BtnContabilizzaInsoluto = pulsante(this, riga2, QStringLiteral("Contabilizza Insoluto"));
    BtnSegnaPagInsoluto = pulsante(this, riga2, QStringLiteral("Segna pag. insoluto"));
    BtnContabPagInsoluto = pulsante(this, riga2, QStringLiteral("Contab. pag. insoluto"));
    BtnContabilizzaDistinta = pulsante(this, riga2, QStringLiteral("Contabilizza Distinta"));
    BtnGiroEffetti = pulsante(this, riga2, QStringLiteral("Giro effetti a banca"));
    riga2->addStretch();
    LabelTotale = new QLabel(this);
    riga2->addWidget(LabelTotale);

    PanelStatiCorrenti = new QGroupBox(QStringLiteral("     STATI CORRENTI     "), this);
    auto* stati = new QFormLayout(PanelStatiCorrenti);
    LabelEmessa = new QLabel(PanelStatiCorrenti);
    LabelPagato = new QLabel(PanelStatiCorrenti);
    LabelContabilizzato = new QLabel(PanelStatiCorrenti);
    LabelGiro = new QLabel(PanelStatiCorrenti);
    stati->addRow(QStringLiteral("Emessa rich. pag.:"), LabelEmessa);
    stati->addRow(QStringLiteral("Pagato:"), LabelPagato);
    stati->addRow(QStringLiteral("Contabilizzato:"), LabelContabilizzato);
    stati->addRow(QStringLiteral("Giro eff. a banca:"), LabelGiro);
    layout->addWidget(PanelStatiCorrenti);
    PanelStatiCorrenti->setVisible(storico);

    if (tipo == 1) {
        for (QPushButton* solo : {BtnSegnaInsoluto, BtnContabilizzaInsoluto, BtnSegnaPagInsoluto, BtnContabPagInsoluto,
                                  BtnGiroEffetti})
            solo->hide();
    }
    BtnContabilizzaDistinta->setVisible(storico);
    if (storico) {
        for (QPushButton* p : {BtnEdit, BtnEditaBanche, BtnRaggruppa, BtnRaggruppaTutto, BtnSegnaPagata, BtnProponiNsBanca})
            p->setEnabled(false);
    }
}

void TEditaScadEdit1Frame::impostaTotale(qint64 righe)
{
    LabelTotale->setText(QStringLiteral("Tot. Scad.: ") + formato_italiano::importo(static_cast<double>(righe), 0));
}

// ---- single due-date editor -----------------------------------------------------------

TEditaScadEdit2Frame::TEditaScadEdit2Frame(int tipo, QWidget* parent)
    : QWidget(parent)
    , tipo_(tipo)
{
    const bool fornitori = tipo == 1;
    LabelCodice = new QLabel(this);
    BtnCliFor = new QPushButton(fornitori ? QStringLiteral("Cod. &Fornitore") : QStringLiteral("Cod. &Cliente"), this);
    BtnCliFor->setEnabled(false);
    LabelCliFor = new QLabel(this);
    LabelDocumento = new QLabel(this);
    LabelRata = new QLabel(this);
    LabelRaggruppamento = new QLabel(this);
    LabelStato = new QLabel(this);
    LabelContabilizzazioni = new QLabel(this);
    EditDataScadenza = new TEditData(this);
    EditTotaleRate = new QLineEdit(this);
    EditImportoRata = new QLineEdit(this);
    EditImportoDocumento = new QLineEdit(this);
    ComboTipoDoc = new QComboBox(this);
    ComboTipoDoc->addItems({QStringLiteral("Fattura"), QStringLiteral("Nota di credito")});
    CheckEmessa = new QCheckBox(QStringLiteral("Emessa rich. pag."), this);
    BtnBanca = new QPushButton(QStringLiteral("Banca"), this);
    EditBanca = new QLineEdit(this);
    EditDescrizioneBanca = new QLineEdit(this);
    EditAbi = new QLineEdit(this);
    EditCab = new QLineEdit(this);
    EditCin = new QLineEdit(this);
    EditContoCorrente = new QLineEdit(this);
    BtnIban = new QPushButton(QStringLiteral("IBAN"), this);
    EditIban = new QLineEdit(this);
    EditPagamento = new QLineEdit(this);
    LabelPagamento = new QLabel(this);
    ComboTipoPagamento = new QComboBox(this);
    EditNsBanca = new QLineEdit(this);
    LabelNsBanca = new QLabel(this);
    EditNote = new QLineEdit(this);
    CheckRaggruppato = new QCheckBox(QStringLiteral("Raggruppato"), this);
    LabelAlternativo = new QLabel(QStringLiteral("CLI. SCAD. ALT.:"), this);
    EditAlternativo = new QLineEdit(this);
    EditIdContabilizzato = new QLineEdit(this);
    EditIdContabilizzatoIns = new QLineEdit(this);
    EditIdContabilizzatoPagIns = new QLineEdit(this);
    BtnMemorizza = new QPushButton(QStringLiteral("&Memorizza"), this);
    BtnAnnulla = new QPushButton(QStringLiteral("&Annulla"), this);

    auto* layout = new QGridLayout(this);
    auto* sinistra = new QFormLayout;
    sinistra->addRow(QStringLiteral("Codice"), LabelCodice);
    auto* soggetto = new QHBoxLayout;
    soggetto->addWidget(BtnCliFor);
    soggetto->addWidget(LabelCliFor, 1);
    sinistra->addRow(soggetto);
    sinistra->addRow(QStringLiteral("Documento"), LabelDocumento);
    sinistra->addRow(QStringLiteral("N. rata"), LabelRata);
    sinistra->addRow(QStringLiteral("Cod. Scad. Ragg."), LabelRaggruppamento);
    sinistra->addRow(QStringLiteral("Stato"), LabelStato);
    sinistra->addRow(LabelContabilizzazioni);
    sinistra->addRow(QStringLiteral("Data scadenza"), EditDataScadenza);
    sinistra->addRow(QStringLiteral("Tot.rate"), EditTotaleRate);
    sinistra->addRow(QStringLiteral("Importo rata"), EditImportoRata);
    sinistra->addRow(QStringLiteral("Importo doc."), EditImportoDocumento);
    sinistra->addRow(QStringLiteral("Tipo doc."), ComboTipoDoc);
    sinistra->addRow(CheckEmessa);
    auto* destra = new QFormLayout;
    auto* banca = new QHBoxLayout;
    banca->addWidget(EditBanca);
    banca->addWidget(EditDescrizioneBanca, 1);
    destra->addRow(BtnBanca, banca);
    destra->addRow(QStringLiteral("ABI"), EditAbi);
    destra->addRow(QStringLiteral("CAB"), EditCab);
    destra->addRow(QStringLiteral("CIN"), EditCin);
    destra->addRow(QStringLiteral("c/c"), EditContoCorrente);
    destra->addRow(BtnIban, EditIban);
    auto* pagamento = new QHBoxLayout;
    pagamento->addWidget(EditPagamento);
    pagamento->addWidget(LabelPagamento, 1);
    destra->addRow(QStringLiteral("Pagamento"), pagamento);
    destra->addRow(QStringLiteral("Tipo pagamento"), ComboTipoPagamento);
    auto* nsBanca = new QHBoxLayout;
    nsBanca->addWidget(EditNsBanca);
    nsBanca->addWidget(LabelNsBanca, 1);
    destra->addRow(QStringLiteral("Ns. Banca"), nsBanca);
    destra->addRow(QStringLiteral("Note"), EditNote);
    destra->addRow(CheckRaggruppato);
    destra->addRow(LabelAlternativo, EditAlternativo);
    destra->addRow(QStringLiteral("ID reg. contabilizzazione"), EditIdContabilizzato);
    destra->addRow(QStringLiteral("ID reg. insoluto"), EditIdContabilizzatoIns);
    destra->addRow(QStringLiteral("ID reg. pag. insoluto"), EditIdContabilizzatoPagIns);
    layout->addLayout(sinistra, 0, 0);
    layout->addLayout(destra, 0, 1);
    auto* pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(BtnMemorizza);
    pulsanti->addWidget(BtnAnnulla);
    layout->addLayout(pulsanti, 1, 0, 1, 2);
}

void TEditaScadEdit2Frame::caricaTipiPagamento(TDataModuleScadPagF& scadenze)
{
    riempiTipiPagamento(ComboTipoPagamento, scadenze);
}

bool TEditaScadEdit2Frame::carica(TDataModuleScadPagF& scadenze, int sessione, int32_t chiave, bool alternativoAbilitato)
{
    const bool fornitori = tipo_ == 1;
    auto lettura = db::Transaction::startReadOnly(scadenze.sessione().IBDatabase1());
    db::Query riga(*lettura, QStringLiteral("SELECT A.*, B.RAGSOC, B.INDIRIZZO, B.CITTA FROM EDITASCA A LEFT JOIN ") +
                                 (fornitori ? QStringLiteral("FORNITO") : QStringLiteral("CLIENTI")) +
                                 QStringLiteral(" B ON B.CODICE = A.CODICEPERSONA WHERE A.CODICESESSIONE = :S AND A.CODICEINTERNO = :K"));
    riga.setParam(QStringLiteral("S"), int64_t(sessione));
    riga.setParam(QStringLiteral("K"), int64_t(chiave));
    if (!riga.open())
        return false;
    auto campo = [&](const char* nome) { return testo(riga.field(QString::fromLatin1(nome))); };
    auto intero = [&](const char* nome) {
        const db::Field f = riga.field(QString::fromLatin1(nome));
        return f.isNull() ? 0 : f.asInt();
    };
    chiave_ = chiave;
    intRagg_ = intero("CODICEINTRAGGRUPP");
    pagato_ = intero("PAGATO");
    LabelCodice->setText(QString::number(chiave));
    LabelCliFor->setText(campo("CODICEPERSONA") + QStringLiteral("  ") + campo("RAGSOC") + QStringLiteral("  ") + campo("INDIRIZZO") +
                         QStringLiteral("  ") + campo("CITTA"));
    LabelDocumento->setText(QStringLiteral("%1 N° %2 serie %3 id %4")
                                .arg(dataTesto(riga.field(QStringLiteral("DATADOCUMENTO")).asDate()), campo("NUMERODOCUMENTO"),
                                     campo("LINEADOCUMENTO"), campo("IDDOCUMENTO")));
    LabelRata->setText(campo("NUMERORATA"));
    LabelRaggruppamento->setText(intRagg_ ? QString::number(intRagg_) : QString());
    const QString stati[] = {QStringLiteral("Da pagare"), QStringLiteral("Pagato"), QStringLiteral("Insoluto"),
                             QStringLiteral("Insoluto pagato")};
    LabelStato->setText(pagato_ >= 0 && pagato_ <= 3 ? stati[pagato_] : QString::number(pagato_));
    QStringList contabilizzazioni;
    if (intero("CONTABILIZZATO") == 1)
        contabilizzazioni << QStringLiteral("Contabilizzato");
    if (intero("CONTABILIZZATO_INS") == 1)
        contabilizzazioni << QStringLiteral("Contab. insoluto");
    if (intero("CONTABILIZZATO_PAGINS") == 1)
        contabilizzazioni << QStringLiteral("Contab. pag. ins.");
    if (!fornitori && intero("ID_GIRO_EFFETTO_A_BANCA") > 0)
        contabilizzazioni << QStringLiteral("Giro effetto a banca: ") + campo("ID_GIRO_EFFETTO_A_BANCA");
    LabelContabilizzazioni->setText(contabilizzazioni.join(QStringLiteral(" - ")));
    EditDataScadenza->setText(dataTesto(riga.field(QStringLiteral("DATASCADENZA")).asDate()));
    EditTotaleRate->setText(campo("TOTALERATE"));
    auto importo = [&](const char* nome) {
        const db::Field f = riga.field(QString::fromLatin1(nome));
        return f.isNull() ? QString() : QLocale(QLocale::Italian).toString(f.asDouble(), 'f', 2).remove(u'.');
    };
    EditImportoRata->setText(importo("IMPORTORATA"));
    EditImportoDocumento->setText(importo("IMPORTODOCUMENTO"));
    ComboTipoDoc->setCurrentIndex(intero("TIPODOC") == 1 ? 1 : 0);
    CheckEmessa->setChecked(intero("EMESSARICHIESTAPAGAMENTO") > 0);
    EditBanca->setText(campo("CODICEBANCAAPPOGGIO"));
    EditDescrizioneBanca->setText(campo("DESCRIZIONEBANCA"));
    EditAbi->setText(campo("CODICEBANCAABI"));
    EditCab->setText(campo("CODICESPORTELLOCAB"));
    EditCin->setText(campo("CIN"));
    EditContoCorrente->setText(campo("NCONTOCORRENTE"));
    EditIban->setText(campo("CODICEIBAN"));
    EditPagamento->setText(campo("CODICEPAGAMENTO"));
    const QString tipoPagamento = campo("TIPOPAGAMENTO");
    scegliTipoPagamento(ComboTipoPagamento, tipoPagamento.isEmpty() ? std::nullopt : std::optional<int>(tipoPagamento.toInt()));
    EditNsBanca->setText(campo("CODICENSBANCA"));
    EditNote->setText(campo("NOTE"));
    CheckRaggruppato->setChecked(intero("RAGGRUPPATO") > 0);
    EditIdContabilizzato->setText(campo("ID_CONTABILIZZATO"));
    EditIdContabilizzatoIns->setText(campo("ID_CONTABILIZZATO_INS"));
    EditIdContabilizzatoPagIns->setText(campo("ID_CONTABILIZZATO_PAGINS"));
    const bool alternativo = !fornitori && alternativoAbilitato;
    EditAlternativo->setText(alternativo ? campo("CODICEPERSONAALTERNATIVO") : QString());
    LabelAlternativo->setVisible(alternativo && !EditAlternativo->text().isEmpty());
    EditAlternativo->setVisible(alternativo);
    bancaLetta_ = EditBanca->text();
    pagamentoLetto_ = EditPagamento->text();
    LabelPagamento->clear();
    LabelNsBanca->clear();
    return true;
}

void TEditaScadEdit2Frame::bancaUscita(TDataModuleScadPagF& scadenze, MessageService& messaggi, bool forza)
{
    const QString codice = EditBanca->text().trimmed();
    if (codice.isEmpty() || (!forza && codice == bancaLetta_))
        return;
    bancaLetta_ = codice;
    bool intero = false;
    const int numero = codice.toInt(&intero);
    if (!intero)
        return;
    TBanca banca;
    if (!scadenze.DecodificaBanca(numero, banca)) {
        messaggi.warning(QStringLiteral("Attenzione: la banca impostata non esiste"));
        return;
    }
    // what the operator already typed stays
    if (EditDescrizioneBanca->text().isEmpty())
        EditDescrizioneBanca->setText(banca.AGENZIA.isEmpty() ? banca.DESCRIZIONE
                                                              : banca.DESCRIZIONE + QStringLiteral(" Ag. ") + banca.AGENZIA);
    if (EditAbi->text().isEmpty())
        EditAbi->setText(banca.CODICEBANCAABI);
    if (EditCab->text().isEmpty())
        EditCab->setText(banca.CODICESPORTELLOCAB);
    if (EditCin->text().isEmpty())
        EditCin->setText(banca.CODICECIN);
}

void TEditaScadEdit2Frame::pagamentoUscita(TDataModuleScadPagF& scadenze, MessageService& messaggi)
{
    const QString codice = EditPagamento->text().trimmed();
    if (codice.isEmpty() || codice == pagamentoLetto_)
        return;
    pagamentoLetto_ = codice;
    TPagamento pagamento;
    bool intero = false;
    const int numero = codice.toInt(&intero);
    if (!intero || !scadenze.DecodificaPagamento(numero, pagamento)) {
        messaggi.warning(QStringLiteral("Attenzione: il pagamento impostato non esiste"));
        return;
    }
    LabelPagamento->setText(pagamento.DESCRIZIONE);
    if (ComboTipoPagamento->currentIndex() <= 0)
        scegliTipoPagamento(ComboTipoPagamento, pagamento.TIPOPAGAMENTO);
}

void TEditaScadEdit2Frame::nsBancaUscita(TDataModuleScadPagF& scadenze, MessageService& messaggi)
{
    bool intero = false;
    const int numero = EditNsBanca->text().trimmed().toInt(&intero);
    if (!intero)
        return;
    TBanca banca;
    if (!scadenze.DecodificaBanca(numero, banca)) {
        messaggi.warning(QStringLiteral("Attenzione: la ns. banca impostata non esiste"));
        return;
    }
    LabelNsBanca->setText(banca.DESCRIZIONE);
}

bool TEditaScadEdit2Frame::ibanUscita(MessageService& messaggi)
{
    const QString iban = EditIban->text().trimmed();
    if (iban.isEmpty())
        return true;
    const QString difetto = VerificaIBAN(iban);
    if (difetto.isEmpty())
        return true;
    messaggi.warning(difetto);
    EditIban->setFocus();
    return false;
}

bool TEditaScadEdit2Frame::memorizza(TDataModuleScadPagF& scadenze, MessageService& messaggi, int sessione)
{
    const std::optional<QDate> scadenza = leggiData(EditDataScadenza->text());
    if (!scadenza) {
        messaggi.warning(QStringLiteral("Attenzione: impostare una data valida per Data scadenza"));
        return false;
    }
    std::optional<int> totaleRate;
    if (!interoValido(EditTotaleRate->text(), totaleRate)) {
        messaggi.warning(QStringLiteral("Attenzione: impostare un numero intero valido per Tot.rate"));
        return false;
    }
    auto decimale = [](const QString& testo, std::optional<double>& valore) {
        if (testo.trimmed().isEmpty()) {
            valore.reset();
            return true;
        }
        valore = leggiDecimale(testo);
        return valore.has_value();
    };
    std::optional<double> importoRata;
    std::optional<double> importoDocumento;
    if (!decimale(EditImportoRata->text(), importoRata)) {
        messaggi.warning(QStringLiteral("Attenzione: impostare un numero decimale valido per Importo rata"));
        return false;
    }
    if (!decimale(EditImportoDocumento->text(), importoDocumento)) {
        messaggi.warning(QStringLiteral("Attenzione: impostare un numero decimale valido per Importo doc."));
        return false;
    }
    std::optional<int> banca;
    if (!interoValido(EditBanca->text(), banca)) {
        messaggi.warning(QStringLiteral("Attenzione: impostare un codice valido per Banca"));
        return false;
    }
    TBanca letta;
    if (banca && !scadenze.DecodificaBanca(*banca, letta)) {
        messaggi.warning(QStringLiteral("Attenzione: la banca impostata non esiste"));
        return false;
    }
    if (!ibanUscita(messaggi))
        return false;
    std::optional<int> pagamento;
    if (!interoValido(EditPagamento->text(), pagamento)) {
        messaggi.warning(QStringLiteral("Attenzione: impostare un codice valido per Pagamento"));
        return false;
    }
    TPagamento terms;
    if (pagamento && !scadenze.DecodificaPagamento(*pagamento, terms)) {
        messaggi.warning(QStringLiteral("Attenzione: il pagamento impostato non esiste"));
        return false;
    }
    std::optional<int> nsBanca;
    if (!interoValido(EditNsBanca->text(), nsBanca)) {
        messaggi.warning(QStringLiteral("Attenzione: impostare un codice valido per Cod. Ns. Banca"));
        return false;
    }
    if (nsBanca && !scadenze.DecodificaBanca(*nsBanca, letta)) {
        messaggi.warning(QStringLiteral("Attenzione: la ns. banca impostata non esiste"));
        return false;
    }
    if (CheckRaggruppato->isChecked() && pagato_ == 1) {
        messaggi.warning(QStringLiteral("Attenzione: non è ammesso settare pagata una scadenza che fa parte di un raggruppamento"));
        return false;
    }
    std::optional<int> identificativi[3];
    const std::pair<QLineEdit*, const char*> campiId[] = {
        {EditIdContabilizzato, "Attenzione: ID PNOTA registrazione di contabilizzazione non valido"},
        {EditIdContabilizzatoIns, "Attenzione: ID PNOTA registrazione di contabilizzazione insoluto non valido"},
        {EditIdContabilizzatoPagIns, "Attenzione: ID PNOTA registrazione di contabilizzazione pagamento insoluto non valido"}};
    for (int i = 0; i < 3; ++i) {
        if (!interoValido(campiId[i].first->text(), identificativi[i])) {
            messaggi.warning(QString::fromUtf8(campiId[i].second));
            return false;
        }
    }
    int32_t intRagg = intRagg_;
    if (!CheckRaggruppato->isChecked() && intRagg != 0 &&
        messaggi.askYesNo(QStringLiteral("Il flag raggruppato risulta deselezionato.\rPosso eliminare il valore in codice raggruppamento?")))
        intRagg = 0;

    auto intONullo = [](const std::optional<int>& v) { return v ? db::ParamValue(int64_t(*v)) : db::nullValue(); };
    auto decONullo = [](const std::optional<double>& v) { return v ? db::ParamValue(*v) : db::nullValue(); };
    auto testoONullo = [](const QLineEdit* campo) { return db::textOrNull(sqltext::acuteForApostrophes(campo->text().trimmed())); };
    const std::optional<int> tipoPagamento = tipoPagamentoScelto(ComboTipoPagamento);
    db::Transaction& t = scadenze.sessione().IBTransaction1();
    t.ensureStarted();
    try {
        const bool alternativo = EditAlternativo->isVisible();
        db::Query aggiorna(t, QStringLiteral("UPDATE EDITASCA SET DATASCADENZA=:DS, TOTALERATE=:TR, IMPORTORATA=:IR, IMPORTODOCUMENTO=:ID, "
                                          "TIPODOC=:TD, EMESSARICHIESTAPAGAMENTO=:EM, CODICEBANCAAPPOGGIO=:B, DESCRIZIONEBANCA=:DB, "
                                          "CODICEBANCAABI=:ABI, CODICESPORTELLOCAB=:CAB, CIN=:CIN, NCONTOCORRENTE=:CC, CODICEIBAN=:IBAN, "
                                          "CODICEPAGAMENTO=:P, TIPOPAGAMENTO=:TP, CODICENSBANCA=:NB, NOTE=:NOTE, RAGGRUPPATO=:RG, "
                                          "CODICEINTRAGGRUPP=:IRG, ID_CONTABILIZZATO=:I1, ID_CONTABILIZZATO_INS=:I2, "
                                          "ID_CONTABILIZZATO_PAGINS=:I3") +
                               (alternativo ? QStringLiteral(", CODICEPERSONAALTERNATIVO=:ALT") : QString()) +
                               QStringLiteral(" WHERE CODICESESSIONE=:S AND CODICEINTERNO=:K"));
        const std::pair<QString, db::ParamValue> valori[] = {{QStringLiteral("DS"), *scadenza},
                         {QStringLiteral("TR"), intONullo(totaleRate)},
                         {QStringLiteral("IR"), decONullo(importoRata)},
                         {QStringLiteral("ID"), decONullo(importoDocumento)},
                         {QStringLiteral("TD"), int64_t(ComboTipoDoc->currentIndex() == 1 ? 1 : 0)},
                         {QStringLiteral("EM"), int64_t(CheckEmessa->isChecked() ? 1 : 0)},
                         {QStringLiteral("B"), intONullo(banca)},
                         {QStringLiteral("DB"), testoONullo(EditDescrizioneBanca)},
                         {QStringLiteral("ABI"), testoONullo(EditAbi)},
                         {QStringLiteral("CAB"), testoONullo(EditCab)},
                         {QStringLiteral("CIN"), testoONullo(EditCin)},
                         {QStringLiteral("CC"), testoONullo(EditContoCorrente)},
                         {QStringLiteral("IBAN"), testoONullo(EditIban)},
                         {QStringLiteral("P"), intONullo(pagamento)},
                         {QStringLiteral("TP"), intONullo(tipoPagamento)},
                         {QStringLiteral("NB"), intONullo(nsBanca)},
                         {QStringLiteral("NOTE"), testoONullo(EditNote)},
                         {QStringLiteral("RG"), int64_t(CheckRaggruppato->isChecked() ? 1 : 0)},
                         {QStringLiteral("IRG"), intRagg != 0 ? db::ParamValue(int64_t(intRagg)) : db::nullValue()},
                         {QStringLiteral("I1"), intONullo(identificativi[0])},
                         {QStringLiteral("I2"), intONullo(identificativi[1])},
                         {QStringLiteral("I3"), intONullo(identificativi[2])},
                         {QStringLiteral("S"), int64_t(sessione)},
                         {QStringLiteral("K"), int64_t(chiave_)}};
        for (const auto& [nome, valore] : valori)
            aggiorna.setParam(nome, valore);
        if (alternativo)
            aggiorna.setParam(QStringLiteral("ALT"), testoONullo(EditAlternativo));
        aggiorna.execute();
        t.commitRetaining();
    } catch (const db::DbError& errore) {
        t.rollbackRetaining();
        messaggi.error(QStringLiteral("Errore interno durante le modifiche:") + errore.message());
        return false;
    }
    return true;
}
