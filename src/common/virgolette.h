#pragma once

#include <QString>

// A name or value as the messages to the operator quote it: "…".
inline QString traVirgolette(const QString& testo)
{
    return u'"' + testo + u'"';
}
