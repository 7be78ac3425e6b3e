#include "accounting/core/controlloimportazione.h"

#include <cmath>
#include <set>

#include "accounting/core/datamodulecontabf.h"
#include "db/query.h"
#include "db/transaction.h"
#include "session/core/tabxform.h"

namespace {

QString dove(int registrazione, int movimento, const QString& campo)
{
    return movimento > 0 ? QStringLiteral("Registrazione %1, movimento %2, campo %3: ").arg(registrazione).arg(movimento).arg(campo)
                         : QStringLiteral("Registrazione %1, campo %2: ").arg(registrazione).arg(campo);
}

bool numeroGiaUsato(db::Transaction& lettura, const TPNota& testata)
{
    return db::Query::selectValue(lettura,
                                  QStringLiteral("SELECT COUNT(*) FROM PNOTA WHERE DATAREGISTRAZIONE = :D AND NREGISTRAZIONE = :N"),
                                  {{QStringLiteral("D"), testata.DATAREGISTRAZIONE},
                                   {QStringLiteral("N"), int64_t{testata.NREGISTRAZIONE}}})
               .toInt()
        > 0;
}

} // namespace

std::optional<QString> controllaRegistrazioniDaImportare(const std::vector<TRegistrazione>& registrazioni,
                                                         TDataModuleContabF& contabilita)
{
    auto lettura = db::Transaction::startReadOnly(contabilita.sessione().IBDatabase1());
    std::set<std::pair<QDate, int>> numeriDelFile;
    int indice = 0;
    for (const TRegistrazione& registrazione : registrazioni) {
        ++indice;
        const TPNota& testata = registrazione.PNota;
        if (!testata.CAUSALE.isEmpty()) {
            TCausale causale;
            if (!contabilita.DecodificaCausale(testata.CAUSALE, causale))
                return dove(indice, 0, QStringLiteral("CAUSALE")) + QStringLiteral("causale %1 inesistente").arg(testata.CAUSALE);
        }
        if (testata.NREGISTRAZIONE != 0) {
            if (!numeriDelFile.insert({testata.DATAREGISTRAZIONE, testata.NREGISTRAZIONE}).second
                || numeroGiaUsato(*lettura, testata))
                return dove(indice, 0, QStringLiteral("NREGISTRAZIONE"))
                    + QStringLiteral("il numero %1 è già usato il %2")
                          .arg(testata.NREGISTRAZIONE)
                          .arg(testata.DATAREGISTRAZIONE.toString(QStringLiteral("dd/MM/yyyy")));
        }
        int numeroMovimento = 0;
        for (const TPNotaMov& movimento : registrazione.Movimenti) {
            ++numeroMovimento;
            if (movimento.DAREAVERE != QLatin1String("D") && movimento.DAREAVERE != QLatin1String("A"))
                return dove(indice, numeroMovimento, QStringLiteral("DAREAVERE")) + QStringLiteral("deve essere D oppure A");
            if (movimento.CONTO.isEmpty() && !movimento.movimentoIva())
                return dove(indice, numeroMovimento, QStringLiteral("CONTO")) + QStringLiteral("obbligatorio");
            if (!movimento.CONTO.isEmpty()) {
                QString conto = movimento.CONTO;
                QString descrizione;
                if (!contabilita.DecodificaConto(conto, descrizione))
                    return dove(indice, numeroMovimento, QStringLiteral("CONTO"))
                        + QStringLiteral("conto %1 inesistente nel piano dei conti").arg(movimento.CONTO);
            }
        }
        TQuadratura quadratura;
        TDataModuleContabF::CalcolaQuadratura(registrazione.Movimenti, quadratura);
        if (std::fabs(quadratura.Sbilancio) >= 0.005)
            // the side named by the balance is the one short of the other
            return QStringLiteral("Registrazione %1: dare e avere non quadrano, mancano %2 in %3")
                .arg(indice)
                .arg(QString::number(std::fabs(quadratura.Sbilancio), 'f', 2).replace(u'.', u','))
                .arg(quadratura.SegnoSbilancio == QLatin1String("A") ? QStringLiteral("avere") : QStringLiteral("dare"));
    }
    return std::nullopt;
}
