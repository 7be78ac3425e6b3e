#pragma once

#include <QString>

// The caption a list shows for a column of the archive until the user
// gives it one of his own: Italian words for the module's columns, the
// column's name otherwise.
QString didascaliaColonna(const QString& colonna);

// The Italian name of a table of the archive, for the titles of the lists
// and lookups that browse it; the table's name otherwise.
QString didascaliaTabella(const QString& tabella);
