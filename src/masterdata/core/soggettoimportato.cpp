#include "masterdata/core/soggettoimportato.h"

#include <QDate>

#include "common/sqltext.h"
#include "db/query.h"
#include "db/transaction.h"

namespace {

struct Voce {
    const char* chiave;
    const char* colonna;
    QString SoggettoImportato::*campo;
};

const Voce kVoci[] = {
    {"ragioneSociale", "RAGSOC", &SoggettoImportato::ragioneSociale},
    {"indirizzo", "INDIRIZZO", &SoggettoImportato::indirizzo},
    {"cap", "CAP", &SoggettoImportato::cap},
    {"citta", "CITTA", &SoggettoImportato::citta},
    {"provincia", "PROVINCIA", &SoggettoImportato::provincia},
    {"codicePaese", "CODICEPAESE", &SoggettoImportato::codicePaese},
    {"partitaIva", "PI", &SoggettoImportato::partitaIva},
    {"pec", "PEC_PERFATTURAELETTRONICA", &SoggettoImportato::pec},
    {"codiceSdi", "SDI_PERFATTURAELETTRONICA", &SoggettoImportato::codiceSdi},
};

} // namespace

QJsonObject SoggettoImportato::json() const
{
    QJsonObject oggetto;
    for (const Voce& voce : kVoci)
        oggetto.insert(QLatin1String(voce.chiave), this->*voce.campo);
    return oggetto;
}

SoggettoImportato SoggettoImportato::daJson(const QJsonObject& oggetto)
{
    SoggettoImportato soggetto;
    for (const Voce& voce : kVoci)
        soggetto.*voce.campo = oggetto.value(QLatin1String(voce.chiave)).toString();
    return soggetto;
}

void SoggettoImportato::inserisci(db::Transaction& transazione, bool fornitore, const QString& codice, int utente) const
{
    QStringList colonne{QStringLiteral("CODICE"), QStringLiteral("DATACREAZIONE"), QStringLiteral("OP1")};
    for (const Voce& voce : kVoci)
        colonne << QString::fromLatin1(voce.colonna);
    db::Query inserimento(transazione,
                          sqltext::insertWithNamedParameters(fornitore ? QStringLiteral("FORNITO") : QStringLiteral("CLIENTI"), colonne));
    inserimento.setParam(QStringLiteral("CODICE"), codice);
    inserimento.setParam(QStringLiteral("DATACREAZIONE"), QDate::currentDate());
    inserimento.setParam(QStringLiteral("OP1"), int64_t(utente));
    for (const Voce& voce : kVoci)
        inserimento.setParam(QString::fromLatin1(voce.colonna), db::textOrNull(sqltext::acuteForApostrophes((this->*voce.campo).trimmed())));
    inserimento.execute();
}
