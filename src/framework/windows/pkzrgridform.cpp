#include "framework/windows/pkzrgridform.h"

#include <QColorDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "framework/core/azioneprotetta.h"
#include "framework/windows/impostazionigriglia.h"
#include "framework/windows/kzrgrid.h"
#include "session/core/messageservice.h"

TPKZRGridForm::TPKZRGridForm(TKZRGrid& grid, QWidget* parent)
    : QDialog(parent)
    , Tabella(new QTableWidget(this))
    , BtnCambiaColore(new QPushButton(QStringLiteral("Cambia Colore"), this))
    , BtnColoreDefault(new QPushButton(QStringLiteral("Colore Default"), this))
    , BtnAspettoBase(new QPushButton(QStringLiteral("Aspetto Base"), this))
    , BtnAcqAspettoDa(new QPushButton(QStringLiteral("Acq. aspetto da"), this))
    , BtnOk(new QPushButton(QStringLiteral("Ok"), this))
    , BtnAnnulla(new QPushButton(QStringLiteral("Annulla"), this))
    , grid_(grid)
{
    setWindowTitle(QStringLiteral("Personalizzazione Griglia"));
    resize(640, 420);
    Tabella->setColumnCount(NumeroColonne);
    Tabella->setHorizontalHeaderLabels(
        {QStringLiteral("Campo"), QStringLiteral("Intestazione"), QStringLiteral("Larghezza"), QStringLiteral("Visibile"),
         QStringLiteral("Colore")});
    Tabella->horizontalHeader()->setSectionResizeMode(ColIntestazione, QHeaderView::Stretch);
    Tabella->verticalHeader()->hide();
    Tabella->setSelectionBehavior(QAbstractItemView::SelectRows);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Tabella);
    auto* colori = new QHBoxLayout;
    colori->addWidget(BtnCambiaColore);
    colori->addWidget(BtnColoreDefault);
    colori->addStretch();
    colori->addWidget(BtnAspettoBase);
    colori->addWidget(BtnAcqAspettoDa);
    layout->addLayout(colori);
    auto* chiusura = new QHBoxLayout;
    chiusura->addStretch();
    chiusura->addWidget(BtnOk);
    chiusura->addWidget(BtnAnnulla);
    layout->addLayout(chiusura);

    connect(BtnCambiaColore, &QPushButton::clicked, this, protetta(this, [this] {
        const int riga = Tabella->currentRow();
        if (riga < 0)
            return;
        const QColor colore = QColorDialog::getColor(Qt::white, this, QStringLiteral("Colore colonna"));
        if (colore.isValid())
            impostaColore(riga, codiceDaColore(colore));
    }));
    connect(BtnColoreDefault, &QPushButton::clicked, this, protetta(this, [this] {
        if (Tabella->currentRow() >= 0)
            impostaColore(Tabella->currentRow(), 0);
    }));
    connect(BtnAspettoBase, &QPushButton::clicked, this, protetta(this, &TPKZRGridForm::aspettoBase));
    connect(BtnAcqAspettoDa, &QPushButton::clicked, this, protetta(this, &TPKZRGridForm::acquisisciAspettoDa));
    connect(BtnOk, &QPushButton::clicked, this, protetta(this, &TPKZRGridForm::conferma));
    connect(BtnAnnulla, &QPushButton::clicked, this, protetta(this, &QDialog::reject));
    carica();
}

void TPKZRGridForm::carica()
{
    righe_ = AspettoGriglia(grid_.databaseImpostazioni(), grid_.TabellaAspettoGriglia).leggi(grid_.chiaveAspetto());
    if (righe_.empty())
        righe_ = grid_.aspettoCorrente();
    Tabella->setRowCount(static_cast<int>(righe_.size()));
    for (int r = 0; r < static_cast<int>(righe_.size()); ++r) {
        const ColonnaAspetto& colonna = righe_[static_cast<size_t>(r)];
        auto* campo = new QTableWidgetItem(colonna.nomeCampo);
        campo->setFlags(campo->flags() & ~Qt::ItemIsEditable);
        Tabella->setItem(r, ColCampo, campo);
        Tabella->setItem(r, ColIntestazione, new QTableWidgetItem(colonna.nomeColonna));
        auto* larghezza = new QTableWidgetItem;
        larghezza->setData(Qt::EditRole, colonna.larghezza);
        Tabella->setItem(r, ColLarghezza, larghezza);
        auto* visibile = new QTableWidgetItem;
        visibile->setFlags((visibile->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable);
        visibile->setCheckState(colonna.visibile ? Qt::Checked : Qt::Unchecked);
        Tabella->setItem(r, ColVisibile, visibile);
        auto* colore = new QTableWidgetItem;
        colore->setFlags(colore->flags() & ~Qt::ItemIsEditable);
        Tabella->setItem(r, ColColore, colore);
        impostaColore(r, colonna.coloreColonna);
    }
}

void TPKZRGridForm::impostaColore(int riga, int codice)
{
    if (riga < 0 || riga >= static_cast<int>(righe_.size()))
        return;
    righe_[static_cast<size_t>(riga)].coloreColonna = codice;
    QTableWidgetItem* item = Tabella->item(riga, ColColore);
    item->setBackground(codice ? QBrush(coloreDaCodice(codice)) : QBrush());
    item->setText(codice ? QString() : QStringLiteral("(griglia)"));
}

std::vector<ColonnaAspetto> TPKZRGridForm::righe() const
{
    std::vector<ColonnaAspetto> modificate = righe_;
    for (int r = 0; r < static_cast<int>(modificate.size()); ++r) {
        ColonnaAspetto& colonna = modificate[static_cast<size_t>(r)];
        colonna.nomeColonna = Tabella->item(r, ColIntestazione)->text();
        bool ok = false;
        const int larghezza = Tabella->item(r, ColLarghezza)->data(Qt::EditRole).toInt(&ok);
        if (ok && larghezza > 0)
            colonna.larghezza = larghezza;
        colonna.visibile = Tabella->item(r, ColVisibile)->checkState() == Qt::Checked;
    }
    return modificate;
}

void TPKZRGridForm::conferma()
{
    try {
        AspettoGriglia(grid_.databaseImpostazioni(), grid_.TabellaAspettoGriglia).sostituisci(grid_.chiaveAspetto(), righe());
    } catch (const std::exception& error) {
        MessageService::current().error(QStringLiteral("Fallito salvataggio aspetto griglia:\r") + QString::fromUtf8(error.what()));
        return;
    }
    accept();
}

void TPKZRGridForm::aspettoBase()
{
    MessageService& messages = MessageService::current();
    if (!messages.askOkCancel(QStringLiteral("Avviso"),
                              QStringLiteral("ATTENZIONE CON QUESTA OPERAZIONE SI PERDONO TUTTE LE PERSONALIZZAZIONI "
                                             "DELL'ASPETTO DELLA GRIGLIA.\r\nPREMERE CANCEL SE NON SI STA CAPENDO COSA SI "
                                             "STA FACENDO")))
        return;
    try {
        grid_.ripristinaAspettoBase();
    } catch (const std::exception& error) {
        messages.error(QStringLiteral("Fallito azzeramento aspetto griglia:\r") + QString::fromUtf8(error.what()));
    }
    carica();
}

void TPKZRGridForm::acquisisciAspettoDa()
{
    MessageService& messages = MessageService::current();
    AspettoGriglia aspetto(grid_.databaseImpostazioni(), grid_.TabellaAspettoGriglia);
    QStringList utenti;
    for (int utente : aspetto.altriUtenti(grid_.chiaveAspetto()))
        utenti << QString::number(utente);
    const std::optional<QString> scelta = messages.choose(
        QStringLiteral("Informazione richiesta"), QStringLiteral("Inserire id utente da cui acquisire aspetto griglia:"), utenti);
    if (!scelta)
        return;
    bool ok = false;
    const int utente = scelta->trimmed().toInt(&ok);
    if (!ok || !utenti.contains(scelta->trimmed())) {
        messages.warning(QStringLiteral("E' necessario inserire l'id utente"));
        return;
    }
    try {
        aspetto.copiaDaUtente(grid_.chiaveAspetto(), utente);
    } catch (const std::exception& error) {
        messages.error(QStringLiteral("Fallito copia aspetto griglia:\r") + QString::fromUtf8(error.what()));
    }
    carica();
}
