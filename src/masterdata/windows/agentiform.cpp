#include "masterdata/windows/agentiform.h"

#include <limits>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

#include "common/sqltext.h"
#include "db/dberror.h"
#include "db/query.h"
#include "db/transaction.h"
#include "framework/core/azioneprotetta.h"
#include "framework/windows/kzrgrid.h"
#include "framework/windows/modellogriglia.h"
#include "masterdata/windows/agentiagemagform.h"
#include "masterdata/core/datamodulevartem.h"
#include "session/core/messageservice.h"
#include "session/core/ricercakzr.h"
#include "session/core/richiestakzr.h"
#include "session/core/tabxform.h"

namespace {

const QString kColonneLista = QStringLiteral(
    "CODICE, DESCRIZIONE, RAGSOC, INDIRIZZO, CAP, CITTA, PROVINCIA, CAST(ROUND(PROVVIGIONE,2) AS DECIMAL(15,2)) PROVVIGIONE, "
    "ZONA1, ZONA2, ZONA3, RAGGRUPPAMENTO, USERNAME, EMAIL, BLOCCO, CLASSIFICAZIONE1, CLASSIFICAZIONE2, CLASSIFICAZIONE3, "
    "CLASSIFICAZIONE4, CLASSIFICAZIONE5, ABILITATOPROFORMA");

TFinestraAnagrafica::Configurazione configurazione()
{
    TFinestraAnagrafica::Configurazione c;
    c.descrizione.tabella = QStringLiteral("AGENTI");
    // the password is never listed: the list is what the grid shows and prints
    c.descrizione.selezione = kColonneLista;
    c.descrizione.condizioneBase = QStringLiteral("1=1");
    c.descrizione.criteri = {{QStringLiteral("CODICE"), true},
                             {QStringLiteral("RAGSOC"), false},
                             {QStringLiteral("INDIRIZZO"), false},
                             {QStringLiteral("CITTA"), false},
                             {QStringLiteral("USERNAME"), false}};
    c.descrizione.messaggioInUso = QStringLiteral("Attenzione: la frase corrente è in uso da un'altro utente");
    c.descrizione.fileErrore = QStringLiteral("errore.sql");
    c.descrizione.registraAggiornamento = false;
    c.descrizione.motivoErroreInserimento = false;
    c.situazioneFinestra = TDataModuleVartem::Situazione::FinestraAgenti;
    c.situazioneGriglia = TDataModuleVartem::Situazione::GrigliaAgenti;
    c.titolo = QStringLiteral("Gestione Agenti");
    c.schede = {QStringLiteral("Pagina 1")};
    c.etichetteCriteri = {QStringLiteral("Codice"), QStringLiteral("Ragione sociale"), QStringLiteral("Indirizzo"),
                          QStringLiteral("Città"), QStringLiteral("Username")};
    return c;
}

QLineEdit* campo(QWidget* parent, int lunghezza)
{
    auto* edit = new QLineEdit(parent);
    edit->setMaxLength(lunghezza);
    return edit;
}

db::ParamValue testoONull(const QString& testo)
{
    return db::textOrNull(sqltext::acuteForApostrophes(testo.trimmed()));
}

const char* const kColonneConsultazione[][2] = {
    {"CODICE", "Codice"},           {"DESCRIZIONE", "Descrizione"},       {"RAGSOC", "Ragione sociale"},
    {"INDIRIZZO", "Indirizzo"},     {"CAP", "CAP"},                       {"CITTA", "Città"},
    {"PROVINCIA", "Provincia"},     {"ZONA1", "Zona 1"},                  {"ZONA2", "Zona 2"},
    {"ZONA3", "Zona 3"},            {"PROVVIGIONE", "Provvigione"},       {"RAGGRUPPAMENTO", "Raggruppamento"},
    {"USERNAME", "Username"},       {"PASSWORD", "Password"},             {"EMAIL", "E-mail"},
    {"BLOCCO", "Blocco"},           {"CLASSIFICAZIONE1", "Classificazione1"}, {"CLASSIFICAZIONE2", "Classificazione2"},
    {"CLASSIFICAZIONE3", "Classificazione3"}, {"CLASSIFICAZIONE4", "Classificazione4"},
    {"CLASSIFICAZIONE5", "Classificazione5"}, {"ABILITATOPROFORMA", "Agente abilitato a proforma"},
};

const QStringList kColonneSiNo{QStringLiteral("BLOCCO"), QStringLiteral("ABILITATOPROFORMA")};

} // namespace

TAgentiForm::TAgentiForm(TDataModuleVartem& dataModule, QWidget* parent)
    : TFinestraAnagrafica(dataModule, configurazione(), parent)
    , EditCodice(campo(this, 10))
    , EditDescrizione(campo(this, 20))
    , MemoRagSoc(new QPlainTextEdit(this))
    , EditIndirizzo(campo(this, 32))
    , EditCap(campo(this, 5))
    , EditCitta(campo(this, 32))
    , EditProvincia(campo(this, 2))
    , EditProvvigione(campo(this, 10))
    , EditRaggruppamento(campo(this, 10))
    , EditUsername(campo(this, 64))
    , EditPassword(campo(this, 64))
    , EditEmail(campo(this, 200))
    , CheckBlocco(new QCheckBox(QStringLiteral("Blocco"), this))
    , EditMagazzini(new QLineEdit(this))
    , BtnClassificazione3(new QPushButton(QStringLiteral("Classificazione3"), this))
    , CheckProforma(new QCheckBox(QStringLiteral("Agente abilitato a proforma"), this))
    , ConsultazioneMagazzini(new QLineEdit(this))
    , PanelB2B(new QWidget(this))
    , GrigliaB2B(new TKZRGrid(PanelB2B))
    , BtnClientiB2B(new QPushButton(QStringLiteral("Clienti B2B correlati all'agente corrente"), PanelB2B))
    , timerMagazzini_(new QTimer(this))
    , timerB2B_(new QTimer(this))
{
    for (auto& combo : ComboZona)
        combo = new QComboBox(this);
    for (size_t i = 0; i < ComboClassificazione.size(); ++i) {
        ComboClassificazione[i] = new QComboBox(this);
        LabelClassificazione[i] = new QLabel(QStringLiteral("Classificazione%1").arg(i + 1), this);
    }
    EditCodice->setReadOnly(true);
    EditPassword->setEchoMode(QLineEdit::Password);
    EditMagazzini->setReadOnly(true);
    ConsultazioneMagazzini->setReadOnly(true);

    aggiornaSchema();
    preparaVarianti();
    riempiZone();
    costruisci();

    // B2B customers panel under the frames.
    auto* b2b = new QVBoxLayout(PanelB2B);
    b2b->setContentsMargins(0, 0, 0, 0);
    b2b->addWidget(BtnClientiB2B);
    b2b->addWidget(GrigliaB2B);
    static_cast<QVBoxLayout*>(layout())->insertWidget(2, PanelB2B);
    TTabXForm& session = dataModule.sessione();
    GrigliaB2B->CodiceProgetto = TDataModuleVartem::CodiceProgetto;
    GrigliaB2B->Situazione = TDataModuleVartem::Situazione::GrigliaClientiAgenti;
    GrigliaB2B->Utente = session.GetNumUser();
    GrigliaB2B->NomeTabella = QStringLiteral("CLIENTI");
    GrigliaB2B->TabellaPiccola = true;
    GrigliaB2B->SorgenteDati(session.IBTransaction1());
    GrigliaB2B->PrimaDiAprire = [this] {
        const int agente = agenteAttivo();
        GrigliaB2B->SQLIniziale = {agente > 0 ? QStringLiteral("SELECT * FROM CLIENTI WHERE AGENTEB2B = :AGENTE")
                                              : QStringLiteral("SELECT * FROM CLIENTI WHERE 1 = 0")};
        GrigliaB2B->ParametriIniziali.clear();
        if (agente > 0)
            GrigliaB2B->ParametriIniziali.push_back({QStringLiteral("AGENTE"), int64_t{agente}});
    };
    connect(BtnClientiB2B, &QPushButton::clicked, this, protetta(this, &TAgentiForm::scegliClienteB2B));
    connect(BtnClassificazione3, &QPushButton::clicked, this, protetta(this, [this] {
        TAgentiAgeMagForm form(this->dataModule().sessione(), gestore().codiceCorrente().toInt(), this);
        form.exec();
        EditMagazzini->setText(TAgentiAgeMagForm::elenco(this->dataModule().sessione(), gestore().codiceCorrente().toInt()));
    }));
    connect(ComboClassificazione[0], &QComboBox::currentTextChanged, this, protetta(this, [this] { aggiornaPannelloB2B(); }));

    timerMagazzini_->setSingleShot(true);
    timerMagazzini_->setInterval(400);
    connect(timerMagazzini_, &QTimer::timeout, this, protetta(this, &TAgentiForm::aggiornaMagazzini));
    timerB2B_->setSingleShot(true);
    timerB2B_->setInterval(200);
    connect(timerB2B_, &QTimer::timeout, this, protetta(this, &TAgentiForm::aggiornaB2B));
    rigaCambiata();
    aggiornaB2B();
}

TAgentiForm::~TAgentiForm() = default;

void TAgentiForm::aggiornaSchema()
{
    db::Database& archivio = dataModule().sessione().IBDatabase1();
    for (const char* ddl : {"ALTER TABLE AGENTI ADD CLASSIFICAZIONE3 Varchar(20) ", "ALTER TABLE AGENTI ADD CLASSIFICAZIONE4 Varchar(20) ",
                            "ALTER TABLE AGENTI ADD ABILITATOPROFORMA SMALLINT ", "ALTER TABLE AGENTI ADD CLASSIFICAZIONE5 Varchar(20) "}) {
        try {
            db::Transaction transaction(archivio);
            transaction.start();
            db::Query::executeImmediate(transaction, QString::fromLatin1(ddl));
            transaction.commit();
        } catch (const db::DbError&) {
            // the column is there already
        }
    }
    dataModule().sessione().IBTransaction1().restart();
}

void TAgentiForm::preparaVarianti()
{
    TDataModuleVartem& dm = dataModule();
    tesp_ = dm.ValoreTabX(QStringLiteral("ModelloPersonalizzazioni"), false).trimmed() == QLatin1String("TESP2012");
    magMultipli_ = tesp_ && dm.ValoreTabX(QStringLiteral("AbilitaMagMultipli"), false).trimmed() == QLatin1String("1");
    const bool aggiuntivo = dm.ValoreTabX(QStringLiteral("AbilitaAgenteAggiuntivo"), false).trimmed() == QLatin1String("1");
    fascePrezzi_ = tesp_ || dm.ValoreTabX(QStringLiteral("CollClass2AgentiTipiPr"), false).trimmed() == QLatin1String("1");

    auto lettura = db::Transaction::startReadOnly(dm.sessione().IBDatabase1());
    auto carica = [&lettura](QComboBox* combo, const QString& sql, bool conCodice) {
        combo->addItem(QString());
        db::Query query(*lettura, sql);
        query.execute();
        while (query.next()) {
            if (conCodice)
                combo->addItem(query.field(0).asString() + QStringLiteral(" - ") + query.field(1).asString(),
                               query.field(0).asString());
            else
                combo->addItem(query.field(0).asString());
        }
    };
    if (fascePrezzi_) {
        LabelClassificazione[1]->setText(QStringLiteral("Fascia prezzi"));
        carica(ComboClassificazione[1], QStringLiteral("SELECT CODICE, DESCRIZIONE FROM TIPIPR ORDER BY CODICE"), true);
    } else {
        ComboClassificazione[1]->setEditable(true);
    }
    if (tesp_) {
        LabelClassificazione[0]->setText(QStringLiteral("Tipo agente"));
        ComboClassificazione[0]->addItems({QString(), QStringLiteral("Showroom"), QStringLiteral("SuperShowroom"),
                                           QStringLiteral("Stat"), QStringLiteral("Solo consultazione"),
                                           QStringLiteral("SuperShowroom c1"), QStringLiteral("B2B")});
        LabelClassificazione[2]->setText(magMultipli_ ? QStringLiteral("Magazzini") : QStringLiteral("Magazzino"));
        const bool web = dm.ValoreTabX(QStringLiteral("WEBMODALITASTOREORDINI"), true).trimmed() == QLatin1String("1");
        ComboClassificazione[2]->addItems({QString(), web ? QStringLiteral("Magazzino1") : QStringLiteral("Predefinito"),
                                           QStringLiteral("Predefinito2"), QStringLiteral("Special"), QStringLiteral("Magazzino3")});
        LabelClassificazione[3]->setText(QStringLiteral("Gruppo merce"));
        LabelClassificazione[4]->setText(QStringLiteral("Classificazione default store"));
        for (int i : {3, 4})
            carica(ComboClassificazione[static_cast<size_t>(i)],
                   QStringLiteral("SELECT DESCRIZIONE FROM CLASSIFICAZIONE1 ORDER BY DESCRIZIONE"), false);
    } else {
        if (aggiuntivo)
            ComboClassificazione[0]->addItems({QString(), QStringLiteral("AGGIUNTIVO")});
        else
            ComboClassificazione[0]->setEditable(true);
        for (int i : {2, 3, 4})
            ComboClassificazione[static_cast<size_t>(i)]->setEditable(true);
    }
    lettura->commit();
    ComboClassificazione[2]->setVisible(!magMultipli_);
    EditMagazzini->setVisible(magMultipli_);
    BtnClassificazione3->setVisible(magMultipli_);
    ConsultazioneMagazzini->setVisible(magMultipli_);
    PanelB2B->setVisible(false);
}

void TAgentiForm::riempiZone()
{
    auto lettura = db::Transaction::startReadOnly(dataModule().sessione().IBDatabase1());
    db::Query query(*lettura, QStringLiteral("SELECT CODICE, DESCRIZIONE, DESCRIZIONE1 FROM ZONE ORDER BY DESCRIZIONE"));
    for (QComboBox* combo : ComboZona)
        combo->addItem(QString());
    query.execute();
    while (query.next()) {
        const QString testo = query.field(1).asString().leftJustified(10, QLatin1Char(' '), true) + QStringLiteral(" - ")
            + query.field(2).asString();
        for (QComboBox* combo : ComboZona)
            combo->addItem(testo, query.field(0).asInt());
        descrizioniZone_.insert(query.field(0).asInt(), query.field(2).asString());
    }
    lettura->commit();
}

QWidget* TAgentiForm::creaConsultazione()
{
    auto* frame = new QWidget(this);
    auto* form = new QFormLayout(frame);
    for (const auto& [colonna, etichetta] : kColonneConsultazione) {
        const QString nome = QString::fromLatin1(colonna);
        if (kColonneSiNo.contains(nome)) {
            // a flag reads as a check box, which the view does not let change
            auto* casella = new QCheckBox(QString::fromUtf8(etichetta), frame);
            casella->setAttribute(Qt::WA_TransparentForMouseEvents);
            casella->setFocusPolicy(Qt::NoFocus);
            ConsultazioneSiNo.insert(nome, casella);
            form->addRow(QString(), casella);
            continue;
        }
        auto* edit = new QLineEdit(frame);
        edit->setReadOnly(true);
        Consultazione.insert(nome, edit);
        form->addRow(QString::fromUtf8(etichetta), edit);
    }
    if (magMultipli_)
        form->addRow(QStringLiteral("Magazzini"), ConsultazioneMagazzini);
    return frame;
}

QWidget* TAgentiForm::creaEditazione()
{
    auto* frame = new QWidget(this);
    auto* form = new QFormLayout(frame);
    MemoRagSoc->setFixedHeight(48);
    form->addRow(QStringLiteral("Codice"), EditCodice);
    form->addRow(QStringLiteral("Descrizione"), EditDescrizione);
    form->addRow(QStringLiteral("Ragione sociale"), MemoRagSoc);
    form->addRow(QStringLiteral("Indirizzo"), EditIndirizzo);
    form->addRow(QStringLiteral("CAP"), EditCap);
    form->addRow(QStringLiteral("Città"), EditCitta);
    form->addRow(QStringLiteral("Provincia"), EditProvincia);
    for (size_t i = 0; i < ComboZona.size(); ++i)
        form->addRow(QStringLiteral("Zona %1").arg(i + 1), ComboZona[i]);
    form->addRow(QStringLiteral("Provvigione"), EditProvvigione);
    form->addRow(QStringLiteral("Raggruppamento"), EditRaggruppamento);
    form->addRow(QStringLiteral("Username"), EditUsername);
    form->addRow(QStringLiteral("Password"), EditPassword);
    form->addRow(QStringLiteral("E-mail"), EditEmail);
    form->addRow(QString(), CheckBlocco);
    for (size_t i = 0; i < ComboClassificazione.size(); ++i) {
        if (i == 2) {
            auto* riga = new QHBoxLayout;
            riga->addWidget(ComboClassificazione[i], 1);
            riga->addWidget(EditMagazzini, 1);
            riga->addWidget(BtnClassificazione3);
            form->addRow(LabelClassificazione[i], riga);
        } else {
            form->addRow(LabelClassificazione[i], ComboClassificazione[i]);
        }
    }
    form->addRow(QString(), CheckProforma);
    return frame;
}

std::optional<QString> TAgentiForm::chiediNuovoCodice()
{
    MessageService& messages = dataModule().sessione().messages();
    auto lettura = db::Transaction::startReadOnly(dataModule().sessione().IBDatabase1());
    QString proposta = db::Query::selectValue(*lettura, QStringLiteral("SELECT COALESCE(MAX(CODICE),0)+1 FROM AGENTI")).toString();
    for (;;) {
        const std::optional<QString> risposta = messages.inputBox(QStringLiteral("Nuovo"), QStringLiteral("Inserire un codice"), proposta);
        if (!risposta)
            return std::nullopt;
        bool intero = false;
        const qint64 codice = risposta->trimmed().toLongLong(&intero);
        if (!intero || codice <= 0 || codice > std::numeric_limits<int>::max()) {
            messages.warning(QStringLiteral("Attenzione: il codice deve essere un numero intero positivo"));
            proposta = *risposta;
            continue;
        }
        const bool inUso = db::Query::selectValue(*lettura, QStringLiteral("SELECT 1 FROM AGENTI WHERE CODICE = :C"),
                                                  {{QStringLiteral("C"), int64_t{codice}}})
                               .isValid();
        if (inUso) {
            messages.warning(QStringLiteral("Attenzione: codice già in uso"));
            proposta = *risposta;
            continue;
        }
        return QString::number(codice);
    }
}

void TAgentiForm::selezionaValore(QComboBox* combo, const QVariant& valore)
{
    if (valore.isNull()) {
        combo->setCurrentIndex(0);
        return;
    }
    int indice = combo->findData(valore.toString());
    if (indice < 0)
        indice = combo->findData(valore.toInt());
    if (indice < 0)
        indice = combo->findText(valore.toString());
    if (indice >= 0)
        combo->setCurrentIndex(indice);
    else if (combo->isEditable())
        combo->setEditText(valore.toString());
    else
        combo->setCurrentIndex(0);
}

QString TAgentiForm::valoreCombo(const QComboBox* combo) const
{
    if (combo->isEditable())
        return combo->currentText();
    const QVariant dato = combo->currentData();
    return dato.isValid() ? dato.toString() : combo->currentText();
}

void TAgentiForm::riempiEditazione(bool nuovo)
{
    const QString codice = gestore().codiceCorrente();
    EditCodice->setText(codice);
    for (QLineEdit* edit : {EditDescrizione, EditIndirizzo, EditCap, EditCitta, EditProvincia, EditProvvigione,
                            EditRaggruppamento, EditUsername, EditPassword, EditEmail})
        edit->clear();
    MemoRagSoc->clear();
    CheckBlocco->setChecked(false);
    CheckProforma->setChecked(false);
    for (QComboBox* combo : ComboZona)
        combo->setCurrentIndex(0);
    for (QComboBox* combo : ComboClassificazione) {
        combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
        if (combo->isEditable())
            combo->setEditText(QString());
    }
    EditMagazzini->setText(TAgentiAgeMagForm::elenco(dataModule().sessione(), codice.toInt()));
    if (nuovo)
        return;
    auto testo = [this](const char* colonna) { return valoreCorrente(QString::fromLatin1(colonna)).toString(); };
    EditDescrizione->setText(testo("DESCRIZIONE"));
    MemoRagSoc->setPlainText(testo("RAGSOC"));
    EditIndirizzo->setText(testo("INDIRIZZO"));
    EditCap->setText(testo("CAP"));
    EditCitta->setText(testo("CITTA"));
    EditProvincia->setText(testo("PROVINCIA"));
    const QVariant provvigione = valoreCorrente(QStringLiteral("PROVVIGIONE"));
    static const QLocale italiano(QLocale::Italian, QLocale::Italy);
    EditProvvigione->setText(provvigione.isNull() ? QString()
                                                  : italiano.toString(provvigione.toDouble(), 'f', 2).remove(italiano.groupSeparator()));
    EditRaggruppamento->setText(testo("RAGGRUPPAMENTO"));
    EditUsername->setText(testo("USERNAME"));
    EditEmail->setText(testo("EMAIL"));
    CheckBlocco->setChecked(valoreCorrente(QStringLiteral("BLOCCO")).toInt() == 1);
    CheckProforma->setChecked(valoreCorrente(QStringLiteral("ABILITATOPROFORMA")).toInt() == 1);
    for (size_t i = 0; i < ComboZona.size(); ++i)
        selezionaValore(ComboZona[i], valoreCorrente(QStringLiteral("ZONA%1").arg(i + 1)));
    for (size_t i = 0; i < ComboClassificazione.size(); ++i)
        selezionaValore(ComboClassificazione[i], valoreCorrente(QStringLiteral("CLASSIFICAZIONE%1").arg(i + 1)));
    // the password is read only for the edit field, which never shows it
    auto lettura = db::Transaction::startReadOnly(dataModule().sessione().IBDatabase1());
    EditPassword->setText(db::Query::selectValue(*lettura, QStringLiteral("SELECT PASSWORD FROM AGENTI WHERE CODICE = :C"),
                                                 {{QStringLiteral("C"), int64_t{codice.toInt()}}})
                              .toString());
    lettura->commit();
}

std::optional<GestoreAnagrafica::Assegnazioni> TAgentiForm::assegnazioni()
{
    static const QLocale italiano(QLocale::Italian, QLocale::Italy);
    QString testoProvvigione = EditProvvigione->text().trimmed();
    testoProvvigione.replace(QLatin1Char('.'), QLatin1Char(','));
    bool numero = false;
    const double provvigione = italiano.toDouble(testoProvvigione, &numero);
    bool intero = false;
    const int raggruppamento = EditRaggruppamento->text().trimmed().toInt(&intero);
    auto zona = [](const QComboBox* combo) {
        const QVariant codice = combo->currentData();
        return codice.isValid() ? db::ParamValue(int64_t{codice.toInt()}) : db::nullValue();
    };
    GestoreAnagrafica::Assegnazioni lista = {
        {QStringLiteral("DESCRIZIONE"), testoONull(EditDescrizione->text())},
        {QStringLiteral("RAGSOC"), testoONull(MemoRagSoc->toPlainText().left(64))},
        {QStringLiteral("INDIRIZZO"), testoONull(EditIndirizzo->text())},
        {QStringLiteral("CAP"), testoONull(EditCap->text())},
        {QStringLiteral("CITTA"), testoONull(EditCitta->text())},
        {QStringLiteral("PROVINCIA"), testoONull(EditProvincia->text())},
        {QStringLiteral("ZONA1"), zona(ComboZona[0])},
        {QStringLiteral("ZONA2"), zona(ComboZona[1])},
        {QStringLiteral("ZONA3"), zona(ComboZona[2])},
        {QStringLiteral("PROVVIGIONE"), numero ? db::ParamValue(provvigione) : db::nullValue()},
        {QStringLiteral("RAGGRUPPAMENTO"), intero ? db::ParamValue(int64_t{raggruppamento}) : db::nullValue()},
        {QStringLiteral("USERNAME"), testoONull(EditUsername->text())},
        // stored as typed: the web shop reads this column
        {QStringLiteral("PASSWORD"), EditPassword->text().isEmpty() ? db::nullValue() : db::ParamValue(EditPassword->text())},
        {QStringLiteral("EMAIL"), testoONull(EditEmail->text())},
        {QStringLiteral("BLOCCO"), int64_t{CheckBlocco->isChecked() ? 1 : 0}},
        {QStringLiteral("CLASSIFICAZIONE1"), testoONull(valoreCombo(ComboClassificazione[0]))},
        {QStringLiteral("CLASSIFICAZIONE2"), testoONull(valoreCombo(ComboClassificazione[1]))},
        {QStringLiteral("CLASSIFICAZIONE4"), testoONull(valoreCombo(ComboClassificazione[3]))},
        {QStringLiteral("ABILITATOPROFORMA"), int64_t{CheckProforma->isChecked() ? 1 : 0}},
        {QStringLiteral("CLASSIFICAZIONE5"), testoONull(valoreCombo(ComboClassificazione[4]))},
    };
    if (!magMultipli_)
        lista.push_back({QStringLiteral("CLASSIFICAZIONE3"), testoONull(valoreCombo(ComboClassificazione[2]))});
    return lista;
}

QStringList TAgentiForm::valoriCriteri()
{
    QStringList valori = TFinestraAnagrafica::valoriCriteri();
    bool intero = false;
    valori[0].trimmed().toInt(&intero);
    if (!valori[0].trimmed().isEmpty() && !intero) {
        // a code that is not a number is dropped
        Criteri[0]->clear();
        valori[0].clear();
    }
    return valori;
}

void TAgentiForm::svuotaCriteri()
{
    Criteri[0]->clear();
    Criteri[1]->clear();
}

int TAgentiForm::agenteAttivo() const
{
    if (stato() != GestoreAnagrafica::Stato::Consultazione)
        return gestore().codiceCorrente().toInt();
    return valoreCorrente(QStringLiteral("CODICE")).toInt();
}

void TAgentiForm::rigaCambiata()
{
    if (Consultazione.isEmpty())
        return;
    const ModelloGriglia& modello = Griglia->modello();
    const int riga = Griglia->currentIndex().row();
    for (auto it = Consultazione.begin(); it != Consultazione.end(); ++it) {
        const QString& colonna = it.key();
        const int indice = modello.colonna(colonna);
        QString testo = indice >= 0 && riga >= 0 ? modello.testo(riga, indice) : QString();
        if (colonna.startsWith(QLatin1String("ZONA")) && !testo.isEmpty())
            testo = descrizioniZone_.value(testo.toInt());
        it.value()->setText(testo);
    }
    for (auto it = ConsultazioneSiNo.begin(); it != ConsultazioneSiNo.end(); ++it) {
        const int indice = modello.colonna(it.key());
        it.value()->setChecked(indice >= 0 && riga >= 0 && modello.testo(riga, indice).trimmed() == QLatin1String("1"));
    }
    const int agente = riga >= 0 ? valoreCorrente(QStringLiteral("CODICE")).toInt() : 0;
    // the list never holds the password: only whether one is set is asked
    auto lettura = db::Transaction::startReadOnly(dataModule().sessione().IBDatabase1());
    const bool conPassword = agente > 0
        && db::Query::selectValue(*lettura, QStringLiteral("SELECT 1 FROM AGENTI WHERE CODICE = :C AND PASSWORD IS NOT NULL"),
                                  {{QStringLiteral("C"), int64_t{agente}}})
               .isValid();
    lettura->commit();
    Consultazione.value(QStringLiteral("PASSWORD"))->setText(conPassword ? QStringLiteral("********") : QString());
    if (magMultipli_)
        timerMagazzini_->start();
    aggiornaPannelloB2B();
    timerB2B_->start();
}

void TAgentiForm::aggiornaMagazzini()
{
    const int agente = valoreCorrente(QStringLiteral("CODICE")).toInt();
    ConsultazioneMagazzini->setText(agente > 0 ? TAgentiAgeMagForm::elenco(dataModule().sessione(), agente) : QString());
}

void TAgentiForm::aggiornaPannelloB2B()
{
    const QString tipo = stato() == GestoreAnagrafica::Stato::Consultazione
        ? valoreCorrente(QStringLiteral("CLASSIFICAZIONE1")).toString()
        : valoreCombo(ComboClassificazione[0]);
    PanelB2B->setVisible(tesp_ && tipo == QLatin1String("B2B"));
}

void TAgentiForm::aggiornaB2B()
{
    try {
        if (GrigliaB2B->ricercaAttiva())
            GrigliaB2B->AnnullaRicerca();
        else
            GrigliaB2B->Apri();
    } catch (const db::DbError& error) {
        dataModule().sessione().messages().error(testoErrore(error));
    }
}

void TAgentiForm::statoCambiato()
{
    aggiornaPannelloB2B();
}

void TAgentiForm::scegliClienteB2B()
{
    const RichiestaKZR richiesta = RichiestaKZR::perTabella(
        QStringLiteral("CLIENTI"), TDataModuleVartem::CodiceProgetto, TDataModuleVartem::Situazione::RicercaClientiAgenti,
        TDataModuleVartem::Situazione::RicercaClientiAgentiGriglia,
        {{QStringLiteral("CODICE"), QStringLiteral("Codice")}, {QStringLiteral("RAGSOC"), QStringLiteral("Rag. Soc.")}},
        QStringLiteral("CODICE"));
    const QString scelto = RicercaKZR::esegui(dataModule().sessione(), richiesta, RicercaKZR::Chiamante::DataModule);
    if (!scelto.isEmpty())
        collegaClienteB2B(scelto.section(QLatin1Char(';'), 0, 0));
}

bool TAgentiForm::collegaClienteB2B(const QString& codiceCliente)
{
    MessageService& messages = dataModule().sessione().messages();
    const int agente = agenteAttivo();
    if (agente <= 0 || codiceCliente.isEmpty())
        return false;
    db::Transaction& transaction = dataModule().sessione().IBTransaction1();
    auto lettura = db::Transaction::startReadOnly(dataModule().sessione().IBDatabase1());
    db::Query cliente(*lettura, QStringLiteral("SELECT AGENTEB2B, INTESTATARIOFATTURA FROM CLIENTI WHERE CODICE = :C"));
    cliente.setParam(QStringLiteral("C"), codiceCliente);
    if (!cliente.open())
        return false;
    if (!cliente.field(0).isNull()) {
        messages.warning(QStringLiteral("Il soggetto selezionato ha già un agente B2B assegnato.\rOperare eventualmente da anagrafica clienti"));
        return false;
    }
    const QString intestatario = cliente.field(1).asString().trimmed();
    cliente.close();
    // the group: the customer, those invoiced to it and, through its
    // invoice holder, the holder and those invoiced to the holder
    const QString gruppo = QStringLiteral(
        "(CODICE = :C OR INTESTATARIOFATTURA = :C OR (CAST(:H AS VARCHAR(20)) IS NOT NULL AND (CODICE = :H OR INTESTATARIOFATTURA = :H)))");
    const bool altroAgente = db::Query::selectValue(*lettura,
                                                    QStringLiteral("SELECT 1 FROM CLIENTI WHERE ") + gruppo
                                                        + QStringLiteral(" AND AGENTEB2B IS NOT NULL AND AGENTEB2B <> :A"),
                                                    {{QStringLiteral("C"), codiceCliente},
                                                     {QStringLiteral("H"), db::textOrNull(intestatario)},
                                                     {QStringLiteral("A"), int64_t{agente}}})
                                 .isValid();
    lettura->commit();
    if (altroAgente) {
        messages.warning(QStringLiteral("Si vuole collegare un agente B2B ad un gruppo dove risulta in qualche record associato "
                                        "un altro agente B2B.\rOperare eventualmente da anagrafica clienti"));
        return false;
    }
    try {
        transaction.ensureStarted();
        db::Query::exec(transaction, QStringLiteral("UPDATE CLIENTI SET AGENTEB2B = :A WHERE ") + gruppo,
                        {{QStringLiteral("A"), int64_t{agente}},
                         {QStringLiteral("C"), codiceCliente},
                         {QStringLiteral("H"), db::textOrNull(intestatario)}});
        transaction.commitRetaining();
    } catch (const db::DbError& error) {
        transaction.rollbackRetaining();
        messages.error(QStringLiteral("Errore durante il salvataggio delle modifiche:\r") + error.message());
        return false;
    }
    aggiornaB2B();
    return true;
}

void TAgentiForm::keyPressEvent(QKeyEvent* event)
{
    const bool consultazione = stato() == GestoreAnagrafica::Stato::Consultazione;
    if (event->key() == Qt::Key_F11 && consultazione && Pagine->currentIndex() == 1) {
        mostraPagina(0);
        Griglia->setFocus();
        return;
    }
    if (event->key() == Qt::Key_F12 && consultazione && Pagine->currentIndex() == 0 && Griglia->modello().rowCount() > 0) {
        mostraPagina(TabSet->count() - 1);
        return;
    }
    TFinestraAnagrafica::keyPressEvent(event);
}
