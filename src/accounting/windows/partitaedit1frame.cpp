#include "accounting/windows/partitaedit1frame.h"

#include <cmath>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include "accounting/core/datamodulecontabf.h"
#include "accounting/windows/grigliamovimenti.h"
#include "accounting/core/partitadoppia.h"
#include "common/formatoitaliano.h"
#include "common/letturacampi.h"

namespace {

// The header's amounts as the grids show them ("1.220,00"), each named,
// and the description named apart: an amount the causal leaves empty is
// not shown, so no text stands where an amount is read.
QString rigaImporti(const TestataRegistrazione& t)
{
    QStringList parti;
    const auto importo = [&](const QString& nome, const QString& testo) {
        if (const std::optional<double> valore = leggiImporto(testo))
            parti << nome + formato_italiano::importo(*valore, 2);
    };
    importo(QStringLiteral("Importo: "), t.importo);
    importo(QStringLiteral("Imponibile: "), t.imponibile);
    if (!t.descrizione.trimmed().isEmpty())
        parti << QStringLiteral("Descrizione: ") + t.descrizione.left(30);
    return parti.join(QStringLiteral("  "));
}

} // namespace

TPartitaEdit1Frame::TPartitaEdit1Frame(PartitaDoppia& partita, QWidget* parent)
    : QWidget(parent)
    , LabelTestata(new QLabel(this))
    , LabelCausale(new QLabel(this))
    , LabelSoggetto(new QLabel(this))
    , LabelDocumento(new QLabel(this))
    , LabelImporti(new QLabel(this))
    , LabelPagamento(new QLabel(this))
    , LabelSbilancio(new QLabel(this))
    , LabelScadenze(new QLabel(QStringLiteral("SCADENZE PRESENTI"), this))
    , LabelCausaleBloccata(new QLabel(this))
    , GrigliaPrincipale(new TGrigliaMovimenti(false, this))
    , GrigliaIva(new TGrigliaMovimenti(true, this))
    , BtnNuovo(new QPushButton(QStringLiteral("&Nuovo"), this))
    , BtnElimina(new QPushButton(QStringLiteral("&Elimina"), this))
    , BtnChiudi(new QPushButton(QStringLiteral("&Chiudi"), this))
    , BtnRicerche(new QPushButton(QStringLiteral("&Ricerche"), this))
    , BtnAggiorna(new QPushButton(QStringLiteral("Aggiorna"), this))
    , BtnEdit(new QPushButton(QStringLiteral("Edit &X"), this))
    , BtnGrid(new QPushButton(QStringLiteral("Grid &OFF"), this))
    , BtnVisualizzaDoc(new QPushButton(QStringLiteral("Visualizza doc."), this))
    , BtnScadenze(new QPushButton(QStringLiteral("&Scadenze"), this))
    , BtnRitenuta(new QPushButton(QStringLiteral("R"), this))
    , BtnSaldo(new QPushButton(QStringLiteral("F7 Calc. saldo"), this))
    , BtnPartitarioCorrente(new QPushButton(QStringLiteral("F8 Partitario corr."), this))
    , BtnPartitarioGenerale(new QPushButton(QStringLiteral("F10 Partitario gen."), this))
    , BtnConsulta(new QPushButton(QStringLiteral("Cons."), this))
    , BtnDescrizione(new QPushButton(QStringLiteral("Descrizione supplementare"), this))
    , BtnBloccaCausale(new QPushButton(QStringLiteral("Blocca causale"), this))
    , BtnSbloccaCausale(new QPushButton(QStringLiteral("Sblocca causale"), this))
    , partita_(partita)
{
    GrigliaPrincipale->impostaSolaLettura();
    GrigliaIva->impostaSolaLettura();
    GrigliaIva->setColumnHidden(TGrigliaMovimenti::IDescrizione, true);
    LabelScadenze->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold;"));
    LabelScadenze->hide();
    BtnRitenuta->setMaximumWidth(30);
    for (QLabel* label : {LabelTestata, LabelCausale, LabelSoggetto, LabelDocumento, LabelImporti, LabelPagamento})
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* testata = new QGridLayout;
    testata->addWidget(LabelTestata, 0, 0);
    testata->addWidget(LabelCausale, 0, 1);
    testata->addWidget(LabelDocumento, 1, 0);
    testata->addWidget(LabelSoggetto, 1, 1);
    testata->addWidget(LabelImporti, 2, 0);
    testata->addWidget(LabelPagamento, 2, 1);
    layout->addLayout(testata);
    auto* movimenti = new QHBoxLayout;
    movimenti->addWidget(GrigliaPrincipale, 1);
    movimenti->addWidget(GrigliaIva, 1);
    layout->addLayout(movimenti, 1);
    auto* stato = new QHBoxLayout;
    stato->addWidget(new QLabel(QStringLiteral("Sbilancio:"), this));
    stato->addWidget(LabelSbilancio);
    stato->addWidget(LabelScadenze);
    stato->addStretch();
    stato->addWidget(BtnBloccaCausale);
    stato->addWidget(BtnSbloccaCausale);
    stato->addWidget(LabelCausaleBloccata);
    layout->addLayout(stato);
    auto* pulsanti = new QGridLayout;
    const QList<QPushButton*> prima{BtnNuovo, BtnEdit, BtnElimina, BtnRicerche, BtnAggiorna, BtnGrid, BtnChiudi};
    const QList<QPushButton*> seconda{BtnVisualizzaDoc, BtnScadenze, BtnRitenuta, BtnSaldo, BtnPartitarioCorrente,
                                      BtnPartitarioGenerale, BtnConsulta, BtnDescrizione};
    for (int i = 0; i < prima.size(); ++i)
        pulsanti->addWidget(prima[i], 0, i);
    for (int i = 0; i < seconda.size(); ++i)
        pulsanti->addWidget(seconda[i], 1, i);
    layout->addLayout(pulsanti);
}

void TPartitaEdit1Frame::mostra(int codice)
{
    registrazione_ = RegistrazioneManuale{};
    descrizione_.clear();
    for (QLabel* label : {LabelTestata, LabelCausale, LabelSoggetto, LabelDocumento, LabelImporti, LabelPagamento,
                          LabelSbilancio})
        label->clear();
    LabelScadenze->hide();
    GrigliaPrincipale->svuota();
    GrigliaIva->svuota();
    if (codice == 0)
        return;
    registrazione_ = partita_.carica(codice, true);
    const TestataRegistrazione& t = registrazione_.testata;
    descrizione_ = t.descrizione;
    const TCausale causale = partita_.causale(t.causale);
    LabelTestata->setText(QStringLiteral("Reg. n. %1 del %2 - %3 - Codice %4")
                              .arg(t.numero)
                              .arg(t.data.toString(QStringLiteral("dd/MM/yyyy")),
                                   t.esercizioPrecedente ? QStringLiteral("PRECEDENTE") : QStringLiteral("CORRENTE"))
                              .arg(codice));
    LabelCausale->setText(QStringLiteral("Causale: %1 %2").arg(t.causale, causale.DESCRIZIONE));
    QString documento;
    if (!t.tipoRegistro.isEmpty())
        documento += QStringLiteral("Reg. IVA %1/%2 prot. %3  ").arg(t.tipoRegistro, t.nRegistro, t.protocollo);
    if (!t.nDocumento.isEmpty() || !t.dataDocumento.isEmpty())
        documento += QStringLiteral("Doc. n. %1 del %2").arg(t.nDocumento, t.dataDocumento);
    LabelDocumento->setText(documento);
    if (causale.tipoSoggetto != TipoSoggetto::Nessuno) {
        const bool cliente = causale.tipoSoggetto == TipoSoggetto::Cliente;
        const auto soggetto = partita_.soggetto(cliente, t.soggetto);
        LabelSoggetto->setText((cliente ? QStringLiteral("Cliente: ") : QStringLiteral("Fornitore: ")) + t.soggetto +
                               QLatin1Char(' ') + (soggetto ? soggetto->nome : QString()));
    }
    LabelImporti->setText(rigaImporti(t));
    bool numero = false;
    const int pagamento = t.pagamento.toInt(&numero);
    LabelPagamento->setText(numero ? QStringLiteral("Pagamento: %1 %2").arg(t.pagamento, partita_.descrizionePagamento(pagamento).value_or(QString()))
                                   : QString());
    GrigliaPrincipale->carica(registrazione_.principali);
    GrigliaIva->carica(registrazione_.iva);
    LabelSbilancio->setText(registrazione_.testoSbilancio());
    const bool riferimenti = !t.dataDocumento.isEmpty() && !t.nDocumento.isEmpty() && !t.tipoRegistro.isEmpty() &&
                             !t.nRegistro.isEmpty() &&
                             (causale.tipoSoggetto != TipoSoggetto::Fornitore || !t.soggetto.isEmpty());
    LabelScadenze->setVisible(riferimenti && partita_.haScadenze(registrazione_));
}

QString TPartitaEdit1Frame::contoSelezionato() const
{
    for (const TGrigliaMovimenti* griglia : {GrigliaPrincipale, GrigliaIva}) {
        if (griglia->hasFocus() && griglia->currentRow() >= 0)
            return griglia->riga(griglia->currentRow()).conto;
    }
    const int riga = std::max(0, GrigliaPrincipale->currentRow());
    return riga < GrigliaPrincipale->rowCount() ? GrigliaPrincipale->riga(riga).conto : QString();
}
