#include "accounting/windows/grigliamovimenti.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QStyledItemDelegate>

#include "common/letturacampi.h"
#include "framework/windows/virgoladecimale.h"

namespace {

struct Colonna {
    const char* titolo;
    int larghezza;
    bool solaLettura;
    int lunghezza;   // characters the column takes, 0: a number
};

const Colonna kPrincipali[] = {
    {"Conto", 105, false, 11}, {"D/A", 35, false, 1}, {"Descrizione Conto", 200, true, 30},
    {"Importo/Impon.", 95, false, 0}, {"Descrizione Suppl.", 180, false, 30},
};
const Colonna kIva[] = {
    {"Cod.Iva", 50, false, 9}, {"Descrizione C.Iva", 160, true, 18}, {"%Iva", 40, true, 0},
    {"Conto", 105, false, 11}, {"D/A", 35, false, 1},                {"Imponibile", 95, false, 0},
    {"Imposta", 95, true, 0},  {"Descrizione Suppl.", 0, false, 30},
};

QString importo(double valore)
{
    static const QLocale italiano(QLocale::Italian, QLocale::Italy);
    return valore == 0 ? QString() : italiano.toString(valore, 'f', 2);
}

double numero(const QString& testo)
{
    QString t = testo;
    t.remove(u'.');   // thousands as shown
    return leggiDecimale(t).value_or(0);
}

// The editors of a grid: texts cut to the column's size, "." entering
// the decimal comma in amount columns.
class DelegatoMovimenti : public QStyledItemDelegate {
public:
    DelegatoMovimenti(const Colonna* colonne, int quante, QObject* parent)
        : QStyledItemDelegate(parent)
        , colonne_(colonne)
        , quante_(quante)
    {
    }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        auto* linea = qobject_cast<QLineEdit*>(editor);
        if (linea && index.column() < quante_) {
            const Colonna& colonna = colonne_[index.column()];
            if (colonna.lunghezza > 0)
                linea->setMaxLength(colonna.lunghezza);
            else
                VirgolaDecimale::installa(linea);
        }
        return editor;
    }

private:
    const Colonna* colonne_;
    int quante_;
};

} // namespace

TGrigliaMovimenti::TGrigliaMovimenti(bool iva, QWidget* parent)
    : QTableWidget(parent)
    , iva_(iva)
{
    const Colonna* colonne = iva ? kIva : kPrincipali;
    const int quante = iva ? static_cast<int>(std::size(kIva)) : static_cast<int>(std::size(kPrincipali));
    setColumnCount(quante);
    for (int c = 0; c < quante; ++c) {
        setHorizontalHeaderItem(c, new QTableWidgetItem(QString::fromUtf8(colonne[c].titolo)));
        setColumnWidth(c, colonne[c].larghezza);
    }
    if (iva)
        setColumnHidden(IDescrizione, true);
    setItemDelegate(new DelegatoMovimenti(colonne, quante, this));
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setStretchLastSection(true);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    connect(this, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (caricamento_)
            return;
        if (item->column() == colonnaDareAvere() && item->text() != item->text().toUpper()) {
            imposta(item->row(), item->column(), item->text().toUpper());
            return;   // the change above posts the cell again
        }
        if (colonnaImporto(item->column()) && item->text() != importo(numero(item->text()))) {
            imposta(item->row(), item->column(), importo(numero(item->text())));
            return;
        }
        emit cellaModificata(item->row(), item->column());
        assicuraRigaVuota();
    });
    assicuraRigaVuota();
}

bool TGrigliaMovimenti::colonnaImporto(int colonna) const
{
    return iva_ ? colonna == IImponibile || colonna == IImposta : colonna == PImporto;
}

QString TGrigliaMovimenti::testo(int r, int c) const
{
    const QTableWidgetItem* cella = item(r, c);
    return cella ? cella->text().trimmed() : QString();
}

void TGrigliaMovimenti::imposta(int r, int c, const QString& valore)
{
    QTableWidgetItem* cella = item(r, c);
    if (!cella) {
        cella = new QTableWidgetItem;
        const Colonna* colonne = iva_ ? kIva : kPrincipali;
        if (colonne[c].solaLettura)
            cella->setFlags(cella->flags() & ~Qt::ItemIsEditable);
        if (colonne[c].lunghezza == 0)
            cella->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        setItem(r, c, cella);
    }
    cella->setText(valore);
}

RigaMovimento TGrigliaMovimenti::riga(int r) const
{
    RigaMovimento m;
    if (iva_) {
        m.codiceIva = testo(r, ICodiceIva);
        m.descrizioneIva = testo(r, IDescrizioneIva);
        m.aliquota = numero(testo(r, IAliquota));
        m.conto = testo(r, IConto);
        m.dareAvere = testo(r, IDareAvere);
        m.imponibile = numero(testo(r, IImponibile));
        m.imposta = numero(testo(r, IImposta));
        m.descrizione = testo(r, IDescrizione);
    } else {
        m.conto = testo(r, PConto);
        m.dareAvere = testo(r, PDareAvere);
        m.descrizioneConto = testo(r, PDescrizioneConto);
        m.importo = numero(testo(r, PImporto));
        m.descrizione = testo(r, PDescrizione);
    }
    return m;
}

void TGrigliaMovimenti::scriviRiga(int r, const RigaMovimento& m)
{
    const bool prima = caricamento_;
    caricamento_ = true;
    if (r >= rowCount())
        setRowCount(r + 1);
    if (iva_) {
        imposta(r, ICodiceIva, m.codiceIva);
        imposta(r, IDescrizioneIva, m.descrizioneIva);
        static const QLocale italiano(QLocale::Italian, QLocale::Italy);
        imposta(r, IAliquota, m.codiceIva.isEmpty() ? QString() : italiano.toString(m.aliquota, 'f', 0));
        imposta(r, IConto, m.conto);
        imposta(r, IDareAvere, m.dareAvere);
        imposta(r, IImponibile, importo(m.imponibile));
        imposta(r, IImposta, importo(m.imposta));
        imposta(r, IDescrizione, m.descrizione);
    } else {
        imposta(r, PConto, m.conto);
        imposta(r, PDareAvere, m.dareAvere);
        imposta(r, PDescrizioneConto, m.descrizioneConto);
        imposta(r, PImporto, importo(m.importo));
        imposta(r, PDescrizione, m.descrizione);
    }
    caricamento_ = prima;
    assicuraRigaVuota();
}

std::vector<RigaMovimento> TGrigliaMovimenti::righe() const
{
    std::vector<RigaMovimento> tutte;
    for (int r = 0; r < rowCount(); ++r) {
        RigaMovimento m = riga(r);
        if (!m.vuota())
            tutte.push_back(m);
    }
    return tutte;
}

int TGrigliaMovimenti::righePiene() const
{
    return static_cast<int>(righe().size());
}

void TGrigliaMovimenti::carica(const std::vector<RigaMovimento>& righe)
{
    svuota();
    for (const RigaMovimento& m : righe)
        aggiungi(m);
}

void TGrigliaMovimenti::aggiungi(const RigaMovimento& m)
{
    // into the first empty row at the end
    int r = rowCount();
    while (r > 0 && riga(r - 1).vuota())
        --r;
    scriviRiga(r, m);
}

void TGrigliaMovimenti::svuota()
{
    caricamento_ = true;
    setRowCount(0);
    caricamento_ = false;
    assicuraRigaVuota();
}

void TGrigliaMovimenti::impostaSolaLettura()
{
    solaLettura_ = true;
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // shown beside the other section: the descriptions take what is left,
    // so that every column fits without scrolling
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setSectionResizeMode(iva_ ? int(IDescrizioneIva) : int(PDescrizioneConto), QHeaderView::Stretch);
    if (!iva_)
        setColumnWidth(PDescrizione, 120);
    svuota();
}

void TGrigliaMovimenti::assicuraRigaVuota()
{
    if (solaLettura_)
        return;
    if (rowCount() > 0 && riga(rowCount() - 1).vuota())
        return;
    const bool prima = caricamento_;
    caricamento_ = true;
    const int r = rowCount();
    setRowCount(r + 1);
    const int colonne = columnCount();
    for (int c = 0; c < colonne; ++c)
        imposta(r, c, QString());
    caricamento_ = prima;
}

void TGrigliaMovimenti::keyPressEvent(QKeyEvent* event)
{
    const int tasto = event->key();
    const bool gestito = tasto == Qt::Key_Return || tasto == Qt::Key_Enter || tasto == Qt::Key_F3 ||
                         tasto == Qt::Key_F4 || tasto == Qt::Key_F7;
    if (gestito && currentIndex().isValid() && state() != QAbstractItemView::EditingState) {
        emit tastoCella(tasto, currentRow(), currentColumn());
        if (tasto == Qt::Key_Return || tasto == Qt::Key_Enter) {
            // on to the next cell, as the operator types a row
            int colonna = currentColumn() + 1;
            while (colonna < columnCount() && (isColumnHidden(colonna) || !(item(currentRow(), colonna)->flags() & Qt::ItemIsEditable)))
                ++colonna;
            if (colonna < columnCount())
                setCurrentCell(currentRow(), colonna);
            else if (currentRow() + 1 < rowCount())
                setCurrentCell(currentRow() + 1, 0);
        }
        return;
    }
    QTableWidget::keyPressEvent(event);
}
