#pragma once

#include <QString>

// A person copied to the clipboard as "<COLONNA>valore</COLONNA>" lines,
// by this module or by the other programs of the suite.
namespace recordritaglio {

// The text between <tag> and </tag>; empty when there is none.
QString valoreTag(const QString& testo, const QString& tag);

} // namespace recordritaglio
