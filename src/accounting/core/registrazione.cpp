#include "accounting/core/registrazione.h"

#include <array>
#include <utility>

namespace codici {

namespace {

const std::array<std::pair<const char*, const char*>, 5> kNature = {{
    {"CO", "CO - Conto d'ordine"},
    {"EC", "EC - Economico Costo"},
    {"ER", "ER - Economico Ricavo"},
    {"PA", "PA - Patrimoniale Attivo"},
    {"PP", "PP - Patrimoniale Passivo"},
}};

const std::array<const char*, 6> kIntestazioni = {"REGISTRI IVA", "BILANCI",   "LIBRO GIORNALE",
                                                  "LIQUIDAZIONE IVA", "PARTITARI", "IVAANNUALE"};

} // namespace

int TipoContoToInt(int tipoConto)
{
    return tipoConto >= 0 && tipoConto <= 2 ? tipoConto + 1 : -1;
}

int IntToTipoConto(int tipo)
{
    return tipo >= 1 && tipo <= 3 ? tipo - 1 : 3;
}

QString DecodificaNatConto(const QString& natura)
{
    for (const auto& [code, text] : kNature) {
        if (natura == QLatin1String(code))
            return QString::fromUtf8(text);
    }
    return {};
}

QString CodificaNatConto(const QString& descrizione)
{
    for (const auto& [code, text] : kNature) {
        if (descrizione == QString::fromUtf8(text))
            return QString::fromLatin1(code);
    }
    return {};
}

QString TipoLiqIvaToStr(int tipo)
{
    return tipo == 1 ? QStringLiteral("M") : tipo == 2 ? QStringLiteral("T") : QString();
}

int StrToTipoLiqIva(const QString& testo)
{
    return testo == QLatin1String("M") ? 1 : testo == QLatin1String("T") ? 2 : 0;
}

QString TipoIntestazioneStampaToStr(int tipo)
{
    return tipo >= 1 && tipo <= 6 ? QString::fromLatin1(kIntestazioni[tipo - 1]) : QString();
}

int StrToTipoIntestazioneStampa(const QString& testo)
{
    for (size_t i = 0; i < kIntestazioni.size(); ++i) {
        if (testo == QLatin1String(kIntestazioni[i]))
            return static_cast<int>(i) + 1;
    }
    return 0;
}

} // namespace codici
