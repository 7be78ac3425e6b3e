#pragma once

#include <vector>

#include <QString>

struct ColonnaAspetto;

// A column of the grid print, in millimetres.
struct ColonnaStampa {
    QString campo;
    QString intestazione;
    int millimetri = 0;
    bool operator==(const ColonnaStampa&) const = default;
};

namespace colonnestampa {

inline constexpr double kPixelPerMillimetro = 3.7795;
inline constexpr int kLarghezzaVerticale = 195;
inline constexpr int kLarghezzaOrizzontale = 282;

// The visible columns by position while their widths stay within the page
// (195 mm portrait, 282 mm landscape); with forzaUltima the first column
// that does not fit comes too, with the width that is left.
std::vector<ColonnaStampa> scegli(const std::vector<ColonnaAspetto>& aspetto, bool orizzontale, bool forzaUltima);

} // namespace colonnestampa
