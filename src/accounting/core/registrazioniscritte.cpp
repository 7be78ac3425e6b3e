#include "accounting/core/registrazioniscritte.h"

#include <QStringList>

#include "accounting/core/registrazione.h"
#include "common/formatoitaliano.h"

void RegistrazioniScritte::aggiungi(const TPNota& scritta)
{
    scritte_.push_back({scritta.NREGISTRAZIONE, scritta.DATAREGISTRAZIONE});
}

QString RegistrazioniScritte::descrizione() const
{
    if (scritte_.empty())
        return {};
    // the numbers of one date together, dates in the order written
    QStringList perData;
    QStringList numeri;
    QDate data = scritte_.front().data;
    auto chiudiData = [&] {
        perData << QStringLiteral("n. ") + numeri.join(QStringLiteral(", ")) + QStringLiteral(" del ") + formato_italiano::data(data);
        numeri.clear();
    };
    for (const Scritta& scritta : scritte_) {
        if (scritta.data != data) {
            chiudiData();
            data = scritta.data;
        }
        numeri << QString::number(scritta.numero);
    }
    chiudiData();
    if (scritte_.size() == 1)
        return QStringLiteral("registrazione ") + perData.front();
    return QStringLiteral("%1 registrazioni: ").arg(scritte_.size()) + perData.join(QStringLiteral("; "));
}
