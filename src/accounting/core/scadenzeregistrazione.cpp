#include "accounting/core/scadenzeregistrazione.h"

#include "accounting/core/partitadoppia.h"
#include "common/letturacampi.h"
#include "duedates/core/datamodulescadpagf.h"

namespace scadenze_registrazione {

std::optional<QString> rifiuto(PartitaDoppia& partita, const RegistrazioneManuale& registrazione)
{
    const TestataRegistrazione& t = registrazione.testata;
    if (!leggiData(t.dataDocumento) || t.nDocumento.trimmed().isEmpty())
        return QStringLiteral("I riferimenti documento sono mancanti o incompleti");
    const TCausale causale = partita.causale(t.causale);
    if (causale.CODICE.isEmpty())
        return QStringLiteral("Causale \"") + t.causale + QStringLiteral("\" non valida");
    if (causale.tipoSoggetto == TipoSoggetto::Fornitore && t.soggetto.trimmed().isEmpty())
        return QStringLiteral("Attenzione: il codice fornitore è obbligatorio");
    if (causale.tipoSoggetto == TipoSoggetto::Nessuno)
        return QStringLiteral("La causale corrente non è configurata per distinguere se il soggetto coinvolto è un "
                              "cliente o un fornitore");
    return std::nullopt;
}

bool daProporre(PartitaDoppia& partita, TDataModuleScadPagF& scadenze, const RegistrazioneManuale& registrazione)
{
    const TestataRegistrazione& t = registrazione.testata;
    const TCausale causale = partita.causale(t.causale);
    if (causale.CODICE.isEmpty() || causale.tipoSoggetto == TipoSoggetto::Nessuno || t.soggetto.trimmed().isEmpty())
        return false;
    if (!leggiData(t.dataDocumento) || t.nDocumento.trimmed().isEmpty() || t.pagamento.trimmed().isEmpty() ||
        t.tipoRegistro.trimmed().isEmpty() || t.nRegistro.trimmed().isEmpty())
        return false;
    if (partita.tipoIvaRegistro(t.tipoRegistro).value_or(QString()) != QLatin1String("C"))
        return false;
    if (partita.haScadenze(registrazione))
        return false;
    TPagamento pagamento;
    return scadenze.DecodificaPagamento(t.pagamento.trimmed().toInt(), pagamento) && pagamento.NUMERORATE != 0;
}

TScadPagInfo documento(PartitaDoppia& partita, TDataModuleScadPagF& scadenze, const RegistrazioneManuale& registrazione)
{
    const TestataRegistrazione& t = registrazione.testata;
    const TCausale causale = partita.causale(t.causale);
    const bool cliente = causale.tipoSoggetto == TipoSoggetto::Cliente;
    TScadPagInfo info;
    info.tipo = cliente ? TScadPagInfo::Tipo::DocumentoCliente : TScadPagInfo::Tipo::DocumentoFornitore;
    info.DATADOCUMENTO = leggiData(t.dataDocumento).value_or(QDate());
    info.NUMERODOCUMENTO = t.nDocumento.trimmed();
    info.LINEADOCUMENTO = t.lineaDocumento == QLatin1String("NO LINEA") ? QString() : t.lineaDocumento;
    info.IDDOCUMENTO = 0;
    const RigaMovimento* primaIva = nullptr;
    for (const RigaMovimento& riga : registrazione.iva)
        if (!riga.vuota()) {
            primaIva = &riga;
            break;
        }
    const QString notaCredito = cliente ? QStringLiteral("D") : QStringLiteral("A");
    info.tipoDocumento = primaIva && primaIva->dareAvere == notaCredito ? QStringLiteral("NC") : QStringLiteral("FT");
    info.CODICEPERSONA = t.soggetto.trimmed();
    info.soggetto = cliente ? QStringLiteral("C") : QStringLiteral("F");
    info.CODICEPAGAMENTO = t.pagamento.trimmed().toInt();
    TPagamento pagamento;
    scadenze.DecodificaPagamento(info.CODICEPAGAMENTO, pagamento);
    info.TIPOPAGAMENTO = pagamento.TIPOPAGAMENTO;
    auto datiBanca = [&](const auto& soggetto) {
        if (pagamento.RICHIEDENCONTOCORRENTE) {
            info.CODICEBANCA = soggetto.CODICEBANCA;
            info.DESCRIZIONEBANCA = soggetto.DESCRIZIONEBANCA;
            info.CODICEBANCAABI = soggetto.CODICEBANCAABI;
            info.CODICESPORTELLOCAB = soggetto.CODICESPORTELLOCAB;
            info.NCONTOCORRENTE = soggetto.NCONTOCORRENTE;
        }
        info.nsBanca = soggetto.NSBANCA;
    };
    if (cliente) {
        TCliente soggetto;
        if (scadenze.DecodificaCliente(info.CODICEPERSONA, soggetto))
            datiBanca(soggetto);
    } else {
        TFornitore soggetto;
        if (scadenze.DecodificaFornitore(info.CODICEPERSONA, soggetto))
            datiBanca(soggetto);
    }
    const double importo = leggiDecimale(t.importo).value_or(0);
    info.totaleIva = importo - leggiDecimale(t.imponibile).value_or(0);
    info.totaleDocumento = importo;
    return info;
}

} // namespace scadenze_registrazione
