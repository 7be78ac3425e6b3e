// Purchases whose VAT the buyer accounts for: the domestic reverse charge
// (compensating sale and transfer) and the intra-EU invoice (purchase,
// integrating sale, transfer and the supplier's due dates).
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "accounting/windows/campocodicedescritto.h"
#include "accounting/core/fatturaintra.h"
#include "accounting/windows/ftfornintraform.h"
#include "accounting/windows/partitaform.h"
#include "accounting/windows/revcharform.h"
#include "accounting/core/reversecharge.h"
#include "accounts/contoform.h"
#include "masterdata/windows/nuovocliforform.h"
#include "schema/demo/demoarchive.h"
#include "db/query.h"
#include "db/transaction.h"
#include "framework/windows/kzrgrid.h"
#include "framework/windows/modellogriglia.h"
#include "partitafixture.h"
#include "session/windows/editdata.h"
#include "support/finestramodale.h"

namespace {

using Kind = ScriptedMessageService::Kind;

// The fixture's journal plus the causals and settings of both postings:
// reverse charge 30 (purchase, register A/1), 31 (compensating sale in
// V/1, VAT account of kind 5), 32 (transfer); intra-EU 40 (purchase,
// A/1), 41 (integrating sale, V/1, counterpart 28001000001 as line 1), 42
// (transfer), with the types "INTRA FT" and "INTRA NC". Supplier F01's
// compensating customer (column INFO11) is 0001.
class AcquistiIvaTest : public PartitaFixture {
protected:
    // These pairs serve twice: SetUp writes them through impostazione, and ripristina puts the
    // same values back after a table case has overwritten one. A setting added here is therefore
    // restored too, with no change to ripristina.
    inline static const std::pair<QString, QString> kImpostazioni[] = {
        {"CausaleAcqRevChar", "30"},         {"CausaleVenCompRevChar", "31"},         {"CausaleGiroRevChar", "32"},
        {"CampoRifCliRevChar", "INFO11"},    {"ContoRicaviRevChar", "28002000001"}};

    // The base fixture must be set up first, because the statements below also update rows it has
    // already written, such as supplier F01. The session's transaction is restarted and the data
    // module built only once every row is in place.
    void SetUp() override
    {
        PartitaFixture::SetUp();
        // This is the account that the setting ContoRicaviRevChar names. Without its row, verifica
        // would refuse every purchase with the "ricavi" account warning instead of reaching the
        // case under test.
        exec("INSERT INTO PCONTI (CODICE, TIPO, DESCRIZIONE) VALUES ('28002000001', 3, 'Ricavi reverse charge')");
        exec("INSERT INTO CAUSALI (CODICE, DESCRIZIONE, TIPOREGISTROIVA, NREGISTROIVA, NUMEROPROTOCOLLO, CLIENTE, FORNITORE, "
             "IVAAUTOMAZIONI, DACLIFOR) VALUES (30, 'Acquisto reverse charge', 'A', 1, 1, 0, 1, '22', 'A')");
        // Only the VAT account is configured on this causal. The customer's account comes from
        // CLIENTI and the revenue account from the settings, so the sale gets its three movements
        // from three different places.
        exec("INSERT INTO CAUSALI (CODICE, DESCRIZIONE, TIPOREGISTROIVA, NREGISTROIVA, NUMEROPROTOCOLLO, CLIENTE, FORNITORE, "
             "IVAAUTOMAZIONI, DACLIFOR, CONTO1, DA1, TIPOIMPORTO1) VALUES (31, 'Vendita compensativa', 'V', 1, 1, 1, 0, '22', "
             "'D', '13001000001', 'A', 5)");
        exec("INSERT INTO CAUSALI (CODICE, DESCRIZIONE, CLIENTE, FORNITORE) VALUES (32, 'Giro compensativo', 0, 0)");
        // In this causal and the next, amount kind 3 takes the taxable amount and kind 5 the VAT
        // row. With 1000 + 220, causal 40 gives 25001000001 D 1000.00 and 06001000001 D
        // 1000.00/220.00, while causal 41 puts the same amounts on side A of its own two accounts.
        exec("INSERT INTO CAUSALI (CODICE, DESCRIZIONE, TIPOREGISTROIVA, NREGISTROIVA, NUMEROPROTOCOLLO, CLIENTE, FORNITORE, "
             "IVAAUTOMAZIONI, DACLIFOR, MOVIMENTACPARTITA, CONTO1, DA1, TIPOIMPORTO1, CONTO2, DA2, TIPOIMPORTO2) VALUES (40, "
             "'Acquisto intra', 'A', 1, 1, 0, 1, '22', 'A', 0, '25001000001', 'D', 3, '06001000001', 'D', 5)");
        exec("INSERT INTO CAUSALI (CODICE, DESCRIZIONE, TIPOREGISTROIVA, NREGISTROIVA, NUMEROPROTOCOLLO, CLIENTE, FORNITORE, "
             "IVAAUTOMAZIONI, DACLIFOR, MOVIMENTACPARTITA, CONTO1, DA1, TIPOIMPORTO1, CONTO2, DA2, TIPOIMPORTO2) VALUES (41, "
             "'Integrazione intra', 'V', 1, 1, 1, 0, '22', 'D', 0, '28001000001', 'A', 3, '13001000001', 'A', 5)");
        exec("INSERT INTO CAUSALI (CODICE, DESCRIZIONE, CLIENTE, FORNITORE) VALUES (42, 'Giro intra', 0, 0)");
        // Both types point to the same three causals and differ only in FT_NC, so what a credit
        // note does differently cannot come from its causals.
        exec("INSERT INTO INIFTINT (TIPO, FT_NC, CAUSALEFTFORN, CAUSALEFTCLI, CAUSALEGIRO) VALUES ('INTRA FT', 'F', 40, 41, 42)");
        exec("INSERT INTO INIFTINT (TIPO, FT_NC, CAUSALEFTFORN, CAUSALEFTCLI, CAUSALEGIRO) VALUES ('INTRA NC', 'N', 40, 41, 42)");
        // INFO11 is the column that CampoRifCliRevChar names, so its value links F01 to its
        // compensating customer. The address and PI are filled in because a transitory customer
        // created from F01 is expected to carry them.
        exec("UPDATE FORNITO SET INFO11 = '0001', INDIRIZZO = 'Via Roma 1', PI = '01234567890' WHERE CODICE = 'F01'");
        for (const auto& [nome, valore] : kImpostazioni)
            impostazione(nome, valore);
        // the reverse-charge purchase: 1000 + 220
        exec("INSERT INTO PNOTA (CODICEINTERNO, DATAREGISTRAZIONE, NREGISTRAZIONE, ESERCIZIO, CAUSALE, NDOCUMENTO, DATADOCUMENTO, "
             "TIPOREGISTROIVA, NREGISTROIVA, NPROTOCOLLO, CODICEFORNITORE, IMPORTO, IMPONIBILE, FLAGCLIFOR) VALUES (500, "
             "'2026-03-10', 1, 'C', 30, '77', '2026-03-05', 'A', 1, 1, 'F01', 1220, 1000, 1)");
        // The session reads through its own transaction. It is restarted after the direct SQL so
        // that its next reads begin after those rows were written; the tests repeat this whenever
        // they change data behind the session's back.
        fixture.session().IBTransaction1().restart();
        contabilita = std::make_unique<TDataModuleContabF>(fixture.session());
    }

    // A registration's movements, "CONTO side amount" (VAT rows: "CONTO
    // side taxable/tax code"), in row order.
    QString movimenti(const QString& condizione)
    {
        // The condition is pasted into the WHERE clause and must use the alias P for the
        // registration. A missing account prints as "-", because a NULL in the concatenation would
        // otherwise wipe out the whole entry. If several registrations match, their rows are
        // joined in one string, ordered by registration first and then by row.
        return value(QStringLiteral("SELECT LIST(R, ' ; ') FROM (SELECT COALESCE(M.CONTO, '-') || ' ' || M.DAREAVERE || ' ' || "
                                    "IIF(M.CODICEIVA IS NULL, CAST(M.IMPORTOTOTALE AS NUMERIC(15,2)), "
                                    "CAST(M.IMPONIBILE AS NUMERIC(15,2)) || '/' || CAST(M.IMPOSTA AS NUMERIC(15,2)) || ' ' || "
                                    "M.CODICEIVA) AS R FROM PNOTA P JOIN PNOTAMOV M ON M.CODICEREGISTRAZIONE = P.CODICEINTERNO "
                                    "WHERE ") +
                     condizione + QStringLiteral(" ORDER BY P.CODICEINTERNO, M.NRIGA)"));
    }
    // What the table cases change, as the fixture wrote it.
    void ripristina()
    {
        // The restore is an UPDATE by name, so it works only on settings that already have a row
        // in TABX; SetUp has created one for each pair in the list.
        for (const auto& [nome, valore] : kImpostazioni)
            exec(QStringLiteral("UPDATE TABX SET TESTO = '%1' WHERE NOME = '%2'").arg(valore, nome));
        // All the columns that the cases touch are reset together, whichever one was changed. A
        // new case that alters another column or table needs its own line here, or its change
        // leaks into the cases after it.
        exec("UPDATE PNOTA SET CAUSALE = 30, NDOCUMENTO = '77', CODICEFORNITORE = 'F01' WHERE CODICEINTERNO = 500");
        exec("UPDATE CAUSALI SET TIPOIMPORTO1 = 5 WHERE CODICE = 31");
        exec("UPDATE FORNITO SET CONTO = '12001000001', INFO11 = '0001' WHERE CODICE = 'F01'");
        exec("UPDATE CLIENTI SET CONTO = '05001000001' WHERE CODICE = '0001'");
        fixture.session().IBTransaction1().restart();
    }
    // Makes the database itself refuse a registration with the given causal while it accepts the
    // others, so that a posting of several registrations fails partway through. The exception and
    // trigger names are fixed, so it can be called once per archive.
    void rifiutaInserimento(int causale)
    {
        db::Transaction ddl(fixture.archive().database());
        // The exception is committed in a first step because the trigger created in the second
        // step refers to it by name.
        ddl.start();
        db::Query::executeImmediate(ddl, "CREATE EXCEPTION SCRITTURA_RIFIUTATA 'scrittura rifiutata'");
        ddl.commit();
        ddl.start();
        db::Query::executeImmediate(ddl, QStringLiteral("CREATE TRIGGER PNOTA_NO FOR PNOTA BEFORE INSERT AS BEGIN "
                                                        "IF (NEW.CAUSALE = %1) THEN EXCEPTION SCRITTURA_RIFIUTATA; END")
                                             .arg(causale));
        ddl.commit();
        fixture.session().IBTransaction1().restart();
    }

    // Built at the end of SetUp and passed by reference to the classes under test. Being a member
    // of the derived class, it is destroyed before the inherited fixture whose session it works
    // on.
    std::unique_ptr<TDataModuleContabF> contabilita;
};

// ---- reverse charge ---------------------------------------------------------------

TEST_F(AcquistiIvaTest, AReverseChargeOf1220GivesTheCompensatingSaleAndTransferSideBySide)
{
    // Posting takes two steps: verifica checks the purchase and returns its data, or nothing after
    // a warning, and genera writes from that data. The warnings are streamed into the assertion so
    // that a refusal shows its reason.
    ReverseCharge rc(*contabilita);
    const std::optional<AcquistoReverseCharge> acquisto = rc.verifica(500);
    ASSERT_TRUE(acquisto) << fixture.messages().texts(Kind::Warning).join('|').toStdString();
    EXPECT_EQ(acquisto->clienteCompensativo, "0001");
    // The answer has to be queued before the call, because genera asks its question while it runs.
    fixture.messages().answerYes();
    ASSERT_TRUE(rc.genera(*acquisto)) << fixture.messages().texts(Kind::Error).join('|').toStdString();
    EXPECT_EQ(fixture.messages().texts(Kind::Question), QStringList{"Generare i movimenti integrativi Reverse Charge?"});
    EXPECT_EQ(fixture.messages().texts(Kind::Information), QStringList{"Generazione effettuata"});

    // The sale keeps the purchase's document number, document date, registration date and
    // ESERCIZIO, but it moves to the sales register with a protocol of its own. The supplementary
    // description holds number and date of the purchase, "77-05/03/2026", which is how a later
    // check can recognise it.
    EXPECT_EQ(value("SELECT CODICECLIENTE || '|' || DESCRIZIONESUPPLEMENTARE || '|' || NDOCUMENTO || '|' || DATADOCUMENTO || "
                    "'|' || TIPOREGISTROIVA || NREGISTROIVA || '|' || NPROTOCOLLO || '|' || FLAGCLIFOR || '|' || ESERCIZIO || "
                    "'|' || DATAREGISTRAZIONE FROM PNOTA WHERE CAUSALE = 31"),
              "0001|Rif.Ft.Rev.Ch.77-05/03/2026|77|2026-03-05|V1|1|0|C|2026-03-10");
    // The customer owes the gross amount: 1220 on side D against 1000 of revenue plus 220 of tax
    // on side A. In the VAT row only the 220 weighs on the balance; its 1000 is the base of the
    // tax and not a second credit.
    EXPECT_EQ(movimenti("P.CAUSALE = 31"), "05001000001 D 1220.00 ; 28002000001 A 1000.00 ; 13001000001 A 1000.00/220.00 22");
    // The transfer names neither a customer nor a supplier in its header and has no protocol, so
    // the text before the first bar is empty and the last value is 0.
    EXPECT_EQ(value("SELECT COALESCE(CODICECLIENTE, '') || COALESCE(CODICEFORNITORE, '') || '|' || DESCRIZIONESUPPLEMENTARE || "
                    "'|' || CAST(IMPORTO AS NUMERIC(15,2)) || '|' || COALESCE(NPROTOCOLLO, 0) FROM PNOTA WHERE CAUSALE = 32"),
              "|Rif.Ft.Rev.Ch.77-05/03/2026|1220.00|0");
    // The transfer closes what the sale opened: 1220 on side A clears the customer and 1000 on
    // side D clears the revenue account. The remaining 220 goes to side D of the supplier's
    // account, taking the tax off what is owed to F01.
    EXPECT_EQ(movimenti("P.CAUSALE = 32"), "05001000001 A 1220.00 ; 28002000001 D 1000.00 ; 12001000001 D 220.00");
    // The V/1 counter has moved by one, for the sale alone, since the transfer belongs to no VAT
    // register.
    EXPECT_EQ(value("SELECT NUMEROULTIMOPROTOCOLLO FROM REGIVA WHERE CODICE = 'V' AND NUMERO = 1"), "1");
}

// Each case spoils one condition of a purchase that would otherwise be accepted and expects
// exactly one warning, so verifica must stop at the first problem it finds.
TEST_F(AcquistiIvaTest, TheReverseChargeCommandRefusesWhatItCannotCompensate)
{
    // The form of the first field decides how it is applied: text that starts with UPDATE runs as
    // SQL, and anything else is split into a setting's name and its new value.
    struct Caso {
        const char* preparazione;  // SQL on the fixture, or a setting as NAME=VALUE
        const char* avviso;
    };
    // A causal that is not a number, "abc", gets the same answer as the unused number 99. The
    // field name "INFO11 = NULL, RAGSOC" would change the meaning of a statement if it were pasted
    // in as a column, so it must be refused as a nonexistent field, just like NONESISTE.
    const Caso casi[] = {
        {"CausaleAcqRevChar=", "Attenzione: manca la configurazione della causale di acquisto Reverse Charge"},
        {"CausaleAcqRevChar=99", "Attenzione: la causale \"99\" (acquisto Reverse Charge) non è codificata"},
        {"UPDATE PNOTA SET CAUSALE = 3 WHERE CODICEINTERNO = 500",
         "Attenzione: la registrazione corrente non ha la causale di acquisto Reverse Charge"},
        {"CausaleVenCompRevChar=", "Attenzione: manca la configurazione della causale di vendita compensativa Reverse Charge"},
        {"UPDATE CAUSALI SET TIPOIMPORTO1 = 3 WHERE CODICE = 31",
         "Attenzione: la causale \"31\" (vendita compensativa Reverse Charge) non ha nessun conto configurato di tipo "
         "\"IVA IMPONIBILE\""},
        {"CausaleGiroRevChar=abc", "Attenzione: la causale \"abc\" (giro compensativo Reverse Charge) non è codificata"},
        {"CampoRifCliRevChar=", "Attenzione: non è stato impostato il nome del campo nei fornitori che indica il cliente di "
                                "riferimento per il giro compensativo Reverse Charge"},
        {"CampoRifCliRevChar=INFO11 = NULL, RAGSOC",
         "Attenzione: il campo \"INFO11 = NULL, RAGSOC\" indicato per il cliente di riferimento del giro compensativo Reverse "
         "Charge non esiste nei fornitori"},
        {"CampoRifCliRevChar=NONESISTE",
         "Attenzione: il campo \"NONESISTE\" indicato per il cliente di riferimento del giro compensativo Reverse Charge non "
         "esiste nei fornitori"},
        {"ContoRicaviRevChar=99009000009", "Attenzione: il conto \"99009000009\" (ricavi Reverse Charge) non è codificato"},
        {"UPDATE PNOTA SET NDOCUMENTO = NULL WHERE CODICEINTERNO = 500",
         "Attenzione: la registrazione corrente non ha i riferimenti ad un documento"},
        {"UPDATE PNOTA SET CODICEFORNITORE = NULL WHERE CODICEINTERNO = 500",
         "Attenzione: la registrazione corrente non ha i riferimenti ad un fornitore"},
        {"UPDATE PNOTA SET CODICEFORNITORE = 'XX' WHERE CODICEINTERNO = 500",
         "Attenzione: la registrazione fa riferimento al fornitore \"XX\" che non è codificato"},
        {"UPDATE FORNITO SET CONTO = NULL WHERE CODICE = 'F01'",
         "Attenzione: la registrazione fa riferimento al fornitore \"F01\" che non ha un conto impostato"},
        {"UPDATE FORNITO SET CONTO = '12009000009' WHERE CODICE = 'F01'",
         "Attenzione: la registrazione fa riferimento al fornitore \"F01\" che ha il conto \"12009000009\" non codificato"},
        {"UPDATE FORNITO SET INFO11 = '0099' WHERE CODICE = 'F01'",
         "Attenzione: il cliente compensativo di riferimento \"0099\" non è codificato"},
        {"UPDATE CLIENTI SET CONTO = '05009000009' WHERE CODICE = '0001'",
         "Attenzione: il cliente compensativo di riferimento \"0001\" ha il conto \"05009000009\" che non è codificato"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.preparazione);
        const QString preparazione = QString::fromUtf8(c.preparazione);
        if (preparazione.startsWith("UPDATE")) {
            exec(preparazione);
        } else {
            // The name is the text before the first "=", and section('=', 1) takes all that
            // follows, later "=" signs included. "CampoRifCliRevChar=INFO11 = NULL, RAGSOC" thus
            // sets that setting to "INFO11 = NULL, RAGSOC", and "CausaleAcqRevChar=" sets an empty
            // text.
            const QString nome = preparazione.section('=', 0, 0);
            exec(QStringLiteral("UPDATE TABX SET TESTO = '%1' WHERE NOME = '%2'").arg(preparazione.section('=', 1), nome));
        }
        fixture.session().IBTransaction1().restart();
        // Messages pile up in the scripted service, so they are cleared before each check;
        // otherwise the comparison with a single warning would also see those of earlier cases.
        fixture.messages().clear();
        // A new ReverseCharge is built for each case, so nothing that an earlier object may have
        // read about causals or settings can influence the result.
        EXPECT_FALSE(ReverseCharge(*contabilita).verifica(500));
        EXPECT_EQ(fixture.messages().texts(Kind::Warning), QStringList{QString::fromUtf8(c.avviso)});
        ripristina();
    }
}

TEST_F(AcquistiIvaTest, WithoutACompensatingCustomerOnlyItsCreationLinksOne)
{
    // A supplier with no link is a different case from one linked to an unknown customer: verifica
    // accepts the purchase and leaves clienteCompensativo empty, whereas it refuses the code
    // "0099" in the table above.
    exec("UPDATE FORNITO SET INFO11 = NULL WHERE CODICE = 'F01'");
    fixture.session().IBTransaction1().restart();
    ReverseCharge rc(*contabilita);
    std::optional<AcquistoReverseCharge> acquisto = rc.verifica(500);
    ASSERT_TRUE(acquisto);
    EXPECT_TRUE(acquisto->clienteCompensativo.isEmpty());
    // The missing customer stops genera instead, before anything is written: the one registration
    // still counted is the purchase 500.
    EXPECT_FALSE(rc.genera(*acquisto));
    EXPECT_EQ(fixture.messages().texts(Kind::Warning), QStringList{"Attenzione: manca il cliente transitorio"});
    EXPECT_EQ(value("SELECT COUNT(*) FROM PNOTA"), "1");

    // No to the question, then a code given up: nothing created
    ReverseCharge::SceltaCliente scelta;
    // The callback captures this variable by reference, so assigning to it later changes the code
    // that the next call receives. An empty text stands for a code window that was given up.
    QString codice = "T001";
    int contiChiesti = 0;
    scelta.codice = [&] { return codice; };
    // Stands in for the account window. It counts its calls and returns an empty account, which is
    // what cancelling gives.
    scelta.conto = [&](const QString&) {
        ++contiChiesti;
        return QString();
    };
    fixture.messages().answerNo();
    EXPECT_TRUE(rc.creaClienteTransitorio(*acquisto, scelta).isEmpty());
    codice.clear();
    fixture.messages().answerYes();
    EXPECT_TRUE(rc.creaClienteTransitorio(*acquisto, scelta).isEmpty());
    // The account is requested only after a yes and a code, so neither of the two abandoned
    // attempts has reached this callback.
    EXPECT_EQ(contiChiesti, 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM CLIENTI"), "1");

    // the account window cancelled: a customer without account
    codice = "T001";
    fixture.messages().clear();
    fixture.messages().answerYes();
    // Cancelling the account does not cancel the customer: the code is returned and the row is
    // written with CONTO left NULL.
    EXPECT_EQ(rc.creaClienteTransitorio(*acquisto, scelta), "T001");
    EXPECT_EQ(contiChiesti, 1);
    EXPECT_EQ(fixture.messages().texts(Kind::Information), QStringList{"Creato cliente transitorio"});
    // The call also updates the purchase passed to it, which is why acquisto is not const in this
    // test. The caller can go on to genera without running verifica again.
    EXPECT_EQ(acquisto->clienteCompensativo, "T001");
    // Name, address and PI are those of F01. COALESCE is needed for CONTO because a NULL joined
    // with || would make the whole result NULL, and the creation date is turned into "oggi" so
    // that the expected text does not depend on the day of the run.
    EXPECT_EQ(value("SELECT RAGSOC || '|' || INDIRIZZO || '|' || PI || '|' || TIPOPAESE || '|' || ALLEGATOIVA || '|' || "
                    "COALESCE(CONTO, 'NULL') || '|' || IIF(DATACREAZIONE = CURRENT_DATE, 'oggi', DATACREAZIONE) FROM CLIENTI "
                    "WHERE CODICE = 'T001'"),
              "Bianchi|Via Roma 1|01234567890|C|0|NULL|oggi");
    // The new code is written back to the supplier in the column named by the setting, so its
    // later purchases find the customer already linked.
    EXPECT_EQ(value("SELECT INFO11 FROM FORNITO WHERE CODICE = 'F01'"), "T001");
}

TEST_F(AcquistiIvaTest, AFailureOnTheCompensatingTransferLeavesNeitherRegistration)
{
    // The trigger lets the sale through and stops only the transfer. The zero counts further down
    // therefore show that the two registrations stand or fall together.
    rifiutaInserimento(32);
    ReverseCharge rc(*contabilita);
    const std::optional<AcquistoReverseCharge> acquisto = rc.verifica(500);
    ASSERT_TRUE(acquisto);
    fixture.messages().answerYes();
    EXPECT_FALSE(rc.genera(*acquisto));
    const QStringList errori = fixture.messages().texts(Kind::Error);
    ASSERT_EQ(errori.size(), 1);
    // Only the start and the refusal text are compared, because the rest of the message after the
    // \r comes from the database.
    EXPECT_TRUE(errori[0].startsWith("Errore interno durante il salvataggio della registrazione giro compensativo:\r"))
        << errori[0].toStdString();
    EXPECT_TRUE(errori[0].contains("scrittura rifiutata")) << errori[0].toStdString();
    EXPECT_EQ(value("SELECT COUNT(*) FROM PNOTA WHERE CAUSALE IN (31, 32)"), "0");
    // Zero is the right count because the fixture writes purchase 500 as a header without
    // movements; a row found here would be left over from the failed posting.
    EXPECT_EQ(value("SELECT COUNT(*) FROM PNOTAMOV"), "0");
    // The protocol taken for the sale is given back as well. Otherwise the next sale would get
    // number 2 and leave a gap in the register, while the end of this test expects number 1.
    EXPECT_EQ(value("SELECT NUMEROULTIMOPROTOCOLLO FROM REGIVA WHERE CODICE = 'V' AND NUMERO = 1"), "0");
    EXPECT_TRUE(fixture.messages().texts(Kind::Information).isEmpty());

    // once the archive accepts it, the same purchase is compensated once
    db::Transaction ddl(fixture.archive().database());
    ddl.start();
    db::Query::executeImmediate(ddl, "DROP TRIGGER PNOTA_NO");
    ddl.commit();
    fixture.session().IBTransaction1().restart();
    fixture.messages().answerYes();
    // The purchase data obtained before the failure can still be used, so a user can retry from
    // the same window. The question is asked again, hence the second queued answer.
    ASSERT_TRUE(rc.genera(*acquisto));
    EXPECT_EQ(value("SELECT COUNT(*) FROM PNOTA WHERE CAUSALE IN (31, 32)"), "2");
    EXPECT_EQ(value("SELECT NPROTOCOLLO FROM PNOTA WHERE CAUSALE = 31"), "1");
}

TEST_F(AcquistiIvaTest, ASecondReverseChargeOfThePurchaseIsRefusedWhateverSubjectItsRegistrationsCarry)
{
    ReverseCharge rc(*contabilita);
    fixture.messages().answerYes();
    // Both steps run in one expression, so verifica must succeed here; its result is dereferenced
    // without a check.
    ASSERT_TRUE(rc.genera(*rc.verifica(500)));
    const QString avviso = "Attenzione: per la fattura n° 77 del 05/03/2026 risulta già presente una registrazione Reverse Charge";
    fixture.messages().clear();
    EXPECT_FALSE(rc.verifica(500));
    EXPECT_EQ(fixture.messages().texts(Kind::Warning), QStringList{avviso});

    // the supplier linked meanwhile to another customer: the transfer on
    // its account still names the purchase
    exec("INSERT INTO CLIENTI (CODICE, RAGSOC, CONTO) VALUES ('0002', 'Altro', '05001000001')");
    exec("UPDATE FORNITO SET INFO11 = '0002' WHERE CODICE = 'F01'");
    // The movements go first because the subquery finds them through their registration. Once the
    // PNOTA row is deleted it would select nothing and leave them orphaned.
    exec("DELETE FROM PNOTAMOV WHERE CODICEREGISTRAZIONE IN (SELECT CODICEINTERNO FROM PNOTA WHERE CAUSALE = 31)");
    exec("DELETE FROM PNOTA WHERE CAUSALE = 31");
    fixture.session().IBTransaction1().restart();
    fixture.messages().clear();
    // With the sale gone and the link moved to 0002, only the transfer is left. Its header has no
    // subject, so the check has to recognise the purchase through the description together with
    // the movement on the supplier's account.
    EXPECT_FALSE(ReverseCharge(*contabilita).verifica(500));
    EXPECT_EQ(fixture.messages().texts(Kind::Warning), QStringList{avviso});

    // another supplier's invoice with the same number and date is not it
    exec("DELETE FROM PNOTAMOV");
    exec("DELETE FROM PNOTA WHERE CAUSALE = 32");
    // Registration 600 carries exactly the description that a compensation of purchase 500 would
    // have, but it belongs to F02 and has no movement on an account. The text alone must not be
    // enough to block the purchase.
    exec("INSERT INTO PNOTA (CODICEINTERNO, DATAREGISTRAZIONE, NREGISTRAZIONE, CAUSALE, DESCRIZIONESUPPLEMENTARE, "
         "CODICEFORNITORE) VALUES (600, '2026-03-10', 9, 3, 'Rif.Ft.Rev.Ch.77-05/03/2026', 'F02')");
    fixture.session().IBTransaction1().restart();
    fixture.messages().clear();
    EXPECT_TRUE(ReverseCharge(*contabilita).verifica(500));
}

TEST_F(AcquistiIvaTest, TheJournalOpensTheReverseChargeWindowOnTheSelectedPurchase)
{
    // With no linked customer the window opens with its customer button enabled, and the test
    // needs that state first.
    exec("UPDATE FORNITO SET INFO11 = NULL WHERE CODICE = 'F01'");
    fixture.session().IBTransaction1().restart();
    TPartitaForm partita(fixture.session());
    partita.selezionaRegistrazione(500);
    ASSERT_EQ(partita.codiceCorrente(), 500);
    // The checks inside the callback run only if the window opens. This flag makes the test fail
    // when it does not, instead of passing without having checked anything.
    bool aperta = false;
    // The callback is registered before the action is triggered, because the window is modal and
    // trigger returns only after it closes. That is also why the callback ends by closing it.
    testing_support::quandoAperta<TRevCharForm>([&](TRevCharForm& finestra) {
        aperta = true;
        EXPECT_TRUE(finestra.windowTitle().startsWith("Reverse charge - Utente: "));
        EXPECT_TRUE(finestra.BtnClienteTransitorio->isEnabled());
        finestra.BtnGenera->click();
        EXPECT_EQ(fixture.messages().texts(Kind::Warning), QStringList{"Attenzione: manca il cliente transitorio"});
        // linked meanwhile: the window that knows it generates and closes
        exec("UPDATE FORNITO SET INFO11 = '0001' WHERE CODICE = 'F01'");
        // The second window is built after the link was written and reads it on opening, so its
        // customer button is disabled. The first one was opened earlier and still has the old
        // data.
        TRevCharForm collegata(&finestra, "500", *contabilita);
        EXPECT_FALSE(collegata.BtnClienteTransitorio->isEnabled());
        fixture.messages().answerYes();
        collegata.show();
        collegata.BtnGenera->click();
        EXPECT_FALSE(collegata.isVisible());
        finestra.BtnChiudi->click();
    });
    partita.AzioneReverseCharge->trigger();
    EXPECT_TRUE(aperta);
    EXPECT_EQ(value("SELECT COUNT(*) FROM PNOTA WHERE CAUSALE IN (31, 32)"), "2");
}

// ---- intra-EU invoices ------------------------------------------------------------

class FatturaIntraTest : public AcquistiIvaTest {
protected:
    // An invoice of F01 to be integrated on customer 0001: 1000 + 220.
    static DatiFatturaIntra fattura(bool notaCredito = false)
    {
        // Amounts, dates and codes are texts, as they would be typed in the window, so verifica
        // has to parse them as well as check them. The tax is not given: it is the difference 1220
        // - 1000 = 220. The type and the credit note flag are set together and must agree.
        DatiFatturaIntra d;
        d.tipo = notaCredito ? "INTRA NC" : "INTRA FT";
        d.notaCredito = notaCredito;
        d.causaleFornitore = "40";
        d.causaleCliente = "41";
        d.causaleGiro = "42";
        d.dataDocumento = "02/03/2026";
        d.dataRegistrazione = "10/03/2026";
        d.nDocumento = "DE-15";
        d.importo = "1220";
        d.imponibile = "1000";
        d.fornitore = "F01";
        d.cliente = "0001";
        d.ivaFornitore = "22";
        d.ivaCliente = "22";
        d.pagamentoFornitore = "3";
        return d;
    }
    // Runs the whole posting: check, composition, then writing, and returns the internal code of
    // the purchase. An empty result means either a refused check, which leaves a warning, or a
    // failed write, which leaves an error, so the callers look at the messages to tell them apart.
    std::optional<int> registra(const DatiFatturaIntra& d)
    {
        FatturaIntra intra(*contabilita);
        const std::optional<FatturaIntraVerificata> verificata = intra.verifica(d);
        if (!verificata)
            return std::nullopt;
        RegistrazioniIntra registrazioni = intra.componi(*verificata);
        return intra.scrivi(registrazioni);
    }
};

TEST_F(FatturaIntraTest, AnInvoiceIsThePurchaseTheIntegratingSaleTheTransferAndTheSupplierDueDates)
{
    const std::optional<int> acquisto = registra(fattura());
    ASSERT_TRUE(acquisto) << fixture.messages().texts(Kind::Warning).join('|').toStdString()
                          << fixture.messages().texts(Kind::Error).join('|').toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT CAUSALE FROM PNOTA WHERE CODICEINTERNO = %1").arg(*acquisto)), "40");
    // The protocol is 2 because registration 500 already holds number 1 in A/1, even though the
    // register's own counter still stands at 0 before this posting. The values after it are the
    // payment terms 3 and the flag 1 of a supplier registration.
    EXPECT_EQ(value("SELECT CODICEFORNITORE || '|' || NDOCUMENTO || '|' || DATADOCUMENTO || '|' || TIPOREGISTROIVA || "
                    "NREGISTROIVA || '|' || NPROTOCOLLO || '|' || PAGAMENTO || '|' || FLAGCLIFOR FROM PNOTA WHERE CAUSALE = 40"),
              "F01|DE-15|2026-03-02|A1|2|3|1");
    EXPECT_EQ(movimenti("P.CAUSALE = 40"), "12001000001 A 1220.00 ; 25001000001 D 1000.00 ; 06001000001 D 1000.00/220.00 22");
    EXPECT_EQ(value("SELECT CODICECLIENTE || '|' || TIPOREGISTROIVA || NREGISTROIVA || '|' || NPROTOCOLLO || '|' || FLAGCLIFOR "
                    "FROM PNOTA WHERE CAUSALE = 41"),
              "0001|V1|1|0");
    // The sale mirrors the purchase: the same 1000 and 220, with the customer on side D and the
    // counterpart and VAT accounts on side A.
    EXPECT_EQ(movimenti("P.CAUSALE = 41"), "05001000001 D 1220.00 ; 28001000001 A 1000.00 ; 13001000001 A 1000.00/220.00 22");
    EXPECT_EQ(value("SELECT DESCRIZIONESUPPLEMENTARE FROM PNOTA WHERE CAUSALE = 42"), "GIRO CONTO");
    // The transfer empties the customer (1220) and the integrating counterpart (1000), and puts
    // the 220 of tax on side D of the supplier. F01 was credited 1220 by the purchase, so its
    // account is left with 1000.
    EXPECT_EQ(movimenti("P.CAUSALE = 42"), "12001000001 D 220.00 ; 28001000001 D 1000.00 ; 05001000001 A 1220.00");
    // the VAT registers balance: what the purchase deducts, the sale owes
    EXPECT_EQ(value("SELECT CAST(SUM(IIF(P.TIPOREGISTROIVA = 'A', M.IMPOSTA, -M.IMPOSTA)) AS NUMERIC(15,2)) FROM PNOTA P JOIN "
                    "PNOTAMOV M ON M.CODICEREGISTRAZIONE = P.CODICEINTERNO WHERE M.CODICEIVA IS NOT NULL"),
              "0");
    // The aggregates also check values that are repeated on each instalment. Terms 3 split the
    // payment in two, so the row count and TOTALERATE must both be 2; TIPODOC 0 marks an invoice.
    EXPECT_EQ(value("SELECT COUNT(*) || '|' || CAST(SUM(IMPORTORATA) AS NUMERIC(15,2)) || '|' || MIN(TIPODOC) || '|' || "
                    "MIN(CAST(IMPORTODOCUMENTO AS NUMERIC(15,2))) || '|' || MIN(LINEADOCUMENTO) || '|' || MAX(TOTALERATE) FROM "
                    "SCADFOR WHERE CODICEPERSONA = 'F01' AND NUMERODOCUMENTO = 'DE-15'"),
              "2|1220.00|0|1000.00|NO LINEA|2");
}

TEST_F(FatturaIntraTest, ACreditNoteReversesTheTransferAndMarksItsDueDates)
{
    ASSERT_TRUE(registra(fattura(true)));
    // The amounts and accounts are those of the invoice with each side swapped, and they still
    // balance: 220 + 1000 on side A against 1220 on side D.
    EXPECT_EQ(movimenti("P.CAUSALE = 42"), "12001000001 A 220.00 ; 28001000001 A 1000.00 ; 05001000001 D 1220.00");
    // The lowest and the highest TIPODOC are both 1, so no due date was written with the invoice's
    // 0.
    EXPECT_EQ(value("SELECT MIN(TIPODOC) || MAX(TIPODOC) FROM SCADFOR"), "11");
}

TEST_F(FatturaIntraTest, AnInvoiceWithoutTaxHasVatMovementsOfZeroTaxAndNoAccount)
{
    DatiFatturaIntra d = fattura();
    // The total now equals the taxable amount, so the tax is 1000 - 1000 = 0.
    d.importo = "1000";
    ASSERT_TRUE(registra(d));
    // The VAT row is kept, with its base and code 22, so that the operation still appears in the
    // register. It has no account, shown as "-", because there is no tax to post; the other two
    // rows balance by themselves at 1000.
    EXPECT_EQ(movimenti("P.CAUSALE = 40"), "12001000001 A 1000.00 ; 25001000001 D 1000.00 ; - D 1000.00/0.00 22");
    EXPECT_EQ(movimenti("P.CAUSALE = 41"), "05001000001 D 1000.00 ; 28001000001 A 1000.00 ; - A 1000.00/0.00 22");
}

TEST_F(FatturaIntraTest, NoDueDatesAreWrittenWhenTheDocumentHasThemOrNoTermsAreSet)
{
    DatiFatturaIntra d = fattura();
    // Without payment terms there is nothing to split into instalments, but the registrations are
    // still written.
    d.pagamentoFornitore.clear();
    ASSERT_TRUE(registra(d));
    EXPECT_EQ(value("SELECT COUNT(*) FROM SCADFOR"), "0");

    // A due date of 50 for the same supplier, number and date as the next invoice. The amount
    // differs from anything the invoice would produce, so an added or replaced row would show in
    // the sum.
    exec("INSERT INTO SCADFOR (CODICEINTERNO, DATADOCUMENTO, NUMERODOCUMENTO, LINEADOCUMENTO, CODICEPERSONA, NUMERORATA, "
         "IMPORTORATA) VALUES (900, '2026-03-02', 'DE-16', 'NO LINEA', 'F01', 1, 50)");
    fixture.session().IBTransaction1().restart();
    EXPECT_TRUE(FatturaIntra(*contabilita).scadenzeEsistenti("F01", "DE-16", QDate(2026, 3, 2)));
    d = fattura();
    d.nDocumento = "DE-16";
    ASSERT_TRUE(registra(d));
    // The invoice was posted, yet the existing due date is neither doubled nor overwritten: still
    // one row of 50.
    EXPECT_EQ(value("SELECT COUNT(*) || '|' || CAST(SUM(IMPORTORATA) AS NUMERIC(15,2)) FROM SCADFOR"), "1|50.00");
}

// Every case starts from the valid invoice and spoils one thing, either in the typed data or in
// the archive, and must give exactly one warning.
TEST_F(FatturaIntraTest, OkChecksTheInvoiceInOrder)
{
    struct Caso {
        std::function<void(DatiFatturaIntra&)> modifica;
        const char* sql;  // run before the check, undone after it
        const char* avviso;
    };
    // Some values are wrong only on a closer look: 31/02/2026 has the right form but is no date,
    // 01/03/2026 comes one day before the document, and "1.000.0" has its digits badly grouped.
    // Causal 32 has no VAT register at all and gets the same warning as one that lacks the VAT
    // account.
    const Caso casi[] = {
        {[](DatiFatturaIntra& d) { d.tipo.clear(); }, nullptr, "Attenzione: impostare il tipo fattura"},
        {[](DatiFatturaIntra& d) { d.dataDocumento.clear(); }, nullptr, "Attenzione: è necessario impostare la data documento"},
        {[](DatiFatturaIntra& d) { d.dataDocumento = "31/02/2026"; }, nullptr,
         "Attenzione: è necessario impostare una data documento valida"},
        {[](DatiFatturaIntra& d) { d.dataRegistrazione = "x"; }, nullptr,
         "Attenzione: è necessario impostare una data registrazione valida"},
        {[](DatiFatturaIntra& d) { d.dataRegistrazione = "01/03/2026"; }, nullptr,
         "Attenzione: la data registrazione non può essere antecedente alla data documento"},
        {[](DatiFatturaIntra& d) { d.importo.clear(); }, nullptr, "Attenzione: è necessario impostare un importo"},
        {[](DatiFatturaIntra& d) { d.importo = "12a"; }, nullptr, "Attenzione: impostare un importo valido"},
        {[](DatiFatturaIntra& d) { d.imponibile = "1.000.0"; }, nullptr, "Attenzione: è impostare un imponibile valido"},
        {[](DatiFatturaIntra& d) { d.cambio = "uno"; }, nullptr, "Attenzione: impostare un cambio valido"},
        {[](DatiFatturaIntra& d) { d.causaleFornitore.clear(); }, nullptr, "Attenzione: manca la causale fornitore"},
        {[](DatiFatturaIntra& d) { d.causaleFornitore = "77"; }, nullptr,
         "Attenzione: la causale fornitore \"77\" non è codificata"},
        // a causal with a VAT register and no VAT account for the tax
        {[](DatiFatturaIntra& d) { d.causaleFornitore = "3"; }, nullptr,
         "Attenzione: la causale fornitore \"3\" ha la sezione IVA incompleta"},
        {[](DatiFatturaIntra& d) { d.causaleCliente = "32"; }, nullptr,
         "Attenzione: la causale cliente \"32\" ha la sezione IVA incompleta"},
        {[](DatiFatturaIntra&) {}, "UPDATE CAUSALI SET CONTO1 = NULL WHERE CODICE = 41",
         "Attenzione: la causale cliente \"41\" non ha il conto 1 (contro partite) configurato"},
        {[](DatiFatturaIntra& d) { d.causaleGiro = "99"; }, nullptr,
         "Attenzione: la causale giro \"99\" per la registrazione di giro conto non è codificata"},
        {[](DatiFatturaIntra& d) { d.fornitore.clear(); }, nullptr, "E' necessario impostare il fornitore"},
        {[](DatiFatturaIntra& d) { d.ivaCliente.clear(); }, nullptr, "Attenzione: è necessario impostare il codice IVA cliente"},
        {[](DatiFatturaIntra& d) { d.fornitore = "ZZ"; }, nullptr, "Attenzione: il fornitore \"ZZ\" non è codificato"},
        // every counterpart kind that builds a counterpart movement
        {[](DatiFatturaIntra&) {}, "UPDATE CAUSALI SET MOVIMENTACPARTITA = 2 WHERE CODICE = 40",
         "Attenzione: la causale fornitore \"40\" prevede la movimentazione della contropartita ma il fornitore \"F01\" non ce "
         "l'ha"},
        {[](DatiFatturaIntra&) {}, "UPDATE CLIENTI SET CONTROPARTITAABITUALE = '28009000009' WHERE CODICE = '0001'",
         "Attenzione: la contropartita \"28009000009\" del cliente non è codificata nel piano dei conti"},
        {[](DatiFatturaIntra& d) { d.ivaFornitore = "23"; }, nullptr,
         "Attenzione: il codice IVA fornitore \"23\" impostato non è codificato"},
        {[](DatiFatturaIntra& d) { d.pagamentoCliente = "8"; }, nullptr,
         "Attenzione: il pagamento cliente \"8\" impostato non è codificato"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.avviso);
        if (c.sql)
            exec(QString::fromLatin1(c.sql));
        fixture.session().IBTransaction1().restart();
        fixture.messages().clear();
        DatiFatturaIntra d = fattura();
        c.modifica(d);
        EXPECT_FALSE(FatturaIntra(*contabilita).verifica(d));
        // The expected texts contain accented letters and are decoded as UTF-8; the SQL of the
        // cases is plain ASCII, so Latin-1 is enough there.
        EXPECT_EQ(fixture.messages().texts(Kind::Warning), QStringList{QString::fromUtf8(c.avviso)});
        // These three updates run after each case, whether or not it touched the archive. A new
        // case with its own SQL needs its undo added here; the restart at the top of the loop then
        // makes it visible to the session.
        exec("UPDATE CAUSALI SET MOVIMENTACPARTITA = 0 WHERE CODICE = 40");
        exec("UPDATE CAUSALI SET CONTO1 = '28001000001' WHERE CODICE = 41");
        exec("UPDATE CLIENTI SET CONTROPARTITAABITUALE = NULL WHERE CODICE = '0001'");
    }
    // Only the purchase of the fixture is there: verifica has written nothing in any of the cases.
    EXPECT_EQ(value("SELECT COUNT(*) FROM PNOTA"), "1");
}

TEST_F(FatturaIntraTest, TypedCodesAreFittedToTheirWidth)
{
    // Short codes are filled with zeros on the left and long ones lose their last characters, so
    // "123456" at width 4 becomes "1234". A blank inside the code becomes a zero as well: "1 2"
    // gives "0102".
    const std::tuple<const char*, int, const char*> casi[] = {
        {"12", 4, "0012"}, {"123456", 4, "1234"}, {"1 2", 4, "0102"}, {"F01", 3, "F01"}, {"7", 6, "000007"}};
    for (const auto& [testo, caratteri, atteso] : casi)
        EXPECT_EQ(FatturaIntra::riempiCodice(testo, caratteri), atteso) << testo;
    FatturaIntra intra(*contabilita);
    // With no setting present the width is 4. Below, "6" is taken as it stands, while "tre" is not
    // a number and falls back to 4 instead of giving a width of zero.
    EXPECT_EQ(intra.caratteriCodice(TipoSoggetto::Fornitore), 4);
    impostazione("CaratteriRiempimentoClienti", "6");
    impostazione("CaratteriRiempimentoFornitori", "tre");
    EXPECT_EQ(intra.caratteriCodice(TipoSoggetto::Cliente), 6);
    EXPECT_EQ(intra.caratteriCodice(TipoSoggetto::Fornitore), 4);
}

TEST_F(FatturaIntraTest, AFailureOnTheIntegratingSaleLeavesNoRegistrationAndNoDueDate)
{
    // The purchase passes the trigger and the sale does not, so the failure comes in the middle of
    // the three registrations. The due dates and the protocol of the purchase must disappear with
    // it.
    rifiutaInserimento(41);
    EXPECT_FALSE(registra(fattura()));
    const QStringList errori = fixture.messages().texts(Kind::Error);
    ASSERT_EQ(errori.size(), 1);
    EXPECT_TRUE(errori[0].startsWith("Errore interno durante il salvataggio della registrazione cliente:\r")) << errori[0].toStdString();
    EXPECT_EQ(value("SELECT COUNT(*) FROM PNOTA"), "1");
    EXPECT_EQ(value("SELECT COUNT(*) FROM SCADFOR"), "0");
    // The counter of the purchase register is back at its starting value, so the failed attempt
    // uses up no number.
    EXPECT_EQ(value("SELECT NUMEROULTIMOPROTOCOLLO FROM REGIVA WHERE CODICE = 'A' AND NUMERO = 1"), "0");
}

TEST_F(FatturaIntraTest, TheJournalPostsAnInvoiceTypedInItsWindowAndShowsThePurchase)
{
    // The code is four characters wide, so a typed "12" can reach it once filled, and it carries
    // terms 3 so that the window has something to take over.
    exec("INSERT INTO FORNITO (CODICE, RAGSOC, CONTO, CODICEPAGAMENTO) VALUES ('0012', 'Lieferant GmbH', '12001000001', 3)");
    fixture.session().IBTransaction1().restart();
    TPartitaForm partita(fixture.session());
    bool aperta = false;
    testing_support::quandoAperta<TFtFornIntraForm>([&](TFtFornIntraForm& f) {
        aperta = true;
        EXPECT_TRUE(f.windowTitle().startsWith("Inserimento fattura fornitore INTRA - Utente: "));
        // Choosing the type is enough to fill the causals, their registers and the VAT codes:
        // causal 40 and its register A/1 come from the INIFTINT row, and "22" from the causal's
        // IVAAUTOMAZIONI.
        f.ComboTipo->setCurrentText("INTRA FT");
        EXPECT_EQ(f.EditFtNc->text(), "FATTURA");
        EXPECT_EQ(f.CausaleFornitore.Codice->text(), "40");
        EXPECT_EQ(f.CausaleFornitore.Descrizione->text(), "Acquisto intra");
        EXPECT_EQ(f.CausaleFornitore.TipoRegistro->text() + f.CausaleFornitore.NRegistro->text(), "A1");
        EXPECT_EQ(f.EditIvaFornitore->codice(), "22");
        EXPECT_EQ(f.LabelCausaleGiro->text(), "Giro intra");
        // "12" and Enter: the supplier's code fitted, decoded, its terms taken
        f.EditFornitore->Edit->setFocus();
        f.EditFornitore->Edit->setText("12");
        QTest::keyClick(f.EditFornitore->Edit, Qt::Key_Return);
        EXPECT_EQ(f.EditFornitore->codice(), "0012");
        EXPECT_EQ(f.EditFornitore->Etichette[0]->text(), "Lieferant GmbH");
        EXPECT_EQ(f.EditPagamentoFornitore->codice(), "3");
        // an unknown customer is told, emptied and keeps the focus
        f.EditCliente->Edit->setFocus();
        // Filled to "0009", which no customer has. The next attempt, "1", becomes "0001" and is
        // accepted.
        f.EditCliente->Edit->setText("9");
        QTest::keyClick(f.EditCliente->Edit, Qt::Key_Return);
        EXPECT_EQ(fixture.messages().texts(Kind::Warning), QStringList{"Attenzione: impostato codice cliente non valido"});
        EXPECT_TRUE(f.EditCliente->codice().isEmpty());
        f.EditCliente->Edit->setText("1");
        QTest::keyClick(f.EditCliente->Edit, Qt::Key_Return);
        EXPECT_EQ(f.EditCliente->codice(), "0001");
        f.EditNDocumento->setText("DE-20");
        f.EditDataDocumento->setText("02/03/2026");
        f.EditImporto->setText("1220");
        f.EditImponibile->setText("1000");
        f.BtnOk->click();
    });
    partita.AzioneFattureIntra->trigger();
    ASSERT_TRUE(aperta);
    const QString acquisto = value("SELECT CODICEINTERNO FROM PNOTA WHERE CAUSALE = 40");
    // After the window closes, the journal stands on the purchase and not on the sale or the
    // transfer, though all three were written by the same posting.
    EXPECT_EQ(partita.codiceCorrente(), acquisto.toInt());
    // The grid shows only that purchase, while the archive now holds four registrations.
    EXPECT_EQ(partita.GridPNota->modello().rowCount(), 1);
    EXPECT_EQ(value("SELECT COUNT(*) FROM PNOTA WHERE CAUSALE IN (40, 41, 42)"), "3");
    EXPECT_EQ(value("SELECT COUNT(*) FROM SCADFOR WHERE CODICEPERSONA = '0012'"), "2");
}

// ---- on the demo archive ----------------------------------------------------------

TEST(AcquistiIvaDemoTest, OnTheDemoArchiveBothPurchasesArePostedFromTheJournalAndTheVatRegistersBalance)
{
    // This test does without the fixture class above: the archive, the causals (11 to 16) and the
    // settings all come from the demo data, so it checks that a demo installation is configured
    // for both postings.
    testing_support::TestSession fixture;
    demo::DemoSize dimensione;
    dimensione.clienti = 12;
    dimensione.fornitori = 4;
    dimensione.scadenze = 40;
    dimensione.registrazioni = 10;
    demo::fillDemoArchive(fixture.archive().database(), dimensione);
    auto value = [&](const QString& sql) { return testing_support::value(fixture.archive().database(), sql); };
    ScriptedMessageService& messaggi = fixture.messages();
    fixture.session().IBTransaction1().restart();

    // the demo compensated one reverse-charge purchase and left the later one
    const QString acquistoRc = value("SELECT MAX(CODICEINTERNO) FROM PNOTA WHERE CAUSALE = 11");
    ASSERT_FALSE(acquistoRc.isEmpty());
    // Taken before anything is posted, this marks the boundary between the demo's registrations
    // and those written here. The closing queries rely on it: five registrations lie above it, two
    // from the reverse charge and three from the intra-EU invoice.
    const QString ultimaDelDemo = value("SELECT MAX(CODICEINTERNO) FROM PNOTA");
    TPartitaForm partita(fixture.session());
    partita.selezionaRegistrazione(acquistoRc.toInt());
    bool compensato = false;
    testing_support::quandoAperta<TRevCharForm>([&](TRevCharForm& finestra) {
        // the transitory customer: question, new code, its confirmation, no account
        messaggi.answerYes();
        // The answers are queued in the order in which the windows ask for them: first the yes to
        // creating the customer, then the code RC01.
        messaggi.answerInput(QStringLiteral("RC01"));
        // Each handler is registered before the click that opens its window: the one for the code
        // before the customer button, and the one for the account, inside it, before the code is
        // confirmed.
        testing_support::quandoAperta<TNuovoCliForForm>([&](TNuovoCliForForm& codice) {
            testing_support::quandoAperta<TContoForm>([](TContoForm& conto) { conto.BtnCancel->click(); });
            codice.ButtonOk->click();
        });
        finestra.BtnClienteTransitorio->click();
        EXPECT_FALSE(finestra.BtnClienteTransitorio->isEnabled());
        messaggi.answerYes();
        finestra.BtnGenera->click();
        // The window closes itself only when the posting succeeds, so its visibility is the
        // result. If it is still open it is rejected by hand; otherwise trigger would never return
        // and the test would hang instead of showing the messages.
        compensato = !finestra.isVisible();
        if (finestra.isVisible())
            finestra.reject();
    });
    partita.AzioneReverseCharge->trigger();
    EXPECT_TRUE(compensato) << messaggi.texts(Kind::Warning).join('|').toStdString()
                            << messaggi.texts(Kind::Error).join('|').toStdString();
    EXPECT_EQ(value("SELECT COUNT(*) FROM CLIENTI WHERE CODICE = 'RC01'"), "1");

    const QString fornitore = value("SELECT FIRST 1 CODICE FROM FORNITO ORDER BY CODICE DESC");
    // RC01 is left out because it was created without an account, and the invoice needs an
    // ordinary customer of the demo.
    const QString cliente = value("SELECT FIRST 1 CODICE FROM CLIENTI WHERE CODICE <> 'RC01' ORDER BY CODICE");
    bool registrata = false;
    testing_support::quandoAperta<TFtFornIntraForm>([&](TFtFornIntraForm& f) {
        f.ComboTipo->setCurrentText("FATTURA INTRA");
        // The codes are set directly rather than typed, since completion and lookup by keyboard
        // are covered by the window test above.
        f.EditFornitore->impostaCodice(fornitore);
        f.EditCliente->impostaCodice(cliente);
        f.EditNDocumento->setText("EU-2026-1");
        // The window proposes a registration date. Using it for the document as well meets the
        // rule that a registration may not precede its document, whatever the day of the run.
        f.EditDataDocumento->setText(f.EditDataRegistrazione->text());
        f.EditImporto->setText("1220");
        // The tax is again 1220 - 1000 = 220. Together with the 220 of the reverse-charge purchase
        // it gives the 440 that the two registers are compared on below.
        f.EditImponibile->setText("1000");
        f.BtnOk->click();
        registrata = !f.isVisible();
        if (f.isVisible())
            f.reject();
    });
    partita.AzioneFattureIntra->trigger();
    ASSERT_TRUE(registrata) << messaggi.texts(Kind::Warning).join('|').toStdString()
                            << messaggi.texts(Kind::Error).join('|').toStdString();
    // Causal 14 is the intra-EU purchase in the demo, and its highest code is the one just
    // written, so the journal must have moved from the reverse-charge purchase to this one.
    EXPECT_EQ(partita.codiceCorrente(), value("SELECT MAX(CODICEINTERNO) FROM PNOTA WHERE CAUSALE = 14").toInt());

    // what the purchases deduct in the purchase register, the compensating
    // and integrating sales owe in the sales register
    EXPECT_EQ(value("SELECT CAST(SUM(IIF(P.TIPOREGISTROIVA = 'A', M.IMPOSTA, 0)) AS NUMERIC(15,2)) || '|' || "
                    "CAST(SUM(IIF(P.TIPOREGISTROIVA = 'V', M.IMPOSTA, 0)) AS NUMERIC(15,2)) FROM PNOTA P JOIN PNOTAMOV M ON "
                    "M.CODICEREGISTRAZIONE = P.CODICEINTERNO WHERE P.CAUSALE IN (11, 12, 14, 15) AND M.CODICEIVA IS NOT NULL AND "
                    "(P.CODICEINTERNO = " + acquistoRc + " OR P.CODICEINTERNO > " + ultimaDelDemo + ")"),
              "440.00|440.00");
    // and each registration written balances (a VAT row weighs its tax)
    EXPECT_EQ(value("SELECT COUNT(*) || '|' || SUM(IIF(ABS(SALDO) < 0.001, 1, 0)) FROM (SELECT SUM(IIF(M.DAREAVERE = 'D', 1, -1) "
                    "* IIF(M.CODICEIVA IS NULL, M.IMPORTOTOTALE, M.IMPOSTA)) AS SALDO FROM PNOTA P JOIN PNOTAMOV M ON "
                    "M.CODICEREGISTRAZIONE = P.CODICEINTERNO WHERE P.CAUSALE IN (12, 13, 14, 15, 16) AND P.CODICEINTERNO > " +
                    ultimaDelDemo + " GROUP BY P.CODICEINTERNO)"),
              "5|5");
}

} // namespace
