#pragma once

#include "partitafixture.h"

// The journal fixture with what collections and payments post through:
// the payment causals of customers and suppliers and a bank-charges
// account, plus helpers that put due dates in the live tables and in an
// editing session.
class PagamentiFixture : public PartitaFixture {
protected:
    void SetUp() override
    {
        PartitaFixture::SetUp();
        exec("INSERT INTO PCONTI (CODICE, TIPO, DESCRIZIONE) VALUES ('32001000001', 3, 'Spese bancarie')");
        // 5 collection (customer kind), 6 payment (supplier kind), 10 a
        // collection of no subject, 11 accounts on lines 3 and 6 only
        exec("INSERT INTO CAUSALI (CODICE, DESCRIZIONE, CLIENTE, FORNITORE, CONTO1, DA1) VALUES (5, 'Incasso', 1, 0, "
             "'30001000001', 'D')");
        exec("INSERT INTO CAUSALI (CODICE, DESCRIZIONE, CLIENTE, FORNITORE, CONTO1, DA1) VALUES (6, 'Pagamento', 0, 1, "
             "'30001000001', 'A')");
        exec("INSERT INTO CAUSALI (CODICE, DESCRIZIONE, CLIENTE, FORNITORE, CONTO1, DA1) VALUES (10, 'Incasso distinta', 0, "
             "0, '30001000001', 'D')");
        exec("INSERT INTO CAUSALI (CODICE, DESCRIZIONE, CLIENTE, FORNITORE, CONTO3, DA3, CONTO6, DA6) VALUES (11, "
             "'Righe 3 e 6', 0, 0, '30001000001', 'D', '05001000001', 'A')");
        causalePagamento("CAUPAGC", 1, "5");
        causalePagamento("CAUPAGF", 1, "6");
        causalePagamento("CAUPAGC", 3, "10", "NULL, NULL, NULL, 0, 0");
        exec("INSERT INTO CAUPAGC (ID, TITOLO, DESCRIZIONE, CAUSALECONTABILE, SPESEAGGIUNTIVEDA, CONTOSPESEAGGIUNTIVE, "
             "IMPORTOSPESEAGGIUNTIVE, RIPDATANUM, RIPDATANUMDESC) VALUES (2, 'Spese', 'Incasso con spese', 5, 'D', "
             "'32001000001', 2, 1, 1)");
        fixture.session().IBTransaction1().restart();
    }

    void causalePagamento(const char* tabella, int id, const char* causale, const char* resto = "NULL, NULL, NULL, 1, 1")
    {
        exec(QStringLiteral("INSERT INTO %1 (ID, TITOLO, DESCRIZIONE, CAUSALECONTABILE, SPESEAGGIUNTIVEDA, "
                            "CONTOSPESEAGGIUNTIVE, IMPORTOSPESEAGGIUNTIVE, RIPDATANUM, RIPDATANUMDESC) VALUES (%2, 'T%2', "
                            "'Descrizione %2', %3, %4)")
                 .arg(QString::fromLatin1(tabella))
                 .arg(id)
                 .arg(QString::fromLatin1(causale), QString::fromLatin1(resto)));
    }

    struct Rata {
        int chiave;
        const char* documento;
        const char* scadenza;  // yyyy-mm-dd
        double importo;
        int pagato = 1;
        int tipoDoc = 0;
        const char* note = nullptr;
        const char* persona = "0001";
        int intRagg = 0;    // CODICEINTRAGGRUPP
        int raggruppato = 0;
    };

    // A live customer (supplier) due date.
    void scadenza(const char* tabella, const Rata& r)
    {
        exec(QStringLiteral("INSERT INTO %1 (CODICEINTERNO, DATADOCUMENTO, NUMERODOCUMENTO, LINEADOCUMENTO, CODICEPERSONA, "
                            "NUMERORATA, DATASCADENZA, IMPORTORATA, TIPODOC, PAGATO, CONTABILIZZATO, NOTE, "
                            "CODICEINTRAGGRUPP, RAGGRUPPATO, IDDOCUMENTO) VALUES (%2, '2026-01-15', '%3', 'NO LINEA', '%4', "
                            "1, '%5', %6, %7, %8, 0, %9, %10, %11, 77)")
                 .arg(QString::fromLatin1(tabella))
                 .arg(r.chiave)
                 .arg(QString::fromLatin1(r.documento), QString::fromLatin1(r.persona), QString::fromLatin1(r.scadenza))
                 .arg(r.importo)
                 .arg(r.tipoDoc)
                 .arg(r.pagato)
                 .arg(r.note ? QStringLiteral("'%1'").arg(QString::fromLatin1(r.note)) : QStringLiteral("NULL"))
                 .arg(r.intRagg)
                 .arg(r.raggruppato));
        // the session transaction sees them as the windows that made them
        fixture.session().IBTransaction1().restart();
    }

    // The same due date live and in editing session 7.
    void rataInSessione(const Rata& r, int nriga)
    {
        scadenza("SCADCLI", r);
        exec(QStringLiteral("INSERT INTO EDITASCA SELECT 7, %1, A.* FROM SCADCLI A WHERE CODICEINTERNO = %2").arg(nriga).arg(r.chiave));
        fixture.session().IBTransaction1().restart();
    }
};
