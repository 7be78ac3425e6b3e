#include "accounts/contoform.h"

#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include "accounts/sottoconti.h"
#include "common/sqltext.h"
#include "db/dberror.h"
#include "db/query.h"
#include "db/transaction.h"
#include "framework/core/azioneprotetta.h"
#include "masterdata/core/datamodulevartem.h"
#include "session/core/messageservice.h"
#include "session/core/tabxform.h"

namespace {

const char* const kImporti[] = {"PROGRDARE", "PROGRAVERE", "TOTALEAPDARE", "TOTALEAPAVERE", "SALDOAPERTURADARE",
                                "SALDOAPERTURAAVERE"};
// The order must follow the amount columns in the query of mostraEsistente, which fills the fields
// by position.
const char* const kEtichetteImporti[] = {"Anno in corso Dare", "Anno in corso Avere", "Anno precedente Dare",
                                         "Anno precedente Avere", "Saldo apertura Dare", "Saldo apertura Avere"};

QLineEdit* solaLettura(QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setReadOnly(true);
    return edit;
}

} // namespace

TContoForm::TContoForm(TDataModuleVartem& dataModule, int tipo, const QString& contoAttuale, const QString& codicePersona,
                       QWidget* parent)
    : QDialog(parent)
    , EditNome(solaLettura(this))
    , ComboMastroConto(new QComboBox(this))
    , EditSottoconto(new QLineEdit(this))
    , EditDescrizione(new QLineEdit(this))
    , EditNatura(solaLettura(this))
    , EditData(solaLettura(this))
    , BtnOk(new QPushButton(QStringLiteral("Ok"), this))
    , BtnCancel(new QPushButton(QStringLiteral("Cancel"), this))
    , dataModule_(dataModule)
    , tipo_(tipo)
    , contoAttuale_(contoAttuale.trimmed())
{
    setWindowTitle(QStringLiteral("Conto") + dataModule.sessione().captionSuffix());
    QFont grassetto = EditNome->font();
    grassetto.setBold(true);
    EditNome->setFont(grassetto);
    // Six characters is the sub-account's share of the full code, after five for the parent.
    EditSottoconto->setMaxLength(6);
    EditDescrizione->setMaxLength(30);
    auto* form = new QFormLayout;
    form->addRow(tipo == Cliente ? QStringLiteral("Cliente") : QStringLiteral("Fornitore"), EditNome);
    form->addRow(QStringLiteral("Mastro e Conto"), ComboMastroConto);
    form->addRow(QStringLiteral("Sottoconto"), EditSottoconto);
    form->addRow(QStringLiteral("Descrizione"), EditDescrizione);
    form->addRow(QStringLiteral("Natura"), EditNatura);
    for (const char* etichetta : kEtichetteImporti) {
        EditImporti << solaLettura(this);
        form->addRow(QString::fromUtf8(etichetta), EditImporti.last());
    }
    form->addRow(QStringLiteral("Ultimo aggiornamento"), EditData);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    auto* pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(BtnOk);
    pulsanti->addWidget(BtnCancel);
    layout->addLayout(pulsanti);
    connect(BtnOk, &QPushButton::clicked, this, protetta(this, &TContoForm::ok));
    connect(BtnCancel, &QPushButton::clicked, this, protetta(this, &QDialog::reject));

    TTabXForm& session = dataModule.sessione();
    db::Transaction& transaction = session.IBTransaction1();
    // The shared transaction may not be running yet, and the name is read through it.
    transaction.ensureStarted();
    const QString tabella = tipo == Cliente ? QStringLiteral("CLIENTI") : QStringLiteral("FORNITO");
    const QString nome = db::Query::selectValue(transaction, QStringLiteral("SELECT RAGSOC FROM %1 WHERE CODICE = :C").arg(tabella),
                                                {{QStringLiteral("C"), codicePersona}})
                             .toString();
    EditNome->setText(nome);
    // The blank first entry means that no parent has been chosen, and ok() refuses it.
    // codiciMastro_ grows in step with the list, so a list index is also an index into the codes.
    ComboMastroConto->addItem(QString());
    codiciMastro_ << QString();
    for (const TDataModuleVartem::MastroEConto& mastro : dataModule.MastriEConti(
             tipo == Cliente ? TDataModuleVartem::Soggetto::Cliente : TDataModuleVartem::Soggetto::Fornitore)) {
        ComboMastroConto->addItem(mastro.testo);
        codiciMastro_ << mastro.codice;
    }
    // A linked code that is no longer found in PCONTI is treated like no account for display, but
    // contoAttuale_ keeps it, so ok() still compares against it.
    if (contoAttuale_.isEmpty() || !mostraEsistente(contoAttuale_))
        proponi(codicePersona, nome);
}

// Returns false before touching any field when the account cannot be read, which leaves the
// constructor free to propose one instead.
bool TContoForm::mostraEsistente(const QString& codice)
{
    // the latest commits: the window may just have created it
    auto transaction = db::Transaction::startReadOnly(dataModule_.sessione().IBDatabase1());
    db::Query query(*transaction, QStringLiteral("SELECT MASTRO, CONTO, SOTTOCONTO, DESCRIZIONE, NATURA, PROGRDARE, PROGRAVERE, "
                                                "TOTALEAPDARE, TOTALEAPAVERE, SALDOAPERTURADARE, SALDOAPERTURAAVERE, "
                                                "DATAULTIMOAGGIORNAMENTO FROM PCONTI WHERE CODICE = :C"));
    query.setParam(QStringLiteral("C"), codice);
    if (!query.open())
        return false;
    // The parent is looked up by its two parts joined, so MASTRO "01" and CONTO "002" are searched
    // as "01002". One missing from the list gives -1, raised to 0 to select the blank entry.
    const int indice = static_cast<int>(codiciMastro_.indexOf(query.field(0).asString() + query.field(1).asString()));
    ComboMastroConto->setCurrentIndex(std::max(0, indice));
    EditSottoconto->setText(query.field(2).asString());
    EditDescrizione->setText(query.field(3).asString());
    EditNatura->setText(query.field(4).asString());
    static const QLocale italiano(QLocale::Italian, QLocale::Italy);
    // The amounts start at column 5 of the query: i = 0 reads PROGRDARE and i = 5 reads
    // SALDOAPERTURAAVERE in column 10, just before the date in column 11.
    for (int i = 0; i < EditImporti.size(); ++i)
        EditImporti[i]->setText(italiano.toString(query.field(5 + i).asDouble(), 'f', 2));
    EditData->setText(query.field(11).asString());
    return true;
}

// Fills everything except the parent account, which stays on the blank entry for the operator to
// choose. Nothing is written to the database until Ok.
void TContoForm::proponi(const QString& codicePersona, const QString& nome)
{
    const QString codice = codicePersona.trimmed();
    // The sub-account is always six characters: "42" becomes "000042", and "12345678" keeps its
    // last six, "345678". Two long codes with the same ending therefore get the same proposal,
    // which ok() catches if that account already exists.
    EditSottoconto->setText(codice.size() <= 6 ? codice.rightJustified(6, QLatin1Char('0')) : codice.right(6));
    EditDescrizione->setText(sottoconti::PrimaRigaDiTesto(nome, 30));
    EditNatura->setText(tipo_ == Cliente ? QStringLiteral("PA") : QStringLiteral("PP"));
    EditData->setText(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    for (QLineEdit* importo : EditImporti)
        importo->setText(QStringLiteral("0,00"));
}

// With parent "01002" and sub-account "42" the result is "01002000042". Padding restores leading
// zeros the operator left out, so the code can be compared with stored ones and split by position
// in crea().
QString TContoForm::codice() const
{
    return codiciMastro_.value(ComboMastroConto->currentIndex()).rightJustified(5, QLatin1Char('0'))
        + EditSottoconto->text().trimmed().rightJustified(6, QLatin1Char('0'));
}

// Both crea() and rinomina() take the description from here, so it is stored in the same form
// either way.
QString TContoForm::descrizione() const
{
    return sqltext::acuteForApostrophes(EditDescrizione->text());
}

// Checks run from the cheapest to the one that needs the database, and writing comes last. The
// dialog closes only through accept(), so after a warning or a failed write the operator finds the
// fields as they were.
void TContoForm::ok()
{
    MessageService& messages = dataModule_.sessione().messages();
    if (ComboMastroConto->currentIndex() <= 0 || EditSottoconto->text().trimmed().isEmpty()) {
        messages.warning(QStringLiteral("Attenzione: dati incompleti per creare un nuovo conto"));
        return;
    }
    const QString nuovo = codice();
    // The code is unchanged, so the account is kept and just its description is saved.
    if (!contoAttuale_.isEmpty() && contoAttuale_ == nuovo) {
        if (rinomina(nuovo))
            accept();
        return;
    }
    if (!contoAttuale_.isEmpty()
        && !messages.askYesNo(QStringLiteral("Abbandono il conto \"%1\" e creo il \"%2\" a cui collegare il soggetto?")
                                  .arg(contoAttuale_, nuovo))) {
        // kept as the suite does it: the caller links the new code
        accept();
        return;
    }
    // The check uses its own read-only transaction, which is ended before crea() opens one for
    // writing.
    auto lettura = db::Transaction::startReadOnly(dataModule_.sessione().IBDatabase1());
    const bool esiste = db::Query::selectValue(*lettura, QStringLiteral("SELECT 1 FROM PCONTI WHERE CODICE = :C"),
                                               {{QStringLiteral("C"), nuovo}})
                            .isValid();
    lettura->commit();
    if (esiste) {
        // Yes loads the existing account into the fields and closes, without writing to PCONTI; No
        // returns to the dialog so another code can be entered.
        if (messages.askYesNo(QStringLiteral(
                "Attenzione: impossibile creare il conto impostato perchè esistente. Carico il conto esistente?"))) {
            mostraEsistente(nuovo);
            accept();
        }
        return;
    }
    if (crea(nuovo))
        accept();
}

// Inserts the account in a transaction of its own, so it is committed before the dialog closes. A
// database error skips the commit, is shown to the operator and gives false.
bool TContoForm::crea(const QString& codice)
{
    try {
        db::Transaction transaction(dataModule_.sessione().IBDatabase1());
        transaction.start();
        // The parts are cut from the padded code by position: "01002000042" gives MASTRO "01",
        // CONTO "002" and SOTTOCONTO "000042". All six amounts start at 0, and NATURA follows the
        // kind of person, as in the proposal.
        db::Query::exec(transaction,
                        QStringLiteral("INSERT INTO PCONTI (CODICE, MASTRO, CONTO, SOTTOCONTO, DESCRIZIONE, NATURA, TIPO, "
                                       "DATAULTIMOAGGIORNAMENTO, PROGRDARE, PROGRAVERE, TOTALEAPDARE, TOTALEAPAVERE, "
                                       "SALDOAPERTURADARE, SALDOAPERTURAAVERE) VALUES (:C, :M, :CO, :S, :D, :N, 3, CURRENT_DATE, "
                                       "0, 0, 0, 0, 0, 0)"),
                        {{QStringLiteral("C"), codice},
                         {QStringLiteral("M"), codice.left(2)},
                         {QStringLiteral("CO"), codice.mid(2, 3)},
                         {QStringLiteral("S"), codice.mid(5, 6)},
                         {QStringLiteral("D"), db::textOrNull(descrizione())},
                         {QStringLiteral("N"), tipo_ == Cliente ? QStringLiteral("PA") : QStringLiteral("PP")}});
        transaction.commit();
        return true;
    } catch (const db::DbError& error) {
        dataModule_.sessione().messages().error(QStringLiteral("Errore interno durante la creazione del conto:\r") + error.message());
        return false;
    }
}

// Changes the description and the update date and leaves the amounts, NATURA and the code as they
// are. Errors are handled as in crea().
bool TContoForm::rinomina(const QString& codice)
{
    try {
        db::Transaction transaction(dataModule_.sessione().IBDatabase1());
        transaction.start();
        db::Query::exec(transaction,
                        QStringLiteral("UPDATE PCONTI SET DESCRIZIONE = :D, DATAULTIMOAGGIORNAMENTO = CURRENT_DATE WHERE CODICE = :C"),
                        {{QStringLiteral("D"), db::textOrNull(descrizione())}, {QStringLiteral("C"), codice}});
        transaction.commit();
        return true;
    } catch (const db::DbError& error) {
        dataModule_.sessione().messages().error(QStringLiteral("Errore interno durante la creazione del conto:\r") + error.message());
        return false;
    }
}
