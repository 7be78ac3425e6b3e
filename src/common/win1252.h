#pragma once

#include <QByteArray>
#include <QString>

// The suite's 8-bit texts (exported function arguments, bank files, print
// documents, statement dumps) are Windows-1252. These are the only places
// that convert between it and QString.
namespace win1252 {

// Characters that Windows-1252 cannot hold are transliterated to their base
// letter ("ș" -> "s"); anything else becomes "?". Nothing is dropped.
QByteArray encode(const QString& text);
QString decode(const QByteArray& bytes);
QString decode(const char* bytes, qsizetype length);

// Database text of an undeclared character set: UTF-8 when it is valid
// UTF-8, else Windows-1252 (the suite's older archives).
QString decodeUtf8OrLegacy(const char* bytes, qsizetype length);

} // namespace win1252
