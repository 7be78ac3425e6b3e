#include "accounts/scritturaparadox.h"

#include <algorithm>

#include <cstring>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/errors.h"
#include "common/win1252.h"

extern "C" {
#include <paradox.h>
}

namespace {

int larghezza(const CampoTabella& c)
{
    switch (c.tipo) {
    case CampoTabella::Tipo::Testo:
        return std::clamp(c.lunghezza, 1, 255);
    case CampoTabella::Tipo::Numero:
        return 8;
    default:
        return 4;
    }
}

char tipoParadox(CampoTabella::Tipo tipo)
{
    switch (tipo) {
    case CampoTabella::Tipo::Testo:
        return pxfAlpha;
    case CampoTabella::Tipo::Intero:
        return pxfLong;
    case CampoTabella::Tipo::Numero:
        return pxfNumber;
    case CampoTabella::Tipo::Data:
        return pxfDate;
    }
    return pxfAlpha;
}

// Paradox counts a date's days from 1 January of year 1.
constexpr long kGiornoZeroParadox = 1721425;

} // namespace

ScritturaParadox::ScritturaParadox(const QString& file, std::vector<CampoTabella> campi)
    : file_(file)
    , campi_(std::move(campi))
{
    if (campi_.empty() || campi_.size() > 255)
        throw ErroreOperazione(QStringLiteral("Una tabella Paradox ha da 1 a 255 campi"));
    const QFileInfo destinazione(file);
    cartella_ = std::make_unique<QTemporaryDir>(destinazione.absolutePath() + QStringLiteral("/.paradox-XXXXXX"));
    if (!cartella_->isValid())
        throw ErroreOperazione(QStringLiteral("Impossibile scrivere il file ") + file);
    provvisorio_ = cartella_->filePath(destinazione.fileName());
    doc_ = PX_new();
    auto* definizioni = static_cast<pxfield_t*>(doc_->malloc(doc_, campi_.size() * sizeof(pxfield_t), "campi"));
    for (size_t i = 0; i < campi_.size(); ++i) {
        const QByteArray nome = win1252::encode(campi_[i].nome).left(25);
        definizioni[i].px_fname = static_cast<char*>(doc_->malloc(doc_, static_cast<size_t>(nome.size()) + 1, "nome"));
        std::memcpy(definizioni[i].px_fname, nome.constData(), static_cast<size_t>(nome.size()) + 1);
        definizioni[i].px_ftype = tipoParadox(campi_[i].tipo);
        definizioni[i].px_flen = larghezza(campi_[i]);
        definizioni[i].px_fdc = 0;
    }
    // pxlib takes the definitions over and frees them with the document
    if (PX_create_file(doc_, definizioni, static_cast<int>(campi_.size()), QFile::encodeName(provvisorio_).constData(),
                       pxfFileTypNonIndexDB) < 0) {
        PX_delete(doc_);
        doc_ = nullptr;
        throw ErroreOperazione(QStringLiteral("Impossibile creare la tabella Paradox ") + file);
    }
    dimensioneRecord_ = PX_get_recordsize(doc_);
}

ScritturaParadox::~ScritturaParadox()
{
    if (doc_) {
        PX_close(doc_);
        PX_delete(doc_);
    }
}

void ScritturaParadox::aggiungi(const std::vector<QVariant>& valori)
{
    std::vector<char> dati(static_cast<size_t>(dimensioneRecord_), 0);
    int posizione = 0;
    for (size_t i = 0; i < campi_.size(); ++i) {
        const CampoTabella& c = campi_[i];
        const int lunghezza = larghezza(c);
        char* campo = dati.data() + posizione;
        posizione += lunghezza;
        const QVariant valore = i < valori.size() ? valori[i] : QVariant();
        if (valore.isNull())
            continue;
        switch (c.tipo) {
        case CampoTabella::Tipo::Testo: {
            QByteArray testo = win1252::encode(valore.toString()).left(lunghezza);
            PX_put_data_alpha(doc_, campo, lunghezza, testo.data());
            break;
        }
        case CampoTabella::Tipo::Intero:
            PX_put_data_long(doc_, campo, lunghezza, valore.toInt());
            break;
        case CampoTabella::Tipo::Numero:
            PX_put_data_double(doc_, campo, lunghezza, valore.toDouble());
            break;
        case CampoTabella::Tipo::Data: {
            const QDate d = valore.toDate();
            PX_put_data_long(doc_, campo, lunghezza, static_cast<int>(PX_GregorianToSdn(d.year(), d.month(), d.day()) - kGiornoZeroParadox));
            break;
        }
        }
    }
    if (PX_put_record(doc_, dati.data()) < 0)
        throw ErroreOperazione(QStringLiteral("Impossibile scrivere la tabella Paradox ") + file_);
}

void ScritturaParadox::chiudi()
{
    PX_close(doc_);
    PX_delete(doc_);
    doc_ = nullptr;
    QFile::remove(file_);
    if (!QFile::rename(provvisorio_, file_))
        throw ErroreOperazione(QStringLiteral("Impossibile scrivere il file ") + file_);
}
