#include "duedates/core/registrazioniscadenze.h"

#include <cmath>

#include "accounting/core/contabilizzazionepagamenti.h"
#include "accounting/core/datamodulecontabf.h"
#include "accounting/core/scrividbregistrazione.h"
#include "common/errors.h"
#include "common/formatoitaliano.h"
#include "db/dberror.h"
#include "db/query.h"
#include "db/transaction.h"
#include "duedates/core/datamodulescadpagf.h"
#include "duedates/core/flussosdd.h"
#include "session/core/tabxform.h"

namespace {

int intero(const db::Field& campo)
{
    return campo.isNull() ? 0 : campo.asInt();
}

// Cents, half a cent up.
double aiCentesimi(double valore)
{
    return std::floor(valore * 100.0 + 0.5) / 100.0;
}

QString virgolette(const QString& testo)
{
    return u'"' + testo + u'"';
}

TPNotaMov movimento(const QString& conto, const QString& segno, double importo)
{
    TPNotaMov m;
    m.CONTO = conto;
    m.DAREAVERE = segno;
    m.IMPORTOTOTALE = importo;
    return m;
}

} // namespace

RegistrazioniScadenze::RegistrazioniScadenze(TDataModuleScadPagF& scadenze, TDataModuleContabF& contabilita, int sessione)
    : scadenze_(scadenze)
    , contabilita_(contabilita)
    , sessione_(sessione)
{
}

QString RegistrazioniScadenze::tabella() const
{
    return sessione_ != 0 ? QStringLiteral("EDITASCA") : QStringLiteral("SCADCLI");
}

QString RegistrazioniScadenze::filtroSessione(const QString& alias) const
{
    return sessione_ != 0 ? alias + QStringLiteral("CODICESESSIONE = %1").arg(sessione_) : QStringLiteral("1 = 1");
}

QString RegistrazioniScadenze::testoRifiutoGiro()
{
    return QStringLiteral("Operazione non consentita\r\rLe scadenze presenti nella schermata \"edita scadenze\" devono risultare tutte "
                          "abbinate alla stessa banca\r\r- La banca unica presente non prevede giro in cassa effetti\r- Selezionate "
                          "scadenze con date diverse, giro possibile solo con tutte scadenze nella stessa data.\r- Selezionate "
                          "scadenze che non sono contabilizzate con giro in cassa effetti\r- Selezionate scadenze che risultano "
                          "già segnate pagate.");
}

std::optional<QString> RegistrazioniScadenze::controllaPagamento(int32_t, bool conPagamento, int codicePagamento)
{
    if (!conPagamento)
        return QStringLiteral("La scadenza selezionata non ha un pagamento assegnato");
    auto lettura = db::Transaction::startReadOnly(contabilita_.sessione().IBDatabase1());
    db::Query pagamento(*lettura, QStringLiteral("SELECT MODALITAPAGAMENTO FROM PAGAMENT WHERE CODICE = :C"));
    pagamento.setParam(QStringLiteral("C"), int64_t(codicePagamento));
    const QString codice = QString::number(codicePagamento);
    if (!pagamento.open())
        return QStringLiteral("La scadenza selezionata ha il pagamento ") + virgolette(codice) + QStringLiteral(" che non risulta codificato");
    if (pagamento.field(0).asTrimmedString() != QLatin1String("MP12") && !sdd::modalitaAddebitoDiretto(pagamento.field(0).asTrimmedString()))
        return QStringLiteral("La scadenza selezionata ha il pagamento ") + virgolette(codice) +
            QStringLiteral(" che non è di tipo Riba (MP12)");
    return std::nullopt;
}

std::optional<QString> RegistrazioniScadenze::controllaCliente(const QString& cliente, QString& conto)
{
    const QString inizio = QStringLiteral("La scadenza selezionata ha il cliente ") + virgolette(cliente);
    auto lettura = db::Transaction::startReadOnly(contabilita_.sessione().IBDatabase1());
    db::Query riga(*lettura, QStringLiteral("SELECT C.CONTO, P.CODICE FROM CLIENTI C LEFT JOIN PCONTI P ON P.CODICE = C.CONTO "
                                            "WHERE C.CODICE = :C"));
    riga.setParam(QStringLiteral("C"), cliente);
    if (!riga.open())
        return inizio + QStringLiteral(" che non risulta codificato");
    conto = riga.field(0).asTrimmedString();
    if (conto.isEmpty())
        return inizio + QStringLiteral(" che non ha un conto impostato");
    if (riga.field(1).isNull())
        return inizio + QStringLiteral(" che ha il conto ") + virgolette(conto) + QStringLiteral(" che non è codificato");
    return std::nullopt;
}

std::variant<RegistrazioniInsoluto, QString> RegistrazioniScadenze::rateDa(int32_t chiave, RegistrazioniInsoluto::Tipo tipo)
{
    const bool pagamento = tipo == RegistrazioniInsoluto::Tipo::PagamentoInsoluto;
    auto lettura = db::Transaction::startReadOnly(contabilita_.sessione().IBDatabase1());
    db::Query riga(*lettura, QStringLiteral("SELECT PAGATO, CONTABILIZZATO_INS, CONTABILIZZATO_PAGINS, CODICEPAGAMENTO, "
                                            "CODICENSBANCA, CODICEPERSONA, CODICEINTRAGGRUPP, RAGGRUPPATO FROM ") +
                                 tabella() + QStringLiteral(" A WHERE ") + filtroSessione(QStringLiteral("A.")) +
                                 QStringLiteral(" AND A.CODICEINTERNO = :K"));
    riga.setParam(QStringLiteral("K"), int64_t(chiave));
    if (!riga.open())
        return QStringLiteral("Nessuna scadenza selezionata");
    if (intero(riga.field(7)) > 0)
        return QStringLiteral("Attenzione: non è ammesso contabilizzare una scadenza che fa parte di un raggruppamento");
    const int pagato = intero(riga.field(0));
    if (!pagamento) {
        if (pagato != 2)
            return QStringLiteral("La scadenza selezionata non risulta insoluta");
        if (intero(riga.field(1)) == 1)
            return QStringLiteral("La scadenza selezionata ha già l'insoluto contabilizzato");
        if (riga.field(3).isNull())
            return QStringLiteral("La scadenza selezionata non ha un pagamento assegnato");
        if (riga.field(4).isNull())
            return QStringLiteral("La scadenza selezionata non ha la ns. banca impostata");
    } else {
        if (pagato != 3)
            return QStringLiteral("Per la scadenza selezionata non risulta pagato l'insoluto");
        if (intero(riga.field(2)) == 1)
            return QStringLiteral("La scadenza selezionata ha già il pagamento dell'insoluto contabilizzato");
    }
    if (const std::optional<QString> rifiuto = controllaPagamento(chiave, !riga.field(3).isNull(), intero(riga.field(3))))
        return *rifiuto;
    RegistrazioniInsoluto insoluto;
    insoluto.tipo = tipo;
    insoluto.chiave = chiave;
    insoluto.cliente = riga.field(5).asTrimmedString();
    if (const std::optional<QString> rifiuto = controllaCliente(insoluto.cliente, insoluto.contoCliente))
        return *rifiuto;
    insoluto.ragioneSociale = db::Query::selectValue(*lettura, QStringLiteral("SELECT RAGSOC FROM CLIENTI WHERE CODICE = :C"),
                                                     {{QStringLiteral("C"), insoluto.cliente}})
                                  .toString();
    insoluto.raggruppata = intero(riga.field(6)) < 0;

    // the instalments: those merged into a grouped one, or the row itself
    const QString segno = pagamento ? QStringLiteral("CONTABILIZZATO_PAGINS") : QStringLiteral("CONTABILIZZATO_INS");
    db::Query rate(*lettura, QStringLiteral("SELECT NUMERORATA, DATASCADENZA, IMPORTORATA, NUMERODOCUMENTO, DATADOCUMENTO, "
                                            "LINEADOCUMENTO, IDDOCUMENTO, CODICEINTERNO, TIPODOC, NOTE, COALESCE(%1, 0) FROM ")
                                     .arg(segno) +
                                 tabella() + QStringLiteral(" A WHERE ") + filtroSessione(QStringLiteral("A.")) +
                                 (insoluto.raggruppata ? QStringLiteral(" AND A.CODICEINTRAGGRUPP = :K ORDER BY A.NUMERORATA, A.CODICEINTERNO")
                                                       : QStringLiteral(" AND A.CODICEINTERNO = :K")));
    rate.setParam(QStringLiteral("K"), int64_t(chiave));
    rate.execute();
    std::vector<std::pair<TScadDaContab, bool>> tutte;
    while (rate.next()) {
        TScadDaContab r;
        r.NUMERORATA = intero(rate.field(0));
        r.DATASCADENZA = rate.field(1).asDate();
        r.IMPORTORATA = rate.field(2).isNull() ? 0.0 : rate.field(2).asDouble();
        r.NUMERODOCUMENTO = rate.field(3).asTrimmedString();
        r.DATADOCUMENTO = rate.field(4).asDate();
        r.LINEADOCUMENTO = rate.field(5).asTrimmedString();
        r.IDDOCUMENTO = rate.field(6).asTrimmedString();
        r.CODICEINTERNO = rate.field(7).asTrimmedString();
        r.TIPODOC = static_cast<int16_t>(intero(rate.field(8)));
        r.NOTE = rate.field(9).asTrimmedString();
        tutte.emplace_back(r, rate.field(10).asInt() == 1);
    }
    if (pagamento) {
        for (const auto& [r, fatta] : tutte) {
            if (!fatta)
                insoluto.rate.push_back(r);
        }
        for (const TScadDaContab& r : insoluto.rate)
            insoluto.notaCredito = insoluto.notaCredito || r.TIPODOC == 1;
        return insoluto;
    }

    // the own bank's unpaid causal and charge
    db::Query banca(*lettura, QStringLiteral("SELECT B.CODICE, B.CAUSALECONTABILEINSOLUTO, B.SPESEINSOLUTO FROM BANCHE B WHERE "
                                             "B.CODICE = (SELECT CODICENSBANCA FROM ") +
                                  tabella() + QStringLiteral(" A WHERE ") + filtroSessione(QStringLiteral("A.")) +
                                  QStringLiteral(" AND A.CODICEINTERNO = :K)"));
    banca.setParam(QStringLiteral("K"), int64_t(chiave));
    const QString nsBanca = riga.field(4).asTrimmedString();
    const QString inizioBanca = QStringLiteral("La scadenza selezionata ha la ns. banca ") + virgolette(nsBanca);
    if (!banca.open())
        return inizioBanca + QStringLiteral(" che non risulta codificata");
    if (banca.field(1).isNull())
        return inizioBanca + QStringLiteral(" che non ha una causale contabile configurata per gli insoluti");
    insoluto.causale = banca.field(1).asTrimmedString();
    const double spese = banca.field(2).isNull() ? 0.0 : banca.field(2).asDouble();
    TCausale causale;
    if (!contabilita_.DecodificaCausale(insoluto.causale, causale))
        return inizioBanca + QStringLiteral(" che ha una causale contabile configurata per gli insoluti ") + virgolette(insoluto.causale) +
            QStringLiteral(" che non è codificata");
    const QString inizioCausale = QStringLiteral("La causale ") + virgolette(insoluto.causale) +
        QStringLiteral(" impostata nella ns. banca per gli insoluti ");
    if (causale.DATADOCUMENTO)
        return inizioCausale + QStringLiteral("non prevede la visualizzazione della data documento");
    if (causale.NUMERODOCUMENTO)
        return inizioCausale + QStringLiteral("non prevede la visualizzazione del numero documento");
    if (causale.tipoSoggetto != TipoSoggetto::Cliente)
        return inizioCausale + QStringLiteral("non prevede la visualizzazione del cliente");
    if (causale.DACLIFOR.trimmed() != QLatin1String("D"))
        return inizioCausale + QStringLiteral("non prevede il segno Dare nel cliente");
    if (!causale.DESCRIZIONEAGGIUNTIVA)
        return inizioCausale + QStringLiteral("non prevede la visualizzazione della descrizione aggiuntiva");
    if (!causale.CONTROLLOIMPORTI)
        return inizioCausale + QStringLiteral("non prevede il controllo sugli importi nulli");
    const QString conto1 = causale.righe[0].CONTO.trimmed();
    const QString conto2 = causale.righe[1].CONTO.trimmed();
    if (conto1.isEmpty())
        return inizioCausale + QStringLiteral("non ha il conto 1 impostato");
    if (causale.righe[0].DA.trimmed() != QLatin1String("A"))
        return inizioCausale + QStringLiteral("non ha il segno Avere per il conto 1");
    auto nelPiano = [&](const QString& conto) {
        return db::Query::selectValue(*lettura, QStringLiteral("SELECT COUNT(*) FROM PCONTI WHERE CODICE = :C"), {{QStringLiteral("C"), conto}})
                   .toLongLong() > 0;
    };
    if (!nelPiano(conto1))
        return inizioCausale + QStringLiteral("ha il conto 1 ") + virgolette(conto1) + QStringLiteral(" che non è codificato");
    if (!conto2.isEmpty() && !nelPiano(conto2))
        return inizioCausale + QStringLiteral("ha il conto 2 ") + virgolette(conto2) + QStringLiteral(" che non è codificato");

    // the bank's charge split across every instalment, the rest on the last;
    // instalments already posted by an interrupted run keep their share
    const size_t n = tutte.size();
    const double quota = n > 0 ? aiCentesimi(spese / static_cast<double>(n)) : 0.0;
    const double resto = aiCentesimi(spese - static_cast<double>(n) * quota);
    for (size_t i = 0; i < n; ++i) {
        const auto& [r, fatta] = tutte[i];
        if (fatta)
            continue;
        const double spesa = quota + (i + 1 == n ? resto : 0.0);
        TRegistrazione registrazione;
        TDataModuleContabF::ResetPNota(registrazione.PNota);
        TPNota& t = registrazione.PNota;
        t.ESERCIZIO = QStringLiteral("C");
        t.CAUSALE = insoluto.causale;
        t.DATADOCUMENTO = r.DATADOCUMENTO;
        t.NDOCUMENTO = r.NUMERODOCUMENTO;
        t.IMPORTO = aiCentesimi(r.IMPORTORATA + spesa);
        t.CODICECLIENTE = insoluto.cliente;
        t.DESCRIZIONESUPPLEMENTARE = QStringLiteral("*INS%1*").arg(r.NUMERORATA);
        registrazione.Movimenti.push_back(movimento(insoluto.contoCliente, QStringLiteral("D"), t.IMPORTO));
        registrazione.Movimenti.push_back(movimento(conto1, QStringLiteral("A"), conto2.isEmpty() ? t.IMPORTO : aiCentesimi(t.IMPORTO - spesa)));
        if (!conto2.isEmpty())
            registrazione.Movimenti.push_back(movimento(conto2, QStringLiteral("A"), spesa));
        insoluto.rate.push_back(r);
        insoluto.registrazioni.push_back(std::move(registrazione));
        insoluto.notaCredito = insoluto.notaCredito || r.TIPODOC == 1;
    }
    return insoluto;
}

std::variant<RegistrazioniInsoluto, QString> RegistrazioniScadenze::preparaInsoluto(int32_t chiave)
{
    return rateDa(chiave, RegistrazioniInsoluto::Tipo::Insoluto);
}

std::variant<RegistrazioniInsoluto, QString> RegistrazioniScadenze::preparaPagamentoInsoluto(int32_t chiave)
{
    return rateDa(chiave, RegistrazioniInsoluto::Tipo::PagamentoInsoluto);
}

void RegistrazioniScadenze::componiPagamentoInsoluto(RegistrazioniInsoluto& insoluto, const TCausalePagamento& causale)
{
    const int stdContabScad = ContabilizzazionePagamenti::stdContabScad(contabilita_.sessione());
    insoluto.registrazioni.clear();
    insoluto.causale = causale.Causale.CODICE;
    for (const TScadDaContab& r : insoluto.rate) {
        TRegistrazione registrazione;
        TDataModuleContabF::ResetPNota(registrazione.PNota);
        TPNota& t = registrazione.PNota;
        t.ESERCIZIO = QStringLiteral("C");
        t.CAUSALE = causale.Causale.CODICE;
        if (causale.RipDataNum) {
            t.DATADOCUMENTO = r.DATADOCUMENTO;
            t.NDOCUMENTO = r.NUMERODOCUMENTO;
        }
        t.IMPORTO = r.IMPORTORATA;
        if (causale.Causale.tipoSoggetto == TipoSoggetto::Cliente)
            t.CODICECLIENTE = insoluto.cliente;
        if (causale.RipDataNumDesc) {
            if (stdContabScad == 1)
                t.DESCRIZIONESUPPLEMENTARE = QStringLiteral("*PAG. INS.* ") +
                    ContabilizzazionePagamenti::descrizioneEffetti(contabilita_.sessione(), sessione_, QStringLiteral("SCADCLI"),
                                                                   r.CODICEINTERNO.toInt());
            else if (!r.NOTE.isEmpty())
                t.DESCRIZIONESUPPLEMENTARE = QStringLiteral("*PAG. INS.* FT N° ") + r.NUMERODOCUMENTO + u' ' + r.NOTE;
            else
                t.DESCRIZIONESUPPLEMENTARE = QStringLiteral("*PAG. INS.* FT N° ") + r.NUMERODOCUMENTO + QStringLiteral(" del ") +
                    formato_italiano::data(r.DATADOCUMENTO);
        }
        registrazione.Movimenti.push_back(causale.movimento(causale.Conto1, causale.Segno1, r.IMPORTORATA));
        if (!causale.Conto2.isEmpty())
            registrazione.Movimenti.push_back(causale.movimento(causale.Conto2, causale.Segno2, r.IMPORTORATA));
        else
            registrazione.Movimenti.push_back(causale.movimento(insoluto.contoCliente, causale.segnoOppostoAlPrimo(), r.IMPORTORATA));
        causale.aggiungiSpese(registrazione.Movimenti);
        insoluto.registrazioni.push_back(std::move(registrazione));
    }
}

QString RegistrazioniScadenze::riepilogo(const RegistrazioniInsoluto& insoluto, bool conMovimenti)
{
    static const QLocale italiano(QLocale::Italian, QLocale::Italy);
    auto importo = [](double valore) { return italiano.toString(valore, 'f', 2); };
    QStringList righe;
    auto lettura = db::Transaction::startReadOnly(contabilita_.sessione().IBDatabase1());
    for (size_t i = 0; i < insoluto.rate.size(); ++i) {
        const TScadDaContab& r = insoluto.rate[i];
        QString documento = QStringLiteral("Documento n° ") + r.NUMERODOCUMENTO + QStringLiteral(" del ") + formato_italiano::data(r.DATADOCUMENTO);
        if (!r.LINEADOCUMENTO.isEmpty() && r.LINEADOCUMENTO != QLatin1String("NO LINEA"))
            documento += QStringLiteral(" (linea ") + r.LINEADOCUMENTO + u')';
        if (r.TIPODOC == 1)
            documento += QStringLiteral("    *** NOTA CREDITO ***");
        righe << documento;
        righe << QStringLiteral("Rata n° %1 in scadenza al ").arg(r.NUMERORATA) + formato_italiano::data(r.DATASCADENZA);
        if (conMovimenti && i < insoluto.registrazioni.size()) {
            const TRegistrazione& registrazione = insoluto.registrazioni[i];
            righe << QString();
            righe << QStringLiteral("Descrizione aggiuntiva: ") + registrazione.PNota.DESCRIZIONESUPPLEMENTARE;
            righe << QStringLiteral("Conto              Dare           Avere");
            for (const TPNotaMov& m : registrazione.Movimenti) {
                const QString descrizione = db::Query::selectValue(*lettura, QStringLiteral("SELECT DESCRIZIONE FROM PCONTI WHERE CODICE = :C"),
                                                                   {{QStringLiteral("C"), m.CONTO}})
                                                .toString();
                const bool dare = m.DAREAVERE == QLatin1String("D");
                righe << m.CONTO.leftJustified(11) + QStringLiteral(" | ") + (dare ? importo(m.IMPORTOTOTALE) : QString()).rightJustified(13) +
                        QStringLiteral(" | ") + (dare ? QString() : importo(m.IMPORTOTOTALE)).rightJustified(13) + QStringLiteral(" | ") + descrizione;
            }
        }
        righe << QString(77, u'_');
    }
    return righe.join(u'\n');
}

RegistrazioniScritte RegistrazioniScadenze::scrivi(RegistrazioniInsoluto& insoluto, const QDate& data)
{
    RegistrazioniScritte numeri;
    const bool pagamento = insoluto.tipo == RegistrazioniInsoluto::Tipo::PagamentoInsoluto;
    const QString segno = pagamento ? QStringLiteral("CONTABILIZZATO_PAGINS") : QStringLiteral("CONTABILIZZATO_INS");
    const QString identificativo = pagamento ? QStringLiteral("ID_CONTABILIZZATO_PAGINS") : QStringLiteral("ID_CONTABILIZZATO_INS");
    db::Transaction& transazione = contabilita_.sessione().IBTransaction1();
    // the guards of the marks read the latest commits
    transazione.refresh();
    TScriviDBRegistrazione scrittore(transazione, contabilita_);
    const QString aggiorna = QStringLiteral("UPDATE ") + tabella() + QStringLiteral(" A SET %1 = 1, %2 = :ID WHERE ").arg(segno, identificativo) +
        filtroSessione(QStringLiteral("A.")) + QStringLiteral(" AND A.CODICEINTERNO = :K AND COALESCE(A.%1, 0) = 0").arg(segno);
    // the grouped instalment is marked with the last of its instalments
    auto segnaCapogruppo = [&] {
        if (insoluto.raggruppata)
            db::Query::exec(transazione, QStringLiteral("UPDATE ") + tabella() + QStringLiteral(" A SET %1 = 1, %2 = NULL WHERE ").arg(segno, identificativo) +
                                             filtroSessione(QStringLiteral("A.")) + QStringLiteral(" AND A.CODICEINTERNO = :K"),
                            {{QStringLiteral("K"), int64_t(insoluto.chiave)}});
    };
    for (size_t i = 0; i < insoluto.registrazioni.size(); ++i) {
        TRegistrazione& registrazione = insoluto.registrazioni[i];
        const TScadDaContab& rata = insoluto.rate[i];
        registrazione.PNota.DATAREGISTRAZIONE = data;
        const bool ultima = i + 1 == insoluto.registrazioni.size();
        try {
            scrittore.ScriviRegistrazione(registrazione, [&](const TPNota& scritta) {
                uint64_t righe = 0;
                try {
                    righe = db::Query::exec(transazione, aggiorna,
                                            {{QStringLiteral("ID"), int64_t(scritta.CODICEINTERNO)},
                                             {QStringLiteral("K"), int64_t(rata.CODICEINTERNO.toInt())}});
                    if (ultima)
                        segnaCapogruppo();
                } catch (const db::DbError& errore) {
                    throw ErroreOperazione((errore.isLockConflict()
                                                ? TDataModuleScadPagF::testoScadenzeInEditazione()
                                                : QStringLiteral("Errore interno durante l'aggiornamento delle scadenze:") + errore.message()));
                }
                if (righe == 0)
                    throw ErroreOperazione(pagamento ? QStringLiteral("La scadenza selezionata ha già il pagamento dell'insoluto contabilizzato")
                                                     : QStringLiteral("La scadenza selezionata ha già l'insoluto contabilizzato"));
            });
        } catch (const ErroreOperazione& errore) {
            QString testoErrore = (pagamento ? QStringLiteral("Errore interno durante il salvataggio della registrazione pagamento insoluto per la scadenza cod.Int. ")
                                             : QStringLiteral("Errore interno durante il salvataggio della registrazione insoluto per la scadenza cod.Int. ")) +
                rata.CODICEINTERNO + QStringLiteral(":\r") + errore.message();
            if (!numeri.vuote())
                testoErrore += QStringLiteral("\rLe registrazioni delle rate precedenti (%1) sono state scritte con le loro scadenze.")
                                   .arg(numeri.descrizione());
            throw ErroreOperazione(testoErrore);
        }
        numeri.aggiungi(registrazione.PNota);
    }
    if (insoluto.registrazioni.empty() && insoluto.raggruppata) {
        // every instalment was posted by an earlier run that stopped before the group's mark
        try {
            segnaCapogruppo();
            transazione.commitRetaining();
        } catch (const db::DbError& errore) {
            transazione.rollbackRetaining();
            throw ErroreOperazione(QStringLiteral("Errore interno durante l'aggiornamento delle scadenze:") + errore.message());
        }
    }
    return numeri;
}

std::variant<GiroEffetti, QString> RegistrazioniScadenze::preparaGiro()
{
    auto lettura = db::Transaction::startReadOnly(contabilita_.sessione().IBDatabase1());
    db::Query righe(*lettura, QStringLiteral("SELECT COUNT(*), COUNT(A.CODICENSBANCA), COUNT(DISTINCT A.CODICENSBANCA), MIN(A.CODICENSBANCA), "
                                             "COUNT(DISTINCT A.DATASCADENZA), MIN(A.DATASCADENZA), "
                                             "SUM(IIF(COALESCE(A.PAGATO,0) <> 0, 1, 0)), SUM(IIF(COALESCE(A.CONTABILIZZATO,0) = 1, 0, 1)), "
                                             "SUM(IIF(T.REGOLE CONTAINING 'TipoPagamentoRiba=SI', 0, 1)), SUM(A.IMPORTORATA) FROM ") +
                                  tabella() + QStringLiteral(" A LEFT JOIN TIPIPAG T ON T.CODICE = A.TIPOPAGAMENTO WHERE ") +
                                  filtroSessione(QStringLiteral("A.")) + QStringLiteral(" AND COALESCE(A.CODICEINTRAGGRUPP,0) <= 0"));
    if (!righe.open())
        return testoRifiutoGiro();
    GiroEffetti giro;
    giro.numero = righe.field(0).asInt();
    const bool valido = giro.numero > 0 && righe.field(1).asInt() == giro.numero && righe.field(2).asInt() == 1 &&
        righe.field(4).asInt() == 1 && righe.field(6).asInt() == 0 && righe.field(7).asInt() == 0 && righe.field(8).asInt() == 0;
    if (!valido)
        return testoRifiutoGiro();
    giro.banca = righe.field(3).asInt();
    giro.scadenza = righe.field(5).asDate();
    giro.totale = righe.field(9).isNull() ? 0.0 : righe.field(9).asDouble();
    db::Query banca(*lettura, QStringLiteral("SELECT CRITERI_CONTAB_SCAD_RIBA, CAUSALE_GIRO_EFFETTI_A_BANCA FROM BANCHE WHERE CODICE = :C"));
    banca.setParam(QStringLiteral("C"), int64_t(giro.banca));
    if (!banca.open() || intero(banca.field(0)) != 1 || banca.field(1).isNull() ||
        !contabilita_.DecodificaCausale(banca.field(1).asTrimmedString(), giro.causale))
        return testoRifiutoGiro();
    return giro;
}

bool RegistrazioniScadenze::giroCassaEffetti()
{
    auto lettura = db::Transaction::startReadOnly(contabilita_.sessione().IBDatabase1());
    db::Query righe(*lettura, QStringLiteral("SELECT COUNT(*), COUNT(A.CODICENSBANCA), COUNT(DISTINCT A.CODICENSBANCA), MIN(A.CODICENSBANCA), "
                                             "COUNT(A.TIPOPAGAMENTO), SUM(IIF(T.REGOLE CONTAINING 'TipoPagamentoRiba=SI', 0, 1)) FROM ") +
                                  tabella() + QStringLiteral(" A LEFT JOIN TIPIPAG T ON T.CODICE = A.TIPOPAGAMENTO WHERE ") +
                                  filtroSessione(QStringLiteral("A.")) + QStringLiteral(" AND COALESCE(A.CODICEINTRAGGRUPP,0) <= 0"));
    if (!righe.open())
        return false;
    const int n = righe.field(0).asInt();
    if (n == 0 || righe.field(1).asInt() != n || righe.field(2).asInt() != 1 || righe.field(4).asInt() != n || righe.field(5).asInt() != 0)
        return false;
    return db::Query::selectValue(*lettura, QStringLiteral("SELECT CRITERI_CONTAB_SCAD_RIBA FROM BANCHE WHERE CODICE = :C"),
                                  {{QStringLiteral("C"), int64_t(righe.field(3).asInt())}})
               .toInt() == 1;
}

TPNota RegistrazioniScadenze::scriviGiro(const GiroEffetti& giro, const QDate& data, bool storico)
{
    TRegistrazione registrazione;
    TDataModuleContabF::ResetPNota(registrazione.PNota);
    TPNota& t = registrazione.PNota;
    t.DATAREGISTRAZIONE = data;
    t.ESERCIZIO = QStringLiteral("C");
    t.CAUSALE = giro.causale.CODICE;
    t.IMPORTO = giro.totale;
    TDataModuleContabF::AggiungiMovimentiCausale(registrazione.Movimenti, giro.causale, giro.totale, giro.totale, 0);
    db::Transaction& transazione = contabilita_.sessione().IBTransaction1();
    // the guards of the marks read the latest commits
    transazione.refresh();
    TScriviDBRegistrazione scrittore(transazione, contabilita_);
    const QString righe = QStringLiteral("SELECT CODICEINTERNO FROM ") + tabella() + QStringLiteral(" A WHERE ") +
        filtroSessione(QStringLiteral("A.")) + QStringLiteral(" AND COALESCE(A.CODICEINTRAGGRUPP,0) <= 0");
    // the registration and the paid marks of its bills are one unit
    scrittore.ScriviRegistrazione(registrazione, [&](const TPNota& scritta) {
        uint64_t segnate = 0;
        try {
            const QString guardia = QStringLiteral(" AND COALESCE(PAGATO,0) = 0");
            if (storico)
                segnate = db::Query::exec(transazione, QStringLiteral("UPDATE SCADCLI SET PAGATO = 1, ID_GIRO_EFFETTO_A_BANCA = :ID WHERE "
                                                                      "CODICEINTERNO IN (") + righe + u')' + guardia,
                                          {{QStringLiteral("ID"), int64_t(scritta.CODICEINTERNO)}});
            else
                segnate = db::Query::exec(transazione, QStringLiteral("UPDATE ") + tabella() +
                                                           QStringLiteral(" A SET PAGATO = 1, ID_GIRO_EFFETTO_A_BANCA = :ID WHERE ") +
                                                           filtroSessione(QStringLiteral("A.")) +
                                                           QStringLiteral(" AND COALESCE(A.CODICEINTRAGGRUPP,0) <= 0") + guardia,
                                          {{QStringLiteral("ID"), int64_t(scritta.CODICEINTERNO)}});
        } catch (const db::DbError& errore) {
            throw ErroreOperazione((storico ? QStringLiteral("Operazione fallita:\rErrore durante l'aggiornamento delle scadenze\r")
                                            : QStringLiteral("Operazione fallita:\rErrore durante l'aggiornamento delle scadenze in editazione\r")) +
                                   errore.message());
        }
        if (static_cast<int>(segnate) != giro.numero)
            throw ErroreOperazione(QStringLiteral("Operazione fallita:\rle scadenze sono cambiate nel frattempo: nessun giro effettuato"));
    });
    return registrazione.PNota;
}
