#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <variant>
#include <vector>

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>

namespace db {

class Transaction;
class Query;
struct QueryColumn;

// A value for a statement parameter; std::monostate is NULL. The value is
// converted to the parameter's own type when the statement runs.
using ParamValue = std::variant<std::monostate, bool, int64_t, double, QString, QDate, QDateTime, QTime>;

inline ParamValue nullValue() { return std::monostate{}; }
inline ParamValue textOrNull(const QString& text)
{
    return text.isEmpty() ? ParamValue{} : ParamValue{text};
}
ParamValue fromVariant(const QVariant& value);

// What a statement's output column is: its name, where it comes from
// ("TABLE.FIELD", empty for expressions), its kind and its size in
// characters (texts) or bytes.
enum class ColumnKind { Text, Integer, Decimal, Float, Date, Time, DateTime, Boolean, Blob, TextBlob };

struct ColumnInfo {
    QString name;
    QString origin;
    ColumnKind kind = ColumnKind::Text;
    int size = 0;
    int decimals = 0;          // digits after the point of scaled numbers
    bool isNumeric() const { return kind == ColumnKind::Integer || kind == ColumnKind::Decimal || kind == ColumnKind::Float; }
    bool isTemporal() const { return kind == ColumnKind::Date || kind == ColumnKind::DateTime; }
};

// One column of the current row. Text forms follow the module's formats:
// decimal comma, dates dd/MM/yyyy.
class Field {
public:
    QString name() const;
    bool isNull() const;
    QString asString() const;
    // The text without its leading and trailing blanks (empty for NULL).
    QString asTrimmedString() const;
    int asInt() const;
    int64_t asInt64() const;
    double asDouble() const;
    bool asBool() const;
    QDate asDate() const;
    QDateTime asDateTime() const;
    QVariant value() const;

private:
    friend class Query;
    Field(const Query* query, int index)
        : query_(query)
        , index_(index)
    {
    }
    const Query* query_;
    int index_;
};

// A prepared statement with ":NAME" parameters, run in one transaction.
class Query {
public:
    explicit Query(Transaction& transaction);
    Query(Transaction& transaction, const QString& sql);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    void prepare(const QString& sql);
    void unprepare();
    bool isPrepared() const;
    const QString& sql() const { return sql_; }

    const QStringList& paramNames() const;
    int paramIndex(const QString& name) const;  // -1 when the statement has no such parameter
    bool hasParam(const QString& name) const { return paramIndex(name) >= 0; }
    void setParam(const QString& name, ParamValue value);
    void setParam(int index, ParamValue value);
    void clearParams();

    // Runs the statement; a SELECT opens its cursor (see next()).
    void execute();
    // Fetches the next row of an open cursor; false at the end.
    bool next();
    // execute() + next(): true when the SELECT returned a row.
    bool open();
    void close();
    bool isOpen() const;
    bool isSelect() const;
    // Affected rows of the last INSERT/UPDATE/DELETE.
    uint64_t rowsAffected() const;

    int fieldCount() const;
    ColumnInfo columnInfo(int index) const;
    int fieldIndex(const QString& name) const;  // -1 when absent
    Field field(int index) const;
    Field field(const QString& name) const;

    Transaction& transaction() const { return transaction_; }

    // Convenience: prepare, bind, run and read the first column of the
    // first row (an invalid QVariant when there is none).
    static QVariant selectValue(Transaction& transaction, const QString& sql,
                                std::initializer_list<std::pair<QString, ParamValue>> params = {});
    // Convenience: prepare, bind and run a statement; returns rows affected.
    static uint64_t exec(Transaction& transaction, const QString& sql,
                         std::initializer_list<std::pair<QString, ParamValue>> params = {});
    // Runs a statement without parameters or result (DDL) directly.
    static void executeImmediate(Transaction& transaction, const QString& sql);

private:
    friend class Field;
    struct Impl;
    std::unique_ptr<Impl> d;
    Transaction& transaction_;
    QString sql_;
};

} // namespace db
