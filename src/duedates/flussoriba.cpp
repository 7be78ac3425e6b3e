#include "duedates/flussoriba.h"

#include <cmath>

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include "common/errors.h"
#include "common/win1252.h"
#include "db/dberror.h"
#include "db/query.h"
#include "db/transaction.h"
#include "session/tabxform.h"

namespace {

QString campo(const QString& valore, int larghezza)
{
    return valore.leftJustified(larghezza, u' ', true);
}

// Names and addresses on one line.
QString unaRiga(QString testo)
{
    return testo.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(u'\r', u' ').replace(u'\n', u' ');
}

QString data6(const QDate& data)
{
    return data.isValid() ? data.toString(QStringLiteral("ddMMyy")) : QStringLiteral("000000");
}

QString numero(qint64 valore, int cifre)
{
    return QStringLiteral("%1").arg(valore, cifre, 10, QChar(u'0'));
}

QString testo(const db::Field& f)
{
    return f.isNull() ? QString() : f.asString().trimmed();
}

// The CBI basic set: letters without accents, digits, blank and the usual
// punctuation; accented letters become their base letter.
QString caratteriBase(const QString& testo)
{
    QString risultato;
    risultato.reserve(testo.size());
    for (const QChar c : testo) {
        QChar base = c;
        if (c.unicode() > 0x7f) {
            const QString scomposto = QString(c).normalized(QString::NormalizationForm_D);
            base = scomposto.isEmpty() ? QChar(u' ') : scomposto.at(0);
        }
        const ushort u = base.unicode();
        const bool ammesso = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
            QStringLiteral(" .,-/'()&+:;").contains(base);
        risultato += ammesso && u < 0x80 ? base : QChar(u' ');
    }
    return risultato;
}

} // namespace

// Missing or unusable settings fall back instead of failing: empty head and tail codes leave the
// member's default, a CIN position outside 1 to 3 becomes 1 and a separator outside 0 to 3 becomes
// 0.
ImpostazioniRiba ImpostazioniRiba::leggi(TTabXForm& sessione)
{
    ImpostazioniRiba i;
    auto valore = [&](const char* nome) { return sessione.ValoreTabX(QString::fromLatin1(nome), false).trimmed(); };
    i.cartella = valore("PercorsoExportRIBA");
    if (!valore("RIBA_CodFissoTestaRiba").isEmpty())
        i.codiceTesta = valore("RIBA_CodFissoTestaRiba");
    if (!valore("RIBA_CodFissoCodaRiba").isEmpty())
        i.codiceCoda = valore("RIBA_CodFissoCodaRiba");
    i.codiceSia = valore("RIBA_CodiceSIACliente");
    i.nomeSupporto = valore("RIBA_NomeSupporto");
    bool ok = false;
    const int posizione = valore("RIBA_PosCinRecord14").toInt(&ok);
    i.posizioneCin = ok && posizione >= 1 && posizione <= 3 ? posizione : 1;
    const int separatore = valore("RIBA_SeparatoreDecimali").toInt(&ok);
    i.separatoreDecimali = ok && separatore >= 0 && separatore <= 3 ? separatore : 0;
    // Read without trimming, since a blank can be the chosen separator.
    i.separatoreSpecificato = sessione.ValoreTabX(QStringLiteral("RIBA_SeparatoreSpecificato"), false);
    i.provinciaIntendenza = valore("RIBA_ProvinciaIntendenza");
    i.numeroAutorizzazione = valore("RIBA_NumAutorizzIntendenza");
    i.dataConcessione = QDate::fromString(valore("RIBA_DataConcessIntendenza"), QStringLiteral("dd/MM/yyyy"));
    i.provinciaSeparata = valore("RIBA_ProvinciaSeparata") == QLatin1String("1");
    i.soloCaratteriBase = valore("RIBA_SoloCaratteriBase") == QLatin1String("1");
    return i;
}

CedenteRiba CedenteRiba::leggi(TTabXForm& sessione)
{
    auto valore = [&](const char* nome) { return unaRiga(sessione.ValoreTabX(QString::fromLatin1(nome), false)); };
    // The order follows the fields of CedenteRiba. The two tax codes are trimmed because componi
    // uses the second when the first is empty, and blanks would pass for a value.
    return {valore("FTE_RagSocCedente"), valore("FTE_IndirizzoCedente"), valore("FTE_CapCedente"), valore("FTE_CittaCedente"),
            valore("FTE_ProvinciaCedente"), valore("FTE_PICedente").trimmed(), valore("FTE_CFCedente").trimmed()};
}

FlussoRiba::FlussoRiba(ImpostazioniRiba impostazioni, CedenteRiba cedente, TBanca nsBanca, QDate data)
    : impostazioni_(std::move(impostazioni))
    , cedente_(std::move(cedente))
    , nsBanca_(std::move(nsBanca))
    , data_(data)
{
}

QString FlussoRiba::cinqueCifre(const QString& codice)
{
    return codice.trimmed().rightJustified(5, u' ', false).left(5).replace(u' ', u'0');
}

// Rounds to whole cents first, so that the binary form of the double cannot lose one, and drops
// the sign. For 1234.56 at width 13 the default is 0000001234,56 and mode 2 gives 0000000123456,
// the extra zero making up for the comma. Mode 3 keeps the width only with a separator of one
// character.
QString FlussoRiba::importo(double valore, int larghezza, const ImpostazioniRiba& impostazioni)
{
    const qint64 centesimi = std::llround(std::fabs(valore) * 100.0);
    const QString intero = numero(centesimi / 100, larghezza - 3);
    const QString decimali = numero(centesimi % 100, 2);
    QString testo = intero + u',' + decimali;
    switch (impostazioni.separatoreDecimali) {
    case 1: {
        const qsizetype punto = testo.indexOf(u'.');
        if (punto >= 0)
            testo[punto] = u',';
        break;
    }
    case 2:
        testo = u'0' + intero + decimali;
        break;
    case 3:
        testo = intero + impostazioni.separatoreSpecificato + decimali;
        break;
    default:
        break;
    }
    return testo;
}

QString FlussoRiba::testa(bool coda, int ricevute, double totale, int record) const
{
    const QString oggi = data6(data_);
    QString r = u' ' + campo(coda ? impostazioni_.codiceCoda : impostazioni_.codiceTesta, 2) + campo(impostazioni_.codiceSia, 5) +
        cinqueCifre(nsBanca_.CODICEBANCAABI) + oggi + campo(impostazioni_.nomeSupporto, 20) + oggi;
    if (!coda)
        return r + QString(68, u' ') + u'E' + QString(6, u' ');
    return r + numero(ricevute, 7) + importo(totale, 15, impostazioni_) + QStringLiteral("000000000000000") + numero(record, 7) +
        QStringLiteral("00000000") + QString(16, u' ') + u'E' + QString(6, u' ');
}

QStringList FlussoRiba::records(const std::vector<RicevutaRiba>& ricevute) const
{
    QStringList righe;
    righe << testa(false, 0, 0, 0);
    const QString oggi = data6(data_);
    const QString cin = nsBanca_.CODICECIN.trimmed();
    const bool conCin = impostazioni_.posizioneCin != 3 && !cin.isEmpty();
    double totale = 0;
    qint64 n = 0;
    for (const RicevutaRiba& r : ricevute) {
        const QString progressivo = numero(++n, 7);
        auto inizio = [&](const char* tipo) { return u' ' + QString::fromLatin1(tipo) + progressivo; };
        totale += r.importo;

        QString r14 = inizio("14") + oggi + QString(6, u' ') + data6(r.scadenza) + QStringLiteral("30000") +
            importo(r.importo, 13, impostazioni_) + u'-';
        if (conCin)
            r14 += cin.left(1);
        r14 += cinqueCifre(nsBanca_.CODICEBANCAABI) + cinqueCifre(nsBanca_.CODICESPORTELLOCAB) + campo(nsBanca_.NSNUMCONTOCORRENTE, 12) +
            cinqueCifre(r.abi) + cinqueCifre(r.cab) + campo(r.conto, conCin && impostazioni_.posizioneCin == 2 ? 11 : 12) +
            campo(impostazioni_.codiceSia, 5) + u'4' + campo(nsBanca_.NSNUMCONTOCORRENTE, 16) + QString(6, u' ');
        righe << r14.left(119) + u'E';

        const QString ragione = unaRiga(cedente_.ragioneSociale);
        righe << inizio("20") + campo(ragione.mid(0, 24), 24) + campo(ragione.mid(24, 24), 24) + campo(cedente_.indirizzo, 24) +
                campo(cedente_.cap + u' ' + cedente_.citta + u' ' + cedente_.provincia, 24) + QString(14, u' ');
        righe << inizio("30") + campo(unaRiga(r.ragioneSociale), 60) + campo(r.identificativoFiscale, 16) + QString(34, u' ');
        const QString localita = impostazioni_.provinciaSeparata ? campo(unaRiga(r.citta), 23) + campo(r.provincia, 2)
                                                                 : campo(unaRiga(r.citta) + u' ' + r.provincia, 25);
        righe << inizio("40") + campo(unaRiga(r.indirizzo), 30) + campo(r.cap, 5) + localita + campo(unaRiga(r.descrizioneBanca), 50);
        QString riferimento = QStringLiteral("FATTURA ") + r.numeroDocumento + QStringLiteral(" DEL ") +
            r.dataDocumento.toString(QStringLiteral("dd/MM/yyyy"));
        if (!r.note.isEmpty())
            riferimento += u' ' + unaRiga(r.note);
        righe << inizio("50") + campo(riferimento, 80) + QString(10, u' ') +
                campo(cedente_.partitaIva.isEmpty() ? cedente_.codiceFiscale : cedente_.partitaIva, 16) + QString(4, u' ');
        righe << inizio("51") + numero(n, 10) + campo(ragione, 20) + campo(impostazioni_.provinciaIntendenza, 15) +
                campo(impostazioni_.numeroAutorizzazione, 10).replace(u' ', u'0') + data6(impostazioni_.dataConcessione) +
                QString(49, u' ');
        righe << inizio("70") + QString(110, u' ');
    }
    righe << testa(true, static_cast<int>(ricevute.size()), totale, righe.size() + 1);
    return righe;
}

QByteArray FlussoRiba::contenuto(const QStringList& records, bool soloCaratteriBase)
{
    QByteArray file;
    file.reserve(records.size() * 122);
    int numeroRecord = 0;
    for (const QString& record : records) {
        ++numeroRecord;
        const QByteArray byte = win1252::encode(soloCaratteriBase ? caratteriBase(record) : record);
        if (byte.size() != 120)
            throw ErroreOperazione(QStringLiteral("Errore interno: il record %1 del flusso Ri.Ba. è di %2 caratteri invece di 120")
                                       .arg(numeroRecord)
                                       .arg(byte.size()));
        file += byte;
        file += "\r\n";
    }
    return file;
}

std::vector<RicevutaRiba> FlussoRiba::leggiRicevute(TTabXForm& sessione, int codiceSessione)
{
    const bool alternativo = sessione.ValoreTabX(QStringLiteral("AbilitaCodPersAlternativo"), false).trimmed() == QLatin1String("1");
    auto lettura = db::Transaction::startReadOnly(sessione.IBDatabase1());
    db::Query righe(*lettura, QStringLiteral("SELECT E.CODICEINTERNO, E.IMPORTORATA, E.DATASCADENZA, E.DATADOCUMENTO, E.NUMERODOCUMENTO, "
                                             "E.CODICEBANCAABI, E.CODICESPORTELLOCAB, E.NCONTOCORRENTE, E.DESCRIZIONEBANCA, E.NOTE, "
                                             "C.RAGSOC, C.INDIRIZZO, C.CAP, C.CITTA, C.PROVINCIA, C.PI, C.PIESTERA, C.CF FROM EDITASCA E "
                                             "LEFT JOIN CLIENTI C ON C.CODICE = ") +
                                  (alternativo ? QStringLiteral("COALESCE(E.CODICEPERSONAALTERNATIVO, E.CODICEPERSONA)")
                                               : QStringLiteral("E.CODICEPERSONA")) +
                                  QStringLiteral(" WHERE E.CODICESESSIONE = :S AND COALESCE(E.CODICEINTRAGGRUPP,0) <= 0 ORDER BY E.NRIGA"));
    righe.setParam(QStringLiteral("S"), int64_t(codiceSessione));
    righe.execute();
    std::vector<RicevutaRiba> ricevute;
    while (righe.next()) {
        RicevutaRiba r;
        r.chiave = righe.field(0).asInt();
        r.importo = righe.field(1).isNull() ? 0.0 : righe.field(1).asDouble();
        r.scadenza = righe.field(2).asDate();
        r.dataDocumento = righe.field(3).asDate();
        r.numeroDocumento = testo(righe.field(4));
        r.abi = testo(righe.field(5));
        r.cab = testo(righe.field(6));
        r.conto = testo(righe.field(7));
        r.descrizioneBanca = testo(righe.field(8));
        r.note = testo(righe.field(9));
        r.ragioneSociale = testo(righe.field(10));
        r.indirizzo = testo(righe.field(11));
        r.cap = testo(righe.field(12));
        r.citta = testo(righe.field(13));
        r.provincia = testo(righe.field(14));
        for (int i : {15, 16, 17}) {
            r.identificativoFiscale = testo(righe.field(i));
            if (!r.identificativoFiscale.isEmpty())
                break;
        }
        ricevute.push_back(std::move(r));
    }
    return ricevute;
}

ArrayOfInteger FlussoRiba::chiavi(const std::vector<RicevutaRiba>& ricevute)
{
    ArrayOfInteger risultato;
    risultato.reserve(ricevute.size());
    for (const RicevutaRiba& r : ricevute)
        risultato.push_back(r.chiave);
    return risultato;
}

// The set folder is used only if it exists, otherwise the archive's own folder. The name is the
// first two characters of the company name and the date, year first: Alfa on 5 March 2024 gives
// Al240305.TXT.
QString FlussoRiba::nomeFilePredefinito(TTabXForm& sessione, const ImpostazioniRiba& impostazioni, const QDate& data)
{
    QString cartella = impostazioni.cartella;
    if (cartella.isEmpty() || !QFileInfo(cartella).isDir())
        cartella = QFileInfo(sessione.GetV(QStringLiteral("Archivio"))).absolutePath();
    const QString ditta = sessione.ValoreTabX(QStringLiteral("FTE_RagSocCedente"), false).left(2);
    return QDir(cartella).filePath(ditta + data.toString(QStringLiteral("yyMMdd")) + QStringLiteral(".TXT"));
}

void FlussoRiba::scrivi(const QString& percorso, const QByteArray& contenuto)
{
    // written beside the target and renamed at the end: a failure leaves
    // no half file under the chosen name
    QSaveFile file(percorso);
    if (!file.open(QIODevice::WriteOnly))
        throw ErroreOperazione(QStringLiteral("Impossibile scrivere il file \"%1\": %2").arg(percorso, file.errorString()));
    if (file.write(contenuto) != contenuto.size() || !file.commit())
        throw ErroreOperazione(QStringLiteral("Impossibile scrivere il file \"%1\": %2").arg(percorso, file.errorString()));
}

// All keys are marked in one transaction, so a failure at the last one undoes the marks before it.
// An empty list commits without changing a row.
void FlussoRiba::segnaEmesse(TTabXForm& sessione, int codiceSessione, const ArrayOfInteger& chiavi)
{
    db::Transaction unita(sessione.IBDatabase1(), db::TransactionOptions::concurrencyNoWait());
    try {
        unita.start();
        db::Query segna(unita, QStringLiteral("UPDATE EDITASCA SET EMESSARICHIESTAPAGAMENTO = 1 WHERE CODICESESSIONE = :S AND "
                                              "CODICEINTERNO = :K"));
        for (int32_t chiave : chiavi) {
            segna.setParam(QStringLiteral("S"), int64_t(codiceSessione));
            segna.setParam(QStringLiteral("K"), int64_t(chiave));
            segna.execute();
        }
        unita.commit();
    } catch (const db::DbError& errore) {
        // If start() itself failed there is no transaction to roll back.
        if (unita.isActive())
            unita.rollback();
        throw ErroreOperazione(QStringLiteral("Errore interno durante il settaggio di \"emessa richiesta pagamento\":\r") + errore.message() +
                               QStringLiteral("\rIl file è stato scritto ma le scadenze NON sono state segnate come emesse."));
    }
}

