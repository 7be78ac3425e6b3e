#pragma once

#include <optional>

#include <QString>
#include <QStringList>

// The JSON text of a tax QR code: the person's ten values, read and
// compared with those stored.
namespace datiqr {

// The ten values, in the order of the stored columns (colonne()).
struct Dati {
    QString cf, pi, ragsoc, provincia, cap, citta, indirizzo, codicePaese, pec, sdi;
};

// CF, PI, RAGSOC, … : the columns of a customer or supplier the values go to.
const QStringList& colonne();
QStringList valori(const Dati& dati);
// From ten values in the order of colonne().
Dati daValori(const QStringList& valori);

// Nothing when the text is not a JSON object with every member as a plain
// value ("anag": cf, piva, denom, "domFisc": prov, cap, com, ind, naz,
// "SDI": pec, cod).
std::optional<Dati> leggi(const QString& testo);

// The lines that tell a stored person from the code, empty when equal.
QString differenze(const Dati& trovato, const Dati& qr);

} // namespace datiqr
