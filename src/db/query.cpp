#include "db/query.h"

#include "db/scrittureconfermate.h"

#include <cmath>
#include <cstring>

#include <firebird/Interface.h>
#include <ibase.h>

#include "common/win1252.h"
#include "db/database.h"
#include "db/namedparameters.h"
#include "db/statusguard.h"
#include "db/transaction.h"

namespace db {

namespace {

// Character sets that say nothing about the encoding of their bytes; text read from them goes
// through the UTF-8 or legacy decoder.
constexpr int kCharsetNone = 0;
constexpr int kCharsetOctets = 1;
// Day 0 of an ISC_DATE: 18 November 1858 is day 1, and earlier dates are negative.
const QDate kFirebirdEpoch(1858, 11, 17);

ISC_DATE toIscDate(const QDate& date)
{
    return static_cast<ISC_DATE>(kFirebirdEpoch.daysTo(date));
}

QDate fromIscDate(ISC_DATE date)
{
    return kFirebirdEpoch.addDays(date);
}

// ISC_TIME counts ten-thousandths of a second, ten to a millisecond: 00:00:01.500 is 1500 ms and
// becomes 15000.
ISC_TIME toIscTime(const QTime& time)
{
    return static_cast<ISC_TIME>(time.msecsSinceStartOfDay()) * 10;
}

// Digits below a millisecond are dropped: 15009 gives 1500 ms.
QTime fromIscTime(ISC_TIME time)
{
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(time / 10));
}

// An exponent of 0 or less gives 1. The largest power that fits in the result is 10^18.
int64_t powerOfTen(int exponent)
{
    int64_t value = 1;
    for (int i = 0; i < exponent; ++i)
        value *= 10;
    return value;
}

// Exact text of a scaled integer: "-12.50" for (-1250, -2).
QString scaledToText(int64_t value, int scale)
{
    if (scale >= 0)
        return QString::number(value * powerOfTen(scale));
    const int64_t divisor = powerOfTen(-scale);
    const bool negative = value < 0;
    // Negated as unsigned, because the lowest int64_t has no positive counterpart.
    const uint64_t magnitude = negative ? uint64_t(0) - uint64_t(value) : uint64_t(value);
    // The padding keeps leading zeros: for (-5, -2) the remainder "5" becomes "05" and the text
    // "-0.05". The sign is added apart, since the whole part 0 could not carry it.
    QString fraction = QString::number(magnitude % uint64_t(divisor)).rightJustified(-scale, u'0');
    return QStringLiteral("%1%2.%3").arg(negative ? QStringLiteral("-") : QString()).arg(magnitude / uint64_t(divisor)).arg(fraction);
}

// "12.50" becomes "12.5" and "12.00" becomes "12". Text without a point returns at once, or "100"
// would shrink to "1".
QString stripFractionZeros(QString text)
{
    if (!text.contains(u'.'))
        return text;
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

QString withDecimalComma(QString text)
{
    return text.replace(u'.', u',');
}

// Takes a comma or a point as the decimal sign, whatever the locale. Thousands separators are not
// understood: "1.234,5" turns into "1.234.5" and fails, while "1.234" is read as a little over
// one.
bool parseNumber(QString text, double& out)
{
    text = text.trimmed();
    text.replace(u',', u'.');
    bool ok = false;
    out = text.toDouble(&ok);
    return ok;
}

// The first format that yields a valid date wins; when none fits, the result is an invalid QDate
// and the caller decides whether that is an error.
QDate parseDate(const QString& text)
{
    for (const char* format : {"dd/MM/yyyy", "yyyy-MM-dd", "d/M/yyyy", "dd.MM.yyyy"}) {
        const QDate date = QDate::fromString(text.trimmed(), QLatin1String(format));
        if (date.isValid())
            return date;
    }
    return {};
}

QDateTime parseDateTime(const QString& text)
{
    const QString trimmed = text.trimmed();
    for (const char* format : {"yyyy-MM-dd hh:mm:ss.zzz", "yyyy-MM-dd hh:mm:ss", "dd/MM/yyyy hh:mm:ss", "dd/MM/yyyy hh:mm"}) {
        const QDateTime value = QDateTime::fromString(trimmed, QLatin1String(format));
        if (value.isValid())
            return value;
    }
    // A date without a time means midnight of that day.
    const QDate date = parseDate(trimmed);
    return date.isValid() ? QDateTime(date, QTime(0, 0)) : QDateTime();
}

} // namespace

[[noreturn]] void conversionError(const QString& column)
{
    throw DbError(QStringLiteral("Errore di conversione del valore del parametro %1").arg(column));
}

// One parameter or result column as the engine describes it. offset and nullOffset are byte
// positions in the message buffer of the same metadata and mean nothing in another one.
struct QueryColumn {
    QString name;
    QString relation;
    QString field;
    unsigned type = 0;
    int subType = 0;
    int scale = 0;
    unsigned length = 0;
    unsigned offset = 0;
    unsigned nullOffset = 0;
    unsigned charset = 0;
};

namespace {

// The stored integer before its scale is applied: 12.50 in a NUMERIC with two decimals comes back
// as 1250. The caller has already checked that the column is one of the three integer types.
int64_t rawInteger(const QueryColumn& column, const unsigned char* data)
{
    switch (column.type) {
    case SQL_SHORT:
        return *reinterpret_cast<const int16_t*>(data);
    case SQL_LONG:
        return *reinterpret_cast<const int32_t*>(data);
    default:
        return *reinterpret_cast<const int64_t*>(data);
    }
}

} // namespace

struct Query::Impl {
    Firebird::IStatement* statement = nullptr;
    Firebird::IResultSet* cursor = nullptr;
    Firebird::IMessageMetadata* inputMetadata = nullptr;
    Firebird::IMessageMetadata* outputMetadata = nullptr;
    std::vector<QueryColumn> inputs;
    std::vector<QueryColumn> outputs;
    std::vector<unsigned char> inputBuffer;
    std::vector<unsigned char> outputBuffer;
    NamedParameters named;
    std::vector<ParamValue> values;  // one per distinct name, then one per plain "?"
    std::vector<int> markerValue;    // index in values for each marker
    unsigned statementType = 0;
    QStringList tabelleScritte;   // the tables an INSERT/UPDATE/DELETE, or a block, writes
    // While false, every field reads as NULL, whatever bytes the output buffer still holds.
    bool hasRow = false;
    bool singletonPending = false;   // an EXECUTE ... RETURNING row not yet handed out

    ~Impl() { release(); }

    // Can be called repeatedly, since each pointer is cleared once given back. The cursor goes
    // first because it depends on the statement. Parameter names and values are left alone;
    // unprepare() clears those.
    void release()
    {
        if (cursor) {
            cursor->release();
            cursor = nullptr;
        }
        if (inputMetadata) {
            inputMetadata->release();
            inputMetadata = nullptr;
        }
        if (outputMetadata) {
            outputMetadata->release();
            outputMetadata = nullptr;
        }
        if (statement) {
            statement->release();
            statement = nullptr;
        }
        inputs.clear();
        outputs.clear();
        hasRow = false;
    }

    static std::vector<QueryColumn> describe(Firebird::IMessageMetadata* metadata, Firebird::ThrowStatusWrapper& status)
    {
        std::vector<QueryColumn> columns;
        const unsigned count = metadata->getCount(&status);
        columns.reserve(count);
        for (unsigned i = 0; i < count; ++i) {
            QueryColumn column;
            const char* alias = metadata->getAlias(&status, i);
            // A column without an alias goes by its field name. Names are kept in upper case
            // because fieldIndex() compares them exactly.
            column.name = QString::fromUtf8(alias && *alias ? alias : metadata->getField(&status, i)).toUpper();
            const char* relation = metadata->getRelation(&status, i);
            column.relation = QString::fromUtf8(relation ? relation : "").trimmed().toUpper();
            const char* field = metadata->getField(&status, i);
            column.field = QString::fromUtf8(field ? field : "").trimmed().toUpper();
            // The lowest bit only says that the column may be NULL; with it cleared, the type can
            // be compared with the SQL_ constants.
            column.type = metadata->getType(&status, i) & ~1u;
            column.subType = metadata->getSubType(&status, i);
            column.scale = metadata->getScale(&status, i);
            column.length = metadata->getLength(&status, i);
            column.offset = metadata->getOffset(&status, i);
            column.nullOffset = metadata->getNullOffset(&status, i);
            // The low byte is the character set; the collation sits above it.
            column.charset = metadata->getCharSet(&status, i) & 0xFF;
            columns.push_back(column);
        }
        return columns;
    }

    // Reads the whole blob in the given transaction, which must be the one the id was read in or
    // another that can see it.
    QString readBlobText(Transaction& transaction, const ISC_QUAD& id) const
    {
        Firebird::IAttachment* attachment = transaction.database().attachment();
        Firebird::ITransaction* handle = transaction.handle();
        QByteArray bytes;
        StatusGuard status;
        Firebird::IBlob* blob = nullptr;
        try {
            blob = attachment->openBlob(&status.wrapper(), handle, const_cast<ISC_QUAD*>(&id), 0, nullptr);
            char chunk[32768];
            for (;;) {
                unsigned got = 0;
                const int result = blob->getSegment(&status.wrapper(), sizeof chunk, chunk, &got);
                // RESULT_SEGMENT means the segment was larger than the chunk and more of it
                // follows, so its bytes count like those of a complete one. Any other result ends
                // the reading.
                if (result == Firebird::IStatus::RESULT_OK || result == Firebird::IStatus::RESULT_SEGMENT)
                    bytes.append(chunk, got);
                else
                    break;
            }
            blob->close(&status.wrapper());
        } catch (const Firebird::FbException& e) {
            // A successful close gives up the interface, so release() is called only on the way
            // out after an error.
            if (blob)
                blob->release();
            throw DbError::fromStatus(e.getStatus());
        }
        // Decoded in one go at the end, because a character of several bytes may be split between
        // two chunks.
        return win1252::decodeUtf8OrLegacy(bytes.constData(), bytes.size());
    }

    // Stores the text as a new blob and returns the id that the statement then carries in its
    // place. An empty text gives an empty blob, not NULL.
    ISC_QUAD writeBlobText(Transaction& transaction, const QString& text) const
    {
        Firebird::IAttachment* attachment = transaction.database().attachment();
        Firebird::ITransaction* handle = transaction.handle();
        ISC_QUAD id{};
        const QByteArray bytes = text.toUtf8();
        StatusGuard status;
        Firebird::IBlob* blob = nullptr;
        try {
            blob = attachment->createBlob(&status.wrapper(), handle, &id, 0, nullptr);
            constexpr qsizetype kSegment = 32768;
            // Segments are cut by bytes: 70000 bytes go out as 32768, 32768 and 4464.
            for (qsizetype pos = 0; pos < bytes.size(); pos += kSegment) {
                const auto size = static_cast<unsigned>(std::min(kSegment, bytes.size() - pos));
                blob->putSegment(&status.wrapper(), size, bytes.constData() + pos);
            }
            blob->close(&status.wrapper());
        } catch (const Firebird::FbException& e) {
            if (blob)
                blob->release();
            throw DbError::fromStatus(e.getStatus());
        }
        return id;
    }

    // The parameter's name for messages: its :NAME, else its position.
    QString labelOf(size_t marker) const
    {
        const int valueIndex = marker < markerValue.size() ? markerValue[marker] : -1;
        // The slots of plain markers come after the names, so they fail this test and are shown by
        // their position, counted from 1.
        if (valueIndex >= 0 && valueIndex < named.names.size())
            return named.names[valueIndex];
        return QString::number(marker + 1);
    }

    // Writes one value into the input buffer in the type the engine expects for that marker,
    // converting where the pair of types allows it. Pairs that don't match end in a DbError naming
    // the parameter.
    void encode(Transaction& transaction, size_t marker, const ParamValue& value)
    {
        const QueryColumn& column = inputs[marker];
        auto conversionError = [&]() { db::conversionError(labelOf(marker)); };
        unsigned char* base = inputBuffer.data();
        auto* nullFlag = reinterpret_cast<short*>(base + column.nullOffset);
        // For NULL only the indicator counts, so the data bytes keep what was there.
        if (std::holds_alternative<std::monostate>(value)) {
            *nullFlag = -1;
            return;
        }
        *nullFlag = 0;
        unsigned char* data = base + column.offset;

        switch (column.type) {
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64: {
            int64_t scaled = 0;
            // The engine takes scaled integers: with scale -2 the factor is 100, so 12.5, as a
            // number or as the text "12,5", is sent as 1250. Surplus decimals are rounded, not
            // cut.
            const int64_t factor = powerOfTen(-column.scale);
            if (const auto* i = std::get_if<int64_t>(&value))
                scaled = *i * factor;
            else if (const auto* b = std::get_if<bool>(&value))
                scaled = (*b ? 1 : 0) * factor;
            else if (const auto* d = std::get_if<double>(&value))
                scaled = std::llround(*d * double(factor));
            else if (const auto* s = std::get_if<QString>(&value)) {
                double parsed = 0;
                if (!parseNumber(*s, parsed))
                    conversionError();
                scaled = std::llround(parsed * double(factor));
            } else
                conversionError();
            if (column.type == SQL_SHORT)
                *reinterpret_cast<int16_t*>(data) = static_cast<int16_t>(scaled);
            else if (column.type == SQL_LONG)
                *reinterpret_cast<int32_t*>(data) = static_cast<int32_t>(scaled);
            else
                *reinterpret_cast<int64_t*>(data) = scaled;
            return;
        }
        case SQL_FLOAT:
        case SQL_DOUBLE:
        case SQL_D_FLOAT: {
            double number = 0;
            if (const auto* i = std::get_if<int64_t>(&value))
                number = double(*i);
            else if (const auto* d = std::get_if<double>(&value))
                number = *d;
            else if (const auto* b = std::get_if<bool>(&value))
                number = *b ? 1 : 0;
            else if (const auto* s = std::get_if<QString>(&value)) {
                if (!parseNumber(*s, number))
                    conversionError();
            } else
                conversionError();
            if (column.type == SQL_FLOAT)
                *reinterpret_cast<float*>(data) = static_cast<float>(number);
            else
                *reinterpret_cast<double*>(data) = number;
            return;
        }
        // Takes only a bool or an integer; a text such as "True" is a conversion error here.
        case SQL_BOOLEAN: {
            bool flag = false;
            if (const auto* b = std::get_if<bool>(&value))
                flag = *b;
            else if (const auto* i = std::get_if<int64_t>(&value))
                flag = *i != 0;
            else
                conversionError();
            *reinterpret_cast<FB_BOOLEAN*>(data) = flag ? FB_TRUE : FB_FALSE;
            return;
        }
        case SQL_TYPE_DATE: {
            QDate date;
            if (const auto* d = std::get_if<QDate>(&value))
                date = *d;
            else if (const auto* t = std::get_if<QDateTime>(&value))
                date = t->date();
            else if (const auto* s = std::get_if<QString>(&value))
                date = parseDate(*s);
            // Text that cannot be read as a date is an error, not NULL. This includes empty text,
            // so a caller who wants NULL must pass an empty ParamValue.
            if (!date.isValid())
                conversionError();
            *reinterpret_cast<ISC_DATE*>(data) = toIscDate(date);
            return;
        }
        case SQL_TYPE_TIME: {
            QTime time;
            if (const auto* t = std::get_if<QTime>(&value))
                time = *t;
            else if (const auto* dt = std::get_if<QDateTime>(&value))
                time = dt->time();
            else if (const auto* s = std::get_if<QString>(&value))
                time = QTime::fromString(s->trimmed(), QStringLiteral("hh:mm:ss"));
            // A text must have hours, minutes and seconds: "10:30" fails, "10:30:00" passes.
            if (!time.isValid())
                conversionError();
            *reinterpret_cast<ISC_TIME*>(data) = toIscTime(time);
            return;
        }
        case SQL_TIMESTAMP: {
            QDateTime stamp;
            if (const auto* t = std::get_if<QDateTime>(&value))
                stamp = *t;
            else if (const auto* d = std::get_if<QDate>(&value))
                stamp = QDateTime(*d, QTime(0, 0));
            else if (const auto* s = std::get_if<QString>(&value))
                stamp = parseDateTime(*s);
            if (!stamp.isValid())
                conversionError();
            auto* target = reinterpret_cast<ISC_TIMESTAMP*>(data);
            target->timestamp_date = toIscDate(stamp.date());
            target->timestamp_time = toIscTime(stamp.time());
            return;
        }
        // The blob is written now, before the statement runs, and the message carries only its id.
        case SQL_BLOB: {
            *reinterpret_cast<ISC_QUAD*>(data) = writeBlobText(transaction, textOf(value));
            return;
        }
        case SQL_TEXT:
        case SQL_VARYING: {
            const QByteArray bytes = column.charset == kCharsetOctets ? textOf(value).toLatin1() : textOf(value).toUtf8();
            // The limit is in bytes, not characters: in UTF-8 an "è" takes two. Longer text is
            // refused rather than cut.
            if (static_cast<unsigned>(bytes.size()) > column.length)
                throw DbError(QStringLiteral("Testo troppo lungo per il parametro %1 (%2 byte, massimo %3)")
                                  .arg(labelOf(marker)).arg(bytes.size()).arg(column.length));
            // A VARCHAR carries its length in two bytes before the text.
            if (column.type == SQL_VARYING) {
                *reinterpret_cast<uint16_t*>(data) = static_cast<uint16_t>(bytes.size());
                std::memcpy(data + sizeof(uint16_t), bytes.constData(), bytes.size());
            } else {
                // A CHAR has no length of its own, so blanks fill it. This also wipes out what a
                // longer value left there in an earlier execution.
                std::memset(data, ' ', column.length);
                std::memcpy(data, bytes.constData(), bytes.size());
            }
            return;
        }
        case SQL_NULL:
            return; // only the indicator matters ("? IS NULL")
        default:
            throw DbError(QStringLiteral("Tipo di parametro non gestito (%1) per %2").arg(column.type).arg(labelOf(marker)));
        }
    }

    // The text sent when a value goes into a character or blob parameter. Dates come out in ISO
    // form and numbers with a point, unlike Field::asString(), which writes for display.
    static QString textOf(const ParamValue& value)
    {
        if (const auto* s = std::get_if<QString>(&value))
            return *s;
        if (const auto* i = std::get_if<int64_t>(&value))
            return QString::number(*i);
        // Fifteen significant digits keep 0.1 as "0.1" instead of showing the binary remainder.
        if (const auto* d = std::get_if<double>(&value))
            return QString::number(*d, 'g', 15);
        if (const auto* b = std::get_if<bool>(&value))
            return *b ? QStringLiteral("1") : QStringLiteral("0");
        if (const auto* d = std::get_if<QDate>(&value))
            return d->toString(Qt::ISODate);
        if (const auto* t = std::get_if<QDateTime>(&value))
            return t->toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
        if (const auto* t = std::get_if<QTime>(&value))
            return t->toString(QStringLiteral("hh:mm:ss"));
        return {};
    }
};

// Integer types are widened to int64_t and types not listed go through their text. An invalid or
// null variant gives a default ParamValue, the same one execute() uses for NULL.
ParamValue fromVariant(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return static_cast<int64_t>(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::QDate:
        return value.toDate();
    case QMetaType::QDateTime:
        return value.toDateTime();
    case QMetaType::QTime:
        return value.toTime();
    default:
        return value.toString();
    }
}

Query::Query(Transaction& transaction)
    : d(std::make_unique<Impl>())
    , transaction_(transaction)
{
}

Query::Query(Transaction& transaction, const QString& sql)
    : Query(transaction)
{
    prepare(sql);
}

Query::~Query() = default;

void Query::prepare(const QString& sql)
{
    unprepare();
    sql_ = sql;
    d->named = NamedParameters::parse(sql);
    Firebird::IAttachment* attachment = transaction_.database().attachment();
    transaction_.ensureStarted();
    Firebird::ITransaction* handle = transaction_.handle();
    const QByteArray text = d->named.positionalSql.toUtf8();
    StatusGuard status;
    try {
        d->statement = attachment->prepare(&status.wrapper(), handle, 0, text.constData(), 3,
                                           Firebird::IStatement::PREPARE_PREFETCH_METADATA);
        d->statementType = d->statement->getType(&status.wrapper());
        // what a write or an executed block writes, read once here
        const bool scrittura = d->statementType == isc_info_sql_stmt_insert || d->statementType == isc_info_sql_stmt_update ||
                               d->statementType == isc_info_sql_stmt_delete || d->statementType == isc_info_sql_stmt_exec_procedure;
        d->tabelleScritte = scrittura ? tabelleScritte(sql) : QStringList();
        d->inputMetadata = d->statement->getInputMetadata(&status.wrapper());
        d->outputMetadata = d->statement->getOutputMetadata(&status.wrapper());
        d->inputs = Impl::describe(d->inputMetadata, status.wrapper());
        d->outputs = Impl::describe(d->outputMetadata, status.wrapper());
        d->inputBuffer.assign(d->inputMetadata->getMessageLength(&status.wrapper()), 0);
        d->outputBuffer.assign(d->outputMetadata->getMessageLength(&status.wrapper()), 0);
    } catch (const Firebird::FbException& e) {
        DbError error = DbError::fromStatus(e.getStatus());
        d->release();
        throw error;
    }
    // one value slot per distinct name, then one per plain "?"
    const int distinct = static_cast<int>(d->named.names.size());
    d->markerValue.clear();
    int plain = 0;
    for (int nameIndex : d->named.markerToName)
        d->markerValue.push_back(nameIndex >= 0 ? nameIndex : distinct + plain++);
    d->values.assign(distinct + plain, ParamValue{});
}

void Query::unprepare()
{
    d->release();
    d->values.clear();
    d->markerValue.clear();
    d->named = {};
}

bool Query::isPrepared() const
{
    return d->statement != nullptr;
}

const QStringList& Query::paramNames() const
{
    return d->named.names;
}

// Returns -1 for an unknown name. The exact comparison goes first because it is cheaper and
// usually enough; the second pass ignores case.
int Query::paramIndex(const QString& name) const
{
    // names are kept upper-cased; callers mostly spell them that way
    const QStringList& names = d->named.names;
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (names[i] == name)
            return static_cast<int>(i);
    }
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

void Query::setParam(const QString& name, ParamValue value)
{
    const int index = paramIndex(name);
    if (index < 0)
        throw DbError(QStringLiteral("Parametro %1 non presente nell'istruzione").arg(name));
    // One slot feeds each place where the name stands in the statement.
    d->values[index] = std::move(value);
}

// The index counts value slots, not markers: names first, in order of first use, then the plain
// "?".
void Query::setParam(int index, ParamValue value)
{
    if (index < 0 || index >= static_cast<int>(d->values.size()))
        throw DbError(QStringLiteral("Parametro %1 non presente nell'istruzione").arg(index));
    d->values[index] = std::move(value);
}

// Sets the parameters back to NULL and keeps the statement prepared.
void Query::clearParams()
{
    std::fill(d->values.begin(), d->values.end(), ParamValue{});
}

bool Query::isSelect() const
{
    return d->statementType == isc_info_sql_stmt_select || d->statementType == isc_info_sql_stmt_select_for_upd;
}

void Query::execute()
{
    if (!d->statement)
        throw DbError(QStringLiteral("Istruzione non preparata"));
    close();
    transaction_.ensureStarted();
    static const ParamValue kNull;
    for (size_t i = 0; i < d->inputs.size(); ++i) {
        const int valueIndex = i < d->markerValue.size() ? d->markerValue[i] : -1;
        d->encode(transaction_, i, valueIndex >= 0 ? d->values[valueIndex] : kNull);
    }
    Firebird::ITransaction* handle = transaction_.handle();
    StatusGuard status;
    try {
        if (isSelect()) {
            d->cursor = d->statement->openCursor(&status.wrapper(), handle, d->inputMetadata, d->inputBuffer.data(),
                                                 d->outputMetadata, 0);
        } else {
            d->statement->execute(&status.wrapper(), handle, d->inputMetadata, d->inputBuffer.data(), d->outputMetadata,
                                  d->outputBuffer.data());
            for (const QString& tabella : d->tabelleScritte)
                transaction_.segnaScrittura(tabella);
            d->singletonPending = !d->outputs.empty();
            d->hasRow = d->singletonPending;
        }
    } catch (const Firebird::FbException& e) {
        throw DbError::fromStatus(e.getStatus());
    }
}

bool Query::next()
{
    // The second call finds no cursor, sets hasRow to false and ends the result.
    if (d->singletonPending) {
        d->singletonPending = false;
        return true;
    }
    if (!d->cursor) {
        d->hasRow = false;
        return false;
    }
    StatusGuard status;
    try {
        // Each fetch overwrites the same buffer, so a Field taken earlier now shows the new row.
        const int result = d->cursor->fetchNext(&status.wrapper(), d->outputBuffer.data());
        d->hasRow = result == Firebird::IStatus::RESULT_OK;
    } catch (const Firebird::FbException& e) {
        // Copied out before close(), which makes an engine call of its own.
        DbError error = DbError::fromStatus(e.getStatus());
        close();
        throw error;
    }
    // The cursor closes itself after the last row, and isOpen() turns false without a call from
    // outside.
    if (!d->hasRow)
        close();
    return d->hasRow;
}

// Returns whether there is a first row, which is then already current; a loop after it must read
// that row before calling next().
bool Query::open()
{
    execute();
    return next();
}

// Does not touch the statement or its parameters, so execute() can follow. Errors are swallowed
// because next() calls this while reporting another failure.
void Query::close()
{
    d->singletonPending = false;
    if (!d->cursor)
        return;
    Firebird::IResultSet* cursor = d->cursor;
    // Cleared first, so that no path can use or close the cursor a second time.
    d->cursor = nullptr;
    StatusGuard status;
    try {
        cursor->close(&status.wrapper());
    } catch (const Firebird::FbException&) {
        cursor->release();
    }
}

// Tells about a cursor only: a statement with a RETURNING row answers false even while that row
// waits.
bool Query::isOpen() const
{
    return d->cursor != nullptr;
}

// The count of the last execution as the engine keeps it, or 0 when nothing is prepared.
uint64_t Query::rowsAffected() const
{
    if (!d->statement)
        return 0;
    return guarded([&](Firebird::ThrowStatusWrapper& status) { return d->statement->getAffectedRecords(&status); });
}

int Query::fieldCount() const
{
    return static_cast<int>(d->outputs.size());
}

ColumnInfo Query::columnInfo(int index) const
{
    // An index out of range throws std::out_of_range here, not the DbError of field().
    const QueryColumn& column = d->outputs.at(static_cast<size_t>(index));
    ColumnInfo info;
    info.name = column.name;
    // Expressions have no table or field behind them, so their origin stays empty.
    if (!column.relation.isEmpty() && !column.field.isEmpty())
        info.origin = column.relation + QLatin1Char('.') + column.field;
    info.size = static_cast<int>(column.length);
    switch (column.type) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        info.kind = column.scale < 0 ? ColumnKind::Decimal : ColumnKind::Integer;
        // The engine's scale is negative: -2 means two decimals.
        info.decimals = -column.scale;
        break;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        info.kind = ColumnKind::Float;
        break;
    case SQL_TYPE_DATE:
        info.kind = ColumnKind::Date;
        break;
    case SQL_TYPE_TIME:
        info.kind = ColumnKind::Time;
        break;
    case SQL_TIMESTAMP:
        info.kind = ColumnKind::DateTime;
        break;
    case SQL_BOOLEAN:
        info.kind = ColumnKind::Boolean;
        break;
    case SQL_BLOB:
        // Subtype 1 marks a text blob.
        info.kind = column.subType == 1 ? ColumnKind::TextBlob : ColumnKind::Blob;
        break;
    default: {
        info.kind = ColumnKind::Text;
        constexpr unsigned kCharsetUtf8 = 4;
        // The engine reserves four bytes for each UTF-8 character: a VARCHAR(30) reports 120,
        // shown as 30.
        if (column.charset == kCharsetUtf8)
            info.size = static_cast<int>(column.length / 4);
        break;
    }
    }
    return info;
}

// With two columns of the same name the first one wins. Returns -1 when there is none.
int Query::fieldIndex(const QString& name) const
{
    const QString upper = name.toUpper();
    for (size_t i = 0; i < d->outputs.size(); ++i) {
        if (d->outputs[i].name == upper)
            return static_cast<int>(i);
    }
    return -1;
}

Field Query::field(int index) const
{
    if (index < 0 || index >= fieldCount())
        throw DbError(QStringLiteral("Colonna %1 non presente nel risultato").arg(index));
    // A Field is a view, holding only this query and an index. It must not outlive the query or be
    // kept across another prepare().
    return Field(this, index);
}

Field Query::field(const QString& name) const
{
    const int index = fieldIndex(name);
    if (index < 0)
        throw DbError(QStringLiteral("Colonna %1 non presente nel risultato").arg(name));
    return Field(this, index);
}

// The first column of the first row. No row and a NULL both give an invalid QVariant, so a caller
// cannot tell them apart.
QVariant Query::selectValue(Transaction& transaction, const QString& sql,
                            std::initializer_list<std::pair<QString, ParamValue>> params)
{
    Query query(transaction, sql);
    for (const auto& [name, value] : params)
        query.setParam(name, value);
    if (!query.open())
        return {};
    // Taken before close(), while the row is still the current one.
    QVariant value = query.field(0).value();
    query.close();
    return value.isNull() ? QVariant() : value;
}

// Prepares, runs and drops the statement in one call and returns how many rows it touched.
uint64_t Query::exec(Transaction& transaction, const QString& sql,
                     std::initializer_list<std::pair<QString, ParamValue>> params)
{
    Query query(transaction, sql);
    for (const auto& [name, value] : params)
        query.setParam(name, value);
    query.execute();
    return query.rowsAffected();
}

// Sends the text as it stands: ":NAME" is not turned into a parameter and no result comes back.
// Unlike execute(), it does not call segnaScrittura().
void Query::executeImmediate(Transaction& transaction, const QString& sql)
{
    Firebird::IAttachment* attachment = transaction.database().attachment();
    transaction.ensureStarted();
    Firebird::ITransaction* handle = transaction.handle();
    const QByteArray text = sql.toUtf8();
    guarded([&](Firebird::ThrowStatusWrapper& status) {
        attachment->execute(&status, handle, 0, text.constData(), 3, nullptr, nullptr, nullptr, nullptr);
    });
}

// ---- Field -------------------------------------------------------------

QString Field::name() const
{
    return query_->d->outputs[index_].name;
}

bool Field::isNull() const
{
    const QueryColumn& column = query_->d->outputs[index_];
    // Before the first next() and after the last row the buffer holds no valid row, so fields
    // count as NULL.
    if (!query_->d->hasRow)
        return true;
    return *reinterpret_cast<const short*>(query_->d->outputBuffer.data() + column.nullOffset) != 0;
}

QVariant Field::value() const
{
    if (isNull())
        return {};
    const QueryColumn& column = query_->d->outputs[index_];
    switch (column.type) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        // Integers with decimals become a double; those without stay qlonglong, so big keys lose
        // no digits.
        if (column.scale < 0)
            return asDouble();
        return QVariant::fromValue<qlonglong>(asInt64());
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return asDouble();
    case SQL_BOOLEAN:
        return asBool();
    case SQL_TYPE_DATE:
        return asDate();
    case SQL_TIMESTAMP:
        return asDateTime();
    case SQL_TYPE_TIME:
        return fromIscTime(*reinterpret_cast<const ISC_TIME*>(query_->d->outputBuffer.data() + column.offset));
    default:
        return asString();
    }
}

// Drops blanks at both ends, while asString() removes only the trailing ones of a CHAR.
QString Field::asTrimmedString() const
{
    QString valore = asString();
    // most texts have no blanks to drop: no second copy for them
    if (!valore.isEmpty() && (valore.front().isSpace() || valore.back().isSpace()))
        return valore.trimmed();
    return valore;
}

QString Field::asString() const
{
    if (isNull())
        return {};
    const QueryColumn& column = query_->d->outputs[index_];
    const unsigned char* data = query_->d->outputBuffer.data() + column.offset;
    switch (column.type) {
    case SQL_TEXT: {
        QString text = column.charset == kCharsetNone || column.charset == kCharsetOctets
            ? win1252::decodeUtf8OrLegacy(reinterpret_cast<const char*>(data), column.length)
            : QString::fromUtf8(reinterpret_cast<const char*>(data), column.length);
        // CHAR values come padded to the declared byte length
        qsizetype end = text.size();
        // Blanks that were stored on purpose at the end of a CHAR go with the padding; a VARCHAR
        // keeps its own.
        while (end > 0 && text[end - 1] == u' ')
            --end;
        text.truncate(end);
        return text;
    }
    case SQL_VARYING: {
        // The first two bytes give the length in bytes; what follows the text in the buffer is
        // left over.
        const uint16_t length = *reinterpret_cast<const uint16_t*>(data);
        const char* bytes = reinterpret_cast<const char*>(data + sizeof(uint16_t));
        return column.charset == kCharsetNone || column.charset == kCharsetOctets
            ? win1252::decodeUtf8OrLegacy(bytes, length)
            : QString::fromUtf8(bytes, length);
    }
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        // For 1250 with scale -2 the steps are "12.50", "12.5" and "12,5".
        return withDecimalComma(stripFractionZeros(scaledToText(rawInteger(column, data), column.scale)));
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return withDecimalComma(QString::number(asDouble(), 'g', 15));
    case SQL_BOOLEAN:
        return asBool() ? QStringLiteral("True") : QStringLiteral("False");
    case SQL_TYPE_DATE:
        return asDate().toString(QStringLiteral("dd/MM/yyyy"));
    case SQL_TIMESTAMP: {
        const QDateTime stamp = asDateTime();
        // A timestamp at midnight is shown as a bare date, since the column may hold dates without
        // a time.
        if (stamp.time() == QTime(0, 0))
            return stamp.date().toString(QStringLiteral("dd/MM/yyyy"));
        return stamp.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    }
    case SQL_TYPE_TIME:
        return fromIscTime(*reinterpret_cast<const ISC_TIME*>(data)).toString(QStringLiteral("hh:mm:ss"));
    case SQL_BLOB:
        // The row holds only the blob's id, so each call reads the content again from the engine;
        // keep the result when it is needed twice.
        return query_->d->readBlobText(query_->transaction_, *reinterpret_cast<const ISC_QUAD*>(data));
    default:
        throw DbError(QStringLiteral("Tipo di colonna non gestito (%1) per %2").arg(column.type).arg(column.name));
    }
}

int64_t Field::asInt64() const
{
    if (isNull())
        return 0;
    const QueryColumn& column = query_->d->outputs[index_];
    const unsigned char* data = query_->d->outputBuffer.data() + column.offset;
    int64_t raw = 0;
    switch (column.type) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        raw = rawInteger(column, data);
        break;
    case SQL_BOOLEAN:
        return *reinterpret_cast<const FB_BOOLEAN*>(data) ? 1 : 0;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        // Rounds to the nearest whole number, halves away from zero: 2.5 gives 3 and -2.5 gives
        // -3.
        return std::llround(asDouble());
    default: {
        // Other types are read through their text, so "12,5" in a VARCHAR gives 13. Text that is
        // no number throws instead of giving 0, which is kept for NULL.
        double number = 0;
        if (!parseNumber(asString(), number))
            throw DbError(QStringLiteral("'%1' non è un numero valido").arg(asString()));
        return std::llround(number);
    }
    }
    if (column.scale >= 0)
        return raw * powerOfTen(column.scale);
    // Decimals are rounded in the same way: 1250 with scale -2 is 12.5 and gives 13.
    return std::llround(double(raw) / double(powerOfTen(-column.scale)));
}

int Field::asInt() const
{
    return static_cast<int>(asInt64());
}

double Field::asDouble() const
{
    if (isNull())
        return 0;
    const QueryColumn& column = query_->d->outputs[index_];
    const unsigned char* data = query_->d->outputBuffer.data() + column.offset;
    switch (column.type) {
    case SQL_FLOAT:
        return *reinterpret_cast<const float*>(data);
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return *reinterpret_cast<const double*>(data);
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
        const int64_t raw = rawInteger(column, data);
        if (column.scale >= 0)
            return double(raw * powerOfTen(column.scale));
        // The decimal text is exact, so the double is the one nearest to the stored value even
        // when the raw integer is too big for a double to hold exactly.
        return scaledToText(raw, column.scale).toDouble();
    }
    default: {
        double number = 0;
        if (!parseNumber(asString(), number))
            throw DbError(QStringLiteral("'%1' non è un numero valido").arg(asString()));
        return number;
    }
    }
}

bool Field::asBool() const
{
    if (isNull())
        return false;
    // Goes through the rounded integer, so 0.4 counts as false. A text column must hold a number:
    // "True" throws.
    return asInt64() != 0;
}

// NULL and text that matches no known date format both give an invalid QDate, without an
// exception.
QDate Field::asDate() const
{
    if (isNull())
        return {};
    const QueryColumn& column = query_->d->outputs[index_];
    const unsigned char* data = query_->d->outputBuffer.data() + column.offset;
    if (column.type == SQL_TYPE_DATE)
        return fromIscDate(*reinterpret_cast<const ISC_DATE*>(data));
    // asDate() and asDateTime() call each other for the other's type but read their own directly,
    // so the calls cannot go round in circles.
    if (column.type == SQL_TIMESTAMP)
        return asDateTime().date();
    return parseDate(asString());
}

QDateTime Field::asDateTime() const
{
    if (isNull())
        return {};
    const QueryColumn& column = query_->d->outputs[index_];
    const unsigned char* data = query_->d->outputBuffer.data() + column.offset;
    if (column.type == SQL_TIMESTAMP) {
        const auto* stamp = reinterpret_cast<const ISC_TIMESTAMP*>(data);
        return QDateTime(fromIscDate(stamp->timestamp_date), fromIscTime(stamp->timestamp_time));
    }
    // A plain date becomes midnight of that day, as parseDateTime() does for text.
    if (column.type == SQL_TYPE_DATE)
        return QDateTime(asDate(), QTime(0, 0));
    return parseDateTime(asString());
}

} // namespace db
