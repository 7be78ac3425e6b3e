/*
 * PrintTo overloads for GoogleTest, placed in Qt's namespace so that argument-dependent lookup
 * finds them; a list prints as [a|b].
 */
#pragma once

#include <ostream>

#include <QString>
#include <QStringList>

// Readable QString values in test failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& value, std::ostream* os)
{
    *os << '"' << value.toStdString() << '"';
}
inline void PrintTo(const QStringList& value, std::ostream* os)
{
    *os << '[' << value.join(QStringLiteral("|")).toStdString() << ']';
}
QT_END_NAMESPACE
