#pragma once

#include <optional>

#include <QPixmap>
#include <QString>

// QR codes of the person windows: drawn for a text, read from a picture.
namespace codiceqr {

// The QR code of the text, black on white, fitted in a square of that side.
QPixmap immagine(const QString& testo, int lato);
// The text of the first QR code found in the picture file, nothing when the
// file cannot be read or holds none.
std::optional<QString> leggiDaFile(const QString& percorso);

} // namespace codiceqr
