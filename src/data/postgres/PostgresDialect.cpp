/*
 * Turns SQL written for SQLite into PostgreSQL's by scanning its characters, without parsing
 * statements. Queries go through postgresQuery in one pass: a position is tried as a quote, a
 * numbered parameter, a cast, a named parameter, a renamed word and a scalar call, in that order,
 * and what matches none is copied as it stands. Table definitions go through postgresSchema, a
 * chain of whole-word replacements whose order matters. Neither keeps state between calls, and
 * both tell where a word ends by isWordCharacter.
 */
#include "data/postgres/PostgresDialect.h"

#include <optional>
#include <utility>

namespace tessivane {

namespace {

bool isWordCharacter(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// The index after the parenthesis that closes the one at `open`, or -1.
qsizetype closingOf(const QString& sql, qsizetype open) {
    // Nested pairs cancel out in the depth: for "(a, (b))" from 0, the parenthesis at 7 brings it
    // back to 0 and the result is 8.
    int depth = 0;
    for (qsizetype i = open; i < sql.size(); ++i) {
        if (sql[i] == QLatin1Char('(')) {
            ++depth;
        } else if (sql[i] == QLatin1Char(')') && --depth == 0) {
            return i + 1;
        }
    }
    return -1;
}

// Whether the call's arguments (from its opening parenthesis) hold a comma at their top level.
bool hasTwoArguments(const QString& sql, qsizetype open) {
    // A comma in a nested call sits at depth 2 and does not count: "(COALESCE(a, b))" gives false,
    // so a MAX over it stays the aggregate, while "(a, b)" gives true.
    int depth = 0;
    for (qsizetype i = open; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            if (--depth == 0) {
                return false;
            }
        } else if (c == QLatin1Char(',') && depth == 1) {
            return true;
        }
    }
    return false;
}

// MAX( or MIN( at `i` with two arguments: its PostgreSQL name.
std::optional<QLatin1String> scalarAt(const QString& sql, qsizetype i) {
    // A word character before the match makes it the tail of a longer name, as in "CLIMAX(".
    if (i > 0 && isWordCharacter(sql[i - 1])) {
        return std::nullopt;
    }
    for (const auto& [scalar, replacement] :
         {std::pair{QLatin1String("MAX("), QLatin1String("GREATEST")},
          std::pair{QLatin1String("MIN("), QLatin1String("LEAST")}}) {
        // The four characters compared include the parenthesis, which is therefore at i + 3. A
        // call that is never closed keeps its name.
        if (QStringView(sql).mid(i, 4).compare(scalar, Qt::CaseInsensitive) == 0 &&
            hasTwoArguments(sql, i + 3) && closingOf(sql, i + 3) > 0) {
            return replacement;
        }
    }
    return std::nullopt;
}

// A whole word at `i` that PostgreSQL says otherwise, and how.
std::optional<std::pair<QLatin1String, QLatin1String>> renamedWordAt(const QString& sql,
                                                                     qsizetype i) {
    for (const auto& renamed : {std::pair{QLatin1String("LIKE"), QLatin1String("ILIKE")},
                                std::pair{QLatin1String("rowid"), QLatin1String("ctid")}}) {
        // Neither neighbour may be a word character, so "ILIKE" and "LIKELY" stay as they are,
        // while "like" in lower case matches too.
        const qsizetype end = i + renamed.first.size();
        const bool whole = QStringView(sql)
                                   .mid(i, renamed.first.size())
                                   .compare(renamed.first, Qt::CaseInsensitive) == 0 &&
                           (i == 0 || !isWordCharacter(sql[i - 1])) &&
                           (end >= sql.size() || !isWordCharacter(sql[end]));
        if (whole) {
            return renamed;
        }
    }
    return std::nullopt;
}

// Every whole-word `from` (case as written) replaced by `to`; the regular expression engine is
// kept off the database thread.
QString replaceWords(const QString& text, QLatin1String from, QLatin1String to) {
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype found = text.indexOf(from, i);
        if (found < 0) {
            break;
        }
        const qsizetype end = found + from.size();
        const bool whole = (found == 0 || !isWordCharacter(text[found - 1])) &&
                           (end >= text.size() || !isWordCharacter(text[end]));
        out += QStringView(text).mid(i, found - i);
        // A match inside a longer word, such as "INTEGERS" or "MY_INTEGER", is copied unchanged
        // and the search goes on after it.
        out += whole ? QString(to) : QString(from);
        i = end;
    }
    out += QStringView(text).mid(i);
    return out;
}

} // namespace

PostgresQuery postgresQuery(const QString& sql) {
    PostgresQuery query;
    QString& out = query.sql;
    out.reserve(sql.size() + 16);
    int sequential = 0;
    bool quoted = false;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'')) {
            // A doubled quote inside a literal closes and reopens it at once, so in 'it''s ?' the
            // question mark is still quoted and stays.
            quoted = !quoted;
            out += c;
            continue;
        }
        if (quoted) {
            out += c;
            continue;
        }
        if (c == QLatin1Char('?')) {
            qsizetype end = i + 1;
            while (end < sql.size() && sql[end].isDigit()) {
                ++end;
            }
            // "?3" keeps its own number and does not advance the counter; bare ones count from 1,
            // so "?, ?" becomes "$1, $2".
            out += QLatin1Char('$') +
                   (end > i + 1 ? sql.mid(i + 1, end - i - 1) : QString::number(++sequential));
            // The loop's ++i steps past the last character taken, so i stops on it; after a bare
            // "?" it has not moved.
            i = end - 1;
            continue;
        }
        // Both colons are taken together: otherwise the second one in "a::text" would start a
        // parameter named "text".
        const bool castColons =
            c == QLatin1Char(':') && i + 1 < sql.size() && sql[i + 1] == QLatin1Char(':');
        if (castColons) {
            out += QStringLiteral("::");
            ++i;
            continue;
        }
        // A colon right after a word character, as in "x[a:b]", starts no parameter.
        if (c == QLatin1Char(':') && i + 1 < sql.size() && isWordCharacter(sql[i + 1]) &&
            (i == 0 || !isWordCharacter(sql[i - 1]))) {
            qsizetype end = i + 1;
            while (end < sql.size() && isWordCharacter(sql[end])) {
                ++end;
            }
            const QString name = sql.mid(i + 1, end - i - 1);
            // A repeated name shares one slot: ":id, :sku, :id" becomes "$1, $2, $1" with the
            // names id and sku.
            qsizetype slot = query.names.indexOf(name);
            if (slot < 0) {
                query.names << name;
                slot = query.names.size() - 1;
            }
            out += QLatin1Char('$') + QString::number(slot + 1);
            i = end - 1;
            continue;
        }
        // SQLite's LIKE ignores the case of ASCII letters, as PostgreSQL's ILIKE does; its rowid
        // orders rows as they were written, as a row's ctid moves with each update.
        if (const std::optional<std::pair<QLatin1String, QLatin1String>> word =
                renamedWordAt(sql, i)) {
            out += word->second;
            i += word->first.size() - 1;
            continue;
        }
        if (const std::optional<QLatin1String> scalar = scalarAt(sql, i)) {
            out += *scalar;
            // Stops before the parenthesis, so the arguments are scanned in their turn: MAX(a,
            // MIN(b, c)) becomes GREATEST(a, LEAST(b, c)).
            i += 2;
            continue;
        }
        out += c;
    }
    return query;
}

QString postgresSchema(const QString& sql) {
    // The longest phrase goes first: once INTEGER had become BIGINT, this one would no longer be
    // found.
    QString out = replaceWords(sql, QLatin1String("INTEGER PRIMARY KEY AUTOINCREMENT"),
                               QLatin1String("BIGSERIAL PRIMARY KEY"));
    out = replaceWords(out, QLatin1String("INTEGER"), QLatin1String("BIGINT"));
    out = replaceWords(out, QLatin1String("REAL"), QLatin1String("DOUBLE PRECISION"));
    out = replaceWords(out, QLatin1String("BLOB"), QLatin1String("BYTEA"));
    out = replaceWords(out, QLatin1String("WITHOUT ROWID"), QLatin1String(""));
    return out;
}

} // namespace tessivane
