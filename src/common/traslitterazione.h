#pragma once

#include <QString>
#include <QStringView>

// Texts for the files the banks read, whose character sets are the basic
// Latin letters, the digits and a few signs.
namespace traslitterazione {

// Accented letters become their base letter; every other character that is
// not a basic letter, a digit or one of `punteggiatura` becomes a blank.
// The length stays the same.
QString caratteriAmmessi(const QString& testo, QStringView punteggiatura);

} // namespace traslitterazione
