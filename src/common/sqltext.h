#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// Conventions of the texts the suite stores and the statements it builds.
namespace sqltext {

// Every apostrophe of a stored text becomes the acute accent "´": the
// other programs of the suite read the data that way.
inline QString acuteForApostrophes(QString text)
{
    return text.replace(u'\'', QChar(0x00B4));
}

// Dates inside statement texts: 'mm/dd/yyyy'.
inline QString statementDate(const QDate& date)
{
    return date.toString(QStringLiteral("MM/dd/yyyy"));
}

// "INSERT INTO T (A, B) VALUES (:A, :B)": every value a parameter named
// like its column, in the columns' order.
inline QString insertWithNamedParameters(const QString& table, const QStringList& columns)
{
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (:%3)")
        .arg(table, columns.join(QStringLiteral(", ")), columns.join(QStringLiteral(", :")));
}

} // namespace sqltext
