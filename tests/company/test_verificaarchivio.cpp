// The check of an archive's books: the demo company passes it, and an
// archive broken in one way gives exactly that breach, naming the row.
#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include "company/verificaarchivio.h"
#include "company/verificaarchivioform.h"
#include "schema/demo/demoarchive.h"
#include "session/core/tabxform.h"
#include "support/testarchive.h"
#include "support/testsession.h"

namespace {

using testing_support::exec;
using testing_support::value;

std::vector<ViolazioneArchivio> verifica(db::Database& database)
{
    return VerificaArchivio(database).esegui();
}

std::string elenco(const std::vector<ViolazioneArchivio>& trovate)
{
    std::string testo;
    for (const ViolazioneArchivio& v : trovate)
        testo += (v.controllo + QStringLiteral(": ") + v.riga + QStringLiteral(": ") + v.dettaglio + u'\n').toStdString();
    return testo;
}

TEST(VerificaArchivioTest, TheDemoCompanyAsANewUserGetsItHasNoBreach)
{
    testing_support::TestArchive archivio;
    demo::fillDemoArchive(archivio.database(), demo::DemoSize{});
    db::Database& db = archivio.database();
    const std::vector<ViolazioneArchivio> trovate = verifica(db);
    EXPECT_TRUE(trovate.empty()) << elenco(trovate);

    // what the check relies on is there to be checked: collections posted
    // and linked, invoices with protocols, receipts with their banks
    EXPECT_GT(value(db, "SELECT COUNT(*) FROM SCADCLI WHERE CONTABILIZZATO = 1 AND ID_CONTABILIZZATO IS NOT NULL").toInt(), 100);
    EXPECT_GT(value(db, "SELECT COUNT(*) FROM SCADFOR WHERE CONTABILIZZATO = 1 AND ID_CONTABILIZZATO IS NOT NULL").toInt(), 50);
    EXPECT_GT(value(db, "SELECT COUNT(*) FROM SCADCLI S JOIN TIPIPAG T ON T.CODICE = S.TIPOPAGAMENTO WHERE "
                        "T.REGOLE CONTAINING 'TipoPagamentoRiba=SI' AND COALESCE(S.PAGATO, 0) = 0 AND "
                        "COALESCE(S.EMESSARICHIESTAPAGAMENTO, 0) = 0")
                  .toInt(),
              10)
        << "receipts left for a first bank file";
    EXPECT_GT(value(db, "SELECT COUNT(*) FROM SCADCLI WHERE PAGATO = 2 AND COALESCE(CONTABILIZZATO_INS, 0) = 0").toInt(), 0)
        << "unpaid receipts left for a first unpaid posting";
    EXPECT_EQ(value(db, "SELECT COUNT(*) FROM SCADCLI S WHERE NOT EXISTS (SELECT 1 FROM PNOTA P WHERE P.CODICECLIENTE = "
                        "S.CODICEPERSONA AND P.NDOCUMENTO = S.NUMERODOCUMENTO AND P.TIPOREGISTROIVA = 'V')"),
              "0")
        << "every customer's document with due dates is a posted sale";
    // each own bank's unpaid causal posts to that bank's account
    EXPECT_EQ(value(db, "SELECT COUNT(*) FROM BANCHE B JOIN CAUSALI C ON C.CODICE = B.CAUSALECONTABILEINSOLUTO "
                        "WHERE B.NSBANCA = 1 AND C.CONTO1 IS DISTINCT FROM B.CONTO"),
                    "0");
}

// The demo's books are what the module's operations leave: last month's
// receipts went to the bank in a file and came back collected but for
// three unpaid ones, two of them posted with the bank's charge; the
// professionals' withholding records follow their invoices and payments,
// the tax already due moved to the tax office; a reverse-charge purchase
// is compensated and another waits; an intra-EU purchase has its
// integrating sale; the overdue instalments have their reminders.
TEST(VerificaArchivioTest, TheDemoCompanysBooksAreTheOperationsOfAFewMonths)
{
    testing_support::TestArchive archivio;
    demo::fillDemoArchive(archivio.database(), demo::DemoSize{});
    db::Database& db = archivio.database();
    // the receipts of the last month whose due dates all passed more than
    // ten days ago (the month before last in a month's first ten days)
    const QDate esitiNoti = QDate::currentDate().addDays(-10);
    const QDate meseScorso = QDate(esitiNoti.year(), esitiNoti.month(), 1).addMonths(-1);
    const QString ricevuteDelMese = QStringLiteral("FROM SCADCLI WHERE TIPOPAGAMENTO = 3 AND DATASCADENZA BETWEEN '%1' AND '%2'")
                                        .arg(meseScorso.toString(Qt::ISODate), meseScorso.addMonths(1).addDays(-1).toString(Qt::ISODate));
    const int ricevute = value(db, "SELECT COUNT(*) " + ricevuteDelMese).toInt();
    ASSERT_GT(ricevute, 3);
    EXPECT_EQ(value(db, "SELECT COUNT(*) " + ricevuteDelMese + " AND EMESSARICHIESTAPAGAMENTO = 1").toInt(), ricevute)
        << "last month's receipts all went to the bank";
    EXPECT_EQ(value(db, "SELECT COUNT(*) " + ricevuteDelMese + " AND PAGATO = 1 AND CONTABILIZZATO = 1").toInt(), ricevute - 3);
    EXPECT_EQ(value(db, "SELECT COUNT(*) " + ricevuteDelMese + " AND PAGATO = 2").toInt(), 3);
    // the two posted unpaid receipts: the customer charged again with the
    // bank's charge, the own bank credited, the charge recovered
    EXPECT_EQ(value(db, "SELECT COUNT(*) FROM SCADCLI S JOIN CLIENTI C ON C.CODICE = S.CODICEPERSONA JOIN BANCHE B ON B.CODICE = "
                        "S.CODICENSBANCA JOIN PNOTAMOV M1 ON M1.CODICEREGISTRAZIONE = S.ID_CONTABILIZZATO_INS AND M1.DAREAVERE = 'D' "
                        "AND M1.CONTO = C.CONTO JOIN PNOTAMOV M2 ON M2.CODICEREGISTRAZIONE = S.ID_CONTABILIZZATO_INS AND "
                        "M2.DAREAVERE = 'A' AND M2.CONTO = B.CONTO WHERE S.CONTABILIZZATO_INS = 1 AND "
                        "ABS(M1.IMPORTOTOTALE - S.IMPORTORATA - 5) < 0.005 AND ABS(M2.IMPORTOTOTALE - S.IMPORTORATA) < 0.005"),
              "2");
    EXPECT_EQ(value(db, "SELECT COUNT(DISTINCT S.ID_CONTABILIZZATO_INS) FROM SCADCLI S JOIN PNOTAMOV M ON M.CODICEREGISTRAZIONE = "
                        "S.ID_CONTABILIZZATO_INS WHERE S.CONTABILIZZATO_INS = 1 AND M.CONTO = '28001000002' AND M.DAREAVERE = 'A' "
                        "AND M.IMPORTOTOTALE = 5"),
              "2");
    // every professional: three invoices, two paid, the older one's tax
    // transferred by a registration of the transfer causal
    const int professionisti = value(db, "SELECT COUNT(*) FROM FORNITO WHERE ESISTERITENUTAACC = '1'").toInt();
    ASSERT_GT(professionisti, 0);
    EXPECT_EQ(value(db, "SELECT COUNT(*) FROM FATTRA").toInt(), 3 * professionisti);
    EXPECT_EQ(value(db, "SELECT COUNT(*) FROM FATTRA WHERE DATAPAGAMENTO IS NOT NULL").toInt(), 2 * professionisti);
    EXPECT_EQ(value(db, "SELECT COUNT(*) FROM FATTRA F JOIN PNOTA P ON P.CODICEINTERNO = F.GIRORITENUTA WHERE P.CAUSALE = 10 "
                        "AND F.DATASCADENZAVERS < CURRENT_DATE").toInt(),
              professionisti);
    // a professional's instalments pay the invoice less the withheld tax
    EXPECT_EQ(value(db, "SELECT COUNT(*) FROM FATTRA F WHERE ABS(F.IMPORTODAPAGARE - (SELECT SUM(S.IMPORTORATA) FROM SCADFOR S "
                        "WHERE S.CODICEPERSONA = F.FORNITORE AND S.NUMERODOCUMENTO = F.NUMEROFATTURA AND S.DATADOCUMENTO = "
                        "F.DATAFATTURA)) > 0.005"),
              "0");
    // the reverse charge: two purchases, one with its compensating sale and
    // transfer; the intra-EU purchase with its integrating sale and transfer
    EXPECT_EQ(value(db, "SELECT LIST(CAUSALE || ':' || N, ' ') FROM (SELECT CAUSALE, COUNT(*) AS N FROM PNOTA WHERE CAUSALE "
                        "BETWEEN 11 AND 16 GROUP BY CAUSALE ORDER BY CAUSALE)"),
              "11:2 12:1 13:1 14:1 15:1 16:1");
    // the reminders of the overdue instalments, in one list
    EXPECT_EQ(value(db, "SELECT COUNT(*) FROM CONTATT_LISTE"), "1");
    EXPECT_GT(value(db, "SELECT COUNT(*) FROM CONTATT_LISTE_DETT").toInt(), 0);
    EXPECT_EQ(value(db, "SELECT COUNT(*) FROM INTSCAC WHERE TITOLO = 'Scadenze non pagate'"), "1");
    // nothing is dated after yesterday
    EXPECT_EQ(value(db, "SELECT COUNT(*) FROM PNOTA WHERE DATAREGISTRAZIONE >= CURRENT_DATE"), "0");
}

// A program stopped while posting from an editing session leaves the
// posting marks in the session's rows until the session is taken back and
// saved: its registrations are pending there, not a breach; without the
// session they are.
TEST(VerificaArchivioTest, RegistrationsNamedOnlyByAnUnsavedSessionArePendingNotABreach)
{
    testing_support::TestArchive archivio;
    demo::fillDemoArchive(archivio.database(), {.clienti = 20, .fornitori = 40, .scadenze = 80, .registrazioni = 30});
    db::Database& db = archivio.database();
    const QString scadenza = value(db, "SELECT MIN(CODICEINTERNO) FROM SCADCLI WHERE CONTABILIZZATO = 1 AND PAGATO = 1");
    const QString registrazione = value(db, "SELECT ID_CONTABILIZZATO FROM SCADCLI WHERE CODICEINTERNO = " + scadenza);
    ASSERT_FALSE(registrazione.isEmpty());
    exec(db, "INSERT INTO EDITASCASESSIONI (CODICESESSIONE, UTENTE, TIPO, STORICO) VALUES (77, 1, 0, 0)");
    exec(db, "INSERT INTO EDITASCA (CODICESESSIONE, NRIGA, CODICEINTERNO, PAGATO, CONTABILIZZATO, ID_CONTABILIZZATO) VALUES (77, 1, " +
                 scadenza + ", 1, 1, " + registrazione + ")");
    exec(db, "UPDATE SCADCLI SET CONTABILIZZATO = 0, ID_CONTABILIZZATO = NULL WHERE CODICEINTERNO = " + scadenza);
    VerificaArchivio verifica(db);
    EXPECT_TRUE(verifica.esegui().empty()) << elenco(verifica.esegui());
    ASSERT_EQ(verifica.inSessioni().size(), 1u);
    EXPECT_EQ(verifica.inSessioni().at(77), std::vector<qint64>{registrazione.toLongLong()});

    exec(db, "DELETE FROM EDITASCASESSIONI WHERE CODICESESSIONE = 77");
    const std::vector<ViolazioneArchivio> trovate = verifica.esegui();
    ASSERT_EQ(trovate.size(), 1u) << elenco(trovate);
    EXPECT_EQ(trovate.front().controllo, "Registrazione di scadenza non collegata");
    EXPECT_TRUE(verifica.inSessioni().empty());
}

// The window's print: the breaches of the grid, in the grid's order, in the
// report that the preview prints or exports.
TEST(VerificaArchivioFormTest, TheBreachesOfTheGridAreTheRowsOfItsReport)
{
    testing_support::TestSession fixture;
    db::Database& db = fixture.session().IBDatabase1();
    exec(db, "INSERT INTO CLIENTI (CODICE, RAGSOC, CONTO) VALUES ('C1', 'Rossi', '05001000777')");
    exec(db, "INSERT INTO FORNITO (CODICE, RAGSOC, CONTO) VALUES ('F1', 'Bianchi', '12001000888')");
    TVerificaArchivioForm finestra(fixture.session());
    finestra.show();
    QTRY_COMPARE_WITH_TIMEOUT(finestra.LabelEsito->text(), QString("2 violazioni trovate"), 10000);
    ASSERT_EQ(finestra.Griglia->rowCount(), 2);
    EXPECT_TRUE(finestra.BtnStampa->isEnabled());

    QTemporaryDir cartella;
    const QString csv = cartella.filePath("verifica.csv");
    finestra.stampa().csv(csv);
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList righe = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(righe.size(), 3) << righe.join(u'\n').toStdString();
    EXPECT_TRUE(righe[0].contains("Controllo") && righe[0].contains("Dettaglio")) << righe[0].toStdString();
    EXPECT_TRUE(righe[1].contains("CLIENTI C1") && righe[1].contains("il conto 05001000777 del cliente non è nel piano dei conti"))
        << righe[1].toStdString();
    EXPECT_TRUE(righe[2].contains("FORNITO F1")) << righe[2].toStdString();
}

struct Guasto {
    const char* nome;
    std::vector<const char*> istruzioni;
    const char* controllo;
    // the row the breach names, found on the intact archive
    const char* riga;
    // a value read on the intact archive that replaces %1 in the statements
    const char* valore = nullptr;
};

class ArchivioGuastoTest : public testing::TestWithParam<Guasto> {};

TEST_P(ArchivioGuastoTest, GivesExactlyThatBreachNamingTheRow)
{
    const Guasto& guasto = GetParam();
    testing_support::TestArchive archivio;
    db::Database& db = archivio.database();
    demo::fillDemoArchive(db, {.clienti = 20, .fornitori = 40, .scadenze = 80, .registrazioni = 30});
    ASSERT_TRUE(verifica(db).empty());
    const QString riga = value(db, QString::fromLatin1(guasto.riga));
    ASSERT_FALSE(riga.isEmpty());
    const QString valore = guasto.valore ? value(db, QString::fromLatin1(guasto.valore)) : QString();
    for (const char* istruzione : guasto.istruzioni)
        exec(db, guasto.valore ? QString::fromLatin1(istruzione).arg(valore) : QString::fromLatin1(istruzione));

    const std::vector<ViolazioneArchivio> trovate = verifica(db);
    ASSERT_EQ(trovate.size(), 1u) << elenco(trovate);
    EXPECT_EQ(trovate[0].controllo, QString::fromUtf8(guasto.controllo));
    EXPECT_TRUE(trovate[0].riga == riga || trovate[0].riga.startsWith(riga + u' ')) << riga.toStdString() << " / " << elenco(trovate);
    EXPECT_FALSE(trovate[0].dettaglio.isEmpty());
}

// The first posted collection of a customer, the first customer invoice.
#define INCASSO "(SELECT MIN(ID_CONTABILIZZATO) FROM SCADCLI)"
#define FATTURA "(SELECT MIN(CODICEINTERNO) FROM PNOTA WHERE TIPOREGISTROIVA = 'V')"
#define APERTA "(SELECT MIN(CODICEINTERNO) FROM SCADCLI WHERE COALESCE(CONTABILIZZATO, 0) = 0)"
#define RIBA "(SELECT MIN(S.CODICEINTERNO) FROM SCADCLI S JOIN TIPIPAG T ON T.CODICE = S.TIPOPAGAMENTO " \
             "WHERE T.REGOLE CONTAINING 'TipoPagamentoRiba=SI')"
// two sales protocols in a row with different dates, of the books' last
// year (early in a year the demo's books begin in the year before, whose
// protocols start again from 1)
#define ANNO "(SELECT MAX(EXTRACT(YEAR FROM DATAREGISTRAZIONE)) FROM PNOTA WHERE TIPOREGISTROIVA = 'V')"
#define PRIMO "(SELECT MIN(A.NPROTOCOLLO) FROM PNOTA A JOIN PNOTA B ON B.TIPOREGISTROIVA = 'V' AND B.NPROTOCOLLO = " \
              "A.NPROTOCOLLO + 1 AND EXTRACT(YEAR FROM B.DATAREGISTRAZIONE) = " ANNO " WHERE A.TIPOREGISTROIVA = 'V' AND " \
              "EXTRACT(YEAR FROM A.DATAREGISTRAZIONE) = " ANNO " AND B.DATAREGISTRAZIONE > A.DATAREGISTRAZIONE)"

INSTANTIATE_TEST_SUITE_P(
    UnGuastoAllaVolta, ArchivioGuastoTest,
    testing::Values(
        Guasto{"MovimentoTolto", {"DELETE FROM PNOTAMOV WHERE CODICEREGISTRAZIONE = " FATTURA " AND NRIGA = 2"},
               "Registrazione non quadrata", "SELECT 'PNOTA ' || " FATTURA " FROM RDB$DATABASE"},
        Guasto{"SegnoSenzaRegistrazione", {"UPDATE SCADCLI SET PAGATO = 1, CONTABILIZZATO = 1 WHERE CODICEINTERNO = " APERTA},
               "Scadenza contabilizzata senza registrazione", "SELECT 'SCADCLI ' || " APERTA " FROM RDB$DATABASE"},
        Guasto{"RegistrazioneCancellata",
               {"DELETE FROM PNOTAMOV WHERE CODICEREGISTRAZIONE = (SELECT MIN(ID_CONTABILIZZATO) FROM SCADFOR)",
                "DELETE FROM PNOTA WHERE CODICEINTERNO = (SELECT MIN(ID_CONTABILIZZATO) FROM SCADFOR)"},
               "Scadenza contabilizzata senza registrazione",
               "SELECT 'SCADFOR ' || MIN(CODICEINTERNO) FROM SCADFOR WHERE ID_CONTABILIZZATO = (SELECT MIN(ID_CONTABILIZZATO) FROM SCADFOR)"},
        Guasto{"IncassoSenzaScadenza",
               {"UPDATE SCADCLI SET CONTABILIZZATO = 0, ID_CONTABILIZZATO = NULL WHERE ID_CONTABILIZZATO = " INCASSO},
               "Registrazione di scadenza non collegata", "SELECT 'PNOTA ' || " INCASSO " FROM RDB$DATABASE"},
        Guasto{"ProtocolliScambiati",
               {"UPDATE PNOTA SET NPROTOCOLLO = IIF(NPROTOCOLLO = %1, %1 + 1, %1) WHERE TIPOREGISTROIVA = 'V' AND "
                "NPROTOCOLLO IN (%1, %1 + 1) AND EXTRACT(YEAR FROM DATAREGISTRAZIONE) = " ANNO},
               "Protocollo IVA", "SELECT 'PNOTA ' || CODICEINTERNO FROM PNOTA WHERE TIPOREGISTROIVA = 'V' AND NPROTOCOLLO = " PRIMO
               " AND EXTRACT(YEAR FROM DATAREGISTRAZIONE) = " ANNO,
               "SELECT " PRIMO " FROM RDB$DATABASE"},
        Guasto{"RataCambiata", {"UPDATE SCADCLI SET IMPORTORATA = IMPORTORATA + 0.01 WHERE CODICEINTERNO = " APERTA},
               "Rate diverse dal totale del documento",
               "SELECT 'SCADCLI ' || MIN(S.CODICEINTERNO) FROM SCADCLI S JOIN SCADCLI A ON A.CODICEPERSONA = S.CODICEPERSONA AND "
               "A.NUMERODOCUMENTO = S.NUMERODOCUMENTO AND A.DATADOCUMENTO = S.DATADOCUMENTO WHERE A.CODICEINTERNO = " APERTA},
        Guasto{"RibaSenzaAbi", {"UPDATE SCADCLI SET CODICEBANCAABI = NULL WHERE CODICEINTERNO = " RIBA},
               "Ri.Ba. senza ABI e CAB", "SELECT 'SCADCLI ' || " RIBA " FROM RDB$DATABASE"},
        Guasto{"GiroRitenutaInesistente", {"UPDATE FATTRA SET GIRORITENUTA = 999999 WHERE ID = (SELECT MIN(ID) FROM FATTRA)"},
               "Ritenuta con giro inesistente", "SELECT 'FATTRA ' || MIN(ID) FROM FATTRA"},
        Guasto{"SottocontoMancante",
               {"DELETE FROM PCONTI WHERE CODICE = (SELECT CONTO FROM CLIENTI WHERE CODICE = (SELECT MAX(CODICE) FROM CLIENTI))"},
               "Sottoconto del soggetto mancante", "SELECT 'CLIENTI ' || MAX(CODICE) FROM CLIENTI"}),
    [](const testing::TestParamInfo<Guasto>& info) { return std::string(info.param.nome); });

} // namespace
