#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include "common/errors.h"
#include "db/query.h"
#include "db/transaction.h"
#include "framework/windows/kzrgrid.h"
#include "framework/windows/stkzrgridform.h"
#include "print/layoutreport.h"
#include "print/rendererreport.h"
#include "print/stampakzr.h"
#include "print/stampakzr2.h"
#include "support/cartellaxlsx.h"
#include "support/testsession.h"

namespace {

// The final "-" sends the text to standard output, and -layout keeps the columns side by side, so
// values of one row stay on one line. If the tool cannot start, the result is an empty string.
QString pdfText(const QString& path)
{
    QProcess process;
    process.start("pdftotext", {"-layout", path, "-"});
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Takes the number after the six characters of "Pages:", so "Pages:   3" gives 3. Without such a
// line the result is -1, which no expected count can equal.
int pdfPages(const QString& path)
{
    QProcess process;
    process.start("pdfinfo", {path});
    process.waitForFinished(30000);
    for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split('\n'))
        if (line.startsWith("Pages:"))
            return line.mid(6).trimmed().toInt();
    return -1;
}

// The type codes used in this document appear in the expected XML as 1 ftString, 8 ftFloat, 9
// ftDate and 16 ftBlob. The size stays 0 where it is not given.
TStKZRTipoDato tipo(const QString& nome, int codice, int dimensione = 0)
{
    return {nome, codice, dimensione};
}

// Sample shared by several tests. It covers a header with two lines, a null value, a header
// without lines, and characters that need escaping; changing a value here means changing the
// expected document too.
TStKZRStampa esempio(const QString& report)
{
    TStKZRStampa stampa;
    stampa.parametri.report = report;
    stampa.parametri.titoloStampa = "Scadenze clienti";
    stampa.azione = TStKZRStampa::Anteprima;
    stampa.aggiungiCostante(tipo("DATASTAMPA", 9), QDate(2024, 3, 5));
    stampa.aggiungiCostante(tipo("ZONA", 1, 40), QString::fromUtf8("L'Aquila \u2013 10%"));
    // The fields have to be declared before any header or line is added: the new records are
    // indexed straight away, so they take their number of values from these lists.
    stampa.variabiliTestata = {tipo("CLIENTE", 1, 64), tipo("TOTALE", 8)};
    stampa.campiRiga = {tipo("DATA", 9), tipo("IMPORTO", 8), tipo("NOTE", 16)};
    TStKZRTestata& prima = stampa.aggiungiTestata();
    prima.variabili[0].imposta(QString("Rossi <S.p.A.>"));
    prima.variabili[1].imposta(1234.5);
    // A line goes under the header added last, so both lines belong to the Rossi header and none
    // to Bianchi.
    TStKZRRiga& riga = stampa.aggiungiRiga();
    riga.valori[0].imposta(QDate(2024, 1, 31));
    riga.valori[1].imposta(1000.0);
    riga.valori[2].imposta(QString::fromUtf8("prima\r\nrata \u00B4a\u00B4"));
    TStKZRRiga& seconda = stampa.aggiungiRiga();
    seconda.valori[0].imposta(QDate(2024, 2, 29));
    seconda.valori[1].imposta(234.5);   // NOTE stays null
    // Has neither lines nor a total: the document shows it with an empty TOTALE element and
    // without a Righe section.
    TStKZRTestata& vuota = stampa.aggiungiTestata();
    vuota.variabili[0].imposta(QString("Bianchi"));
    return stampa;
}

} // namespace

TEST(StampaKZR, EscapesOutsideTheAllowedSetByWindowsCode)
{
    // The numbers are Windows-1252 codes, not Unicode ones: the en dash U+2013 becomes 150 and the
    // euro sign 128. The acute accent turns into a plain apostrophe without a number, and a CR LF
    // pair gives one space, not two.
    const std::vector<std::pair<QString, QString>> casi = {
        {QString::fromUtf8("L'Aquila \u2013 10%"), "L'Aquila &#150; 10%"},
        {QString::fromUtf8("d\u00B4Amico"), "d'Amico"},
        {"uno\r\ndue\rtre\nquattro", "uno due tre quattro"},
        {"<a & b>", "&#60;a &#38; b&#62;"},
        {QString::fromUtf8("\u20AC 5, caff\u00E8"), "&#128; 5, caff&#232;"},
    };
    for (const auto& [testo, atteso] : casi)
        EXPECT_EQ(TStKZRStampa::escape(testo), atteso) << testo.toStdString();
}

TEST(StampaKZR, WritesTheDocumentElementByElement)
{
    // Compared as one text, so element order, three-space indentation and CR LF line ends all
    // count. Dates are written day first, numbers with a decimal comma and no padding (1234.5
    // gives 1234,5 and 1000.0 gives 1000), and null values as empty elements.
    const QString atteso =
        "<StampaKZR>\r\n"
        "   <Parametri>\r\n"
        "      <Report>/srv/report/scadenze.LST</Report>\r\n"
        "      <Modalita>Lista</Modalita>\r\n"
        "      <MostraPrintDialog>0</MostraPrintDialog>\r\n"
        "      <MostraProgressBar>0</MostraProgressBar>\r\n"
        "      <TitoloStampa>Scadenze clienti</TitoloStampa>\r\n"
        "   </Parametri>\r\n"
        "   <Azione>Anteprima</Azione>\r\n"
        "   <Costanti>\r\n"
        "      <Costante>\r\n"
        "         <Nome>DATASTAMPA</Nome>\r\n"
        "         <Tipo>ftDate</Tipo>\r\n"
        "         <Dimensione>0</Dimensione>\r\n"
        "         <Valore>05/03/2024</Valore>\r\n"
        "      </Costante>\r\n"
        "      <Costante>\r\n"
        "         <Nome>ZONA</Nome>\r\n"
        "         <Tipo>ftString</Tipo>\r\n"
        "         <Dimensione>40</Dimensione>\r\n"
        "         <Valore>L'Aquila &#150; 10%</Valore>\r\n"
        "      </Costante>\r\n"
        "   </Costanti>\r\n"
        "   <DefinizioneDati>\r\n"
        "      <Variabili>\r\n"
        "         <Variabile>\r\n"
        "            <Nome>CLIENTE</Nome>\r\n"
        "            <Tipo>ftString</Tipo>\r\n"
        "            <Dimensione>64</Dimensione>\r\n"
        "         </Variabile>\r\n"
        "         <Variabile>\r\n"
        "            <Nome>TOTALE</Nome>\r\n"
        "            <Tipo>ftFloat</Tipo>\r\n"
        "            <Dimensione>0</Dimensione>\r\n"
        "         </Variabile>\r\n"
        "      </Variabili>\r\n"
        "      <Campi>\r\n"
        "         <Campo>\r\n"
        "            <Nome>DATA</Nome>\r\n"
        "            <Tipo>ftDate</Tipo>\r\n"
        "            <Dimensione>0</Dimensione>\r\n"
        "         </Campo>\r\n"
        "         <Campo>\r\n"
        "            <Nome>IMPORTO</Nome>\r\n"
        "            <Tipo>ftFloat</Tipo>\r\n"
        "            <Dimensione>0</Dimensione>\r\n"
        "         </Campo>\r\n"
        "         <Campo>\r\n"
        "            <Nome>NOTE</Nome>\r\n"
        "            <Tipo>ftBlob</Tipo>\r\n"
        "            <Dimensione>0</Dimensione>\r\n"
        "         </Campo>\r\n"
        "      </Campi>\r\n"
        "   </DefinizioneDati>\r\n"
        "   <Dati>\r\n"
        "      <Testata>\r\n"
        "         <Variabili>\r\n"
        "            <CLIENTE>Rossi &#60;S.p.A.&#62;</CLIENTE>\r\n"
        "            <TOTALE>1234,5</TOTALE>\r\n"
        "         </Variabili>\r\n"
        "         <Righe>\r\n"
        "            <Riga>\r\n"
        "               <DATA>31/01/2024</DATA>\r\n"
        "               <IMPORTO>1000</IMPORTO>\r\n"
        "               <NOTE>prima rata 'a'</NOTE>\r\n"
        "            </Riga>\r\n"
        "            <Riga>\r\n"
        "               <DATA>29/02/2024</DATA>\r\n"
        "               <IMPORTO>234,5</IMPORTO>\r\n"
        "               <NOTE></NOTE>\r\n"
        "            </Riga>\r\n"
        "         </Righe>\r\n"
        "      </Testata>\r\n"
        "      <Testata>\r\n"
        "         <Variabili>\r\n"
        "            <CLIENTE>Bianchi</CLIENTE>\r\n"
        "            <TOTALE></TOTALE>\r\n"
        "         </Variabili>\r\n"
        "      </Testata>\r\n"
        "   </Dati>\r\n"
        "</StampaKZR>\r\n";
    EXPECT_EQ(esempio("/srv/report/scadenze.LST").documento(), atteso);
}

TEST(StampaKZR, MailAndExportParametersWhenSet)
{
    // Starts from an empty object, so the document shows what the set parameters add: modalita 2
    // comes out as Etichetta and tipoFileExport 3 as CSV.
    TStKZRStampa stampa;
    stampa.parametri.report = "r.LST";
    stampa.parametri.modalita = 2;
    stampa.parametri.mailOggetto = "Estratto";
    stampa.parametri.allegati = {"a.pdf"};
    stampa.parametri.tipoFileExport = 3;
    stampa.parametri.nomeFileExport = "/tmp/x.csv";
    stampa.azione = TStKZRStampa::Export;
    const QString documento = stampa.documento();
    EXPECT_TRUE(documento.contains("      <Modalita>Etichetta</Modalita>\r\n"));
    // The leading spaces and line ends are part of the searched text, so these checks fix the
    // nesting depth as well as the content.
    EXPECT_TRUE(documento.contains("      <Mail>\r\n         <Oggetto>Estratto</Oggetto>\r\n"
                                   "         <UsaApplicativoMailDefault>0</UsaApplicativoMailDefault>\r\n"
                                   "         <Allegati>\r\n            <File>a.pdf</File>\r\n         </Allegati>\r\n      </Mail>\r\n"));
    EXPECT_TRUE(documento.contains("      <File>\r\n         <Tipo>CSV</Tipo>\r\n         <Nome>/tmp/x.csv</Nome>\r\n"));
    EXPECT_TRUE(documento.contains("   <Azione>Export</Azione>\r\n"));
    // Empty lists leave out their whole section instead of writing an empty element.
    EXPECT_FALSE(documento.contains("<Costanti>"));
    EXPECT_FALSE(documento.contains("<Variabili>"));
}

TEST(StampaKZR, MissingPrintHostLeavesTheDocument)
{
    QTemporaryDir vuota;
    QTemporaryDir report;
    // Points the search for libraries at an empty folder, so the print host cannot be found. The
    // variable holds for the whole process and is removed below, or later tests would not find the
    // host either.
    qputenv("VARTEM_CARTELLA_LIBRERIE", QFile::encodeName(vuota.path()));
    TStKZRStampa stampa = esempio(QDir(report.path()).filePath("scadenze.LST"));
    try {
        stampa.esegui();
        // The try block is used instead of EXPECT_THROW because the message has to be checked too.
        ADD_FAILURE() << "no error";
    } catch (const ErroreOperazione& error) {
        EXPECT_EQ(error.message(), "libPyrel.so non trovata");
    }
    qunsetenv("VARTEM_CARTELLA_LIBRERIE");
    // The document is written next to the report before the host is looked for, and it stays there
    // when the run fails.
    EXPECT_EQ(QDir(report.path()).entryList({"*.xml"}).size(), 1);
}

TEST(StampaKZR, PrintHostExportsTheDocumentAndTheFileGoes)
{
    QTemporaryDir cartella;
    LayoutReport layout;
    layout.titolo = "Scadenze";
    layout.intestazione1 = "Ditta di prova";
    layout.colonne = {{"DATA", 30, false, false, "Data"}, {"IMPORTO", 30, true, true, "Importo"}, {"NOTE", 80, false, false, "Note"}};
    const QString report = QDir(cartella.path()).filePath("scadenze.LST");
    // Has to be on disk before esegui, since the print object carries only the path of the layout.
    layout.scrivi(report);
    TStKZRStampa stampa = esempio(report);
    stampa.azione = TStKZRStampa::Export;
    stampa.parametri.tipoFileExport = 5;
    stampa.parametri.nomeFileExport = QDir(cartella.path()).filePath("scadenze.pdf");
    stampa.esegui();
    // After a successful run the XML document is gone, the opposite of the failure case above.
    EXPECT_TRUE(QDir(cartella.path()).entryList({"*.xml"}).isEmpty());
    const QString testo = pdfText(stampa.parametri.nomeFileExport);
    EXPECT_TRUE(testo.contains("Ditta di prova"));
    // The angle brackets come back as typed, so the host undoes the numeric escapes of the
    // document. The layout declares no caption for CLIENTE, and the field's own name is printed
    // instead.
    EXPECT_TRUE(testo.contains("CLIENTE: Rossi <S.p.A.>"));
    EXPECT_TRUE(testo.contains("prima rata 'a'"));
    // 1000 plus 234.5, printed with a thousands separator and two decimals, where the XML carries
    // the bare 1000 and 234,5.
    EXPECT_TRUE(testo.contains("1.234,50"));   // the total of the amounts
}

TEST(RendererReport, ThreePageListWithHeadingsAndPageNumbers)
{
    QTemporaryDir cartella;
    LayoutReport layout;
    layout.intestazione1 = "Elenco clienti";
    layout.intestazione2 = "al 31/12/2024";
    layout.colonne = {{"CODICE", 25, false, false, "Codice"}, {"RAGSOC", 120, false, false, "Ragione sociale"}};
    DatiReport dati;
    dati.campi = {"CODICE", "RAGSOC"};
    // Rows live inside a testata, so even a plain list without header values needs one.
    dati.testate.emplace_back();
    // 120 rows are meant to fill exactly three pages; a change to row height or margins in the
    // renderer can change that count.
    for (int i = 1; i <= 120; ++i)
        dati.testate.back().righe.push_back({QString::number(i), QString("Cliente %1").arg(i)});
    RendererReport renderer(layout, dati);
    const QString pdf = QDir(cartella.path()).filePath("clienti.pdf");
    renderer.pdf(pdf);
    EXPECT_EQ(pdfPages(pdf), 3);
    // The renderer's own page count has to agree with the number of pages in the file it wrote.
    EXPECT_EQ(renderer.pagine(300), 3);
    const QString testo = pdfText(pdf);
    // The heading is found three times, once for each page.
    EXPECT_EQ(testo.count("Elenco clienti"), 3);
    EXPECT_TRUE(testo.contains("Pagina 3 di 3"));
    EXPECT_TRUE(testo.contains("Cliente 120"));

    const QString csv = QDir(cartella.path()).filePath("clienti.csv");
    renderer.csv(csv);
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString contenuto = QString::fromUtf8(file.readAll());
    // The CSV opens with a byte order mark, then the captions and not the field names, so "Ragione
    // sociale" and not RAGSOC. The report headings are left out; fields are split by semicolons
    // and lines end in CR LF.
    EXPECT_TRUE(contenuto.startsWith(QString::fromUtf8("\uFEFFCodice;Ragione sociale\r\n1;Cliente 1\r\n")));
    const QString xlsx = QDir(cartella.path()).filePath("clienti.xlsx");
    renderer.xlsx(xlsx);
    QFile foglio(xlsx);
    ASSERT_TRUE(foglio.open(QIODevice::ReadOnly));
    EXPECT_TRUE(foglio.read(2) == "PK");   // a zip container
}

TEST(LayoutReport, TextRoundTripAndBadFiles)
{
    LayoutReport layout;
    layout.titolo = "Stampa CLIENTI";
    layout.orizzontale = true;
    layout.intestazione1 = "Ditta";
    layout.intestazioniCentrate = true;
    layout.numerazione = false;
    layout.carattere = 8;
    layout.variabili = {{"CLIENTE", "Cliente"}};
    // The layout text separates its values with spaces, so a caption with a space in it and a
    // width with a fraction are the values that a careless reader or writer would damage.
    layout.colonne = {{"CODICE", 21, false, false, "Codice cliente"}, {"SALDO", 26.5, true, true, "Saldo"}};
    EXPECT_EQ(LayoutReport::daTesto(layout.testo()), layout);
    // The two texts are refused for different reasons: the first lacks the VARTEM-REPORT line, the
    // second has it but gives a word where the column width belongs.
    EXPECT_THROW(LayoutReport::daTesto("colonna A 10 sinistra 0 A"), ErroreOperazione);
    EXPECT_THROW(LayoutReport::daTesto("VARTEM-REPORT 1\ncolonna A zero sinistra 0 A"), ErroreOperazione);
}

// The grid's print of a real list, through the print host and its preview.
TEST(StampaGriglia, PreviewOfTheVisibleColumnsSavedAsPdf)
{
    testing_support::TestSession fixture;
    // the print host opens the user's archive itself
    fixture.session().ScriviParametroZentrel("Ditta di prova", "Archivio", fixture.archive().path());
    qputenv("VARTEM_CARTELLA_PROGRAMMA", QFile::encodeName(fixture.hostFolder()));
    // Collects messages in the fixture, where the test can check that there were none. It is set
    // back to null below, before the fixture and its message object are destroyed.
    MessageService::setCurrent(&fixture.messages());
    {
        db::Transaction t(fixture.archive().database());
        t.start();
        // The number is padded to three digits, so 7 gives C007 and the codes sort in numeric
        // order.
        for (int i = 1; i <= 70; ++i)
            db::Query::exec(t, "INSERT INTO CLIENTI (CODICE, RAGSOC, CITTA) VALUES (:C, :R, 'Torino')",
                            {{"C", QString("C%1").arg(i, 3, 10, QLatin1Char('0'))}, {"R", QString("Cliente %1").arg(i)}});
        t.commit();
    }
    // The session's transaction may have begun before the commit above; restarting it makes the
    // new customers visible to the grid.
    fixture.session().IBTransaction1().restart();
    TKZRGrid grid;
    grid.CodiceProgetto = 201;
    grid.Situazione = 4;
    grid.Utente = 1;
    grid.NomeTabella = "CLIENTI";
    grid.BinDir = fixture.hostFolder();
    grid.NomeDitta = "Ditta di prova";
    grid.SorgenteDati(fixture.session().IBTransaction1());
    // Apri runs this callback before it opens the query, so it must be assigned first. The
    // reference to grid is valid because both live in this scope.
    grid.PrimaDiAprire = [&grid] { grid.SQLIniziale = {"SELECT CODICE, RAGSOC, CITTA FROM CLIENTI"}; };
    grid.Apri();
    // Done after Apri, when the columns exist. Index 2 is CITTA, the third field of the query.
    grid.setColumnHidden(2, true);

    QTemporaryDir out;
    const QString pdf = QDir(out.path()).filePath("griglia.pdf");
    bool vista = false;
    QStringList altre;
    // Armed before form.stampa, which waits while the preview is open. Other visible windows are
    // closed as well, so that an unexpected message box cannot hang the test, and their titles are
    // kept for the failure message.
    QTimer::singleShot(500, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible())
                continue;
            if (w->objectName() == "AnteprimaReport") {
                vista = true;
                // The preview is known here only as a QWidget with an object name, so its method
                // is called by name through the meta-object; the compiler will not notice if
                // esportaPdf is renamed.
                QMetaObject::invokeMethod(w, "esportaPdf", Q_ARG(QString, pdf));
            } else {
                altre << w->windowTitle();
            }
            w->close();
        }
    });
    TStKZRGridForm form(grid);
    EXPECT_EQ(form.windowTitle(), "Stampa CLIENTI");
    form.EditIntestazione2->setText("Elenco di prova");
    form.stampa(false);
    // Global state is put back before the checks, which are non-fatal and all run.
    MessageService::setCurrent(nullptr);
    qunsetenv("VARTEM_CARTELLA_PROGRAMMA");
    EXPECT_TRUE(vista) << altre.join("|").toStdString();
    EXPECT_TRUE(fixture.messages().texts().isEmpty()) << fixture.messages().texts().join("|").toStdString();
    EXPECT_EQ(pdfPages(pdf), 2);
    const QString testo = pdfText(pdf);
    EXPECT_TRUE(testo.contains("Ditta di prova"));
    EXPECT_TRUE(testo.contains("Elenco di prova"));
    EXPECT_TRUE(testo.contains("Cliente 70"));
    EXPECT_FALSE(testo.contains("Torino"));   // hidden column
    // The layout that the form writes for the print host is temporary: none may be left in its
    // report folder.
    EXPECT_TRUE(QDir(form.cartellaReport()).entryList({"*.LST"}).isEmpty());
}

TEST(StampaKZR2, ListOfHeadersWithTheirLinesAndCards)
{
    QTemporaryDir cartella;
    LayoutReport layout;
    layout.intestazione1 = "Partitario";
    // The "Costanti." prefix refers to a constant of the print, here DITTA added below, while
    // CONTO is a field of the header.
    layout.variabili = {{"CONTO", "Conto"}, {"Costanti.DITTA", "Ditta"}};
    layout.colonne = {{"DATA", 30, false, false, "Data"}, {"DESCRIZIONE", 80, false, false, "Descrizione"},
                      {"IMPORTO", 30, true, true, "Importo"}};
    const QString report = QDir(cartella.path()).filePath("StPartitario.LST");
    layout.scrivi(report);

    TStKZRStampa2 stampa;
    stampa.fileReport = report;
    stampa.titolo = "Stampa Partitario";
    stampa.finestraMessaggi = false;
    stampa.aggiungiCostanteTesto("DITTA", 40, "Ditta di prova");
    // The order matters: the link fields come first and so take index 0 in headers and lines, then
    // the print's own fields follow, and creaDataset closes the definition before any record is
    // added.
    stampa.preparaCampiCollegamento();
    stampa.aggiungiCampoTestata({"CONTO", 1, 11});
    stampa.aggiungiCampoRiga({"DATA", 9, 0});
    stampa.aggiungiCampoRiga({"DESCRIZIONE", 1, 40});
    stampa.aggiungiCampoRiga({"IMPORTO", 8, 0});
    stampa.creaDataset();
    // A line added before any header still gets link number 1, the number that the first header
    // will take.
    TStKZRStampa2::imposta(stampa.aggiungiRiga(), "DESCRIZIONE", "prima di ogni testata");
    EXPECT_EQ(stampa.righe().back().valori[0].valore.toInt(), 1);
    for (const QString conto : {"05001000001", "05001000002"}) {
        TStKZRStampa2::imposta(stampa.aggiungiTestata(), "CONTO", conto);
        for (int i = 1; i <= 2; ++i) {
            TStKZRRiga& riga = stampa.aggiungiRiga();
            TStKZRStampa2::imposta(riga, "DATA", QDate(2024, i, 10));
            TStKZRStampa2::imposta(riga, "DESCRIZIONE", "Fattura " + conto.right(1) + "/" + QString::number(i));
            TStKZRStampa2::imposta(riga, "IMPORTO", 100.5 * i);
        }
    }
    // Headers are numbered from 1, so the second one, at index 1, carries 2.
    EXPECT_EQ(stampa.testate()[1].valori[0].valore.toInt(), 2);
    // Index 0 is the line without a header, 1 and 2 belong to the first account, and 3 is the
    // first line of the second account, hence link number 2.
    EXPECT_EQ(stampa.righe()[3].valori[0].valore.toInt(), 2);

    const QString pdf = QDir(cartella.path()).filePath("partitario.pdf");
    EXPECT_TRUE(stampa.esportaPdf(pdf, false));
    const QString testo = pdfText(pdf);
    // Collapsing the white space lets the two captions be searched as one string. The resulting
    // position refers to the collapsed text, so it is tested only for being found and not compared
    // with the others.
    const int primo = testo.simplified().indexOf("Conto: 05001000001 Ditta: Ditta di prova");
    const int secondo = testo.indexOf("Conto: 05001000002");
    EXPECT_GE(primo, 0);
    // The positions prove the grouping: the last line of the first account, then the second
    // header, then that account's first line.
    EXPECT_GT(secondo, testo.indexOf("Fattura 1/2"));
    EXPECT_GT(testo.indexOf("Fattura 2/1"), secondo);
    EXPECT_TRUE(testo.contains("10/01/2024"));
    // Each account has 100.5 and 201, which makes 301.5, and twice that is 603. The line without a
    // header has no amount and adds nothing.
    EXPECT_TRUE(testo.contains("603,00"));   // total of the four amounts

    // The same object prints again over the same file; as Schede it leaves out the lines.
    stampa.tipo = TStKZRStampa2::Schede;
    EXPECT_TRUE(stampa.esportaPdf(pdf, false));
    EXPECT_FALSE(pdfText(pdf).contains("Fattura"));
    // A target that cannot be written gives false, while a missing layout, tested next, throws.
    EXPECT_FALSE(stampa.esportaPdf(QDir(cartella.path()).filePath("manca/x.pdf"), false));

    stampa.fileReport = QDir(cartella.path()).filePath("nessuno.LST");
    try {
        stampa.esportaPdf(pdf, false);
        ADD_FAILURE() << "no error";
    } catch (const ErroreOperazione& error) {
        EXPECT_EQ(error.message(), QString("Report \"%1\" non trovato").arg(stampa.fileReport));
    }
}

// Amounts in the workbook stay numbers with a two-decimal format; long
// texts of a layout that does not cut them wrap whole in their column.
TEST(RendererReport, AmountsKeepTheirFormatInTheWorkbookAndLongTextsWrap)
{
    QTemporaryDir cartella;
    LayoutReport layout;
    layout.tronca = false;
    layout.colonne = {{"N", 15, true, false, "N."}, {"DESCRIZIONE", 30, false, false, "Descrizione"}, {"IMPORTO", 30, true, true, "Importo"},
                      {"DATA", 20, false, false, "Data"}};
    DatiReport dati;
    dati.campi = {"N", "DESCRIZIONE", "IMPORTO", "DATA"};
    dati.testate.emplace_back();
    const QString lunga = "Fatt. n. 225 del 12/03/2026 merce consegnata alla sede di Bologna";
    dati.testate.back().righe = {{"1", lunga, "4.355,70", "12/03/2026"}, {"2", "Incasso", "122,00", "31/02/2026"}};
    RendererReport renderer(layout, dati);

    const QString pdf = QDir(cartella.path()).filePath("righe.pdf");
    renderer.pdf(pdf);
    const QString testo = pdfText(pdf).simplified();
    for (const QString& parola : lunga.split(' '))
        EXPECT_TRUE(testo.contains(parola)) << parola.toStdString() << " / " << testo.toStdString();
    EXPECT_TRUE(testo.contains("4.477,70")) << "the total";

    const QString xlsx = QDir(cartella.path()).filePath("righe.xlsx");
    renderer.xlsx(xlsx);
    const testing_support::CartellaXlsx cartellaXlsx(xlsx);
    const int stile = cartellaXlsx.stileConFormato("#,##0.00");
    ASSERT_GE(stile, 0) << cartellaXlsx.parte("xl/styles.xml").toStdString();
    const QString foglio = cartellaXlsx.parte("xl/worksheets/sheet1.xml");
    EXPECT_TRUE(foglio.contains(QString(R"(<c r="C2" s="%1"><v>4355.7</v></c>)").arg(stile))) << foglio.toStdString();
    EXPECT_TRUE(foglio.contains(QString(R"(<c r="C3" s="%1"><v>122</v></c>)").arg(stile))) << foglio.toStdString();
    EXPECT_TRUE(foglio.contains(R"(<c r="A2"><v>1</v></c>)")) << "a number that is no amount keeps the general format";
    // a date is a serial day of the sheet (days from 30/12/1899) with a
    // day-first format; what only looks like a date stays text
    const int stileData = cartellaXlsx.stileConFormato("dd/mm/yyyy");
    ASSERT_GE(stileData, 0);
    EXPECT_TRUE(foglio.contains(QString(R"(<c r="D2" s="%1"><v>46093</v></c>)").arg(stileData))) << foglio.toStdString();
    EXPECT_TRUE(foglio.contains(R"(<c r="D3" t="s">)")) << "31/02/2026 is no day";
}
