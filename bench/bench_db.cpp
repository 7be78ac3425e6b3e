// Inserts and reads back 100,000 rows through the database layer and, in the
// same run, through the raw Firebird client API; prints the ratios.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <firebird/Interface.h>
#include <ibase.h>

#include "benchutil.h"
#include "db/database.h"
#include "db/firebirdclient.h"
#include "db/query.h"
#include "db/transaction.h"

using bench::seconds;

namespace {

const int kRows = 100000 * bench::scala();
constexpr int kRounds = 6;

// Used by both routes so that they store the same text. The longest, for 99999, is 20 characters,
// well within the VARCHAR(40) column.
QString nameOf(int i)
{
    return QStringLiteral("Cliente numero %1").arg(i);
}

// Each measurement writes a table of its own: no earlier deletions leave
// garbage for it to collect.
QString newTable(db::Database& database)
{
    // Static, so the numbering goes on across calls: B1 and B2 in the first round, B12 at the end
    // of the sixth.
    static int counter = 0;
    const QString name = QStringLiteral("B%1").arg(++counter);
    db::Transaction transaction(database);
    db::Query::executeImmediate(transaction, QStringLiteral("CREATE TABLE %1 (ID INTEGER NOT NULL, NOME VARCHAR(40), "
                                                            "IMPORTO DOUBLE PRECISION, DATA DATE)").arg(name));
    // The table has to be committed before the transactions of the measurements can use it.
    transaction.commit();
    return name;
}

// Positional marks, because the raw client API knows no named parameters; the layer's insert has
// its own text with names.
QByteArray insertSql(const QString& table)
{
    return QStringLiteral("INSERT INTO %1 (ID, NOME, IMPORTO, DATA) VALUES (?, ?, ?, ?)").arg(table).toUtf8();
}

QByteArray selectSql(const QString& table)
{
    return QStringLiteral("SELECT ID, NOME, IMPORTO, DATA FROM %1").arg(table).toUtf8();
}

void insertThroughLayer(db::Database& database, const QString& table)
{
    db::Transaction transaction(database);
    db::Query insert(transaction, QStringLiteral("INSERT INTO %1 (ID, NOME, IMPORTO, DATA) VALUES (:ID, :NOME, :IMPORTO, :DATA)").arg(table));
    // The names are resolved once, outside the loop, so the lookup is not paid again for each row.
    const int id = insert.paramIndex("ID");
    const int name = insert.paramIndex("NOME");
    const int amount = insert.paramIndex("IMPORTO");
    const int date = insert.paramIndex("DATA");
    const QDate start(2026, 1, 1);
    for (int i = 0; i < kRows; ++i) {
        insert.setParam(id, int64_t(i));
        insert.setParam(name, nameOf(i));
        insert.setParam(amount, i * 1.25);
        // The remainder walks from 1 January to 31 December 2026 and then starts again, so the
        // stored dates stay within one year.
        insert.setParam(date, start.addDays(i % 365));
        insert.execute();
    }
    transaction.commit();
}

// Adds the number, the length of the name, the truncated amount and the day of the month. Row 5
// gives 5 + 16 + 6 + 6 = 33: "Cliente numero 5" has 16 characters, 6.25 becomes 6 and the date is
// 6 January. A change here must be made in the raw read as well, or main reports a disagreement.
int64_t readThroughLayer(db::Database& database, const QString& table)
{
    db::Transaction transaction(database);
    db::Query select(transaction, QString::fromUtf8(selectSql(table)));
    int64_t checksum = 0;
    select.execute();
    while (select.next()) {
        checksum += select.field(0).asInt64();
        checksum += select.field(1).asString().size();
        checksum += static_cast<int64_t>(select.field(2).asDouble());
        checksum += select.field(3).asDate().day();
    }
    transaction.commit();
    return checksum;
}

// Holds what a raw call needs. The attachment is borrowed from the database and not released here,
// while the status belongs to this object and is disposed of with it. The wrapper is built from
// the status, so it must stay declared after it; it turns a failed call into an exception, which
// is why the calls below test no error codes.
struct Raw {
    Firebird::IAttachment* attachment;
    Firebird::IStatus* status = db::FirebirdClient::instance().newStatus();
    Firebird::ThrowStatusWrapper wrapper{status};
    ~Raw() { status->dispose(); }
};

void insertThroughRawApi(db::Database& database, const QString& table)
{
    Raw raw{database.attachment()};
    // No parameter block is passed, so the server's default transaction settings apply.
    Firebird::ITransaction* transaction = raw.attachment->startTransaction(&raw.wrapper, 0, nullptr);
    const QByteArray sql = insertSql(table);
    // The length 0 tells the client that the text ends at its null byte, so the byte array must
    // outlive this call; 3 is the SQL dialect.
    Firebird::IStatement* statement = raw.attachment->prepare(&raw.wrapper, transaction, 0, sql.constData(), 3,
                                                              Firebird::IStatement::PREPARE_PREFETCH_METADATA);
    Firebird::IMessageMetadata* meta = statement->getInputMetadata(&raw.wrapper);
    // One message buffer serves all rows. The metadata gives its size and the position of each
    // value and null flag, which are read once before the loop.
    std::vector<unsigned char> buffer(meta->getMessageLength(&raw.wrapper));
    unsigned offsets[4];
    unsigned nulls[4];
    for (unsigned i = 0; i < 4; ++i) {
        offsets[i] = meta->getOffset(&raw.wrapper, i);
        nulls[i] = meta->getNullOffset(&raw.wrapper, i);
    }
    // Firebird stores a date as the number of days since 17 November 1858; 1 January 2026 is day
    // 61041.
    const QDate epoch(1858, 11, 17);
    const QDate start(2026, 1, 1);
    for (int i = 0; i < kRows; ++i) {
        unsigned char* b = buffer.data();
        // A null flag of zero marks the value as present.
        for (unsigned n : nulls)
            *reinterpret_cast<short*>(b + n) = 0;
        *reinterpret_cast<int32_t*>(b + offsets[0]) = i;
        const QByteArray text = nameOf(i).toUtf8();
        *reinterpret_cast<uint16_t*>(b + offsets[1]) = static_cast<uint16_t>(text.size());
        // A VARCHAR in the message is a two-byte length followed by the bytes, without a
        // terminator, so the text starts two bytes after the offset.
        std::memcpy(b + offsets[1] + 2, text.constData(), text.size());
        *reinterpret_cast<double*>(b + offsets[2]) = i * 1.25;
        *reinterpret_cast<ISC_DATE*>(b + offsets[3]) = static_cast<ISC_DATE>(epoch.daysTo(start.addDays(i % 365)));
        statement->execute(&raw.wrapper, transaction, meta, b, nullptr, nullptr);
    }
    meta->release();
    // On success, free also releases the statement, and commit does the same for the transaction;
    // only the metadata needs a release of its own.
    statement->free(&raw.wrapper);
    transaction->commit(&raw.wrapper);
}

int64_t readThroughRawApi(db::Database& database, const QString& table)
{
    Raw raw{database.attachment()};
    Firebird::ITransaction* transaction = raw.attachment->startTransaction(&raw.wrapper, 0, nullptr);
    const QByteArray sql = selectSql(table);
    Firebird::IStatement* statement = raw.attachment->prepare(&raw.wrapper, transaction, 0, sql.constData(), 3,
                                                              Firebird::IStatement::PREPARE_PREFETCH_METADATA);
    Firebird::IMessageMetadata* meta = statement->getOutputMetadata(&raw.wrapper);
    std::vector<unsigned char> buffer(meta->getMessageLength(&raw.wrapper));
    unsigned offsets[4];
    for (unsigned i = 0; i < 4; ++i)
        offsets[i] = meta->getOffset(&raw.wrapper, i);
    // The metadata used for the offsets is passed to the cursor too, so the rows arrive in the
    // layout those offsets describe.
    Firebird::IResultSet* cursor = statement->openCursor(&raw.wrapper, transaction, nullptr, nullptr, meta, 0);
    const QDate epoch(1858, 11, 17);
    int64_t checksum = 0;
    // Each fetch overwrites the buffer, so the values are used up before the next one. The null
    // flags are not looked at because the insert filled all four columns.
    while (cursor->fetchNext(&raw.wrapper, buffer.data()) == Firebird::IStatus::RESULT_OK) {
        const unsigned char* b = buffer.data();
        checksum += *reinterpret_cast<const int32_t*>(b + offsets[0]);
        const uint16_t length = *reinterpret_cast<const uint16_t*>(b + offsets[1]);
        // Decoded to a QString so that the length is counted as in the layer's read and the
        // conversion is paid on both sides.
        checksum += QString::fromUtf8(reinterpret_cast<const char*>(b + offsets[1] + 2), length).size();
        checksum += static_cast<int64_t>(*reinterpret_cast<const double*>(b + offsets[2]));
        checksum += epoch.addDays(*reinterpret_cast<const ISC_DATE*>(b + offsets[3])).day();
    }
    cursor->close(&raw.wrapper);
    meta->release();
    statement->free(&raw.wrapper);
    transaction->commit(&raw.wrapper);
    return checksum;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    db::Database database;
    database.create({QDir(dir.path()).filePath("bench.fdb")});
    db::restoreDefaultTerminationSignal();

    // Starting values above any real time, so the first measurement replaces them. The minimum is
    // kept because it is the round least disturbed by the rest of the machine.
    double layerInsert = 1e9, rawInsert = 1e9, layerRead = 1e9, rawRead = 1e9;
    int64_t layerSum = 0, rawSum = 0;
    auto measureRaw = [&] {
        const QString table = newTable(database);
        rawInsert = std::min(rawInsert, seconds([&] { insertThroughRawApi(database, table); }));
        // The sum is overwritten in each round; the rows are the same every time, so comparing the
        // last pair is enough.
        rawRead = std::min(rawRead, seconds([&] { rawSum = readThroughRawApi(database, table); }));
    };
    auto measureLayer = [&] {
        const QString table = newTable(database);
        layerInsert = std::min(layerInsert, seconds([&] { insertThroughLayer(database, table); }));
        layerRead = std::min(layerRead, seconds([&] { layerSum = readThroughLayer(database, table); }));
    };
    // alternate the order so that neither side always runs on a warmer cache
    for (int round = 0; round < kRounds; ++round) {
        if (round % 2 == 0) {
            measureRaw();
            measureLayer();
        } else {
            measureLayer();
            measureRaw();
        }
    }
    if (layerSum != rawSum) {
        std::printf("error: the two reads disagree (%lld vs %lld)\n", (long long)layerSum, (long long)rawSum);
        return 1;
    }
    std::printf("db_insert_100k_raw_s: %.3f\n", rawInsert);
    std::printf("db_insert_100k_layer_s: %.3f\n", layerInsert);
    std::printf("db_read_100k_raw_s: %.3f\n", rawRead);
    std::printf("db_read_100k_layer_s: %.3f\n", layerRead);
    std::printf("db_insert_100k_ratio: %.3f (target <= 1.10)\n", layerInsert / rawInsert);
    std::printf("db_read_100k_ratio: %.3f (target <= 1.10)\n", layerRead / rawRead);
    return 0;
}
