#include "accounting/core/registrazionejson.h"

#include <functional>
#include <limits>
#include <type_traits>
#include <map>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "common/errors.h"
#include "common/limitiarchivio.h"

namespace {

// Where a field stands: "Registrazione 3" or "Registrazione 3, movimento 2".
[[noreturn]] void invalid(const QString& where, const QString& key, const QString& why)
{
    throw ErroreOperazione(QStringLiteral("%1, campo %2: %3").arg(where, key, why));
}

QString luogoRegistrazione(int index)
{
    return QStringLiteral("Registrazione %1").arg(index);
}

QString text(const QJsonValue& value)
{
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 15);
    return value.toString();
}

template <typename Record>
using Setter = std::function<void(Record&, const QJsonValue&, const QString&, const QString&)>;

template <typename Record>
Setter<Record> textField(QString Record::*member)
{
    return [member](Record& record, const QJsonValue& value, const QString&, const QString&) { record.*member = text(value); };
}

// Whole numbers fit their 32-bit column; amounts are finite and within what
// the archive adds up exactly.
template <typename Record, typename Number>
Setter<Record> numberField(Number Record::*member)
{
    return [member](Record& record, const QJsonValue& value, const QString& where, const QString& key) {
        if (!value.isDouble())
            invalid(where, key, QStringLiteral("deve essere un numero"));
        const double number = value.toDouble();
        if constexpr (std::is_integral_v<Number>) {
            if (!limitiarchivio::interoAmmesso(number) || number < std::numeric_limits<Number>::min()
                || number > std::numeric_limits<Number>::max())
                invalid(where, key, QStringLiteral("deve essere un numero intero da %1 a %2")
                                        .arg(std::numeric_limits<Number>::min())
                                        .arg(std::numeric_limits<Number>::max()));
        } else if (!limitiarchivio::importoAmmesso(number)) {
            invalid(where, key, QStringLiteral("importo fuori dai limiti dell'archivio"));
        }
        record.*member = static_cast<Number>(number);
    };
}

// A registration's own number leaves room for the numbers that follow it.
template <typename Record>
Setter<Record> registrationNumberField(int Record::*member)
{
    return [member](Record& record, const QJsonValue& value, const QString& where, const QString& key) {
        constexpr double kMassimo = 999999999;
        if (!value.isDouble() || !limitiarchivio::interoAmmesso(value.toDouble()) || value.toDouble() < 0
            || value.toDouble() > kMassimo)
            invalid(where, key, QStringLiteral("deve essere un numero intero da 0 a 999999999"));
        record.*member = static_cast<int>(value.toDouble());
    };
}

template <typename Record>
Setter<Record> dateField(QDate Record::*member)
{
    return [member](Record& record, const QJsonValue& value, const QString& where, const QString& key) {
        const QString textValue = value.toString();
        const QDate date = QDate::fromString(textValue, QStringLiteral("dd/MM/yyyy"));
        if (!textValue.isEmpty() && !date.isValid())
            invalid(where, key, QStringLiteral("data non valida (gg/mm/aaaa)"));
        record.*member = date;
    };
}

const std::map<QString, Setter<TPNota>>& headerFields()
{
    static const std::map<QString, Setter<TPNota>> fields = {
        {QStringLiteral("DATAREGISTRAZIONE"), dateField(&TPNota::DATAREGISTRAZIONE)},
        {QStringLiteral("NREGISTRAZIONE"), registrationNumberField(&TPNota::NREGISTRAZIONE)},
        {QStringLiteral("ESERCIZIO"), textField(&TPNota::ESERCIZIO)},
        {QStringLiteral("CAUSALE"), textField(&TPNota::CAUSALE)},
        {QStringLiteral("DESCRIZIONESUPPLEMENTARE"), textField(&TPNota::DESCRIZIONESUPPLEMENTARE)},
        {QStringLiteral("NDOCUMENTO"), textField(&TPNota::NDOCUMENTO)},
        {QStringLiteral("DATADOCUMENTO"), dateField(&TPNota::DATADOCUMENTO)},
        {QStringLiteral("LINEADOCUMENTO"), textField(&TPNota::LINEADOCUMENTO)},
        {QStringLiteral("IDDOCUMENTO"), numberField(&TPNota::IDDOCUMENTO)},
        {QStringLiteral("TIPOREGISTROIVA"), textField(&TPNota::TIPOREGISTROIVA)},
        {QStringLiteral("NREGISTROIVA"), numberField(&TPNota::NREGISTROIVA)},
        {QStringLiteral("NPROTOCOLLO"), numberField(&TPNota::NPROTOCOLLO)},
        {QStringLiteral("CODICECLIENTE"), textField(&TPNota::CODICECLIENTE)},
        {QStringLiteral("CODICEFORNITORE"), textField(&TPNota::CODICEFORNITORE)},
        {QStringLiteral("IMPORTO"), numberField(&TPNota::IMPORTO)},
        {QStringLiteral("IMPONIBILE"), numberField(&TPNota::IMPONIBILE)},
        {QStringLiteral("DIVISA"), numberField(&TPNota::DIVISA)},
        {QStringLiteral("CAMBIO"), numberField(&TPNota::CAMBIO)},
        {QStringLiteral("PAGAMENTO"), numberField(&TPNota::PAGAMENTO)},
        {QStringLiteral("NRIGABOLLATO"), numberField(&TPNota::NRIGABOLLATO)},
        {QStringLiteral("CODICEINTERNO"), numberField(&TPNota::CODICEINTERNO)},
        {QStringLiteral("FLAGCLIFOR"),
         [](TPNota& record, const QJsonValue& value, const QString& where, const QString& key) {
             const int flag = value.toInt(-1);
             if (flag < 0 || flag > 2)
                 invalid(where, key, QStringLiteral("deve essere 0 (cliente), 1 (fornitore) o 2 (nessuno)"));
             record.FLAGCLIFOR = static_cast<TipoSoggetto>(flag);
         }},
        {QStringLiteral("NUMEROPARTITA"), textField(&TPNota::NUMEROPARTITA)},
        {QStringLiteral("ANNOCOMPLIQIVA"), numberField(&TPNota::ANNOCOMPLIQIVA)},
        {QStringLiteral("MESECOMPLIQIVA"), numberField(&TPNota::MESECOMPLIQIVA)},
    };
    return fields;
}

const std::map<QString, Setter<TPNotaMov>>& movementFields()
{
    static const std::map<QString, Setter<TPNotaMov>> fields = {
        {QStringLiteral("CONTO"), textField(&TPNotaMov::CONTO)},
        {QStringLiteral("CONTO_DESCRIZIONE"), textField(&TPNotaMov::CONTO_DESCRIZIONE)},
        {QStringLiteral("DAREAVERE"), textField(&TPNotaMov::DAREAVERE)},
        {QStringLiteral("IMPONIBILE"), numberField(&TPNotaMov::IMPONIBILE)},
        {QStringLiteral("CODICEIVA"), textField(&TPNotaMov::CODICEIVA)},
        {QStringLiteral("IVA_DESCRIZIONE"), textField(&TPNotaMov::IVA_DESCRIZIONE)},
        {QStringLiteral("IVA_ALIQUOTA"), numberField(&TPNotaMov::IVA_ALIQUOTA)},
        {QStringLiteral("IMPOSTA"), numberField(&TPNotaMov::IMPOSTA)},
        {QStringLiteral("IMPORTOTOTALE"), numberField(&TPNotaMov::IMPORTOTOTALE)},
        {QStringLiteral("DESCRIZIONESUPPLEMENTARE"), textField(&TPNotaMov::DESCRIZIONESUPPLEMENTARE)},
    };
    return fields;
}

template <typename Record>
void fill(Record& record, const QJsonObject& object, const std::map<QString, Setter<Record>>& fields, const QString& where,
          const QString& skip = {})
{
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.key() == skip)
            continue;
        const auto field = fields.find(it.key());
        if (field == fields.end())
            invalid(where, it.key(), QStringLiteral("campo sconosciuto"));
        field->second(record, it.value(), where, it.key());
    }
}

} // namespace

std::vector<TRegistrazione> leggiRegistrazioniJson(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        throw ErroreOperazione(QStringLiteral("File JSON non valido: %1 (posizione %2)").arg(error.errorString()).arg(error.offset));
    if (!document.isArray())
        throw ErroreOperazione(QStringLiteral("File JSON non valido: atteso un elenco di registrazioni"));
    std::vector<TRegistrazione> registrations;
    int index = 0;
    for (const QJsonValue& value : document.array()) {
        ++index;
        if (!value.isObject())
            throw ErroreOperazione(QStringLiteral("Registrazione %1: attesa una registrazione").arg(index));
        const QJsonObject object = value.toObject();
        TRegistrazione registration;
        fill(registration.PNota, object, headerFields(), luogoRegistrazione(index), QStringLiteral("MOVIMENTI"));
        if (!registration.PNota.DATAREGISTRAZIONE.isValid())
            invalid(luogoRegistrazione(index), QStringLiteral("DATAREGISTRAZIONE"), QStringLiteral("obbligatoria"));
        const QJsonValue movements = object.value(QStringLiteral("MOVIMENTI"));
        if (!movements.isArray() || movements.toArray().isEmpty())
            invalid(luogoRegistrazione(index), QStringLiteral("MOVIMENTI"), QStringLiteral("atteso un elenco di almeno un movimento"));
        int movementIndex = 0;
        for (const QJsonValue& movementValue : movements.toArray()) {
            ++movementIndex;
            if (!movementValue.isObject())
                invalid(luogoRegistrazione(index), QStringLiteral("MOVIMENTI"),
                        QStringLiteral("il movimento %1 non è un oggetto").arg(movementIndex));
            TPNotaMov movement;
            fill(movement, movementValue.toObject(), movementFields(),
                 luogoRegistrazione(index) + QStringLiteral(", movimento %1").arg(movementIndex));
            registration.Movimenti.push_back(movement);
        }
        registrations.push_back(std::move(registration));
    }
    return registrations;
}
