#include "duedates/core/segnalazioniscadenze.h"

#include "common/errors.h"
#include "db/dberror.h"
#include "db/query.h"
#include "db/transaction.h"
#include "session/core/tabxform.h"

namespace {

bool carattereDiNome(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'$';
}

// Calls `trovato` on each "<NAME>" of the text (start, length of the whole
// placeholder, the name), left to right, without overlaps.
template <typename Trovato>
void perOgniSegnaposto(const QString& testo, Trovato&& trovato)
{
    qsizetype i = 0;
    while ((i = testo.indexOf(u'<', i)) >= 0) {
        qsizetype fine = i + 1;
        while (fine < testo.size() && carattereDiNome(testo[fine]))
            ++fine;
        if (fine > i + 1 && fine < testo.size() && testo[fine] == u'>') {
            trovato(i, fine - i + 1, QStringView(testo).mid(i + 1, fine - i - 1));
            i = fine + 1;
        } else {
            ++i;
        }
    }
}

} // namespace

std::optional<ProfiloSegnalazione> ProfiloSegnalazione::leggi(TTabXForm& sessione, int id)
{
    db::Transaction& t = sessione.IBTransaction1();
    t.ensureStarted();
    db::Query q(t, QStringLiteral("SELECT TITOLO, DESCRIZIONE, TESTO FROM FRASISEGNALAZSCAD WHERE ID = :ID"));
    q.setParam(QStringLiteral("ID"), int64_t(id));
    if (!q.open())
        return std::nullopt;
    return ProfiloSegnalazione{id, q.field(0).asString(), q.field(1).asString(), q.field(2).asString()};
}

QString segnaposto::compila(QString testo, const QStringList& colonne, const std::function<QString(int)>& valore)
{
    // one pass over the typed text: a value is never searched for
    // placeholders of its own
    QString risultato;
    qsizetype copiato = 0;
    perOgniSegnaposto(testo, [&](qsizetype inizio, qsizetype lunghezza, QStringView nome) {
        const qsizetype colonna = colonne.indexOf(nome);
        if (colonna < 0)
            return;
        risultato += QStringView(testo).mid(copiato, inizio - copiato);
        risultato += valore(static_cast<int>(colonna));
        copiato = inizio + lunghezza;
    });
    if (copiato == 0)
        return testo;
    risultato += QStringView(testo).mid(copiato);
    return risultato;
}

QStringList segnaposto::nonRiconosciuti(const QString& testo, const QStringList& colonne)
{
    QStringList elenco;
    perOgniSegnaposto(testo, [&](qsizetype inizio, qsizetype lunghezza, QStringView nome) {
        const QString segnaposto = testo.mid(inizio, lunghezza);
        if (!colonne.contains(nome) && !elenco.contains(segnaposto))
            elenco << segnaposto;
    });
    return elenco;
}

GenerazioneSegnalazioni::GenerazioneSegnalazioni(TTabXForm& sessione, IstruzioneScadenze istruzione)
    : sessione_(sessione)
    , istruzione_(std::move(istruzione))
{
}

QStringList GenerazioneSegnalazioni::colonne() const
{
    auto lettura = db::Transaction::startReadOnly(sessione_.IBDatabase1());
    db::Query q(*lettura);
    q.prepare(istruzione_.sql);
    QStringList nomi;
    for (int i = 0; i < q.fieldCount(); ++i)
        nomi << q.columnInfo(i).name;
    return nomi;
}

qint64 GenerazioneSegnalazioni::conta() const
{
    auto lettura = db::Transaction::startReadOnly(sessione_.IBDatabase1());
    return conta(*lettura);
}

qint64 GenerazioneSegnalazioni::conta(db::Transaction& lettura) const
{
    db::Query q(lettura, QStringLiteral("SELECT COUNT(*) AS TOT ") + istruzione_.origine);
    istruzione_.lega(q);
    return q.open() ? q.field(0).asInt64() : 0;
}

int GenerazioneSegnalazioni::genera(const QString& titolo, const ProfiloSegnalazione& profilo, const Avanzamento& avanzamento)
{
    const int utente = sessione_.GetNumUser();
    const QString utenteTesto = QString::number(utente);
    // the rows and their count from one snapshot
    auto lettura = db::Transaction::startReadOnly(sessione_.IBDatabase1());
    const qint64 totale = conta(*lettura);

    db::Transaction scrittura(sessione_.IBDatabase1(), db::TransactionOptions::concurrencyNoWait());
    auto annulla = [&] {
        if (scrittura.isActive())
            scrittura.rollback();
    };
    std::unique_ptr<db::Query> contatto;
    std::unique_ptr<db::Query> dettaglio;
    int lista = 0;
    try {
        scrittura.start();
        contatto = std::make_unique<db::Query>(
            scrittura,
            QStringLiteral(
                "INSERT INTO CONTATT (CODICE, LINEA, DATACONTATTO, ORACONTATTO, OPERATORE, DESTINATARIO, CLIFOR, CODICECLIFOR, "
                "RAGSOC, TITOLO, NOTE, PRATICA, OP1, OP2, CODICEDESTPERRAGG, COLORE, INIZIOCONTATTO, FINECONTATTO) VALUES (:CODICE, "
                "(SELECT FIRST 1 CODICE FROM LINCON WHERE DESCRIZIONE = 'SEGNALAZIONI' ORDER BY CODICE), CAST(CURRENT_TIMESTAMP AS DATE), "
                "LPAD(EXTRACT(HOUR FROM CURRENT_TIMESTAMP), 2, '0') || ':' || LPAD(EXTRACT(MINUTE FROM CURRENT_TIMESTAMP), 2, '0'), "
                "(SELECT DESCRIZIONE FROM OPERATOR WHERE CODICE = :UTENTETESTO), (SELECT DESCRIZIONE FROM OPERATOR WHERE CODICE = "
                ":UTENTETESTO), 'C', :CLIENTE, (SELECT RAGSOC FROM CLIENTI WHERE CODICE = :CLIENTE), :TITOLO, :NOTE, "
                "'PRAUTO' || LPAD(GEN_ID(PRAUTOCOUNTER, 1), 8, '0'), :UTENTE, :UTENTE, :UTENTETESTO, (SELECT FIRST 1 COLORE FROM "
                "LINCON WHERE DESCRIZIONE = 'SEGNALAZIONI' ORDER BY CODICE), CURRENT_TIMESTAMP(0), "
                "DATEADD(1 MINUTE TO CURRENT_TIMESTAMP(0)))"));
        dettaglio = std::make_unique<db::Query>(scrittura, QStringLiteral("INSERT INTO CONTATT_LISTE_DETT (ID, IDLISTA, CODICECONTATTO) "
                                                                          "VALUES (GEN_ID(IDCONTATT_LISTE_DETTCOUNTER, 1), :LISTA, :CONTATTO)"));
        lista = sessione_.ValoreGeneratore(QStringLiteral("IDCONTATT_LISTECOUNTER")).toInt();
        QString titoloLista = titolo;
        titoloLista.replace(u'\'', u'´');
        db::Query::exec(scrittura, QStringLiteral("INSERT INTO CONTATT_LISTE (ID, DATAORA, OPERATORE, TITOLO) VALUES (:ID, "
                                                  "CURRENT_TIMESTAMP, :OPERATORE, :TITOLO)"),
                        {{QStringLiteral("ID"), int64_t(lista)}, {QStringLiteral("OPERATORE"), int64_t(utente)},
                         {QStringLiteral("TITOLO"), titoloLista}});
    } catch (const db::DbError& errore) {
        annulla();
        throw ErroreOperazione(QStringLiteral("Errore interno durante la creazione della lista contatti segnalazioni:\r") + errore.message());
    }

    db::Query righe(*lettura);
    righe.prepare(istruzione_.sql);
    istruzione_.lega(righe);
    righe.execute();
    QStringList colonne;
    for (int i = 0; i < righe.fieldCount(); ++i)
        colonne << righe.columnInfo(i).name;
    const int colonnaCliente = righe.fieldIndex(QStringLiteral("CODICEPERSONA"));
    const int colonnaChiave = righe.fieldIndex(QStringLiteral("CODICEINTERNO"));
    contatto->setParam(QStringLiteral("UTENTE"), int64_t(utente));
    contatto->setParam(QStringLiteral("UTENTETESTO"), utenteTesto);
    contatto->setParam(QStringLiteral("TITOLO"), db::textOrNull(profilo.descrizione));
    dettaglio->setParam(QStringLiteral("LISTA"), int64_t(lista));
    qint64 fatte = 0;
    while (righe.next()) {
        const QString chiave = colonnaChiave < 0 ? QString() : righe.field(colonnaChiave).asString();
        int codice = 0;
        try {
            const QString nota = segnaposto::compila(profilo.testo, colonne, [&](int colonna) { return righe.field(colonna).asString(); });
            codice = sessione_.ValoreGeneratore(QStringLiteral("CODICECONTATTCOUNTER")).toInt();
            contatto->setParam(QStringLiteral("CODICE"), int64_t(codice));
            contatto->setParam(QStringLiteral("CLIENTE"),
                               colonnaCliente < 0 || righe.field(colonnaCliente).isNull() ? db::nullValue()
                                                                                          : db::ParamValue(righe.field(colonnaCliente).asString()));
            contatto->setParam(QStringLiteral("NOTE"), db::textOrNull(nota));
            contatto->execute();
        } catch (const db::DbError& errore) {
            annulla();
            throw ErroreOperazione(QStringLiteral("Errore interno durante la creazione della segnalazione per la scadenza cod. int. ") + chiave +
                                   QStringLiteral(":\r") + errore.message());
        }
        try {
            dettaglio->setParam(QStringLiteral("CONTATTO"), int64_t(codice));
            dettaglio->execute();
        } catch (const db::DbError& errore) {
            annulla();
            throw ErroreOperazione(QStringLiteral("Errore interno durante la compilazione della lista contatti per la scadenza cod. int. ") +
                                   chiave + QStringLiteral(":\r") + errore.message());
        }
        ++fatte;
        if (avanzamento && !avanzamento(fatte, std::max(totale, fatte))) {
            annulla();
            throw RunAnnullata{};
        }
    }
    try {
        scrittura.commit();
    } catch (const db::DbError& errore) {
        annulla();
        throw ErroreOperazione(QStringLiteral("Errore interno durante la creazione della lista contatti segnalazioni:\r") + errore.message());
    }
    return lista;
}
