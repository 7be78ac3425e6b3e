#include "duedates/core/flussoriba.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include <fcntl.h>

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include "common/errors.h"
#include "common/formatoitaliano.h"
#include "common/traslitterazione.h"
#include "common/win1252.h"
#include "db/dberror.h"
#include "db/query.h"
#include "db/transaction.h"
#include "session/core/tabxform.h"

namespace {

QString campo(const QString& valore, int larghezza)
{
    return valore.leftJustified(larghezza, u' ', true);
}

QString caratteriBase(const QString& testo);

// The records as text, for the preview.
class RecordTesto {
public:
    void inizia() { testo_.clear(); testo_.reserve(128); }
    void campo(QStringView valore, int larghezza)
    {
        const qsizetype n = std::min<qsizetype>(valore.size(), larghezza);
        testo_.append(valore.left(n));
        spazi(static_cast<int>(larghezza - n));
    }
    void fisso(QStringView valore) { testo_.append(valore); }
    void spazi(int n) { testo_.append(QString(n, u' ')); }
    void tronca(int lunghezza) { testo_.truncate(lunghezza); }
    void termina() { righe_ << testo_; }
    QStringList& righe() { return righe_; }

private:
    QString testo_;
    QStringList righe_;
};

// The records as the file's bytes: Windows-1252, 120 bytes and CR LF each.
// With an outlet, the bytes of whole records are handed to it as they pass
// a block's size, so the file can be written while the receipts are read.
class RecordByte {
public:
    using Scarico = std::function<void(const char*, qsizetype)>;
    static constexpr qsizetype kBlocco = qsizetype(1) << 20;

    RecordByte(qsizetype record, bool soloCaratteriBase, ControlloTracciatoRiba* controllo, Scarico scarico = {})
        : soloCaratteriBase_(soloCaratteriBase)
        , controllo_(controllo)
        , scarico_(std::move(scarico))
    {
        byte_.resize(scarico_ ? kBlocco + 4096 : record * 122);
    }
    void inizia() { inizio_ = fine_; }
    void campo(QStringView valore, int larghezza)
    {
        const qsizetype n = std::min<qsizetype>(valore.size(), larghezza);
        char* p = posto(larghezza);
        const char16_t* c = valore.utf16();
        for (qsizetype i = 0; i < n; ++i)
            p[i] = c[i] < 0x80 && !soloCaratteriBase_ ? static_cast<char>(c[i]) : carattere(QChar(c[i]));
        std::memset(p + n, ' ', static_cast<size_t>(larghezza - n));
    }
    void fisso(QStringView valore) { campo(valore, static_cast<int>(valore.size())); }
    void spazi(int n) { std::memset(posto(n), ' ', static_cast<size_t>(n)); }
    void tronca(int lunghezza) { fine_ = inizio_ + lunghezza; }
    void termina()
    {
        ++record_;
        const qsizetype lunghezza = fine_ - inizio_;
        if (lunghezza != 120)
            throw ErroreOperazione(QStringLiteral("Errore interno: il record %1 del flusso Ri.Ba. è di %2 caratteri invece di 120")
                                       .arg(record_)
                                       .arg(lunghezza));
        if (controllo_)
            controllo_->record(byte_.constData() + inizio_, lunghezza);
        std::memcpy(posto(2), "\r\n", 2);
        if (scarico_ && fine_ >= kBlocco)
            scarica();
    }
    // Hands the rest to the outlet.
    void scarica()
    {
        if (fine_ > 0)
            scarico_(byte_.constData(), fine_);
        fine_ = 0;
    }
    QByteArray byte()
    {
        byte_.truncate(fine_);
        return std::move(byte_);
    }

private:
    char* posto(qsizetype n)
    {
        if (fine_ + n > byte_.size())
            byte_.resize(std::max(byte_.size() * 2, fine_ + n + 4096));
        char* p = byte_.data() + fine_;
        fine_ += n;
        return p;
    }
    char carattere(QChar c) const
    {
        if (soloCaratteriBase_)
            c = caratteriBase(QString(c)).at(0);
        if (c.unicode() < 0x80)
            return static_cast<char>(c.unicode());
        return win1252::encode(QString(c)).at(0);
    }

    bool soloCaratteriBase_;
    ControlloTracciatoRiba* controllo_;
    Scarico scarico_;
    QByteArray byte_;
    qsizetype fine_ = 0;
    qsizetype inizio_ = 0;
    qsizetype record_ = 0;
};

// Names and addresses on one line (the text itself when it has no breaks).
QString unaRiga(const QString& testo)
{
    if (!testo.contains(u'\r') && !testo.contains(u'\n'))
        return testo;
    QString riga = testo;
    return riga.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(u'\r', u' ').replace(u'\n', u' ');
}

QString data6(const QDate& data)
{
    if (!data.isValid())
        return QStringLiteral("000000");
    const int valori[] = {data.day(), data.month(), data.year() % 100};
    QString testo(6, u'0');
    for (int i = 0; i < 3; ++i) {
        testo[2 * i] = QChar(u'0' + static_cast<char16_t>(valori[i] / 10));
        testo[2 * i + 1] = QChar(u'0' + static_cast<char16_t>(valori[i] % 10));
    }
    return testo;
}

QString numero(qint64 valore, int cifre)
{
    QString testo(cifre, u'0');
    for (int i = cifre - 1; i >= 0 && valore > 0; --i) {
        testo[i] = QChar(u'0' + static_cast<char16_t>(valore % 10));
        valore /= 10;
    }
    return testo;
}

// The CBI basic set: letters without accents, digits, blank and the usual
// punctuation; accented letters become their base letter.
QString caratteriBase(const QString& testo)
{
    return traslitterazione::caratteriAmmessi(testo, u" .,-/'()&+:;");
}

} // namespace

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
    return {valore("FTE_RagSocCedente"), valore("FTE_IndirizzoCedente"), valore("FTE_CapCedente"), valore("FTE_CittaCedente"),
            valore("FTE_ProvinciaCedente"), valore("FTE_PICedente").trimmed(), valore("FTE_CFCedente").trimmed()};
}

FlussoRiba::FlussoRiba(ImpostazioniRiba impostazioni, CedenteRiba cedente, TBanca nsBanca, QDate data, QTime ora)
    : impostazioni_(std::move(impostazioni))
    , cedente_(std::move(cedente))
    , nsBanca_(std::move(nsBanca))
    , data_(data)
    , sia_(impostazioni_.codiceSia.isEmpty() ? nsBanca_.CODICESIA.trimmed() : impostazioni_.codiceSia)
    , nomeSupporto_(impostazioni_.nomeSupporto)
{
    if (nomeSupporto_.isEmpty())
        nomeSupporto_ = sia_ + data6(data_) + ora.toString(QStringLiteral("HHmmss"));
}

const std::vector<std::pair<QString, QString>>& ImpostazioniRiba::perNuovoArchivio()
{
    static const std::vector<std::pair<QString, QString>> impostazioni = {
        {QStringLiteral("RIBA_SeparatoreDecimali"), QStringLiteral("2")},
        {QStringLiteral("RIBA_PosCinRecord14"), QStringLiteral("3")},
        {QStringLiteral("RIBA_SoloCaratteriBase"), QStringLiteral("1")},
    };
    return impostazioni;
}

bool ImpostazioniRiba::cinNelRecord14(const TBanca& banca) const
{
    return posizioneCin != 3 && !banca.CODICECIN.trimmed().isEmpty();
}

QStringList ImpostazioniRiba::avvisiTracciato(const TBanca& banca) const
{
    QStringList avvisi;
    if (!importiInCentesimi())
        avvisi << QStringLiteral("Impostazione RIBA_SeparatoreDecimali = %1: gli importi del record 14 (posizioni 34-46) e del "
                                 "record di coda (posizioni 53-67) sono scritti con un separatore, non in centesimi come vuole il "
                                 "tracciato standard (valore 2)")
                      .arg(separatoreDecimali);
    if (cinNelRecord14(banca))
        avvisi << QStringLiteral("Impostazione RIBA_PosCinRecord14 = %1: il CIN della ns. banca è scritto dopo il segno del record 14 "
                                 "e i campi dalla posizione 48 (ABI, CAB e conto della banca assuntrice, banca domiciliataria, "
                                 "codice SIA) scorrono di un carattere (valore 3: nessun CIN)")
                      .arg(posizioneCin);
    if (codiceSia.isEmpty() && banca.CODICESIA.trimmed().isEmpty())
        avvisi << QStringLiteral("Codice SIA mancante (impostazione RIBA_CodiceSIACliente e codice SIA della ns. banca): il mittente "
                                 "dei record di testa e di coda (posizioni 4-8) e il codice SIA del record 14 (posizioni 92-96) "
                                 "restano vuoti");
    if (codiceTesta != QLatin1String("IB") || codiceCoda != QLatin1String("EF"))
        avvisi << QStringLiteral("Impostazioni RIBA_CodFissoTestaRiba = %1 e RIBA_CodFissoCodaRiba = %2: il tracciato standard "
                                 "apre il flusso con \"IB\" e lo chiude con \"EF\"")
                      .arg(codiceTesta, codiceCoda);
    if (!soloCaratteriBase)
        avvisi << QStringLiteral("Impostazione RIBA_SoloCaratteriBase = 0: lettere accentate e caratteri fuori dall'insieme di base "
                                 "del tracciato restano nelle descrizioni (record 20-51) invece della lettera di base (valore 1)");
    return avvisi;
}

ControlloTracciatoRiba FlussoRiba::controllo() const
{
    return ControlloTracciatoRiba(impostazioni_.codiceTesta.toLatin1(), impostazioni_.codiceCoda.toLatin1(),
                                  impostazioni_.importiInCentesimi(), impostazioni_.cinNelRecord14(nsBanca_));
}

void FlussoRiba::verifica(const ControlloTracciatoRiba& controllo)
{
    const QStringList difetti = controllo.difetti();
    if (!difetti.isEmpty())
        throw ErroreOperazione(QStringLiteral("Il flusso Ri.Ba. non rispetta il tracciato standard CBI: nessun file scritto.\r") +
                               difetti.join(u'\r'));
}

QString FlussoRiba::cinqueCifre(const QString& codice)
{
    if (codice.size() == 5 && !codice.contains(u' '))
        return codice;
    return codice.trimmed().rightJustified(5, u' ', false).left(5).replace(u' ', u'0');
}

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

template <typename Uscita>
void FlussoRiba::testa(Uscita& u, bool coda, qint64 ricevute, double totale, qint64 record) const
{
    const QString oggi = data6(data_);
    u.inizia();
    u.spazi(1);
    u.campo(coda ? impostazioni_.codiceCoda : impostazioni_.codiceTesta, 2);
    u.campo(sia_, 5);
    u.fisso(cinqueCifre(nsBanca_.CODICEBANCAABI));
    u.fisso(oggi);
    u.campo(nomeSupporto_, 20);
    u.fisso(oggi);
    if (!coda) {
        u.spazi(68);
    } else {
        u.fisso(numero(ricevute, 7));
        u.fisso(importo(totale, 15, impostazioni_));
        u.fisso(u"000000000000000");
        u.fisso(numero(record, 7));
        u.fisso(u"00000000");
        u.spazi(16);
    }
    u.fisso(u"E");
    u.spazi(6);
    u.termina();
}

template <typename Sorgente, typename Uscita>
void FlussoRiba::componi(Sorgente&& prossima, Uscita& u) const
{
    testa(u, false, 0, 0, 0);
    const QString oggi = data6(data_);
    const QString cin = nsBanca_.CODICECIN.trimmed();
    const bool conCin = impostazioni_.cinNelRecord14(nsBanca_);
    const QString ragione = unaRiga(cedente_.ragioneSociale);
    const QString abiNs = cinqueCifre(nsBanca_.CODICEBANCAABI);
    const QString cabNs = cinqueCifre(nsBanca_.CODICESPORTELLOCAB);
    const QString cedenteIva = cedente_.partitaIva.isEmpty() ? cedente_.codiceFiscale : cedente_.partitaIva;
    const QString localitaCedente = cedente_.cap + u' ' + cedente_.citta + u' ' + cedente_.provincia;
    QString autorizzazione = campo(impostazioni_.numeroAutorizzazione, 10);
    autorizzazione.replace(u' ', u'0');
    const QString concessione = data6(impostazioni_.dataConcessione);
    const int larghezzaConto = conCin && impostazioni_.posizioneCin == 2 ? 11 : 12;
    double totale = 0;
    qint64 n = 0;
    while (const RicevutaRiba* ricevuta = prossima()) {
        const RicevutaRiba& r = *ricevuta;
        ++n;
        const QString progressivo = numero(n, 7);
        auto inizio = [&](QStringView tipo) {
            u.inizia();
            u.spazi(1);
            u.fisso(tipo);
            u.fisso(progressivo);
        };
        totale += r.importo;

        inizio(u"14");
        u.fisso(oggi);
        u.spazi(6);
        u.fisso(data6(r.scadenza));
        u.fisso(u"30000");
        u.fisso(importo(r.importo, 13, impostazioni_));
        u.fisso(u"-");
        if (conCin)
            u.fisso(QStringView(cin).left(1));
        u.fisso(abiNs);
        u.fisso(cabNs);
        u.campo(nsBanca_.NSNUMCONTOCORRENTE, 12);
        u.fisso(cinqueCifre(r.abi));
        u.fisso(cinqueCifre(r.cab));
        u.campo(r.conto, larghezzaConto);
        u.campo(sia_, 5);
        u.fisso(u"4");
        u.campo(nsBanca_.NSNUMCONTOCORRENTE, 16);
        u.spazi(6);
        u.tronca(119);
        u.fisso(u"E");
        u.termina();

        inizio(u"20");
        u.campo(QStringView(ragione).mid(0, std::min<qsizetype>(24, ragione.size())), 24);
        u.campo(ragione.size() > 24 ? QStringView(ragione).mid(24) : QStringView(), 24);
        u.campo(cedente_.indirizzo, 24);
        u.campo(localitaCedente, 24);
        u.spazi(14);
        u.termina();

        inizio(u"30");
        u.campo(unaRiga(r.ragioneSociale), 60);
        u.campo(r.identificativoFiscale, 16);
        u.spazi(34);
        u.termina();

        inizio(u"40");
        u.campo(unaRiga(r.indirizzo), 30);
        u.campo(r.cap, 5);
        if (impostazioni_.provinciaSeparata) {
            u.campo(unaRiga(r.citta), 23);
            u.campo(r.provincia, 2);
        } else {
            u.campo(unaRiga(r.citta) + u' ' + r.provincia, 25);
        }
        u.campo(unaRiga(r.descrizioneBanca), 50);
        u.termina();

        QString riferimento = QStringLiteral("FATTURA ") + r.numeroDocumento + QStringLiteral(" DEL ") + formato_italiano::data(r.dataDocumento);
        if (!r.note.isEmpty())
            riferimento += u' ' + unaRiga(r.note);
        inizio(u"50");
        u.campo(riferimento, 80);
        u.spazi(10);
        u.campo(cedenteIva, 16);
        u.spazi(4);
        u.termina();

        inizio(u"51");
        u.fisso(numero(n, 10));
        u.campo(ragione, 20);
        u.campo(impostazioni_.provinciaIntendenza, 15);
        u.fisso(autorizzazione);
        u.fisso(concessione);
        u.spazi(49);
        u.termina();

        inizio(u"70");
        u.spazi(110);
        u.termina();
    }
    testa(u, true, n, totale, n * 7 + 2);
}

namespace {

// The receipts of a list, one at a time.
auto dalVettore(const std::vector<RicevutaRiba>& ricevute)
{
    return [&ricevute, i = size_t(0)]() mutable { return i < ricevute.size() ? &ricevute[i++] : nullptr; };
}

} // namespace

QStringList FlussoRiba::records(const std::vector<RicevutaRiba>& ricevute) const
{
    RecordTesto uscita;
    componi(dalVettore(ricevute), uscita);
    return uscita.righe();
}

QByteArray FlussoRiba::file(const std::vector<RicevutaRiba>& ricevute) const
{
    ControlloTracciatoRiba tracciato = controllo();
    RecordByte uscita(static_cast<qsizetype>(ricevute.size()) * 7 + 2, impostazioni_.soloCaratteriBase, &tracciato);
    componi(dalVettore(ricevute), uscita);
    verifica(tracciato);
    return uscita.byte();
}

ArrayOfInteger FlussoRiba::esporta(LetturaRicevute& lettura, const QString& percorso) const
{
    // written beside the target and renamed at the end; each block is sent
    // to the disk as soon as it is written, so that the final flush finds
    // little left to do
    QSaveFile file(percorso);
    if (!file.open(QIODevice::WriteOnly))
        throw ErroreOperazione(QStringLiteral("Impossibile scrivere il file \"%1\": %2").arg(percorso, file.errorString()));
    qint64 scritti = 0;
    ControlloTracciatoRiba tracciato = controllo();
    RecordByte uscita(0, impostazioni_.soloCaratteriBase, &tracciato, [&](const char* byte, qsizetype n) {
        if (file.write(byte, n) != n || !file.flush())
            throw ErroreOperazione(QStringLiteral("Impossibile scrivere il file \"%1\": %2").arg(percorso, file.errorString()));
        ::sync_file_range(file.handle(), scritti, n, SYNC_FILE_RANGE_WRITE);
        scritti += n;
    });
    ArrayOfInteger chiavi;
    componi(
        [&]() {
            const RicevutaRiba* r = lettura.prossima();
            if (r)
                chiavi.push_back(r->chiave);
            return r;
        },
        uscita);
    uscita.scarica();
    verifica(tracciato);
    if (!file.commit())
        throw ErroreOperazione(QStringLiteral("Impossibile scrivere il file \"%1\": %2").arg(percorso, file.errorString()));
    return chiavi;
}

QByteArray FlussoRiba::contenuto(const QStringList& records, bool soloCaratteriBase)
{
    QByteArray file;
    file.reserve(records.size() * 122);
    int numeroRecord = 0;
    for (const QString& record : records) {
        ++numeroRecord;
        const QString& testo = soloCaratteriBase ? caratteriBase(record) : record;
        const bool ascii = std::all_of(testo.begin(), testo.end(), [](QChar c) { return c.unicode() < 0x80; });
        const QByteArray byte = ascii ? testo.toLatin1() : win1252::encode(testo);
        if (byte.size() != 120)
            throw ErroreOperazione(QStringLiteral("Errore interno: il record %1 del flusso Ri.Ba. è di %2 caratteri invece di 120")
                                       .arg(numeroRecord)
                                       .arg(byte.size()));
        file += byte;
        file += "\r\n";
    }
    return file;
}

namespace {

// The rows of a session that are receipts: not merged into a group.
const QLatin1String kRigheRicevute(" WHERE E.CODICESESSIONE = :S AND COALESCE(E.CODICEINTRAGGRUPP,0) <= 0 ORDER BY E.NRIGA");

} // namespace

LetturaRicevute::LetturaRicevute(TTabXForm& sessione, int codiceSessione)
    : lettura_(db::Transaction::startReadOnly(sessione.IBDatabase1()))
{
    const bool alternativo = sessione.ValoreTabX(QStringLiteral("AbilitaCodPersAlternativo"), false).trimmed() == QLatin1String("1");
    righe_ = std::make_unique<db::Query>(
        *lettura_, QStringLiteral("SELECT E.CODICEINTERNO, E.IMPORTORATA, E.DATASCADENZA, E.DATADOCUMENTO, E.NUMERODOCUMENTO, "
                                  "E.CODICEBANCAABI, E.CODICESPORTELLOCAB, E.NCONTOCORRENTE, E.DESCRIZIONEBANCA, E.NOTE, "
                                  "C.RAGSOC, C.INDIRIZZO, C.CAP, C.CITTA, C.PROVINCIA, C.PI, C.PIESTERA, C.CF FROM EDITASCA E "
                                  "LEFT JOIN CLIENTI C ON C.CODICE = ") +
            (alternativo ? QStringLiteral("COALESCE(E.CODICEPERSONAALTERNATIVO, E.CODICEPERSONA)") : QStringLiteral("E.CODICEPERSONA")) +
            kRigheRicevute);
    righe_->setParam(QStringLiteral("S"), int64_t(codiceSessione));
    righe_->execute();
}

LetturaRicevute::~LetturaRicevute() = default;

const RicevutaRiba* LetturaRicevute::prossima()
{
    db::Query& q = *righe_;
    if (!q.next())
        return nullptr;
    RicevutaRiba& r = corrente_;
    r.chiave = q.field(0).asInt();
    r.importo = q.field(1).isNull() ? 0.0 : q.field(1).asDouble();
    r.scadenza = q.field(2).asDate();
    r.dataDocumento = q.field(3).asDate();
    r.numeroDocumento = q.field(4).asTrimmedString();
    r.abi = q.field(5).asTrimmedString();
    r.cab = q.field(6).asTrimmedString();
    r.conto = q.field(7).asTrimmedString();
    r.descrizioneBanca = q.field(8).asTrimmedString();
    r.note = q.field(9).asTrimmedString();
    r.ragioneSociale = q.field(10).asTrimmedString();
    r.indirizzo = q.field(11).asTrimmedString();
    r.cap = q.field(12).asTrimmedString();
    r.citta = q.field(13).asTrimmedString();
    r.provincia = q.field(14).asTrimmedString();
    r.identificativoFiscale.clear();
    for (int i : {15, 16, 17}) {
        r.identificativoFiscale = q.field(i).asTrimmedString();
        if (!r.identificativoFiscale.isEmpty())
            break;
    }
    return &r;
}

ArrayOfInteger LetturaRicevute::chiavi(TTabXForm& sessione, int codiceSessione)
{
    auto lettura = db::Transaction::startReadOnly(sessione.IBDatabase1());
    db::Query righe(*lettura, QStringLiteral("SELECT E.CODICEINTERNO FROM EDITASCA E") + kRigheRicevute);
    righe.setParam(QStringLiteral("S"), int64_t(codiceSessione));
    righe.execute();
    ArrayOfInteger risultato;
    while (righe.next())
        risultato.push_back(righe.field(0).asInt());
    return risultato;
}

std::vector<RicevutaRiba> FlussoRiba::leggiRicevute(TTabXForm& sessione, int codiceSessione)
{
    LetturaRicevute lettura(sessione, codiceSessione);
    std::vector<RicevutaRiba> ricevute;
    while (const RicevutaRiba* r = lettura.prossima())
        ricevute.push_back(*r);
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
        if (unita.isActive())
            unita.rollback();
        throw ErroreOperazione(QStringLiteral("Errore interno durante il settaggio di \"emessa richiesta pagamento\":\r") + errore.message() +
                               QStringLiteral("\rIl file è stato scritto ma le scadenze NON sono state segnate come emesse."));
    }
}

