#pragma once

#include <QDate>
#include <QString>

// The Italian display of dates and amounts, written without the general
// formatting machinery: a list formats thousands of them as it scrolls.
namespace formato_italiano {

// "dd/MM/yyyy"; empty for an invalid date.
QString data(const QDate& data);
// Thousands with ".", decimals with ",": 1234.5 with 2 -> "1.234,50".
QString importo(double valore, int decimali);

} // namespace formato_italiano
