#include "masterdata/core/allargamentocodici.h"

#include "db/catalog.h"
#include "db/dberror.h"
#include "db/query.h"
#include "db/transaction.h"

namespace {

const char* const kSoggettoEmittente =
    "(EXISTS (SELECT 1 FROM LINEE L WHERE L.NOME = A.LINEA AND L.TIPOPERSONAEMITTENTE = 'C') OR "
    "EXISTS (SELECT 1 FROM TIPIDOC T WHERE T.TIPODOCUMENTO = A.TIPODOCUMENTO AND T.COLLEGATOACLIOFOR = 'C'))";
const char* const kMagazzinoCliente =
    "EXISTS (SELECT 1 FROM LINEE L JOIN MAGAZZINI M ON L.MAGAZZINOCOLLEGATO = M.CODICE WHERE L.NOME = A.LINEA AND "
    "M.SUBMAGTIPO = 'CLI')";
const char* const kEmittenteAParole = "solo se la linea ha emittente cliente o il tipo documento è collegato a clienti";
const char* const kMagazzinoAParole = "solo se la linea è collegata a un magazzino di tipo CLI";

} // namespace

const std::vector<AllargamentoCodiciClienti::Voce>& AllargamentoCodiciClienti::voci()
{
    static const std::vector<Voce> elenco = [] {
        std::vector<Voce> v;
        auto semplice = [&v](const char* tabella, const char* colonna) { v.push_back({tabella, colonna, nullptr, {}, nullptr}); };
        for (const auto& [t, c] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"ANAMAG", "CLIENTE"}, {"ANAMAGCLIENTI", "CLIENTE"}, {"AUTOM_MANUT_FUT", "CODICECLIENTE"},
                 {"BARCODEUNICILAV", "CLIENTE"}, {"CLIENTI", "CODICE"}, {"CLIENTI", "INTESTATARIOFATTURA"}, {"CLIENTI", "ALTROSOGGETTO"},
                 {"CLIENTIWEB", "CODICECONTABILE"}, {"CLIOBIETTIVIANN", "CLIENTE"}, {"CLIOBIETTIVICAT", "CLIENTE"},
                 {"COMMESSE", "CODICECLIENTE"}, {"CONSCONTCLI", "CODICECLI"}})
            semplice(t, c);
        v.push_back({"CONTATT", "CODICECLIFOR", "A.CLIFOR = 'C'", {}, "solo contatti di clienti (CLIFOR = 'C')"});
        for (const auto& [t, c] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"CORRISP", "CODICECLIENTE"}, {"CORRISP", "CODICEINTESTATARIOFATT"}, {"CROSSCODCLI", "CODICECLI"},
                 {"CROSSFATTURE", "CLIENTEDESTNUOVO"}, {"CROSSFTCAMBIRIFORD", "CLIENTEDESTVECCHIO"},
                 {"CROSSFTCAMBIRIFORD", "CLIENTEDESTNUOVO"}, {"DDT", "CODICECLIENTE"}, {"DDT", "CODICEINTESTATARIOFATT"}})
            semplice(t, c);
        v.push_back({"DDT", "CODICEEMITTENTE", kSoggettoEmittente, {"LINEE", "TIPIDOC"}, kEmittenteAParole});
        semplice("DDTCAR", "CODICECLIENTE");
        semplice("DDTCAR", "CODICEINTESTATARIOFATT");
        v.push_back({"DDTCAR", "CODICEDESTINATARIO", kSoggettoEmittente, {"LINEE", "TIPIDOC"}, kEmittenteAParole});
        for (const auto& [t, c] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"DOCESTERNICOLL", "CODICECLIENTE"}, {"ECCESCL", "CODICECLIENTE"}, {"ECCEZIONI", "CODICECLIENTE"}})
            semplice(t, c);
        v.push_back({"ELCLIFOR", "CODICE",
                     "EXISTS (SELECT 1 FROM CLIENTI K WHERE K.PI IS NOT DISTINCT FROM A.PARTITAIVA AND K.CF IS NOT DISTINCT FROM "
                     "A.CODICEFISCALE)",
                     {"CLIENTI"}, "solo se esiste un cliente con la stessa partita IVA e lo stesso codice fiscale"});
        semplice("FATTURE", "CODICECLIENTE");
        v.push_back({"FATTURE", "CODICESOGGETTOPARTENZAMERCE", kMagazzinoCliente, {"LINEE", "MAGAZZINI"}, kMagazzinoAParole});
        semplice("FATTURECAR", "CODICECLIENTE");
        v.push_back({"FATTURECAR", "CODICESOGGETTOARRIVOMERCE", kMagazzinoCliente, {"LINEE", "MAGAZZINI"}, kMagazzinoAParole});
        for (const auto& [t, c] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"IMPPOSTA", "CLIENTEGENERICO"}, {"INTSCAC", "CODICECLIFOR"}})
            semplice(t, c);
        v.push_back({"LINEE", "EMITTENTEDEFAULT", "A.TIPO = 'DDT'", {}, "solo linee di tipo DDT"});
        for (const auto& [t, c] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"LOGCANCDOC", "CODICECLIENTE"}, {"LOGORDLOGISTICA", "CODICECLIENTE"}, {"MAILAVVISOFATT", "CODICECLIENTE"},
                 {"MOVMAG", "CODICECLIENTE"}, {"MOVORD", "CODICECLIENTE"}, {"OPERATOR", "CLIENTE_COLLEGATO"}, {"ORDC", "CODICECLIENTE"},
                 {"ORDC", "CODICEINTESTATARIOFATT"}, {"PNOTA", "CODICECLIENTE"}, {"PROMOVELOCI_CLIENTI", "CODICECLIENTE"},
                 {"PROVVAGE", "CLIENTE"}, {"RIEPSCADCLI", "CODICECLIENTE"}, {"ROBODOC", "CODCLIDEST"}, {"SCADCLI", "CODICEPERSONA"},
                 {"SCADCLI", "CODICEPERSONAALTERNATIVO"}, {"SCADCLIO", "CODICEPERSONA"}, {"SCADCLIO", "CODICEPERSONAALTERNATIVO"},
                 {"SERIALI", "CODICECLI"}, {"SIMULAEVASIONIAR", "CODCLIENTE"}, {"SIMULAEVASIONIORD", "CODICECLIENTE"},
                 {"SPEINFO", "CODICECLIENTE"}, {"STOMAILFATT", "CODICECLIENTE"}, {"STOPRODUZ", "CODICE_CLI"},
                 {"STOSCACLIR", "CODICEPERSONA"}, {"STOSCACLIR", "CODICEPERSONAALTERNATIVO"}})
            semplice(t, c);
        v.push_back({"TABX", "TESTO", "A.TESTO <> '' AND A.NOME IN ('ClienteRettificheDecremento', 'CliCorrispRapidi', 'CliOrdInterni')", {},
                     "solo le impostazioni ClienteRettificheDecremento, CliCorrispRapidi e CliOrdInterni"});
        v.push_back({"TIPIDOC", "CODICEPERS_COLL", "COALESCE(A.COLLEGATOACLIOFOR, 'C') = 'C'", {},
                     "solo tipi documento collegati a clienti"});
        for (const auto& [t, c] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"TRACCIA_FIFO", "CODICECLI"}, {"TRANSCAD", "CODICECLIENTE"}, {"VEICOLI", "CODICECLIENTE"}})
            semplice(t, c);
        return v;
    }();
    return elenco;
}

QString AllargamentoCodiciClienti::descrizione()
{
    QStringList righe;
    for (const Voce& voce : voci()) {
        QString riga = QStringLiteral("- %1.%2").arg(QLatin1String(voce.tabella), QLatin1String(voce.colonna));
        if (voce.condizioneAParole)
            riga += QStringLiteral(" (") + QString::fromUtf8(voce.condizioneAParole) + u')';
        righe << riga;
    }
    righe << QString() << QStringLiteral("Campi al momento non coinvolti dalla conversione:");
    for (const char* escluso : {"PARTITECONT.CODICECLIENTE", "PS_CLIENTICODICI.CODICE", "PS_ORDANNULLATI.CODCLI", "PS_ORDANNULLATI.CODDEST",
                                "PS_ORDINI.CODCLI", "PS_ORDINI.CODDEST", "P_DEST.CODICE", "P_ORDINI.CODDEST", "CLIENTICODICI.CODICE"})
        righe << QStringLiteral("- ") + QLatin1String(escluso);
    return righe.join(u'\n');
}

QString AllargamentoCodiciClienti::istruzioneVerifica(const Voce& voce, int cifreOriginali)
{
    QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 A WHERE CHAR_LENGTH(A.%2)<>%3")
                      .arg(QLatin1String(voce.tabella), QLatin1String(voce.colonna))
                      .arg(cifreOriginali);
    if (voce.condizione)
        sql += QStringLiteral(" AND ") + QLatin1String(voce.condizione);
    return sql;
}

QString AllargamentoCodiciClienti::istruzioneAggiornamento(const Voce& voce, int cifreOriginali, int cifreNuove)
{
    QString sql = QStringLiteral("UPDATE %1 A SET A.%2=LPAD(A.%2,%3,'0') WHERE CHAR_LENGTH(A.%2)=%4")
                      .arg(QLatin1String(voce.tabella), QLatin1String(voce.colonna))
                      .arg(cifreNuove)
                      .arg(cifreOriginali);
    if (voce.condizione)
        sql += QStringLiteral(" AND ") + QLatin1String(voce.condizione);
    return sql;
}

AllargamentoCodiciClienti::AllargamentoCodiciClienti(db::Database& archivio, int cifreOriginali, int cifreNuove)
    : archivio_(archivio)
    , da_(cifreOriginali)
    , a_(cifreNuove)
{
}

AllargamentoCodiciClienti::Esito AllargamentoCodiciClienti::esegui(const Avanzamento& avanzamento, const Conferma& conferma)
{
    Esito esito;
    if (da_ >= a_)
        return {Esito::Tipo::Rifiutata, QStringLiteral("Il valore di destinazione deve essere maggiore rispetto al numero di partenza"), {}};
    const std::vector<Voce>& elenco = voci();
    const int n = static_cast<int>(elenco.size());
    {
        // check phase: nothing is changed
        db::Transaction verifica(archivio_);
        verifica.start();
        presenti_.assign(elenco.size(), true);
        for (int i = 0; i < n; ++i) {
            const Voce& voce = elenco[static_cast<size_t>(i)];
            if (avanzamento && !avanzamento(Fase::Verifica, i + 1, n, voce)) {
                verifica.rollback();
                return {Esito::Tipo::Annullata, {}, {}};
            }
            bool esiste = db::catalog::fieldExists(verifica, QLatin1String(voce.tabella), QLatin1String(voce.colonna));
            for (const QString& collegata : voce.tabelleCollegate)
                esiste = esiste && db::catalog::relationExists(verifica, collegata);
            presenti_[static_cast<size_t>(i)] = esiste;
            if (!esiste)
                continue;
            qint64 diversi = 0;
            try {
                db::Query q(verifica, istruzioneVerifica(voce, da_));
                diversi = q.open() ? q.field(0).asInt64() : 0;
            } catch (const db::DbError& errore) {
                verifica.rollback();
                return {Esito::Tipo::Rifiutata,
                        QStringLiteral("Fallita verifica tabella %1, campo %2:\r").arg(QLatin1String(voce.tabella), QLatin1String(voce.colonna)) +
                            errore.message(),
                        {}};
            }
            if (diversi > 0) {
                verifica.rollback();
                return {Esito::Tipo::Rifiutata,
                        QStringLiteral("Nella tabella %1, campo %2, sono stati rilevati codici che non rispettano il numero di cifre "
                                       "originale impostato")
                            .arg(QLatin1String(voce.tabella), QLatin1String(voce.colonna)),
                        {}};
            }
        }
        verifica.rollback();
    }
    if (conferma && !conferma())
        return {Esito::Tipo::Annullata, {}, {}};
    // update phase: one transaction, committed after the last column
    db::Transaction aggiunta(archivio_);
    aggiunta.start();
    for (int i = 0; i < n; ++i) {
        const Voce& voce = elenco[static_cast<size_t>(i)];
        if (avanzamento && !avanzamento(Fase::Aggiunta, i + 1, n, voce)) {
            aggiunta.rollback();
            return {Esito::Tipo::Annullata, {}, {}};
        }
        if (!presenti_[static_cast<size_t>(i)]) {
            esito.riepilogo << QStringLiteral("- Tabella %1, campo %2 : non presente nell'archivio, saltato")
                                   .arg(QLatin1String(voce.tabella), QLatin1String(voce.colonna));
            continue;
        }
        try {
            db::Query q(aggiunta, istruzioneAggiornamento(voce, da_, a_));
            q.execute();
            esito.riepilogo << QStringLiteral("- Tabella %1, campo %2 : aggiornati %3 record")
                                   .arg(QLatin1String(voce.tabella), QLatin1String(voce.colonna))
                                   .arg(q.rowsAffected());
            ++esito.campiAggiornati;
            esito.recordAggiornati += static_cast<qint64>(q.rowsAffected());
        } catch (const db::DbError& errore) {
            if (aggiunta.isActive())
                aggiunta.rollback();
            return {Esito::Tipo::Interrotta,
                    QStringLiteral("Fallito aggiornaemtno tabella %1, campo %2:\r").arg(QLatin1String(voce.tabella), QLatin1String(voce.colonna)) +
                        errore.message(),
                    esito.riepilogo};
        }
    }
    aggiunta.commit();
    return esito;
}
