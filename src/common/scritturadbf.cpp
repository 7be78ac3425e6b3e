#include "common/scritturadbf.h"

#include <algorithm>

#include <QDate>
#include <QSet>

#include "common/errors.h"
#include "common/win1252.h"

namespace {

constexpr int kNomeDbf = 10;

void scriviIntero(QByteArray& dati, int posizione, uint32_t valore, int byte)
{
    for (int i = 0; i < byte; ++i)
        dati[posizione + i] = static_cast<char>((valore >> (8 * i)) & 0xFF);
}

// Widths as the format allows them: texts up to 254 characters, numbers up
// to 19 digits with their point and sign.
void adattaAlFormato(std::vector<CampoTabella>& campi)
{
    QSet<QString> usati;
    for (CampoTabella& c : campi) {
        QString nome = QString::fromLatin1(win1252::encode(c.nome.toUpper())).left(kNomeDbf);
        for (int n = 1; usati.contains(nome); ++n)
            nome = nome.left(kNomeDbf - QString::number(n).size()) + QString::number(n);
        usati.insert(nome);
        c.nome = nome;
        const bool numero = c.tipo == CampoTabella::Tipo::Intero || c.tipo == CampoTabella::Tipo::Numero;
        c.decimali = c.tipo == CampoTabella::Tipo::Numero ? std::clamp(c.decimali, 0, 15) : 0;
        c.lunghezza = numero ? 19 : c.tipo == CampoTabella::Tipo::Data ? 8 : std::clamp(c.lunghezza, 1, 254);
    }
}

char tipoDbf(CampoTabella::Tipo tipo)
{
    switch (tipo) {
    case CampoTabella::Tipo::Testo:
        return 'C';
    case CampoTabella::Tipo::Data:
        return 'D';
    default:
        return 'N';
    }
}

} // namespace

ScritturaDbf::ScritturaDbf(const QString& file, std::vector<CampoTabella> campi)
    : file_(file)
    , campi_(std::move(campi))
{
    adattaAlFormato(campi_);
    if (campi_.empty() || campi_.size() > 255)
        throw ErroreOperazione(QStringLiteral("Una tabella DBF ha da 1 a 255 campi"));
    if (!file_.open(QIODevice::WriteOnly))
        throw ErroreOperazione(QStringLiteral("Impossibile scrivere il file ") + file);
    int lunghezzaRecord = 1;
    for (const CampoTabella& c : campi_)
        lunghezzaRecord += c.lunghezza;
    const int lunghezzaTestata = 32 + 32 * static_cast<int>(campi_.size()) + 1;
    QByteArray testata(32, '\0');
    const QDate oggi = QDate::currentDate();
    testata[0] = 0x03;   // dBase III, no memo
    testata[1] = static_cast<char>(oggi.year() - 1900);
    testata[2] = static_cast<char>(oggi.month());
    testata[3] = static_cast<char>(oggi.day());
    scriviIntero(testata, 8, static_cast<uint32_t>(lunghezzaTestata), 2);
    scriviIntero(testata, 10, static_cast<uint32_t>(lunghezzaRecord), 2);
    testata[29] = 0x03;   // code page: Windows ANSI
    for (const CampoTabella& c : campi_) {
        QByteArray campo(32, '\0');
        const QByteArray nome = c.nome.toLatin1();
        for (int i = 0; i < nome.size(); ++i)
            campo[i] = nome[i];
        campo[11] = tipoDbf(c.tipo);
        campo[16] = static_cast<char>(c.lunghezza);
        campo[17] = static_cast<char>(c.decimali);
        testata += campo;
    }
    testata += '\x0D';
    file_.write(testata);
}

void ScritturaDbf::aggiungi(const std::vector<QVariant>& valori)
{
    QByteArray record(" ");
    for (size_t i = 0; i < campi_.size(); ++i) {
        const CampoTabella& c = campi_[i];
        const QVariant valore = i < valori.size() ? valori[i] : QVariant();
        QByteArray testo;
        if (!valore.isNull()) {
            switch (c.tipo) {
            case CampoTabella::Tipo::Testo:
                testo = win1252::encode(valore.toString().replace(u'\r', u' ').replace(u'\n', u' ')).left(c.lunghezza);
                break;
            case CampoTabella::Tipo::Intero:
                testo = QByteArray::number(valore.toLongLong());
                break;
            case CampoTabella::Tipo::Numero:
                testo = QByteArray::number(valore.toDouble(), 'f', c.decimali);
                break;
            case CampoTabella::Tipo::Data:
                testo = valore.toDate().toString(QStringLiteral("yyyyMMdd")).toLatin1();
                break;
            }
        }
        if (testo.size() > c.lunghezza)
            throw ErroreOperazione(QStringLiteral("Il valore %1 non entra nel campo %2 della tabella DBF")
                                       .arg(QString::fromLatin1(testo), c.nome));
        const QByteArray spazi(c.lunghezza - testo.size(), ' ');
        // texts and dates from the left, numbers to the right
        record += c.tipo == CampoTabella::Tipo::Testo || c.tipo == CampoTabella::Tipo::Data ? testo + spazi : spazi + testo;
    }
    file_.write(record);
    ++record_;
}

void ScritturaDbf::chiudi()
{
    file_.write("\x1A", 1);
    QByteArray conteggio(4, '\0');
    scriviIntero(conteggio, 0, record_, 4);
    if (!file_.seek(4) || file_.write(conteggio) != 4 || !file_.commit())
        throw ErroreOperazione(QStringLiteral("Impossibile scrivere il file ") + file_.fileName());
}
