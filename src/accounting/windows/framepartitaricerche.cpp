#include "accounting/windows/framepartitaricerche.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/letturacampi.h"
#include "common/sqltext.h"
#include "session/windows/editdata.h"

namespace {

enum class Confronto { DataUguale, InteroUguale, TestoUguale, Contiene, ContoMovimentato };

struct DefinizioneCriterio {
    const char* etichetta;
    const char* colonna;
    Confronto confronto;
};

const DefinizioneCriterio kCriteri[] = {
    {"Data registrazione", "DATAREGISTRAZIONE", Confronto::DataUguale},
    {"N. registrazione", "NREGISTRAZIONE", Confronto::InteroUguale},
    {"Data documento", "DATADOCUMENTO", Confronto::DataUguale},
    {"N. documento", "NDOCUMENTO", Confronto::Contiene},
    {"Tipo registro IVA", "TIPOREGISTROIVA", Confronto::TestoUguale},
    {"N. registro IVA", "NREGISTROIVA", Confronto::InteroUguale},
    {"N. protocollo", "NPROTOCOLLO", Confronto::InteroUguale},
    {"Causale", "CAUSALE", Confronto::InteroUguale},
    {"Descrizione", "DESCRIZIONESUPPLEMENTARE", Confronto::Contiene},
    {"Codice interno", "CODICEINTERNO", Confronto::InteroUguale},
    {"Conto movimentato", "CONTO", Confronto::ContoMovimentato},
};
static_assert(std::size(kCriteri) == TFramePartitaRicerche::NumeroCriteri);

} // namespace

TFramePartitaRicerche::TFramePartitaRicerche(QWidget* parent)
    : QWidget(parent)
    , BtnAttivaSelez(new QPushButton(QStringLiteral("Attiva &Selez."), this))
    , BtnAnnullaSelez(new QPushButton(QStringLiteral("&Annulla Selez."), this))
    , BtnRitorna(new QPushButton(QStringLiteral("&Ritorna"), this))
{
    auto* layout = new QVBoxLayout(this);
    auto* griglia = new QGridLayout;
    for (size_t i = 0; i < std::size(kCriteri); ++i) {
        QLineEdit* edit = kCriteri[i].confronto == Confronto::DataUguale ? new TEditData(this) : new QLineEdit(this);
        auto* etichetta = new QLabel(QString::fromLatin1(kCriteri[i].etichetta), this);
        etichetta->setBuddy(edit);
        const int riga = static_cast<int>(i / 4) * 2;
        const int colonna = static_cast<int>(i % 4);
        griglia->addWidget(etichetta, riga, colonna);
        griglia->addWidget(edit, riga + 1, colonna);
        campi_.push_back(edit);
    }
    layout->addLayout(griglia);
    auto* pulsanti = new QHBoxLayout;
    for (QPushButton* pulsante : {BtnAttivaSelez, BtnAnnullaSelez, BtnRitorna})
        pulsanti->addWidget(pulsante);
    pulsanti->addStretch();
    layout->addLayout(pulsanti);
    connect(BtnAnnullaSelez, &QPushButton::clicked, this, &TFramePartitaRicerche::svuota);
}

bool TFramePartitaRicerche::vuota() const
{
    for (const QLineEdit* edit : campi_)
        if (!edit->text().trimmed().isEmpty())
            return false;
    return true;
}

void TFramePartitaRicerche::svuota()
{
    for (QLineEdit* edit : campi_)
        edit->clear();
}

std::optional<TFramePartitaRicerche::Selezione> TFramePartitaRicerche::selezione(QString& errore) const
{
    Selezione selezione;
    for (size_t i = 0; i < std::size(kCriteri); ++i) {
        const QString testo = sqltext::acuteForApostrophes(campi_[i]->text().trimmed());
        if (testo.isEmpty())
            continue;
        const DefinizioneCriterio& criterio = kCriteri[i];
        const QString colonna = QString::fromLatin1(criterio.colonna);
        const QString parametro = QStringLiteral("CRITERIO%1").arg(i + 1);
        auto rifiuta = [&] {
            errore = QStringLiteral("Ricerca non eseguita: \"%1\" non è un valore valido per \"%2\"")
                         .arg(testo, QString::fromLatin1(criterio.etichetta));
            return std::nullopt;
        };
        db::ParamValue valore = testo;
        switch (criterio.confronto) {
        case Confronto::DataUguale: {
            const std::optional<QDate> data = leggiData(testo);
            if (!data)
                return rifiuta();
            valore = *data;
            selezione.condizioni += QStringLiteral(" AND %1 = :%2").arg(colonna, parametro);
            break;
        }
        case Confronto::InteroUguale: {
            bool ok = false;
            const qlonglong numero = testo.toLongLong(&ok);
            if (!ok || numero < INT32_MIN || numero > INT32_MAX)
                return rifiuta();
            valore = int64_t(numero);
            selezione.condizioni += QStringLiteral(" AND %1 = :%2").arg(colonna, parametro);
            break;
        }
        case Confronto::TestoUguale:
            selezione.condizioni += QStringLiteral(" AND %1 = :%2").arg(colonna, parametro);
            break;
        case Confronto::Contiene:
            selezione.condizioni += QStringLiteral(" AND %1 CONTAINING CAST(:%2 AS VARCHAR(8191))").arg(colonna, parametro);
            break;
        case Confronto::ContoMovimentato:
            selezione.condizioni += QStringLiteral(" AND EXISTS (SELECT 1 FROM PNOTAMOV M WHERE M.CODICEREGISTRAZIONE = "
                                                   "PNOTA.CODICEINTERNO AND M.CONTO = :%1)")
                                        .arg(parametro);
            break;
        }
        selezione.parametri.push_back({parametro, valore});
        selezione.riepilogo += colonna + QLatin1Char('=') + testo + QLatin1Char(';');
    }
    return selezione;
}
