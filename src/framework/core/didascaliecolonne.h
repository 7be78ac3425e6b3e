#pragma once

#include <QString>

// The caption a list shows for a column of the archive until the user
// gives it one of his own: Italian words for the module's columns, the
// column's name otherwise.
QString didascaliaColonna(const QString& colonna);
