/*
 * Converts between QString and Windows-1252 bytes. Both directions share one table for bytes 0x80
 * to 0x9F, the range where the character set departs from Latin-1; elsewhere byte and code point
 * are equal.
 */
#include "common/win1252.h"

#include <array>

#include <QStringDecoder>

namespace win1252 {

namespace {

// Code points of bytes 0x80..0x9F; 0 where Windows-1252 leaves the byte unused.
constexpr std::array<char16_t, 32> kHighControlRange = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Gives the byte of a UTF-16 unit, or -1 when there is none. The euro sign 0x20AC is at index 0 of
// the table, so it becomes 0x80.
int byteFor(char16_t unit)
{
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF))
        return unit;
    for (size_t i = 0; i < kHighControlRange.size(); ++i) {
        if (kHighControlRange[i] == unit && unit != 0)
            return static_cast<int>(0x80 + i);
    }
    return -1;
}

} // namespace

QByteArray encode(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const int byte = byteFor(c.unicode());
        if (byte >= 0) {
            out.append(static_cast<char>(byte));
            continue;
        }
        // Decompose and keep the base letter when it fits (ș -> s, ő -> o).
        const QString decomposed = QString(c).normalized(QString::NormalizationForm_D);
        const int base = decomposed.isEmpty() ? -1 : byteFor(decomposed.at(0).unicode());
        // A decomposition of one unit has no base letter to fall back on, so it becomes "?".
        out.append(base > 0 && decomposed.size() > 1 ? static_cast<char>(base) : '?');
    }
    return out;
}

QString decode(const char* bytes, qsizetype length)
{
    QString out;
    out.reserve(length);
    for (qsizetype i = 0; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte >= 0x80 && byte <= 0x9F) {
            const char16_t unit = kHighControlRange[byte - 0x80];
            // An unused byte such as 0x81 keeps its own value as code point, so the output has one
            // character per byte.
            out.append(QChar(unit ? unit : byte));
        } else {
            out.append(QChar(byte));
        }
    }
    return out;
}

QString decode(const QByteArray& bytes)
{
    return decode(bytes.constData(), bytes.size());
}

QString decodeUtf8OrLegacy(const char* bytes, qsizetype length)
{
    // Stateless makes a sequence cut off at the end count as an error; otherwise the decoder would
    // hold it back for a further call and the fallback would not start.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(QByteArrayView(bytes, length));
    if (!utf8.hasError())
        return text;
    return decode(bytes, length);
}

} // namespace win1252
