#include "framework/core/colonnestampa.h"

#include <algorithm>
#include <cmath>

#include "framework/core/aspettogriglia.h"

namespace colonnestampa {

std::vector<ColonnaStampa> scegli(const std::vector<ColonnaAspetto>& aspetto, bool orizzontale, bool forzaUltima)
{
    std::vector<ColonnaAspetto> visibili;
    std::copy_if(aspetto.begin(), aspetto.end(), std::back_inserter(visibili),
                 [](const ColonnaAspetto& c) { return c.visibile; });
    std::stable_sort(visibili.begin(), visibili.end(),
                     [](const ColonnaAspetto& a, const ColonnaAspetto& b) { return a.posizione < b.posizione; });
    const int pagina = orizzontale ? kLarghezzaOrizzontale : kLarghezzaVerticale;
    std::vector<ColonnaStampa> scelte;
    int totale = 0;
    for (const ColonnaAspetto& colonna : visibili) {
        const int mm = static_cast<int>(std::lround(colonna.larghezza / kPixelPerMillimetro));
        if (totale + mm > pagina) {
            if (forzaUltima && pagina - totale > 0)
                scelte.push_back({colonna.nomeCampo, colonna.nomeColonna, pagina - totale});
            break;
        }
        totale += mm;
        scelte.push_back({colonna.nomeCampo, colonna.nomeColonna, mm});
    }
    return scelte;
}

} // namespace colonnestampa
