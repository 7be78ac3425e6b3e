/*
 * Rewrites a statement in one pass from left to right, turning ":NAME" into "?" and noting which
 * name each marker stands for. Literals, quoted identifiers and comments are copied unchanged, so
 * a colon or question mark inside them is no parameter. For "A = :X AND B = ? AND C = :x" the
 * names are [X] and markerToName is [0, -1, 0].
 */
#include "db/namedparameters.h"

namespace db {

namespace {

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// Compares whole words, whatever blanks or line breaks stand between them. A comment before the
// first word makes the answer false.
bool startsWithWords(const QString& sql, const QStringList& words)
{
    const QStringList first = sql.simplified().split(u' ');
    if (first.size() < words.size())
        return false;
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (first[i].compare(words[i], Qt::CaseInsensitive) != 0)
            return false;
    }
    return true;
}

} // namespace

NamedParameters NamedParameters::parse(const QString& sql)
{
    NamedParameters result;
    QString& out = result.positionalSql;
    out.reserve(sql.size());
    const qsizetype n = sql.size();
    // In a block ":NAME" is a parameter only in the block's header: after
    // the header's AS the names are the block's own variables.
    const bool block = startsWithWords(sql, {QStringLiteral("EXECUTE"), QStringLiteral("BLOCK")});
    bool inBody = false;
    int depth = 0;
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        // Once the header is over, the rest of the block is copied in one piece and the scan ends.
        if (inBody) {
            out += sql.mid(i);
            break;
        }
        if (block && isNameChar(c) && (i == 0 || !isNameChar(sql[i - 1]))) {
            qsizetype j = i;
            while (j < n && isNameChar(sql[j]))
                ++j;
            const QString word = sql.mid(i, j - i);
            out += word;
            // Only an AS outside brackets ends the header; the one in a default such as CAST(:X AS
            // INTEGER) stands at depth 1 or more.
            inBody = depth == 0 && word.compare(QLatin1String("AS"), Qt::CaseInsensitive) == 0;
            i = j;
            continue;
        }
        if (c == u'(')
            ++depth;
        else if (c == u')')
            --depth;
        if (c == u'\'' || c == u'"') {
            // literal or quoted identifier; a doubled quote stays inside
            const qsizetype start = i++;
            while (i < n) {
                if (sql[i] == c) {
                    // Two quotes in a row are one quote of the text: 'a''b' is a single literal.
                    if (i + 1 < n && sql[i + 1] == c) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            out += sql.mid(start, i - start);
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            const qsizetype end = sql.indexOf(u'\n', i);
            // A comment left open runs to the end of the text; the block comment below does the
            // same.
            const qsizetype stop = end < 0 ? n : end;
            out += sql.mid(i, stop - i);
            i = stop;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            const qsizetype stop = end < 0 ? n : end + 2;
            out += sql.mid(i, stop - i);
            i = stop;
        } else if (c == u':' && i + 1 < n && isNameChar(sql[i + 1])) {
            qsizetype j = i + 1;
            while (j < n && isNameChar(sql[j]))
                ++j;
            const QString name = sql.mid(i + 1, j - i - 1).toUpper();
            qsizetype index = result.names.indexOf(name);
            // A repeated name gets another marker but keeps its first index.
            if (index < 0) {
                result.names.append(name);
                index = result.names.size() - 1;
            }
            result.markerToName.push_back(static_cast<int>(index));
            out += u'?';
            i = j;
        } else {
            // Plain markers are noted too, so that markerToName keeps one entry per "?" in the
            // text.
            if (c == u'?')
                result.markerToName.push_back(-1);
            out += c;
            ++i;
        }
    }
    return result;
}

} // namespace db
