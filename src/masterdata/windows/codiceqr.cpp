#include "masterdata/windows/codiceqr.h"

#include <memory>

#include <QImage>
#include <QPainter>

#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>
#include <qrencode.h>

namespace codiceqr {

QPixmap immagine(const QString& testo, int lato)
{
    const QByteArray dati = testo.toUtf8();
    std::unique_ptr<QRcode, decltype(&QRcode_free)> codice(QRcode_encodeString(dati.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1),
                                                           &QRcode_free);
    if (!codice || lato <= 0)
        return {};
    const int moduli = codice->width;
    const int margine = 2;
    QImage immagine(moduli + 2 * margine, moduli + 2 * margine, QImage::Format_Mono);
    immagine.fill(1);
    for (int y = 0; y < moduli; ++y)
        for (int x = 0; x < moduli; ++x)
            if (codice->data[y * moduli + x] & 1)
                immagine.setPixel(x + margine, y + margine, 0);
    return QPixmap::fromImage(immagine.scaled(lato, lato, Qt::KeepAspectRatio, Qt::FastTransformation));
}

std::optional<QString> leggiDaFile(const QString& percorso)
{
    QImage immagine;
    if (!immagine.load(percorso))
        return std::nullopt;
    immagine = immagine.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView vista(immagine.constBits(), immagine.width(), immagine.height(), ZXing::ImageFormat::Lum,
                                 static_cast<int>(immagine.bytesPerLine()));
    ZXing::DecodeHints suggerimenti;
    suggerimenti.setFormats(ZXing::BarcodeFormat::QRCode);
    suggerimenti.setTryHarder(true);
    const ZXing::Result risultato = ZXing::ReadBarcode(vista, suggerimenti);
    if (!risultato.isValid())
        return std::nullopt;
    return QString::fromStdString(risultato.text());
}

} // namespace codiceqr
