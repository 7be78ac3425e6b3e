#include "accounting/windows/fattraform.h"

#include <limits>

#include <QCloseEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "accounting/core/datamodulecontabf.h"
#include "accounting/core/giroritenuta.h"
#include "accounting/windows/partitaform.h"
#include "accounting/windows/ritenutedialoghi.h"
#include "common/errors.h"
#include "common/formatoitaliano.h"
#include "common/letturacampi.h"
#include "db/dberror.h"
#include "db/query.h"
#include "db/transaction.h"
#include "framework/core/azioneprotetta.h"
#include "framework/windows/comunicazioneform.h"
#include "framework/windows/iconafinestra.h"
#include "framework/windows/kzrgrid.h"
#include "framework/windows/modellogriglia.h"
#include "framework/windows/rigapulsanti.h"
#include "framework/windows/virgoladecimale.h"
#include "session/core/messageservice.h"
#include "session/core/tabxform.h"
#include "session/windows/editdata.h"

namespace {

constexpr int kProgetto = 519;
constexpr int kSituazioneGriglia = 58;
constexpr int kSituazioneFinestra = 57;

enum class Tipo { Testo, Intero, Importo, Data };

// The fields of the edit page in the order of their checks; the editable
// ones name themselves in the messages.
struct CampoPagina {
    const char* colonna;
    const char* etichetta;
    Tipo tipo;
    bool editabile;
};

const CampoPagina kCampi[] = {
    {"ID", "ID", Tipo::Intero, false},
    {"DATAFATTURA", "Data fattura", Tipo::Data, false},
    {"NUMEROFATTURA", "Numero fattura", Tipo::Testo, false},
    {"FORNITORE", "Fornitore", Tipo::Testo, false},
    {"RATA", "Rata", Tipo::Intero, false},
    {"COMPENSI", "Compensi", Tipo::Importo, true},
    {"IVA", "Iva", Tipo::Importo, true},
    {"RIMBORSI", "Rimborsi", Tipo::Importo, true},
    {"ALTRESOMMENONSOGG", "Somma non sogg.", Tipo::Importo, true},
    {"PERCDAASSARITENUTA", "% da ass.riten.", Tipo::Importo, true},
    {"PERCRITENUTA", "% Rit.acconto", Tipo::Importo, true},
    {"PERCENSARCO", "% ENASARCO", Tipo::Importo, true},
    {"DATAPAGAMENTO", "Data Pagamento", Tipo::Data, true},
    {"SCADENZAENASARCO", "Scad.ENASARCO", Tipo::Data, true},
    {"TOTALEFATTURA", "Totale fattura", Tipo::Importo, false},
    {"IMPONIBILEIRPEF", "Imponibile IRPEF", Tipo::Importo, false},
    {"IMPORTORITENUTA", "Importo ritenuta", Tipo::Importo, false},
    {"COMPENSONETTO", "Compenso netto", Tipo::Importo, false},
    {"IMPORTODAPAGARE", "Importo da pagare", Tipo::Importo, false},
    {"DATASCADENZAVERS", "Data scad. vers.", Tipo::Data, false},
    {"IMPORTOENASARCO", "Importo ENASARCO", Tipo::Importo, false},
    {"GIRORITENUTA", "Cod. int. giro rit.", Tipo::Intero, false},
};

double* campoImporto(TFattRa& f, const QString& colonna)
{
    static const QHash<QString, double TFattRa::*> importi{
        {"COMPENSI", &TFattRa::COMPENSI}, {"IVA", &TFattRa::IVA}, {"RIMBORSI", &TFattRa::RIMBORSI},
        {"TOTALEFATTURA", &TFattRa::TOTALEFATTURA}, {"ALTRESOMMENONSOGG", &TFattRa::ALTRESOMMENONSOGG},
        {"PERCDAASSARITENUTA", &TFattRa::PERCDAASSARITENUTA}, {"IMPONIBILEIRPEF", &TFattRa::IMPONIBILEIRPEF},
        {"PERCRITENUTA", &TFattRa::PERCRITENUTA}, {"IMPORTORITENUTA", &TFattRa::IMPORTORITENUTA},
        {"COMPENSONETTO", &TFattRa::COMPENSONETTO}, {"IMPORTODAPAGARE", &TFattRa::IMPORTODAPAGARE},
        {"PERCENSARCO", &TFattRa::PERCENSARCO}, {"IMPORTOENASARCO", &TFattRa::IMPORTOENASARCO}};
    const auto trovato = importi.constFind(colonna);
    return trovato == importi.cend() ? nullptr : &(f.*(*trovato));
}

QDate* campoData(TFattRa& f, const QString& colonna)
{
    static const QHash<QString, QDate TFattRa::*> date{{"DATAFATTURA", &TFattRa::DATAFATTURA}, {"DATAPAGAMENTO", &TFattRa::DATAPAGAMENTO},
                                                      {"DATASCADENZAVERS", &TFattRa::DATASCADENZAVERS},
                                                      {"SCADENZAENASARCO", &TFattRa::SCADENZAENASARCO}};
    const auto trovato = date.constFind(colonna);
    return trovato == date.cend() ? nullptr : &(f.*(*trovato));
}

} // namespace

TFattRaForm::TFattRaForm(TDataModuleContabF& contabilita, QWidget* parent)
    : TFattRaForm(&contabilita, false, parent)
{
}

TFattRaForm::TFattRaForm(TTabXForm& sessione, QWidget* parent)
    : TFattRaForm(new TDataModuleContabF(sessione), true, parent)
{
}

TFattRaForm::TFattRaForm(TDataModuleContabF* contabilita, bool propria, QWidget* parent)
    : TFinestraModulo(contabilita->sessione(), kProgetto, kSituazioneFinestra, QStringLiteral("Fatture con ritenute d'acconto"), parent)
    , EditCercaId(new QLineEdit(this))
    , EditCercaDataFattura(new TEditData(this))
    , EditCercaNumero(new QLineEdit(this))
    , EditCercaFornitore(new QLineEdit(this))
    , EditCercaScadVers(new TEditData(this))
    , BtnAttivaSelez(new QPushButton(QStringLiteral("Attiva &Selez."), this))
    , BtnAnnullaSelez(new QPushButton(QStringLiteral("Annulla Selez."), this))
    , LabelSelezione(new QLabel(this))
    , EditFiltroScadVers(new TEditData(this))
    , Griglia(new TKZRGrid(this))
    , BtnNuovo(new QPushButton(QStringLiteral("&Nuovo"), this))
    , BtnEdit(new QPushButton(QStringLiteral("Edit &X"), this))
    , BtnElimina(new QPushButton(QStringLiteral("&Elimina"), this))
    , BtnGiro(new QPushButton(QStringLiteral("Giro ritenuta"), this))
    , BtnGiroMassivo(new QPushButton(QStringLiteral("Giro ritenuta massivo"), this))
    , BtnChiudi(new QPushButton(QStringLiteral("Ch&iudi"), this))
    , BtnMemorizza(new QPushButton(QStringLiteral("&Memorizza"), this))
    , BtnAnnulla(new QPushButton(QStringLiteral("&Annulla"), this))
    , Pagine(new QStackedWidget(this))
    , propria_(propria ? contabilita : nullptr)
    , contabilita_(*contabilita)
    , ritenute_(*contabilita)
    , attesaFiltro_(new QTimer(this))
{
    TTabXForm& sessione = contabilita_.sessione();
    impostaIconaGrafica(this, QStringLiteral("CONTABD.ICO"));
    resize(1100, 700);

    // the list
    auto* lista = new QWidget(Pagine);
    auto* criteri = new QGridLayout;
    const std::pair<const char*, QLineEdit*> cerca[] = {{"ID", EditCercaId}, {"Data fattura", EditCercaDataFattura},
                                                        {"Numero fattura", EditCercaNumero}, {"Fornitore", EditCercaFornitore},
                                                        {"Data scad. vers.", EditCercaScadVers}};
    int colonna = 0;
    for (const auto& [etichetta, campo] : cerca) {
        criteri->addWidget(new QLabel(QString::fromUtf8(etichetta), lista), 0, colonna);
        criteri->addWidget(campo, 1, colonna++);
        connect(campo, &QLineEdit::returnPressed, this, protetta(this, &TFattRaForm::attivaSelezione));
    }
    criteri->addWidget(BtnAttivaSelez, 1, colonna++);
    criteri->addWidget(BtnAnnullaSelez, 1, colonna);
    auto* filtro = new QHBoxLayout;
    filtro->addWidget(LabelSelezione, 1);
    filtro->addWidget(new QLabel(QStringLiteral("Filtro per data scad. vers."), lista));
    EditFiltroScadVers->setPlaceholderText(QStringLiteral("gg/mm/aaaa"));
    EditFiltroScadVers->setMaximumWidth(110);
    filtro->addWidget(EditFiltroScadVers);
    auto* layoutLista = new QVBoxLayout(lista);
    layoutLista->addLayout(criteri);
    layoutLista->addLayout(filtro);
    layoutLista->addWidget(Griglia, 1);
    layoutLista->addLayout(rigaPulsanti({BtnNuovo, BtnEdit, BtnElimina, BtnGiro, BtnGiroMassivo, BtnChiudi}));
    Pagine->addWidget(lista);

    // the edit page
    auto* pagina = new QWidget(Pagine);
    auto* griglia = new QGridLayout;
    int i = 0;
    for (const CampoPagina& c : kCampi) {
        auto* campo = new QLineEdit(pagina);
        campo->setReadOnly(!c.editabile);
        if (c.tipo == Tipo::Importo || c.tipo == Tipo::Intero)
            campo->setAlignment(Qt::AlignRight);
        if (c.editabile && c.tipo == Tipo::Importo)
            VirgolaDecimale::installa(campo);
        Campi.insert(QString::fromLatin1(c.colonna), campo);
        griglia->addWidget(new QLabel(QString::fromUtf8(c.etichetta), pagina), i / 2, (i % 2) * 2);
        griglia->addWidget(campo, i / 2, (i % 2) * 2 + 1);
        ++i;
        if (c.editabile)
            connect(campo, &QLineEdit::editingFinished, this, protetta(this, [this, campo] {
                        if (testoAllIngresso_.value(campo) != campo->text()) {
                            testoAllIngresso_.insert(campo, campo->text());
                            ricalcola();
                        }
                    }));
    }
    auto* layoutPagina = new QVBoxLayout(pagina);
    layoutPagina->addLayout(griglia);
    layoutPagina->addStretch();
    layoutPagina->addLayout(rigaPulsanti({BtnMemorizza, BtnAnnulla}));
    Pagine->addWidget(pagina);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Pagine);

    Griglia->PerSessione(sessione, kProgetto, kSituazioneGriglia);
    Griglia->NomeTabella = QStringLiteral("FATTRA");
    Griglia->CampiIndicizzati = QStringLiteral("ID");
    Griglia->OrdinePredefinito = QStringLiteral("ID");
    Griglia->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Griglia->PrimaDiAprire = [this] {
        QString sql = QStringLiteral("SELECT * FROM FATTRA WHERE ID IS NOT NULL");
        std::vector<std::pair<QString, db::ParamValue>> parametri;
        QString attiva;
        const auto criterio = [&](QLineEdit* campo, const char* colonna, const char* confronto, Tipo tipo) {
            const QString testo = campo->text().trimmed();
            if (testo.isEmpty())
                return;
            const QString nome = QStringLiteral("S_") + QString::fromLatin1(colonna);
            db::ParamValue valore = testo;
            if (tipo == Tipo::Data) {
                const std::optional<QDate> data = leggiData(testo);
                if (!data)
                    return;
                valore = *data;
            } else if (tipo == Tipo::Intero) {
                bool ok = false;
                const qint64 n = testo.toLongLong(&ok);
                if (!ok)
                    return;
                valore = int64_t(n);
            }
            sql += QStringLiteral(" AND %1 %2 :%3").arg(QString::fromLatin1(colonna), QString::fromLatin1(confronto), nome);
            parametri.emplace_back(nome, valore);
            attiva += QStringLiteral(" %1=%2;").arg(QString::fromLatin1(colonna), testo);
        };
        criterio(EditCercaId, "ID", "=", Tipo::Intero);
        criterio(EditCercaDataFattura, "DATAFATTURA", "=", Tipo::Data);
        criterio(EditCercaNumero, "NUMEROFATTURA", "CONTAINING", Tipo::Testo);
        criterio(EditCercaFornitore, "FORNITORE", "=", Tipo::Testo);
        criterio(EditCercaScadVers, "DATASCADENZAVERS", "=", Tipo::Data);
        LabelSelezione->setText(attiva.isEmpty() ? QString() : QStringLiteral("SELEZIONE ATTIVA:") + attiva);
        if (const std::optional<QDate> filtroData = leggiData(EditFiltroScadVers->text().trimmed())) {
            sql += QStringLiteral(" AND DATASCADENZAVERS = :FILTRO");
            parametri.emplace_back(QStringLiteral("FILTRO"), *filtroData);
        }
        Griglia->SQLIniziale = QStringList{sql};
        Griglia->ParametriIniziali = parametri;
    };
    for (const QString& colonna : TFattRa::colonneImporti())
        Griglia->modello().impostaDecimali(colonna, 2);
    Griglia->SorgenteDati(sessione.IBTransaction1());

    attesaFiltro_->setSingleShot(true);
    attesaFiltro_->setInterval(200);
    connect(attesaFiltro_, &QTimer::timeout, this, protetta(this, [this] { aggiorna(idCorrente()); }));
    connect(EditFiltroScadVers, &QLineEdit::textChanged, attesaFiltro_, qOverload<>(&QTimer::start));
    connect(BtnAttivaSelez, &QPushButton::clicked, this, protetta(this, &TFattRaForm::attivaSelezione));
    connect(BtnAnnullaSelez, &QPushButton::clicked, this, protetta(this, &TFattRaForm::annullaSelezione));
    connect(BtnNuovo, &QPushButton::clicked, this, protetta(this, &TFattRaForm::nuovo));
    connect(BtnEdit, &QPushButton::clicked, this, protetta(this, &TFattRaForm::edit));
    connect(BtnElimina, &QPushButton::clicked, this, protetta(this, &TFattRaForm::elimina));
    connect(BtnGiro, &QPushButton::clicked, this, protetta(this, &TFattRaForm::giro));
    connect(BtnGiroMassivo, &QPushButton::clicked, this, protetta(this, &TFattRaForm::giroMassivo));
    connect(BtnChiudi, &QPushButton::clicked, this, &QWidget::close);
    connect(BtnMemorizza, &QPushButton::clicked, this, protetta(this, &TFattRaForm::memorizza));
    connect(BtnAnnulla, &QPushButton::clicked, this, protetta(this, &TFattRaForm::annulla));
    aggiorna();
}

TFattRaForm::~TFattRaForm()
{
    Griglia->Chiudi();
}

void TFattRaForm::aggiorna(int32_t posiziona)
{
    sessione().IBTransaction1().refresh();
    Griglia->Apri();
    if (posiziona > 0)
        Griglia->posiziona(QStringLiteral("ID"), posiziona);
}

void TFattRaForm::attivaSelezione()
{
    aggiorna();
}

void TFattRaForm::annullaSelezione()
{
    const int32_t corrente = idCorrente();
    for (QLineEdit* campo : std::initializer_list<QLineEdit*>{EditCercaId, EditCercaDataFattura, EditCercaNumero, EditCercaFornitore, EditCercaScadVers})
        campo->clear();
    aggiorna(corrente);
}

bool TFattRaForm::SelezionaFattRa(int32_t id)
{
    aggiorna(id);
    if (idCorrente() == id)
        return true;
    for (QLineEdit* campo : std::initializer_list<QLineEdit*>{EditCercaId, EditCercaDataFattura, EditCercaNumero, EditCercaFornitore, EditCercaScadVers, EditFiltroScadVers})
        campo->clear();
    attesaFiltro_->stop();
    aggiorna(id);
    return idCorrente() == id;
}

int32_t TFattRaForm::idCorrente() const
{
    if (!Griglia->aperto() || Griglia->modello().rowCount() == 0)
        return 0;
    return Griglia->valoreCorrente(QStringLiteral("ID")).toInt();
}

bool TFattRaForm::bloccaCorrente(bool tieni)
{
    const int32_t id = idCorrente();
    if (id == 0) {
        sessione().messages().warning(QStringLiteral("Nessun record selezionato"));
        return false;
    }
    const QString avviso = QStringLiteral("Attenzione: il record selezionato è in uso da parte di un altro utente o è già stato eliminato");
    if (!contabilita_.CheckLockFattRa(QString::number(id), true) || !ritenute_.Leggi(id)) {
        contabilita_.CheckLockFattRa(QString::number(id), false);
        sessione().messages().warning(avviso);
        return false;
    }
    if (!tieni)
        contabilita_.CheckLockFattRa(QString::number(id), false);
    return true;
}

void TFattRaForm::nuovo()
{
    TFattRaInsForm inserimento(this, contabilita_);
    if (inserimento.exec() != QDialog::Accepted)
        return;
    aggiorna(inserimento.id());
    if (const std::optional<TFattRa> letto = ritenute_.Leggi(inserimento.id()))
        apriPagina(Modo::Inserimento, *letto);
}

void TFattRaForm::edit()
{
    if (!bloccaCorrente(true))
        return;
    apriPagina(Modo::Modifica, *ritenute_.Leggi(idCorrente()));
}

void TFattRaForm::apriPagina(Modo modo, const TFattRa& record)
{
    modo_ = modo;
    record_ = record;
    mostraRecord();
    Pagine->setCurrentIndex(1);
    Campi.value(QStringLiteral("COMPENSI"))->setFocus();
}

void TFattRaForm::tornaAllaLista(int32_t posiziona)
{
    modo_ = Modo::Lista;
    Pagine->setCurrentIndex(0);
    aggiorna(posiziona);
}

void TFattRaForm::mostraRecord()
{
    const QStringList valori = record_.valoriTestuali();
    for (const CampoPagina& c : kCampi) {
        const QString colonna = QString::fromLatin1(c.colonna);
        QLineEdit* campo = Campi.value(colonna);
        const int indice = static_cast<int>(TFattRa::colonne().indexOf(colonna));
        if (c.tipo == Tipo::Importo)
            campo->setText(formato_italiano::importo(*campoImporto(record_, colonna), 2));
        else
            campo->setText(valori[indice]);
        testoAllIngresso_.insert(campo, campo->text());
    }
}

bool TFattRaForm::leggiPagina(bool zitto)
{
    TFattRa letto = record_;
    for (const CampoPagina& c : kCampi) {
        if (!c.editabile)
            continue;
        const QString colonna = QString::fromLatin1(c.colonna);
        QLineEdit* campo = Campi.value(colonna);
        const QString testo = campo->text().trimmed();
        if (c.tipo == Tipo::Importo) {
            const std::optional<double> valore = testo.isEmpty() ? std::optional<double>(0.0) : leggiImporto(testo);
            if (!valore) {
                if (!zitto) {
                    sessione().messages().warning(QStringLiteral("Specificare un valore valido per ") + QString::fromUtf8(c.etichetta));
                    campo->setFocus();
                }
                return false;
            }
            *campoImporto(letto, colonna) = *valore;
        } else {
            const std::optional<QDate> valore = testo.isEmpty() ? std::optional<QDate>(QDate()) : leggiData(testo);
            if (!valore) {
                if (!zitto) {
                    sessione().messages().warning(QStringLiteral("Specificare una data valida per ") + QString::fromUtf8(c.etichetta));
                    campo->setFocus();
                }
                return false;
            }
            *campoData(letto, colonna) = *valore;
        }
    }
    record_ = letto;
    return true;
}

void TFattRaForm::ricalcola()
{
    if (modo_ == Modo::Lista || !leggiPagina(true))
        return;
    ritenute_.Calcola(record_, modo_ == Modo::Modifica);
    mostraRecord();
}

void TFattRaForm::memorizza()
{
    if (modo_ == Modo::Lista || !leggiPagina(false))
        return;
    const int32_t id = record_.ID;
    if (modo_ == Modo::Modifica)
        contabilita_.CheckLockFattRa(QString::number(id), false);
    db::Transaction& transazione = sessione().IBTransaction1();
    try {
        transazione.refresh();   // what others committed meanwhile, before writing
        ritenute_.ScriviFattRa(record_, transazione);
    } catch (const ErroreOperazione& errore) {
        if (transazione.isActive())
            transazione.rollbackRetaining();
        QString testo = QStringLiteral("Errore interno durante il salvataggio dei dati:\r") + errore.message();
        if (modo_ == Modo::Inserimento) {
            try {
                db::Query::exec(transazione, QStringLiteral("DELETE FROM FATTRA WHERE ID = :ID"), {{QStringLiteral("ID"), int64_t(id)}});
                transazione.commitRetaining();
            } catch (const db::DbError& cancellazione) {
                testo += QStringLiteral("\rErrore interno durante l'annullamento:\r") + cancellazione.message() + QStringLiteral("\r\r") +
                    QStringLiteral("Cancellare manualmente il record con ID \"%1\"").arg(id);
            }
            sessione().messages().error(testo);
            tornaAllaLista(0);
            return;
        }
        contabilita_.CheckLockFattRa(QString::number(id), true);
        sessione().messages().error(testo);
        return;
    }
    tornaAllaLista(id);
}

void TFattRaForm::cancellaInserito(const QString& prefisso)
{
    db::Transaction& transazione = sessione().IBTransaction1();
    try {
        transazione.refresh();   // what others committed meanwhile, before writing
        db::Query::exec(transazione, QStringLiteral("DELETE FROM FATTRA WHERE ID = :ID"), {{QStringLiteral("ID"), int64_t(record_.ID)}});
        transazione.commitRetaining();
    } catch (const db::DbError& errore) {
        if (transazione.isActive())
            transazione.rollbackRetaining();
        sessione().messages().error(prefisso + errore.message() + QStringLiteral("\r\r") +
                                    QStringLiteral("cancellare manualmente il record con ID \"%1\"").arg(record_.ID));
    }
}

void TFattRaForm::annulla()
{
    if (modo_ == Modo::Modifica)
        contabilita_.CheckLockFattRa(QString::number(record_.ID), false);
    else if (modo_ == Modo::Inserimento)
        cancellaInserito(QStringLiteral("Errore interno:\r"));
    tornaAllaLista(modo_ == Modo::Modifica ? record_.ID : 0);
}

void TFattRaForm::elimina()
{
    if (!bloccaCorrente(true))
        return;
    const int32_t id = idCorrente();
    if (!sessione().messages().askYesNo(QStringLiteral("Confermare l'eliminazione?"))) {
        contabilita_.CheckLockFattRa(QString::number(id), false);
        return;
    }
    contabilita_.CheckLockFattRa(QString::number(id), false);
    db::Transaction& transazione = sessione().IBTransaction1();
    try {
        transazione.refresh();   // what others committed meanwhile, before writing
        db::Query::exec(transazione, QStringLiteral("DELETE FROM FATTRA WHERE ID = :ID"), {{QStringLiteral("ID"), int64_t(id)}});
        transazione.commitRetaining();
    } catch (const db::DbError& errore) {
        if (transazione.isActive())
            transazione.rollbackRetaining();
        sessione().messages().error(QStringLiteral("Errore interno durante l'eliminazione:\r") + errore.message());
    }
    aggiorna();
}

void TFattRaForm::giro()
{
    if (!bloccaCorrente(false))
        return;
    const int32_t id = idCorrente();
    const std::optional<TFattRa> record = ritenute_.Leggi(id);
    if (!record)
        return;
    MessageService& messaggi = sessione().messages();
    db::Transaction& transazione = sessione().IBTransaction1();
    if (record->GIRORITENUTA != 0) {
        auto lettura = db::Transaction::startReadOnly(sessione().IBDatabase1());
        const bool esiste = db::Query::selectValue(*lettura, QStringLiteral("SELECT COUNT(*) FROM PNOTA WHERE CODICEINTERNO = :C"),
                                                   {{QStringLiteral("C"), int64_t(record->GIRORITENUTA)}})
                                .toInt() > 0;
        if (esiste) {
            TPartitaForm partita(contabilita_);
            partita.selezionaRegistrazione(record->GIRORITENUTA);
            partita.eseguiModale();
            return;
        }
        // a code of an older archive that no longer names a registration
        std::optional<int64_t> nuovo;
        while (true) {
            const std::optional<QString> testo = messaggi.inputBox(
                QStringLiteral("Inserimento valore"),
                QStringLiteral("Il codice registrazione memorizzato non esiste. Se la registrazione ha un altro codice ed è noto inserirlo "
                               "ora. Altrimenti il valore verrà resettato"),
                QString());
            if (!testo)
                break;
            bool ok = false;
            const qint64 numero = testo->trimmed().toLongLong(&ok);
            if (ok && numero > 0 && numero <= std::numeric_limits<int32_t>::max()) {
                nuovo = numero;
                break;
            }
            messaggi.warning(QStringLiteral("Inserire un valore numerico"));
        }
        try {
            transazione.refresh();   // what others committed meanwhile, before writing
            db::Query::exec(transazione, QStringLiteral("UPDATE FATTRA SET GIRORITENUTA = :G WHERE ID = :ID"),
                            {{QStringLiteral("G"), nuovo ? db::ParamValue(*nuovo) : db::nullValue()}, {QStringLiteral("ID"), int64_t(id)}});
            transazione.commitRetaining();
        } catch (const db::DbError& errore) {
            if (transazione.isActive())
                transazione.rollbackRetaining();
            messaggi.error(QStringLiteral("Errore interno durante l'aggiornamento del riferimento giro ritenuta:\r") + errore.message());
        }
        aggiorna(id);
        return;
    }
    TGiroRitenutaComponent componente(contabilita_);
    componente.ID = id;
    componente.DataGiro = record->DATASCADENZAVERS;
    try {
        componente.ComponiGiro();
    } catch (const ErroreOperazione& errore) {
        messaggi.error(QStringLiteral("Operazione non consentita\r\n") + errore.message());
        return;
    }
    TConfGiroRitAccForm conferma(this, contabilita_, componente.DataGiro);
    if (conferma.exec() != QDialog::Accepted)
        return;
    componente.DataGiro = conferma.data();
    try {
        componente.ComponiGiro();
        componente.ScriviGiro();
    } catch (const ErroreOperazione& errore) {
        messaggi.error(QStringLiteral("Operazione fallita\r\n") + errore.message());
        aggiorna(id);
        return;
    }
    aggiorna(id);
    messaggi.information(QStringLiteral("Giro effettuato"));
}

void TFattRaForm::giroMassivo()
{
    MessageService& messaggi = sessione().messages();
    auto nonConsentita = [&](const QString& testo) { messaggi.error(QStringLiteral("Operazione non consentita\r\n") + testo); };
    const QString testoFiltro = EditFiltroScadVers->text().trimmed();
    if (testoFiltro.isEmpty())
        return nonConsentita(QStringLiteral("Impostare una data scad. vers. di filtro"));
    const std::optional<QDate> filtro = leggiData(testoFiltro);
    if (!filtro)
        return nonConsentita(QStringLiteral("Data scad. vers. di filtro impostata non valida"));
    attesaFiltro_->stop();
    aggiorna(idCorrente());
    // the rows the list shows
    std::vector<GiroRitenuteMassivo::Riga> righe;
    const ModelloGriglia& modello = Griglia->modello();
    const int cId = modello.colonna(QStringLiteral("ID"));
    const int cNumero = modello.colonna(QStringLiteral("NUMEROFATTURA"));
    const int cData = modello.colonna(QStringLiteral("DATAFATTURA"));
    const int cGiro = modello.colonna(QStringLiteral("GIRORITENUTA"));
    for (int r = 0; r < modello.rowCount(); ++r)
        righe.push_back({modello.valore(r, cId).toInt(), modello.testo(r, cNumero), modello.valore(r, cData).toDate(),
                         modello.valore(r, cGiro).toInt()});
    if (righe.empty())
        return nonConsentita(QStringLiteral("Il filtro impostato non individua nessun record"));
    GiroRitenuteMassivo massivo(contabilita_, *filtro);
    TComunicazioneForm avanzamento(this);
    avanzamento.mostra(QStringLiteral("Verifica dati"));
    const QStringList rapporto = massivo.verifica(righe);
    avanzamento.chiudi();
    if (!rapporto.isEmpty()) {
        TRapportoGiroForm(this, QStringLiteral("Rilevate segnalazioni bloccanti - Operazione non consentita"), rapporto).exec();
        return;
    }
    const size_t candidati = GiroRitenuteMassivo::daContabilizzare(righe).size();
    if (candidati == 0) {
        messaggi.information(QStringLiteral("Nessuna ritenuta da contabilizzare"));
        return;
    }
    if (!messaggi.askYesNo(QStringLiteral("Effettuare il giro per le %1 ritenute individuate?").arg(candidati)))
        return;
    avanzamento.mostra(QStringLiteral("Elaborazione"));
    try {
        massivo.esegui(righe, [&](int fatte) { avanzamento.impostaPasso(fatte, static_cast<qint64>(candidati)); });
    } catch (const ErroreOperazione& errore) {
        avanzamento.chiudi();
        aggiorna(idCorrente());
        messaggi.error(errore.message());
        return;
    }
    avanzamento.chiudi();
    aggiorna(idCorrente());
    messaggi.information(QStringLiteral("Elaborazione completata"));
}

void TFattRaForm::closeEvent(QCloseEvent* event)
{
    if (modo_ != Modo::Lista) {
        sessione().messages().warning(QStringLiteral("Memorizzare o annullare le modifiche in corso prima di chiudere la finestra"));
        event->ignore();
        return;
    }
    TFinestraModulo::closeEvent(event);
}
