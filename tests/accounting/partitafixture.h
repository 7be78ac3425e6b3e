#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "accounting/core/datamodulecontabf.h"
#include "accounting/core/partitadoppia.h"
#include "db/transaction.h"
#include "session/core/tabxform.h"
#include "support/testsession.h"

// A small chart of accounts, a customer and two suppliers, the sales and
// purchase registers, and the causals the journal window tests use:
// 1 sales invoice, 3 purchase invoice, 7 transfer, 8 customs bill and 9
// its transfer.
class PartitaFixture : public ::testing::Test {
protected:
    testing_support::TestSession fixture;

    // The same day as vendita's default date.
    static constexpr const char* kOggi = "2026-03-10";

    void SetUp() override
    {
        // These accounts are referred to by code further down, in the customer and supplier rows,
        // the causals and vendita.
        const std::pair<const char*, const char*> conti[] = {
            {"05001000001", "Rossi"},    {"28001000001", "Ricavi"},       {"13001000001", "IVA vendite"},
            {"12001000001", "Bianchi"},  {"25001000001", "Acquisti"},     {"06001000001", "IVA acquisti"},
            {"30001000001", "Banca"},    {"31001000001", "Dogana"},
        };
        for (const auto& [codice, descrizione] : conti)
            exec(QStringLiteral("INSERT INTO PCONTI (CODICE, TIPO, DESCRIZIONE) VALUES ('%1', 3, '%2')")
                     .arg(QString::fromLatin1(codice), QString::fromLatin1(descrizione)));
        exec("INSERT INTO CODIVA (CODICE, ALIQUOTA, PERCINDETRAIBILITA, DESCRIZIONERIDOTTA) VALUES (22, 22, 0, 'Iva 22%')");
        // Payment 3 has two instalments; customer 0001 and supplier F01 use it, while F02 has no
        // payment code.
        exec("INSERT INTO PAGAMENT (CODICE, DESCRIZIONE, DECORRENZA, NUMERORATE, DIFFGGRATA1DADECORR, "
             "INTERVALLOMESITRARATE) VALUES (3, 'Ri.Ba. 30/60', 1, 2, 30, 1)");
        exec("INSERT INTO CLIENTI (CODICE, RAGSOC, CONTO, CODICEPAGAMENTO) VALUES ('0001', 'Rossi', '05001000001', 3)");
        exec("INSERT INTO FORNITO (CODICE, RAGSOC, CONTO, CODICEPAGAMENTO) VALUES ('F01', 'Bianchi', '12001000001', 3)");
        // Shares account 12001000001 with F01, so the account alone doesn't identify the supplier.
        // It differs by the ESISTERITENUTAACC flag.
        exec("INSERT INTO FORNITO (CODICE, RAGSOC, CONTO, ESISTERITENUTAACC) VALUES ('F02', 'Professionista', "
             "'12001000001', 1)");
        exec("INSERT INTO TIPOREG (CODICE, DESCRIZIONE, TIPOIVA) VALUES ('V', 'Vendite', 'D')");
        exec("INSERT INTO TIPOREG (CODICE, DESCRIZIONE, TIPOIVA) VALUES ('A', 'Acquisti', 'C')");
        // Both registers start from protocol 0, so every test counts from the same point.
        exec("INSERT INTO REGIVA (CODICE, NUMERO, DESCRIZIONE, NUMEROULTIMOPROTOCOLLO) VALUES ('V', 1, 'Vendite', 0)");
        exec("INSERT INTO REGIVA (CODICE, NUMERO, DESCRIZIONE, NUMEROULTIMOPROTOCOLLO) VALUES ('A', 1, 'Acquisti', 0)");
        exec("INSERT INTO CAUSALI (CODICE, DESCRIZIONE, TIPOREGISTROIVA, NREGISTROIVA, NUMEROPROTOCOLLO, CODICEPAGAMENTO, "
             "DATADOCUMENTO, NUMERODOCUMENTO, CLIENTE, FORNITORE, IVAAUTOMAZIONI, DACLIFOR, DESCRIZIONEAGGIUNTIVA, "
             "CONTROLLOIMPORTI, IMPONIBILE, DIVISA, CLIFORMOVPRINCIPALE, CONTO1, DA1, TIPOIMPORTO1) VALUES (1, "
             "'Fattura di vendita', 'V', 1, 1, 1, 1, 1, 1, 0, '22', 'D', 1, 1, 1, 1, 1, '28001000001', 'A', 6)");
        exec("INSERT INTO CAUSALI (CODICE, DESCRIZIONE, TIPOREGISTROIVA, NREGISTROIVA, NUMEROPROTOCOLLO, CODICEPAGAMENTO, "
             "DATADOCUMENTO, NUMERODOCUMENTO, CLIENTE, FORNITORE, IVAAUTOMAZIONI, DACLIFOR, DESCRIZIONEAGGIUNTIVA, "
             "CONTROLLOIMPORTI, IMPONIBILE) VALUES (3, 'Fattura di acquisto', 'A', 1, 1, 1, 1, 1, 0, 1, '22', 'A', 1, 1, 1)");
        exec("INSERT INTO CAUSALI (CODICE, DESCRIZIONE, CLIENTE, FORNITORE, DESCRIZIONEAGGIUNTIVA, DATADOCUMENTO, "
             "NUMERODOCUMENTO) VALUES (7, 'Giroconto', 0, 0, 1, 1, 1)");
        exec("INSERT INTO CAUSALI (CODICE, DESCRIZIONE, CLIENTE, FORNITORE, DATADOCUMENTO, NUMERODOCUMENTO) VALUES (8, "
             "'Bolla doganale', 0, 0, 1, 1)");
        exec("INSERT INTO CAUSALI (CODICE, DESCRIZIONE, CLIENTE, FORNITORE) VALUES (9, 'Giro bolla doganale', 0, 0)");
        // The rows were written outside the session's transaction; one already running would keep
        // its older view of the archive.
        fixture.session().IBTransaction1().restart();
    }

    void exec(const QString& sql) { testing_support::exec(fixture.archive().database(), sql); }
    QString value(const QString& sql) { return testing_support::value(fixture.archive().database(), sql); }
    void impostazione(const QString& nome, const QString& testo)
    {
        // Leaves UTENTE out, so this is a setting for everybody. The texts are pasted between
        // quotes, so an apostrophe in either would break the statement. It only inserts: a second
        // call with the same name doesn't replace the first value.
        exec(QStringLiteral("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), '%1', '%2')")
                 .arg(nome, testo));
        fixture.session().IBTransaction1().restart();
    }

    // A sale of 100 + 22 % to customer 0001, balanced.
    static RegistrazioneManuale vendita(int codice, const QDate& data = QDate(2026, 3, 10))
    {
        RegistrazioneManuale r;
        r.codice = codice;
        TestataRegistrazione& t = r.testata;
        t.data = data;
        t.numero = 1;
        // Causal 1, customer 0001, register V number 1 and payment 3 are all rows made by SetUp.
        t.causale = "1";
        t.soggetto = "0001";
        t.importo = "122";
        t.imponibile = "100";
        t.dataDocumento = data.toString("dd/MM/yyyy");
        t.nDocumento = "15";
        t.tipoRegistro = "V";
        t.nRegistro = "1";
        t.pagamento = "3";
        // Contains an apostrophe and exceeds thirty characters, so a posting made from it
        // exercises quoting and long text together.
        t.descrizione = "Vendita dell'anno: una descrizione più lunga di trenta caratteri";
        // The debit of 122 is matched by two credits: 100 on this second line and 22 on the VAT
        // line below, which is 22 % of 100. A test that changes one amount has to adjust the
        // others to stay balanced.
        r.principali = {riga("05001000001", "D", 122), riga("28001000001", "A", 100)};
        RigaMovimento iva;
        iva.codiceIva = "22";
        iva.conto = "13001000001";
        iva.dareAvere = "A";
        iva.imponibile = 100;
        iva.imposta = 22;
        r.iva = {iva};
        return r;
    }
    static RigaMovimento riga(const QString& conto, const QString& lato, double importo)
    {
        RigaMovimento m;
        m.conto = conto;
        m.dareAvere = lato;
        m.importo = importo;
        return m;
    }

    // Another user's session on the same archive.
    std::unique_ptr<TTabXForm> altraSessione(MessageService& messages)
    {
        // Has its own connections and transactions on the same files, so the two sessions can meet
        // as two users would. The session keeps only a pointer to messages, which must outlive it.
        auto session = std::make_unique<TTabXForm>(0, SessionEnvironment{fixture.hostFolder(), &messages});
        session->SetUserPerNum(1);
        // The path is given directly and not read from the user's parameters, so the test needs no
        // stored "Archivio" value.
        session->Inserisci("SFT", "Archivio", "1", {}, {}, {}, {}, fixture.archive().path(), {});
        // Starts the new session's transaction, so it sees what was committed up to this point;
        // later changes by the first session need a restart to show.
        session->ConnettiDatabase1("Archivio");
        return session;
    }
};
