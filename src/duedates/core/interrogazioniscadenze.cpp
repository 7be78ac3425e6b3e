#include "duedates/core/interrogazioniscadenze.h"

#include "common/sqltext.h"
#include "db/catalog.h"
#include "db/transaction.h"

namespace {

const QStringList kColonneComuni = {
    QStringLiteral("CODICEINTERNO"), QStringLiteral("DATADOCUMENTO"), QStringLiteral("NUMERODOCUMENTO"),
    QStringLiteral("LINEADOCUMENTO"), QStringLiteral("IDDOCUMENTO"), QStringLiteral("CODICEPERSONA"),
    QStringLiteral("NUMERORATA"), QStringLiteral("TOTALERATE"), QStringLiteral("DATASCADENZA"),
    QStringLiteral("IMPORTORATA"), QStringLiteral("IMPORTODOCUMENTO"), QStringLiteral("TIPODOC"),
    QStringLiteral("CODICEPAGAMENTO"), QStringLiteral("TIPOPAGAMENTO"), QStringLiteral("CODICEBANCAAPPOGGIO"),
    QStringLiteral("DESCRIZIONEBANCA"), QStringLiteral("CODICEBANCAABI"), QStringLiteral("CODICESPORTELLOCAB"),
    QStringLiteral("NCONTOCORRENTE"), QStringLiteral("CIN"), QStringLiteral("CODICEIBAN"), QStringLiteral("CODICENSBANCA"),
    QStringLiteral("NOTE"), QStringLiteral("EMESSARICHIESTAPAGAMENTO"), QStringLiteral("PAGATO"),
    QStringLiteral("CONTABILIZZATO"), QStringLiteral("ID_CONTABILIZZATO"), QStringLiteral("CONTABILIZZATO_INS"),
    QStringLiteral("ID_CONTABILIZZATO_INS"), QStringLiteral("CONTABILIZZATO_PAGINS"),
    QStringLiteral("ID_CONTABILIZZATO_PAGINS"), QStringLiteral("RIEMISSIONE"), QStringLiteral("RAGGRUPPATO"),
    QStringLiteral("CODICEINTRAGGRUPP")};

db::ParamValue dataONulla(const QDate& data)
{
    return data.isValid() ? db::ParamValue(data) : db::nullValue();
}

db::ParamValue interoONullo(const std::optional<int>& valore)
{
    return valore ? db::ParamValue(int64_t(*valore)) : db::nullValue();
}

std::optional<int> interoOpzionale(const db::Field& campo)
{
    return campo.isNull() ? std::nullopt : std::optional<int>(campo.asInt());
}

} // namespace

void IstruzioneScadenze::lega(db::Query& query) const
{
    for (const auto& [nome, valore] : parametri)
        query.setParam(nome, valore);
}

ArchivioInterrogazioni::ArchivioInterrogazioni(int tipo, bool storico)
    : tipo_(tipo == 1 ? 1 : 0)
    , storico_(storico)
{
}

QString ArchivioInterrogazioni::tabellaTestate() const
{
    if (storico_)
        return tabellaTestateStorico();
    return fornitori() ? QStringLiteral("INTSCAF") : QStringLiteral("INTSCAC");
}

QString ArchivioInterrogazioni::tabellaTestateStorico() const
{
    return fornitori() ? QStringLiteral("STOSCAFORT") : QStringLiteral("STOSCACLIT");
}

QString ArchivioInterrogazioni::tabellaScadenze() const
{
    return fornitori() ? QStringLiteral("SCADFOR") : QStringLiteral("SCADCLI");
}

QString ArchivioInterrogazioni::tabellaSoggetti() const
{
    return fornitori() ? QStringLiteral("FORNITO") : QStringLiteral("CLIENTI");
}

QString ArchivioInterrogazioni::tabellaRigheStorico() const
{
    return fornitori() ? QStringLiteral("STOSCAFORR") : QStringLiteral("STOSCACLIR");
}

QString ArchivioInterrogazioni::generatoreTestate() const
{
    // both kinds of snapshot share one generator
    if (storico_)
        return QStringLiteral("IDSTOSCACLITCOUNTER");
    return fornitori() ? QStringLiteral("IDINTSCAFCOUNTER") : QStringLiteral("IDINTSCACCOUNTER");
}

QStringList ArchivioInterrogazioni::colonneScadenze(bool fornitori)
{
    QStringList colonne = kColonneComuni;
    if (!fornitori)
        colonne << QStringLiteral("CODICEPERSONAALTERNATIVO") << QStringLiteral("ID_GIRO_EFFETTO_A_BANCA");
    return colonne;
}

IstruzioneScadenze ArchivioInterrogazioni::ComponiSQLInterrogazione(const InterrogazioneScadenze& q) const
{
    IstruzioneScadenze istruzione;
    if (storico_) {
        istruzione.origine = QStringLiteral("FROM ") + tabellaRigheStorico() + QStringLiteral(" AA WHERE AA.CODICETESTATA = :ID");
        istruzione.ordine = QStringLiteral("AA.NRIGA");
        istruzione.sql = QStringLiteral("SELECT AA.* ") + istruzione.origine + QStringLiteral(" ORDER BY ") + istruzione.ordine;
        istruzione.parametri.emplace_back(QStringLiteral("ID"), int64_t(q.id));
        return istruzione;
    }
    QString sql = QStringLiteral("FROM ") + tabellaScadenze() + QStringLiteral(" AA LEFT JOIN ") + tabellaSoggetti() +
        QStringLiteral(" BB ON AA.CODICEPERSONA=BB.CODICE WHERE AA.CODICEINTERNO IS NOT NULL");
    auto condizione = [&](const QString& testo, const QString& nome, const db::ParamValue& valore) {
        sql += QStringLiteral(" AND ") + testo + u':' + nome;
        istruzione.parametri.emplace_back(nome, valore);
    };
    if (q.scadenzaInizio.isValid())
        condizione(QStringLiteral("AA.DATASCADENZA>="), QStringLiteral("SCAD_INIZIO"), q.scadenzaInizio);
    if (q.scadenzaFine.isValid())
        condizione(QStringLiteral("AA.DATASCADENZA<="), QStringLiteral("SCAD_FINE"), q.scadenzaFine);
    if (q.documentoInizio.isValid())
        condizione(QStringLiteral("AA.DATADOCUMENTO>="), QStringLiteral("DOC_INIZIO"), q.documentoInizio);
    if (q.documentoFine.isValid())
        condizione(QStringLiteral("AA.DATADOCUMENTO<="), QStringLiteral("DOC_FINE"), q.documentoFine);
    if (!q.codiceCliFor.isEmpty())
        condizione(QStringLiteral("AA.CODICEPERSONA="), QStringLiteral("CLIFOR"), q.codiceCliFor);
    if (q.banca)
        condizione(QStringLiteral("AA.CODICEBANCAAPPOGGIO="), QStringLiteral("BANCA"), int64_t(*q.banca));
    if (q.pagamento)
        condizione(QStringLiteral("AA.CODICEPAGAMENTO="), QStringLiteral("PAGAMENTO"), int64_t(*q.pagamento));
    if (q.tipoPagamento)
        condizione(QStringLiteral("AA.TIPOPAGAMENTO="), QStringLiteral("TIPOPAG"), int64_t(*q.tipoPagamento));
    if (q.nsBanca)
        condizione(QStringLiteral("AA.CODICENSBANCA="), QStringLiteral("NSBANCA"), int64_t(*q.nsBanca));
    if (q.selezione1 == 0)
        sql += QStringLiteral(" AND COALESCE(AA.TIPODOC,0)=0");
    else if (q.selezione1 == 1)
        sql += QStringLiteral(" AND AA.TIPODOC=1");
    if (q.selezione == 1)
        sql += QStringLiteral(" AND COALESCE(AA.EMESSARICHIESTAPAGAMENTO,0)=0");
    else if (q.selezione == 2)
        sql += QStringLiteral(" AND COALESCE(AA.PAGATO,0)=0");
    else if (q.selezione == 3)
        sql += QStringLiteral(" AND COALESCE(AA.CONTABILIZZATO,0)=0");
    istruzione.origine = sql;
    // the key last keeps equal dates, names or numbers in one order
    if (q.ordinamento == 2)
        istruzione.ordine = QStringLiteral("BB.RAGSOC, AA.CODICEINTERNO");
    else if (q.ordinamento == 3)
        istruzione.ordine = QStringLiteral("AA.NUMERODOCUMENTO, AA.CODICEINTERNO");
    else
        istruzione.ordine = QStringLiteral("AA.DATASCADENZA, AA.CODICEINTERNO");
    istruzione.sql = QStringLiteral("SELECT AA.* ") + istruzione.origine + QStringLiteral(" ORDER BY ") + istruzione.ordine;
    return istruzione;
}

IstruzioneScadenze ArchivioInterrogazioni::conteggio(const InterrogazioneScadenze& interrogazione, bool escludiUnite) const
{
    IstruzioneScadenze istruzione = ComponiSQLInterrogazione(interrogazione);
    istruzione.sql = QStringLiteral("SELECT COUNT(*) AS TOT ") + istruzione.origine;
    if (escludiUnite)
        istruzione.sql += QStringLiteral(" AND COALESCE(AA.CODICEINTRAGGRUPP,0)<=0");
    return istruzione;
}

std::optional<InterrogazioneScadenze> ArchivioInterrogazioni::leggi(db::Transaction& transazione, int id) const
{
    db::Query riga(transazione, QStringLiteral("SELECT ID, TITOLO, DATASTAMPA, DATASCADENZAINIZIALE, DATASCADENZAFINALE, "
                                               "DATADOCUMENTOINIZIALE, DATADOCUMENTOFINALE, CODICECLIFOR, CODICEBANCA, "
                                               "CODICEPAGAMENTO, CODICETIPOPAGAMENTO, CODICENSBANCA, TIPOREPORT, ORDINAMENTO, "
                                               "SELEZIONE, SELEZIONE1, NOTECREDITODETR FROM ") +
                                    tabellaTestate() + QStringLiteral(" WHERE ID = :ID"));
    riga.setParam(QStringLiteral("ID"), int64_t(id));
    if (!riga.open())
        return std::nullopt;
    InterrogazioneScadenze q;
    q.id = riga.field(0).asInt();
    q.titolo = riga.field(1).isNull() ? QString() : riga.field(1).asString();
    q.dataStampa = riga.field(2).asDate();
    q.scadenzaInizio = riga.field(3).asDate();
    q.scadenzaFine = riga.field(4).asDate();
    q.documentoInizio = riga.field(5).asDate();
    q.documentoFine = riga.field(6).asDate();
    q.codiceCliFor = riga.field(7).isNull() ? QString() : riga.field(7).asString();
    q.banca = interoOpzionale(riga.field(8));
    q.pagamento = interoOpzionale(riga.field(9));
    q.tipoPagamento = interoOpzionale(riga.field(10));
    q.nsBanca = interoOpzionale(riga.field(11));
    q.tipoReport = riga.field(12).isNull() ? 1 : riga.field(12).asInt();
    q.ordinamento = riga.field(13).isNull() ? 0 : riga.field(13).asInt();
    // NULL flags read as 0
    q.selezione = riga.field(14).isNull() ? 0 : riga.field(14).asInt();
    q.selezione1 = riga.field(15).isNull() ? 0 : riga.field(15).asInt();
    q.noteCreditoDetr = !riga.field(16).isNull() && riga.field(16).asInt() == 1;
    return q;
}

int ArchivioInterrogazioni::inserisci(db::Transaction& transazione, const QString& titolo) const
{
    const int id = static_cast<int>(db::catalog::nextGeneratorValue(transazione, generatoreTestate()));
    db::Query::exec(transazione, QStringLiteral("INSERT INTO ") + tabellaTestate() + QStringLiteral(" (ID, TITOLO) VALUES (:ID, :T)"),
                    {{QStringLiteral("ID"), int64_t(id)}, {QStringLiteral("T"), sqltext::acuteForApostrophes(titolo)}});
    return id;
}

void ArchivioInterrogazioni::aggiorna(db::Transaction& transazione, const InterrogazioneScadenze& q) const
{
    db::Query::exec(transazione,
                    QStringLiteral("UPDATE ") + tabellaTestate() +
                        QStringLiteral(" SET TITOLO=:TITOLO, DATASTAMPA=:DS, DATASCADENZAINIZIALE=:SI, DATASCADENZAFINALE=:SF, "
                                       "DATADOCUMENTOINIZIALE=:DI, DATADOCUMENTOFINALE=:DF, CODICECLIFOR=:CF, CODICEBANCA=:B, "
                                       "CODICEPAGAMENTO=:P, CODICETIPOPAGAMENTO=:TP, CODICENSBANCA=:NB, TIPOREPORT=:TR, "
                                       "ORDINAMENTO=:O, SELEZIONE=:S, SELEZIONE1=:S1, NOTECREDITODETR=:NC WHERE ID=:ID"),
                    {{QStringLiteral("TITOLO"), sqltext::acuteForApostrophes(q.titolo)},
                     {QStringLiteral("DS"), dataONulla(q.dataStampa)},
                     {QStringLiteral("SI"), dataONulla(q.scadenzaInizio)},
                     {QStringLiteral("SF"), dataONulla(q.scadenzaFine)},
                     {QStringLiteral("DI"), dataONulla(q.documentoInizio)},
                     {QStringLiteral("DF"), dataONulla(q.documentoFine)},
                     {QStringLiteral("CF"), db::textOrNull(q.codiceCliFor)},
                     {QStringLiteral("B"), interoONullo(q.banca)},
                     {QStringLiteral("P"), interoONullo(q.pagamento)},
                     {QStringLiteral("TP"), interoONullo(q.tipoPagamento)},
                     {QStringLiteral("NB"), interoONullo(q.nsBanca)},
                     {QStringLiteral("TR"), int64_t(q.tipoReport)},
                     {QStringLiteral("O"), int64_t(q.ordinamento)},
                     {QStringLiteral("S"), int64_t(q.selezione)},
                     {QStringLiteral("S1"), int64_t(q.selezione1)},
                     {QStringLiteral("NC"), int64_t(q.noteCreditoDetr ? 1 : 0)},
                     {QStringLiteral("ID"), int64_t(q.id)}});
}

bool ArchivioInterrogazioni::titoloUsato(db::Transaction& transazione, const QString& titolo, int escludiId) const
{
    return db::Query::selectValue(transazione,
                                  QStringLiteral("SELECT COUNT(*) FROM ") + tabellaTestate() +
                                      QStringLiteral(" WHERE TITOLO = :T AND ID <> :ID"),
                                  {{QStringLiteral("T"), sqltext::acuteForApostrophes(titolo)},
                                   {QStringLiteral("ID"), int64_t(escludiId)}})
               .toLongLong() > 0;
}

int ArchivioInterrogazioni::storicizza(db::Transaction& transazione, const InterrogazioneScadenze& interrogazione,
                                      const QString& titolo) const
{
    const ArchivioInterrogazioni storici(tipo_, true);
    InterrogazioneScadenze testata = interrogazione;
    testata.id = storici.inserisci(transazione, titolo);
    testata.titolo = titolo;
    storici.aggiorna(transazione, testata);
    const IstruzioneScadenze istruzione = ComponiSQLInterrogazione(interrogazione);
    const QStringList colonne = colonneScadenze(fornitori());
    db::Query copia(transazione, QStringLiteral("INSERT INTO ") + tabellaRigheStorico() + QStringLiteral(" (CODICETESTATA, NRIGA, ") +
                                     colonne.join(QStringLiteral(", ")) +
                                     QStringLiteral(") SELECT %1, ROW_NUMBER() OVER (ORDER BY %2), AA.").arg(testata.id).arg(istruzione.ordine) +
                                     colonne.join(QStringLiteral(", AA.")) + u' ' + istruzione.origine);
    istruzione.lega(copia);
    copia.execute();
    return testata.id;
}
