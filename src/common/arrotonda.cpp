#include "common/arrotonda.h"

#include <cmath>

#include <QString>

double Arrotonda(double valore, int decimali)
{
    const double factor = std::pow(10.0, decimali);
    const double shifted = valore * factor + (valore < 0 ? -0.5000001 : 0.5000001);
    const double truncated = std::trunc(shifted) / factor;
    // the pass through the decimal text drops the binary noise of the division
    return QString::number(truncated, 'f', decimali).toDouble();
}

double ArrotondaAlCentesimoBancario(double valore)
{
    // Work on the value as written to six decimals of a cent, so that 2.675
    // (stored as 2.67499999...) is treated as the half it was written as:
    // an integer count of millionths divided by a power of ten is the
    // double nearest to that decimal text, as a pass through the text gives.
    const double cents = std::nearbyint(valore * 1e8) / 1e6;
    const double floorCents = std::floor(cents);
    const double fraction = cents - floorCents;
    double rounded;
    if (std::fabs(fraction - 0.5) < 1e-6)
        rounded = std::fmod(floorCents, 2.0) == 0.0 ? floorCents : floorCents + 1.0;
    else
        rounded = std::round(cents);
    return rounded / 100.0;
}
