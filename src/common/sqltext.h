#pragma once

#include <QDate>
#include <QString>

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

} // namespace sqltext
