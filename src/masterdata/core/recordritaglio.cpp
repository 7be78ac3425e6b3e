#include "masterdata/core/recordritaglio.h"

#include <algorithm>

namespace recordritaglio {

QString valoreTag(const QString& testo, const QString& tag)
{
    const QString opening = u'<' + tag + u'>';
    const QString closing = QStringLiteral("</") + tag + u'>';
    // 1-based positions, 0 when absent, as the copying program writes them
    const qsizetype p1 = testo.indexOf(opening) + 1;
    const qsizetype p2 = testo.indexOf(closing) + 1;
    const qsizetype from = std::max<qsizetype>(1, p1 + opening.size());
    const qsizetype count = p2 - (p1 + opening.size());
    if (count <= 0)
        return {};
    return testo.mid(from - 1, count);
}

} // namespace recordritaglio
