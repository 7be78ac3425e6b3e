#include "duedates/core/scadenzedocumento.h"

#include "common/errors.h"
#include "common/sqltext.h"
#include "db/catalog.h"
#include "db/dberror.h"
#include "db/query.h"
#include "db/transaction.h"
#include "duedates/core/datamodulescadpagf.h"
#include "session/core/tabxform.h"

namespace {

const QString kNoLinea = QStringLiteral("NO LINEA");

db::ParamValue testoONull(const QString& testo)
{
    return testo.isEmpty() ? db::nullValue() : db::ParamValue(sqltext::acuteForApostrophes(testo));
}

db::ParamValue interoONull(int64_t valore)
{
    return valore == 0 ? db::nullValue() : db::ParamValue(valore);
}

} // namespace

ScadenzeDocumento::ScadenzeDocumento(TDataModuleScadPagF& scadenze, TScadPagInfo documento)
    : scadenze_(scadenze)
    , documento_(std::move(documento))
{
    if (!documento_.decorrenza.isValid())
        documento_.decorrenza = scadenze_.CalcolaDecorrenzaPagamento(documento_.CODICEPAGAMENTO, documento_.DATADOCUMENTO);
}

QString ScadenzeDocumento::tabella() const
{
    switch (documento_.tipo) {
    case TScadPagInfo::Tipo::DocumentoCliente: return QStringLiteral("SCADCLI");
    case TScadPagInfo::Tipo::DocumentoFornitore: return QStringLiteral("SCADFOR");
    case TScadPagInfo::Tipo::OrdineCliente: return QStringLiteral("SCADCLIO");
    case TScadPagInfo::Tipo::OrdineFornitore: return QStringLiteral("SCADFORO");
    }
    return {};
}

QString ScadenzeDocumento::generatore() const
{
    return QStringLiteral("CODICEINTERNO%1COUNTER").arg(tabella());
}

const QString* ScadenzeDocumento::fornitore() const
{
    const bool diFornitore = documento_.tipo == TScadPagInfo::Tipo::DocumentoFornitore
        || documento_.tipo == TScadPagInfo::Tipo::OrdineFornitore;
    return diFornitore ? &documento_.CODICEPERSONA : nullptr;
}

void ScadenzeDocumento::carica()
{
    const QString data = documento_.DATADOCUMENTO.toString(QStringLiteral("dd/MM/yyyy"));
    const QString& numero = documento_.NUMERODOCUMENTO;
    const QString& linea = documento_.LINEADOCUMENTO;
    switch (documento_.tipo) {
    case TScadPagInfo::Tipo::DocumentoCliente: scadenze_.CaricaScadCliDocumento(data, numero, linea, rate_); break;
    case TScadPagInfo::Tipo::DocumentoFornitore:
        scadenze_.CaricaScadForDocumento(data, numero, linea, documento_.CODICEPERSONA, rate_);
        break;
    case TScadPagInfo::Tipo::OrdineCliente: scadenze_.CaricaScadCliODocumento(data, numero, linea, rate_); break;
    case TScadPagInfo::Tipo::OrdineFornitore:
        scadenze_.CaricaScadForODocumento(data, numero, linea, documento_.CODICEPERSONA, rate_);
        break;
    }
}

std::optional<QString> ScadenzeDocumento::rifiutoGenerazione() const
{
    if (rate_.empty())
        return std::nullopt;
    return QStringLiteral("Per eseguire la generazione automatica non devono essere già presenti delle scadenze");
}

std::optional<QString> ScadenzeDocumento::genera(int nsBanca)
{
    if (std::optional<QString> rifiuto = rifiutoGenerazione())
        return rifiuto;
    ArrayOfScadenze generate;
    try {
        scadenze_.CalcolaScadenze(documento_.CODICEPAGAMENTO, nsBanca, documento_.totaleDocumento, documento_.totaleIva,
                                  documento_.decorrenza, generate);
    } catch (const ErroreOperazione& errore) {
        return errore.message();
    }
    for (TScadenza& rata : generate) {
        TScadenza nuova;
        nuova.NUMERORATA = rata.NUMERORATA;
        nuova.DATASCADENZA = rata.DATASCADENZA;
        nuova.IMPORTORATA = rata.IMPORTORATA;
        nuova.CODICENSBANCA = rata.CODICENSBANCA;
        rate_.push_back(nuova);
    }
    return std::nullopt;
}

void ScadenzeDocumento::aggiungi()
{
    TScadenza nuova;
    nuova.NUMERORATA = static_cast<int16_t>(rate_.size() + 1);
    rate_.push_back(nuova);
}

void ScadenzeDocumento::elimina(size_t indice)
{
    if (indice >= rate_.size())
        return;
    rate_.erase(rate_.begin() + static_cast<std::ptrdiff_t>(indice));
    for (size_t i = 0; i < rate_.size(); ++i)
        rate_[i].NUMERORATA = static_cast<int16_t>(i + 1);
}

std::optional<QString> ScadenzeDocumento::rigaIncompleta() const
{
    for (const TScadenza& rata : rate_) {
        if (!rata.DATASCADENZA.isValid())
            return QStringLiteral("Attenzione: tutte le scadenze devono avere la data");
        if (rata.IMPORTORATA == 0)
            return QStringLiteral("Attenzione: tutte le scadenze devono avere un importo");
    }
    return std::nullopt;
}

bool ScadenzeDocumento::raggruppate()
{
    const TDataModuleScadPagF::SelezioneDocumento selezione = TDataModuleScadPagF::selezioneDocumento(
        documento_.DATADOCUMENTO, documento_.NUMERODOCUMENTO, documento_.LINEADOCUMENTO, fornitore());
    auto lettura = db::Transaction::startReadOnly(scadenze_.sessione().IBDatabase1());
    db::Query conta(*lettura, QStringLiteral("SELECT COUNT(*) FROM ") + tabella() + QStringLiteral(" WHERE ") + selezione.condizione
                                  + QStringLiteral(" AND (COALESCE(RAGGRUPPATO, 0) > 0 OR COALESCE(CODICEINTRAGGRUPP, 0) > 0)"));
    for (const auto& [nome, valore] : selezione.parametri)
        conta.setParam(nome, valore);
    conta.execute();
    const int raggruppate = conta.next() ? conta.field(0).asInt() : 0;
    lettura->commit();
    return raggruppate > 0;
}

void ScadenzeDocumento::memorizza(const DatiSoggettoScadenze& soggetto)
{
    const TDataModuleScadPagF::SelezioneDocumento selezione = TDataModuleScadPagF::selezioneDocumento(
        documento_.DATADOCUMENTO, documento_.NUMERODOCUMENTO, documento_.LINEADOCUMENTO, fornitore());
    const bool diCliente = documento_.tipo == TScadPagInfo::Tipo::DocumentoCliente
        || documento_.tipo == TScadPagInfo::Tipo::OrdineCliente;
    const bool conGiroEffetto = documento_.tipo == TScadPagInfo::Tipo::DocumentoCliente;
    QStringList colonne{QStringLiteral("DATADOCUMENTO"), QStringLiteral("NUMERODOCUMENTO"), QStringLiteral("LINEADOCUMENTO"),
                        QStringLiteral("NUMERORATA"), QStringLiteral("IDDOCUMENTO"), QStringLiteral("CODICEPERSONA"),
                        QStringLiteral("TOTALERATE"), QStringLiteral("DATASCADENZA"), QStringLiteral("CODICEINTERNO"),
                        QStringLiteral("CODICEPAGAMENTO"), QStringLiteral("TIPOPAGAMENTO"), QStringLiteral("IMPORTORATA"),
                        QStringLiteral("IMPORTODOCUMENTO"), QStringLiteral("CODICEBANCAAPPOGGIO"),
                        QStringLiteral("DESCRIZIONEBANCA"), QStringLiteral("CODICEBANCAABI"),
                        QStringLiteral("CODICESPORTELLOCAB"), QStringLiteral("NCONTOCORRENTE"), QStringLiteral("NOTE"),
                        QStringLiteral("EMESSARICHIESTAPAGAMENTO"), QStringLiteral("PAGATO"), QStringLiteral("CODICENSBANCA"),
                        QStringLiteral("CONTABILIZZATO"), QStringLiteral("TIPODOC"), QStringLiteral("CIN"),
                        QStringLiteral("CODICEIBAN"), QStringLiteral("ID_CONTABILIZZATO"), QStringLiteral("CONTABILIZZATO_INS"),
                        QStringLiteral("ID_CONTABILIZZATO_INS"), QStringLiteral("CONTABILIZZATO_PAGINS"),
                        QStringLiteral("ID_CONTABILIZZATO_PAGINS")};
    if (diCliente)
        colonne << QStringLiteral("CODICEPERSONAALTERNATIVO");
    if (conGiroEffetto)
        colonne << QStringLiteral("ID_GIRO_EFFETTO_A_BANCA");

    db::Transaction scrittura(scadenze_.sessione().IBDatabase1());
    try {
        scrittura.start();
        db::Query cancella(scrittura, QStringLiteral("DELETE FROM ") + tabella() + QStringLiteral(" WHERE ") + selezione.condizione);
        for (const auto& [nome, valore] : selezione.parametri)
            cancella.setParam(nome, valore);
        cancella.execute();
        db::Query inserisci(scrittura, sqltext::insertWithNamedParameters(tabella(), colonne));
        const QString linea = documento_.LINEADOCUMENTO.isEmpty() ? kNoLinea : documento_.LINEADOCUMENTO;
        for (const TScadenza& rata : rate_) {
            const std::vector<std::pair<QString, db::ParamValue>> valori = {
                {QStringLiteral("DATADOCUMENTO"), documento_.DATADOCUMENTO},
                {QStringLiteral("NUMERODOCUMENTO"), sqltext::acuteForApostrophes(documento_.NUMERODOCUMENTO)},
                {QStringLiteral("LINEADOCUMENTO"), sqltext::acuteForApostrophes(linea)},
                {QStringLiteral("NUMERORATA"), int64_t{rata.NUMERORATA}},
                {QStringLiteral("IDDOCUMENTO"), interoONull(documento_.IDDOCUMENTO)},
                {QStringLiteral("CODICEPERSONA"), sqltext::acuteForApostrophes(documento_.CODICEPERSONA)},
                {QStringLiteral("TOTALERATE"), int64_t(rate_.size())},
                {QStringLiteral("DATASCADENZA"), rata.DATASCADENZA},
                {QStringLiteral("CODICEINTERNO"), db::catalog::nextGeneratorValue(scrittura, generatore())},
                {QStringLiteral("CODICEPAGAMENTO"), interoONull(documento_.CODICEPAGAMENTO)},
                {QStringLiteral("TIPOPAGAMENTO"), interoONull(documento_.TIPOPAGAMENTO)},
                {QStringLiteral("IMPORTORATA"), rata.IMPORTORATA},
                {QStringLiteral("IMPORTODOCUMENTO"),
                 documento_.totaleDocumento == 0 ? db::nullValue() : db::ParamValue(documento_.totaleDocumento)},
                {QStringLiteral("CODICEBANCAAPPOGGIO"), interoONull(documento_.CODICEBANCA)},
                {QStringLiteral("DESCRIZIONEBANCA"), testoONull(documento_.DESCRIZIONEBANCA)},
                {QStringLiteral("CODICEBANCAABI"), testoONull(documento_.CODICEBANCAABI)},
                {QStringLiteral("CODICESPORTELLOCAB"), testoONull(documento_.CODICESPORTELLOCAB)},
                {QStringLiteral("NCONTOCORRENTE"), testoONull(documento_.NCONTOCORRENTE)},
                {QStringLiteral("NOTE"), testoONull(rata.NOTE)},
                {QStringLiteral("EMESSARICHIESTAPAGAMENTO"), int64_t{rata.EMESSARICHIESTAPAGAMENTO ? 1 : 0}},
                {QStringLiteral("PAGATO"), int64_t{rata.PAGATO}},
                {QStringLiteral("CODICENSBANCA"), interoONull(rata.CODICENSBANCA)},
                {QStringLiteral("CONTABILIZZATO"), int64_t{rata.CONTABILIZZATO ? 1 : 0}},
                {QStringLiteral("TIPODOC"), int64_t{soggetto.notaCredito ? 1 : 0}},
                {QStringLiteral("CIN"), testoONull(soggetto.CIN)},
                {QStringLiteral("CODICEIBAN"), testoONull(soggetto.CODICEIBAN)},
                {QStringLiteral("ID_CONTABILIZZATO"), interoONull(rata.ID_CONTABILIZZATO)},
                {QStringLiteral("CONTABILIZZATO_INS"), int64_t{rata.CONTABILIZZATO_INS ? 1 : 0}},
                {QStringLiteral("ID_CONTABILIZZATO_INS"), interoONull(rata.ID_CONTABILIZZATO_INS)},
                {QStringLiteral("CONTABILIZZATO_PAGINS"), int64_t{rata.CONTABILIZZATO_PAGINS ? 1 : 0}},
                {QStringLiteral("ID_CONTABILIZZATO_PAGINS"), interoONull(rata.ID_CONTABILIZZATO_PAGINS)},
                {QStringLiteral("CODICEPERSONAALTERNATIVO"), testoONull(soggetto.codicePersonaAlternativo)},
                {QStringLiteral("ID_GIRO_EFFETTO_A_BANCA"), interoONull(rata.ID_GIRO_EFFETTO_A_BANCA)},
            };
            for (const auto& [nome, valore] : valori)
                if (colonne.contains(nome))
                    inserisci.setParam(nome, valore);
            inserisci.execute();
        }
        scrittura.commit();
    } catch (const db::DbError& errore) {
        scrittura.rollback();
        throw ErroreOperazione(QStringLiteral("Errore interno durante il salvataggio delle scadenze:\r") + errore.message());
    }
}
