#include <chrono>
#include <functional>

#include "accounting/windows/dataregform.h"
#include "common/errors.h"
#include "db/query.h"
#include "partitafixture.h"
#include "session/windows/editdata.h"

#include <QPushButton>

using Kind = ScriptedMessageService::Kind;

// Keeps one PartitaDoppia on its own data module for the length of a test. The module is declared
// first because members are destroyed in reverse order, so the object built on it goes before it
// does.
class PartitaDoppiaTest : public PartitaFixture {
protected:
    std::unique_ptr<TDataModuleContabF> contabilita;
    std::unique_ptr<PartitaDoppia> partita;

    // Builds both objects afresh. The old PartitaDoppia is dropped first, since assigning the new
    // module destroys the one it was built on. Tests that store a setting with impostazione() call
    // this again, so that the objects under test are created after the setting is there.
    void apri()
    {
        partita.reset();
        contabilita = std::make_unique<TDataModuleContabF>(fixture.session());
        partita = std::make_unique<PartitaDoppia>(*contabilita);
    }
    void SetUp() override
    {
        // The base class is set up first because apri() opens the data module on the fixture's
        // session.
        PartitaFixture::SetUp();
        apri();
    }
    // A registration saved as the window saves it.
    int salva(RegistrazioneManuale r)
    {
        // creaBozza inserts the row and returns just the internal code, so the registration number
        // it was given is read back from PNOTA before the save.
        r.codice = partita->creaBozza(r.testata.data, {});
        r.testata.numero = value(QStringLiteral("SELECT NREGISTRAZIONE FROM PNOTA WHERE CODICEINTERNO = %1").arg(r.codice)).toInt();
        // EXPECT is used because an ASSERT cannot return from a function that yields an int. A
        // refused check is therefore reported with its warnings and the write below still runs.
        EXPECT_TRUE(partita->verifica(r)) << fixture.messages().texts(Kind::Warning).join(" | ").toStdString();
        // The true marks the first save of a stub; a registration loaded again with carica is
        // saved with false.
        partita->scrivi(r, true);
        return r.codice;
    }
};

// Runs a table of broken registrations through verifica. Each case takes a fresh valid sale and
// alters what it needs, so the text that comes back belongs to that alteration and not to an
// earlier case.
TEST_F(PartitaDoppiaTest, EachSaveCheckStopsWithItsText)
{
    struct Caso {
        const char* nome;
        std::function<void(RegistrazioneManuale&)> modifica;
        // The answers to queue, which also tell the loop where to look: with none the text is
        // expected as a warning, with some it is expected as a question that the operator
        // declines.
        std::vector<bool> risposte;
        QString testo;
    };
    // The earlier purchase invoice that the last case repeats: supplier F01, document A/7 of
    // 01/03/2026, register A. Its registration number 4 and its date come back in the text of the
    // question.
    exec("INSERT INTO PNOTA (CODICEINTERNO, DATAREGISTRAZIONE, NREGISTRAZIONE, NDOCUMENTO, DATADOCUMENTO, TIPOREGISTROIVA, "
         "NREGISTROIVA, CODICEFORNITORE) VALUES (900, '2026-03-01', 4, 'A/7', '2026-03-01', 'A', 1, 'F01')");
    const std::vector<Caso> casi = {
        {"no causal", [](auto& r) { r.testata.causale.clear(); }, {}, "Attenzione: causale non definita"},
        {"unknown causal", [](auto& r) { r.testata.causale = "99"; }, {}, "Attenzione: la causale impostata non esiste"},
        {"year", [](auto& r) { r.testata.annoLiquidazione = "26"; }, {},
         "Attenzione: specificare un anno di competenza valido per la liquidazione IVA"},
        {"month", [](auto& r) { r.testata.meseLiquidazione = "x1"; }, {},
         "Attenzione: specificare un mese di competenza valido per la liquidazione IVA"},
        {"amount text", [](auto& r) { r.testata.importo = "dodici"; }, {},
         "Attenzione: non è stato impostato un valore numerico valido per importo"},
        {"amount empty", [](auto& r) { r.testata.importo.clear(); }, {}, "Attenzione: è necessario impostare un importo"},
        {"amount zero", [](auto& r) { r.testata.importo = "0"; }, {},
         "Attenzione: è necessario impostare un importo non nullo"},
        {"no customer", [](auto& r) { r.testata.soggetto.clear(); }, {}, "Attenzione: è necessario impostare un cliente"},
        {"unknown customer", [](auto& r) { r.testata.soggetto = "9999"; }, {}, "Attenzione: il cliente impostato non esiste"},
        {"unknown supplier", [](auto& r) { r.testata.causale = "3"; r.testata.soggetto = "F99"; }, {},
         "Attenzione: il fornitore impostato non esiste"},
        {"document date", [](auto& r) { r.testata.dataDocumento = "31/02/2026"; }, {},
         "Attenzione: è stata impostata una data documento non valida"},
        {"improper account refused", [](auto& r) { r.principali[1].conto = "99999999999"; }, {false},
         "Attenzione: rilevati conti impropri nella registrazione, questo potrebbe portare ad irregolarità nella stampa "
         "bilancio. Memorizzare ugualmente?"},
        {"improper side", [](auto& r) { r.principali[1].dareAvere = "X"; }, {},
         "Attenzione: rilevati segni impropri nella registrazione"},
        {"VAT side", [](auto& r) { r.iva[0].dareAvere.clear(); }, {}, "Attenzione: manca un segno nei movimenti (sezione IVA)"},
        {"account", [](auto& r) { r.principali.push_back(riga("", "D", 0)); r.principali.back().descrizione = "solo testo"; },
         {}, "Attenzione: manca un conto nei movimenti"},
        {"side", [](auto& r) { r.principali[1].dareAvere.clear(); }, {}, "Attenzione: manca un segno nei movimenti"},
        {"balance", [](auto& r) { r.principali[0].importo = 122.01; }, {}, "Attenzione: quadratura non nulla"},
        {"VAT total", [](auto& r) { r.testata.importo = "123"; }, {},
         "Attenzione: gli importi movimentati nella sezione IVA non quadrano con l'importo della registrazione"},
        {"double purchase invoice", [](auto& r) {
             // All these fields are set to match row 900. The dates in the header are typed text
             // in day/month/year form, while the row above holds the same day as 2026-03-01.
             r.testata.causale = "3"; r.testata.soggetto = "F01"; r.testata.tipoRegistro = "A";
             r.testata.nDocumento = "A/7"; r.testata.dataDocumento = "01/03/2026"; }, {false},
         "Attenzione: probabile inserimento doppio di una fattura. Proseguire lo stesso?\r\r(Vedi registrazione n° 4 del "
         "01/03/2026)"},
    };
    for (const Caso& caso : casi) {
        fixture.messages().clear();
        // The answers must be queued before verifica runs, because it asks its question and goes
        // on within the same call.
        for (bool risposta : caso.risposte)
            risposta ? fixture.messages().answerYes() : fixture.messages().answerNo();
        RegistrazioneManuale r = vendita(1);
        caso.modifica(r);
        EXPECT_FALSE(partita->verifica(r)) << caso.nome;
        // The last text is compared, as a check may have spoken before the one under test. If
        // nothing was shown the index is -1, for which value() returns an empty string, so the
        // case fails on the comparison instead of crashing.
        const QStringList testi = fixture.messages().texts(caso.risposte.empty() ? Kind::Warning : Kind::Question);
        EXPECT_EQ(testi.value(testi.size() - 1), caso.testo) << caso.nome;
    }
    // what passes: a balance within 0.001, sides typed in lower case, a
    // date before the document's only warned
    fixture.messages().clear();
    RegistrazioneManuale r = vendita(1);
    // The sale has 122 on one side and 100 plus 22 on the other, so this leaves 0.0005, which
    // passes. The balance case above, with 122.01, leaves 0.01 and is refused.
    r.principali[0].importo = 122.0005;
    r.principali[1].dareAvere = "a";
    r.testata.data = QDate(2026, 3, 9);
    EXPECT_TRUE(partita->verifica(r));
    // verifica changes the registration it is given: the side typed as a small letter is already a
    // capital when the call returns, and that corrected copy is what a later scrivi would store.
    EXPECT_EQ(r.principali[1].dareAvere, "A");
    EXPECT_EQ(fixture.messages().texts(Kind::Warning),
              QStringList{"Attenzione: la data registrazione è antecedente alla data documento"});
}

// Covers the three reasons that freeze a registration: a date within the blocked period, a line
// already printed in the journal, and a closing of the accounts. The first part goes through the
// stored settings, the rest asks VincoliRegistrazione directly.
TEST_F(PartitaDoppiaTest, TheBlockDateAndTheClosingStopTheSaveAndTheChanges)
{
    impostazione("AbilitaBloccoData", "1");
    impostazione("DataLimiteBlocco", "28/02/2026");
    exec("INSERT INTO LOGCHIUAPECONT (ID, DATACHIUSURA, DATAAPERTURA) VALUES (1, '2025-12-31', '2026-01-01')");
    // The module and PartitaDoppia are created again now that the block date and the closing are
    // in the archive.
    apri();
    // The date is the block date itself, so this proves that the limit is inclusive: 28/02/2026 is
    // refused, while the cases below allow 01/03/2026.
    RegistrazioneManuale r = vendita(1, QDate(2026, 2, 28));
    EXPECT_FALSE(partita->verifica(r));
    EXPECT_EQ(fixture.messages().texts(Kind::Warning).value(0),
              "Attenzione: la registrazione presenta una data precedente alla data blocco 28/02/2026");

    struct Caso {
        QDate data;
        int bloccaReg;
        int nRigaBollato;
        QString rifiuto;   // empty: the change is allowed
    };
    const QString stampata = "Attenzione: la registrazione risulta già stampata in definitava nel giornale";
    const std::vector<Caso> casi = {
        {QDate(2026, 3, 1), 0, 5, {}},
        {QDate(2026, 3, 1), 1, 1000000, {}},
        {QDate(2026, 3, 1), 1, 5, stampata},
        {QDate(2026, 3, 1), 2, 999999, {}},
        {QDate(2026, 3, 1), 2, 1000000, stampata},
        {QDate(2026, 3, 1), 3, 1, stampata},
        {QDate(2026, 2, 27), 0, 0, "Attenzione: la registrazione presenta una data precedente alla data blocco 28/02/2026"},
        {QDate(2025, 12, 31), 0, 0, "Attenzione: la registrazione presenta una data precedente alla data blocco 28/02/2026"},
    };
    for (const Caso& caso : casi) {
        // Each pass works on its own copy of the constraints, so bloccaReg can be varied without
        // storing a setting or opening the module again.
        VincoliRegistrazione vincoli = partita->vincoli();
        vincoli.bloccaReg = caso.bloccaReg;
        // No refusal is an empty optional; value_or turns it into an empty string so that allowed
        // and refused cases share one comparison.
        EXPECT_EQ(vincoli.bloccoModifica(caso.data, caso.nRigaBollato).value_or(QString()), caso.rifiuto)
            << caso.bloccaReg << " " << caso.nRigaBollato;
    }
    // Built by hand with just the closing date, because with a later block date set the closing
    // would be hidden behind the block's text, as in the last case above.
    VincoliRegistrazione chiusura;
    chiusura.ultimaChiusura = QDate(2025, 12, 31);
    EXPECT_EQ(chiusura.bloccoModifica(QDate(2025, 12, 31), 0).value_or(QString()),
              "Attenzione: la registrazione rientra nella chiusura effettuata il 31/12/2025");
    // The same date gives a different text depending on whether an existing registration is
    // changed or a new one is stored.
    EXPECT_EQ(chiusura.bloccoMemorizzazione(QDate(2025, 12, 31)).value_or(QString()),
              "Attenzione: la registrazione presenta una data precedente alla data dell'ultima chiusura 31/12/2025");
    // The day after the closing is free again, which fixes the closing date as the last one
    // refused.
    EXPECT_FALSE(chiusura.bloccoModifica(QDate(2026, 1, 1), 0));
}

// Follows one sale through the whole cycle: first save, the rows it leaves in PNOTA and PNOTAMOV,
// the register's counter, reload, and a second save of the same registration.
TEST_F(PartitaDoppiaTest, SaveWritesMovementsHeaderAndProtocol)
{
    const int codice = salva(vendita(0));
    // The supplier needs COALESCE because joining a NULL in SQL makes the whole string NULL. The
    // expected description stops at 30 characters, and the protocol is the 1 taken from the sales
    // register.
    EXPECT_EQ(value(QStringLiteral("SELECT CAUSALE || '|' || ESERCIZIO || '|' || CODICECLIENTE || '|' || "
                                   "COALESCE(CODICEFORNITORE, '-') || '|' || IMPORTO || '|' || IMPONIBILE || '|' || "
                                   "NPROTOCOLLO || '|' || DESCRIZIONESUPPLEMENTARE || '|' || PAGAMENTO FROM PNOTA WHERE "
                                   "CODICEINTERNO = %1").arg(codice)),
              "1|C|0001|-|122.0000000000000|100.0000000000000|1|Vendita dell´anno: una descriz|3");
    // The full description is kept here, beside the shortened one, and it is the full one that
    // carica returns below.
    EXPECT_EQ(value(QStringLiteral("SELECT NOTE FROM PNOTA WHERE CODICEINTERNO = %1").arg(codice)),
              "Vendita dell´anno: una descrizione più lunga di trenta caratteri");
    // The subquery orders the rows before LIST joins them. Lines are numbered through both
    // sections: the ordinary movements come first with VAT code 0 and their amount in
    // IMPORTOTOTALE, then the VAT line with total 0 and its tax of 22. The entry balances, 122 on
    // D against 100 plus 22 on A.
    EXPECT_EQ(value(QStringLiteral("SELECT LIST(NRIGA || ':' || CONTO || DAREAVERE || ':' || CODICEIVA || ':' || "
                                   "IMPORTOTOTALE || ':' || IMPOSTA, ' ') FROM (SELECT * FROM PNOTAMOV WHERE "
                                   "CODICEREGISTRAZIONE = %1 ORDER BY NRIGA)").arg(codice)),
              "1:05001000001D:0:122.0000000000000:0.000000000000000 2:28001000001A:0:100.0000000000000:0.000000000000000 "
              "3:13001000001A:22:0.000000000000000:22.00000000000000");
    EXPECT_EQ(value("SELECT NUMEROULTIMOPROTOCOLLO FROM REGIVA WHERE CODICE = 'V'"), "1");

    // reloaded as the edit frame shows it, and saved again unchanged
    RegistrazioneManuale r = partita->carica(codice);
    EXPECT_EQ(r.testata.protocollo, "1");
    EXPECT_EQ(r.testata.descrizione, "Vendita dell´anno: una descrizione più lunga di trenta caratteri");
    // The three stored rows are split again into two ordinary movements and one VAT movement.
    EXPECT_EQ(r.principali.size(), 2u);
    EXPECT_EQ(r.iva.size(), 1u);
    EXPECT_EQ(r.testoSbilancio(), "0,00");
    // These three touch the header alone, so the movements go into the second save just as they
    // were loaded.
    r.testata.esercizioPrecedente = true;
    r.testata.divisa = "1";
    r.testata.cambio = "1,5";
    ASSERT_TRUE(partita->verifica(r));
    partita->scrivi(r, false);
    const RegistrazioneManuale riletta = partita->carica(codice);
    EXPECT_TRUE(riletta.testata.esercizioPrecedente);
    EXPECT_EQ(riletta.testata.divisa, "1");
    EXPECT_EQ(riletta.testata.cambio, "1,5");
    // Still three rows and not six: saving an existing registration replaces its movements and
    // does not add to them.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM PNOTAMOV WHERE CODICEREGISTRAZIONE = %1").arg(codice)), "3");
}

// Makes the database refuse the last of three movements, to prove that a save is all or nothing
// and that the same registration object can be saved again afterwards.
TEST_F(PartitaDoppiaTest, AFailedSaveOfANewRegistrationLeavesNothingAndARetryWritesIt)
{
    // The sale writes two ordinary lines and a VAT line, so the trigger lets two inserts succeed
    // before it fails. That gives the save something to undo.
    exec("CREATE EXCEPTION TERZO_MOVIMENTO 'terzo movimento rifiutato'");
    exec("CREATE TRIGGER PNOTAMOV_TERZO FOR PNOTAMOV BEFORE INSERT AS BEGIN IF (NEW.NRIGA = 3) THEN EXCEPTION "
         "TERZO_MOVIMENTO; END");
    // The session starts a new transaction once the trigger exists, and the save runs in that one.
    fixture.session().IBTransaction1().restart();
    RegistrazioneManuale r = vendita(0);
    // The steps of salva() are repeated here because scrivi has to throw inside the try block and
    // the code is still needed after the failure.
    r.codice = partita->creaBozza(r.testata.data, {});
    r.testata.numero = value(QStringLiteral("SELECT NREGISTRAZIONE FROM PNOTA WHERE CODICEINTERNO = %1").arg(r.codice)).toInt();
    try {
        partita->scrivi(r, true);
        FAIL() << "the third movement is refused";
    } catch (const ErroreOperazione& errore) {
        EXPECT_TRUE(errore.message().startsWith("Errore interno durante il salvataggio dei movimenti:\r")) << errore.message().toStdString();
        EXPECT_TRUE(errore.message().contains("terzo movimento rifiutato"));
    }
    // The stub's own row is gone too, not just the movements, and the protocol counter below is
    // back at 0, so the failed attempt uses up no protocol.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM PNOTA WHERE CODICEINTERNO = %1").arg(r.codice)), "0");
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM PNOTAMOV WHERE CODICEREGISTRAZIONE = %1").arg(r.codice)), "0");
    EXPECT_EQ(value("SELECT NUMEROULTIMOPROTOCOLLO FROM REGIVA WHERE CODICE = 'V'"), "0");

    exec("DROP TRIGGER PNOTAMOV_TERZO");
    fixture.session().IBTransaction1().restart();
    // The retry passes the same object with the code and number of its first stub. It has to write
    // the header again, as no row is left to update.
    partita->scrivi(r, true);
    EXPECT_EQ(value(QStringLiteral("SELECT NREGISTRAZIONE || '/' || NPROTOCOLLO FROM PNOTA WHERE CODICEINTERNO = %1")
                        .arg(r.codice)),
              QStringLiteral("%1/1").arg(r.testata.numero));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM PNOTAMOV WHERE CODICEREGISTRAZIONE = %1").arg(r.codice)), "3");
}

// Cancelling a stub must remove its row. The causal given to creaBozza is already stored in it,
// next to the year code C, which makes the joined value C7.
TEST_F(PartitaDoppiaTest, ACancelledStubLeavesNothing)
{
    const int codice = partita->creaBozza(QDate(2026, 3, 10), "7");
    EXPECT_EQ(value(QStringLiteral("SELECT ESERCIZIO || CAUSALE FROM PNOTA WHERE CODICEINTERNO = %1").arg(codice)), "C7");
    partita->annullaBozza(codice);
    EXPECT_EQ(value("SELECT COUNT(*) FROM PNOTA"), "0");
}

// Two sessions work on the same archive at once. Their stubs for one day must get different codes
// and numbers, and a registration locked by one must be refused to the other without a wait.
TEST_F(PartitaDoppiaTest, TwoSessionsNumberTheirStubsApartAndALockIsRefusedAtOnce)
{
    impostazione("DataRegistrazione", "UltimaRegistrazioneScherm");
    apri();
    // The second session has its own message service, so a refusal can be pinned to it. It is
    // declared before the session and is therefore destroyed after it.
    ScriptedMessageService altriMessaggi;
    auto sessione2 = altraSessione(altriMessaggi);
    TDataModuleContabF contabilita2(*sessione2);
    PartitaDoppia partita2(contabilita2);

    const QDate giorno(2026, 3, 10);
    const int primo = partita->creaBozza(giorno, {});
    const int secondo = partita2.creaBozza(giorno, {});
    EXPECT_NE(primo, secondo);
    EXPECT_EQ(value("SELECT LIST(NREGISTRAZIONE) FROM (SELECT NREGISTRAZIONE FROM PNOTA ORDER BY NREGISTRAZIONE)"), "1,2");

    // With true the first session keeps hold of the registration after the call returns; the
    // second is refused until rilasciaBlocco lets it go.
    ASSERT_TRUE(partita->verificaModificabile(primo, true));
    // The steady clock is not moved by changes to the system time, so the two-second limit
    // measures the call alone.
    const auto inizio = std::chrono::steady_clock::now();
    EXPECT_FALSE(partita2.verificaModificabile(primo, true));
    EXPECT_LT(std::chrono::steady_clock::now() - inizio, std::chrono::seconds(2)) << "refused at once, not waited";
    EXPECT_EQ(altriMessaggi.texts(Kind::Warning), QStringList{testi_partita::inUso});
    partita->rilasciaBlocco(primo);
    EXPECT_TRUE(partita2.verificaModificabile(primo, false));
}

// Protocols are counted per register, so deletion depends on position. The sales get protocols 1
// and 2: removing 1 leaves the counter at 2 and a gap, removing 2 takes the counter down to 1.
TEST_F(PartitaDoppiaTest, DeletingTheLastProtocolDecrementsTheRegisterAndAnEarlierOneLeavesAGap)
{
    const int primo = salva(vendita(0));
    const int secondo = salva(vendita(0));
    ASSERT_EQ(value("SELECT NUMEROULTIMOPROTOCOLLO FROM REGIVA WHERE CODICE = 'V'"), "2");

    fixture.messages().clear();
    fixture.messages().answerYes();
    ASSERT_TRUE(partita->elimina(primo));
    EXPECT_TRUE(fixture.messages().texts(Kind::Question).value(0).startsWith(
        "Attenzione\r\rQuesta registrazione non è l'ultima nella sequenza dei protocolli: rimarrà un \"buco\""));
    EXPECT_EQ(value("SELECT NUMEROULTIMOPROTOCOLLO FROM REGIVA WHERE CODICE = 'V'"), "2");

    fixture.messages().clear();
    // A No must make elimina return false and leave the registration in place, so that the same
    // one can be deleted with the Yes queued next.
    fixture.messages().answerNo();
    EXPECT_FALSE(partita->elimina(secondo));
    EXPECT_EQ(fixture.messages().texts(Kind::Question),
              QStringList{"Attenzione: verrà decrementato il progressivo N. Protocollo nel registro corrente\r\rConfermare "
                          "l'eliminazione della registrazione?"});
    fixture.messages().answerYes();
    ASSERT_TRUE(partita->elimina(secondo));
    EXPECT_EQ(value("SELECT NUMEROULTIMOPROTOCOLLO FROM REGIVA WHERE CODICE = 'V'"), "1");
    // The two results are strings, so the plus joins them: 00 means zero headers and zero
    // movements.
    EXPECT_EQ(value("SELECT COUNT(*) FROM PNOTA") + value("SELECT COUNT(*) FROM PNOTAMOV"), "00");
}

// Deleting the registration of a collection must free the instalment it had settled. The
// instalment points to registration 50 through ID_CONTABILIZZATO and starts as paid and posted.
TEST_F(PartitaDoppiaTest, DeletingACollectionReopensItsInstalments)
{
    exec("INSERT INTO PNOTA (CODICEINTERNO, DATAREGISTRAZIONE, NREGISTRAZIONE, CAUSALE, CODICECLIENTE, NDOCUMENTO, "
         "DATADOCUMENTO) VALUES (50, '2026-03-10', 1, 7, '0001', '15', '2026-02-01')");
    exec("INSERT INTO SCADCLI (CODICEINTERNO, DATADOCUMENTO, NUMERODOCUMENTO, LINEADOCUMENTO, CODICEPERSONA, NUMERORATA, "
         "PAGATO, CONTABILIZZATO, ID_CONTABILIZZATO) VALUES (1, '2026-02-01', '15', 'NO LINEA', '0001', 1, 1, 1, 50)");
    fixture.session().IBTransaction1().restart();
    // Two answers are needed, one for the deletion and one for the question about the schedule,
    // which is the second one asked.
    fixture.messages().answerYes();
    fixture.messages().answerYes();
    ASSERT_TRUE(partita->elimina(50));
    EXPECT_EQ(fixture.messages().texts(Kind::Question).value(1), "Aggiornare lo scadenzario?");
    // Both flags return to 0 and the link to the deleted registration is NULL, shown as a dash.
    EXPECT_EQ(value("SELECT PAGATO || CONTABILIZZATO || COALESCE(ID_CONTABILIZZATO, '-') FROM SCADCLI"), "00-");
}

// Takes a customs bill with causal 8 through giroBollaDoganale, which creates a second
// registration with the sides turned round, and then through each refusal: settings absent,
// transfer already made, wrong causal.
TEST_F(PartitaDoppiaTest, TheCustomsBillTransferReversesTheFirstTwoMovementsOnce)
{
    exec("INSERT INTO PNOTA (CODICEINTERNO, DATAREGISTRAZIONE, NREGISTRAZIONE, ESERCIZIO, CAUSALE, NDOCUMENTO, "
         "DATADOCUMENTO, IMPORTO) VALUES (60, '2026-03-10', 1, 'C', 8, 'D12', '2026-03-08', 500)");
    exec("INSERT INTO PNOTAMOV (CODICEREGISTRAZIONE, NRIGA, CONTO, DAREAVERE, IMPORTOTOTALE, CODICEIVA) VALUES "
         "(60, 1, '31001000001', 'D', 500, 0)");
    exec("INSERT INTO PNOTAMOV (CODICEREGISTRAZIONE, NRIGA, CONTO, DAREAVERE, IMPORTOTOTALE, CODICEIVA) VALUES "
         "(60, 2, '30001000001', 'A', 500, 0)");
    // A third movement of 1 is there to prove that it is left out; the transfer below has just the
    // first two accounts.
    exec("INSERT INTO PNOTAMOV (CODICEREGISTRAZIONE, NRIGA, CONTO, DAREAVERE, IMPORTOTOTALE, CODICEIVA) VALUES "
         "(60, 3, '30001000001', 'A', 1, 0)");
    EXPECT_FALSE(partita->giroBollaDoganale(60));
    EXPECT_EQ(fixture.messages().texts(Kind::Warning), QStringList{"Mancano le impostazioni di parametrizzazione"});
    impostazione("CausaleBolleDoga", "8");
    impostazione("CausaleGiroBolleDoga", "9");
    apri();

    fixture.messages().clear();
    fixture.messages().answerYes();
    const std::optional<int> giro = partita->giroBollaDoganale(60);
    ASSERT_TRUE(giro);
    EXPECT_EQ(fixture.messages().texts(Kind::Information), QStringList{"Giro effettuato"});
    // The transfer takes causal 9 from the settings and the amount of the bill, and builds its
    // description from the document's number and date, here D12 and 08/03/26.
    EXPECT_EQ(value(QStringLiteral("SELECT CAUSALE || '|' || DESCRIZIONESUPPLEMENTARE || '|' || IMPORTO FROM PNOTA WHERE "
                                   "CODICEINTERNO = %1").arg(*giro)),
              "9|GCTO DDT.DOG. D12 08/03/26|500.0000000000000");
    // The lines keep their order while their sides change: 31001000001 goes from D to A and
    // 30001000001 from A to D.
    EXPECT_EQ(value(QStringLiteral("SELECT LIST(CONTO || DAREAVERE, ' ') FROM (SELECT * FROM PNOTAMOV WHERE "
                                   "CODICEREGISTRAZIONE = %1 ORDER BY NRIGA)").arg(*giro)),
              "31001000001A 30001000001D");

    fixture.messages().clear();
    EXPECT_FALSE(partita->giroBollaDoganale(60));
    EXPECT_EQ(fixture.messages().texts(Kind::Warning),
              QStringList{QStringLiteral("Attenzione: è già presente il giro conto\r(NRegistrazione: %1)")
                              .arg(value(QStringLiteral("SELECT NREGISTRAZIONE FROM PNOTA WHERE CODICEINTERNO = %1").arg(*giro)))});
    fixture.messages().clear();
    // The transfer itself is not a customs bill, since its causal is 9 and the setting asks for 8,
    // so it cannot be transferred in turn.
    EXPECT_FALSE(partita->giroBollaDoganale(*giro));
    EXPECT_EQ(fixture.messages().texts(Kind::Warning),
              QStringList{"La registrazione corrente non è compatibile con la causale parametrizzata per le bolle doganali"});
}

// Tries the date dialog with typed text. The blocked date is the limit itself and the accepted one
// is the day after it.
TEST_F(PartitaDoppiaTest, TheDateDialogRefusesEmptyInvalidAndBlockedDates)
{
    VincoliRegistrazione vincoli;
    vincoli.dataBlocco = QDate(2026, 2, 28);
    struct Caso {
        QString testo;
        QString avviso;   // empty: accepted
    };
    const std::vector<Caso> casi = {
        {"", "Inserire una data registrazione"},
        {"31/02/2026", "Inserire una data registrazione valida"},
        {"28/02/2026", "Attenzione: la registrazione presenta una data precedente alla data blocco 28/02/2026"},
        {"01/03/2026", ""},
    };
    for (const Caso& caso : casi) {
        fixture.messages().clear();
        // A new dialog for each case keeps the result of one from showing up in the next.
        TDataRegForm dialogo(QDate(2026, 3, 10), vincoli, fixture.messages());
        EXPECT_EQ(dialogo.windowTitle(), "Imposta data registrazione");
        dialogo.EditData->setText(caso.testo);
        // The dialog is not run with exec(): clicking the button is enough to run its check, and
        // result() then tells whether it was accepted.
        dialogo.BtnOk->click();
        EXPECT_EQ(fixture.messages().texts(Kind::Warning).value(0), caso.avviso) << caso.testo.toStdString();
        EXPECT_EQ(dialogo.result() == QDialog::Accepted, caso.avviso.isEmpty());
    }
}
