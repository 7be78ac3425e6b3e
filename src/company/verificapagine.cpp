/*
 * Has the database engine validate an archive's pages and turns its findings into breaches and
 * warnings. When repair is asked for, mending passes come first and their findings only decide
 * whether another pass is needed. The closing read-only pass supplies the whole result, so what is
 * reported is what remains after the repair.
 */
#include "company/verificapagine.h"

#include "db/pagevalidation.h"

const QString VerificaPagine::kControllo = QStringLiteral("Pagine dell'archivio");

namespace {

QString nomeDellaParte(db::PageArea parte)
{
    switch (parte) {
    case db::PageArea::Pages:
        return QStringLiteral("pagine");
    case db::PageArea::Records:
        return QStringLiteral("record");
    case db::PageArea::BlobPages:
        return QStringLiteral("pagine dei blob");
    case db::PageArea::DataPages:
        return QStringLiteral("pagine dati");
    case db::PageArea::IndexPages:
        return QStringLiteral("pagine degli indici");
    case db::PageArea::PointerPages:
        return QStringLiteral("pagine puntatori");
    case db::PageArea::TransactionPages:
        return QStringLiteral("pagine delle transazioni");
    case db::PageArea::PageInventory:
        return QStringLiteral("inventario delle pagine");
    }
    // Reached only by a value outside the cases above; the part then has an empty name.
    return {};
}

// The singular text carries its own number, the plural does not: 1 gives "1 errore", 3 gives "3
// errori".
QString quanti(qint64 numero, const char* uno, const char* molti)
{
    return numero == 1 ? QString::fromUtf8(uno) : QStringLiteral("%1 %2").arg(numero).arg(QString::fromUtf8(molti));
}

// A pass of the engine's mend can find what the previous one left (orphan
// pages are released only by a pass that found no error): a few passes
// until one finds nothing.
constexpr int kPassateDiRiparazione = 4;

} // namespace

EsitoVerificaPagine VerificaPagine::esegui(const db::ConnectionParams& archivio, bool ripara)
{
    if (ripara) {
        for (int passata = 0; passata < kPassateDiRiparazione; ++passata) {
            const db::PageValidationResult riparazione = db::validatePages(archivio, db::PageValidationMode::Mend);
            // Warnings count as findings too, so a pass that meets only warnings is followed by
            // another, up to the limit.
            if (riparazione.findings.empty())
                break;
        }
    }
    const db::PageValidationResult esito = db::validatePages(archivio, db::PageValidationMode::ReadOnly);
    EsitoVerificaPagine trovate;
    for (const db::PageFinding& parte : esito.findings) {
        const QString nome = nomeDellaParte(parte.area);
        // The two tests are independent: a part with both errors and warnings appears in both
        // lists.
        if (parte.errors > 0)
            trovate.errori.push_back({kControllo, nome, quanti(parte.errors, "1 errore", "errori")});
        if (parte.warnings > 0)
            trovate.avvisi << QStringLiteral("%1: %2: %3").arg(kControllo, nome, quanti(parte.warnings, "1 avviso", "avvisi"));
    }
    return trovate;
}
