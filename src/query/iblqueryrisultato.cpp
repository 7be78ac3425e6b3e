// The result page of the query window: count, sum, order, chart, the keys
// of its grid, the record handed back, the print and the exports.
#include "query/iblqueryform.h"

#include <algorithm>

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QProcess>
#include <QSettings>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <QValueAxis>
#include <QVBoxLayout>

#include "common/errors.h"
#include "common/formatoitaliano.h"
#include "common/libreriacaricata.h"
#include "common/librerie.h"
#include "db/catalog.h"
#include "db/dberror.h"
#include "db/query.h"
#include "db/transaction.h"
#include "framework/core/ricercagriglia.h"
#include "framework/windows/kzrgrid.h"
#include "framework/windows/modellogriglia.h"
#include "print/layoutreport.h"
#include "print/richiestastampagriglia.h"
#include "query/esportazionerisultato.h"
#include "session/core/messageservice.h"

namespace {

constexpr int kRigheXls = 65536;
constexpr int kRigheXlsx = 1048576;

QString migliaia(qint64 n)
{
    return formato_italiano::importo(static_cast<double>(n), 0);
}

} // namespace

// ---- the result page ----------------------------------------------------------------

int TIBLQueryForm::contaRighe()
{
    GridRisultato->modello().conta();
    return GridRisultato->modello().rowCount();
}

void TIBLQueryForm::ritorna()
{
    const QModelIndex corrente = GridRisultato->currentIndex();
    ModelloGriglia& modello = GridRisultato->modello();
    RecordScelto scelto;
    QStringList condizioni;
    for (const QString& campo : apertura_.campiChiave) {
        const int colonna = modello.colonna(campo);
        if (colonna < 0 || !corrente.isValid()) {
            messaggi_.warning(QStringLiteral("Attenzione: Mancano i campi chiave per poter ritornare il record selezionato!"));
            return;
        }
        const QVariant valore = modello.valore(corrente.row(), colonna);
        const QString parametro = QStringLiteral("R%1").arg(scelto.chiave.size() + 1);
        scelto.chiave.emplace_back(campo, valore);
        condizioni << db::catalog::quotedIdentifier(campo) + QStringLiteral(" = :") + parametro;
        scelto.istruzione.parametri.emplace_back(parametro, db::fromVariant(valore));
    }
    scelto.istruzione.sql = QStringLiteral("SELECT * FROM ") + db::catalog::quotedIdentifier(apertura_.tabella) +
        QStringLiteral(" WHERE ") + condizioni.join(QStringLiteral(" AND "));
    recordScelto_ = std::move(scelto);
    accept();
}

void TIBLQueryForm::inserisciSommaRaggruppata()
{
    const QModelIndex corrente = GridRisultato->currentIndex();
    const auto& colonne = GridRisultato->modello().colonne();
    const QString nome = corrente.isValid() ? colonne[static_cast<size_t>(corrente.column())].name : QString();
    auto riga = std::find_if(condizioni_.begin(), condizioni_.end(), [&](const query::RigaCondizione& r) {
        return r.Nome.compare(nome, Qt::CaseInsensitive) == 0 && r.Mostra != query::Nascosta && r.Mostra != query::Precedente &&
            r.Mostra != query::Successiva;
    });
    if (!corrente.isValid() || !colonne[static_cast<size_t>(corrente.column())].isNumeric() || riga == condizioni_.end()) {
        messaggi_.warning(QStringLiteral("Attenzione: selezionare una colonna numerica della tabella"));
        return;
    }
    if (!modificabile())
        return;
    if (!riga->Condizione.trimmed().isEmpty() && !query::TIBFQuerForm::EstraiCalc(riga->Condizione) &&
        !messaggi_.askYesNo(QStringLiteral("La colonna %1 ha la condizione \"%2\", che la somma sostituisce.\rSostituire la condizione?")
                                .arg(riga->Nome, riga->Condizione.trimmed())))
        return;
    // the other shown columns are the grouping
    riga->Condizione = QStringLiteral("(CALC (SUM(") + riga->Nome + QStringLiteral(")) AS SOMMA_") +
        QString(riga->Nome).replace(u'.', u'_') + u')';
    mostraCondizioni();
    esegui();
}

void TIBLQueryForm::tastoRisultato(int tasto)
{
    if (!GridRisultato->aperto())
        return;
    ModelloGriglia& modello = GridRisultato->modello();
    QHeaderView* intestazione = GridRisultato->horizontalHeader();
    const int colonna = GridRisultato->currentIndex().isValid() ? GridRisultato->currentIndex().column() : -1;
    switch (tasto) {
    case Qt::Key_F3: {
        int visibili = 0;
        for (int c = 0; c < modello.columnCount(); ++c)
            visibili += GridRisultato->isColumnHidden(c) ? 0 : 1;
        if (colonna < 0 || visibili <= 1)
            return;
        GridRisultato->setColumnHidden(colonna, true);
        return;
    }
    case Qt::Key_F4:
        for (int c = 0; c < modello.columnCount(); ++c) {
            GridRisultato->setColumnHidden(c, false);
            if (intestazione->visualIndex(c) != c)
                intestazione->moveSection(intestazione->visualIndex(c), c);
        }
        cifreRaggruppate_.clear();
        for (const db::ColumnInfo& c : modello.colonne())
            modello.impostaDecimali(c.name, -1);
        GridRisultato->resizeColumnsToContents();
        return;
    case Qt::Key_F5: {
        if (colonna < 0 || !modello.colonne()[static_cast<size_t>(colonna)].isNumeric())
            return;
        const db::ColumnInfo& c = modello.colonne()[static_cast<size_t>(colonna)];
        const bool raggruppa = !cifreRaggruppate_.contains(c.name);
        if (raggruppa)
            cifreRaggruppate_.insert(c.name);
        else
            cifreRaggruppate_.remove(c.name);
        modello.impostaDecimali(c.name, raggruppa ? std::max(c.decimals, 0) : -1);
        GridRisultato->viewport()->update();
        return;
    }
    case Qt::Key_F6:
        if (colonna >= 0)
            GridRisultato->setColumnWidth(colonna, std::max(GridRisultato->columnWidth(colonna) / 2, 20));
        return;
    default:
        return;
    }
}

void TIBLQueryForm::numeroRecord()
{
    messaggi_.information(QStringLiteral("Numero record presenti: ") + migliaia(contaRighe()));
}

void TIBLQueryForm::somma()
{
    const int colonna = GridRisultato->currentIndex().isValid() ? GridRisultato->currentIndex().column() : -1;
    const auto& colonne = GridRisultato->modello().colonne();
    if (colonna < 0 || !colonne[static_cast<size_t>(colonna)].isNumeric()) {
        messaggi_.warning(QStringLiteral("Attenzione: selezionare una colonna numerica"));
        return;
    }
    db::Query totale(*transazione_, QStringLiteral("SELECT SUM(R.\"") + colonne[static_cast<size_t>(colonna)].name +
                                        QStringLiteral("\") FROM (") + istruzione_.sql + QStringLiteral(") R"));
    for (const auto& [nome, valore] : istruzione_.parametri)
        totale.setParam(nome, valore);
    const double valore = totale.open() && !totale.field(0).isNull() ? totale.field(0).asDouble() : 0;
    messaggi_.information(QStringLiteral("Somma ") + colonne[static_cast<size_t>(colonna)].name + QStringLiteral(": ") +
                          formato_italiano::importo(valore, 2));
}

void TIBLQueryForm::ordinaTotali()
{
    const int colonna = GridRisultato->currentIndex().isValid() ? GridRisultato->currentIndex().column() : 0;
    const std::optional<QString> verso = messaggi_.choose(QStringLiteral("Ord./Tot."), QStringLiteral("Ordinamento"),
                                                          {QStringLiteral("CRESCENTE"), QStringLiteral("DECRESCENTE")});
    if (!verso)
        return;
    GridRisultato->OrdinePredefinito =
        QString::number(colonna + 1) + (*verso == QLatin1String("DECRESCENTE") ? QStringLiteral(" DESC") : QString());
    GridRisultato->Apri();
}

void TIBLQueryForm::grafico()
{
    const auto& colonne = GridRisultato->modello().colonne();
    const int valori = GridRisultato->currentIndex().isValid() ? GridRisultato->currentIndex().column() : -1;
    if (valori < 0 || !colonne[static_cast<size_t>(valori)].isNumeric()) {
        messaggi_.warning(QStringLiteral("Attenzione: selezionare la colonna numerica da rappresentare"));
        return;
    }
    // the other columns of a row name its bar; 50 bars at most
    auto* serie = new QBarSet(colonne[static_cast<size_t>(valori)].name);
    QStringList etichette;
    ModelloGriglia& modello = GridRisultato->modello();
    const int righe = std::min(modello.rowCount(), 50);
    for (int r = 0; r < righe; ++r) {
        QStringList parti;
        for (int c = 0; c < static_cast<int>(colonne.size()); ++c)
            if (c != valori)
                parti << modello.testo(r, c);
        etichette << parti.join(QStringLiteral(" "));
        *serie << modello.valore(r, valori).toDouble();
    }
    auto* barre = new QBarSeries;
    barre->append(serie);
    auto* chart = new QChart;
    chart->addSeries(barre);
    chart->setTitle(apertura_.tabella + QStringLiteral(" - ") + colonne[static_cast<size_t>(valori)].name);
    auto* asseX = new QBarCategoryAxis;
    asseX->append(etichette);
    chart->addAxis(asseX, Qt::AlignBottom);
    barre->attachAxis(asseX);
    auto* asseY = new QValueAxis;
    chart->addAxis(asseY, Qt::AlignLeft);
    barre->attachAxis(asseY);
    QDialog finestra(this);
    finestra.setWindowTitle(QStringLiteral("Grafico"));
    auto* vista = new QChartView(chart, &finestra);
    vista->setObjectName(QStringLiteral("GraficoQuery"));
    auto* layout = new QVBoxLayout(&finestra);
    layout->addWidget(vista);
    finestra.resize(900, 600);
    finestra.exec();
}

QString TIBLQueryForm::fileReportQuery() const
{
    if (apertura_.codice1 == 0)
        return {};
    const QString bin = GridRisultato->BinDir.isEmpty() ? QCoreApplication::applicationDirPath() : GridRisultato->BinDir;
    return QDir(bin).filePath(QStringLiteral("report/QUERY_%1_%2.LST").arg(apertura_.codice1).arg(qRound(codice2(livello_) * 1000)));
}

// The query's own report when it has one, checked against the result's
// columns; else, when the operator agrees, the grid's standard print.
void TIBLQueryForm::stampa()
{
    const QString report = fileReportQuery();
    if (report.isEmpty() || !QFileInfo::exists(report)) {
        if (messaggi_.askYesNo(QStringLiteral("Report di tipo LST non trovato. Stampo con tracciati standard?")))
            GridRisultato->StampaGriglia();
        return;
    }
    const auto& colonne = GridRisultato->modello().colonne();
    auto colonnaDi = [&](const QString& campo) {
        return std::find_if(colonne.begin(), colonne.end(), [&](const db::ColumnInfo& c) { return c.name.compare(campo, Qt::CaseInsensitive) == 0; });
    };
    LayoutReport layout;
    bool valido = true;
    try {
        layout = LayoutReport::leggi(report);
    } catch (const ErroreOperazione&) {
        valido = false;
    }
    for (const ColonnaReport& c : layout.colonne) {
        const auto colonna = colonnaDi(c.campo);
        if (colonna == colonne.end() || (c.totale && !colonna->isNumeric()))
            valido = false;
    }
    if (!valido || layout.colonne.empty()) {
        messaggi_.warning(QStringLiteral("Attenzione: il file ") + report + QStringLiteral(" non è un report valido per questa query") +
                          QStringLiteral("\rSugg.: controllare i campi con totali alla fine."));
        return;
    }
    RichiestaStampaGriglia richiesta;
    richiesta.sql = IstruzioneGriglia{istruzione_.sql, istruzione_.parametri}.testo();
    richiesta.nomeReport = report;
    richiesta.titolo = QStringLiteral("Query - ") + apertura_.tabella;
    try {
        inviaStampa(apertura_.utente, richiesta.testo());
    } catch (const ErroreOperazione& errore) {
        messaggi_.error(QStringLiteral("Errore nell'accesso alla DLL Pyrel:\r") + errore.message());
    }
}

void TIBLQueryForm::scriviCsv(const QString& file, QStringList& numeriche, int massimo)
{
    QFile uscita(file);
    if (!uscita.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw ErroreOperazione(QStringLiteral("Impossibile scrivere il file ") + file);
    QTextStream testo(&uscita);
    testo.setEncoding(QStringConverter::Utf8);
    db::Query righe(*transazione_, istruzione_.sql);
    for (const auto& [nome, valore] : istruzione_.parametri)
        righe.setParam(nome, valore);
    righe.execute();
    QStringList intestazione;
    for (int c = 0; c < righe.fieldCount(); ++c) {
        intestazione << righe.columnInfo(c).name;
        if (righe.columnInfo(c).isNumeric())
            numeriche << QString::number(c);
    }
    testo << intestazione.join(u';') << '\n';
    int scritte = 0;
    while ((massimo <= 0 || scritte < massimo) && righe.next()) {
        QStringList campi;
        for (int c = 0; c < righe.fieldCount(); ++c) {
            QString v = righe.field(c).isNull() ? QString() : righe.field(c).asString();
            campi << v.replace(u';', u',').replace(u'\n', u' ').replace(u'\r', u' ');
        }
        testo << campi.join(u';') << '\n';
        ++scritte;
    }
}

void TIBLQueryForm::esporta()
{
    struct Formato {
        const char* nome;
        const char* filtro;
    };
    static const Formato formati[] = {
        {"Testo", "Testo (*.csv *.txt)"},          {"ExcelL", "Excel 97 (*.xls)"},       {"ExcelLTesto", "Excel 97 (*.xls)"},
        {"Excel", "Excel 97 (*.xls)"},             {"ExcelX", "Excel (*.xlsx)"},         {"LibreOfficeXLS", "Excel 97 (*.xls)"},
        {"LibreOfficeXLSX", "Excel (*.xlsx)"},     {"Paradox", "Paradox (*.db)"},         {"DBF", "dBase (*.dbf)"},
        {"Tabella archivio", ""},
    };
    QStringList nomi;
    for (const Formato& f : formati)
        nomi << QString::fromLatin1(f.nome);
    const std::optional<QString> scelto = messaggi_.choose(QStringLiteral("Esporta"), QStringLiteral("Formato"), nomi);
    if (!scelto)
        return;
    const int indice = static_cast<int>(nomi.indexOf(*scelto));
    if (indice < 0)
        return;
    const QString formato = *scelto;
    if (formato == QLatin1String("Tabella archivio")) {
        esportaTabellaArchivio();
        return;
    }
    const QString file = sceltaFile(QString::fromLatin1(formati[indice].filtro));
    if (file.isEmpty())
        return;
    if (formato == QLatin1String("Testo")) {
        QStringList numeriche;
        scriviCsv(file, numeriche, 0);
        messaggi_.information(QStringLiteral("EXPORT SU FILE TERMINATO !!!"));
    } else if (formato == QLatin1String("Excel") || formato == QLatin1String("ExcelX")) {
        esportaFoglio(formato == QLatin1String("ExcelX"), file);
    } else if (formato.startsWith(QLatin1String("ExcelL"))) {
        esportaFoglioMarvex(formato == QLatin1String("ExcelL"), file);
    } else if (formato.startsWith(QLatin1String("LibreOffice"))) {
        esportaConLibreOffice(formato == QLatin1String("LibreOfficeXLSX"), file);
    } else if (formato == QLatin1String("Paradox")) {
        query::EsportaParadox(*transazione_, istruzione_, file);
        messaggi_.information(QStringLiteral("EXPORT SU TABELLA IN FORMATO PARADOX TERMINATO !!!"));
    } else {
        query::EsportaDbf(*transazione_, istruzione_, file);
        messaggi_.information(QStringLiteral("EXPORT SU TABELLA IN FORMATO DBF TERMINATO !!!"));
    }
}

void TIBLQueryForm::esportaTabellaArchivio()
{
    const std::optional<QString> letto =
        messaggi_.inputBox(QStringLiteral("Esporta su tabella"), QStringLiteral("Nome della tabella dell'archivio"), QStringLiteral("TMP"));
    if (!letto)
        return;
    const QString nome = letto->trimmed().toUpper();
    if (const std::optional<QString> rifiuto = query::RifiutoNomeTabella(nome)) {
        messaggi_.warning(*rifiuto);
        return;
    }
    bool sostituisci = false;
    if (query::TabellaEsistente(*connessione_, nome)) {
        if (!query::TabellaSovrascrivibile(nome)) {
            messaggi_.warning(QStringLiteral("La tabella esiste già: impossibile procedere.\rUsare nomi che iniziano con \"TMP\": "
                                             "le tabelle TMP possono essere sovrascritte."));
            return;
        }
        if (!messaggi_.askYesNo(QStringLiteral("La tabella esiste già.\rLa tabella %1 può essere sovrascritta: procedo con "
                                               "sovrascrittura?")
                                    .arg(nome)))
            return;
        sostituisci = true;
    }
    query::EsportaTabella(*connessione_, *transazione_, istruzione_, nome, sostituisci);
    messaggi_.information(QStringLiteral("Export su tabella in formato interbase terminato"));
}

void TIBLQueryForm::esportaFoglioMarvex(bool numeri, const QString& file)
{
    const QString nomeLibreria = QString::fromLatin1(librerie::Marvex.nomeFile);
    const char* funzione = numeri ? "CSVToXLSNum" : "CSVToXLS";
    LibreriaCaricata libreria(librerie::percorso(librerie::Marvex));
    void* simbolo = libreria.caricata() ? libreria.simbolo(funzione) : nullptr;
    if (!libreria.caricata() || !simbolo) {
        messaggi_.error(!libreria.caricata() ? QStringLiteral("Attenzione: file \"%1\" mancante").arg(nomeLibreria)
                                             : QStringLiteral("Non trovata funzione %1 nel file %2").arg(QString::fromLatin1(funzione), nomeLibreria));
        return;
    }
    const std::unique_ptr<CopiaPerFoglio> copia = copiaPerFoglio(false);
    if (!copia)
        return;
    const QString& csv = copia->testo;
    int esito = 0;
    if (numeri) {
        using Converti = int (*)(const char*, const char*, const char*, const char*);
        esito = reinterpret_cast<Converti>(simbolo)(QFile::encodeName(csv).constData(), file.toUtf8().constData(), ";",
                                                    (copia->numeriche.join(u';') + QLatin1Char(';')).toUtf8().constData());
    } else {
        using Converti = int (*)(const char*, const char*, const char*);
        esito = reinterpret_cast<Converti>(simbolo)(QFile::encodeName(csv).constData(), file.toUtf8().constData(), ";");
    }
    if (esito == 1)
        messaggi_.information(QStringLiteral("EXPORT SU FILE EXCEL TERMINATO !!!"));
    else
        messaggi_.error(QStringLiteral("ERRORE NELL' EXPORT SU FILE EXCEL!!!"));
}

// The office program converts a text copy of the result, run headless with
// its arguments as a list (no shell between).
void TIBLQueryForm::esportaConLibreOffice(bool xlsx, const QString& file)
{
    const QString parametro = QStringLiteral("Programma riferimento Excel");
    QSettings ini(fileIni, QSettings::IniFormat);
    ini.beginGroup(apertura_.ditta);
    const QString programma = ini.value(parametro).toString().trimmed();
    ini.endGroup();
    if (programma.isEmpty() || !QFileInfo(programma).isExecutable()) {
        messaggi_.error(QStringLiteral("Errore: specificare parametro \"%1\" nel zentrel.ini").arg(parametro));
        return;
    }
    const std::unique_ptr<CopiaPerFoglio> copia = copiaPerFoglio(xlsx);
    if (!copia)
        return;
    const QString& csv = copia->testo;
    const QString uscita = copia->cartella.filePath(QStringLiteral("convertito"));
    QDir().mkpath(uscita);
    QProcess office;
    office.start(programma, {QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                             xlsx ? QStringLiteral("xlsx:Calc MS Excel 2007 XML") : QStringLiteral("xls:MS Excel 97"),
                             QStringLiteral("--outdir"), uscita, csv});
    const bool finito = office.waitForFinished(180000);
    if (!finito)
        office.kill();
    const QString convertito = QDir(uscita).filePath(xlsx ? QStringLiteral("query.xlsx") : QStringLiteral("query.xls"));
    if (!finito || office.exitStatus() != QProcess::NormalExit || office.exitCode() != 0 || !QFileInfo::exists(convertito)) {
        messaggi_.error(QStringLiteral("ERRORE NELL' EXPORT SU FILE EXCEL!!!"));
        return;
    }
    QFile::remove(file);
    if (!QFile::copy(convertito, file)) {
        messaggi_.error(QStringLiteral("ERRORE NELL' EXPORT SU FILE EXCEL!!!\rImpossibile scrivere il file ") + file);
        return;
    }
    messaggi_.information(QStringLiteral("EXPORT SU FILE EXCEL TERMINATO !!!"));
}

std::optional<int> TIBLQueryForm::righeNelFoglio(bool xlsx)
{
    const int limite = xlsx ? kRigheXlsx : kRigheXls;
    const int righe = contaRighe();
    if (righe + 1 <= limite)
        return 0;
    const QString domanda = QStringLiteral("Ci sono %1 record da esportare. Il formato %2 può gestire fino a %3 righe: continuare lo stesso?")
                                .arg(formato_italiano::importo(righe, 0), xlsx ? QStringLiteral("XLSX") : QStringLiteral("XLS"),
                                     formato_italiano::importo(limite, 0));
    if (!messaggi_.askYesNo(domanda))
        return std::nullopt;
    return limite - 1;   // the heading takes a row
}

std::unique_ptr<TIBLQueryForm::CopiaPerFoglio> TIBLQueryForm::copiaPerFoglio(bool xlsx)
{
    const std::optional<int> massimo = righeNelFoglio(xlsx);
    if (!massimo)
        return nullptr;
    auto copia = std::make_unique<CopiaPerFoglio>();
    copia->testo = copia->cartella.filePath(QStringLiteral("query.csv"));
    scriviCsv(copia->testo, copia->numeriche, *massimo);
    return copia;
}

void TIBLQueryForm::esportaFoglio(bool xlsx, const QString& file)
{
    const char* funzione = xlsx ? "ExportXlsXAnsi" : "ExportXlsAnsi";
    const QString nomeLibreria = QString::fromLatin1(librerie::Dunmar.nomeFile);
    LibreriaCaricata libreria(librerie::percorso(librerie::Dunmar));
    if (!libreria.caricata()) {
        messaggi_.error(QStringLiteral("Non trovato il file ") + nomeLibreria);
        return;
    }
    using Esporta = int (*)(const char*, const char*, const char*, const char*);
    auto esporta = reinterpret_cast<Esporta>(libreria.simbolo(funzione));
    if (!esporta) {
        messaggi_.error(QStringLiteral("Non trovata funzione ") + QString::fromLatin1(funzione) + QStringLiteral(" nel file ") +
                        nomeLibreria);
        return;
    }
    const std::unique_ptr<CopiaPerFoglio> copia = copiaPerFoglio(xlsx);
    if (!copia)
        return;
    const QString& csv = copia->testo;
    const int esito = esporta(QFile::encodeName(csv).constData(), file.toUtf8().constData(), ";",
                              (copia->numeriche.join(u';') + QLatin1Char(';')).toUtf8().constData());
    if (esito == 1)
        messaggi_.information(QStringLiteral("EXPORT SU FILE EXCEL TERMINATO !!!"));
    else
        messaggi_.error(QStringLiteral("ERRORE NELL' EXPORT SU FILE EXCEL!!!"));
}
