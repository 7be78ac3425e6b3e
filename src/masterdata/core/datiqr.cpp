#include "masterdata/core/datiqr.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "common/sqltext.h"

namespace datiqr {

const QStringList& colonne()
{
    static const QStringList nomi{QStringLiteral("CF"),        QStringLiteral("PI"),
                                  QStringLiteral("RAGSOC"),    QStringLiteral("PROVINCIA"),
                                  QStringLiteral("CAP"),       QStringLiteral("CITTA"),
                                  QStringLiteral("INDIRIZZO"), QStringLiteral("CODICEPAESE"),
                                  QStringLiteral("PEC_PERFATTURAELETTRONICA"), QStringLiteral("SDI_PERFATTURAELETTRONICA")};
    return nomi;
}

QStringList valori(const Dati& d)
{
    return {d.cf, d.pi, d.ragsoc, d.provincia, d.cap, d.citta, d.indirizzo, d.codicePaese, d.pec, d.sdi};
}

Dati daValori(const QStringList& v)
{
    return {v.value(0), v.value(1), v.value(2), v.value(3), v.value(4),
            v.value(5), v.value(6), v.value(7), v.value(8), v.value(9)};
}

std::optional<Dati> leggi(const QString& testo)
{
    QJsonParseError errore;
    const QJsonDocument documento = QJsonDocument::fromJson(testo.trimmed().toUtf8(), &errore);
    if (errore.error != QJsonParseError::NoError || !documento.isObject())
        return std::nullopt;
    const QJsonObject radice = documento.object();
    const QJsonObject anag = radice.value(QStringLiteral("anag")).toObject();
    const QJsonObject dom = anag.value(QStringLiteral("domFisc")).toObject();
    const QJsonObject sdi = radice.value(QStringLiteral("SDI")).toObject();
    const std::pair<const QJsonObject*, const char*> membri[] = {
        {&anag, "cf"},  {&anag, "piva"}, {&anag, "denom"}, {&dom, "prov"}, {&dom, "cap"},
        {&dom, "com"},  {&dom, "ind"},   {&dom, "naz"},    {&sdi, "pec"},  {&sdi, "cod"}};
    QStringList letti;
    for (const auto& [oggetto, nome] : membri) {
        const QJsonValue valore = oggetto->value(QString::fromLatin1(nome));
        if (valore.isUndefined() || valore.isObject() || valore.isArray())
            return std::nullopt;
        letti << (valore.isString() ? valore.toString().trimmed() : valore.toVariant().toString());
    }
    return daValori(letti);
}

QString differenze(const Dati& trovato, const Dati& qr)
{
    struct Voce {
        QString Dati::*campo;
        const char* nome;
        const char* trovatoParola;
    };
    const Voce voci[] = {{&Dati::ragsoc, "Ragione sociale", "trovata"}, {&Dati::provincia, "Provincia", "trovata"},
                         {&Dati::cap, "CAP", "trovato"},                {&Dati::citta, "Città", "trovata"},
                         {&Dati::indirizzo, "Indirizzo", "trovato"},    {&Dati::codicePaese, "Sigla", "trovata"},
                         {&Dati::pec, "Pec", "trovata"},                {&Dati::sdi, "SDI", "trovato"}};
    QString righe;
    for (const Voce& voce : voci) {
        const QString memorizzato = trovato.*voce.campo;
        const QString codice = sqltext::acuteForApostrophes(qr.*voce.campo);
        if (memorizzato == codice)
            continue;
        const QString nome = QString::fromUtf8(voce.nome);
        righe += nome + QLatin1Char(' ') + QString::fromLatin1(voce.trovatoParola) + QStringLiteral(": ") + memorizzato
            + QStringLiteral("\r\n") + nome + QStringLiteral(" qrcode: ") + codice + QStringLiteral("\r\n");
    }
    return righe;
}

} // namespace datiqr
