#include "masterdata/core/letturascriptlayout.h"

namespace scriptlayout {

namespace {

// the largest position or size a widget takes
constexpr qint64 kLimite = (1 << 24) - 1;

std::vector<Voce> sezione(const QStringList& righe, const QString& nome)
{
    std::vector<Voce> voci;
    bool dentro = false;
    for (const QString& grezza : righe) {
        const QString riga = grezza.trimmed();
        if (riga.compare(QLatin1Char('[') + nome + QLatin1Char(']'), Qt::CaseInsensitive) == 0) {
            dentro = true;
            continue;
        }
        if (riga.startsWith(QLatin1Char('['))) {
            dentro = false;
            continue;
        }
        if (!dentro || riga.isEmpty() || riga.startsWith(QStringLiteral("//")))
            continue;
        const qsizetype aperta = riga.indexOf(QLatin1Char('('));
        if (aperta < 0)
            throw ErroreScript(QStringLiteral("Riga non valida: ") + riga);
        // the closing parenthesis, the line's last character
        QString argomenti = riga.mid(aperta + 1);
        argomenti.chop(1);
        voci.push_back({riga.left(aperta).trimmed(), argomenti});
    }
    return voci;
}

} // namespace

Script leggi(const QStringList& righe)
{
    return {sezione(righe, QStringLiteral("OggettiNew")), sezione(righe, QStringLiteral("OggettiStandard")),
            sezione(righe, QStringLiteral("ProprietaOggettiStandard"))};
}

int valore(const QString& testo, int attuale)
{
    const bool relativo = testo.startsWith(QLatin1Char('+')) || testo.startsWith(QLatin1Char('-'));
    bool ok = false;
    const qint64 numero = testo.mid(testo.startsWith(QLatin1Char('+')) ? 1 : 0).toLongLong(&ok);
    const auto fuoriMisura = [](qint64 n) { return n < -kLimite || n > kLimite; };
    if (!ok || fuoriMisura(numero) || fuoriMisura(relativo ? attuale + numero : numero))
        throw ErroreScript(QStringLiteral("Valore non valido: ") + testo);
    return static_cast<int>(relativo ? attuale + numero : numero);
}

} // namespace scriptlayout
