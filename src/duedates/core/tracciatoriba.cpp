#include "duedates/core/tracciatoriba.h"

#include <cstring>
#include <string_view>

#include <QDate>

namespace {

// The seven records of a receipt, in their order.
constexpr const char* kRecordRicevuta[] = {"14", "20", "30", "40", "50", "51", "70"};
constexpr int kMassimoDifetti = 50;

qint64 numero(const char* dati, int da, int a)
{
    qint64 valore = 0;
    for (int i = da; i <= a; ++i)
        valore = valore * 10 + (dati[i - 1] - '0');
    return valore;
}

// The record's type, positions 2-3, against a code: read in place, as the
// check reads every record of the file.
bool tipoE(const char* dati, std::string_view codice)
{
    return std::string_view(dati + 1, 2) == codice;
}

} // namespace

ControlloTracciatoRiba::ControlloTracciatoRiba(QByteArray codiceTesta, QByteArray codiceCoda, bool importiInCentesimi,
                                               bool cinNelRecord14)
    : codiceTesta_(std::move(codiceTesta))
    , codiceCoda_(std::move(codiceCoda))
    , importiInCentesimi_(importiInCentesimi)
    , cinNelRecord14_(cinNelRecord14)
{
}

void ControlloTracciatoRiba::difetto(const QString& testo)
{
    if (difetti_.size() < kMassimoDifetti)
        difetti_ << QStringLiteral("record %1: ").arg(record_) + testo;
}

// Positions da..a (from 1, as the layout counts them) are digits.
bool ControlloTracciatoRiba::cifre(const char* dati, int da, int a) const
{
    for (int i = da; i <= a; ++i)
        if (dati[i - 1] < '0' || dati[i - 1] > '9')
            return false;
    return true;
}

void ControlloTracciatoRiba::record(const char* dati, qsizetype lunghezza)
{
    ++record_;
    if (lunghezza != 120) {
        difetto(QStringLiteral("%1 caratteri invece di 120").arg(lunghezza));
        return;
    }
    if (coda_) {
        difetto(QStringLiteral("dopo il record di coda"));
        return;
    }
    const std::string_view codiceTesta(codiceTesta_.constData(), static_cast<size_t>(codiceTesta_.size()));
    const std::string_view codiceCoda(codiceCoda_.constData(), static_cast<size_t>(codiceCoda_.size()));
    if (record_ == 1) {
        if (dati[0] != ' ' || !tipoE(dati, codiceTesta))
            difetto(QStringLiteral("il flusso non inizia con il record di testa \"%1\"").arg(QString::fromLatin1(codiceTesta_)));
        if (dati[113] != 'E')
            difetto(QStringLiteral("posizione 114 (divisa): \"E\" attesa"));
        return;
    }
    if (tipoE(dati, codiceCoda)) {
        coda_ = true;
        controllaCoda(dati);
        return;
    }
    const qint64 posizione = record_ - 2;  // from 0 within the receipts
    const char* atteso = kRecordRicevuta[posizione % 7];
    if (dati[0] != ' ' || !tipoE(dati, atteso)) {
        difetto(QStringLiteral("tipo record \"%1\" invece di \"%2\"").arg(QString::fromLatin1(dati + 1, 2), QString::fromLatin1(atteso)));
        return;
    }
    const qint64 numeroRicevuta = posizione / 7 + 1;
    if (!cifre(dati, 4, 10) || numero(dati, 4, 10) != numeroRicevuta)
        difetto(QStringLiteral("posizioni 4-10 (numero progressivo): %1 atteso").arg(numeroRicevuta));
    if (posizione % 7 == 0)
        controllaRicevuta(dati, numeroRicevuta);
}

void ControlloTracciatoRiba::controllaRicevuta(const char* dati, qint64 numero)
{
    ricevute_ = numero;
    // GGMMAA, the year read as 19AA as the date parser reads two digits
    if (!cifre(dati, 23, 28) ||
        !QDate::isValid(1900 + static_cast<int>(::numero(dati, 27, 28)), static_cast<int>(::numero(dati, 25, 26)),
                        static_cast<int>(::numero(dati, 23, 24))))
        difetto(QStringLiteral("posizioni 23-28 (data di scadenza): \"%1\" non è una data GGMMAA").arg(QString::fromLatin1(dati + 22, 6)));
    if (std::memcmp(dati + 28, "30000", 5) != 0)
        difetto(QStringLiteral("posizioni 29-33 (causale): \"30000\" attesa"));
    if (importiInCentesimi_) {
        if (!cifre(dati, 34, 46))
            difetto(QStringLiteral("posizioni 34-46 (importo): \"%1\" non è in centesimi").arg(QString::fromLatin1(dati + 33, 13)));
        else if (::numero(dati, 34, 46) == 0)
            difetto(QStringLiteral("posizioni 34-46 (importo): importo nullo"));
        else
            totaleCentesimi_ += ::numero(dati, 34, 46);
    }
    if (dati[46] != '-')
        difetto(QStringLiteral("posizione 47 (segno): \"-\" atteso"));
    if (!cinNelRecord14_) {
        if (!cifre(dati, 48, 57))
            difetto(QStringLiteral("posizioni 48-57 (ABI e CAB della banca assuntrice): cifre attese"));
        if (!cifre(dati, 70, 79))
            difetto(QStringLiteral("posizioni 70-79 (ABI e CAB della banca domiciliataria): cifre attese"));
        if (dati[96] != '4')
            difetto(QStringLiteral("posizione 97 (tipo codice): \"4\" atteso"));
    }
    if (dati[119] != 'E')
        difetto(QStringLiteral("posizione 120 (divisa): \"E\" attesa"));
}

void ControlloTracciatoRiba::controllaCoda(const char* dati)
{
    if (!cifre(dati, 46, 52) || ::numero(dati, 46, 52) != ricevute_)
        difetto(QStringLiteral("posizioni 46-52 (numero ricevute): %1 atteso").arg(ricevute_));
    if (importiInCentesimi_ && (!cifre(dati, 53, 67) || ::numero(dati, 53, 67) != totaleCentesimi_))
        difetto(QStringLiteral("posizioni 53-67 (totale importi): %1 centesimi attesi, la somma dei record 14").arg(totaleCentesimi_));
    if (!cifre(dati, 83, 89) || ::numero(dati, 83, 89) != record_)
        difetto(QStringLiteral("posizioni 83-89 (numero record): %1 atteso").arg(record_));
    if (dati[113] != 'E')
        difetto(QStringLiteral("posizione 114 (divisa): \"E\" attesa"));
}

QStringList ControlloTracciatoRiba::difetti() const
{
    QStringList tutti = difetti_;
    if (!coda_)
        tutti << QStringLiteral("manca il record di coda \"%1\"").arg(QString::fromLatin1(codiceCoda_));
    return tutti;
}
