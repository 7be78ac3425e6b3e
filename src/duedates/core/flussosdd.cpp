#include "duedates/core/flussosdd.h"

#include <fcntl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include <QSaveFile>


#include "common/checkdigits.h"
#include "common/errors.h"
#include "common/formatoitaliano.h"
#include "common/traslitterazione.h"
#include "db/dberror.h"
#include "db/query.h"
#include "db/transaction.h"
#include "db/transactionoptions.h"
#include "duedates/core/flussoriba.h"
#include "session/core/ibancheck.h"
#include "session/core/tabxform.h"

namespace sdd {

namespace {

bool alfanumerico(const QString& testo)
{
    return std::all_of(testo.begin(), testo.end(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z');
    });
}

// Amounts in cents, so that the control sums add up exactly.
int64_t centesimi(double importo)
{
    return std::llround(importo * 100.0);
}

QDate pasqua(int anno)
{
    // the Gregorian computus
    const int a = anno % 19, b = anno / 100, c = anno % 100, d = b / 4, e = b % 4;
    const int f = (b + 8) / 25, g = (b - f + 1) / 3, h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4, k = c % 4, l = (32 + 2 * e + 2 * i - h - k) % 7, m = (a + 11 * h + 22 * l) / 451;
    const int mese = (h + l - 7 * m + 114) / 31, giorno = (h + l - 7 * m + 114) % 31 + 1;
    return QDate(anno, mese, giorno);
}

// The days the inter-bank settlement system is open.
bool giornoTarget(const QDate& giorno)
{
    if (giorno.dayOfWeek() >= 6)
        return false;
    const int m = giorno.month(), d = giorno.day();
    if ((m == 1 && d == 1) || (m == 5 && d == 1) || (m == 12 && (d == 25 || d == 26)))
        return false;
    const QDate p = pasqua(giorno.year());
    return giorno != p.addDays(-2) && giorno != p.addDays(1);
}

TSegnalazioniScad segnalazione(const Addebito& a, const QString& messaggio)
{
    TSegnalazioniScad s;
    s.dataDocumento = a.dataDocumento;
    s.numeroDocumento = a.numeroDocumento;
    s.codiceCliente = a.codiceCliente;
    s.numeroRata = a.numeroRata;
    s.messaggio = messaggio;
    s.bloccante = true;
    return s;
}

std::optional<QString> rifiutoIban(const QString& iban)
{
    if (iban.trimmed().isEmpty())
        return QStringLiteral("IBAN mancante");
    const IbanWindowCheck verifica = VerificaIBANFinestra(iban);
    if (verifica.outcome != IbanWindowCheck::Outcome::Valid)
        return QStringLiteral("IBAN %1 non valido").arg(iban.trimmed());
    return std::nullopt;
}

} // namespace

bool modalitaAddebitoDiretto(const QString& modalita)
{
    return modalita == QLatin1String("MP19") || modalita == QLatin1String("MP20") || modalita == QLatin1String("MP21");
}

namespace {

const QLatin1String kRigheAddebiti(" WHERE E.CODICESESSIONE = :S AND COALESCE(E.CODICEINTRAGGRUPP,0) <= 0 ORDER BY E.NRIGA");

} // namespace

namespace identificativo_creditore {

std::optional<QString> rifiuto(const QString& testo)
{
    const QString id = QString(testo).remove(u' ').toUpper();
    if (id.isEmpty())
        return QStringLiteral("Identificativo creditore SEPA mancante");
    if (id.size() < 8 || id.size() > 35 || !alfanumerico(id) || !id.at(0).isLetter() || !id.at(1).isLetter() ||
        !id.at(2).isDigit() || !id.at(3).isDigit())
        return QStringLiteral("Identificativo creditore SEPA \"%1\" non valido: paese, due cifre di controllo, codice attività e "
                              "identificativo nazionale")
            .arg(testo.trimmed().left(40));
    if (componi(id.left(2), id.mid(4, 3), id.mid(7)) != id)
        return QStringLiteral("Identificativo creditore SEPA \"%1\": cifre di controllo errate").arg(id);
    return std::nullopt;
}

QString componi(const QString& paese, const QString& codiceAttivita, const QString& nazionale)
{
    // the check digits cover the national identifier and the country, not
    // the business code: the IBAN rule over that text
    return paese.toUpper() + checkdigits::iban(paese, nazionale.toUpper()) + codiceAttivita.toUpper() + nazionale.toUpper();
}

} // namespace identificativo_creditore

std::vector<Addebito> leggiAddebiti(TTabXForm& sessione, int codiceSessione)
{
    auto lettura = db::Transaction::startReadOnly(sessione.IBDatabase1());
    db::Query q(*lettura, QStringLiteral("SELECT E.CODICEINTERNO, E.IMPORTORATA, E.DATASCADENZA, E.DATADOCUMENTO, E.NUMERODOCUMENTO, "
                                         "E.NUMERORATA, E.CODICEPERSONA, C.RAGSOC, C.CODICEIBAN, C.SDD_MANDATO, C.SDD_DATAFIRMA, "
                                         "C.SDD_SCHEMA, C.SDD_TIPOMANDATO, C.SDD_PRIMOINCASSO, C.SDD_REVOCATO, C.PI, S.PAGATO, "
                                         "S.CONTABILIZZATO, P.MODALITAPAGAMENTO FROM EDITASCA E LEFT JOIN CLIENTI C ON C.CODICE = "
                                         "E.CODICEPERSONA LEFT JOIN SCADCLI S ON S.CODICEINTERNO = E.CODICEINTERNO LEFT JOIN "
                                         "PAGAMENT P ON P.CODICE = E.CODICEPAGAMENTO") +
                               kRigheAddebiti);
    q.setParam(QStringLiteral("S"), int64_t(codiceSessione));
    q.execute();
    std::vector<Addebito> addebiti;
    std::set<QString> primiNelFile;
    while (q.next()) {
        Addebito a;
        a.chiave = q.field(0).asInt();
        a.importo = q.field(1).isNull() ? 0.0 : q.field(1).asDouble();
        a.scadenza = q.field(2).asDate();
        a.dataDocumento = q.field(3).asDate();
        a.numeroDocumento = q.field(4).asTrimmedString();
        a.numeroRata = q.field(5).asInt();
        a.codiceCliente = q.field(6).asTrimmedString();
        a.ragioneSociale = q.field(7).asTrimmedString();
        a.iban = q.field(8).asTrimmedString().remove(u' ').toUpper();
        a.mandato = q.field(9).asTrimmedString();
        a.dataFirma = q.field(10).isNull() ? QDate() : q.field(10).asDate();
        a.schema = q.field(11).asTrimmedString().toUpper();
        const bool unaTantum = q.field(12).asTrimmedString().toUpper() == QLatin1String("U");
        const bool giaIncassato = q.field(13).asInt() == 1;
        // one first collection per mandate: the others of the file follow it
        const bool primo = !giaIncassato && primiNelFile.insert(a.codiceCliente).second;
        a.sequenza = unaTantum ? QStringLiteral("OOFF") : primo ? QStringLiteral("FRST") : QStringLiteral("RCUR");
        a.revocato = q.field(14).asInt() == 1 || (unaTantum && giaIncassato);
        a.consumatore = q.field(15).asTrimmedString().isEmpty();
        a.incassata = q.field(16).asInt() == 1 || q.field(16).asInt() == 3 || q.field(17).asInt() == 1;
        a.addebitoDiretto = modalitaAddebitoDiretto(q.field(18).asTrimmedString());
        addebiti.push_back(std::move(a));
    }
    return addebiti;
}

ArrayOfInteger chiavi(const std::vector<Addebito>& addebiti)
{
    ArrayOfInteger risultato;
    risultato.reserve(addebiti.size());
    for (const Addebito& a : addebiti)
        risultato.push_back(a.chiave);
    return risultato;
}

FlussoSdd flussoDellaSessione(TTabXForm& sessione, const TBanca& nsBanca, const QDate& dataAddebito, const QDateTime& creazione)
{
    Creditore creditore;
    creditore.nome = CedenteRiba::leggi(sessione).ragioneSociale;
    creditore.identificativo = sessione.ValoreTabX(QLatin1String(kChiaveIdentificativo), false).trimmed();
    auto lettura = db::Transaction::startReadOnly(sessione.IBDatabase1());
    creditore.iban = db::Query::selectValue(*lettura, QStringLiteral("SELECT CODICEIBAN FROM BANCHE WHERE CODICE = :C"),
                                            {{QStringLiteral("C"), int64_t(nsBanca.CODICE)}})
                         .toString()
                         .trimmed();
    return FlussoSdd(creditore, dataAddebito, creazione);
}

FlussoSdd::FlussoSdd(Creditore creditore, QDate dataAddebito, QDateTime creazione)
    : creditore_(std::move(creditore))
    , dataAddebito_(dataAddebito)
    , creazione_(std::move(creazione))
{
}

QDate FlussoSdd::primaDataAddebito(const QDate& oggi)
{
    QDate giorno = oggi.addDays(1);
    while (!giornoTarget(giorno))
        giorno = giorno.addDays(1);
    return giorno;
}

ArrayOfSegnalazioniScad FlussoSdd::controlla(const std::vector<Addebito>& addebiti, const QDate& oggi) const
{
    ArrayOfSegnalazioniScad trovate;
    auto delFile = [&](const QString& messaggio) {
        TSegnalazioniScad s;
        s.messaggio = messaggio;
        s.bloccante = true;
        trovate.push_back(s);
    };
    if (const std::optional<QString> r = identificativo_creditore::rifiuto(creditore_.identificativo))
        delFile(*r + QStringLiteral(" (impostazione ") + QLatin1String(kChiaveIdentificativo) + u')');
    if (const std::optional<QString> r = rifiutoIban(creditore_.iban))
        delFile(QStringLiteral("Ns. banca: ") + *r);
    const QDate minima = primaDataAddebito(oggi);
    if (!dataAddebito_.isValid() || dataAddebito_ < minima)
        delFile(QStringLiteral("Data di addebito %1 anteriore alla prima ammessa dallo schema (%2)")
                    .arg(formato_italiano::data(dataAddebito_), formato_italiano::data(minima)));
    else if (!giornoTarget(dataAddebito_))
        delFile(QStringLiteral("Data di addebito %1 non lavorativa per il sistema di regolamento").arg(formato_italiano::data(dataAddebito_)));
    for (const Addebito& a : addebiti) {
        auto blocca = [&](const QString& m) { trovate.push_back(segnalazione(a, m)); };
        if (const std::optional<QString> r = rifiutoIban(a.iban))
            blocca(*r);
        if (a.mandato.isEmpty())
            blocca(QStringLiteral("Mandato SDD mancante"));
        else if (a.mandato.size() > 35)
            blocca(QStringLiteral("Identificativo del mandato oltre 35 caratteri"));
        if (!a.mandato.isEmpty() && !a.dataFirma.isValid())
            blocca(QStringLiteral("Data di firma del mandato mancante"));
        if (a.dataFirma.isValid() && a.dataFirma > dataAddebito_)
            blocca(QStringLiteral("Mandato firmato dopo la data di addebito"));
        if (a.schema != QLatin1String("CORE") && a.schema != QLatin1String("B2B"))
            blocca(QStringLiteral("Schema del mandato mancante (CORE o B2B)"));
        else if (a.schema == QLatin1String("B2B") && a.consumatore)
            blocca(QStringLiteral("Mandato B2B di un consumatore (cliente senza partita IVA)"));
        if (a.revocato)
            blocca(QStringLiteral("Mandato revocato o già utilizzato"));
        if (centesimi(a.importo) <= 0)
            blocca(QStringLiteral("Importo %1 non addebitabile").arg(formato_italiano::importo(a.importo, 2)));
        if (a.incassata)
            blocca(QStringLiteral("Scadenza già incassata"));
        if (!a.addebitoDiretto)
            blocca(QStringLiteral("Pagamento non di tipo addebito diretto SEPA (MP19, MP20, MP21)"));
    }
    return trovate;
}

namespace {

// Whether a text is in the SEPA set as it stands: letters, digits, the
// set's signs and single blanks inside, no longer than `lunghezza`.
template <typename Carattere>
bool giaNelSetSepa(const Carattere* testo, qsizetype quanti, qsizetype lunghezza)
{
    if (quanti > lunghezza || (quanti > 0 && (testo[0] == ' ' || testo[quanti - 1] == ' ')))
        return false;
    Carattere precedente = 0;
    for (qsizetype i = 0; i < quanti; ++i) {
        const Carattere u = testo[i];
        switch (u) {
        case '/': case '-': case '?': case ':': case '(': case ')': case '.': case ',': case '\'': case '+':
            break;
        case ' ':
            if (precedente == ' ')
                return false;
            break;
        default:
            if (!((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9')))
                return false;
        }
        precedente = u;
    }
    return true;
}

} // namespace

QString FlussoSdd::caratteriSepa(const QString& testo, int lunghezza)
{
    // most texts are in the set already: kept as they are
    if (giaNelSetSepa(reinterpret_cast<const char16_t*>(testo.utf16()), testo.size(), lunghezza))
        return testo;
    return traslitterazione::caratteriAmmessi(testo, u"/-?:().,'+ ").simplified().left(lunghezza).trimmed();
}

namespace {

// The message's XML, element by element, indented two blanks a level,
// handed to `scarica` a block at a time. Texts are escaped; those of the
// SEPA set need nothing but the apostrophe kept as it is.
class ScritturaXml {
public:
    using Scarico = std::function<void(const QByteArray&)>;
    explicit ScritturaXml(Scarico scarica)
        : scarica_(std::move(scarica))
    {
        uscita_.reserve(kBlocco + 4096);
        aggiungi("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    }
    // What is left, to the outlet.
    void fine()
    {
        scarica_(QByteArray(uscita_.data(), static_cast<qsizetype>(uscita_.size())));
        uscita_.clear();
    }
    void apri(std::string_view nome, std::string_view attributi = {})
    {
        rientro();
        uscita_ += '<';
        aggiungi(nome);
        aggiungi(attributi);
        aggiungi(">\n");
        pila_.push_back(nome);
    }
    void chiudi()
    {
        const std::string_view nome = pila_.back();
        pila_.pop_back();
        rientro();
        aggiungi("</");
        aggiungi(nome);
        aggiungi(">\n");
        if (uscita_.size() >= kBlocco)
            fine();
    }
    // An element of a text of the data: escaped, in UTF-8.
    void testo(std::string_view nome, QStringView valore, std::string_view attributi = {})
    {
        inizioElemento(nome, attributi);
        testoEscapato(valore);
        fineElemento(nome);
    }
    // An element of a text the writer made itself (codes, numbers, dates,
    // texts it checked to be of the SEPA set): nothing to escape.
    void valore(std::string_view nome, std::string_view ascii, std::string_view attributi = {})
    {
        inizioElemento(nome, attributi);
        aggiungi(ascii);
        fineElemento(nome);
    }
    // <nome><Id><IBAN>iban</IBAN></Id></nome>
    void conto(std::string_view nome, const QString& iban)
    {
        apri(nome);
        apri("Id");
        testo("IBAN", iban);
        chiudi();
        chiudi();
    }
    // An agent not given: <nome><FinInstnId><Othr><Id>NOTPROVIDED</Id></Othr></FinInstnId></nome>
    void agenteNonIndicato(std::string_view nome)
    {
        apri(nome);
        apri("FinInstnId");
        apri("Othr");
        valore("Id", "NOTPROVIDED");
        chiudi();
        chiudi();
        chiudi();
    }

private:
    static constexpr size_t kBlocco = 1 << 20;
    void aggiungi(std::string_view testo) { uscita_.append(testo.data(), testo.size()); }
    void rientro() { uscita_.append(pila_.size() * 2, ' '); }
    void inizioElemento(std::string_view nome, std::string_view attributi)
    {
        rientro();
        uscita_ += '<';
        aggiungi(nome);
        aggiungi(attributi);
        uscita_ += '>';
    }
    void fineElemento(std::string_view nome)
    {
        aggiungi("</");
        aggiungi(nome);
        aggiungi(">\n");
    }
    void testoEscapato(QStringView valore)
    {
        // the texts of the SEPA set are ASCII with nothing to escape: copied
        // as they are; any other goes through UTF-8 and the escapes
        const size_t inizio = uscita_.size();
        uscita_.resize(inizio + static_cast<size_t>(valore.size()));
        char* destinazione = uscita_.data() + inizio;
        for (const QChar c : valore) {
            const char16_t u = c.unicode();
            if (u >= 0x80 || u == u'&' || u == u'<' || u == u'>') {
                uscita_.resize(inizio);
                for (const char b : valore.toUtf8())
                    aggiungi(b == '&' ? std::string_view("&amp;") : b == '<' ? std::string_view("&lt;") : b == '>' ? std::string_view("&gt;")
                                                                                                             : std::string_view(&b, 1));
                return;
            }
            *destinazione++ = static_cast<char>(u);
        }
    }

    Scarico scarica_;
    std::string uscita_;
    std::vector<std::string_view> pila_;
};

// Numbers, amounts and dates written as the message writes them, without
// a string of their own.
class Ascii {
public:
    static Ascii numero(int64_t n)
    {
        Ascii a;
        a.cifre(n);
        return a;
    }
    static Ascii importo(int64_t centesimi)
    {
        Ascii a;
        if (centesimi < 0)
            a.testo_[a.lunghezza_++] = '-';
        const int64_t assoluto = centesimi < 0 ? -centesimi : centesimi;
        a.cifre(assoluto / 100);
        a.testo_[a.lunghezza_++] = '.';
        a.dueCifre(static_cast<int>(assoluto % 100));
        return a;
    }
    // yyyy-MM-dd; empty when not valid
    static Ascii data(const QDate& d)
    {
        Ascii a;
        if (!d.isValid())
            return a;
        int anno = 0, mese = 0, giorno = 0;
        d.getDate(&anno, &mese, &giorno);
        if (anno < 0 || anno > 9999) {
            a.lunghezza_ = static_cast<size_t>(std::snprintf(a.testo_, sizeof a.testo_, "%04d-%02d-%02d", anno, mese, giorno));
            return a;
        }
        a.dueCifre(anno / 100);
        a.dueCifre(anno % 100);
        a.testo_[a.lunghezza_++] = '-';
        a.dueCifre(mese);
        a.testo_[a.lunghezza_++] = '-';
        a.dueCifre(giorno);
        return a;
    }
    static Ascii prefissato(std::string_view prefisso, int64_t n)
    {
        Ascii a;
        a.aggiungi(prefisso);
        a.cifre(n);
        return a;
    }
    operator std::string_view() const { return std::string_view(testo_, lunghezza_); }

private:
    Ascii() = default;
    void aggiungi(std::string_view t)
    {
        std::copy(t.begin(), t.end(), testo_ + lunghezza_);
        lunghezza_ += t.size();
    }
    void cifre(int64_t n)
    {
        if (n < 0) {
            testo_[lunghezza_++] = '-';
            n = -n;
        }
        char inverse[20];
        size_t quante = 0;
        do {
            inverse[quante++] = static_cast<char>('0' + n % 10);
            n /= 10;
        } while (n > 0);
        while (quante > 0)
            testo_[lunghezza_++] = inverse[--quante];
    }
    void dueCifre(int n)
    {
        testo_[lunghezza_++] = static_cast<char>('0' + n / 10);
        testo_[lunghezza_++] = static_cast<char>('0' + n % 10);
    }
    char testo_[48];
    size_t lunghezza_ = 0;
};

// The remittance text "Fattura n. N del GG/MM/AAAA rata R" of a debit
// composed in `testo` when it comes out of the SEPA set and within 140
// characters as it stands (the usual case); false otherwise, and the
// caller composes and cleans it as a text.
bool causaleInAscii(const Addebito& a, std::string& testo)
{
    testo.assign("Fattura n. ");
    for (const QChar c : a.numeroDocumento) {
        if (c.unicode() >= 0x80)
            return false;
        testo += static_cast<char>(c.unicode());
    }
    testo += " del ";
    for (const QChar c : formato_italiano::data(a.dataDocumento)) {
        if (c.unicode() >= 0x80)
            return false;
        testo += static_cast<char>(c.unicode());
    }
    testo += " rata ";
    testo += std::string_view(Ascii::numero(a.numeroRata));
    return giaNelSetSepa(testo.data(), static_cast<qsizetype>(testo.size()), 140);
}

} // namespace

QByteArray FlussoSdd::documento(const std::vector<Addebito>& addebiti) const
{
    QByteArray xml;
    componi(addebiti, [&](const QByteArray& blocco) { xml += blocco; });
    return xml;
}

void FlussoSdd::componi(const std::vector<Addebito>& addebiti, const std::function<void(const QByteArray&)>& scarica) const
{
    // the blocks: scheme and sequence type (the file has one collection date)
    using Blocco = std::pair<QString, QString>;
    std::vector<Blocco> ordine;
    std::map<Blocco, std::vector<const Addebito*>> blocchi;
    int64_t totale = 0;
    for (const Addebito& a : addebiti) {
        const Blocco b{a.schema, a.sequenza};
        auto [posizione, nuovo] = blocchi.try_emplace(b);
        if (nuovo)
            ordine.push_back(b);
        posizione->second.push_back(&a);
        totale += centesimi(a.importo);
    }
    const QString idMessaggio = caratteriSepa(QStringLiteral("SDD-%1-%2")
                                                  .arg(creazione_.toString(QStringLiteral("yyyyMMddhhmmss")),
                                                       creditore_.identificativo.right(16)),
                                              35);
    const QString creditore = caratteriSepa(creditore_.nome, 70);
    const QString identificativo = QString(creditore_.identificativo).remove(u' ').toUpper();
    const QString contoCreditore = QString(creditore_.iban).remove(u' ').toUpper();
    ScritturaXml w(scarica);
    w.apri("Document", " xmlns=\"urn:iso:std:iso:20022:tech:xsd:pain.008.001.02\"");
    w.apri("CstmrDrctDbtInitn");
    w.apri("GrpHdr");
    w.testo("MsgId", idMessaggio);
    w.testo("CreDtTm", creazione_.toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")));
    w.valore("NbOfTxs", Ascii::numero(static_cast<int64_t>(addebiti.size())));
    w.valore("CtrlSum", Ascii::importo(totale));
    w.apri("InitgPty");
    w.testo("Nm", creditore);
    w.chiudi();
    w.chiudi();  // GrpHdr
    int numeroBlocco = 0;
    for (const Blocco& b : ordine) {
        const std::vector<const Addebito*>& righe = blocchi[b];
        int64_t somma = 0;
        for (const Addebito* a : righe)
            somma += centesimi(a->importo);
        w.apri("PmtInf");
        w.testo("PmtInfId", caratteriSepa(idMessaggio.left(31) + QStringLiteral("-%1").arg(++numeroBlocco), 35));
        w.valore("PmtMtd", "DD");
        w.valore("NbOfTxs", Ascii::numero(static_cast<int64_t>(righe.size())));
        w.valore("CtrlSum", Ascii::importo(somma));
        w.apri("PmtTpInf");
        w.apri("SvcLvl");
        w.valore("Cd", "SEPA");
        w.chiudi();
        w.apri("LclInstrm");
        w.testo("Cd", b.first);
        w.chiudi();
        w.testo("SeqTp", b.second);
        w.chiudi();  // PmtTpInf
        w.valore("ReqdColltnDt", Ascii::data(dataAddebito_));
        w.apri("Cdtr");
        w.testo("Nm", creditore);
        w.chiudi();
        w.conto("CdtrAcct", contoCreditore);
        w.agenteNonIndicato("CdtrAgt");
        w.valore("ChrgBr", "SLEV");
        w.apri("CdtrSchmeId");
        w.apri("Id");
        w.apri("PrvtId");
        w.apri("Othr");
        w.testo("Id", identificativo);
        w.apri("SchmeNm");
        w.valore("Prtry", "SEPA");
        w.chiudi();
        w.chiudi();  // Othr
        w.chiudi();  // PrvtId
        w.chiudi();  // Id
        w.chiudi();  // CdtrSchmeId
        QString causale;
        std::string causaleAscii;
        for (const Addebito* a : righe) {
            w.apri("DrctDbtTxInf");
            w.apri("PmtId");
            w.valore("EndToEndId", Ascii::prefissato("SCAD-", a->chiave));
            w.chiudi();
            w.valore("InstdAmt", Ascii::importo(centesimi(a->importo)), " Ccy=\"EUR\"");
            w.apri("DrctDbtTx");
            w.apri("MndtRltdInf");
            w.testo("MndtId", caratteriSepa(a->mandato, 35));
            w.valore("DtOfSgntr", Ascii::data(a->dataFirma));
            w.chiudi();
            w.chiudi();
            w.agenteNonIndicato("DbtrAgt");
            w.apri("Dbtr");
            w.testo("Nm", caratteriSepa(a->ragioneSociale, 70));
            w.chiudi();
            w.conto("DbtrAcct", a->iban);
            w.apri("RmtInf");
            if (causaleInAscii(*a, causaleAscii)) {
                w.valore("Ustrd", causaleAscii);
                w.chiudi();
                w.chiudi();  // DrctDbtTxInf
                continue;
            }
            causale.resize(0);
            causale += QLatin1String("Fattura n. ");
            causale += a->numeroDocumento;
            causale += QLatin1String(" del ");
            causale += formato_italiano::data(a->dataDocumento);
            causale += QLatin1String(" rata ");
            causale += QString::number(a->numeroRata);
            w.testo("Ustrd", caratteriSepa(causale, 140));
            w.chiudi();
            w.chiudi();  // DrctDbtTxInf
        }
        w.chiudi();  // PmtInf
    }
    w.chiudi();  // CstmrDrctDbtInitn
    w.chiudi();  // Document
    w.fine();
}

void FlussoSdd::scrivi(const std::vector<Addebito>& addebiti, const QString& percorso) const
{
    // written beside the target a block at a time and renamed at the end
    QSaveFile file(percorso);
    auto fallito = [&] { return ErroreOperazione(QStringLiteral("Impossibile scrivere il file \"%1\": %2").arg(percorso, file.errorString())); };
    if (!file.open(QIODevice::WriteOnly))
        throw fallito();
    // each block is sent to the disk as soon as it is written, so that the
    // final flush finds little left to do
    qint64 scritti = 0;
    componi(addebiti, [&](const QByteArray& blocco) {
        if (file.write(blocco) != blocco.size() || !file.flush())
            throw fallito();
        ::sync_file_range(file.handle(), scritti, blocco.size(), SYNC_FILE_RANGE_WRITE);
        scritti += blocco.size();
    });
    if (!file.commit())
        throw fallito();
}

void FlussoSdd::registraPrimiIncassi(TTabXForm& sessione, const std::vector<Addebito>& addebiti)
{
    std::set<QString> clienti;
    for (const Addebito& a : addebiti)
        if (a.sequenza != QLatin1String("RCUR"))
            clienti.insert(a.codiceCliente);
    if (clienti.empty())
        return;
    db::Transaction unita(sessione.IBDatabase1(), db::TransactionOptions::concurrencyNoWait());
    try {
        unita.start();
        db::Query segna(unita, QStringLiteral("UPDATE CLIENTI SET SDD_PRIMOINCASSO = 1 WHERE CODICE = :C"));
        for (const QString& cliente : clienti) {
            segna.setParam(QStringLiteral("C"), cliente);
            segna.execute();
        }
        unita.commit();
    } catch (const db::DbError& errore) {
        if (unita.isActive())
            unita.rollback();
        throw ErroreOperazione(QStringLiteral("Errore interno durante l'aggiornamento dei mandati:\r") + errore.message() +
                               QStringLiteral("\rIl file è stato scritto ma i mandati al primo incasso NON sono stati aggiornati."));
    }
}

} // namespace sdd
